// Writes the seed corpus of fuzz_hw_planes into the folder given: the room's
// split trees with and without T-junction repair and a tree without nodes.
#include <filesystem>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "fixtures/node_writer.h"
#include "seed_main.h"

using namespace yrvo::fixtures;

namespace
{

Bytes Tagged(uint8_t mode, const Bytes &payload)
{
	Bytes out{mode};
	out.insert(out.end(), payload.begin(), payload.end());
	return out;
}

} // namespace

void WriteSeeds(const std::filesystem::path &folder)
{
	NodeLump single;
	single.signature = "XNOD";
	single.mapvertices = 4;
	single.subsectors = {4};
	single.segs = {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 0, 3}};

	std::vector<Bytes> seeds = {
		Tagged(1, SplitRoom("XGLN").nodes.Build()),
		Tagged(0, SplitRoom("XGL3").nodes.Build()),
		Tagged(1, single.Build()),
	};
	seeds.push_back(Tagged(1, RoomGrid(2, 2).nodes.Build()));
	for (std::size_t i = 0; i < seeds.size(); i++)
		WriteBytes((folder / ("seed" + std::to_string(i))).string(), seeds[i]);
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}
