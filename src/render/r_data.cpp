#include "render/r_data.h"
#include "world/p_specials.h"

#include <cstring>
#include <algorithm>

#include <unordered_map>

#include "core/calltrace.h"

#include "console/console.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "kart/k_brightmap.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"

customcolormap_t *extra_colormaps;

namespace
{

customcolormap_t *NewColormap(uint32_t rgba, uint32_t fadergba, uint8_t fadestart, uint8_t fadeend, uint8_t flags,
	bool lighttable)
{
	auto *colormap = static_cast<customcolormap_t *>(Z_Calloc(sizeof(customcolormap_t), ZT_LEVEL, nullptr));
	colormap->rgba = rgba;
	colormap->fadergba = fadergba;
	colormap->fadestart = fadestart;
	colormap->fadeend = fadeend;
	colormap->flags = flags;
	if (lighttable)
		colormap->lighttable = R_CreateLightTable(colormap);
	return colormap;
}

// The five values of a colormap, packed for the index.
struct ColormapKey
{
	uint64_t colours;
	uint32_t params;
	bool operator==(const ColormapKey &) const = default;
};

ColormapKey KeyOf(uint32_t rgba, uint32_t fadergba, uint8_t fadestart, uint8_t fadeend, uint8_t flags)
{
	return {(static_cast<uint64_t>(fadergba) << 32) | rgba,
		static_cast<uint32_t>(fadestart) | (static_cast<uint32_t>(fadeend) << 8) |
			(static_cast<uint32_t>(flags) << 16)};
}

struct ColormapKeyHash
{
	std::size_t operator()(const ColormapKey &key) const
	{
		uint64_t h = key.colours * 0x9E3779B97F4A7C15ull ^ (key.params + 0x632BE59BD9B4E019ull);
		return static_cast<std::size_t>(h ^ (h >> 29));
	}
};

// Lookups by value would walk the whole list, which fades grow by one entry
// per new value. The index maps each set of values to the first entry from the
// head that holds it, with its position for the debug line. It follows the
// list as long as the list changes only through R_ClearColormaps and
// R_AddColormapToList, and rebuilds itself when it finds another head.
struct ColormapIndex
{
	struct Entry
	{
		customcolormap_t *colormap;
		int32_t position;
	};
	std::unordered_map<ColormapKey, Entry, ColormapKeyHash> entries;
	customcolormap_t *head = nullptr;
	customcolormap_t *tail = nullptr;
	int32_t count = 0;

	void Reset()
	{
		entries.clear();
		head = tail = nullptr;
		count = 0;
	}
	void Append(customcolormap_t *c)
	{
		entries.try_emplace(KeyOf(c->rgba, c->fadergba, c->fadestart, c->fadeend, c->flags), Entry{c, count});
		tail = c;
		count++;
	}
	// Brings the index up to the current list: from scratch for a new head,
	// else any entries linked past the last one seen.
	void Sync()
	{
		if (head != extra_colormaps)
		{
			Reset();
			head = extra_colormaps;
			for (customcolormap_t *c = head; c; c = c->next)
				Append(c);
			return;
		}
		if (tail)
			for (customcolormap_t *c = tail->next; c; c = c->next)
				Append(c);
	}
};

ColormapIndex colormap_index;

} // namespace

void R_ClearColormaps()
{
	// The old list went, or goes, with the level's zone tag.
	extra_colormaps = R_CreateDefaultColormap(true);
	colormap_index.Reset();
	colormap_index.Sync();
}

customcolormap_t *R_CreateDefaultColormap(bool lighttable)
{
	return NewColormap(0, DEFAULT_FADERGBA, 0, 31, 0, lighttable);
}

customcolormap_t *R_GetDefaultColormap()
{
	if (!extra_colormaps)
		R_ClearColormaps();
	return extra_colormaps;
}

customcolormap_t *R_CopyColormap(const customcolormap_t *colormap, bool lighttable)
{
	if (!colormap)
		colormap = R_GetDefaultColormap();
	return NewColormap(colormap->rgba, colormap->fadergba, colormap->fadestart, colormap->fadeend, colormap->flags,
		lighttable);
}

void R_AddColormapToList(customcolormap_t *colormap)
{
	colormap->next = nullptr;
	if (!extra_colormaps)
	{
		colormap->prev = nullptr;
		extra_colormaps = colormap;
		colormap_index.Reset();
		colormap_index.Sync();
		return;
	}
	colormap_index.Sync();
	customcolormap_t *tail = colormap_index.tail;
	tail->next = colormap;
	colormap->prev = tail;
	colormap_index.Append(colormap);
}

bool R_CheckDefaultColormapByValues(bool checkrgba, bool checkfadergba, bool checkparams, uint32_t rgba,
	uint32_t fadergba, uint8_t fadestart, uint8_t fadeend, uint8_t flags)
{
	if (checkparams && (fadestart != 0 || fadeend != 31 || flags != 0))
		return false;
	if (checkrgba && rgba != 0)
		return false;
	return !checkfadergba || fadergba == DEFAULT_FADERGBA;
}

