#include "render/r_data.h"
#include "world/p_specials.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "kart/k_brightmap.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "render/r_sky.h"
#include "render/r_things.h"
#include "sdl/i_video.h"
#include "world/p_setup.h"
#include "render/r_draw.h"
#include "screen/v_video.h"
#include "sdl/i_system.h"
#include "sdl/i_threads.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"

customcolormap_t *extra_colormaps;
uint8_t *colormaps;
uint8_t *encoremap;
uint8_t *transtables;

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

int32_t Channel(uint32_t rgba, int shift)
{
	return static_cast<int32_t>((rgba >> shift) & 0xFF);
}

// In Encore mode a colormap line's tint turns with the palette: the nearest
// entry's Encore counterpart as shown, the strength kept.
uint32_t EncoreTint(uint32_t rgba)
{
	if (!encoremap || !pMasterPalette || !pLocalPalette)
		return rgba;
	const uint8_t nearest = NearestPaletteColor(Channel(rgba, 0), Channel(rgba, 8), Channel(rgba, 16), pMasterPalette);
	const RGBA_t &shown = pLocalPalette[encoremap[nearest]];
	return static_cast<uint32_t>(shown.red) | static_cast<uint32_t>(shown.green) << 8 |
		static_cast<uint32_t>(shown.blue) << 16 | (rgba & 0xFF000000u);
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
	return R_CreateColormap(EncoreTint(ParseColourField(colour, false)), ParseColourField(fade, true), fadestart,
		fadeend, flags);
}

namespace
{

// A working colour channel as a palette search takes it: clamped to 0-255,
// fractions of one half and more rounded up and anything below 0.5 made 1;
// NaN counts as 0.
int32_t LightChannel(double c)
{
	if (std::isnan(c) || c < 0)
		return 0;
	if (c > 255)
		return 255;
	const auto whole = static_cast<int32_t>(c);
	return static_cast<int32_t>(c - 0.5) >= whole ? whole + 1 : whole;
}

// One channel a step closer to its fade channel.
double StepToward(double c, double target, double step)
{
	if (step >= std::fabs(c - target))
		return target;
	return c > target ? c - step : c + step;
}

// What the light tables of one palette search and keep: its nearest-colour index, and the 32 light rows of the
// tables made for it, by their colormap's colour, fade colour and fade ends. A level's colormaps come back at each
// load of it and each restore of a save, and one table takes 8,192 palette searches; a replay or an encore round
// moves between a few palettes. Only the rows are kept: the encore rows follow encoremap each time.
constexpr std::size_t kLightRowsSize = 32 * 256;
constexpr std::size_t kKeptLightTables = 128;
constexpr std::size_t kKeptPalettes = 4;
using LightRowsKey = std::tuple<uint32_t, uint32_t, uint8_t, uint8_t>;

struct PaletteTables
{
	std::unique_ptr<NearestColorIndex> index;
	std::map<LightRowsKey, std::array<uint8_t, kLightRowsSize>> lightrows;
};

// The most recently used palette first.
std::vector<PaletteTables> kept_palettes;

PaletteTables &TablesOfMasterPalette()
{
	auto found = std::find_if(kept_palettes.begin(), kept_palettes.end(), [](const PaletteTables &kept) {
		return std::memcmp(kept.index->Palette(), pMasterPalette, 256 * sizeof(RGBA_t)) == 0;
	});
	if (found == kept_palettes.end())
	{
		if (kept_palettes.size() >= kKeptPalettes)
			kept_palettes.pop_back();
		kept_palettes.insert(kept_palettes.begin(), {std::make_unique<NearestColorIndex>(pMasterPalette), {}});
	}
	else
		std::rotate(kept_palettes.begin(), found, found + 1);
	return kept_palettes.front();
}

// Rows 32-63 of a 64-row table: the first 32 through encoremap.
void FillEncoreRows(uint8_t *table)
{
	for (int32_t row = 0; row < 32; row++)
		for (int32_t i = 0; i < 256; i++)
			table[(32 + row) * 256 + i] = table[row * 256 + encoremap[i]];
}

void MakeLightRows(const customcolormap_t *colormap, const NearestColorIndex &nearest, uint8_t *table)
{
	const double cr = Channel(colormap->rgba, 0), cg = Channel(colormap->rgba, 8), cb = Channel(colormap->rgba, 16);
	const double ca = Channel(colormap->rgba, 24);
	const double cfr = Channel(colormap->fadergba, 0), cfg = Channel(colormap->fadergba, 8);
	const double cfb = Channel(colormap->fadergba, 16), cfa = Channel(colormap->fadergba, 24);

	const double other = 1 - ca / 24;
	const double mask = ca / 24 / 255;
	const double fadeDistance = static_cast<uint8_t>(colormap->fadeend - colormap->fadestart);
	const double fadeBrightness = std::sqrt(cfr * cfr + cfg * cfg + cfb * cfb);
	const double fadeFactor = cfa / 24;
	const double fadeMax = std::max({cfr, cfg, cfb}), fadeMin = std::min({cfr, cfg, cfb});

	double colours[256][3];
	double steps[256];
	for (int32_t i = 0; i < 256; i++)
	{
		const double r = pMasterPalette[i].red, g = pMasterPalette[i].green, b = pMasterPalette[i].blue;
		const double brightness = std::sqrt(r * r + g * g + b * b);
		colours[i][0] = std::min(255.0, brightness * cr * mask + other * r);
		colours[i][1] = std::min(255.0, brightness * cg * mask + other * g);
		colours[i][2] = std::min(255.0, brightness * cb * mask + other * b);
		const double distance = brightness >= fadeBrightness ? std::fabs(std::max({r, g, b}) - fadeMin)
															 : std::fabs(fadeMax - std::min({r, g, b}));
		// Equal fade ends: the colours reach the fade colour at fadestart.
		steps[i] = fadeDistance == 0 ? 256.0 : distance / fadeDistance * fadeFactor;
	}

	const double fade[3] = {cfr, cfg, cfb};
	for (int32_t p = 0; p < 32; p++)
		for (int32_t i = 0; i < 256; i++)
		{
			double *c = colours[i];
			table[p * 256 + i] = nearest.Find(LightChannel(c[0]), LightChannel(c[1]), LightChannel(c[2]));
			if (p >= colormap->fadestart)
				for (int32_t k = 0; k < 3; k++)
					c[k] = StepToward(c[k], fade[k], steps[i]);
		}
}

} // namespace

