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

namespace
{

constexpr int32_t kMode320x200 = 17;
constexpr int32_t kMode640x400 = 15;
using yrvo::fixtures::Bytes;
using yrvo::fixtures::IndexedPicture;
using yrvo::fixtures::RoomMap;

// The indices the fixture's pictures use: each surface its own band, so a
// stray pixel names the surface it came from.
constexpr uint8_t kFloor = 100, kCeiling = 120, kWall = 140, kStep = 160, kSky = 180;
constexpr uint8_t kGuard = 0xEE;

Bytes Flat(uint8_t index, bool pattern)
{
	Bytes flat(64 * 64);
	for (std::size_t i = 0; i < flat.size(); i++)
		flat[i] = static_cast<uint8_t>(pattern ? index + ((i % 64) / 8 + (i / 64) / 8) % 2 * 4 : index);
	return flat;
}

Bytes Picture(int32_t width, int32_t height, uint8_t index, bool pattern)
{
	IndexedPicture picture{width, height, 0, 0, {}};
	picture.pixels.resize(static_cast<std::size_t>(width) * height);
	for (int32_t y = 0; y < height; y++)
		for (int32_t x = 0; x < width; x++)
			picture.at(x, y) = static_cast<int16_t>(
				pattern ? index + (x / 16 + y / 16) % 2 * 4 + (y % 16 == 0) : index);
	return yrvo::fixtures::PatchLump(picture);
}

// A COLORMAP of 34 identity rows: every light level shows the texel itself.
Bytes IdentityColormap()
{
	Bytes rows(34 * 256);
	for (std::size_t i = 0; i < rows.size(); i++)
		rows[i] = static_cast<uint8_t>(i % 256);
	return rows;
}

class LevelView : public ScreenTest
{
protected:
	// The base palette and light tables, then the fixture's flats and
	// textures (patterned, or each one index), optionally identity light.
	void Start(bool patterned, bool identity, int32_t mode = kMode320x200)
	{
		UseMode(mode);
		ASSERT_TRUE(LoadBaseArchive("bios"));
		ASSERT_TRUE(LoadBaseArchive("gfx"));
		yrvo::fixtures::WadBuilder wad;
		if (identity)
			wad.Lump("COLORMAP", IdentityColormap());
		wad.Marker("F_START")
			.Lump("FLOOR1", Flat(kFloor, patterned))
			.Lump("CEIL1", Flat(kCeiling, patterned))
			.Marker("F_END")
			.Marker("TX_START")
			.Lump("WALL", Picture(64, 128, kWall, patterned))
			.Lump("STEP", Picture(64, 32, kStep, patterned))
			.Lump("SKYTEX", Picture(256, 128, kSky, patterned))
			.Marker("TX_END");
		ASSERT_NE(AddArchive("walls.wad", wad.Build()), INT16_MAX);
		yrvo::test::Captured([] {
			R_InitTextureData();
			R_Init();
		});
		for (consvar_t &fov : cv_fov)
			CV_Set(&fov, fov.defaultvalue);
		// The views look from the player's eyes; the chase camera is another test's.
		CV_Set(&cv_chasecam[0], "Off");
		R_ExecuteSetViewSize();
		SCR_SetDrawFuncs();
	}

	void Load(const RoomMap &map)
	{
		LoadMap(map);
		P_SetupLevelSky("SKYTEX", true);
	}

	// Player 1 stands at (x, y) with eyes at z, facing angle.
	void Stand(int32_t x, int32_t y, int32_t z, binangle_t angle)
	{
		mo_ = mobj_t{};
		mo_.x = x * FRACUNIT;
		mo_.y = y * FRACUNIT;
		mo_.angle = angle;
		mo_.scale = FRACUNIT;
		mo_.subsector = R_PointInSubsector(mo_.x, mo_.y);
		mo_.player = &players[0];
		players[0].mo = &mo_;
		players[0].viewheight = z * FRACUNIT;
		for (binangle_t &local : localangle)
			local = angle;
		R_SetViewContext(0);
		R_SetupFrame(0);
		*oldview = *newview;
	}

	// The whole screen after the frame's views, the screen first filled with guard bytes.
	std::vector<uint8_t> Frame()
	{
		std::fill_n(screens[0], vid.width * vid.height, kGuard);
		D_RenderLevelViews();
		return {screens[0], screens[0] + vid.width * vid.height};
	}

	void TearDown() override
	{
		players[0].mo = nullptr;
		CV_Set(&cv_parallelsoftware, "On");
		CV_Set(&cv_chasecam[0], cv_chasecam[0].defaultvalue);
		ScreenTest::TearDown();
	}

	mobj_t mo_{};
};

// A single room whose map has no nodes: one subsector of four walls.
RoomMap NodelessRoom()
{
	RoomMap map{TextmapWriter::Room(), {}};
	map.nodes.mapvertices = 4;
	map.nodes.subsectors = {4};
	map.nodes.segs = {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 0, 3}};
	return map;
}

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
	Load(NodelessRoom());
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
	RoomMap map = NodelessRoom();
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
	Load(NodelessRoom());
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
	Load(NodelessRoom());
	Stand(64, 64, 40, ANGLE_90);
	Frame();
	int32_t count = 0;
	const cliprange_t *ranges = R_SolidSegs(&count);
	ASSERT_EQ(count, 1) << "the walls and both sentinels merged into one range";
	EXPECT_EQ(ranges[0].first, -0x7FFFFFFF);
	EXPECT_EQ(ranges[0].last, 0x7FFFFFFF);
}

} // namespace