bool R_CheckDefaultColormap(const customcolormap_t *colormap, bool checkrgba, bool checkfadergba, bool checkparams)
{
	if (!colormap)
		return true;
	return R_CheckDefaultColormapByValues(checkrgba, checkfadergba, checkparams, colormap->rgba, colormap->fadergba,
		colormap->fadestart, colormap->fadeend, colormap->flags);
}

bool R_CheckEqualColormaps(const customcolormap_t *a, const customcolormap_t *b, bool checkrgba, bool checkfadergba,
	bool checkparams)
{
	if (!a)
		a = R_GetDefaultColormap();
	if (!b)
		b = R_GetDefaultColormap();
	if (a == b)
		return true;
	if (checkparams && (a->fadestart != b->fadestart || a->fadeend != b->fadeend || a->flags != b->flags))
		return false;
	if (checkrgba && a->rgba != b->rgba)
		return false;
	return !checkfadergba || a->fadergba == b->fadergba;
}

customcolormap_t *R_GetColormapFromListByValues(uint32_t rgba, uint32_t fadergba, uint8_t fadestart, uint8_t fadeend,
	uint8_t flags)
{
	colormap_index.Sync();
	auto found = colormap_index.entries.find(KeyOf(rgba, fadergba, fadestart, fadeend, flags));
	if (found == colormap_index.entries.end())
		return nullptr;
	const ColormapIndex::Entry &entry = found->second;
	CONS_Debug(DBG_RENDER, "Found Colormap %d: rgba(%d,%d,%d,%d) fadergba(%d,%d,%d,%d)\n", entry.position, rgba & 0xFF,
		(rgba >> 8) & 0xFF, (rgba >> 16) & 0xFF, rgba >> 24, fadergba & 0xFF, (fadergba >> 8) & 0xFF,
		(fadergba >> 16) & 0xFF, fadergba >> 24);
	return entry.colormap;
}

customcolormap_t *R_GetColormapFromList(const customcolormap_t *colormap)
{
	return R_GetColormapFromListByValues(colormap->rgba, colormap->fadergba, colormap->fadestart, colormap->fadeend,
		colormap->flags);
}

customcolormap_t *R_CreateColormap(uint32_t rgba, uint32_t fadergba, uint8_t fadestart, uint8_t fadeend, uint8_t flags)
{
	if (R_CheckDefaultColormapByValues(true, true, true, rgba, fadergba, fadestart, fadeend, flags))
		return nullptr;
	if (customcolormap_t *listed = R_GetColormapFromListByValues(rgba, fadergba, fadestart, fadeend, flags))
		return listed;
	CONS_Debug(DBG_RENDER, "Creating Colormap: rgba(%x) fadergba(%x)\n", rgba, fadergba);
	customcolormap_t *colormap = NewColormap(rgba, fadergba, fadestart, fadeend, flags, true);
	R_AddColormapToList(colormap);
	return colormap;
}

namespace
{

// A character that is no hexadecimal digit counts as 0.
int DigitOrZero(char c)
{
	return std::max(0, M_HexDigitValue(c));
}

int DecimalDigit(char c)
{
	return c >= '0' && c <= '9' ? c - '0' : 0;
}

bool IsLower(char c)
{
	return c >= 'a' && c <= 'z';
}
bool IsUpper(char c)
{
	return c >= 'A' && c <= 'Z';
}

int LetterAlpha(char c)
{
	return IsLower(c) ? c - 'a' : c - 'A';
}

// One colour field; fade fields keep alpha 25 where colour fields fall to 0.
uint32_t ParseColourField(const char *text, bool fade)
{
	const std::size_t length = strnlen(text, 8);
	const uint32_t fallback = fade ? 25 : 0;
	if (length == 0)
		return fallback << 24;
	if (IsLower(text[0]) || IsUpper(text[0]))
		return static_cast<uint32_t>(length == 1 ? LetterAlpha(text[0]) : static_cast<int>(fallback)) << 24;
	if (text[0] != '#')
		return fallback << 24;
	if (length == 2 && (IsLower(text[1]) || IsUpper(text[1])))
		return static_cast<uint32_t>(LetterAlpha(text[1])) << 24;
	uint32_t channels[3] = {0, 0, 0};
	for (std::size_t pair = 0; pair < 3; pair++)
	{
		const std::size_t at = 1 + 2 * pair;
		if (at + 1 >= length)
			return (channels[0] | channels[1] << 8 | channels[2] << 16) | 25u << 24;
		channels[pair] = static_cast<uint32_t>(DigitOrZero(text[at]) * 16 + DigitOrZero(text[at + 1]));
	}
	uint32_t alpha = 25;
	if (length > 7 && (IsLower(text[7]) || IsUpper(text[7])))
		alpha = static_cast<uint32_t>(LetterAlpha(text[7]));
	return channels[0] | channels[1] << 8 | channels[2] << 16 | alpha << 24;
}

} // namespace