uint8_t *R_CreateLightTable(const customcolormap_t *colormap)
{
	// Only drawing reads a light table: a dedicated server makes none.
	if (!pMasterPalette || dedicated)
		return nullptr;
	const int32_t rows = encoremap ? 64 : 32;
	auto *table = static_cast<uint8_t *>(Z_Malloc(static_cast<std::size_t>(rows) * 256, ZT_LEVEL, nullptr));
	PaletteTables &tables = TablesOfMasterPalette();
	const LightRowsKey key{colormap->rgba, colormap->fadergba, colormap->fadestart, colormap->fadeend};
	auto kept = tables.lightrows.find(key);
	if (kept == tables.lightrows.end())
	{
		if (tables.lightrows.size() >= kKeptLightTables)
			tables.lightrows.clear();
		kept = tables.lightrows.try_emplace(key).first;
		MakeLightRows(colormap, *tables.index, kept->second.data());
	}
	std::memcpy(table, kept->second.data(), kLightRowsSize);
	if (encoremap)
		FillEncoreRows(table);
	return table;
}

void R_InitTextureData()
{
	CONS_Printf("R_LoadTextures()...\n");
	R_LoadTextures();
	CONS_Printf("P_InitPicAnims()...\n");
	P_InitPicAnims();
	CONS_Printf("K_InitBrightmaps()...\n");
	K_InitBrightmaps();
}

