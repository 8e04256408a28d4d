// Reading lumps (stored, raw deflate or LZF), the per-file cache of lump
// data, and a map's lumps gathered in memory.
#include <lzf.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "io/streams.hpp"
#include "io/zlib_stream.hpp"
#include "resources/w_wad.h"
#include "resources/w_wad_internal.h"
#include "sdl/i_system.h"

using namespace wad_detail;

namespace
{

// A file loaded at start-up is part of the game as it was started: corrupt
// data in it ends the program. A file added later only loses the read.
struct ReadContext
{
	// These two fill the leading "%d" pair of each message passed to Fail.
	uint16_t wad;
	uint16_t lump;
	const resourcefile_t *file;

	// The format must begin with two "%d", for wad and lump, before the conversions for args. It
	// returns false whenever it returns, so a reader can report and give up with one "return
	// context.Fail(...)".
	template <typename... Args>
	[[nodiscard]] bool Fail(const char *format, Args... args) const
	{
		const std::string text = va(format, wad, lump, args...);
		if (file->startup)
			I_Error("%s", text.c_str());
		CONS_Alert(ALERT_ERROR, "%s\n", text.c_str());
		return false;
	}
};

bool ReadStoredData(const ReadContext &context, const lumpentry_t &lump, std::vector<uint8_t> &stored)
{
	// An empty lump succeeds without touching the file. Otherwise stored receives the still
	// compressed bytes, exactly storedsize of them.
	stored.resize(lump.storedsize);
	if (stored.empty() || ReadAt(context.file->handle, lump.position, stored.data(), stored.size()))
		return true;
	return context.Fail("wad %d, lump %d: cannot read compressed data");
}

// The texts carry their own newline because the "zpipe: %s" message that prints them has none.
const char *ZlibMessage(int32_t code)
{
	switch (code)
	{
	case -2: return "invalid compression level\n";
	case -3:
	case -5: return "invalid or incomplete deflate data\n";
	case -4: return "out of memory\n";
	case -6: return "zlib version mismatch!\n";
	default: return "\n";
	}
}

// Inflates the first offset + count bytes, keeping the last count of them.
bool ReadDeflated(const ReadContext &context, const lumpentry_t &lump, uint8_t *dest, std::size_t count,
	std::size_t offset)
{
	std::vector<uint8_t> stored;
	if (!ReadStoredData(context, lump, stored))
		return false;
	using namespace yrvo::io;
	// Raw deflate, because a ZIP entry holds the bare stream without the zlib header and checksum.
	ZlibInputStream<SpanStream> inflater(SpanStream(std::as_bytes(std::span(stored))), ZlibFormat::kRawDeflate);
	try
	{
		// Deflate can't be entered in the middle, so the bytes before offset are inflated and
		// thrown away through a scratch buffer of at most 64 KiB. For an offset of 150000, full
		// reads take 65536, 65536 and then 18928 bytes.
		std::vector<std::byte> skipped(std::min<std::size_t>(offset, 64 * 1024));
		for (std::size_t left = offset; left > 0;)
		{
			const std::size_t got = inflater.read(std::span(skipped).first(std::min(left, skipped.size())));
			// Without this a truncated stream would loop here for good, as left would stop
			// shrinking.
			if (got == 0)
				throw ZlibException(-5, "unexpected end of compressed data");
			left -= got;
		}
		if (inflater.read(std::as_writable_bytes(std::span(dest, count))) != count)
			throw ZlibException(-5, "unexpected end of compressed data");
		// Kept inside the try so that a ZlibException raised on closing also turns into a failed
		// read.
		inflater.close();
	}
	catch (const ZlibException &error)
	{
		CONS_Alert(ALERT_ERROR, "zpipe: %s", ZlibMessage(error.code()));
		return false;
	}
	return true;
}

bool ReadLzf(const ReadContext &context, const lumpentry_t &lump, uint8_t *dest, std::size_t count, std::size_t offset)
{
	std::vector<uint8_t> stored;
	if (!ReadStoredData(context, lump, stored))
		return false;
	// The whole lump wanted: straight into the caller's buffer.
	std::vector<uint8_t> whole;
	uint8_t *out = dest;
	// LZF is unpacked as one block, so a partial read needs room for the whole lump first. With a
	// lump of 1000 bytes and a request for 100 at offset 50, all 1000 go into whole and bytes 50
	// to 149 are copied out at the end.
	if (offset != 0 || count != lump.size)
	{
		whole.resize(lump.size);
		out = whole.data();
	}
	// lzf_decompress tells its errors apart only through errno. Clearing it first keeps an older
	// error from being taken for one of its own.
	errno = 0;
	const unsigned int got = lzf_decompress(stored.data(), static_cast<unsigned int>(stored.size()), out,
		static_cast<unsigned int>(lump.size));
	if (got == 0 && errno == E2BIG)
		return context.Fail("wad %d, lump %d: compressed data too big (bigger than %s)", sizeu1(lump.size));
	if (got == 0 && errno == EINVAL)
		return context.Fail("wad %d, lump %d: invalid compressed data");
	if (got != lump.size)
		return context.Fail("wad %d, lump %d: decompressed to wrong number of bytes (expected %s, got %s)",
			sizeu1(lump.size), sizeu2(got));
	if (out != dest)
		std::memcpy(dest, out + offset, count);
	return true;
}

bool ReadStored(const ReadContext &context, const lumpentry_t &lump, uint8_t *dest, std::size_t count,
	std::size_t offset)
{
	if (ReadAt(context.file->handle, lump.position + offset, dest, count))
		return true;
	return context.Fail("wad %d, lump %d: cannot read data");
}

} // namespace

