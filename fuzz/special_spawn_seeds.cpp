// Writes the seed corpus of the special_spawn target into the folder given:
// fixture maps whose lines carry the specials set up when a level starts.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "fixtures/node_writer.h"
#include "seed_main.h"

// Turns one three-room layout into 43 seeds by varying only the third room, which carries the
// special being seeded. The other two rooms stay fixed to give it something to act on, and the
// maps are held as text until the last loop writes them.
void WriteSeeds(const std::filesystem::path &folder)
{
	using yrvo::fixtures::RoomSpec;
	using yrvo::fixtures::SpecialRooms;

	// Room 0 is the target of tag 5; room 1 a 3D floor whose master carries tag 9.
	const auto withFloor = [](RoomSpec maker) {
		// Designated initialisers must keep RoomSpec's member order to compile; members left out
		// take their defaults.
		return SpecialRooms({RoomSpec{.tag = 5},
			RoomSpec{.tag = 7, .floor = 32, .ceiling = 64, .special = 100, .args = {5}, .linetag = 9}, maker});
	};
	std::vector<std::string> seeds;
	// One argument list serves all of these, its first value being room 0's tag. The span from 16
	// to 48 overlaps room 1's 32 to 64 between 32 and 48.
	for (int special : {100, 120, 150, 160, 170, 190, 200, 202, 220, 223, 250, 251, 254, 257, 258, 259, 260})
		seeds.push_back(
			withFloor(RoomSpec{.floor = 16, .ceiling = 48, .special = special, .args = {5, 128, 1, 7, 15, 3, 3}})
				.text.Text());
	// Here each special has its own arguments: a leading 5 is room 0's tag, a leading 9 the tag on
	// room 1's line.
	const std::vector<RoomSpec> makers = {
		RoomSpec{.special = 7, .args = {5, 2}},
		RoomSpec{.special = 8, .args = {5}},
		RoomSpec{.special = 10, .args = {5}},
		RoomSpec{.special = 52, .args = {2, 1}},
		RoomSpec{.special = 60, .args = {5, 4}},
		RoomSpec{.special = 61, .args = {5, 1}},
		RoomSpec{.special = 63, .args = {5}},
		RoomSpec{.special = 64, .args = {0, 7, 10, 20, 30}},
		RoomSpec{.special = 65, .args = {5, 2, -100}},
		RoomSpec{.special = 70, .args = {9, 4, 200, 1}},
		RoomSpec{.special = 71, .args = {9, 16, 7}},
		RoomSpec{.special = 72, .args = {9, 8, 4, 10}, .stringarg0 = "sfx_pop"},
		RoomSpec{.special = 73, .args = {9, 1}},
		RoomSpec{.special = 74, .args = {9, 9, 15, 300}},
		RoomSpec{.special = 75, .args = {9, -3, 4}},
		RoomSpec{.special = 76, .args = {9, 150}},
		RoomSpec{.special = 30, .args = {1, 2, 90, 8}},
		RoomSpec{.special = 31, .args = {1, 7, 16, 45}},
		RoomSpec{.special = 32, .args = {1, 0, 0, 5, 3}},
		RoomSpec{.special = 80, .args = {0, 0}},
		RoomSpec{.special = 449, .args = {-1, 0}},
		RoomSpec{.special = 600, .args = {5, 1}},
		RoomSpec{.special = 602, .args = {5, 35, 100, 0, 200}},
		RoomSpec{.special = 604, .args = {5, 4, 8, 100, 3, 50}},
		RoomSpec{.special = 606, .args = {5, 7}},
		RoomSpec{.special = 2004, .args = {5, 3, 7, 270}},
	};
	for (const RoomSpec &maker : makers)
		seeds.push_back(withFloor(maker).text.Text());
	// Names follow list order: the 17 specials give seed0 to seed16 and the 26 makers seed17 to
	// seed42, so an entry added in the middle renames those after it.
	for (std::size_t i = 0; i < seeds.size(); i++)
		std::ofstream(folder / ("seed" + std::to_string(i) + ".txt"), std::ios::binary) << seeds[i];
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}
