// Resource archives: the registry of loaded files and their lump directories,
// lookups by name, reading lumps with their caches, and a map's lumps gathered
// in memory.
//
// A lump number holds the file number in its high 16 bits and the lump index
// in its low 16 bits. Lookups across files answer LUMPERROR when nothing is
// found, lookups inside one file INT16_MAX; the PK3 folder lookups answer the
// file's lump count for a folder that is not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using lumpnum_t = uint32_t;

constexpr lumpnum_t LUMPERROR = UINT32_MAX;
constexpr uint16_t MAX_WADFILES = 255;
// Per-file lookups answer this when nothing is found, so a file holds at most
// this many lumps (indices 0 to 32,766).
constexpr uint16_t MAX_LUMPS_PER_FILE = INT16_MAX;
// Longest path a file may be opened by.
constexpr std::size_t MAX_WADPATH = 512;

constexpr uint16_t WADFILENUM(lumpnum_t lump)
{
	return static_cast<uint16_t>(lump >> 16);
}
constexpr uint16_t LUMPNUM(lumpnum_t lump)
{
	return static_cast<uint16_t>(lump & 0xFFFF);
}

enum restype_t : int32_t
{
	RET_WAD = 0,
	RET_VDL = 1, // a single definition file
	RET_LUA = 2, // a single script
	RET_PK3 = 3,
};

enum compmethod_t : int32_t
{
	CM_NOCOMPRESSION = 0,
	CM_DEFLATE = 1, // raw deflate
	CM_LZF = 2,
	CM_UNSUPPORTED = 3,
};

// Flags of refreshdirmenu (console/console.h) that this module sets or reads.
constexpr uint8_t REFRESHDIR_NORMAL = 0x01;
constexpr uint8_t REFRESHDIR_ADDFILE = 0x02;
constexpr uint8_t REFRESHDIR_NOTLOADED = 0x10; // a file added at run time could not be loaded
constexpr uint8_t REFRESHDIR_MAX = 0x20;       // the file limit was reached
constexpr uint8_t REFRESHDIR_GAMEDATA = 0x40;  // a definition file named a progress file of its own

// Case-insensitive name hash of lumps, textures, skins and the lookup cache:
// djb2 with XOR over at most limit characters.
constexpr uint32_t quickncasehash(const char *name, std::size_t limit)
{
	uint32_t hash = 5381;
	for (std::size_t i = 0; i < limit && name[i]; i++)
	{
		char c = name[i];
		if (c >= 'A' && c <= 'Z')
			c = static_cast<char>(c - 'A' + 'a');
		hash = (hash * 33) ^ static_cast<uint8_t>(c);
	}
	return hash;
}

struct lumpentry_t
{
	uint64_t position = 0;   // offset of the stored data in the file
	uint64_t storedsize = 0; // bytes stored in the file
	char name[9] = {};       // short name, at most 8 characters
	uint32_t hash = 0;       // quickncasehash of the first 8 characters of longname
	std::string longname;    // PK3: the name without folders and extension; WAD: the short name
	std::string fullname;    // PK3: the whole path; WAD: the short name
	uint64_t size = 0;       // bytes after decompression
	compmethod_t compression = CM_NOCOMPRESSION;
};

// Per-file index of lumps by hash: chains in increasing lump order, so a
// search from any start finds the same lump as a walk from that start. A bit
// per hash value (folded) answers most misses with one load.
struct lumphashindex_t
{
	static constexpr uint16_t kNone = UINT16_MAX;
	std::vector<uint16_t> head;   // first lump of each bucket
	std::vector<uint16_t> next;   // next lump of the same bucket
	std::vector<uint32_t> hashes; // each lump's hash, beside the chains
	std::vector<uint64_t> filter; // bit hash & filtermask: some lump may have that hash
	uint32_t mask = 0;
	uint32_t filtermask = 0;

	void build(const std::vector<lumpentry_t> &lumps);
	bool maybe(uint32_t hash) const { return filter[(hash & filtermask) >> 6] >> (hash & 63) & 1; }
};

