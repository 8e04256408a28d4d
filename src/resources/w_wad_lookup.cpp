// Finding lumps by name: inside one file (the first match from a start lump)
// and across files (the newest file first), with a 64-entry cache in front of
// the cross-file lookups.
#include <strings.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstring>

#include "resources/w_wad.h"
#include "resources/w_wad_internal.h"
#include "sdl/i_system.h"

using namespace wad_detail;

namespace
{

// Lump indices end at 32,766 and a file holds at most 32,767 lumps, so this value is never below a
// range's end: a test such as found < end also rejects a failed search.
constexpr uint16_t kNotFound = MAX_LUMPS_PER_FILE;
// One bit per entry has to fit the 64-bit masks below, and the wrap-around masks need a power of
// two.
constexpr std::size_t kCacheSize = 64;
// Room for 31 characters and the terminator; CacheStore skips longer names.
constexpr std::size_t kCacheNameSize = 32;
constexpr std::size_t kHintSize = 256;

// The hashes sit apart from the names so that a search scans them quickly.
struct LumpNumCache
{
	// The aligned SSE2 load in CacheEntriesWithHash needs this 16-byte alignment.
	alignas(16) uint32_t hashes[kCacheSize];
	uint64_t shortkeys[kCacheSize]; // the first 8 characters folded to lower case
	char names[kCacheSize][kCacheNameSize];
	lumpnum_t lumpnums[kCacheSize];
	// Only a guess: an entry may since have been overwritten, or hashes with the same low 8 bits
	// may share a slot, so EntryMatches checks it in full.
	uint8_t hints[kHintSize]; // by hash: the entry stored last for it
	uint16_t index;           // the entry used last
};

LumpNumCache lumpnumcache;

enum class CacheKind
{
	kShortName, // compares 8 characters, and only with names of at most 8
	kLongName,  // compares whole names
};

inline char FoldCase(char c)
{
	return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-insensitive equality over at most limit characters.
inline bool SameName(const char *a, const char *b, std::size_t limit)
{
	for (std::size_t i = 0; i < limit; i++)
	{
		if (FoldCase(a[i]) != FoldCase(b[i]))
			return false;
		// The folded characters are equal here, so the end of a is also the end of b.
		if (!a[i])
			return true;
	}
	return true;
}

// A short name's hash together with its first 8 characters folded to lower
// case (zero after its end) as one number, so that short names compare in one step.
struct ShortName
{
	uint32_t hash;
	uint64_t key;
};

// The hash must stay equal to quickncasehash(name, 8), since the per-file indexes are searched
// with it. For the key, "AB" gives 0x61 | 0x62 << 8 = 0x6261, the same as "ab"; characters from
// the ninth on are ignored.
inline ShortName ShortNameOf(const char *name)
{
	ShortName result{5381, 0};
	for (std::size_t i = 0; i < 8 && name[i]; i++)
	{
		const char c = FoldCase(name[i]);
		result.hash = (result.hash * 33) ^ static_cast<uint8_t>(c);
		result.key |= static_cast<uint64_t>(static_cast<uint8_t>(c)) << (i * 8);
	}
	return result;
}

// Bit i set: entry i has the hash.
uint64_t CacheEntriesWithHash(uint32_t hash)
{
	uint64_t mask = 0;
#if defined(__SSE2__)
	const __m128i wanted = _mm_set1_epi32(static_cast<int>(hash));
	for (std::size_t i = 0; i < kCacheSize; i += 4)
	{
		const __m128i held = _mm_load_si128(reinterpret_cast<const __m128i *>(&lumpnumcache.hashes[i]));
		// An equal lane is all ones, so movemask yields one bit for each of the four entries, and
		// shifting by i puts them at their entry numbers.
		const int bits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(held, wanted)));
		mask |= static_cast<uint64_t>(bits) << i;
	}
#else
	for (std::size_t i = 0; i < kCacheSize; i++)
		mask |= static_cast<uint64_t>(lumpnumcache.hashes[i] == hash) << i;
#endif
	return mask;
}

struct CacheQuery
{
	const char *name;
	uint32_t hash;
	CacheKind kind;
	uint64_t key; // short names only
};