// Returns the number of bytes written to dest. A size of 0, or one past the end, means everything
// from offset on: for a lump of 100 bytes, offset 90 and size 20 give 10. With size 0 the caller
// must provide room for that whole remainder.
std::size_t W_ReadLumpHeaderPwad(uint16_t wad, uint16_t lump, void *dest, std::size_t size, std::size_t offset)
{
	const resourcefile_t *file = FileAt(wad);
	if (!file || lump >= file->numlumps)
		return 0;
	const lumpentry_t &entry = file->lumps[lump];
	// Here and on a bad lump number dest is left untouched, unlike after a failed read, which
	// clears it.
	if (entry.size == 0 || offset >= entry.size)
		return 0;
	const std::size_t avail = entry.size - offset;
	const std::size_t count = size != 0 && size <= avail ? size : avail;
	auto *out = static_cast<uint8_t *>(dest);

	const ReadContext context{wad, lump, file};
	bool read = false;
	switch (entry.compression)
	{
	case CM_NOCOMPRESSION: read = ReadStored(context, entry, out, count, offset); break;
	case CM_DEFLATE: read = ReadDeflated(context, entry, out, count, offset); break;
	case CM_LZF: read = ReadLzf(context, entry, out, count, offset); break;
	default: read = context.Fail("wad %d, lump %d: unsupported compression type!"); break;
	}
	if (read)
		return count;
	// Several callers, such as W_ReadLump and the lump cache, ignore the return value. Zeroing the
	// range gives them defined bytes in place of uninitialised or half-written ones.
	std::memset(out, 0, count);
	return 0;
}

std::size_t W_ReadLumpHeader(lumpnum_t lump, void *dest, std::size_t size, std::size_t offset)
{
	return W_ReadLumpHeaderPwad(WADFILENUM(lump), LUMPNUM(lump), dest, size, offset);
}

// dest must hold the lump's full unpacked size, as no length is passed along to check against.
void W_ReadLumpPwad(uint16_t wad, uint16_t lump, void *dest)
{
	W_ReadLumpHeaderPwad(wad, lump, dest, 0, 0);
}

void W_ReadLump(lumpnum_t lump, void *dest)
{
	W_ReadLumpHeaderPwad(WADFILENUM(lump), LUMPNUM(lump), dest, 0, 0);
}

// ----------------------------------------------------------------- the lump cache

void *W_CacheLumpNumPwad(uint16_t wad, uint16_t lump, int32_t tag)
{
	resourcefile_t *file = FileAt(wad);
	if (!file || lump >= file->numlumps)
		return nullptr;
	void *&slot = file->lumpcache[lump];
	if (slot)
	{
		// A hit returns the same block under the newest caller's tag, so the last request decides
		// how long everyone's pointer lives.
		Z_ChangeTag(slot, tag);
		return slot;
	}
	const std::size_t size = file->lumps[lump].size;
	// The zone allocator stores the block's address through the slot pointer, which is why slot
	// can be used on the next line. It keeps that pointer as the block's owner, so lumpcache must
	// not be reallocated while blocks are held.
	Z_Malloc(size, tag, &slot);
	W_ReadLumpHeaderPwad(wad, lump, slot, 0, 0);
	return slot;
}

