// The player view of a small fixture level drawn headless: the base
// palette and light tables, a fixture archive of flats and textures (each
// surface its own band of indices), player 1 standing in the level, and the
// whole screen read back after the frame's views.
#pragma once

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
#include "render/r_things.h"
#include "render/reference_image.h"
#include "resources/r_textures.h"
#include "screen/screen_test_util.h"
#include "world/p_setup.h"

namespace yrvo::test::levelview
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

inline Bytes Flat(uint8_t index, bool pattern)
{
	Bytes flat(64 * 64);
	for (std::size_t i = 0; i < flat.size(); i++)
		flat[i] = static_cast<uint8_t>(pattern ? index + ((i % 64) / 8 + (i / 64) / 8) % 2 * 4 : index);
	return flat;
}

inline Bytes Picture(int32_t width, int32_t height, uint8_t index, bool pattern)
{
	IndexedPicture picture{width, height, 0, 0, {}};
	picture.pixels.resize(static_cast<std::size_t>(width) * height);
	for (int32_t y = 0; y < height; y++)
		for (int32_t x = 0; x < width; x++)
			picture.at(x, y) = static_cast<int16_t>(
				pattern ? index + (x / 16 + y / 16) % 2 * 4 + (y % 16 == 0) : index);
	return yrvo::fixtures::PatchLump(picture);
}

// A picture of one index, its offsets at the middle of its bottom row (an
// object's sprite stands on its feet).
inline Bytes SolidSprite(int32_t width, int32_t height, uint8_t index)
{
	IndexedPicture picture{width, height, width / 2, height, {}};
	picture.pixels.assign(static_cast<std::size_t>(width) * height, index);
	return yrvo::fixtures::PatchLump(picture);
}

// A COLORMAP of 34 identity rows: every light level shows the texel itself.
inline Bytes IdentityColormap()
{
	Bytes rows(34 * 256);
	for (std::size_t i = 0; i < rows.size(); i++)
		rows[i] = static_cast<uint8_t>(i % 256);
	return rows;
}

// A single room (floor 0, ceiling 128) whose map has no nodes: one
// subsector of its four walls.
inline RoomMap OneRoom(const TextmapWriter &text = TextmapWriter::Room())
{
	RoomMap map{text, {}};
	map.nodes.mapvertices = 4;
	map.nodes.subsectors = {4};
	map.nodes.segs = {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 0, 3}};
	return map;
}

// Where a view's player stands: feet at (x, y), eyes z above them, facing angle.
struct Spot
{
	int32_t x, y, z;
	binangle_t angle;
};

// Player p of the local party gets body (an object outside the level's
// lists) standing at the spot; the view's local angle follows.
inline void PlaceBody(mobj_t &body, int32_t p, const Spot &spot)
{
	body = mobj_t{};
	body.x = spot.x * FRACUNIT;
	body.y = spot.y * FRACUNIT;
	body.angle = spot.angle;
	body.scale = FRACUNIT;
	body.health = 1;
	body.subsector = R_PointInSubsector(body.x, body.y);
	body.player = &players[p];
	players[p].mo = &body;
	players[p].viewheight = spot.z * FRACUNIT;
	players[p].viewz = body.z + players[p].viewheight;
	localangle[p] = spot.angle;
}

class LevelView : public ScreenTest
{
protected:
	// The base palette and light tables, then the fixture's flats and
	// textures (patterned, or each one index), optionally identity light.
	// More lumps for the fixture archive (sprites).
	virtual void AddLumps(yrvo::fixtures::WadBuilder &) {}
	// More textures, inside the fixture's texture block.
	virtual void AddTextures(yrvo::fixtures::WadBuilder &) {}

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
			.Lump("SKYTEX", Picture(256, 128, kSky, patterned));
		AddTextures(wad);
		wad.Marker("TX_END");
		AddLumps(wad);
		ASSERT_NE(AddArchive("walls.wad", wad.Build()), INT16_MAX);
		yrvo::test::Captured([] {
			R_InitTextureData();
			R_InitSprites();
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
		players[0].viewz = mo_.z + players[0].viewheight;
		for (binangle_t &local : localangle)
			local = angle;
		R_SetViewContext(0);
		R_SetupFrame(0);
		*oldview = *newview;
	}

	// The whole screen after the frame's views, the screen first filled with guard bytes.
	// The guard stays wherever no view drew: the screen is not cleared first.
	std::vector<uint8_t> Frame()
	{
		std::fill_n(screens[0], vid.width * vid.height, kGuard);
		CV_StealthSet(&cv_homremoval, "No");
		D_RenderLevelViews();
		CV_StealthSet(&cv_homremoval, cv_homremoval.defaultvalue);
		return {screens[0], screens[0] + vid.width * vid.height};
	}

	void TearDown() override
	{
		I_ThreadPoolShutdown(); // a test's workers
		players[0].mo = nullptr;
		CV_Set(&cv_parallelsoftware, "On");
		CV_Set(&cv_chasecam[0], cv_chasecam[0].defaultvalue);
		ScreenTest::TearDown();
	}

	mobj_t mo_{};
};

} // namespace yrvo::test::levelview
