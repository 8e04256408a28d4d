// Directional wall lighting: the light offsets of segs and which sectors take them.
#include <gtest/gtest.h>

#include "map_test_util.h"
#include "game/d_main.h"
#include "render/r_main.h"
#include "resources/wad_test_util.h"

namespace unity_world_light_offsets_test
{

namespace
{

class LightOffsets : public MapTest
{
protected:
	// The offsets of a seg from (x1, y1) to (x2, y2), in units.
	std::pair<int, int> Offsets(int x1, int y1, int x2, int y2)
	{
		// Just the endpoints are filled in, so the result rests on them and on maplighting. The
		// seg points at these two locals, so it must not leave the method; the two numbers are
		// returned instead.
		vertex_t a{}, b{};
		a.x = x1 * FRACUNIT;
		a.y = y1 * FRACUNIT;
		b.x = x2 * FRACUNIT;
		b.y = y2 * FRACUNIT;
		seg_t seg{};
		seg.v1 = &a;
		seg.v2 = &b;
		P_UpdateSegLightOffset(&seg);
		return {seg.lightoffset, seg.finelightoffset};
	}
};

TEST_F(LightOffsets, WallsFollowTheirDirection)
{
	struct Case
	{
		uint8_t contrast;
		bool directional;
		binangle_t angle;
		int x1, y1, x2, y2;
		int light, fine;
	};
	// Contrast 16 gives a fine offset of 16 and a coarse one of 16 / 8 = 2. The last three rows
	// keep one wall and turn the light around it.
	const Case cases[] = {
		{16, false, 0, 0, 0, 0, 128, 2, 16},        // north-south
		{16, false, 0, 0, 128, 0, 0, 2, 16},        // south-north
		{16, false, 0, 0, 0, 128, 0, -2, -16},      // east-west
		{16, false, 0, 0, 0, 128, 128, 0, 0},       // diagonal: half way
		{0, false, 0, 0, 0, 0, 128, 0, 0},          // flat lighting
		{255, false, 0, 0, 0, 0, 128, 32, 255},     // 31.875 rounds up
		{16, true, ANGLE_180, 0, 0, 0, 128, 2, 16}, // light along the wall's normal
		{16, true, 0, 0, 0, 0, 128, -2, -16},       // light from behind
		{16, true, ANGLE_90, 0, 0, 0, 128, 0, 0},   // light along the wall
	};
	for (const Case &c : cases)
	{
		// The offsets are computed from this global, so it has to be set before Offsets runs.
		maplighting = {c.contrast, 0, c.directional, c.angle};
		EXPECT_EQ(Offsets(c.x1, c.y1, c.x2, c.y2), std::make_pair(c.light, c.fine))
			<< "contrast " << int(c.contrast) << " directional " << c.directional << " seg " << c.x1 << "," << c.y1
			<< " to " << c.x2 << "," << c.y2;
	}
}

TEST_F(LightOffsets, SectorsAndLevelsThatTakeTheOffset)
{
	// Makes ceilingpic 2 the sky, which the sector test compares against.
	skyflatnum = 2;
	sector_t sky{}, plain{};
	sky.ceilingpic = 2;
	plain.ceilingpic = 1;
	EXPECT_FALSE(P_SectorUsesDirectionalLighting(nullptr));
	EXPECT_TRUE(P_SectorUsesDirectionalLighting(&sky));
	EXPECT_FALSE(P_SectorUsesDirectionalLighting(&plain));
	plain.flags = MSF_DIRECTIONLIGHTING;
	EXPECT_TRUE(P_SectorUsesDirectionalLighting(&plain));
	// With both flags set, the directional one wins over the flat one.
	plain.flags = MSF_DIRECTIONLIGHTING | MSF_FLATLIGHTING;
	EXPECT_TRUE(P_SectorUsesDirectionalLighting(&plain));
	// The flat flag alone takes away what the sky ceiling gave, so even the mid-range level 20
	// gets no offset.
	sky.flags = MSF_FLATLIGHTING;
	EXPECT_FALSE(P_SectorUsesDirectionalLighting(&sky));
	EXPECT_FALSE(P_ApplyLightOffset(20, &sky));

	// The fine range runs from 1 to 254, the coarse one stops at 30. Level 0x100 + 20 = 276 is
	// judged by its low byte, 20. The sector still carries its directional flag, so the level
	// alone decides.
	const struct
	{
		int32_t level;
		bool coarse, fine;
	} levels[] = {{0, false, false}, {1, true, true}, {30, true, true}, {31, false, true}, {254, false, true},
		{255, false, false}, {0x100 + 20, true, true}};
	for (const auto &l : levels)
	{
		EXPECT_EQ(P_ApplyLightOffset(l.level, &plain), l.coarse) << l.level;
		EXPECT_EQ(P_ApplyLightOffsetFine(l.level, &plain), l.fine) << l.level;
	}
}

TEST_F(LightOffsets, PrecacheCountsNothingWithoutFlatLumps)
{
	ScopedTextures tex({"FLOOR1"});
	ASSERT_TRUE(Load(TextmapWriter::Room())) << log;
	// A stale total, so that the zero below proves the call resets it.
	flatmemory = 77;
	EXPECT_EQ(P_PrecacheLevelFlats(), 0u);
	EXPECT_EQ(flatmemory, 0u);
}

// Flat-lump level flats are loaded, and counted in developer mode only.
class FlatPrecache : public wadtest::WadTest
{
protected:
};

TEST_F(FlatPrecache, CountsFlatLumpsInDeveloperMode)
{
	// The lumps are numbered in this order: FLATA is 0 and FLATB is 1.
	const std::string path = Write("flats.wad",
		wadtest::WadBuilder().Lump("FLATA", wadtest::Bytes(4096, 7)).Lump("FLATB", wadtest::Bytes(64)).Build());
	testing::internal::CaptureStderr();
	ASSERT_EQ(W_InitFile(path.c_str(), false, false), 2);
	testing::internal::GetCapturedStderr();
	levelflat_t table[3] = {};
	table[0].type = LEVELFLAT_FLAT;
	// In a flat entry this number names a lump, in a texture entry a texture. Entries 1 and 2 both
	// hold 1, yet the 64 bytes of FLATB are counted once.
	table[0].texturenum = 0;
	table[1].type = LEVELFLAT_TEXTURE;
	table[1].texturenum = 1;
	table[2].type = LEVELFLAT_FLAT;
	table[2].texturenum = 1;
	levelflats = table;
	numlevelflats = 3;
	EXPECT_EQ(P_PrecacheLevelFlats(), 0u);
	EXPECT_TRUE(W_IsLumpCached(0, nullptr));
	devparm = true;
	EXPECT_EQ(P_PrecacheLevelFlats(), 4096u + 64u);
	EXPECT_EQ(flatmemory, 4096u + 64u);
	// The table is a local array, so the global must let go of it before the test returns.
	levelflats = nullptr;
	numlevelflats = 0;
}

} // namespace

} // namespace unity_world_light_offsets_test
