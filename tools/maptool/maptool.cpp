// maptool: loads one map of an archive the way the game does and prints what
// it holds, so maps can be checked from outside.
//
//   maptool FILE MAPNAME   the map's counts, blockmap size and digest
//
// A map the game refuses ends the program with the game's own message.
// Exit status: 0 when the map loaded, 1 otherwise, 2 for bad usage.
#include <cstdio>

#include "app/d_hooks.h"
#include "core/md5.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "world/p_setup.h"

namespace
{

int Usage()
{
	std::fprintf(stderr, "usage: maptool FILE MAPNAME\n");
	return 2;
}

void PrintMap(const char *mapname)
{
	char digest[33];
	std::printf("%s: %s\n", mapname, udmf ? "map text" : "binary");
	std::printf("vertices    %zu (%zu from the map data)\n", numvertexes, num_orig_vertexes);
	std::printf("sectors     %zu\n", numsectors);
	std::printf("sidedefs    %zu\n", numsides);
	std::printf("linedefs    %zu\n", numlines);
	std::printf("things      %zu\n", nummapthings);
	std::printf("segs        %zu\n", numsegs);
	std::printf("subsectors  %zu\n", numsubsectors);
	std::printf("nodes       %zu\n", numnodes);
	std::printf("levelflats  %zu\n", numlevelflats);
	std::printf("blockmap    %d x %d at (%d, %d)\n", bmapwidth, bmapheight, bmaporgx >> 16, bmaporgy >> 16);
	std::printf("reject      %s\n", rejectmatrix ? "yes" : "no");
	std::printf("md5         %s\n", PrintMD5String(mapmd5, digest));
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 3)
		return Usage();
	D_InstallHooks();
	if (W_InitFile(argv[1], false, false) == INT16_MAX)
	{
		std::fprintf(stderr, "maptool: can't load %s\n", argv[1]);
		return 1;
	}
	const lumpnum_t marker = W_CheckNumForMap(argv[2], true);
	if (marker == LUMPERROR)
	{
		std::fprintf(stderr, "maptool: %s has no map %s\n", argv[1], argv[2]);
		return 1;
	}
	curmapvirt = vres_GetMap(marker);
	if (!curmapvirt || !P_LoadMapFromFile())
	{
		std::fprintf(stderr, "maptool: %s was not loaded\n", argv[2]);
		return 1;
	}
	PrintMap(argv[2]);
	return 0;
}
