// The add-ons browser's drawer: the folder header, the search box, the
// listing with its icons and scroll thumb, and the count of loaded add-ons.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/cvar_table.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "menus/k_menu_addons.h"
#include "menus/k_menu_drawtools.h"
#include "resources/filesrch.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"
#include "state/g_state.h"

namespace
{
constexpr uint32_t kAqua = V_AQUAMAP, kOrange = V_ORANGEMAP, kHalf = V_50TRANS;
using menudraw::CentredText;
using menudraw::Text;

constexpr int32_t kFontHud = 0, kFontMenu = 1;
constexpr int32_t kBoxColour = 159, kBoxWidth = 262, kListHeight = 145, kRowsShown = 9;
// Indexed by an entry's type byte without its loaded flag, so the order here has to follow the
// EXT_ values; types past EXT_OTHER share its icon.
constexpr const char *kIcons[] = {"M_FFLDR", "M_FBACK", "M_FNOPE", "M_FTXT", "M_FCFG", "M_FWAD", "M_FDUNV", "M_FPK3",
	"M_FVDL", "M_FLUA", "M_FUNKN"};

// Integer division makes the arrows move one pixel per five counts of the animation counter: 0 to
// 4 give 0, 5 to 9 give 1.
int32_t Wobble()
{
	return skullAnimCounter / 5;
}

void HalfPatch(int32_t x, int32_t y, uint32_t flags, const char *name)
{
	if (patch_t *patch = W_CachePatchName(name, ZT_CACHE))
		V_DrawStretchyFixedPatch(x * FRACUNIT, y * FRACUNIT, FRACUNIT / 2, FRACUNIT / 2, flags, patch, nullptr);
}

// Long names keep their first 14 and last 15 characters.
void DrawName(int32_t x, int32_t y, uint32_t flags, const char *name)
{
	const std::size_t length = std::strlen(name);
	char text[64];
	// The short form is 14 + 3 + 15 = 32 characters, so cutting starts at that length: 31
	// characters print whole, 40 lose the 11 in the middle.
	if (length >= 32)
		std::snprintf(text, sizeof text, "%.*s...%s", 14, name, name + length - 15);
	else
		std::snprintf(text, sizeof text, "%s", name);
	Text(x, y, flags, kFontHud, text);
}

void DrawSearch(int32_t mx, int32_t my)
{
	Text(mx - 21, my - 13, kAqua, kFontHud, M_AddonsHeaderPath());
	V_DrawFill(mx - 21, my - 4, kBoxWidth, 1, 0x80);
	V_DrawFill(mx - 21, my - 2, kBoxWidth, 14, kBoxColour);
	const bool searching = menusearch[0] != 0;
	int32_t tx = mx - 18;
	// Row 0 is the search field; with the cursor on it the text moves 8 pixels right to make room
	// for the arrow.
	if (itemOn == 0)
	{
		Text(mx - 20 + Wobble(), my + 1, kAqua, kFontMenu, "\x1D");
		tx += 8;
	}
	if (searching)
		Text(tx, my + 1, 0, kFontHud, cv_dummyaddonsearch.string ? cv_dummyaddonsearch.string : "");
	else
		Text(tx, my + 1, kHalf, kFontHud, "Search...");
	HalfPatch(mx - 42, my - 3, searching ? 0 : kHalf, "M_FSRCH");
}

// Places the thumb for entry n of count. With 20 entries and n = 10 the height is 1305 / 20 = 65
// and the offset 80 * (10 - 4) / (20 - 9) = 43, where n - 4 is the first row in view and count - 9
// the furthest it can go.
void DrawThumb(int32_t mx, int32_t my, int32_t count, int32_t n)
{
	int32_t h = kListHeight, u = 0;
	if (count > kRowsShown)
	{
		// 1305 is kListHeight * kRowsShown, 145 * 9, so the three have to change together; past
		// 1305 entries the height is 0.
		h = count > 1305 ? 0 : 1305 / count;
		if (n <= 4)
			u = 0;
		else if (n + 5 < count)
			u = (kListHeight - h) * (n - 4) / (count - kRowsShown);
		else
			u = kListHeight - h;
	}
	V_DrawFill(mx + 240, my + 13 + u, 1, h, 0x80);
}
} // namespace

long M_AddonsLoadedCount()
{
	return static_cast<long>(numwadfiles) - musicwads - mainwads - 1;
}

void M_DrawAddons()
{
	const int32_t mx = currentMenu->x, my = currentMenu->y;
	if (gamestate == GS_LEVEL)
		CentredText(160, 4, kOrange, kFontMenu, "Adding files mid-game may cause problems.");
	else
		CentredText(160, 4, 0, kFontMenu, "Find add-ons on the community's add-on site.");
	DrawSearch(mx, my);
	V_DrawFill(mx - 21, my + 13, kBoxWidth, kListHeight, kBoxColour);

	const int32_t count = static_cast<int32_t>(sizedirmenu);
	// Holds the stored cursor to the last entry, or to 0 when the listing is empty.
	const int32_t n = static_cast<int32_t>(std::min<std::size_t>(dir_on[menudepthleft], count ? count - 1 : 0));
	DrawThumb(mx, my, count, n);
	// The window keeps the cursor in its middle where it can: n = 10 of 20 gives last = 15 and
	// first = 6, four rows on either side. Near the top it shows the first nine rows instead.
	int32_t last = std::min(n + 5, count), first = 0;
	if (last > 8)
	{
		first = last - kRowsShown;
		if (last != kRowsShown)
			Text(19, my + 18 - Wobble(), kAqua, kFontMenu, "\x1A");
	}
	else
		last = std::min(count, kRowsShown);
	first = std::max(first, 0);
	int32_t y = my + 18;
	for (int32_t i = first; i < last && dirmenu && my + 14 + 16 * (i - first) <= 200; i++, y += 16)
	{
		const char *entry = dirmenu[i];
		// A null entry still takes up its row, since y advances in the loop header.
		if (!entry)
			continue;
		const uint8_t type = static_cast<uint8_t>(entry[DIR_TYPE]);
		const bool loaded = (type & EXT_LOADED) != 0;
		const uint8_t kind = static_cast<uint8_t>(type & ~EXT_LOADED);
		HalfPatch(mx - 20, y - 4, loaded ? kHalf : 0, kIcons[std::min<uint8_t>(kind, EXT_OTHER)]);
		if (loaded)
			HalfPatch(mx - 20, y - 4, 0, "M_FLOAD");
		const bool selected = itemOn == 1 && i == n;
		if (selected)
			HalfPatch(mx - 20, y - 4, skullAnimCounter <= 3 ? kAqua : 0, "M_FSEL");
		DrawName(mx, y, selected ? kAqua : loaded ? kHalf : 0, entry + DIR_STRING);
	}
	// y already stands one row below the last one, hence the step back up.
	if (last < count)
		Text(19, y - 12 + Wobble(), kAqua, kFontMenu, "\x1B");

	const int32_t footer = my + 158;
	HalfPatch(mx, footer - 2, majormods ? 0 : kHalf, "M_FSAVE");
	if (modifiedgame)
		HalfPatch(mx, footer - 2, 0, "M_FLOAD");
	const long loadedcount = M_AddonsLoadedCount();
	char text[48];
	std::snprintf(text, sizeof text, "%ld ADD-ON%s LOADED", loadedcount, loadedcount == 1 ? "" : "S");
	CentredText(160, footer + 2, majormods ? kAqua : kHalf, kFontMenu, text);
}
