// Finding lumps by name: inside one file (the first match from a start lump)
// and across files (the newest file first), with a 64-entry cache in front of
// the cross-file lookups.
#include <strings.h>

#include <cstring>

#include "resources/w_wad.h"
#include "resources/w_wad_internal.h"
#include "sdl/i_system.h"

using namespace wad_detail;

namespace
{

constexpr uint16_t kNotFound = MAX_LUMPS_PER_FILE;
constexpr std::size_t kCacheSize = 64;
constexpr std::size_t kCacheNameSize = 32;

// The hashes sit apart from the names so that a search scans them quickly.
struct LumpNumCache
{
	uint32_t hashes[kCacheSize];
	char names[kCacheSize][kCacheNameSize];
	lumpnum_t lumpnums[kCacheSize];
	uint16_t index; // the entry used last
};

LumpNumCache lumpnumcache;

enum class CacheKind
{
	kShortName, // compares 8 characters, and only with names of at most 8
	kLongName,  // compares whole names
};

// Searches from the entry used last backwards over all 64; a hit becomes the
// entry used last.
bool CacheFind(const char *name, uint32_t hash, CacheKind kind, lumpnum_t *lumpnum)
{
	std::size_t i = lumpnumcache.index;
	for (std::size_t n = 0; n < kCacheSize; n++, i = (i - 1) & (kCacheSize - 1))
	{
		if (lumpnumcache.hashes[i] != hash)
			continue;
		const char *entry = lumpnumcache.names[i];
		const bool same = kind == CacheKind::kShortName ? entry[8] == '\0' && strncasecmp(entry, name, 8) == 0
		                                                : strcasecmp(entry, name) == 0;
		if (!same)
			continue;
		lumpnumcache.index = static_cast<uint16_t>(i);
		*lumpnum = lumpnumcache.lumpnums[i];
		return true;
	}
	return false;
}

void CacheStore(const char *name, uint32_t hash, CacheKind kind, lumpnum_t lumpnum)
{
	const std::size_t length = kind == CacheKind::kShortName ? strnlen(name, 8) : std::strlen(name);
	if (length >= kCacheNameSize)
		return;
	const std::size_t i = (lumpnumcache.index + 1) & (kCacheSize - 1);
	lumpnumcache.index = static_cast<uint16_t>(i);
	std::memset(lumpnumcache.names[i], 0, kCacheNameSize);
	std::memcpy(lumpnumcache.names[i], name, length);
	lumpnumcache.hashes[i] = hash;
	lumpnumcache.lumpnums[i] = lumpnum;
}

// Walks the lumps of file from start whose stored hash is hash, in order,
// until match accepts one.
template <typename Match>
uint16_t FindByHash(const resourcefile_t *file, uint32_t hash, uint16_t start, Match match)
{
	const lumphashindex_t &index = file->index;
	for (uint16_t i = index.head[hash & index.mask]; i != lumphashindex_t::kNone; i = index.next[i])
		if (i >= start && file->lumps[i].hash == hash && match(file->lumps[i]))
			return i;
	return kNotFound;
}

bool StartsWithNoCase(const std::string &text, const char *prefix, std::size_t length)
{
	return strncasecmp(text.c_str(), prefix, length) == 0;
}

lumpnum_t MakeLumpNum(uint16_t wad, uint16_t lump)
{
	return (static_cast<lumpnum_t>(wad) << 16) | lump;
}

bool IsMapWad(const lumpentry_t &lump)
{
	return lump.fullname.size() >= 4 && EndsWithNoCase(lump.fullname, ".wad");
}

} // namespace

void W_ClearLumpNumCache()
{
	std::memset(&lumpnumcache, 0, sizeof lumpnumcache);
}

// ----------------------------------------------------------------- inside one file

uint16_t W_CheckNumForNamePwad(const char *name, uint16_t wad, uint16_t startlump)
{
	const resourcefile_t *file = FileAt(wad);
	if (!file)
		return kNotFound;
	return FindByHash(file, quickncasehash(name, 8), startlump,
		[name](const lumpentry_t &lump) { return strncasecmp(lump.name, name, 8) == 0; });
}

uint16_t W_CheckNumForLongNamePwad(const char *name, uint16_t wad, uint16_t startlump)
{
	const resourcefile_t *file = FileAt(wad);
	if (!file)
		return kNotFound;
	return FindByHash(file, quickncasehash(name, 8), startlump,
		[name](const lumpentry_t &lump) { return strcasecmp(lump.longname.c_str(), name) == 0; });
}

uint16_t W_CheckNumForMarkerStartPwad(const char *name, uint16_t wad, uint16_t startlump)
{
	const uint16_t marker = W_CheckNumForNamePwad(name, wad, startlump);
	return marker == kNotFound ? kNotFound : static_cast<uint16_t>(marker + 1);
}