void *W_CacheLumpNum(lumpnum_t lump, int32_t tag)
{
	return W_CacheLumpNumPwad(WADFILENUM(lump), LUMPNUM(lump), tag);
}

void *W_CacheLumpName(const char *name, int32_t tag)
{
	return W_CacheLumpNum(W_GetNumForName(name), tag);
}

// Reads a fresh copy on each call and leaves lumpcache alone, so the block can be changed without
// affecting what others get from the cache. The caller is the one who has to free it or let its
// tag do so.
void *W_CacheLumpNumForce(lumpnum_t lumpnum, int32_t tag)
{
	const resourcefile_t *file = FileAt(WADFILENUM(lumpnum));
	const uint16_t lump = LUMPNUM(lumpnum);
	if (!file || lump >= file->numlumps)
		return nullptr;
	void *block = Z_Malloc(file->lumps[lump].size, tag, nullptr);
	W_ReadLumpHeaderPwad(WADFILENUM(lumpnum), lump, block, 0, 0);
	return block;
}

namespace
{

// The member pointer picks which of the two caches to look in. With a ptr the question is whether
// the slot holds exactly that block; with null, whether it holds anything.
bool IsCached(const std::vector<void *> resourcefile_t::*cache, lumpnum_t lumpnum, void *ptr)
{
	const resourcefile_t *file = FileAt(WADFILENUM(lumpnum));
	const uint16_t lump = LUMPNUM(lumpnum);
	if (!file || lump >= file->numlumps)
		return false;
	void *held = (file->*cache)[lump];
	return ptr ? held == ptr : held != nullptr;
}

} // namespace

bool W_IsLumpCached(lumpnum_t lump, void *ptr)
{
	return IsCached(&resourcefile_t::lumpcache, lump, ptr);
}

bool W_IsPatchCached(lumpnum_t lump, void *ptr)
{
	return IsCached(&resourcefile_t::patchcache, lump, ptr);
}

// ----------------------------------------------------------------- a map's lumps

