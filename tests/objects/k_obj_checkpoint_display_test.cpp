// A checkpoint gate as a player meets it: the real program hosts a tutorial level given as an add-on ("-file"), a
// corridor running east from the start through a gate whose posts face north, then over a ledge into a pit. The
// player holds accelerate (a key through the X server); the kart crosses the gate and falls, and once it comes back
// the window shows the view from the gate's midpoint along the gate's facing: the north wall by the gate, green (blue
// elsewhere), fills the middle of the picture, and the red south wall shows nowhere there. Driving east, the middle
// showed the corridor ahead.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fixtures/level_builder.h"
#include "fixtures/node_writer.h"
#include "fixtures/picture_builder.h"
#include "game/game_process.h"
#include "game/x_session.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_objects_k_obj_checkpoint_display_test
{

namespace
{

using namespace std::chrono_literals;
using yrvo::fixtures::Bytes;

// Eight rooms of 128 units along x, bright, with ceilings at 256: the start in room 0 facing east, the gate across
// room 2 at x 320 (posts at y 20 and 108, facing north, ID 1), rooms 5 and 6 a pit 512 units deep. The north walls
// of rooms 1 to 3, by the gate, are green, the other north walls, the end walls and the ledges blue; every south wall
// is red.
std::string WriteCourse(const TempDir &folder)
{
	constexpr int kRooms = 8;
	yrvo::fixtures::LevelPk3 level;
	level.map = "GATE01";
	level.extras = false;
	level.headerkeys = "TYPEOFLEVEL = Tutorial\n";
	const yrvo::fixtures::RoomRow row = yrvo::fixtures::MakeRoomRow(kRooms);
	level.text = row.map.text;
	level.nodes = row.map.nodes;
	const auto quoted = [](const char *name) { return std::string("\"") + name + "\""; };
	for (int room = 0; room < kRooms; room++)
	{
		level.text.Set("sector", room, "heightceiling", "256").Set("sector", room, "lightlevel", "255");
		// The single-sided walls come first: the west wall's side, then each room's north and south sides.
		level.text.Set("sidedef", yrvo::fixtures::RoomRow::TopWall(room), "texturemiddle",
			quoted(room >= 1 && room <= 3 ? "GREENWAL" : "BLUEWALL"));
		level.text.Set("sidedef", yrvo::fixtures::RoomRow::BottomWall(room), "texturemiddle", quoted("REDWALL"));
	}
	for (int room : {5, 6})
		level.text.Set("sector", room, "heightfloor", "-512").Set("sector", room, "damagetype", quoted("DeathPit"));
	// The ledge's faces down into the pit and up out of it: both sides of the dividers around the pit.
	const int first_divider_side = 1 + 2 * kRooms;
	for (int divider : {4, 6})
		for (int side : {0, 1})
			level.text.Set("sidedef", first_divider_side + 2 * divider + side, "texturebottom", quoted("BLUEWALL"));
	// The west and east walls, the first and the last single-sided side.
	level.text.Set("sidedef", 0, "texturemiddle", quoted("BLUEWALL"));
	level.text.Set("sidedef", first_divider_side + 2 * (kRooms - 1), "texturemiddle", quoted("BLUEWALL"));
	const auto thing = [&](int type, int x, int y, int angle, int arg0 = 0) {
		level.text.Block("thing",
			{{"type", std::to_string(type)}, {"x", std::to_string(x)}, {"y", std::to_string(y)},
				{"angle", std::to_string(angle)}, {"arg0", std::to_string(arg0)}});
	};
	thing(1, 64, 64, 0);
	constexpr int kCheckpointPost = 2030;
	thing(kCheckpointPost, 320, 20, 90, 1);
	thing(kCheckpointPost, 320, 108, 90, 1);
	level.files.push_back({"Textures/GREENWAL.png", yrvo::fixtures::SolidPng(64, 64, 40, 200, 40)});
	level.files.push_back({"Textures/REDWALL.png", yrvo::fixtures::SolidPng(64, 64, 200, 30, 30)});
	level.files.push_back({"Textures/BLUEWALL.png", yrvo::fixtures::SolidPng(64, 64, 30, 30, 200)});
	const std::string path = folder.file("gate.pk3");
	yrvo::fixtures::WriteBytes(path, level.Build());
	return path;
}

bool Green(const uint8_t *p)
{
	return p[1] > p[0] + 60 && p[1] > p[2] + 60;
}
bool Red(const uint8_t *p)
{
	return p[0] > p[1] + 80 && p[0] > p[2] + 80;
}

bool Blue(const uint8_t *p)
{
	return p[2] > p[0] + 80 && p[2] > p[1] + 80;
}
bool NorthWall(const uint8_t *p)
{
	return Green(p) || Blue(p);
}

// The share of a part of the picture (in twentieths of its width and height) in the colour.
double Share(const RgbFrame &frame, int left, int top, int right, int bottom, bool (*colour)(const uint8_t *))
{
	int count = 0, total = 0;
	for (int y = frame.height * top / 20; y < frame.height * bottom / 20; y++)
		for (int x = frame.width * left / 20; x < frame.width * right / 20; x++, total++)
			count += colour(frame.at(x, y));
	return total ? static_cast<double>(count) / total : 0.0;
}

// The share of the picture's middle (above the kart, below the clock, inside the view's width however the window
// frames it) in the colour.
double MiddleShare(const RgbFrame &frame, bool (*colour)(const uint8_t *))
{
	return Share(frame, 7, 3, 13, 9, colour);
}

// Looking east down the corridor: in the middle rows the north walls show on the left and the south wall on the
// right.
bool DownTheCorridor(const RgbFrame &frame)
{
	const double left = Share(frame, 0, 7, 10, 10, NorthWall), right = Share(frame, 10, 7, 20, 10, Red);
	return left > 0.1 && right > 0.1 && Share(frame, 0, 7, 10, 10, Red) < left / 4 &&
		Share(frame, 10, 7, 20, 10, NorthWall) < right / 4;
}

// Facing the north wall from the gate's midpoint, 64 units off, it fills most of the middle.
constexpr double kFacingWall = 0.6;
// Facing north, none of the south wall shows in the middle.
constexpr double kNoOtherWall = 0.02;

// The view from the gate's midpoint facing north: the green wall by the gate fills the middle on both sides of the
// centre (so the view stands near x 320, not by the blue walls of rooms 0 and 4), and no red shows there.
bool FacingTheGatesWall(const RgbFrame &frame)
{
	return Share(frame, 7, 3, 10, 9, Green) >= kFacingWall && Share(frame, 10, 3, 13, 9, Green) >= kFacingWall &&
		MiddleShare(frame, Red) <= kNoOtherWall;
}

TEST(ThePlayerMeetsTheGame, AKartThatFallsInAPitComesBackAtTheGateItCrossedFacingTheGatesWay)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	GameProcess game(
		WindowedGame(home, {"-server", "-gametype", "Tutorial", "-file", WriteCourse(home), "-warp", "GATE01"}));
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	x.Focus(window);

	// The kart's view down the corridor once the level shows: north walls on the left, the south wall on the right.
	const Watch corridor = WatchWindow(x, window, game, Scaled(30s), DownTheCorridor);
	KeepFrameIn(YRVO_PLAYTEST_DIR, corridor.frame, "gate-start.png");
	ASSERT_TRUE(corridor.found) << "no view down the corridor (see " << YRVO_PLAYTEST_DIR << "/gate-start.png)\n"
								<< game.output();
	ASSERT_LT(MiddleShare(corridor.frame, Green), kFacingWall);

	// Accelerate held: through the gate, into the pit, and back at the gate looking north.
	x.KeyDown("a");
	const Watch back = WatchWindow(x, window, game, Scaled(30s),
		[](const RgbFrame &frame) { return FacingTheGatesWall(frame); });
	x.KeyUp("a");
	KeepFrameIn(YRVO_PLAYTEST_DIR, back.frame, "gate-respawn.png");
	EXPECT_TRUE(back.found) << "the view never came back facing the gate's way: " << MiddleShare(back.frame, Green)
							<< " green, " << MiddleShare(back.frame, Red) << " red (see " << YRVO_PLAYTEST_DIR
							<< "/gate-respawn.png)\n"
							<< game.output();
	x.Close(window);
	EXPECT_TRUE(game.WaitForExit(Scaled(20s))) << "closing the window did not end the program";
}

} // namespace

} // namespace unity_objects_k_obj_checkpoint_display_test
