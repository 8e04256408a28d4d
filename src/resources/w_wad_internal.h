// What the resource archive module's sources share among themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "resources/w_wad.h"

namespace wad_detail
{

// Reads exactly n bytes at offset without moving the file's position. On a
// short read *reason (when given) gets the system's error text or
// "end-of-file".
bool ReadAt(std::FILE *file, uint64_t offset, void *buffer, std::size_t n, const char **reason = nullptr);
// The file's size in bytes; 0 when it can't be told.
uint64_t FileSize(std::FILE *file);

inline uint16_t ReadU16(const uint8_t *p)
{
	return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t ReadU32(const uint8_t *p)
{
	return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
		(static_cast<uint32_t>(p[3]) << 24);
}

// Whether text ends with suffix, ignoring case.
bool EndsWithNoCase(const std::string &text, const char *suffix);

// The file in slot wad, or null for an empty or absent slot.
inline resourcefile_t *FileAt(uint16_t wad)
{
	return wad < numwadfiles ? wadfiles[wad] : nullptr;
}

// The most each compression can give per stored byte: LZF 264 bytes from a
// 3-byte back reference, deflate 258 bytes from two 1-bit codes.
constexpr uint64_t kMaxLzfRatio = 88;
constexpr uint64_t kMaxDeflateRatio = 1032;

// Whether a lump's decompressed size can come from its stored bytes.
inline bool SizeClaimPossible(compmethod_t method, uint64_t size, uint64_t storedsize)
{
	switch (method)
	{
	case CM_NOCOMPRESSION: return size == storedsize;
	case CM_LZF: return size <= storedsize * kMaxLzfRatio;
	case CM_DEFLATE: return size <= storedsize * kMaxDeflateRatio;
	default: return true;
	}
}

} // namespace wad_detail
