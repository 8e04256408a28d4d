/*
 * Builds the table of textures from the flats, TEXTURES lumps and single pictures of the loaded
 * files, and turns texture names into numbers. Loading counts first, grows the parallel arrays to
 * that count, fills them from the first free number and only then raises numtextures; the count is
 * an upper limit, since some pictures are passed over. A lookup asks the cache of resolved names,
 * then the index by hash, which takes in new textures when it is next used. Both hold plain
 * numbers, so they must be emptied whenever the table is freed.
 */
#include "resources/r_textures.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "core/z_zone.h"
#include "resources/r_picformats.h"
#include "resources/r_textures_dups.h"
#include "resources/w_hooks.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"

// These arrays run in parallel, indexed by texture number. R_AllocateTextures may move them, so a
// pointer into one does not outlast a load.
texture_t **textures;
texturecolumns_t *texturecolumns;
int32_t *texturewidth;
int32_t *textureheight;
int32_t *texturetranslation;
int32_t *texturebrightmaps;

int32_t numtextures;
std::size_t texturememory;
int32_t g_texturenum_dbgline = -1;

namespace
{

constexpr uint16_t kLumpNotFound = INT16_MAX;

// ------------------------------------------------------------ the name index

// Texture names as 8 upper-case bytes, NUL-padded: the key of the name cache.
uint64_t NameKey(const char *name)
{
	uint64_t key = 0;
	for (int i = 0; i < 8 && name[i]; i++)
	{
		char c = name[i];
		if (c >= 'a' && c <= 'z')
			c = static_cast<char>(c - 'a' + 'A');
		// The first letter lands in the lowest byte, so "ab" gives 0x4241. The cast through
		// uint8_t keeps characters above 127 from spreading ones into the higher bytes. An empty
		// name gives 0, which the cache never stores.
		key |= static_cast<uint64_t>(static_cast<uint8_t>(c)) << (8 * i);
	}
	return key;
}

// Textures by name hash, newest first: newest[hash] is the highest number with
// that hash, older[n] the next lower number with texture n's hash.
struct NameIndex
{
	std::unordered_map<uint32_t, int32_t> newest;
	std::vector<int32_t> older;
	int32_t count = 0;

	void Clear()
	{
		newest.clear();
		older.clear();
		count = 0;
	}
	// Takes in the textures added since the last call. If 3 and 7 share a hash, newest holds 7,
	// older[7] is 3 and older[3] is -1.
	void CatchUp()
	{
		older.resize(static_cast<std::size_t>(numtextures), -1);
		for (; count < numtextures; count++)
		{
			// An empty number is passed for good: a texture put there later is found only after
			// R_ReindexTextures.
			if (!textures[count])
				continue;
			auto [slot, added] = newest.try_emplace(textures[count]->hash, count);
			older[static_cast<std::size_t>(count)] = added ? -1 : slot->second;
			slot->second = count;
		}
	}
	int32_t Find(const char *name, uint32_t hash)
	{
		if (count != numtextures)
			CatchUp();
		const auto slot = newest.find(hash);
		if (slot == newest.end())
			return -1;
		// Different names can share a hash, so each candidate's name is compared. The walk goes
		// from high to low numbers, so the texture defined last wins.
		for (int32_t i = slot->second; i != -1; i = older[static_cast<std::size_t>(i)])
			if (strncasecmp(textures[i]->name, name, 8) == 0)
				return i;
		return -1;
	}
};

// Names already resolved (tidcache): an open-addressed table of name keys.
struct NameCache
{
	struct Entry
	{
		uint64_t key; // 0: free
		int32_t number;
	};
	std::vector<Entry> slots;
	std::size_t count = 0;

