// The scripts' data in a save: the byte codes of its values and its limits.
// LUA_Archive and LUA_UnArchive (lua/lua_script.h) write and read the block.
#pragma once

#include <cstddef>
#include <cstdint>

// Each value is one of these bytes, then its payload (little-endian).
enum archivecode_e : uint8_t
{
	ARCH_NULL = 0x00, // nil, and any value that cannot be archived
	ARCH_TRUE = 0x01,
	ARCH_FALSE = 0x02,
	ARCH_INT8 = 0x03,
	ARCH_INT16 = 0x04,
	ARCH_INT32 = 0x05,
	ARCH_SMALLSTRING = 0x06, // 8-bit length
	ARCH_LARGESTRING = 0x07, // 32-bit length
	ARCH_TABLE = 0x08,       // 16-bit table number
	ARCH_MOBJINFO = 0x09,
	ARCH_STATE = 0x0A,
	ARCH_MOBJ = 0x0B,   // 32-bit saved object number
	ARCH_PLAYER = 0x0C, // 8-bit slot
	ARCH_MAPTHING = 0x0D,
	ARCH_VERTEX = 0x0E,
	ARCH_LINE = 0x0F,
	ARCH_SIDE = 0x10,
	ARCH_SUBSECTOR = 0x11,
	ARCH_SECTOR = 0x12,
	ARCH_FFLOOR = 0x13, // 16-bit target sector, 16-bit place in its list
	ARCH_POLYOBJ = 0x14,
	ARCH_SLOPE = 0x15,
	ARCH_MAPHEADER = 0x16,
	ARCH_SKINCOLOR = 0x17,
	ARCH_TEND = 0xFF, // the end of a table's entries
};

// Tables one block can number, and fields one record writes.
inline constexpr uint32_t kArchiveMaxTables = 65535;
inline constexpr uint32_t kArchiveMaxFields = 65535;
// The longest field name a block holds (the reader's limit).
inline constexpr std::size_t kArchiveMaxFieldName = 1023;
