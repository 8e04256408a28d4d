// Fuzz target: binary-format maps read and converted, then written as map
// text. The input holds the eight lumps THINGS, LINEDEFS, SIDEDEFS, VERTEXES,
// SEGS, SSECTORS, NODES and SECTORS, each after a 16-bit length. Fatal map
// errors become exceptions the target catches.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "map_fuzz.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"

namespace
{
using map_fuzz::FreeLevel;
using map_fuzz::MapRefused;

const char *const kLumps[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS", "NODES", "SECTORS"};

std::size_t Length16(const uint8_t *&data, std::size_t &size)
{
	if (size < 2)
		return 0;
	std::size_t length = data[0] | data[1] << 8;
	data += 2;
	size -= 2;
	return length < size ? length : size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	static char lumpname[] = "MAP01";
	static mapheader_t header{};
	static mapheader_t *table[1] = {&header};
	static const bool started = [] {
		fuzz_home();
		std::snprintf(yrvohome, sizeof yrvohome, "%s", fuzz_home().c_str());
		header.lumpname = lumpname;
		mapheaderinfo = table;
		nummapheaders = 1;
		gamemap = 1;
		roundqueue.writetextmap = 1;
		roundqueue.size = 1;
		return true;
	}();
	(void)started;

	std::vector<std::vector<uint8_t>> parts;
	std::vector<vreslump_t> lumps;
	for (const char *name : kLumps)
	{
		const std::size_t length = Length16(data, size);
		parts.emplace_back(data, data + length);
		data += length;
		size -= length;
		vreslump_t lump{};
		std::strncpy(lump.name, name, 8);
		lumps.push_back(lump);
	}
	for (std::size_t i = 0; i < lumps.size(); i++)
	{
		lumps[i].data = parts[i].data();
		lumps[i].size = parts[i].size();
	}
	vres_t vres{};
	vres.numlumps = lumps.size();
	vres.lumps = lumps.data();
	curmapvirt = &vres;
	try
	{
		if (P_LoadMapFromFile())
			P_AppendTextmapWaypoints();
	}
	catch (const MapRefused &)
	{
	}
	FreeLevel(); // forgets the current map too
	return 0;
}
