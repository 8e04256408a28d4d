#include "render/r_data.h"

#include <cstring>
#include <algorithm>

#include "console/console.h"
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

bool SameValues(const customcolormap_t *c, uint32_t rgba, uint32_t fadergba, uint8_t fadestart, uint8_t fadeend,
	uint8_t flags)
{
	return c->rgba == rgba && c->fadergba == fadergba && c->fadestart == fadestart && c->fadeend == fadeend
		&& c->flags == flags;
}

} // namespace

void R_ClearColormaps()
{
	// The old list went, or goes, with the level's zone tag.
	extra_colormaps = R_CreateDefaultColormap(true);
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
		return;
	}
	customcolormap_t *tail = extra_colormaps;
	while (tail->next)
		tail = tail->next;
	tail->next = colormap;
	colormap->prev = tail;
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

bool R_CheckEqualColormaps(const customcolormap_t *a, const customcolormap_t *b, bool checkrgba,
	bool checkfadergba, bool checkparams)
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

customcolormap_t *R_GetColormapFromListByValues(uint32_t rgba, uint32_t fadergba, uint8_t fadestart,
	uint8_t fadeend, uint8_t flags)
{
	int32_t position = 0;
	for (customcolormap_t *c = extra_colormaps; c; c = c->next, position++)
	{
		if (!SameValues(c, rgba, fadergba, fadestart, fadeend, flags))
			continue;
		CONS_Debug(DBG_RENDER, "Found Colormap %d: rgba(%d,%d,%d,%d) fadergba(%d,%d,%d,%d)\n", position,
			rgba & 0xFF, (rgba >> 8) & 0xFF, (rgba >> 16) & 0xFF, rgba >> 24, fadergba & 0xFF,
			(fadergba >> 8) & 0xFF, (fadergba >> 16) & 0xFF, fadergba >> 24);
		return c;
	}
	return nullptr;
}

customcolormap_t *R_GetColormapFromList(const customcolormap_t *colormap)
{
	return R_GetColormapFromListByValues(colormap->rgba, colormap->fadergba, colormap->fadestart,
		colormap->fadeend, colormap->flags);
}

customcolormap_t *R_CreateColormap(uint32_t rgba, uint32_t fadergba, uint8_t fadestart, uint8_t fadeend,
	uint8_t flags)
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

int HexDigit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return 0;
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
		channels[pair] = static_cast<uint32_t>(HexDigit(text[at]) * 16 + HexDigit(text[at + 1]));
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
// tables and sprite data here; for now the textures and their brightmaps.
void R_InitTextureData()
{
	R_LoadTextures();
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