uint16_t W_CheckNumForFullNamePK3(const char *name, uint16_t wad, uint16_t startlump)
{
	const resourcefile_t *file = FileAt(wad);
	if (!file)
		return kNotFound;
	const std::size_t length = std::strlen(name);
	for (uint16_t i = startlump; i < file->numlumps; i++)
		if (StartsWithNoCase(file->lumps[i].fullname, name, length))
			return i;
	return kNotFound;
}

uint16_t W_CheckNumForFolderStartPK3(const char *folder, uint16_t wad, uint16_t startlump)
{
	const resourcefile_t *file = FileAt(wad);
	if (!file)
		return 0;
	const std::size_t length = std::strlen(folder);
	for (uint16_t i = startlump; i < file->numlumps; i++)
	{
		const std::string &fullname = file->lumps[i].fullname;
		if (StartsWithNoCase(fullname, folder, length))
			return fullname.size() == length ? static_cast<uint16_t>(i + 1) : i;
	}
	return startlump >= file->numlumps ? startlump : file->numlumps;
}

uint16_t W_CheckNumForFolderEndPK3(const char *folder, uint16_t wad, uint16_t startlump)
{
	const resourcefile_t *file = FileAt(wad);
	if (!file)
		return 0;
	const std::size_t length = std::strlen(folder);
	uint16_t i = startlump;
	while (i < file->numlumps && StartsWithNoCase(file->lumps[i].fullname, folder, length))
		i++;
	return i;
}

uint16_t W_CheckNumForMapPwad(const char *name, uint32_t hash, uint16_t wad, uint16_t startlump)
{
	const resourcefile_t *file = FileAt(wad);
	if (!file)
		return kNotFound;
	auto same_name = [name](const lumpentry_t &lump) { return strcasecmp(lump.longname.c_str(), name) == 0; };
	if (file->type == RET_WAD)
		return FindByHash(file, hash, startlump,
			[&](const lumpentry_t &lump) { return lump.size == 0 && same_name(lump); });
	if (file->type != RET_PK3)
		return kNotFound;
	const uint16_t start = W_CheckNumForFolderStartPK3("maps/", wad, 0);
	const uint16_t end = W_CheckNumForFolderEndPK3("maps/", wad, start);
	const uint16_t found = FindByHash(file, hash, start,
		[&](const lumpentry_t &lump) { return IsMapWad(lump) && same_name(lump); });
	return found < end ? found : kNotFound;
}

uint16_t W_FindNextEmptyInPwad(uint16_t wad, uint16_t startlump)
{
	const resourcefile_t *file = FileAt(wad);
	if (!file)
		return kNotFound;
	for (uint16_t i = startlump; i < file->numlumps; i++)
		if (file->lumps[i].size == 0)
			return i;
	return kNotFound;
}

// ----------------------------------------------------------------- across files

lumpnum_t W_CheckNumForName(const char *name)
{
	if (!name || !*name)
		return LUMPERROR;
	const uint32_t hash = quickncasehash(name, 8);
	lumpnum_t found = LUMPERROR;
	if (CacheFind(name, hash, CacheKind::kShortName, &found))
		return found;
	for (uint16_t wad = numwadfiles; wad-- > 0;)
	{
		const uint16_t lump = W_CheckNumForNamePwad(name, wad, 0);
		if (lump != kNotFound)
		{
			found = MakeLumpNum(wad, lump);
			CacheStore(name, hash, CacheKind::kShortName, found);
			return found;
		}
	}
	return LUMPERROR;
}

lumpnum_t W_CheckNumForLongName(const char *name)
{
	if (!name || !*name)
		return LUMPERROR;
	const uint32_t hash = quickncasehash(name, kCacheNameSize);
	lumpnum_t found = LUMPERROR;
	if (CacheFind(name, hash, CacheKind::kLongName, &found))
		return found;
	for (uint16_t wad = numwadfiles; wad-- > 0;)
	{
		const uint16_t lump = W_CheckNumForLongNamePwad(name, wad, 0);
		if (lump != kNotFound)
		{
			found = MakeLumpNum(wad, lump);
			CacheStore(name, hash, CacheKind::kLongName, found);
			return found;
		}
	}
	return LUMPERROR;
}

