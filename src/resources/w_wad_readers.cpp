// Directory readers of the four kinds of resource file: WAD (with ZWAD's
// compressed lumps), PK3, and single definition and script files. Every size
// and offset a file claims is checked against the file before it is used.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "core/m_misc.h"
#include "resources/w_wad.h"
#include "resources/w_wad_internal.h"
#include "sdl/i_system.h"

using namespace wad_detail;

namespace wad_detail
{

// Reads exactly n bytes or fails; a partial read is never reported as success. The offset is
// passed with each pread, so the calls don't depend on the handle's file position. reason may be
// left out; when given, it is set only on failure.
bool ReadAt(std::FILE *file, uint64_t offset, void *buffer, std::size_t n, const char **reason)
{
	const int fd = fileno(file);
	auto *out = static_cast<uint8_t *>(buffer);
	std::size_t done = 0;
	while (done < n)
	{
		// A signal may interrupt the call and a read may come back short, so the loop continues
		// from done until n is reached. A result of 0 is the end of the file and sets no errno,
		// hence the separate text for it.
		const ssize_t got = pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
		{
			if (reason)
				*reason = got < 0 ? std::strerror(errno) : "end-of-file";
			return false;
		}
		done += static_cast<std::size_t>(got);
	}
	return true;
}

// Moves the descriptor's position to the end, which the pread calls in these readers don't depend
// on. A failed seek gives 0, so range checks made against the result then refuse any data.
uint64_t FileSize(std::FILE *file)
{
	const off_t end = lseek(fileno(file), 0, SEEK_END);
	return end < 0 ? 0 : static_cast<uint64_t>(end);
}

// The length test comes first, since text.size() - n would wrap for a text shorter than the
// suffix.
bool EndsWithNoCase(const std::string &text, const char *suffix)
{
	const std::size_t n = std::strlen(suffix);
	return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

} // namespace wad_detail

// Judges by the ending alone, in any letter case, and never opens the file. Any other name counts
// as a WAD, whose header ReadWad then checks.
restype_t W_ResourceTypeOf(const char *path)
{
	const std::string text = path;
	if (EndsWithNoCase(text, ".pk3"))
		return RET_PK3;
	if (EndsWithNoCase(text, ".vdl"))
		return RET_VDL;
	if (EndsWithNoCase(text, ".lua"))
		return RET_LUA;
	return RET_WAD;
}

namespace
{

constexpr std::size_t kWadHeaderSize = 12;
constexpr std::size_t kWadEntrySize = 16;
constexpr std::size_t kZipEndSize = 22;
constexpr std::size_t kZipCentralSize = 46;
constexpr std::size_t kZipLocalSize = 30;
constexpr uint32_t kZipCentralSignature = 0x02014B50;
constexpr uint32_t kZipLocalSignature = 0x04034B50;
// The end record and the longest archive comment.
constexpr uint64_t kZipEndSearch = kZipEndSize + 65536;

// Clearing the array first pads short names with zeros, which matters because the hash is taken
// over eight characters. Longer names are cut to their first eight.
void SetShortName(lumpentry_t &lump, const char *name, std::size_t length)
{
	std::memset(lump.name, 0, sizeof lump.name);
	std::memcpy(lump.name, name, std::min<std::size_t>(length, 8));
}

// The whole file becomes one stored lump at position 0 under a fixed name, so the ordinary lump
// functions can read it.
bool ReadStandalone(std::FILE *handle, const char *lumpname, std::vector<lumpentry_t> &lumps)
{
	lumpentry_t lump;
	lump.size = FileSize(handle);
	lump.storedsize = lump.size;
	SetShortName(lump, lumpname, std::strlen(lumpname));
	lump.hash = quickncasehash(lump.name, 8);
	lump.longname = lump.name;
	lump.fullname = lump.name;
	lumps.push_back(std::move(lump));
	return true;
}

// The file's base name up to its first dot: what a WADNAME lump is found by.
std::string WadNameOf(const char *path)
{
	// For "/addons/foo.v1.wad" the base is "foo.v1.wad" and the result "foo". The slash is looked
	// for first, so dots in folder names play no part.
	const char *base = std::strrchr(path, '/');
	base = base ? base + 1 : path;
	const char *dot = std::strchr(base, '.');
	return dot ? std::string(base, dot) : std::string(base);
}

// Prints and returns false in one step for ReadWad and ReadZwadSizeWord. The format must have
// exactly one "%s", which takes the reason.
bool WadError(const char *format, const char *reason)
{
	CONS_Alert(ALERT_ERROR, format, reason);
	return false;
}

// Reads a ZWAD lump's size word: a non-zero size makes the rest LZF data, a
// zero size leaves it stored. Lumps too short for the word are empty.
bool ReadZwadSizeWord(std::FILE *handle, const char *path, lumpentry_t &lump, bool startup)
{
	if (lump.storedsize < 4)
	{
		lump.storedsize = 0;
		lump.size = 0;
		return true;
	}
	uint8_t word[4];
	const char *reason = nullptr;
	if (!ReadAt(handle, lump.position, word, sizeof word, &reason))
	{
		if (startup)
			I_Error("corrupt compressed file: %s; maybe %s", path, reason);
		CONS_Alert(ALERT_ERROR, "corrupt compressed file: %s; maybe %s\n", path, reason);
		return false;
	}
	// From here on the entry describes only the data behind the word. With 104 stored bytes and a
	// word of 500, storedsize becomes 100, size 500 and the method LZF; with a word of 0, size is
	// 100 and the data is read as stored.
	lump.position += 4;
	lump.storedsize -= 4;
	const uint32_t size = ReadU32(word);
	lump.size = size ? size : lump.storedsize;
	lump.compression = size ? CM_LZF : CM_NOCOMPRESSION;
	if (!SizeClaimPossible(lump.compression, lump.size, lump.storedsize))
		return WadError("Corrupt wadfile directory (%s)\n", va("lump %.8s claims more data than it holds", lump.name));
	return true;
}

// Fills one entry per directory record, in file order, so an index in lumps is the lump number. It
// can return false with lumps partly filled; the list is usable only after true.
bool ReadWad(std::FILE *handle, const char *path, std::vector<lumpentry_t> &lumps, bool startup)
{
	uint8_t header[kWadHeaderSize];
	const char *reason = nullptr;
	if (!ReadAt(handle, 0, header, sizeof header, &reason))
		return WadError("Can't read wad header because %s\n", reason);
	const bool zwad = std::memcmp(header, "ZWAD", 4) == 0;
	if (!zwad && std::memcmp(header, "IWAD", 4) != 0 && std::memcmp(header, "PWAD", 4) != 0 &&
		std::memcmp(header, "SDLL", 4) != 0)
	{
		CONS_Alert(ALERT_ERROR, "Invalid WAD header\n");
		return false;
	}
	const uint32_t count = ReadU32(header + 4);
	const int32_t diroffset = static_cast<int32_t>(ReadU32(header + 8));
	// Checked before the directory buffer is sized, so a header can't ask for more than
	// MAX_LUMPS_PER_FILE * 16 bytes.
	if (count > MAX_LUMPS_PER_FILE)
	{
		CONS_Alert(ALERT_ERROR, "%s has more than 32767 lumps\n", path);
		return false;
	}
	const uint64_t filesize = FileSize(handle);
	if (diroffset < 0)
		return WadError("Corrupt wadfile directory (%s)\n", std::strerror(EINVAL));
	std::vector<uint8_t> directory(count * kWadEntrySize);
	if (!directory.empty() &&
		!ReadAt(handle, static_cast<uint64_t>(diroffset), directory.data(), directory.size(), &reason))
		return WadError("Corrupt wadfile directory (%s)\n", reason);

	lumps.resize(count);
	for (uint32_t i = 0; i < count; i++)
	{
		const uint8_t *entry = &directory[i * kWadEntrySize];
		lumpentry_t &lump = lumps[i];
		const int32_t position = static_cast<int32_t>(ReadU32(entry));
		const int32_t stored = static_cast<int32_t>(ReadU32(entry + 4));
		SetShortName(lump, reinterpret_cast<const char *>(entry + 8), 8);
		// The sum is made in 64 bits and can't overflow. Position 1000 with 200 bytes in a file of
		// 1100 is refused. The position of an empty lump is not looked at, and becomes 0 below.
		if (stored < 0 || (stored > 0 && (position < 0 || static_cast<uint64_t>(position) + stored > filesize)))
			return WadError("Corrupt wadfile directory (%s)\n", va("lump %.8s lies outside the file", lump.name));
		lump.position = stored > 0 ? static_cast<uint64_t>(position) : 0;
		lump.storedsize = static_cast<uint64_t>(stored);
		lump.size = lump.storedsize;
		if (zwad && !ReadZwadSizeWord(handle, path, lump, startup))
			return false;

		// Seven characters are compared, so any eighth one is accepted too. Such a lump keeps its
		// short name but gets its long name and hash from the WAD's file name, so a hash lookup
		// for it has to use that name.
		if (std::memcmp(lump.name, "WADNAME", 7) == 0)
		{
			lump.longname = WadNameOf(path);
			lump.fullname = lump.longname;
			lump.hash = quickncasehash(lump.longname.c_str(), 8);
			CONS_Debug(DBG_SETUP, "WADNAME handling:\n -- path %s\n -- interpreted lumpname %s\n", path,
				lump.longname.c_str());
		}
		else
		{
			lump.hash = quickncasehash(lump.name, 8);
			lump.longname = lump.name;
			lump.fullname = lump.name;
		}
	}
	return true;
}

} // namespace

// Finds the first copy of signature at or after from; *after is the offset of
// the byte that follows it. A copy cut by a chunk's end is found in the next
// chunk, which starts again with the last bytes of this one.
bool ResFindSignature(std::FILE *handle, const char *signature, uint64_t from, uint64_t *after)
{
	constexpr uint64_t kChunk = 128 * 1024;
	const std::string_view wanted(signature);
	// One byte less than the signature: the longest piece of it that can stand at the end of a
	// chunk without being a full match.
	const std::size_t overlap = wanted.empty() ? 0 : wanted.size() - 1;
	// No larger than what is left of the file, and not cleared: the search
	// looks only at the bytes each read delivers.
	const uint64_t size = FileSize(handle);
	// At least overlap + 1 bytes, so that a chunk can hold the whole signature even when little of
	// the file is left.
	const std::size_t chunksize = std::max(
		static_cast<std::size_t>(size > from ? std::min(kChunk, size - from) : kChunk), overlap + 1);
	const auto chunk = std::make_unique_for_overwrite<char[]>(chunksize);
	const int fd = fileno(handle);
	uint64_t position = from;
	for (;;)
	{
		const ssize_t got = pread(fd, chunk.get(), chunksize, static_cast<off_t>(position));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			return false;
		const std::size_t found = std::string_view(chunk.get(), static_cast<std::size_t>(got)).find(wanted);
		if (found != std::string_view::npos)
		{
			*after = position + found + wanted.size();
			return true;
		}
		const auto read = static_cast<std::size_t>(got);
		// With a four-byte signature the overlap is 3, so after a full chunk of 131072 bytes the
		// next read starts at 131069. A read no longer than the overlap moves on by its full
		// length; otherwise the position would stand still at the end of the file.
		position += read > overlap ? read - overlap : read;
	}
}

namespace
{

struct ZipEnd
{
	uint64_t offset; // of the end record
	uint16_t count;
	uint32_t dirsize;
	uint32_t diroffset;
};

// Finds and reads the end record; prints what went wrong when report is set.
bool ReadZipEnd(std::FILE *handle, ZipEnd &end, bool report)
{
	const uint64_t filesize = FileSize(handle);
	// The end record sits behind everything else, with at most a comment after it, so only the
	// tail is searched. The span is 22 + 65536 = 65558 bytes: a file of 100000 is searched from
	// 34442, a smaller one than the span from 0.
	const uint64_t from = filesize > kZipEndSearch ? filesize - kZipEndSearch : 0;
	uint64_t after = 0;
	if (!ResFindSignature(handle, "PK\x05\x06", from, &after))
	{
		if (report)
			CONS_Alert(ALERT_ERROR, "Missing central directory\n");
		return false;
	}
	uint8_t record[kZipEndSize];
	const char *reason = nullptr;
	// The search returns the offset behind the four signature bytes; stepping back over them gives
	// the start of the record, from which the field offsets below count.
	end.offset = after - 4;
	if (!ReadAt(handle, end.offset, record, sizeof record, &reason))
	{
		if (report)
			CONS_Alert(ALERT_ERROR, "Corrupt central directory (%s)\n", reason);
		return false;
	}
	end.count = ReadU16(record + 10);
	end.dirsize = ReadU32(record + 12);
	end.diroffset = ReadU32(record + 16);
	return true;
}

// One central directory entry, checked to lie inside the directory.
struct ZipCentral
{
	uint16_t method;
	uint32_t storedsize;
	uint32_t size;
	uint32_t localoffset;
	std::string path;
	std::size_t length; // of the whole entry
};

bool ParseZipCentral(const std::vector<uint8_t> &directory, std::size_t at, ZipCentral &entry)
{
	// at must not exceed the directory's size, or the subtraction wraps. Callers keep to this by
	// advancing only by an entry.length that was accepted here.
	if (directory.size() - at < kZipCentralSize)
		return false;
	const uint8_t *p = &directory[at];
	if (ReadU32(p) != kZipCentralSignature)
		return false;
	const std::size_t namelen = ReadU16(p + 28);
	// Name, extra field and comment all vary in length, so the fixed part is checked before their
	// lengths are read and the sum is checked again after. For an 8-byte name and nothing else,
	// the entry takes 46 + 8 = 54 bytes.
	entry.length = kZipCentralSize + namelen + ReadU16(p + 30) + ReadU16(p + 32);
	if (directory.size() - at < entry.length)
		return false;
	entry.method = ReadU16(p + 10);
	entry.storedsize = ReadU32(p + 20);
	entry.size = ReadU32(p + 24);
	entry.localoffset = ReadU32(p + 42);
	const char *name = reinterpret_cast<const char *>(p + kZipCentralSize);
	// The name in the archive has no terminator. It is bounded by namelen and also cut at a zero
	// byte, should it contain one.
	entry.path.assign(name, strnlen(name, namelen));
	return true;
}

bool ReadZipDirectory(std::FILE *handle, const ZipEnd &end, std::vector<uint8_t> &directory, const char **reason)
{
	// The directory has to end at or before the end record. Widening to 64 bits keeps two large
	// 32-bit values from wrapping to a small sum, and the check also bounds the resize below by
	// the file's size.
	if (static_cast<uint64_t>(end.diroffset) + end.dirsize > end.offset)
	{
		*reason = "end-of-file";
		return false;
	}
	directory.resize(end.dirsize);
	return directory.empty() || ReadAt(handle, end.diroffset, directory.data(), directory.size(), reason);
}

// The local headers of an archive, read through a window of the file: they
// follow one another with the lumps between them, so most come out of the
// window the one before filled, not a read of their own each.
class ZipLocalHeaders
{
public:
	explicit ZipLocalHeaders(std::FILE *handle) : fd_(fileno(handle)), window_(kWindow) {}

