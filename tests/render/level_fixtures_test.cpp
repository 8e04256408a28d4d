// Fixture levels drawn from the player's eyes and compared with reference
// images: a closed door, sectors that differ only in light, sky on both sides
// of a line, the pegging flags, a sloped floor and a skybox at two scales.
// Each picture also gets a check that holds without a reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "info/info.h"
#include "render/level_view.h"
#include "render/r_portal.h"
#include "resources/p_mapheader.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "support/engine_states.h"

namespace unity_render_level_fixtures_test
{

namespace
{
using namespace yrvo::test::levelview;
using yrvo::fixtures::RoomRow;

// The front side of a divider of a row of rooms: every divider before it
// has two sides.
std::size_t FrontSide(const RoomRow &row, int room)
{
	return static_cast<std::size_t>(row.Divider(room) + room);
}

// Whether some pixel shows the band of a patterned picture (its index and the
// five above it).
bool Shows(const std::vector<uint8_t> &screen, uint8_t band)
{
	return std::any_of(screen.begin(), screen.end(), [band](uint8_t p) { return p >= band && p <= band + 5; });
}

class LevelFixtures : public LevelView
{
protected:
	// The level's planes sloped as its specials ask.
	void LoadSloped(const RoomMap &map)
	{
		Load(map);
		yrvo::test::Captured([] { P_SpawnSlopes(false); });
	}

	// A frame after a check that every pixel was drawn.
	std::vector<uint8_t> Whole()
	{
		std::vector<uint8_t> screen = Frame();
		EXPECT_EQ(std::count(screen.begin(), screen.end(), kGuard), 0) << "every pixel drawn";
		return screen;
	}

