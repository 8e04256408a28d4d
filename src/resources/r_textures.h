// The texture table: every picture walls and floors can show, numbered in
// definition order; lookup by name; composition into columns; brightmaps.
#pragma once

#include <cstddef>
#include <cstdint>

struct terraindef_t;

enum texturekind_t : uint8_t
{
	TEXTUREKIND_SINGLEPATCH = 1,
	TEXTUREKIND_COMPOSITE = 2,
	TEXTUREKIND_FLAT = 3,
};

enum texturepatchflip_t : uint8_t
{
	TEXTUREPATCH_FLIPX = 1,
	TEXTUREPATCH_FLIPY = 2,
};

struct texturepatch_t
{
	int16_t originx, originy;
	uint16_t wad, lump;
	uint8_t flip;
	uint8_t alpha; // opacity; only blending styles use it
	int32_t style; // 0 plain copy, else a blend style
};

struct texture_t
{
	char name[8]; // NUL-padded, not terminated when all 8 are used
	uint32_t hash;
	uint8_t kind;
	int16_t width, height;
	int32_t holes; // set by composition: the block is in post form
	uint8_t flip;  // flip bits of the composed form
	uint8_t *flat; // the flat form, a level block owned by this field
	terraindef_t *terrain;
	int16_t patchcount;
	texturepatch_t *patches; // patchcount records, in the texture's own allocation
};

// What a column lookup reads of one texture's composed form, side by side so
// that a lookup touches one record.
struct texturecolumns_t
{
	uint8_t *cache;          // the composed block, a level block owned by this field
	uint8_t *brightmapcache; // the composed brightmap, likewise
	uint32_t *columnofs;     // the composed block's column offset table
	// Set with the offsets: width - 1 for a power-of-two width above 1, else 0
	// (a column number wraps by the remainder).
	uint32_t widthmask;
};

// Arrays indexed by texture number, grown together by R_AllocateTextures.
extern texture_t **textures;
extern texturecolumns_t *texturecolumns;
extern int32_t *texturewidth;
extern int32_t *textureheight; // 16.16 fixed point
extern int32_t *texturetranslation;
extern int32_t *texturebrightmaps;

// texturecache[n] and its kin read and write one field of texture n's record.
template <typename T, T texturecolumns_t::*Field>
struct texturecolumnfield_t
{
	T &operator[](std::ptrdiff_t texnum) const { return texturecolumns[texnum].*Field; }
};
inline constexpr texturecolumnfield_t<uint8_t *, &texturecolumns_t::cache> texturecache{};
inline constexpr texturecolumnfield_t<uint8_t *, &texturecolumns_t::brightmapcache> texturebrightmapcache{};
inline constexpr texturecolumnfield_t<uint32_t *, &texturecolumns_t::columnofs> texturecolumnofs{};

extern int32_t numtextures;
extern std::size_t texturememory;
extern int32_t g_texturenum_dbgline;

// ----------------------------------------------------------- the table

// The side of a square raw flat of that many bytes.
uint16_t R_FlatDimensionsFromLumpSize(std::size_t size);
// Lumps in an archive's marker block (WAD) or folder (PK3), folder entries not counted.
uint16_t count_range(const char *markstart, const char *markend, const char *folder, uint16_t wadnum);
void R_AllocateTextures(int32_t add);
// Defines one archive's flats, TEXTURES composites and single pictures from
// number first on; returns the next free number.
int32_t R_DefineTextures(int32_t first, uint16_t wadnum);
// Builds the table over every loaded archive (start-up; errors are fatal).
void R_LoadTextures();
// Adds the textures of an archive added while the game runs.
void R_LoadTexturesPwad(uint16_t wadnum);
// Frees the whole table and forgets every cached lookup (shutdown, tests).
void R_FreeTextures();

// ------------------------------------------------------- TEXTURES lumps

int32_t R_CountTexturesInTEXTURESLump(uint16_t wadnum, uint16_t lumpnum);
// Defines the lump's textures from *texindex on and advances it. A lump of an
// archive loaded at start-up ends the program on a mistake; one added later
// reports it, defines none of the lump's textures and returns false.
bool R_ParseTEXTURESLump(uint16_t wadnum, uint16_t lumpnum, int32_t *texindex);

// ------------------------------------------------------------- lookup

int32_t R_CheckTextureNumForName(const char *name);
int32_t R_TextureNumForName(const char *name);
void R_ClearTextureNumCache(bool tell);
// The table was filled or replaced by other means: re-index it, empty the
// name cache and forget the fallback.
void R_ReindexTextures();
int32_t R_GetTextureNum(int32_t texnum);
bool R_TextureCanRemap(int32_t texnum);
void *R_GetFlat(uint32_t lumpnum);
uint8_t *R_GenerateTextureAsFlat(int32_t texnum);

// -------------------------------------------------------- composition

uint8_t *R_GenerateTexture(int32_t texnum);
void R_CheckTextureCache(int32_t texnum);
// The entry of a composed texture's column offset table for a column number:
// taken as unsigned, it wraps by the width.
inline uint32_t R_TextureColumnIndex(int32_t texnum, int32_t col)
{
	const uint32_t mask = texturecolumns[texnum].widthmask;
	const auto column = static_cast<uint32_t>(col);
	if (mask) [[likely]] // most walls are a power of two wide
		return column & mask;
	return column % static_cast<uint32_t>(texturewidth[texnum]);
}
// The column's data; the texture is composed on first use.
inline uint8_t *R_GetColumn(int32_t texnum, int32_t col)
{
	const texturecolumns_t &record = texturecolumns[texnum];
	if (!record.cache)
		R_GenerateTexture(texnum);
	return record.cache + record.columnofs[R_TextureColumnIndex(texnum, col)];
}
void R_UpdateTextureBrightmap(int32_t tx, int32_t bm);
bool R_TextureHasBrightmap(int32_t texnum);
int32_t R_GetTextureBrightmap(int32_t texnum);
uint8_t *R_GenerateTextureBrightmap(int32_t texnum);
uint8_t *R_GetBrightmapColumn(int32_t texnum, int32_t col);
