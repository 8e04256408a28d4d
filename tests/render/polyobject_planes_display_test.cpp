// A polyobject's bottom plane as a player meets it: the real program hosts a
// tutorial level given as an add-on ("-file", the map alone: its polyobject's
// anchor and spawn spot are built-in types), a corridor of five rooms with a
// slab polyobject hanging above the kart's view in the last one. The window,
// read back through the X server, shows the slab's green bottom flat over the
// horizon, just below its blue near face and nowhere above that face.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fixtures/level_builder.h"
#include "fixtures/picture_builder.h"
#include "fixtures/polyobj_view_map.h"
#include "game/game_process.h"
#include "game/x_session.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_render_polyobject_planes_display_test
{

namespace
{

using namespace std::chrono_literals;
using yrvo::fixtures::Bytes;

constexpr int kRooms = 5;

// The rooms grey (walls, floors, ceilings at 320), lit at 255; the slab 96 units square, from 160 to 192, in the
// last room: its bottom green, its sides blue (a texture as tall as the slab). The kart starts in room 3 facing east.
std::string WriteLevel(const TempDir &folder)
{
	yrvo::fixtures::PolyBeyondDividers slab;
	slab.rooms = kRooms;
	slab.size = 96;
	slab.floor = 160;
	slab.ceiling = 192;
	slab.floorflat = "POLYBOT";
	slab.ceilingflat = "GREYWALL";
	slab.sidetexture = "POLYSIDE";
	yrvo::fixtures::RoomMap map = slab.Build();
	TextmapWriter &text = map.text;
	const auto quoted = [](const char *name) { return std::string("\"") + name + "\""; };
	for (std::size_t room = 0; room < kRooms; room++)
		text.Set("sector", room, "heightceiling", "320")
			.Set("sector", room, "lightlevel", "255")
			.Set("sector", room, "texturefloor", quoted("GREYWALL"))
			.Set("sector", room, "textureceiling", quoted("GREYWALL"));
	const auto thing = [&](int type, int x, int y, int id) {
		TextmapWriter::Fields fields = {{"type", std::to_string(type)}, {"x", std::to_string(x)},
			{"y", std::to_string(y)}, {"angle", "0"}};
		if (id)
			fields.push_back({"id", std::to_string(id)});
		text.Block("thing", fields);
	};
	thing(1, 3 * 128 + 16, slab.CentreY(), 0);
	constexpr int kSpawnSpot = 761, kAnchor = 760;
	thing(kSpawnSpot, slab.CentreX(), slab.CentreY(), 1);
	thing(kAnchor, slab.CentreX(), slab.CentreY(), 1);

	yrvo::fixtures::LevelPk3 level;
	level.map = "POLY01";
	level.extras = false;
	level.headerkeys = "TYPEOFLEVEL = Tutorial\n";
	level.text = text;
	level.nodes = map.nodes;
	level.files.push_back({"Textures/WALL.png", yrvo::fixtures::SolidPng(64, 64, 128, 128, 128)});
	level.files.push_back({"Textures/GREYWALL.png", yrvo::fixtures::SolidPng(64, 64, 128, 128, 128)});
	level.files.push_back({"Textures/POLYBOT.png", yrvo::fixtures::SolidPng(64, 64, 40, 200, 40)});
	level.files.push_back({"Textures/POLYSIDE.png", yrvo::fixtures::SolidPng(64, 32, 30, 30, 200)});
	const std::string path = folder.file("slab.pk3");
	yrvo::fixtures::WriteBytes(path, level.Build());
	return path;
}

bool Green(const uint8_t *p)
{
	return p[1] > p[0] + 60 && p[1] > p[2] + 60;
}

bool Blue(const uint8_t *p)
{
	return p[2] > p[0] + 80 && p[2] > p[1] + 80;
}

struct SlabPixels
{
	int green = 0;     // pixels of the bottom flat in the upper half
	int misplaced = 0; // of them, those not below the blue near face of their column
	int columns = 0;   // columns that show it
};

// The upper half of the window (the kart and the floor stay below it), column by column.
SlabPixels ReadSlab(const RgbFrame &frame)
{
	SlabPixels slab;
	for (int x = 0; x < frame.width; x++)
	{
		int face = -1; // the lowest blue row
		for (int y = 0; y < frame.height / 2; y++)
			if (Blue(frame.at(x, y)))
				face = y;
		bool shown = false;
		for (int y = 0; y < frame.height / 2; y++)
			if (Green(frame.at(x, y)))
			{
				shown = true;
				slab.green++;
				slab.misplaced += face < 0 || y <= face;
			}
		slab.columns += shown;
	}
	return slab;
}

// The level shows, its title card gone: the slab's bottom in the upper half, a few rows of it in each column.
bool SlabInView(const RgbFrame &frame)
{
	const SlabPixels slab = ReadSlab(frame);
	return !TitleCardShown(frame) && slab.columns > frame.width / 20 && slab.green > 4 * slab.columns;
}

TEST(ThePlayerMeetsTheGame, AHangingPolyobjectShowsItsBottomBetweenItsFacesOnly)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	GameProcess game(WindowedGame(home,
		{"-server", "-gametype", "Tutorial", "-file", WriteLevel(home), "-warp", "POLY01", "+showhud", "No"}));
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();

	const Watch seen = WatchWindow(x, window, game, Scaled(30s), SlabInView);
	KeepFrameIn(YRVO_PLAYTEST_DIR, seen.frame, "polyobject-bottom.png");
	ASSERT_TRUE(seen.found) << "the slab's bottom never showed (see " << YRVO_PLAYTEST_DIR
							<< "/polyobject-bottom.png)\n"
							<< game.output();
	const SlabPixels slab = ReadSlab(seen.frame);
	EXPECT_LE(slab.misplaced, slab.green / 50)
		<< "the bottom reaches up over its near face: " << slab.misplaced << " of " << slab.green << " pixels";
	x.Close(window);
	EXPECT_TRUE(game.WaitForExit(Scaled(20s))) << "closing the window did not end the program";
}

} // namespace

} // namespace unity_render_polyobject_planes_display_test