lumpnum_t W_CheckNumForMap(const char *name, bool checktofirst)
{
	if (!name || !*name)
		return LUMPERROR;
	const uint32_t hash = quickncasehash(name, kCacheNameSize);
	lumpnum_t found = LUMPERROR;
	if (CacheFind(name, hash, CacheKind::kLongName, &found))
		return found;
	const uint16_t lowest = checktofirst || partadd_earliestfile == UINT16_MAX ? 0 : partadd_earliestfile;
	const uint32_t filehash = quickncasehash(name, 8);
	for (uint16_t wad = numwadfiles; wad-- > lowest;)
	{
		const uint16_t lump = W_CheckNumForMapPwad(name, filehash, wad, 0);
		if (lump != kNotFound)
		{
			found = MakeLumpNum(wad, lump);
			CacheStore(name, hash, CacheKind::kLongName, found);
			return found;
		}
	}
	return LUMPERROR;
}

lumpnum_t W_GetNumForName(const char *name)
{
	const lumpnum_t lump = W_CheckNumForName(name);
	if (lump == LUMPERROR)
		I_Error("W_GetNumForName: %s not found!\n", name);
	return lump;
}

lumpnum_t W_GetNumForLongName(const char *name)
{
	const lumpnum_t lump = W_CheckNumForLongName(name);
	if (lump == LUMPERROR)
		I_Error("W_GetNumForLongName: %s not found!\n", name);
	return lump;
}

lumpnum_t W_CheckNumForNameInBlock(const char *name, const char *blockstart, const char *blockend)
{
	for (uint16_t wad = numwadfiles; wad-- > 0;)
	{
		if (wadfiles[wad]->type != RET_WAD)
			continue;
		const uint16_t start = W_CheckNumForNamePwad(blockstart, wad, 0);
		const uint16_t end = W_CheckNumForNamePwad(blockend, wad, 0);
		if (start == kNotFound || end == kNotFound)
			continue;
		const uint16_t lump = W_CheckNumForNamePwad(name, wad, start);
		if (lump < end)
			return MakeLumpNum(wad, lump);
	}
	return LUMPERROR;
}

lumpnum_t W_CheckNumForNameInFolder(const char *lump, const char *folder)
{
	for (uint16_t wad = numwadfiles; wad-- > 0;)
	{
		if (wadfiles[wad]->type != RET_PK3)
			continue;
		const uint16_t start = W_CheckNumForFolderStartPK3(folder, wad, 0);
		const uint16_t end = W_CheckNumForFolderEndPK3(folder, wad, start);
		const uint16_t found = W_CheckNumForLongNamePwad(lump, wad, start);
		if (found < end)
			return MakeLumpNum(wad, found);
	}
	return LUMPERROR;
}

bool W_LumpExists(const char *name)
{
	const uint32_t hash = quickncasehash(name, 8);
	for (uint16_t wad = numwadfiles; wad-- > 0;)
		if (FindByHash(wadfiles[wad], hash, 0, [name](const lumpentry_t &lump) { return lump.longname == name; }) !=
			kNotFound)
			return true;
	return false;
}

// ----------------------------------------------------------------- names and sizes by number

const char *W_CheckNameForNumPwad(uint16_t wad, uint16_t lump)
{
	const resourcefile_t *file = FileAt(wad);
	return file && lump < file->numlumps ? file->lumps[lump].name : nullptr;
}

const char *W_CheckNameForNum(lumpnum_t lumpnum)
{
	return W_CheckNameForNumPwad(WADFILENUM(lumpnum), LUMPNUM(lumpnum));
}

const char *W_CheckLongNameForNumPwad(uint16_t wad, uint16_t lump)
{
	const resourcefile_t *file = FileAt(wad);
	return file && lump < file->numlumps ? file->lumps[lump].longname.c_str() : nullptr;
}

const char *W_CheckLongNameForNum(lumpnum_t lumpnum)
{
	return W_CheckLongNameForNumPwad(WADFILENUM(lumpnum), LUMPNUM(lumpnum));
}

std::size_t W_LumpLengthPwad(uint16_t wad, uint16_t lump)
{
	const resourcefile_t *file = FileAt(wad);
	return file && lump < file->numlumps ? file->lumps[lump].size : 0;
}

std::size_t W_LumpLength(lumpnum_t lumpnum)
{
	return W_LumpLengthPwad(WADFILENUM(lumpnum), LUMPNUM(lumpnum));
}

bool W_IsLumpWad(lumpnum_t lumpnum)
{
	const resourcefile_t *file = FileAt(WADFILENUM(lumpnum));
	const uint16_t lump = LUMPNUM(lumpnum);
	return file && file->type == RET_PK3 && lump < file->numlumps && IsMapWad(file->lumps[lump]);
}

bool W_IsLumpFolder(uint16_t wad, uint16_t lump)
{
	const resourcefile_t *file = FileAt(wad);
	return file && file->type == RET_PK3 && lump < file->numlumps && !file->lumps[lump].fullname.empty() &&
		file->lumps[lump].fullname.back() == '/';
}