	testing::AssertionResult Matches(const std::string &name, const std::vector<uint8_t> &screen)
	{
		return MatchesReference(name, screen.data(), vid.width, vid.height, vid.width);
	}
};

// Three rooms in a row: the middle one a door whose ceiling stands at
// doorceiling, the far one raised by a step the door hides when closed.
RoomMap DoorRow(int doorceiling)
{
	RoomRow row = yrvo::fixtures::MakeRoomRow(3);
	TextmapWriter &text = row.map.text;
	text.Set("sector", 1, "heightceiling", std::to_string(doorceiling));
	text.Set("sector", 2, "heightfloor", "24");
	text.Set("sidedef", FrontSide(row, 0), "texturetop", TextmapWriter::Quote("WALL"));
	text.Set("sidedef", FrontSide(row, 1), "texturebottom", TextmapWriter::Quote("STEP"));
	return row.map;
}

TEST_F(LevelFixtures, AClosedDoorHidesWhatLiesBehindIt)
{
	Start(true, true);
	Load(DoorRow(128));
	Stand(40, 64, 41, 0);
	EXPECT_TRUE(Shows(Whole(), kStep)) << "the open door shows the step beyond";

	Load(DoorRow(0));
	Stand(40, 64, 41, 0);
	const std::vector<uint8_t> closed = Whole();
	EXPECT_FALSE(Shows(closed, kStep));
	int32_t count = 0;
	const cliprange_t *ranges = R_SolidSegs(&count);
	ASSERT_EQ(count, 1) << "the closed door clips the whole view";
	EXPECT_EQ(ranges[0].first, -0x7FFFFFFF);
	EXPECT_TRUE(Matches("level_closed_door", closed));
}

TEST_F(LevelFixtures, TheWorkerPoolOneThreadAndImmediateTasksDrawTheSameFrames)
{
	Start(true, false);
	Load(DoorRow(128));
	Stand(40, 64, 41, ANGLE_45 / 4);
	CV_Set(&cv_parallelsoftware, "Off");
	const std::vector<uint8_t> alone = Whole();

	CV_Set(&cv_parallelsoftware, "On");
	CommandLine({});
	I_ThreadPoolInit();
	ASSERT_TRUE(yrvo::g_main_threadpool);
	ASSERT_FALSE(yrvo::g_main_threadpool->immediate());
	for (int pass = 0; pass < 3; pass++)
		EXPECT_EQ(Frame(), alone) << "pass " << pass;
	I_ThreadPoolShutdown();

	CommandLine({"-singlethreaded"});
	I_ThreadPoolInit();
	ASSERT_TRUE(yrvo::g_main_threadpool->immediate());
	EXPECT_EQ(Frame(), alone);
}

// Two rooms of the same heights and flats, lit 224 and light.
RoomMap LitRooms(int light)
{
	RoomRow row = yrvo::fixtures::MakeRoomRow(2);
	row.map.text.Set("sector", 0, "lightlevel", "224").Set("sector", 1, "lightlevel", std::to_string(light));
	return row.map;
}

TEST_F(LevelFixtures, SectorsDifferingOnlyInLightDrawNoWallBetweenThem)
{
	Start(true, true);
	Load(LitRooms(224));
	Stand(16, 40, 41, ANGLE_45 / 4);
	const std::vector<uint8_t> even = Whole();
	Load(LitRooms(96));
	Stand(16, 40, 41, ANGLE_45 / 4);
	EXPECT_EQ(Whole(), even) << "with identity light the divider leaves no trace";
}

TEST_F(LevelFixtures, SectorsDifferingOnlyInLightAreLitApart)
{
	Start(true, false);
	Load(LitRooms(224));
	Stand(16, 40, 41, ANGLE_45 / 4);
	const std::vector<uint8_t> lit = Whole();
	Load(LitRooms(96));
	Stand(16, 40, 41, ANGLE_45 / 4);
	const std::vector<uint8_t> dim = Whole();
	EXPECT_NE(dim, lit) << "the far room is darker";
	EXPECT_TRUE(Matches("level_light_only", dim));
}

// Two rooms whose ceilings are both sky, the east one lower and raised by a step.
RoomMap SkyRooms()
{
	RoomRow row = yrvo::fixtures::MakeRoomRow(2);
	TextmapWriter &text = row.map.text;
	text.Set("sector", 1, "heightfloor", "24").Set("sector", 1, "heightceiling", "96");
	for (std::size_t sector : {0u, 1u})
		text.Set("sector", sector, "textureceiling", TextmapWriter::Quote("F_SKY1"));
	text.Set("sidedef", FrontSide(row, 0), "texturebottom", TextmapWriter::Quote("STEP"))
		.Set("sidedef", FrontSide(row, 0), "texturetop", TextmapWriter::Quote("STEP"));
	return row.map;
}

TEST_F(LevelFixtures, SkyOnBothSidesOfALine)
{
	Start(true, true);
	Load(SkyRooms());
	Stand(16, 40, 41, ANGLE_45 / 4);
	const std::vector<uint8_t> screen = Whole();
	// The divider's upper STEP wall would stand above the horizon: none is drawn.
	const std::vector<uint8_t> above(screen.begin(), screen.begin() + centery * vid.width);
	EXPECT_FALSE(Shows(above, kStep));
	EXPECT_TRUE(Shows(above, kSky));
	const std::vector<uint8_t> below(screen.begin() + (centery + 1) * vid.width, screen.end());
	EXPECT_TRUE(Shows(below, kStep)) << "the lower wall is drawn";
	EXPECT_TRUE(Matches("level_sky_both_sides", screen));
}

// Two rooms with the east one raised by 24 and its ceiling lowered to 100: the
// divider's upper and lower walls show a STEP picture 32 rows tall, so either
// pegging moves its rows.
RoomMap PeggedRooms(const char *flag)
{
	RoomRow row = yrvo::fixtures::MakeRoomRow(2);
	TextmapWriter &text = row.map.text;
	text.Set("sector", 1, "heightfloor", "24").Set("sector", 1, "heightceiling", "100");
	text.Set("sidedef", FrontSide(row, 0), "texturebottom", TextmapWriter::Quote("STEP"))
		.Set("sidedef", FrontSide(row, 0), "texturetop", TextmapWriter::Quote("STEP"));
	if (flag)
		text.Set("linedef", static_cast<std::size_t>(row.Divider(0)), flag, "true");
	return row.map;
}

TEST_F(LevelFixtures, PeggingFlagsMoveTheirWallsPicture)
{
	const struct
	{
		const char *flag;
		const char *reference;
	} cases[] = {
		{nullptr, "level_pegging_none"},
		{"dontpegtop", "level_pegging_top"},
		{"dontpegbottom", "level_pegging_bottom"},
	};
	Start(true, false);
	std::vector<std::vector<uint8_t>> screens_seen;
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.reference);
		Load(PeggedRooms(c.flag));
		Stand(16, 64, 41, 0);
		screens_seen.push_back(Whole());
		EXPECT_TRUE(Matches(c.reference, screens_seen.back()));
	}
	EXPECT_NE(screens_seen[1], screens_seen[0]) << "upper wall unpegged";
	EXPECT_NE(screens_seen[2], screens_seen[0]) << "lower wall unpegged";
	EXPECT_NE(screens_seen[2], screens_seen[1]);
}

TEST_F(LevelFixtures, ASlopedFloorRisesToItsNeighbour)
{
	RoomRow row = yrvo::fixtures::MakeRoomRow(2);
	row.map.text.Set("sector", 1, "heightfloor", "64");
	row.map.text.Set("linedef", static_cast<std::size_t>(row.Divider(0)), "special", "700")
		.Set("linedef", static_cast<std::size_t>(row.Divider(0)), "arg0", "1");
	Start(true, false);
	LoadSloped(row.map);
	ASSERT_NE(sectors[0].f_slope, nullptr);
	Stand(8, 40, 80, ANGLE_45 / 4);
	const std::vector<uint8_t> sloped = Whole();
	EXPECT_TRUE(Matches("level_sloped_floor", sloped));

	// The same rooms unsloped look otherwise.
	Load(row.map);
	ASSERT_EQ(sectors[0].f_slope, nullptr);
	Stand(8, 40, 80, ANGLE_45 / 4);
	EXPECT_NE(Frame(), sloped);
}

