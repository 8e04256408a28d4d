// Draw lists: items recorded by the scripts' HUD hooks, replayed by the 2D calls.
#include "lua/lua_hudlib_drawlist.h"

#include <array>
#include <cstring>

#include "core/z_zone.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_system.h"

namespace
{
// Records the 2D calls of the scripts' HUD hooks as tagged items and plays them back later through
// the V_ drawing functions. An LUA_HUD_Add function takes a fresh item through Item and
// AllocateItem and fills in what its kind uses, while CopyString keeps texts in the list's own
// buffer. LUA_HUD_DrawList then hands the items to DrawItem in recording order, so later ones
// cover earlier ones. LUA_HUD_KindList keeps one list per hook kind in kindlists; clearing empties
// a list but keeps its memory, resetting frees it. Patches and colormaps are held by pointer, so
// they must outlive the items that name them.
enum drawitemkind_e : int32_t
{
	DI_Draw,
	DI_DrawScaled,
	DI_DrawStretched,
	DI_DrawNum,
	DI_DrawPaddedNum,
	DI_DrawPingNum,
	DI_DrawFill,
	DI_DrawString,
	DI_FadeScreen,
	DI_DrawTitleCardString,
	DI_DrawZudaString,
	DI_MAX,
};

// One record serves all kinds: only the fields DrawItem reads for the item's kind carry meaning,
// and the rest stay zero.
struct drawitem_t
{
	int32_t kind;
	// Already fixed-point for DI_DrawScaled and DI_DrawStretched; whole units for the other kinds
	// that have a position.
	int32_t x, y;
	int32_t w, h, c;
	fixed16_t scale;
	fixed16_t hscale, vscale;
	patch_t *patch;
	int32_t flags;
	const uint8_t *colormap;
	int32_t num;
	int32_t digits;
	// An offset rather than a pointer because CopyString may move the buffer when it grows.
	std::size_t string; // offset into the list's character buffer
	uint16_t fadecolour;
	uint8_t fadestrength;
	int32_t align;
	int32_t timer, threshold;
	int32_t bossmode, small;
};

constexpr std::size_t kFirstItems = 128;
constexpr std::size_t kFirstText = 256;
} // namespace

// items holds count used records. strbuf holds zero-terminated texts end to end, and strbuf_len
// counts their zeros too.
struct huddrawlist_t
{
	drawitem_t *items;
	std::size_t capacity;
	std::size_t count;
	char *strbuf;
	std::size_t strbuf_capacity;
	std::size_t strbuf_len;
};

namespace
{
// Hands out the next item, zeroed. The pointer holds only until the next AllocateItem on the same
// list, which may move the array.
drawitem_t *AllocateItem(huddrawlist_h list)
{
	if (!list)
		I_Error("can't allocate draw item: invalid list");
	// Grows while one slot is still spare: with a capacity of 128 this happens at a count of 127,
	// and the array becomes 256.
	if (list->capacity <= list->count + 1)
	{
		const std::size_t capacity = list->capacity ? list->capacity * 2 : kFirstItems;
		list->items = static_cast<drawitem_t *>(
			Z_Realloc(list->items, capacity * sizeof(drawitem_t), ZT_STATIC, nullptr));
		// Only the new tail is zeroed, since the entries before it hold recorded items;
		// list->capacity must therefore still have its old value here.
		std::memset(list->items + list->capacity, 0, (capacity - list->capacity) * sizeof(drawitem_t));
		list->capacity = capacity;
	}
	drawitem_t *item = &list->items[list->count++];
	*item = drawitem_t{};
	return item;
}

// Copies the text, with its terminating zero, to the end of the buffer; its offset.
std::size_t CopyString(huddrawlist_h list, const char *text)
{
	const std::size_t length = std::strlen(text);
	// Doubles until the text and its zero fit: with a capacity of 256, 250 bytes used and a text
	// of 10, 261 are needed, so it becomes 512.
	std::size_t capacity = list->strbuf_capacity ? list->strbuf_capacity : kFirstText;
	while (capacity < list->strbuf_len + length + 1)
		capacity *= 2;
	if (capacity != list->strbuf_capacity)
	{
		list->strbuf = static_cast<char *>(Z_Realloc(list->strbuf, capacity, ZT_STATIC, nullptr));
		list->strbuf_capacity = capacity;
	}
	const std::size_t start = list->strbuf_len;
	std::memcpy(list->strbuf + start, text, length + 1);
	list->strbuf_len += length + 1;
	return start;
}

drawitem_t *Item(huddrawlist_h list, int32_t kind, int32_t x, int32_t y, int32_t flags)
{
	drawitem_t *item = AllocateItem(list);
	item->kind = kind;
	item->x = x;
	item->y = y;
	item->flags = flags;
	return item;
}

// Entries stay null until LUA_HUD_KindList first needs them, so the clear and reset loops pass
// nulls along.
std::array<huddrawlist_h, NUMHUDHOOKKINDS> kindlists{};
} // namespace