	// The lengths the local header at offset adds before the data; false when
	// it is no local header or lies past the end of the file.
	bool Length(uint64_t offset, uint64_t *headerlength)
	{
		// Refills only when the fixed 30 bytes are not fully inside the window; this covers an
		// earlier offset, a later one and the first call, when filled_ is 0. The second test then
		// fails only if the file itself ends too soon.
		if (offset < start_ || offset - start_ + kZipLocalSize > filled_)
			Fill(offset);
		if (offset < start_ || offset - start_ + kZipLocalSize > filled_)
			return false;
		const uint8_t *local = window_.data() + (offset - start_);
		if (ReadU32(local) != kZipLocalSignature)
			return false;
		*headerlength = kZipLocalSize + ReadU16(local + 26) + ReadU16(local + 28);
		return true;
	}

private:
	static constexpr std::size_t kWindow = 64 * 1024;

	// As much of the file from offset as the window holds (less at its end).
	void Fill(uint64_t offset)
	{
		// Set before reading, with filled_ at 0, so that after a failed or short read the pair
		// still describes exactly the bytes that arrived.
		start_ = offset;
		filled_ = 0;
		while (filled_ < window_.size())
		{
			const ssize_t got = pread(fd_, window_.data() + filled_, window_.size() - filled_,
				static_cast<off_t>(offset + filled_));
			if (got < 0 && errno == EINTR)
				continue;
			if (got <= 0)
				return;
			filled_ += static_cast<std::size_t>(got);
		}
	}