bool EntryMatches(std::size_t i, const CacheQuery &query)
{
	if (lumpnumcache.hashes[i] != query.hash)
		return false;
	const char *entry = lumpnumcache.names[i];
	// The key covers only 8 characters, so a longer cached name with the same beginning has to be
	// ruled out by its ninth byte.
	if (query.kind == CacheKind::kShortName)
		return entry[8] == '\0' && lumpnumcache.shortkeys[i] == query.key;
	// A stored name ends within the 32 bytes, so a longer query differs at the terminator at the
	// latest.
	return SameName(entry, query.name, kCacheNameSize);
}

bool CacheHit(std::size_t i, lumpnum_t *lumpnum)
{
	// Moving the index also decides what is overwritten next: CacheStore takes the entry after
	// this one, so a name just hit is the last in line.
	lumpnumcache.index = static_cast<uint16_t>(i);
	*lumpnum = lumpnumcache.lumpnums[i];
	return true;
}

// Searches from the entry used last backwards over all 64; a hit becomes the
// entry used last. A query matches at most one entry (each is stored only
// after a search for it failed), so the entry last stored for the hash is
// tried first.
bool CacheFind(const CacheQuery &query, lumpnum_t *lumpnum)
{
	const std::size_t guess = lumpnumcache.hints[query.hash & (kHintSize - 1)];
	if (EntryMatches(guess, query))
		return CacheHit(guess, lumpnum);
	// Rotated so that the entry used last is the top bit and the search order
	// runs down from it.
	const unsigned shift = static_cast<unsigned>(kCacheSize - 1 - lumpnumcache.index);
	// With index 5 the shift is 58: entry 5 lands on bit 63, entry 4 on bit 62, and entry 6 wraps
	// to bit 0, to be tried last.
	for (uint64_t order = std::rotl(CacheEntriesWithHash(query.hash), static_cast<int>(shift)); order != 0;)
	{
		const unsigned bit = 63 - static_cast<unsigned>(std::countl_zero(order));
		order &= ~(uint64_t{1} << bit);
		// Undoes the rotation: with shift 58, bit 63 gives entry 5, and bit 0 gives -58, which the
		// mask turns into entry 6.
		const std::size_t i = (bit - shift) & (kCacheSize - 1);
		if (EntryMatches(i, query))
			return CacheHit(i, lumpnum);
	}
	return false;
}

void CacheStore(const char *name, uint32_t hash, CacheKind kind, lumpnum_t lumpnum)
{
	const std::size_t length = kind == CacheKind::kShortName ? strnlen(name, 8) : std::strlen(name);
	// A short name is cut to 8 characters and always fits. A long name of 32 or more leaves the
	// cache untouched, so each lookup of it walks the files again.
	if (length >= kCacheNameSize)
		return;
	const std::size_t i = (lumpnumcache.index + 1) & (kCacheSize - 1);
	lumpnumcache.index = static_cast<uint16_t>(i);
	// Clearing the whole slot first removes the rest of a longer old name; EntryMatches reads byte
	// 8 even when the new name is shorter.
	std::memset(lumpnumcache.names[i], 0, kCacheNameSize);
	std::memcpy(lumpnumcache.names[i], name, length);
	lumpnumcache.hashes[i] = hash;
	// Filled for long names too, since entries don't record their kind and a short-name query may
	// meet any of them.
	lumpnumcache.shortkeys[i] = ShortNameOf(lumpnumcache.names[i]).key;
	lumpnumcache.lumpnums[i] = lumpnum;
	lumpnumcache.hints[hash & (kHintSize - 1)] = static_cast<uint8_t>(i);
}

// Walks the lumps of file from start whose stored hash is hash, in order,
// until match accepts one.
template <typename Match>
uint16_t FindByHash(const resourcefile_t *file, uint32_t hash, uint16_t start, Match match)
{
	const lumphashindex_t &index = file->index;
	// A clear filter bit proves that no lump has the hash, so the chain isn't touched. The index
	// must have been built, as maybe() reads the filter without a size check.
	if (!index.maybe(hash))
		return kNotFound;
	// Chains run in increasing lump order, so the first accepted lump is the lowest one from start
	// on. A bucket mixes different hashes, hence the comparison before the lump entry itself is
	// read.
	for (uint16_t i = index.head[hash & index.mask]; i != lumphashindex_t::kNone; i = index.next[i])
		if (i >= start && index.hashes[i] == hash && match(file->lumps[i]))
			return i;
	return kNotFound;
}