struct resourcefile_t
{
	std::string filename; // the path the file was opened by
	restype_t type = RET_WAD;
	std::vector<lumpentry_t> lumps;
	// Cached lump data and patches: zone blocks whose owners are these slots.
	std::vector<void *> lumpcache;
	std::vector<void *> patchcache;
	// Lumps of a file added at run time that failed to become patches: the
	// error is printed once, later requests get the placeholder at once.
	std::vector<bool> badpatches;
	uint16_t numlumps = 0;
	std::FILE *handle = nullptr; // open for the program's lifetime
	uint32_t filesize = 0;
	uint8_t md5sum[16] = {};
	bool gameplay = false; // holds lumps beyond music, sound and graphics
	// Loaded at start-up: corrupt data met while reading it is fatal.
	bool startup = false;
	lumphashindex_t index;
};

extern resourcefile_t *wadfiles[MAX_WADFILES];
extern uint16_t numwadfiles;
// The number of the last base archive; later ones are add-ons.
extern uint16_t mainwads;
// The newest lump named WADNAME; LUMPERROR while none was loaded.
extern lumpnum_t wadnamelump;
// First file of the add-on batch being set up, 0xFFFF when none.
extern uint16_t partadd_earliestfile;

// ----------------------------------------------------------------- the registry

// Loads a null-terminated list of paths at start-up: base archives, or with
// addons the command line's add-ons. True when every file loaded.
bool W_InitMultipleFiles(const char *const *paths, bool addons);
// Adds one file; its lump count, or INT16_MAX when it was not added. With
// startup a failure is fatal (except for a file that is already loaded).
uint16_t W_InitFile(const char *path, bool mainfile, bool startup);
// Opens a file for reading, searching the data folders when the path fails.
// *path then points at the module's path buffer with the path opened.
std::FILE *W_OpenWadFile(const char **path, bool report);
// 1 when the file holds only lumps that leave gameplay alone, 0 when it holds
// others, -1 when a PK3 is inconsistent (reported; fatal with startup).
int32_t W_VerifyNMUSlumps(const char *path, bool startup);
// Fatal unless the file's digest equals the 32 hexadecimal digits.
void W_VerifyFileMD5(uint16_t wadfilenum, const char *matchmd5);
// Closes and frees every file; no file loaded, as at start-up.
void W_Shutdown();

void W_LoadDehackedLumps(uint16_t wadnum, bool mainfile);
void W_LoadDehackedLumpsPK3(uint16_t wadnum, bool mainfile);

// The 32 lower-case hexadecimal digits of a digest, into text (33 bytes).
char *PrintMD5String(const uint8_t *md5, char *text);

// Reads the lump directory of an open file of the given kind, without adding
// the file. Errors are printed; false when the file can't be used. With
// startup a ZWAD size word that can't be read is fatal.
bool W_ReadDirectory(std::FILE *handle, const char *path, restype_t type, std::vector<lumpentry_t> &lumps,
	bool startup);
// The kind of file a path names, by its extension.
restype_t W_ResourceTypeOf(const char *path);

// ----------------------------------------------------------------- lookups

uint16_t W_CheckNumForNamePwad(const char *name, uint16_t wad, uint16_t startlump);
uint16_t W_CheckNumForLongNamePwad(const char *name, uint16_t wad, uint16_t startlump);
uint16_t W_CheckNumForMarkerStartPwad(const char *name, uint16_t wad, uint16_t startlump);
uint16_t W_CheckNumForFullNamePK3(const char *name, uint16_t wad, uint16_t startlump);
uint16_t W_CheckNumForFolderStartPK3(const char *folder, uint16_t wad, uint16_t startlump);
uint16_t W_CheckNumForFolderEndPK3(const char *folder, uint16_t wad, uint16_t startlump);
uint16_t W_CheckNumForMapPwad(const char *name, uint32_t hash, uint16_t wad, uint16_t startlump);
uint16_t W_FindNextEmptyInPwad(uint16_t wad, uint16_t startlump);

lumpnum_t W_CheckNumForName(const char *name);
lumpnum_t W_CheckNumForLongName(const char *name);
// A map's marker (WAD) or map WAD (PK3); with all false, while an add-on batch
// is being set up, only in the batch's files.
lumpnum_t W_CheckNumForMap(const char *name, bool checktofirst);
lumpnum_t W_GetNumForName(const char *name);
lumpnum_t W_GetNumForLongName(const char *name);
lumpnum_t W_CheckNumForNameInBlock(const char *name, const char *blockstart, const char *blockend);
lumpnum_t W_CheckNumForNameInFolder(const char *lump, const char *folder);
bool W_LumpExists(const char *name);
// Empties the 64-entry cache of cross-file lookups.
void W_ClearLumpNumCache();

