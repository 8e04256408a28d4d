// Writes the seed corpus of the slopes target into the folder given: fixture
// maps with every kind of slope source.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "fixtures/node_writer.h"
#include "seed_main.h"

// Builds five small maps as text, each edited in memory from a fixture, then writes them out
// together. The two lambdas change the row they are given in place, and a map becomes a seed only
// when its text is pushed, so an edit made after that would not reach the file.
void WriteSeeds(const std::filesystem::path &folder)
{
	using yrvo::fixtures::MakeRoomRow;
	using yrvo::fixtures::RoomRow;

	// Only the arguments given are written, numbered from zero: {1, 2, 6} becomes arg0 = 1, arg1 =
	// 2 and arg2 = 6, with no arg3.
	const auto special = [](RoomRow &row, int line, int number, std::vector<int> args) {
		row.map.text.Set("linedef", line, "special", std::to_string(number));
		for (std::size_t i = 0; i < args.size(); i++)
			row.map.text.Set("linedef", line, "arg" + std::to_string(i), std::to_string(args[i]));
	};
	const auto thing = [](RoomRow &row, int type, int x, int y, int height, int tid, int arg0) {
		row.map.text.Block("thing",
			{{"type", std::to_string(type)}, {"x", std::to_string(x)}, {"y", std::to_string(y)},
				{"height", std::to_string(height)}, {"id", std::to_string(tid)}, {"thingarg0", std::to_string(arg0)}});
	};

	std::vector<std::string> seeds;
	auto triangle = yrvo::fixtures::TriangleRoom();
	triangle.text.Set("vertex", 1, "zfloor", "64").Set("vertex", 2, "zceiling", "96");
	seeds.push_back(triangle.text.Text());

	RoomRow line = MakeRoomRow(3);
	line.map.text.Set("sector", 1, "heightfloor", "64").Set("sector", 2, "id", "5");
	special(line, line.Divider(0), 700, {1, 2, 6});
	special(line, line.Divider(1), 720, {5, 5, 0, 0, 15});
	seeds.push_back(line.map.text.Text());

	RoomRow vertices = MakeRoomRow(2);
	special(vertices, RoomRow::TopWall(0), 704, {0, 1, 2, 3, 2});
	special(vertices, RoomRow::TopWall(1), 799, {1});
	vertices.map.text.Set("linedef", RoomRow::TopWall(1), "id", "1");
	// Ids 1, 2 and 3 match arg1 to arg3 of special 704 above; renumber both together.
	thing(vertices, 750, 0, 0, 32, 1, 1);
	thing(vertices, 750, 128, 0, 0, 2, 0);
	thing(vertices, 750, 0, 128, 16, 3, 1);
	seeds.push_back(vertices.map.text.Text());

	RoomRow anchors = MakeRoomRow(1);
	special(anchors, RoomRow::TopWall(0), 777, {1, 8, 0});
	anchors.map.text.Set("sector", 0, "action", "777").Set("sector", 0, "arg0", "2");
	// The three points of each type do not lie on one line, so they fix a single plane: heights 0,
	// 16 and 32 give z = x/8 + y/4.
	for (int type : {777, 778})
	{
		thing(anchors, type, 0, 0, 0, 0, 0);
		thing(anchors, type, 128, 0, 16, 0, 0);
		thing(anchors, type, 0, 128, 32, 0, 0);
	}
	seeds.push_back(anchors.map.text.Text());

	RoomRow equation = MakeRoomRow(1);
	// Read as ax + by + cz + d = 0, these values give z = x, a floor 64 high at x = 64.
	equation.map.text.Set("sector", 0, "floorplane_a", "-1").Set("sector", 0, "floorplane_b", "0");
	equation.map.text.Set("sector", 0, "floorplane_c", "1").Set("sector", 0, "floorplane_d", "0");
	seeds.push_back(equation.map.text.Text());

	for (std::size_t i = 0; i < seeds.size(); i++)
		std::ofstream(folder / ("seed" + std::to_string(i) + ".txt"), std::ios::binary) << seeds[i];
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}