	// The mask works only because the table size is a power of two: Grow starts at 1024 and
	// doubles.
	static std::size_t Slot(uint64_t key, std::size_t mask)
	{
		return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
	}
	const Entry *Find(uint64_t key) const
	{
		if (slots.empty() || key == 0)
			return nullptr;
		const std::size_t mask = slots.size() - 1;
		// Probing wraps round at the end and is sure to stop, as Insert keeps at least half of the
		// slots free.
		for (std::size_t i = Slot(key, mask);; i = (i + 1) & mask)
		{
			if (slots[i].key == key)
				return &slots[i];
			if (slots[i].key == 0)
				return nullptr;
		}
	}
	// Does not look for an existing entry, so the caller must have missed with Find first.
	void Insert(uint64_t key, int32_t number)
	{
		if (key == 0)
			return;
		// Of 1024 slots at most 512 are used; the 513th name doubles the table. An empty table
		// grows here as well, before the mask is taken.
		if ((count + 1) * 2 > slots.size())
			Grow();
		const std::size_t mask = slots.size() - 1;
		std::size_t i = Slot(key, mask);
		while (slots[i].key != 0)
			i = (i + 1) & mask;
		slots[i] = {key, number};
		count++;
	}
	void Grow()
	{
		std::vector<Entry> old = std::move(slots);
		slots.assign(old.empty() ? 1024 : old.size() * 2, Entry{0, 0});
		// Insert counts the entries again. It cannot call Grow from here, as the old entries fill
		// at most a quarter of the new table.
		count = 0;
		for (const Entry &entry : old)
			if (entry.key != 0)
				Insert(entry.key, entry.number);
	}
	void Clear()
	{
		if (count)
			std::fill(slots.begin(), slots.end(), Entry{0, 0});
		count = 0;
	}
	std::size_t size() const { return count; }
};

NameIndex g_index;
NameCache g_namecache;
// A value of -1 means looked up and missing, so the search is not repeated for each unknown name.
int32_t g_fallback = -2; // -2: not looked up yet

// --------------------------------------------------------------- the table

template <typename T>
void Grow(T *&array, int32_t entries)
{
	array = static_cast<T *>(Z_Realloc(array, sizeof(T) * static_cast<std::size_t>(entries), ZT_STATIC, nullptr));
}

texture_t *NewTexture(const char *name, uint8_t kind, int32_t width, int32_t height, int16_t patchcount)
{
	// The patches lie directly behind the texture in one block, so freeing the texture frees them
	// too.
	const std::size_t size = sizeof(texture_t) + sizeof(texturepatch_t) * static_cast<std::size_t>(patchcount);
	auto *texture = static_cast<texture_t *>(Z_Calloc(size, ZT_STATIC, nullptr));
	for (int i = 0; i < 8 && name[i]; i++)
		texture->name[i] = name[i];
	// Must be the same hash over the same 8 characters as in R_CheckTextureNumForName, or the
	// index would never find the texture.
	texture->hash = quickncasehash(texture->name, 8);
	texture->kind = kind;
	texture->width = static_cast<int16_t>(width);
	texture->height = static_cast<int16_t>(height);
	texture->patchcount = patchcount;
	texture->patches = reinterpret_cast<texturepatch_t *>(texture + 1);
	// A name of 8 characters fills its field without a closing NUL, so the hook gets a terminated
	// copy.
	char terminated[9] = {};
	std::memcpy(terminated, texture->name, 8);
	texture->terrain = resource_hooks.terrain_for_texture(terminated);
	return texture;
}

void Place(int32_t number, texture_t *texture)
{
	textures[number] = texture;
	texturewidth[number] = texture->width;
	// Heights are kept in 16.16 fixed point, widths in whole pixels: a height of 128 is stored as
	// 8388608.
	textureheight[number] = static_cast<int32_t>(static_cast<uint32_t>(texture->height) << 16);
}

// A picture of one lump: flats and single-picture textures.
texture_t *NewPictureTexture(uint16_t wad, uint16_t lump, uint8_t kind, int32_t width, int32_t height)
{
	texture_t *texture = NewTexture(wadfiles[wad]->lumps[lump].name, kind, width, height, 1);
	texture->patches[0] = {0, 0, wad, lump, 0, 0, 0};
	return texture;
}

struct LumpRange
{
	uint16_t start = 0, end = 0;
};

// A missing marker gives the range 0 to 0, over which the callers' loops do nothing. The end is
// searched from the start marker on, so an earlier end marker is not taken.
LumpRange FindRange(const char *markstart, const char *markend, const char *folder, uint16_t wad)
{
	if (wadfiles[wad]->type == RET_PK3)
	{
		const uint16_t start = W_CheckNumForFolderStartPK3(folder, wad, 0);
		const uint16_t end = W_CheckNumForFolderEndPK3(folder, wad, start);
		return {start, end};
	}
	const uint16_t start = W_CheckNumForMarkerStartPwad(markstart, wad, 0);
	if (start == kLumpNotFound)
		return {};
	const uint16_t end = W_CheckNumForNamePwad(markend, wad, start);
	if (end == kLumpNotFound)
		return {};
	return {start, end};
}

bool IsPNG(uint16_t wad, uint16_t lump)
{
	uint8_t header[67] = {}; // the signature and the size chunk
	const std::size_t got = W_ReadLumpHeaderPwad(wad, lump, header, sizeof(header), 0);
	return Picture_IsLumpPNG(header, got);
}

void PNGSize(uint16_t wad, uint16_t lump, int32_t *width, int32_t *height)
{
	const auto *png = static_cast<const uint8_t *>(W_CacheLumpNumPwad(wad, lump, ZT_CACHE));
	int16_t top = 0, left = 0;
	*width = *height = 1;
	// A file added while the game runs keeps going: its unreadable picture stays 1 x 1.
	if (wadfiles[wad]->startup)
		Picture_PNGDimensions(png, width, height, &top, &left, W_LumpLengthPwad(wad, lump));
	else if (!Picture_PNGDimensionsOrFalse(png, width, height, &top, &left, W_LumpLengthPwad(wad, lump)))
		CONS_Alert(ALERT_WARNING, "%s: libpng could not read this picture; it is drawn as 1 x 1.\n",
			W_CheckNameForNumPwad(wad, lump));
}

// Like the other Define functions, takes the next free number and returns the one after the last
// it used.
int32_t DefineFlats(int32_t k, uint16_t wad)
{
	const LumpRange range = FindRange("F_START", "F_END", "flats/", wad);
	for (uint16_t lump = range.start; lump < range.end; lump++)
	{
		if (W_IsLumpFolder(wad, lump))
			continue;
		int32_t width, height;
		if (IsPNG(wad, lump))
			PNGSize(wad, lump, &width, &height);
		else
			width = height = R_FlatDimensionsFromLumpSize(W_LumpLengthPwad(wad, lump));
		Place(k++, NewPictureTexture(wad, lump, TEXTUREKIND_FLAT, width, height));
	}
	return k;
}

int32_t DefineTEXTURESLumps(int32_t k, uint16_t wad)
{
	// A PK3 has all its TEXTURES lumps read, another file only the first. CountTextures counts
	// them all in either case, which at most leaves spare room.
	const bool every = wadfiles[wad]->type == RET_PK3;
	for (uint16_t lump = W_CheckNumForNamePwad("TEXTURES", wad, 0); lump != kLumpNotFound;
		 lump = W_CheckNumForNamePwad("TEXTURES", wad, static_cast<uint16_t>(lump + 1)))
	{
		R_ParseTEXTURESLump(wad, lump, &k);
		if (!every)
			break;
	}
	return k;
}

void PatchHeaderSize(uint16_t wad, uint16_t lump, int32_t *width, int32_t *height)
{
	uint8_t header[4] = {};
	// The buffer starts zeroed, so bytes that could not be read count as 0 and the size falls back
	// to 1 x 1 below.
	W_ReadLumpHeaderPwad(wad, lump, header, sizeof(header), 0);
	*width = static_cast<int16_t>(header[0] | header[1] << 8);
	*height = static_cast<int16_t>(header[2] | header[3] << 8);
	// A size below 1 composes blank; keep it 1 x 1 so column lookups never divide by 0.
	if (*width < 1 || *height < 1)
		*width = *height = 1;
}

int32_t DefineSinglePictures(int32_t k, uint16_t wad)
{
	const LumpRange range = FindRange("TX_START", "TX_END", "textures/", wad);
	const int32_t limit = wad <= mainwads ? 4096 : 2048;
	for (uint16_t lump = range.start; lump < range.end; lump++)
	{
		if (W_IsLumpFolder(wad, lump))
			continue;
		int32_t width, height;
		if (IsPNG(wad, lump))
			PNGSize(wad, lump, &width, &height);
		else
			PatchHeaderSize(wad, lump, &width, &height);
		if (width > limit || height > limit)
		{
			char heading[128];
			std::snprintf(heading, sizeof(heading),
				"Texture patch size cannot be greater than %dx%d!\nList of affected textures:\n", limit, limit);
			R_InsertTextureWarning(heading, "\x82WARNING: " + wadfiles[wad]->lumps[lump].fullname);
			// The picture uses up no number, so the numbers stay without gaps.
			continue;
		}
		Place(k++, NewPictureTexture(wad, lump, TEXTUREKIND_SINGLEPATCH, width, height));
	}
	return k;
}

int32_t CountTextures(uint16_t wad)
{
	int32_t count = count_range("F_START", "F_END", "flats/", wad);
	for (uint16_t lump = W_CheckNumForNamePwad("TEXTURES", wad, 0); lump != kLumpNotFound;
		 lump = W_CheckNumForNamePwad("TEXTURES", wad, static_cast<uint16_t>(lump + 1)))
		count += R_CountTexturesInTEXTURESLump(wad, lump);
	return count + count_range("TX_START", "TX_END", "textures/", wad);
}

// Needs numtextures already raised: the hook is given the count, and the name index covers only
// numbers below it.
void FinishLoad()
{
	if (rendermode == render_opengl)
		resource_hooks.load_map_textures(numtextures);
	g_texturenum_dbgline = R_CheckTextureNumForName("DBGLINE");
	R_PrintTextureWarnings();
}

} // namespace