namespace
{

// Moves the gathered lumps into zone memory. The structs are copied as they are, data pointers
// included, so from here on the vres_t owns the blocks and vres_Free releases them.
vres_t *MakeVres(std::vector<vreslump_t> &lumps)
{
	auto *vres = static_cast<vres_t *>(Z_Calloc(sizeof(vres_t), ZT_LEVEL, nullptr));
	vres->numlumps = lumps.size();
	vres->lumps = static_cast<vreslump_t *>(Z_Calloc(sizeof(vreslump_t) * lumps.size(), ZT_LEVEL, nullptr));
	if (!lumps.empty())
		std::memcpy(vres->lumps, lumps.data(), sizeof(vreslump_t) * lumps.size());
	return vres;
}

// The lumps of a WAD stored inside a PK3. Only what lies inside the stored
// WAD is taken: a directory or lump reaching past its end is left out.
std::vector<vreslump_t> EmbeddedWadLumps(lumpnum_t lumpnum)
{
	std::vector<vreslump_t> lumps;
	const std::size_t size = W_LumpLength(lumpnum);
	auto *wad = static_cast<const uint8_t *>(W_CacheLumpNum(lumpnum, ZT_LEVEL));
	const char *name = W_CheckLongNameForNum(lumpnum);
	if (size < 12)
	{
		CONS_Alert(ALERT_ERROR, "Map WAD %s is too short for its header\n", name);
		Z_Free(const_cast<uint8_t *>(wad));
		return lumps;
	}
	// Only whole 16-byte entries inside the lump are walked. With a size of 1000, a directory at
	// 900 and a count of 10, (1000 - 900) / 16 = 6 entries fit and 4 are reported as outside.
	const uint64_t count = ReadU32(wad + 4);
	const int64_t diroffset = static_cast<int32_t>(ReadU32(wad + 8));
	uint64_t fitting = 0;
	if (diroffset >= 0 && static_cast<uint64_t>(diroffset) <= size)
		fitting = std::min<uint64_t>(count, (size - static_cast<uint64_t>(diroffset)) / 16);
	if (fitting < count)
		CONS_Alert(ALERT_ERROR, "Map WAD %s: %s directory entries lie outside it\n", name, sizeu1(count - fitting));

	for (uint64_t i = 0; i < fitting; i++)
	{
		const uint8_t *entry = wad + diroffset + i * 16;
		const uint64_t position = ReadU32(entry);
		const uint64_t length = ReadU32(entry + 4);
		if (length == 0)
			continue;
		vreslump_t lump = {};
		std::memcpy(lump.name, entry + 8, 8);
		// Testing position first keeps size - position from wrapping below zero in the second
		// half.
		if (position > size || length > size - position)
		{
			CONS_Alert(ALERT_ERROR, "Map WAD %s: lump %s lies outside it\n", name, lump.name);
			continue;
		}
		lump.size = length;
		// Each lump gets its own copy, because the cached WAD it is taken from is freed before
		// this function returns.
		lump.data = static_cast<uint8_t *>(Z_Malloc(length, ZT_LEVEL, nullptr));
		std::memcpy(lump.data, wad + position, length);
		lumps.push_back(lump);
	}
	Z_Free(const_cast<uint8_t *>(wad));
	return lumps;
}

// A node builder that writes an extended tree into NODES or SSECTORS leaves
// the other classic node lumps empty; the map's lumps go on after them.
bool IsClassicNodeLump(const char *name)
{
	// Compares at most eight characters, the width of a WAD name, which "SSECTORS" fills
	// completely.
	for (const char *node : {"SEGS", "SSECTORS", "NODES"})
		if (std::strncmp(name, node, 8) == 0)
			return true;
	return false;
}

// The marker and the lumps after it, up to the next empty lump. Empty classic
// node lumps are left out on the way, as a map WAD inside a PK3 leaves out
// every empty lump.
std::vector<vreslump_t> MarkerLumps(lumpnum_t lumpnum)
{
	std::vector<vreslump_t> lumps;
	const uint16_t wad = WADFILENUM(lumpnum);
	const resourcefile_t *file = FileAt(wad);
	if (!file)
		return lumps;
	for (uint16_t i = LUMPNUM(lumpnum); i < file->numlumps; i++)
	{
		// The marker is taken even though it is normally empty; from the next lump on, emptiness
		// matters. For MAP01, THINGS, an empty SEGS, NODES and then an empty MAP02, the result is
		// MAP01, THINGS and NODES.
		if (i != LUMPNUM(lumpnum) && file->lumps[i].size == 0)
		{
			if (IsClassicNodeLump(file->lumps[i].name))
				continue;
			break;
		}
		vreslump_t lump = {};
		std::memcpy(lump.name, file->lumps[i].name, 8);
		lump.size = file->lumps[i].size;
		// This is the cache's own block and not a copy, so vres_Free later frees the very block
		// the lump cache handed out.
		lump.data = static_cast<uint8_t *>(W_CacheLumpNumPwad(wad, i, ZT_LEVEL));
		lumps.push_back(lump);
	}
	return lumps;
}

} // namespace

// The map loaded last is answered with the shared curmapvirt; any other is gathered anew. Callers
// can pass either to vres_Free, which leaves the shared one alone.
vres_t *vres_GetMap(lumpnum_t lumpnum)
{
	if (lumpnum == lastloadedmaplumpnum && curmapvirt)
		return curmapvirt;
	std::vector<vreslump_t> lumps = W_IsLumpWad(lumpnum) ? EmbeddedWadLumps(lumpnum) : MarkerLumps(lumpnum);
	return MakeVres(lumps);
}

void vres_Free(vres_t *vres)
{
	if (!vres || vres == curmapvirt)
		return;
	for (std::size_t i = vres->numlumps; i-- > 0;)
		Z_Free(vres->lumps[i].data);
	Z_Free(vres->lumps);
	Z_Free(vres);
}

// Case matters, and the first of several equal names wins. The pointer leads into vres->lumps, so
// it ends with vres_Free.
vreslump_t *vres_Find(const vres_t *vres, const char *name)
{
	if (!vres)
		return nullptr;
	for (std::size_t i = 0; i < vres->numlumps; i++)
		if (std::strcmp(vres->lumps[i].name, name) == 0)
			return &vres->lumps[i];
	return nullptr;
}