const char *W_CheckNameForNumPwad(uint16_t wad, uint16_t lump);
const char *W_CheckNameForNum(lumpnum_t lumpnum);
const char *W_CheckLongNameForNumPwad(uint16_t wad, uint16_t lump);
const char *W_CheckLongNameForNum(lumpnum_t lumpnum);
std::size_t W_LumpLengthPwad(uint16_t wad, uint16_t lump);
std::size_t W_LumpLength(lumpnum_t lumpnum);
bool W_IsLumpWad(lumpnum_t lumpnum);
bool W_IsLumpFolder(uint16_t wad, uint16_t lump);

// ----------------------------------------------------------------- reading and caches

// Copies up to size bytes (0: to the end) of the lump's data from offset on
// into dest; returns the bytes delivered. Corrupt data delivers 0 bytes (and
// zero-fills what would have been delivered).
std::size_t W_ReadLumpHeaderPwad(uint16_t wad, uint16_t lump, void *dest, std::size_t size, std::size_t offset);
std::size_t W_ReadLumpHeader(lumpnum_t lump, void *dest, std::size_t size, std::size_t offset);
void W_ReadLumpPwad(uint16_t wad, uint16_t lump, void *dest);
void W_ReadLump(lumpnum_t lump, void *dest);

// The lump's bytes in a zone block owned by the file's cache slot; a later
// request returns the same block with the new tag. Null for a bad number.
void *W_CacheLumpNumPwad(uint16_t wad, uint16_t lump, int32_t tag);
void *W_CacheLumpNum(lumpnum_t lump, int32_t tag);
void *W_CacheLumpName(const char *name, int32_t tag);
// A new block with no owner, bypassing the cache.
void *W_CacheLumpNumForce(lumpnum_t lump, int32_t tag);
// With a block: whether the cache slot holds exactly it; with null: anything.
bool W_IsLumpCached(lumpnum_t lump, void *ptr);
bool W_IsPatchCached(lumpnum_t lump, void *ptr);

// ----------------------------------------------------------------- patches

struct patch_t;

// The shared placeholder handed out for a picture that no file has or that
// can't be read; null until W_LoadMissingPatch, and again after W_Shutdown.
extern patch_t *missingpat;
// Makes missingpat from the lump "MISSING" (cached for good); fatal when no
// file has the lump.
void W_LoadMissingPatch();

// Makes a patch object (tag, owner) of a column-post or PNG picture; a
// picture that can't be one ends the program.
patch_t *MakePatch(const void *lumpdata, std::size_t size, int32_t tag, void *cache);
// The lump as a patch, cached in the file's patch cache. A picture of a file
// added while the game runs that can't be read prints an error naming the
// lump and gives missingpat.
patch_t *W_CacheSoftwarePatchNumPwad(uint16_t wad, uint16_t lump, int32_t tag);
patch_t *W_CacheSoftwarePatchNum(lumpnum_t lumpnum, int32_t tag);
// The same, with the legacy OpenGL record in any mode but software and none.
patch_t *W_CachePatchNumPwad(uint16_t wad, uint16_t lump, int32_t tag);
patch_t *W_CachePatchNum(lumpnum_t lumpnum, int32_t tag);
// By short or long name; missingpat when no file has the name.
patch_t *W_CachePatchName(const char *name, int32_t tag);
patch_t *W_CachePatchLongName(const char *name, int32_t tag);
void W_UnlockCachedPatch(patch_t *patch);

// ----------------------------------------------------------------- a map's lumps

struct vreslump_t
{
	char name[9];
	uint8_t *data;
	std::size_t size;
};

struct vres_t
{
	std::size_t numlumps;
	vreslump_t *lumps;
};

// The current map's lumps and the lump they were made from; the level start sets them.
extern vres_t *curmapvirt;
extern lumpnum_t lastloadedmaplumpnum;

// The lumps of the map whose marker (WAD) or map WAD (PK3) is lumpnum.
vres_t *vres_GetMap(lumpnum_t lumpnum);
// Frees a map's lumps, except the current map's.
void vres_Free(vres_t *vres);
// The first lump named exactly name, or null.
vreslump_t *vres_Find(const vres_t *vres, const char *name);
// A map lump as a new patch (tag, no owner); null for a null lump.
patch_t *vres_GetPatch(vreslump_t *lump, int32_t tag);