// Per-file searches with the name's 8-character hash already made.
uint16_t FindShortName(const resourcefile_t *file, const char *name, uint32_t hash, uint16_t start)
{
	return FindByHash(file, hash, start, [name](const lumpentry_t &lump) { return SameName(lump.name, name, 8); });
}

uint16_t FindLongName(const resourcefile_t *file, const char *name, uint32_t hash, uint16_t start)
{
	// The hash covers 8 characters only, so TITLEMAP01 and TITLEMAP02 share one; the full
	// comparison tells them apart.
	return FindByHash(file, hash, start,
		[name](const lumpentry_t &lump) { return strcasecmp(lump.longname.c_str(), name) == 0; });
}

bool StartsWithNoCase(const std::string &text, const char *prefix, std::size_t length)
{
	return strncasecmp(text.c_str(), prefix, length) == 0;
}

lumpnum_t MakeLumpNum(uint16_t wad, uint16_t lump)
{
	// File 2, lump 5 becomes 0x00020005.
	return (static_cast<lumpnum_t>(wad) << 16) | lump;
}

bool IsMapWad(const lumpentry_t &lump)
{
	return lump.fullname.size() >= 4 && EndsWithNoCase(lump.fullname, ".wad");
}

} // namespace

void W_ClearLumpNumCache()
{
	// Zeroed entries match nothing, because the cached lookups turn away empty names first. A hit
	// returns before any file is searched, so a stale entry would hide a newer file's lump of the
	// same name.
	std::memset(&lumpnumcache, 0, sizeof lumpnumcache);
}

// ----------------------------------------------------------------- inside one file

uint16_t W_CheckNumForNamePwad(const char *name, uint16_t wad, uint16_t startlump)
{
	const resourcefile_t *file = FileAt(wad);
	if (!file)
		return kNotFound;
	return FindShortName(file, name, quickncasehash(name, 8), startlump);
}

uint16_t W_CheckNumForLongNamePwad(const char *name, uint16_t wad, uint16_t startlump)
{
	const resourcefile_t *file = FileAt(wad);
	if (!file)
		return kNotFound;
	return FindLongName(file, name, quickncasehash(name, 8), startlump);
}

uint16_t W_CheckNumForMarkerStartPwad(const char *name, uint16_t wad, uint16_t startlump)
{
	const uint16_t marker = W_CheckNumForNamePwad(name, wad, startlump);
	// The first lump after the marker; when the marker is the file's last lump, this equals the
	// lump count and is no valid index.
	return marker == kNotFound ? kNotFound : static_cast<uint16_t>(marker + 1);
}

uint16_t W_CheckNumForFullNamePK3(const char *name, uint16_t wad, uint16_t startlump)
{
	const resourcefile_t *file = FileAt(wad);
	if (!file)
		return kNotFound;
	const std::size_t length = std::strlen(name);
	// Only the beginning has to match, so "maps/map01" also accepts "maps/map01.wad". The index
	// holds no hashes of paths, so this walks the directory.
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
		// A folder's own entry is stepped over: with "maps/" at 4 and "maps/a.wad" at 5 the answer
		// is 5. An archive without the folder entry gives the first file inside it.
		if (StartsWithNoCase(fullname, folder, length))
			return fullname.size() == length ? static_cast<uint16_t>(i + 1) : i;
	}
	// Passed on to W_CheckNumForFolderEndPK3, this comes back unchanged, so a folder that isn't
	// there gives an empty range.
	return startlump >= file->numlumps ? startlump : file->numlumps;
}

uint16_t W_CheckNumForFolderEndPK3(const char *folder, uint16_t wad, uint16_t startlump)
{
	const resourcefile_t *file = FileAt(wad);
	if (!file)
		return 0;
	const std::size_t length = std::strlen(folder);
	uint16_t i = startlump;
	// Stops at the first path outside the folder, so the range covers one unbroken run of entries.
	// The end is exclusive, and startlump should come from W_CheckNumForFolderStartPK3.
	while (i < file->numlumps && StartsWithNoCase(file->lumps[i].fullname, folder, length))
		i++;
	return i;
}