// The zeroed memory is already a valid empty list: null arrays and zero capacities make the first
// item and the first text allocate.
huddrawlist_h LUA_HUD_CreateDrawList()
{
	return static_cast<huddrawlist_h>(Z_Calloc(sizeof(huddrawlist_t), ZT_STATIC, nullptr));
}

// Keeps both arrays, so the next run can record without allocating. Wiping the items also drops
// their patch and colormap pointers.
void LUA_HUD_ClearDrawList(huddrawlist_h list)
{
	if (!list)
		return;
	if (list->items)
		std::memset(list->items, 0, list->capacity * sizeof(drawitem_t));
	list->count = 0;
	if (list->strbuf)
		list->strbuf[0] = 0;
	list->strbuf_len = 0;
}

// The two arrays go first, because their pointers live in the list itself. Null is accepted, for
// kinds that never had a list.
void LUA_HUD_DestroyDrawList(huddrawlist_h list)
{
	if (!list)
		return;
	if (list->items)
		Z_Free(list->items);
	if (list->strbuf)
		Z_Free(list->strbuf);
	Z_Free(list);
}

bool LUA_HUD_IsDrawListValid(huddrawlist_h list)
{
	return list != nullptr;
}

// text is a length without the zero, which the + 1 adds: with 262143 bytes used, a text of 0 still
// fits and a text of 1 does not. The recording functions don't check this themselves.
bool LUA_HUD_DrawListFull(huddrawlist_h list, std::size_t text)
{
	return list->count >= kHudDrawListMaxItems || list->strbuf_len + text + 1 > kHudDrawListMaxText;
}

std::size_t LUA_HUD_DrawListCapacity(huddrawlist_h list)
{
	return list->capacity;
}

std::size_t LUA_HUD_DrawListTextCapacity(huddrawlist_h list)
{
	return list->strbuf_capacity;
}

std::size_t LUA_HUD_DrawListCount(huddrawlist_h list)
{
	return list->count;
}

void LUA_HUD_AddDraw(huddrawlist_h list, int32_t x, int32_t y, patch_t *patch, int32_t flags, const uint8_t *colormap)
{
	drawitem_t *item = Item(list, DI_Draw, x, y, flags);
	item->patch = patch;
	item->colormap = colormap;
}

void LUA_HUD_AddDrawScaled(huddrawlist_h list, fixed16_t x, fixed16_t y, fixed16_t scale, patch_t *patch, int32_t flags,
	const uint8_t *colormap)
{
	drawitem_t *item = Item(list, DI_DrawScaled, x, y, flags);
	item->scale = scale;
	item->patch = patch;
	item->colormap = colormap;
}