// Flats are square, so the byte count gives the side: 1024 is 32 x 32. Sizes not listed, 4096
// among them, are taken as 64.
uint16_t R_FlatDimensionsFromLumpSize(std::size_t size)
{
	switch (size)
	{
	case 64: return 8;
	case 256: return 16;
	case 1024: return 32;
	case 16384: return 128;
	case 65536: return 256;
	case 262144: return 512;
	case 1048576: return 1024;
	case 4194304: return 2048;
	default: return 64;
	}
}

uint16_t count_range(const char *markstart, const char *markend, const char *folder, uint16_t wadnum)
{
	const LumpRange range = FindRange(markstart, markend, folder, wadnum);
	uint16_t count = 0;
	for (uint16_t lump = range.start; lump < range.end; lump++)
		if (wadfiles[wadnum]->type != RET_PK3 || !W_IsLumpFolder(wadnum, lump))
			count++;
	return count;
}

// Makes room for add more textures but leaves numtextures alone; the caller raises it once the new
// entries are defined.
void R_AllocateTextures(int32_t add)
{
	const int32_t n = numtextures;
	const int32_t total = n + add;
	Grow(textures, total);
	Grow(texturecolumns, total);
	Grow(texturewidth, total);
	Grow(textureheight, total);
	Grow(texturetranslation, total + 1);
	Grow(texturebrightmaps, total + 1);
	// A cached block stores the address of the pointer that refers to it. Any such address inside
	// an array that has just moved would be stale, so it is set again.
	for (int32_t i = 0; i < n; i++)
	{
		if (texturecache[i])
			Z_SetUser(texturecache[i], reinterpret_cast<void **>(&texturecache[i]));
		if (texturebrightmapcache[i])
			Z_SetUser(texturebrightmapcache[i], reinterpret_cast<void **>(&texturebrightmapcache[i]));
		if (textures[i] && textures[i]->flat)
			Z_SetUser(textures[i]->flat, reinterpret_cast<void **>(&textures[i]->flat));
	}
	for (int32_t i = n; i < total; i++)
	{
		textures[i] = nullptr;
		texturecolumns[i] = {};
		texturewidth[i] = textureheight[i] = 0;
		// Each new texture stands for itself until something changes its translation.
		texturetranslation[i] = i;
		texturebrightmaps[i] = 0;
	}
}