customcolormap_t *R_CreateColormapFromLinedef(const char *colour, const char *range, const char *fade)
{
	uint8_t flags = 0, fadestart = 0, fadeend = 31;
	const std::size_t rangelength = strnlen(range, 8);
	if (rangelength > 0 && range[0] == '#')
	{
		if (rangelength > 1)
			flags = static_cast<uint8_t>(DecimalDigit(range[1]));
		if (rangelength > 3)
		{
			fadestart = static_cast<uint8_t>(DecimalDigit(range[2]) * 10 + DecimalDigit(range[3]));
			if (rangelength > 5)
				fadeend = static_cast<uint8_t>(DecimalDigit(range[4]) * 10 + DecimalDigit(range[5]));
		}
	}
	if (fadestart > 30)
		fadestart = 0;
	if (fadeend < 1 || fadeend > 31)
		fadeend = 31;
	// Stand-in: the encore remap of the tint waits for the palette tables; the
	// real one maps the tint through the nearest palette index in encore mode.
	return R_CreateColormap(ParseColourField(colour, false), ParseColourField(fade, true), fadestart, fadeend, flags);
}

// Stand-in: no palette or base light tables are loaded yet; the real one
// blends every palette colour toward the tint and the fade colour per light level.
uint8_t *R_CreateLightTable(const customcolormap_t *)
{
	return nullptr;
}

// Stand-in: the renderer's data set-up will also build the colormaps, light
// tables and sprite data here; for now the textures, their animations and
// their brightmaps.
void R_InitTextureData()
{
	R_LoadTextures();
	P_InitPicAnims();
	K_InitBrightmaps();
}

namespace
{

int32_t Channel(uint32_t rgba, int shift)
{
	return static_cast<int32_t>((rgba >> shift) & 0xFF);
}

int32_t Combine(int32_t base, int32_t add, bool subtract, int32_t high)
{
	return std::clamp(subtract ? base - add : base + add, 0, high);
}

uint32_t CombineRgba(uint32_t base, uint32_t add, const bool sub[4], int32_t addAlpha)
{
	const int32_t r = Combine(Channel(base, 0), Channel(add, 0), sub[0], 255);
	const int32_t g = Combine(Channel(base, 8), Channel(add, 8), sub[1], 255);
	const int32_t b = Combine(Channel(base, 16), Channel(add, 16), sub[2], 255);
	const int32_t a = Combine(Channel(base, 24), addAlpha, sub[3], 25);
	return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
		static_cast<uint32_t>(a) << 24;
}

} // namespace

customcolormap_t *R_AddColormaps(const customcolormap_t *augend, const customcolormap_t *addend, bool subR, bool subG,
	bool subB, bool subA, bool subFadeR, bool subFadeG, bool subFadeB, bool subFadeA, bool subFadeStart,
	bool subFadeEnd, bool ignoreFlags, bool lighttable)
{
	const customcolormap_t *base = augend ? augend : R_GetDefaultColormap();
	const customcolormap_t *add = addend ? addend : R_GetDefaultColormap();
	const bool light[4] = {subR, subG, subB, subA};
	const bool fade[4] = {subFadeR, subFadeG, subFadeB, subFadeA};
	const uint32_t rgba = CombineRgba(base->rgba, add->rgba, light, Channel(add->rgba, 24));
	const int32_t addFadeAlpha = add->fadergba == DEFAULT_FADERGBA ? 0 : Channel(add->fadergba, 24);
	const uint32_t fadergba = CombineRgba(base->fadergba, add->fadergba, fade, addFadeAlpha);
	const int32_t addFadeEnd = (add->fadeend == 31 && add->fadestart == 0) ? 0 : add->fadeend;
	const auto fadestart = static_cast<uint8_t>(Combine(base->fadestart, add->fadestart, subFadeStart, 31));
	const auto fadeend = static_cast<uint8_t>(Combine(base->fadeend, addFadeEnd, subFadeEnd, 31));
	const uint8_t flags = ignoreFlags ? base->flags : add->flags;
	return NewColormap(rgba, fadergba, fadestart, fadeend, flags, lighttable);
}

// Stand-in: the real one rebuilds the light tables from the palette and the 256-byte remap; this one only
// notes the call.
void R_ReInitColormaps(uint16_t, const uint8_t *)
{
	CallTrace_Note("R_ReInitColormaps");
}

// Stand-in: the real one drops the cached colour translations; this one only notes the call.
void R_FlushTranslationColormapCache()
{
	CallTrace_Note("R_FlushTranslationColormapCache");
}