void LUA_HUD_AddDrawStretched(huddrawlist_h list, fixed16_t x, fixed16_t y, fixed16_t hscale, fixed16_t vscale,
	patch_t *patch, int32_t flags, const uint8_t *colormap)
{
	drawitem_t *item = Item(list, DI_DrawStretched, x, y, flags);
	item->hscale = hscale;
	item->vscale = vscale;
	item->patch = patch;
	item->colormap = colormap;
}

void LUA_HUD_AddDrawNum(huddrawlist_h list, int32_t x, int32_t y, int32_t num, int32_t flags)
{
	Item(list, DI_DrawNum, x, y, flags)->num = num;
}

void LUA_HUD_AddDrawPaddedNum(huddrawlist_h list, int32_t x, int32_t y, int32_t num, int32_t digits, int32_t flags)
{
	drawitem_t *item = Item(list, DI_DrawPaddedNum, x, y, flags);
	item->num = num;
	item->digits = digits;
}

void LUA_HUD_AddDrawPingNum(huddrawlist_h list, int32_t x, int32_t y, int32_t flags, int32_t num,
	const uint8_t *colormap)
{
	drawitem_t *item = Item(list, DI_DrawPingNum, x, y, flags);
	item->num = num;
	item->colormap = colormap;
}

void LUA_HUD_AddDrawFill(huddrawlist_h list, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c)
{
	drawitem_t *item = Item(list, DI_DrawFill, x, y, 0);
	item->w = w;
	item->h = h;
	item->c = c;
}

// The item pointer stays valid across CopyString, which can move the character buffer but not the
// items.
void LUA_HUD_AddDrawString(huddrawlist_h list, int32_t x, int32_t y, const char *text, int32_t flags, int32_t align)
{
	drawitem_t *item = Item(list, DI_DrawString, x, y, flags);
	item->string = CopyString(list, text);
	item->align = align;
}

void LUA_HUD_AddFadeScreen(huddrawlist_h list, uint16_t colour, uint8_t strength)
{
	drawitem_t *item = Item(list, DI_FadeScreen, 0, 0, 0);
	item->fadecolour = colour;
	item->fadestrength = strength;
}

void LUA_HUD_AddDrawTitleCardString(huddrawlist_h list, int32_t x, int32_t y, int32_t flags, const char *text,
	bool bossmode, int32_t timer, int32_t threshold, bool small)
{
	drawitem_t *item = Item(list, DI_DrawTitleCardString, x, y, flags);
	item->string = CopyString(list, text);
	item->bossmode = bossmode;
	item->timer = timer;
	item->threshold = threshold;
	item->small = small;
}

void LUA_HUD_AddDrawZudaString(huddrawlist_h list, int32_t x, int32_t y, const char *text, int32_t flags)
{
	Item(list, DI_DrawZudaString, x, y, flags)->string = CopyString(list, text);
}

// x and y are whole units; an alignment outside the enum draws nothing.
void LUA_HUD_DrawAlignedString(int32_t x, int32_t y, const char *text, int32_t flags, int32_t align)
{
	const uint32_t f = static_cast<uint32_t>(flags);
	// Covers the three left-aligned forms: normal and small share font 0, small at half scale, and
	// thin is font 2 at full scale.
	const auto scaled = [&](fixed16_t scale, int32_t font) {
		V_DrawStringScaled(x << FRACBITS, y << FRACBITS, scale, FRACUNIT, FRACUNIT, f, nullptr, font, text);
	};
	switch (align)
	{
	case HUDALIGN_LEFT: scaled(FRACUNIT, 0); break;
	case HUDALIGN_CENTER: V_DrawCenteredString(x, y, f, text); break;
	case HUDALIGN_RIGHT: V_DrawRightAlignedString(x, y, f, text); break;
	case HUDALIGN_SMALL: scaled(FRACUNIT / 2, 0); break;
	case HUDALIGN_SMALL_CENTER: V_DrawCenteredSmallString(x, y, f, text); break;
	case HUDALIGN_SMALL_RIGHT: V_DrawRightAlignedSmallString(x, y, f, text); break;
	case HUDALIGN_THIN: scaled(FRACUNIT, 2); break;
	case HUDALIGN_THIN_CENTER: V_DrawCenteredThinString(x, y, f, text); break;
	case HUDALIGN_THIN_RIGHT: V_DrawRightAlignedThinString(x, y, f, text); break;
	default: break;
	}
}

