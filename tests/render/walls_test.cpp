// The player view of small fixture levels: walls, steps, planes and sky drawn
// through the BSP walk and the wall code, compared with reference images, and
// checked for what must hold without one (only the indices the level can
// show, nothing written outside the view, the same screen on any thread).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/thread_pool.h"
#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "game/d_main.h"
#include "game/g_build_ticcmd.h"
#include "game/g_game.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "render/r_bsp.h"
#include "render/r_data.h"
#include "render/r_draw.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "render/r_plane.h"
#include "render/r_segs.h"
#include "render/r_sky.h"
#include "render/reference_image.h"
#include "resources/r_textures.h"
#include "screen/screen_test_util.h"
#include "world/p_setup.h"

#include "render/level_view.h"

namespace unity_render_walls_test
{

namespace
{
using namespace yrvo::test::levelview;

// Two rooms side by side, the east one raised by a step with a lower texture
// and a lower ceiling with an upper one.
RoomMap StepRooms(const std::string &ceiling = "CEIL1", const std::string &floor = "FLOOR1")
{
	yrvo::fixtures::RoomRow row = yrvo::fixtures::MakeRoomRow(2);
	TextmapWriter &text = row.map.text;
	text.Set("sector", 1, "heightfloor", "24").Set("sector", 1, "heightceiling", "96");
	for (int sector = 0; sector < 2; sector++)
		text.Set("sector", static_cast<std::size_t>(sector), "textureceiling", TextmapWriter::Quote(ceiling))
			.Set("sector", static_cast<std::size_t>(sector), "texturefloor", TextmapWriter::Quote(floor));
	// The divider's front side faces the west room.
	const std::size_t divider = static_cast<std::size_t>(row.Divider(0));
	// Every line before it is one-sided: its front side has the line's number.
	const std::size_t side = divider;
	text.Set("sidedef", side, "texturebottom", TextmapWriter::Quote("STEP"))
		.Set("sidedef", side, "texturetop", TextmapWriter::Quote("STEP"));
	return row.map;
}

TEST_F(LevelView, ARoomWithoutNodesDrawsItsWallsFloorAndCeiling)
{
	Start(true, false);
	Load(OneRoom());
	Stand(20, 64, 40, 0);
	const std::vector<uint8_t> screen = Frame();
	EXPECT_EQ(std::count(screen.begin(), screen.end(), kGuard), 0) << "every pixel drawn";
	EXPECT_TRUE(MatchesReference("walls_nodeless_room", screen.data(), vid.width, vid.height, vid.width));
	EXPECT_GT(ds_p, 0u);
}

struct SizeCase
{
	int32_t mode;
	const char *reference;
};

class StepAtSize : public LevelView, public testing::WithParamInterface<SizeCase>
{
};

TEST_P(StepAtSize, TwoRoomsJoinedByAStep)
{
	Start(true, false, GetParam().mode);
	Load(StepRooms());
	Stand(16, 40, 41, ANGLE_45 / 4);
	const std::vector<uint8_t> screen = Frame();
	EXPECT_EQ(std::count(screen.begin(), screen.end(), kGuard), 0);
	EXPECT_TRUE(MatchesReference(GetParam().reference, screen.data(), vid.width, vid.height, vid.width));
}

INSTANTIATE_TEST_SUITE_P(Sizes, StepAtSize,
	testing::Values(SizeCase{kMode320x200, "walls_step_320"}, SizeCase{kMode640x400, "walls_step_640"}));

TEST_F(LevelView, IdentityLightAndUniformPicturesGiveOnlyTheirIndices)
{
	Start(false, true);
	Load(StepRooms());
	Stand(16, 40, 41, ANGLE_45 / 4);
	const std::vector<uint8_t> screen = Frame();
	const std::set<uint8_t> seen(screen.begin(), screen.end());
	EXPECT_EQ(seen, (std::set<uint8_t>{kFloor, kCeiling, kWall, kStep}));
}

TEST_F(LevelView, SkyOnBothSidesOfALineDrawsNoUpperWall)
{
	Start(false, true);
	Load(StepRooms("F_SKY1"));
	Stand(16, 40, 41, ANGLE_45 / 4);
	const std::vector<uint8_t> screen = Frame();
	const std::set<uint8_t> seen(screen.begin(), screen.end());
	EXPECT_EQ(seen, (std::set<uint8_t>{kFloor, kWall, kStep, kSky})) << "no ceiling flat under the sky";
	// Above the middle of the view the east room's sky shows, below it its raised floor.
	const std::size_t middle = static_cast<std::size_t>(vid.width / 2);
	EXPECT_EQ(screen[static_cast<std::size_t>(vid.height / 4) * vid.width + middle], kSky);
	EXPECT_EQ(screen[static_cast<std::size_t>(vid.height - 1) * vid.width + middle], kFloor);
}

TEST_F(LevelView, OneThreadAndThePoolDrawTheSameScreenEveryTime)
{
	Start(true, false);
	Load(StepRooms());
	Stand(16, 40, 41, ANGLE_45 / 4);
	CV_Set(&cv_parallelsoftware, "Off");
	const std::vector<uint8_t> alone = Frame();
	CV_Set(&cv_parallelsoftware, "On");
	EXPECT_EQ(Frame(), alone);
	EXPECT_EQ(Frame(), alone) << "a repeated frame";
}

// The room's west and east walls as a portal pair: looking west shows the room
// again through the east wall, up to "maxportals" passes deep.
RoomMap PortalRoom()
{
	RoomMap map = OneRoom();
	for (std::size_t line : {0u, 2u})
		map.text.Set("linedef", line, "special", "40").Set("linedef", line, "id", "7");
	return map;
}

TEST_F(LevelView, PortalLinesShowTheLevelThroughTheirPartnerUpToMaxportals)
{
	Start(true, false);
	Load(PortalRoom());
	Stand(100, 64, 40, ANGLE_180);
	CV_Set(&cv_maxportals, "0");
	const std::vector<uint8_t> walls = Frame();
	Load(OneRoom());
	Stand(100, 64, 40, ANGLE_180);
	EXPECT_EQ(Frame(), walls) << "no portal: portal lines are walls";

	Load(PortalRoom());
	Stand(100, 64, 40, ANGLE_180);
	CV_Set(&cv_maxportals, "2");
	const std::vector<uint8_t> through = Frame();
	EXPECT_NE(through, walls);
	EXPECT_EQ(std::count(through.begin(), through.end(), kGuard), 0);
	EXPECT_TRUE(MatchesReference("walls_portal_room", through.data(), vid.width, vid.height, vid.width));
	CV_Set(&cv_maxportals, cv_maxportals.defaultvalue);
}

TEST_F(LevelView, ClipSegsCoverEveryColumnOfAClosedRoom)
{
	Start(true, false);
	Load(OneRoom());
	Stand(64, 64, 40, ANGLE_90);
	Frame();
	int32_t count = 0;
	const cliprange_t *ranges = R_SolidSegs(&count);
	ASSERT_EQ(count, 1) << "the walls and both sentinels merged into one range";
	EXPECT_EQ(ranges[0].first, -0x7FFFFFFF);
	EXPECT_EQ(ranges[0].last, 0x7FFFFFFF);
}

} // namespace

} // namespace unity_render_walls_test
