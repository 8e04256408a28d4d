// Writes the seed corpus of fuzz_map_binary into the folder given: the
// two-sector room plain and with line, sector and thing types that the
// conversion reads from texture fields, offsets and parameter lines.
#include <filesystem>
#include <fstream>
#include <string>

#include "app/d_hooks.h"
#include "fixtures/binary_map.h"
#include "seed_main.h"

using namespace yrvo::fixtures;

namespace
{

void Write(const std::filesystem::path &file, const BinaryMap &m)
{
	Bytes out;
	for (const auto &[name, data] : m.Lumps())
	{
		out.push_back(static_cast<uint8_t>(data.size()));
		out.push_back(static_cast<uint8_t>(data.size() >> 8));
		out.insert(out.end(), data.begin(), data.end());
	}
	WriteBytes(file.string(), out);
}

} // namespace

void WriteSeeds(const std::filesystem::path &folder)
{
	BinaryMap plain = BinaryMap::TwoSectors();
	Write(folder / "room", plain);

	BinaryMap specials = plain;
	specials.sectors[0].tag = 1;
	specials.sectors[1] = {0, 128, "FLOOR1", "CEIL1", 160, 0x1013, 2};
	specials.lines[0].special = 412;
	specials.lines[0].tag = 1;
	specials.lines[1].special = 606;
	specials.sides[1].upper = "#FF0000J";
	specials.lines[2].special = 331;
	specials.sides[2].upper = "TEXT";
	specials.lines[3].special = 97;
	specials.lines[3].flags = 0x2000;
	specials.sides[3].xoffset = 3;
	specials.lines[6].special = 259;
	specials.sides[7].upper = "1F";
	specials.things = {{32, 64, 0, 751, 0}, {96, 64, 9, 1104, 4}, {40, 40, 0, 2001, 0x1A5}};
	Write(folder / "specials", specials);

	BinaryMap lines = plain;
	const uint16_t types[] = {7, 8, 20, 64, 420, 455};
	for (std::size_t i = 0; i < std::size(types); i++)
		lines.lines[i].special = types[i];
	lines.lines[6].special = 102;
	lines.sides[6].upper = "#1271";
	Write(folder / "lines", lines);
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}