	int fd_;
	std::vector<uint8_t> window_;
	// The window holds the file's bytes from start_ up to start_ + filled_; anything in the buffer
	// beyond that is left over and must not be looked at.
	uint64_t start_ = 0;
	std::size_t filled_ = 0;
};

// A method not listed is passed on as unsupported, not as an error, so one such lump does not keep
// the rest of the archive from loading.
compmethod_t CompressionOf(uint16_t method)
{
	switch (method)
	{
	case 0: return CM_NOCOMPRESSION;
	case 8: return CM_DEFLATE;
	case 14: return CM_LZF;
	default: return CM_UNSUPPORTED;
	}
}

// "Graphics/title.v2.png" gives the long name "title.v2" and the short name "title.v2": the folder
// goes, and only the last dot starts an extension. A path ending in a slash is a folder and keeps
// just its full name.
void NameZipLump(lumpentry_t &lump, const std::string &path)
{
	lump.fullname = path;
	if (!path.empty() && path.back() == '/')
	{
		SetShortName(lump, "", 0);
		lump.longname.clear();
	}
	else
	{
		const std::size_t slash = path.rfind('/');
		const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
		const std::size_t dot = base.rfind('.');
		lump.longname = dot == std::string::npos ? base : base.substr(0, dot);
		SetShortName(lump, lump.longname.c_str(), lump.longname.size());
	}
	lump.hash = quickncasehash(lump.name, 8);
}

bool CorruptCentral()
{
	CONS_Alert(ALERT_ERROR, "Central directory is corrupt\n");
	return false;
}

// Works in two passes. The first takes names, sizes and methods from the central directory; the
// second visits the local headers to find where each lump's data begins. A damaged entry in either
// refuses the whole archive.
bool ReadZip(std::FILE *handle, const char *path, std::vector<lumpentry_t> &lumps)
{
	ZipEnd end;
	if (!ReadZipEnd(handle, end, true))
		return false;
	if (end.count > MAX_LUMPS_PER_FILE)
	{
		CONS_Alert(ALERT_ERROR, "%s has more than 32767 lumps\n", path);
		return false;
	}
	std::vector<uint8_t> directory;
	const char *reason = nullptr;
	if (!ReadZipDirectory(handle, end, directory, &reason))
	{
		CONS_Alert(ALERT_ERROR, "Failed to read central directory (%s)\n", reason);
		return false;
	}

	lumps.resize(end.count);
	std::size_t at = 0;
	for (lumpentry_t &lump : lumps)
	{
		ZipCentral entry;
		if (!ParseZipCentral(directory, at, entry))
			return CorruptCentral();
		at += entry.length;
		// For now this is the offset of the local header. The second pass moves it on to the data,
		// so it can't serve for reading before then.
		lump.position = entry.localoffset;
		lump.storedsize = entry.storedsize;
		lump.size = entry.size;
		NameZipLump(lump, entry.path);
		lump.compression = CompressionOf(entry.method);
		if (lump.compression == CM_UNSUPPORTED)
		{
			CONS_Alert(ALERT_WARNING, "%s: Unsupported compression method\n", lump.fullname.c_str());
			// Nothing of it can be read: its claimed size must not size a cache block.
			lump.size = std::min(lump.size, lump.storedsize);
		}
		else if (!SizeClaimPossible(lump.compression, lump.size, lump.storedsize))
			return CorruptCentral();
	}

	const uint64_t filesize = FileSize(handle);
	ZipLocalHeaders locals(handle);
	for (lumpentry_t &lump : lumps)
	{
		uint64_t headerlength = 0;
		// The data's offset can't be worked out from the central directory, as the local header
		// has name and extra lengths of its own. A header at 500 with an 8-byte name and no extra
		// field puts the data at 500 + 30 + 8 = 538.
		if (!locals.Length(lump.position, &headerlength) || lump.position + headerlength + lump.storedsize > filesize)
		{
			CONS_Alert(ALERT_ERROR, "Local headers for lump %s are corrupt\n", lump.fullname.c_str());
			return false;
		}
		lump.position += headerlength;
	}
	return true;
}

} // namespace

// The list is emptied first, so nothing of an earlier file stays in it. After false it may still
// hold some entries, which the caller should throw away. startup reaches only the WAD reader.
bool W_ReadDirectory(std::FILE *handle, const char *path, restype_t type, std::vector<lumpentry_t> &lumps, bool startup)
{
	lumps.clear();
	switch (type)
	{
	case RET_PK3: return ReadZip(handle, path, lumps);
	case RET_VDL: return ReadStandalone(handle, "VDL_INIT", lumps);
	case RET_LUA: return ReadStandalone(handle, "LUA_INIT", lumps);
	default: return ReadWad(handle, path, lumps, startup);
	}
}

// ----------------------------------------------------------------- gameplay check

namespace
{

// Lumps whose names begin with one of these change only music, sound and graphics.
constexpr const char *kHarmlessPrefixes[] = {"O_", "DS", "ENDOOM", "PLAYPAL", "COLORMAP", "PAL", "CLM", "TRANS",
	"CONSBACK", "SAVE", "BLACXLVL", "GAMEDONE", "CONT", "STNONEX", "ULTIMATE", "CRFNT", "NTFNT", "NTFNO", "LTFNT",
	"TTL", "STCFN", "TNYFN", "STLIVE", "CROSHAI", "INTERSC", "STT", "YB_", "M_", "MKFNT", "K_", "MUSICDEF", "SHADERS",
	"SH_"};

// Compared with the start of the full path, without regard to case. A lump in one of these folders
// counts as gameplay even if its name is on the harmless list.
constexpr const char *kGameplayFolders[] = {"Lua/", "VDL/", "Sprites/", "Textures/", "Patches/", "Flats/", "Fades/"};

// These are prefixes, not whole names: "M_" matches "m_pause" as well. A short entry therefore
// lets through a whole family of names, so add one with care.
bool HarmlessName(const char *name)
{
	for (const char *prefix : kHarmlessPrefixes)
		if (strncasecmp(name, prefix, std::strlen(prefix)) == 0)
			return true;
	return false;
}

// Returns 0 at the first non-empty lump whose name is not on the harmless list, and 1 when the
// walk finds none. It doesn't return -1, unlike VerifyZip.
int32_t VerifyWad(std::FILE *handle)
{
	uint8_t header[kWadHeaderSize];
	if (!ReadAt(handle, 0, header, sizeof header))
		return 1;
	const uint32_t count = ReadU32(header + 4);
	const bool magic = std::memcmp(header, "IWAD", 4) == 0 || std::memcmp(header, "PWAD", 4) == 0 ||
		std::memcmp(header, "ZWAD", 4) == 0 || std::memcmp(header, "SDLL", 4) == 0;
	if (count <= 32766 && !magic)
		return 1;
	const int32_t diroffset = static_cast<int32_t>(ReadU32(header + 8));
	if (diroffset < 0)
		return 1;
	// Entries past the end of the file end the walk as a short read would.
	const uint64_t filesize = FileSize(handle);
	// In a file of 1000 bytes with its directory at 900, 100 / 16 = 6 entries can be read, however
	// many the header claims. A directory starting past the end leaves none.
	const uint64_t available = filesize > static_cast<uint64_t>(diroffset) ? filesize - diroffset : 0;
	const uint64_t readable = std::min<uint64_t>(count, available / kWadEntrySize);
	std::vector<uint8_t> directory(readable * kWadEntrySize);
	if (!directory.empty() && !ReadAt(handle, static_cast<uint64_t>(diroffset), directory.data(), directory.size()))
		return 1;
	for (uint64_t i = 0; i < readable; i++)
	{
		const uint8_t *entry = &directory[i * kWadEntrySize];
		char name[9] = {};
		std::memcpy(name, entry + 8, 8);
		// Empty lumps are passed over whatever their name, so markers do not make a file count as
		// gameplay.
		if (ReadU32(entry + 4) != 0 && !HarmlessName(name))
			return 0;
	}
	return 1;
}

// Does two things in one walk: it judges the names, and it adds up the size of every part to see
// whether the archive accounts for the whole file. A mismatch in size gives -1 and overrides the
// verdict on the names.
int32_t VerifyZip(std::FILE *handle)
{
	ZipEnd end;
	if (!ReadZipEnd(handle, end, false))
		return 1;
	std::vector<uint8_t> directory;
	const char *reason = nullptr;
	if (!ReadZipDirectory(handle, end, directory, &reason))
		return 1;

	// Starts with the end record alone. One entry with an 8-byte name, no extra fields and 100
	// stored bytes adds 54 + 38 + 100, so the file must be exactly 22 + 192 = 214 bytes long.
	int64_t total = kZipEndSize;
	bool harmless = true;
	std::size_t at = 0;
	ZipLocalHeaders locals(handle);
	for (uint32_t i = 0; i < end.count; i++)
	{
		ZipCentral entry;
		if (!ParseZipCentral(directory, at, entry))
			return 1;
		at += entry.length;
		uint64_t headerlength = 0;
		if (!locals.Length(entry.localoffset, &headerlength))
			return 1;
		total += static_cast<int64_t>(entry.length + headerlength + entry.storedsize);
		// Once one lump has failed, names no longer matter, but the loop must go on so that total
		// covers every entry. Folders add to the total and are not judged by name.
		if (!harmless || (!entry.path.empty() && entry.path.back() == '/'))
			continue;
		lumpentry_t lump;
		NameZipLump(lump, entry.path);
		bool allowed = HarmlessName(lump.name);
		for (const char *folder : kGameplayFolders)
			allowed = allowed && strncasecmp(entry.path.c_str(), folder, std::strlen(folder)) != 0;
		harmless = allowed;
	}

	const int64_t filesize = static_cast<int64_t>(FileSize(handle));
	// Bytes that no entry accounts for are refused, and these include an archive comment, as only
	// the fixed 22 bytes of the end record were counted.
	if (total < filesize)
	{
		CONS_Alert(ALERT_ERROR, "ZIP file has holes (%ld extra bytes)\n", static_cast<long>(filesize - total));
		return -1;
	}
	if (total > filesize)
	{
		CONS_Alert(ALERT_ERROR, "Reported size of ZIP file contents exceeds file size (%ld extra bytes)\n",
			static_cast<long>(total - filesize));
		return -1;
	}
	return harmless ? 1 : 0;
}

// For a start-up file this ends the program, so the message about a file not being added is
// printed only for one loaded later.
void ReportUnusable(const char *path, bool startup)
{
	if (startup)
		I_Error("%s was not found or not valid.\nCheck the log for more details.\n", path);
	CONS_Printf("Errors occurred while loading %s; not added.\n", path);
}

} // namespace

// Returns 1 when only harmless lumps were found, 0 when the file may change gameplay and -1 when
// it can't be used. Script and definition files are 0 without being read.
int32_t W_VerifyNMUSlumps(const char *path, bool startup)
{
	const char *opened = path;
	std::FILE *handle = W_OpenWadFile(&opened, false);
	if (!handle)
	{
		ReportUnusable(path, startup);
		return -1;
	}
	int32_t result = 0;
	// The type comes from opened, the path as W_OpenWadFile left it, and not from the path the
	// caller gave. The messages keep the caller's path.
	switch (W_ResourceTypeOf(opened))
	{
	case RET_VDL:
	case RET_LUA: result = 0; break;
	case RET_PK3: result = VerifyZip(handle); break;
	default: result = VerifyWad(handle); break;
	}
	// Closed before any report, because ReportUnusable may not return for a start-up file.
	std::fclose(handle);
	if (result == -1)
		ReportUnusable(path, startup);
	return result;
}