namespace
{
void DrawItem(const huddrawlist_t &list, const drawitem_t &item)
{
	const uint32_t flags = static_cast<uint32_t>(item.flags);
	// A list that never recorded a text has no buffer to offset into. Items without text have
	// offset 0 and don't use this pointer.
	const char *text = list.strbuf ? list.strbuf + item.string : "";
	switch (item.kind)
	{
	// Whole coordinates are shifted to fixed-point here, whereas the scaled and stretched kinds
	// below recorded theirs that way.
	case DI_Draw:
		V_DrawStretchyFixedPatch(item.x << FRACBITS, item.y << FRACBITS, FRACUNIT, FRACUNIT, flags, item.patch,
			item.colormap);
		break;
	case DI_DrawScaled:
		V_DrawStretchyFixedPatch(item.x, item.y, item.scale, item.scale, flags, item.patch, item.colormap);
		break;
	case DI_DrawStretched:
		V_DrawStretchyFixedPatch(item.x, item.y, item.hscale, item.vscale, flags, item.patch, item.colormap);
		break;
	case DI_DrawNum: V_DrawTallNum(item.x, item.y, flags, item.num); break;
	case DI_DrawPaddedNum: V_DrawPaddedTallNum(item.x, item.y, flags, item.num, item.digits); break;
	case DI_DrawPingNum: V_DrawPingNum(item.x, item.y, flags, item.num, item.colormap); break;
	case DI_DrawFill: V_DrawFill(item.x, item.y, item.w, item.h, item.c); break;
	case DI_DrawString: LUA_HUD_DrawAlignedString(item.x, item.y, text, item.flags, item.align); break;
	case DI_FadeScreen: V_DrawFadeScreen(item.fadecolour, item.fadestrength); break;
	case DI_DrawTitleCardString:
		V_DrawTitleCardStringFixed(item.x << FRACBITS, item.y << FRACBITS, FRACUNIT, text, flags, item.bossmode != 0,
			item.timer, item.threshold, item.small != 0);
		break;
	case DI_DrawZudaString:
		V_DrawStringScaled(item.x << FRACBITS, item.y << FRACBITS, FRACUNIT, FRACUNIT, FRACUNIT, flags, nullptr, 18,
			text);
		break;
	default: I_Error("can't draw draw list item: invalid draw list item type");
	}
}
} // namespace

void LUA_HUD_DrawList(huddrawlist_h list)
{
	if (!list)
		I_Error("HUD drawlist invalid");
	// Must come before the items check: a list that has never recorded anything has null items,
	// and that is no error.
	if (list->count == 0)
		return;
	if (!list->items)
		I_Error("HUD drawlist->items invalid");
	for (std::size_t i = 0; i < list->count; i++)
		DrawItem(*list, list->items[i]);
}

huddrawlist_h LUA_HUD_KindList(int32_t kind)
{
	// Taken by reference, so a new list is stored in the table and later calls for the kind get
	// the same one.
	huddrawlist_h &list = kindlists[static_cast<std::size_t>(kind) % NUMHUDHOOKKINDS];
	if (!list)
		list = LUA_HUD_CreateDrawList();
	return list;
}

void LUA_HUD_ClearAllDrawLists()
{
	for (huddrawlist_h list : kindlists)
		LUA_HUD_ClearDrawList(list);
}

void LUA_HUD_ResetDrawLists()
{
	for (huddrawlist_h &list : kindlists)
	{
		LUA_HUD_DestroyDrawList(list);
		// Without this, LUA_HUD_KindList would hand out the freed list instead of making a new
		// one.
		list = nullptr;
	}
}