// The eye stands at the player's eye height (which the view bob moves), not at the object's view height above its
// feet; the view is attached to the player's object.
TEST_F(LevelFixtures, TheEyeStandsAtThePlayersEyeHeight)
{
	Start(true, true);
	Load(DoorRow(128));
	Stand(40, 64, 80, 0);
	const std::vector<uint8_t> high = Whole();
	Stand(40, 64, 41, 0);
	EXPECT_EQ(r_viewmobj, players[0].mo);
	EXPECT_NE(Whole(), high);
	players[0].viewz = 80 * FRACUNIT;
	R_SetupFrame(0);
	*oldview = *newview;
	EXPECT_EQ(Whole(), high) << "the eye height decides, not the view height";
}

// Room 0 under a low sky; room 1, apart from it, holds the skybox's view point.
class SkyboxView : public LevelFixtures
{
protected:
	void Open(int16_t scale)
	{
		Start(true, true);
		RoomMap map = yrvo::fixtures::SpecialRooms(
			{yrvo::fixtures::RoomSpec{.ceiling = 48}, yrvo::fixtures::RoomSpec{}});
		map.text.Set("sector", 0, "textureceiling", TextmapWriter::Quote("F_SKY1"));
		map.text.Set("sector", 1, "heightfloor", "-64").Set("sector", 1, "texturefloor", TextmapWriter::Quote("CEIL1"));
		Load(map);
		P_AllocMapHeader(0);
		yrvo::test::UseGameMap(1); // the level flow's current map, without loading one
		mapheaderinfo[0]->skybox_scalex = mapheaderinfo[0]->skybox_scaley = mapheaderinfo[0]->skybox_scalez = scale;
		viewpoint_ = Point(200, 64);
		centre_ = Point(64, 64);
	}

	// A point of the level that is never drawn.
	static mobj_t *Point(int32_t x, int32_t y)
	{
		mobj_t *mo = P_SpawnMobj(x * FRACUNIT, y * FRACUNIT, 0, MT_THOK);
		mo->renderflags = 10u << 28; // fully transparent
		return mo;
	}

	// The frame with player 1 at x, 64 looking east, seeing the skybox with or
	// without its centre point.
	std::vector<uint8_t> From(int32_t x, bool centred)
	{
		P_SwitchSkybox(2, &players[0], viewpoint_, centred ? centre_ : nullptr);
		Stand(x, 64, 30, 0);
		return Whole();
	}

	void TearDown() override
	{
		P_SwitchSkybox(2, &players[0], nullptr, nullptr);
		LevelFixtures::TearDown();
	}

	mobj_t *viewpoint_ = nullptr, *centre_ = nullptr;
};

TEST_F(SkyboxView, ScaleZeroHoldsTheSkyboxStill)
{
	Open(0);
	const std::vector<uint8_t> screen = From(56, true);
	EXPECT_FALSE(Shows(screen, kSky)) << "the skybox covers the sky";
	EXPECT_EQ(g_renderstats.skyboxportals, 1);
	// The sky plane the window replaced leaves no covered rows behind for the
	// record's next use: the next frame is the same.
	EXPECT_EQ(From(56, true), screen) << "a repeated frame";
	EXPECT_EQ(From(56, false), screen) << "no shift, no height: the centre point changes nothing";
	EXPECT_TRUE(Matches("level_skybox_scale_0", screen));

	CV_Set(&cv_skybox, "Off");
	const std::vector<uint8_t> plain = From(56, true);
	CV_Set(&cv_skybox, cv_skybox.defaultvalue);
	EXPECT_TRUE(Shows(plain, kSky)) << "without the skybox the sky shows";
}

TEST_F(SkyboxView, ANegativeScaleMovesTheSkyboxViewFasterThanThePlayer)
{
	Open(-2);
	// 4 units west of the centre and 30 up: the skybox is seen from 8 units
	// west of its view point (half the ceiling's checker) and 60 units above it.
	const std::vector<uint8_t> screen = From(60, true);
	EXPECT_FALSE(Shows(screen, kSky));
	EXPECT_NE(From(60, false), screen) << "without the centre point no shift";
	EXPECT_TRUE(Matches("level_skybox_scale_minus_2", screen));
}

} // namespace

} // namespace unity_render_level_fixtures_test
