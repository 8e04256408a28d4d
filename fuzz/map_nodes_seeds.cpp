// Writes the seed corpus of fuzz_map_nodes into the folder given: the room's
// trees in every format, its classic lumps, a blockmap and a reject lump.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "fixtures/node_writer.h"
#include "seed_main.h"

using namespace yrvo::fixtures;

namespace
{

// The target picks its reader from this first byte modulo 4.
Bytes Tagged(uint8_t reader, const Bytes &payload)
{
	Bytes out{reader};
	out.insert(out.end(), payload.begin(), payload.end());
	return out;
}

// The length is two bytes, low byte first, as the target's Length16 reads it.
void AppendSized(Bytes &out, const Bytes &part)
{
	out.push_back(static_cast<uint8_t>(part.size()));
	out.push_back(static_cast<uint8_t>(part.size() >> 8));
	out.insert(out.end(), part.begin(), part.end());
}

} // namespace

void WriteSeeds(const std::filesystem::path &folder)
{
	ClassicNodes classic;
	// The four segs form a closed loop. Each subsector takes two, starting at seg 0 and seg 2, and
	// the node's children 0x8001 and 0x8000 have the high bit set, which marks a subsector instead
	// of another node.
	classic.segs = {{0, 1, 0x4000, 0, 0, 0}, {1, 2, 0, 1, 0, 0}, {2, 3, 0xC000, 2, 0, 0}, {3, 0, 0x8000, 3, 0, 0}};
	classic.subsectors = {{2, 0}, {2, 2}};
	classic.nodes = {{0, 0, 128, 128, {{{128, 0, 0, 128}, {128, 0, 0, 128}}}, {0x8001, 0x8000}}};
	// ReadClassic cuts the parts in this order: subsectors, nodes, segs.
	Bytes classicInput{1};
	AppendSized(classicInput, classic.Subsectors());
	AppendSized(classicInput, classic.Nodes());
	AppendSized(classicInput, classic.Segs());

	NodeLump xnod;
	xnod.signature = "XNOD";
	xnod.mapvertices = 4;
	// One subsector owns all four segs, so this count must match the list below.
	xnod.subsectors = {4};
	xnod.segs = {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 0, 3}};

	BlockmapLump blockmap;
	// Two columns by two rows need the four cells listed next.
	blockmap.columns = blockmap.rows = 2;
	blockmap.cells = {{3, 0}, {3, 2}, {1, 0}, {2, 1}};

	const std::vector<Bytes> seeds = {
		Tagged(0, SplitRoom("XGLN").nodes.Build()),
		Tagged(0, SplitRoom("XGL3").nodes.Build()),
		Tagged(0, xnod.Build()),
		classicInput,
		Tagged(2, blockmap.Build()),
		Tagged(3, RejectLump(1, {{0, 0}})),
	};
	for (std::size_t i = 0; i < seeds.size(); i++)
		WriteBytes((folder / ("seed" + std::to_string(i))).string(), seeds[i]);
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}