// The order matters because the highest number wins a lookup: within one file a single picture
// beats a TEXTURES entry of the same name, and both beat a flat.
int32_t R_DefineTextures(int32_t first, uint16_t wadnum)
{
	int32_t k = DefineFlats(first, wadnum);
	k = DefineTEXTURESLumps(k, wadnum);
	return DefineSinglePictures(k, wadnum);
}

void R_LoadTextures()
{
	int32_t sum = 0;
	for (uint16_t wad = 0; wad < numwadfiles; wad++)
		sum += CountTextures(wad);
	if (numwadfiles == 0 || sum == 0)
		I_Error("No textures detected in any WADs!\n");
	R_AllocateTextures(sum);
	int32_t k = numtextures;
	// Files are read in rising order, so a later file's textures get higher numbers and replace
	// earlier ones by name.
	for (uint16_t wad = 0; wad < numwadfiles; wad++)
		k = R_DefineTextures(k, wad);
	numtextures = k;
	FinishLoad();
}

void R_LoadTexturesPwad(uint16_t wadnum)
{
	R_AllocateTextures(CountTextures(wadnum));
	numtextures = R_DefineTextures(numtextures, wadnum);
	FinishLoad();
}

void R_FreeTextures()
{
	// The duplicate scan reads the textures: it ends before they go.
	R_ClearTextureDuplicates();
	Picture_FreeScratch();
	// What a texture points to goes before the texture, and the textures before the arrays that
	// lead to them.
	for (int32_t i = 0; i < numtextures; i++)
	{
		if (texturecache[i])
			Z_Free(texturecache[i]);
		if (texturebrightmapcache[i])
			Z_Free(texturebrightmapcache[i]);
		if (textures[i] && textures[i]->flat)
			Z_Free(textures[i]->flat);
		if (textures[i])
			Z_Free(textures[i]);
	}
	for (void *array : {static_cast<void *>(textures), static_cast<void *>(texturecolumns),
			 static_cast<void *>(texturewidth), static_cast<void *>(textureheight),
			 static_cast<void *>(texturetranslation), static_cast<void *>(texturebrightmaps)})
		if (array)
			Z_Free(array);
	textures = nullptr;
	texturecolumns = nullptr;
	texturewidth = textureheight = texturetranslation = texturebrightmaps = nullptr;
	numtextures = 0;
	texturememory = 0;
	g_texturenum_dbgline = -1;
	// Without this, a reload ending at the same numtextures would look up to date to the index,
	// and its old chains would be used.
	R_ReindexTextures();
}