namespace
{

// Composes the level's wall textures and the sky ahead of play.
void PrecacheTextures()
{
	std::vector<uint8_t> used;
	used.resize(static_cast<std::size_t>(std::max(numtextures, 0)));
	const auto flag = [&](int32_t texnum) {
		if (texnum >= 0 && texnum < numtextures)
			used[static_cast<std::size_t>(texnum)] = 1;
	};
	for (std::size_t i = 0; i < numsides; i++)
	{
		flag(sides[i].toptexture);
		flag(sides[i].bottomtexture);
		flag(sides[i].midtexture);
	}
	flag(skytexture);
	texturememory = 0;
	for (int32_t texnum = 0; texnum < numtextures; texnum++)
		if (used[static_cast<std::size_t>(texnum)] && !texturecache[texnum])
			R_GenerateTexture(texnum);
}

// Adds the picture's size to spritememory in developer mode.
void CachePicture(uint32_t lump, std::size_t &spritememory)
{
	if (lump == 0xFFFFFFFF)
		return;
	W_CachePatchNum(static_cast<lumpnum_t>(lump), ZT_SPRITE);
	if (devparm)
		spritememory += W_LumpLength(static_cast<lumpnum_t>(lump));
}

// Loads the pictures of every sprite an object of the level shows; returns
// their size, counted in developer mode only.
std::size_t PrecacheSprites()
{
	std::vector<uint8_t> used(numsprites);
	for (thinker_t *th = thlist[THINK_MOBJ].next; th && th != &thlist[THINK_MOBJ]; th = th->next)
	{
		if (th->function == P_RemoveThinkerDelayed)
			continue;
		const auto *mo = reinterpret_cast<const mobj_t *>(th);
		if (mo->sprite >= 0 && static_cast<std::size_t>(mo->sprite) < numsprites)
			used[static_cast<std::size_t>(mo->sprite)] = 1;
	}
	std::size_t spritememory = 0;
	for (std::size_t i = 0; i < numsprites; i++)
	{
		if (!used[i])
			continue;
		for (uint64_t f = 0; f < sprites[i].numframes; f++)
		{
			const spriteframeinfo_t &frame = sprites[i].framelist[f];
			if (frame.rotationmode == ROTMODE_SINGLE)
				CachePicture(frame.patchlump[0], spritememory);
			else if (frame.rotationmode == ROTMODE_LEFTRIGHT)
				CachePicture(frame.patchlump[2], spritememory), CachePicture(frame.patchlump[6], spritememory);
			else
				for (int32_t slot = 0; slot < ((frame.rotationmode & ROTMODE_SIXTEEN) ? 16 : 8); slot++)
					CachePicture(frame.patchlump[slot], spritememory);
		}
	}
	return spritememory;
}

} // namespace

void R_PrecacheLevel()
{
	if (rendermode != render_soft || demo.playback)
		return;
	flatmemory = P_PrecacheLevelFlats();
	PrecacheTextures();
	const std::size_t spritememory = PrecacheSprites();
	CONS_Debug(DBG_SETUP, "Precache level done:\nflatmemory:    %s k\ntexturememory: %s k\nspritememory:  %s k\n",
		sizeu1(flatmemory >> 10), sizeu2(texturememory >> 10), sizeu3(spritememory >> 10));
}