// The hash must be quickncasehash(name, 8), as the index is built on 8 characters; the
// 32-character hash used for the cache would miss longer names.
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
	// The search runs to the end of the file, but its first match is the lowest, so a match at or
	// past the folder's end means the folder holds none.
	return found < end ? found : kNotFound;
}

uint16_t W_FindNextEmptyInPwad(uint16_t wad, uint16_t startlump)
{
	const resourcefile_t *file = FileAt(wad);
	if (!file)
		return kNotFound;
	// startlump itself is tested too, so a caller standing on an empty marker has to pass the
	// number after it to reach the next one.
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
	const ShortName shortname = ShortNameOf(name);
	const uint32_t hash = shortname.hash;
	lumpnum_t found = LUMPERROR;
	if (CacheFind({name, hash, CacheKind::kShortName, shortname.key}, &found))
		return found;
	// Counts down without going below zero: three files give 2, 1, 0, and no files end the loop at
	// once. Slots below numwadfiles are used without a null test and must be filled.
	for (uint16_t wad = numwadfiles; wad-- > 0;)
	{
		const uint16_t lump = FindShortName(wadfiles[wad], name, hash, 0);
		if (lump != kNotFound)
		{
			found = MakeLumpNum(wad, lump);
			CacheStore(name, hash, CacheKind::kShortName, found);
			return found;
		}
	}
	// Misses aren't cached, so looking up an absent name asks every file each time.
	return LUMPERROR;
}

lumpnum_t W_CheckNumForLongName(const char *name)
{
	if (!name || !*name)
		return LUMPERROR;
	// Two hashes are needed: this one, over up to 32 characters, keeps long names with a common
	// beginning apart in the cache, while the files' indexes know only the 8-character one made
	// below.
	const uint32_t hash = quickncasehash(name, kCacheNameSize);
	lumpnum_t found = LUMPERROR;
	if (CacheFind({name, hash, CacheKind::kLongName, 0}, &found))
		return found;
	const uint32_t filehash = quickncasehash(name, 8);
	for (uint16_t wad = numwadfiles; wad-- > 0;)
	{
		const uint16_t lump = FindLongName(wadfiles[wad], name, filehash, 0);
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
	if (CacheFind({name, hash, CacheKind::kLongName, 0}, &found))
		return found;
	// With five files and a batch starting at file 3, the walk visits 4 and 3; with checktofirst
	// or no batch it goes down to 0.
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
		// Both markers are searched from lump 0, so only the first of each name counts. An end
		// marker ahead of the start leaves nothing to find, and the walk goes on to the next older
		// file.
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
		// Finds the first lump of that name from the folder's start on; the comparison with end
		// drops one that lies in a later folder.
		const uint16_t found = W_CheckNumForLongNamePwad(lump, wad, start);
		if (found < end)
			return MakeLumpNum(wad, found);
	}
	return LUMPERROR;
}

bool W_LumpExists(const char *name)
{
	const uint32_t hash = quickncasehash(name, 8);
	// The final comparison respects case, unlike the other name lookups. The case-insensitive hash
	// still misses nothing, since identical names hash alike. The cache isn't used, and name must
	// not be null.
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
	// The pointer leads into the file's directory entry, so it lasts only as long as that entry
	// does.
	return file && lump < file->numlumps ? file->lumps[lump].name : nullptr;
}

const char *W_CheckNameForNum(lumpnum_t lumpnum)
{
	// LUMPERROR splits into file 65,535 and lump 65,535; no such file exists, so the answer is
	// null.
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
	// The size after decompression. Zero stands for an empty lump as well as a bad number, so it
	// doesn't prove that the lump exists.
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
	// Folder entries are told by their trailing slash; the empty test has to come first because
	// back() needs at least one character.
	return file && file->type == RET_PK3 && lump < file->numlumps && !file->lumps[lump].fullname.empty() &&
		file->lumps[lump].fullname.back() == '/';
}