// ------------------------------------------------------------------ lookup

int32_t R_CheckTextureNumForName(const char *name)
{
	// A leading '-' means no texture, which is number 0 and not the -1 of an unknown name.
	if (name[0] == '-')
		return 0;
	const uint64_t key = NameKey(name);
	if (const NameCache::Entry *hit = g_namecache.Find(key))
		return hit->number;
	const int32_t number = g_index.Find(name, quickncasehash(name, 8));
	// Misses are not cached, so a texture added later under this name can still be found.
	if (number == -1)
		return -1;
	g_namecache.Insert(key, number);
	if (cht_debug & DBG_SETUP)
	{
		char cached[9] = {};
		std::strncpy(cached, name, 8);
		CONS_Debug(DBG_SETUP, "texture #%s: %s\n", std::to_string(g_namecache.size()).c_str(), cached);
	}
	return number;
}

int32_t R_TextureNumForName(const char *name)
{
	const int32_t texture = R_CheckTextureNumForName(name);
	if (texture != -1)
		return texture;
	CONS_Debug(DBG_SETUP, "WARNING: R_TextureNumForName: %.8s not found\n", name);
	if (g_fallback == -2)
		g_fallback = R_CheckTextureNumForName("AASMELLY");
	if (g_fallback != -1)
		return g_fallback;
	// Last resort when the fallback texture is missing as well: number 1, or 0 when there is no
	// such number.
	return numtextures > 1 ? 1 : 0;
}

// The size is the number of different names resolved since the last clearing. The index is kept,
// as the textures themselves have not changed.
void R_ClearTextureNumCache(bool tell)
{
	if (tell)
		CONS_Debug(DBG_SETUP, "Fun Fact: There are %d textures used in this map.\n",
			static_cast<int32_t>(g_namecache.size()));
	g_namecache.Clear();
}

// Also needed when a texture is added under a name already resolved, since the cache answers
// before the index is asked.
void R_ReindexTextures()
{
	g_index.Clear();
	g_namecache.Clear();
	g_fallback = -2;
}

int32_t R_GetTextureNum(int32_t texnum)
{
	// Numbers out of range become 0, so the translation array is never read outside the defined
	// textures.
	if (texnum < 0 || texnum >= numtextures)
		return 0;
	return texturetranslation[texnum];
}