namespace
{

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

namespace
{

// The base light tables take 64 rows at least, room for the Encore rows.
constexpr std::size_t kBaseTableBytes = 64 * 256;
std::size_t colormaps_size;

// Makes room in colormaps for a COLORMAP of length bytes; an add-on may bring
// a longer one than start-up read.
void ReserveColormaps(std::size_t length)
{
	const std::size_t size = std::max(length, kBaseTableBytes);
	if (colormaps && colormaps_size >= size)
		return;
	colormaps = static_cast<uint8_t *>(Z_Realloc(colormaps, size, ZT_STATIC, nullptr));
	std::memset(colormaps + colormaps_size, 0, size - colormaps_size);
	colormaps_size = size;
}

// The first bytes of a lump into colormaps (a size of 0 would read it whole).
void ReadColormapRows(lumpnum_t lump, std::size_t bytes)
{
	if (bytes > 0)
		W_ReadLumpHeader(lump, colormaps, bytes, 0);
}

// The base lump of a palette number: CLM0000 for palette 1 and so on.
void BaseLumpName(uint16_t palette, char (&name)[9])
{
	if (palette >= 1 && palette <= 10000)
		std::snprintf(name, sizeof name, "CLM%04u", static_cast<unsigned>(palette - 1));
	else
		std::snprintf(name, sizeof name, "COLORMAP");
}

} // namespace

void R_InitColormaps()
{
	const lumpnum_t lump = W_GetNumForName("COLORMAP");
	ReserveColormaps(W_LumpLength(lump));
	W_ReadLump(lump, colormaps);
	R_ClearColormaps();
}

void R_ReInitColormaps(uint16_t palette, const uint8_t *remap)
{
	const lumpnum_t base = W_CheckNumForName("COLORMAP");
	if (base != LUMPERROR)
	{
		const std::size_t length = W_LumpLength(base);
		ReserveColormaps(length);
		char name[9];
		BaseLumpName(palette, name);
		lumpnum_t lump = W_CheckNumForName(name);
		if (lump == LUMPERROR)
			lump = base;
		// A shorter level lump fills the rows it has; COLORMAP keeps the rest.
		if (lump != base)
		{
			if (W_LumpLength(lump) != length)
				CONS_Alert(ALERT_WARNING, "%s lump size does not match COLORMAP, results may be unexpected.\n", name);
			ReadColormapRows(base, length);
		}
		ReadColormapRows(lump, std::min(length, W_LumpLength(lump)));
	}
	encoremap = nullptr;
	if (remap)
	{
		encoremap = static_cast<uint8_t *>(Z_Malloc(256, ZT_LEVEL, nullptr));
		std::memcpy(encoremap, remap, 256);
		if (colormaps)
			FillEncoreRows(colormaps);
	}
	R_ClearColormaps();
}

// ------------------------------------------------------------ translucency and blend tables

namespace
{

constexpr int32_t kBlendLevels = 10;
constexpr int32_t kBlendBlockLevels = 12;
constexpr int32_t kBlendBlocks = 4;
constexpr int32_t kModulateBlock = 3;

// The additive, subtractive and reverse-subtractive blocks of 12 tables (10
// filled) and the one modulating table.
uint8_t *blendtables[kBlendBlocks];

// Where the blend thread stands: the tables are read only once it is done,
// whose release store publishes their contents.
enum BlendState : int
{
	kBlendNone,
	kBlendRunning,
	kBlendReady,
};
std::atomic<int> blend_state{kBlendNone};

// The palettes the blend tables were filled from, and whether every table was
// filled (a quit may cut the filling short): read once the thread is done.
RGBA_t blend_master[256], blend_gamma[256];
bool blend_whole = false;

// The palettes the blend threads share, copied when they start; the last
// thread to finish frees them.
struct BlendContext
{
	RGBA_t *master;
	RGBA_t *gamma;
	bool threaded; // made on their own threads, which the program's quit may cut short
	std::atomic<int32_t> jobsleft;
	std::atomic<bool> cut{false}; // a quit left a table unfilled
};

// One block of tables per thread, so the blocks are made side by side.
struct BlendJob
{
	BlendContext *context;
	int32_t block;
};

uint8_t BlendAlpha(int32_t level)
{
	return static_cast<uint8_t>(static_cast<float>(10 - level) * 25.5f);
}

uint32_t ColourOf(const RGBA_t &entry)
{
	return static_cast<uint32_t>(entry.red) | static_cast<uint32_t>(entry.green) << 8 |
		static_cast<uint32_t>(entry.blue) << 16 | static_cast<uint32_t>(entry.alpha) << 24;
}

// The nearest colours of one palette, with the answers of recent colours
// kept: blends repeat colours a lot (saturated sums, black products).
class BlendMatcher
{
public:
	explicit BlendMatcher(const RGBA_t *palette) : index_(palette), keys_(kSlots, 0), answers_(kSlots) {}
	const RGBA_t *Palette() const { return index_.Palette(); }
	uint8_t Find(uint32_t rgb)
	{
		const uint32_t slot = (rgb * 0x9E3779B1u) >> (32 - kSlotBits);
		if (keys_[slot] != (rgb | kUsed))
		{
			keys_[slot] = rgb | kUsed;
			answers_[slot] = index_.Find(Channel(rgb, 0), Channel(rgb, 8), Channel(rgb, 16));
		}
		return answers_[slot];
	}

private:
	static constexpr int kSlotBits = 16;
	static constexpr uint32_t kSlots = 1u << kSlotBits;
	static constexpr uint32_t kUsed = 1u << 24;
	NearestColorIndex index_;
	std::vector<uint32_t> keys_;
	std::vector<uint8_t> answers_;
};

// Entry (row foreground, column background) = the nearest colour to the blend.
void FillBlendTable(uint8_t *table, BlendMatcher &palette, int32_t style, uint8_t alpha)
{
	if (!table)
		I_Error("R_GenerateTranslucencyTable: input table was NULL!");
	const RGBA_t *colours = palette.Palette();
	for (int32_t k = 0; k < 256; k++)
		for (int32_t j = 0; j < 256; j++)
		{
			const uint32_t blended = ASTBlendPixel(ColourOf(colours[j]), ColourOf(colours[k]), style, alpha);
			table[k * 256 + j] = palette.Find(blended & 0xFFFFFF);
		}
}

uint8_t *BlendLevel(int32_t block, int32_t level)
{
	return blendtables[block] ? blendtables[block] + static_cast<std::size_t>(level) * BLEND_TABLE_SIZE : nullptr;
}

void FillBlendBlock(BlendContext &context, int32_t block)
{
	static constexpr int32_t kStyles[] = {AST_ADD, AST_SUBTRACT, AST_REVERSESUBTRACT, AST_MODULATE};
	// The subtractive block measures against the master palette, the rest against the gamma-corrected one.
	BlendMatcher matcher(block == 1 ? context.master : context.gamma);
	// A program that quits while the threads make the tables draws
	// nothing more: it need not wait for the rest.
	const bool threaded = context.threaded;
	const auto quitting = [threaded] { return threaded && I_thread_is_stopped(); };
	const int32_t levels = block == kModulateBlock ? 1 : kBlendLevels;
	for (int32_t level = 0; level < levels; level++)
	{
		if (quitting())
		{
			context.cut.store(true, std::memory_order_relaxed);
			return;
		}
		if (block == kModulateBlock)
			FillBlendTable(blendtables[kModulateBlock], matcher, AST_MODULATE, 0);
		else
			FillBlendTable(BlendLevel(block, level), matcher, kStyles[block], BlendAlpha(level));
	}
}

void R_GenerateBlendTables_Thread(void *data)
{
	auto *job = static_cast<BlendJob *>(data);
	BlendContext *context = job->context;
	FillBlendBlock(*context, job->block);
	delete job;
	if (context->jobsleft.fetch_sub(1, std::memory_order_acq_rel) != 1)
		return;
	std::memcpy(blend_master, context->master, sizeof blend_master);
	std::memcpy(blend_gamma, context->gamma, sizeof blend_gamma);
	blend_whole = !context->cut.load(std::memory_order_relaxed);
	delete[] context->master;
	delete[] context->gamma;
	delete context;
	blend_state.store(kBlendReady, std::memory_order_release);
	blend_state.notify_all();
}

RGBA_t *PaletteCopy(const RGBA_t *palette)
{
	auto *copy = new RGBA_t[256];
	std::memcpy(copy, palette, 256 * sizeof(RGBA_t));
	return copy;
}

// The blend tables measure against the gamma-corrected palette; before the
// screen has made one, the shown palette stands for it.
const RGBA_t *GammaCorrectedPalette()
{
	return pGammaCorrectedPalette ? pGammaCorrectedPalette : pLocalPalette;
}

// Starts filling the tables unless they are filled or being filled (several
// drawing threads may ask at once: one starts them).
void R_GenerateBlendTables()
{
	int expected = kBlendNone;
	if (!blendtables[0] || !blend_state.compare_exchange_strong(expected, kBlendRunning, std::memory_order_acq_rel))
		return;
	const bool threaded = !I_thread_is_stopped();
	auto *context = new BlendContext{PaletteCopy(pMasterPalette), PaletteCopy(GammaCorrectedPalette()), threaded,
		kBlendBlocks};
	for (int32_t block = 0; block < kBlendBlocks; block++)
	{
		auto *job = new BlendJob{context, block};
		// After the shut-down no thread starts: fill them here.
		if (threaded)
			I_spawn_thread("blend-tables", R_GenerateBlendTables_Thread, job);
		else
			R_GenerateBlendTables_Thread(job);
	}
}

void WaitForBlendTables()
{
	int state = blend_state.load(std::memory_order_acquire);
	while (state == kBlendRunning)
	{
		blend_state.wait(state, std::memory_order_acquire);
		state = blend_state.load(std::memory_order_acquire);
	}
}

// Waits for the blend thread, then frees every table.
void FreeTranslucencyTables()
{
	WaitForBlendTables();
	blend_state = kBlendNone;
	std::memset(blend_master, 0, sizeof blend_master);
	std::memset(blend_gamma, 0, sizeof blend_gamma);
	blend_whole = false;
	for (uint8_t *&block : blendtables)
	{
		Z_Free(block);
		block = nullptr;
	}
	Z_Free(transtables);
	transtables = nullptr;
}

// Filled blend tables whose palettes are those of now would be filled again
// the same.
bool BlendTablesMatchPalettes()
{
	WaitForBlendTables();
	return blend_state.load(std::memory_order_acquire) == kBlendReady && blend_whole && pMasterPalette &&
		std::memcmp(blend_master, pMasterPalette, sizeof blend_master) == 0 && GammaCorrectedPalette() &&
		std::memcmp(blend_gamma, GammaCorrectedPalette(), sizeof blend_gamma) == 0;
}

} // namespace

void R_InitTranslucencyTables()
{
	const bool keepBlendTables = BlendTablesMatchPalettes();
	if (keepBlendTables)
	{
		Z_Free(transtables);
		transtables = nullptr;
	}
	else
		FreeTranslucencyTables();
	// Only drawing reads the tables: a dedicated server checks the lumps but
	// neither keeps nor inflates them.
	if (!dedicated)
		transtables = static_cast<uint8_t *>(Z_Malloc(9 * BLEND_TABLE_SIZE, ZT_STATIC, nullptr));
	for (int32_t level = 1; level < NUMTRANSMAPS; level++)
	{
		char name[9];
		std::snprintf(name, sizeof name, "TRANS%d0", static_cast<int>(level));
		const lumpnum_t lump = W_GetNumForName(name);
		if (W_LumpLength(lump) != BLEND_TABLE_SIZE)
			I_Error("R_InitTranslucencyTables: %s is %s bytes, not a translucency table of 65536\n", name,
				sizeu1(W_LumpLength(lump)));
		if (transtables)
			W_ReadLump(lump, transtables + static_cast<std::size_t>(level - 1) * BLEND_TABLE_SIZE);
	}
	for (int32_t block = 0; block < kBlendBlocks && !keepBlendTables; block++)
	{
		const std::size_t levels = block == kModulateBlock ? 1 : kBlendBlockLevels;
		blendtables[block] = static_cast<uint8_t *>(Z_Malloc(levels * BLEND_TABLE_SIZE, ZT_STATIC, nullptr));
	}
}

void R_StartBlendTables()
{
	R_GenerateBlendTables();
}

const uint8_t *R_GetTranslucencyTable(int32_t level)
{
	if (!transtables)
		return nullptr;
	level = std::clamp(level, 1, 9);
	return transtables + static_cast<std::size_t>(level - 1) * BLEND_TABLE_SIZE;
}

const uint8_t *R_GetBlendTable(int32_t style, int32_t level)
{
	const int32_t blendlevel = std::clamp(level, 0, 8);
	switch (style)
	{
	case AST_ADD:
	case AST_SUBTRACT:
	case AST_REVERSESUBTRACT:
	case AST_MODULATE:
		if (!blendtables[0])
			return nullptr;
		R_GenerateBlendTables();
		WaitForBlendTables();
		return style == AST_MODULATE ? blendtables[kModulateBlock] : BlendLevel(style - AST_ADD, blendlevel);
	default: return level <= 0 ? nullptr : R_GetTranslucencyTable(std::min(level, 9));
	}
}

void R_ClearPaletteTables()
{
	kept_palettes.clear();
}

void R_ResetColourTables(bool keepBlendTables)
{
	if (keepBlendTables)
	{
		WaitForBlendTables();
		Z_Free(transtables);
		transtables = nullptr;
	}
	else
		FreeTranslucencyTables();
	Z_Free(colormaps);
	colormaps = nullptr;
	colormaps_size = 0;
	encoremap = nullptr;
}
