// Shared by the map fuzz targets: fatal map errors become a MapRefused
// exception (the targets link with --wrap of I_Error's mangled name), and
// FreeLevel empties the level between inputs.
#pragma once

#include <cstdlib>

#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "render/r_data.h"
#include "world/p_setup.h"

namespace map_fuzz
{

struct MapRefused
{
};

inline void FreeLevel()
{
	M_TokenizerClose();
	std::free(foundflats);
	foundflats = nullptr;
	Z_FreeTags(ZT_LEVEL, ZT_LEVEL);
	vertexes = nullptr;
	sectors = nullptr;
	sides = nullptr;
	lines = nullptr;
	mapthings = nullptr;
	segs = nullptr;
	subsectors = nullptr;
	nodes = nullptr;
	levelflats = nullptr;
	numlevelflats = 0;
	extra_colormaps = nullptr;
	blockmaplump = blockmap = nullptr;
	blocklinks = nullptr;
	polyblocklinks = nullptr;
	precipblocklinks = nullptr;
	rejectmatrix = nullptr;
	numvertexes = numsectors = numsides = numlines = nummapthings = 0;
	numsegs = numsubsectors = numnodes = 0;
}

} // namespace map_fuzz

// Every fatal error of the engine lands here (one definition per target: each
// target includes this header once).
extern "C" [[noreturn]] void __wrap__Z7I_ErrorPKcz(const char *, ...)
{
	throw map_fuzz::MapRefused{};
}
