// The planes of loaded levels: a sector whose heights and flats come from a
// control sector, seen from above and below its fake floor, and the top and
// bottom planes of a polyobject as the walk of its subsector finds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "app/d_startup_settings.h"
#include "render/level_view.h"
#include "render/r_bsp.h"
#include "render/r_fps.h"
#include "render/r_plane.h"
#include "world/p_specials.h"
#include "world/polyobj_test_util.h"

namespace unity_render_level_planes_test
{

namespace
{
using namespace yrvo::test::levelview;
using yrvo::fixtures::RoomSpec;

// Room 0 (light 200) takes its heights from room 1: floor 32, ceiling 96,
// light 100, its floor flat CEIL1 and its ceiling flat FLOOR1.
class FakeFlats : public LevelView
{
protected:
	void Open()
	{
		RoomMap map = yrvo::fixtures::SpecialRooms({RoomSpec{.tag = 5, .light = 200},
			RoomSpec{.floor = 32, .ceiling = 96, .light = 100, .special = 63, .args = {5}}});
		map.text.Set("sector", 1, "texturefloor", TextmapWriter::Quote("CEIL1"))
			.Set("sector", 1, "textureceiling", TextmapWriter::Quote("FLOOR1"));
		Start(true, false);
		Load(map);
		yrvo::test::Captured([] { P_SpawnSpecials(false); });
		ASSERT_EQ(sectors[0].heightsec, 1);
	}
};

std::string FlatName(int32_t flat)
{
	return std::string(levelflats[flat].name, strnlen(levelflats[flat].name, sizeof levelflats[flat].name));
}

TEST_F(FakeFlats, TheViewAboveOrBelowTheFakeFloorDecidesWhatTheSectorShows)
{
	Open();
	const struct
	{
		const char *what;
		int32_t eyes;
		fixed16_t floor, ceiling;
		const char *floorflat, *ceilingflat;
		int32_t light;
		const char *reference;
	} cases[] = {
		{"between the fake planes: their heights, the sector's looks", 40, 32 * FRACUNIT, 96 * FRACUNIT, "FLOOR1",
			"CEIL1", 200, "planes_fake_flat_between"},
		{"below the fake floor: under water, the control's looks and light", 20, 0, 32 * FRACUNIT - 1, "CEIL1",
			"FLOOR1", 100, "planes_fake_flat_below"},
		{"above the fake ceiling: the real ceiling over the control's floor", 110, 96 * FRACUNIT + 1, 128 * FRACUNIT,
			"CEIL1", "FLOOR1", 100, "planes_fake_flat_above"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		Stand(20, 64, c.eyes, 0);
		sector_t temp{};
		int32_t floorlight = -1, ceilinglight = -1;
		const sector_t *seen = R_FakeFlat(&sectors[0], &temp, &floorlight, &ceilinglight, false);
		ASSERT_EQ(seen, &temp);
		EXPECT_EQ(seen->floorheight, c.floor);
		EXPECT_EQ(seen->ceilingheight, c.ceiling);
		EXPECT_EQ(FlatName(seen->floorpic), c.floorflat);
		EXPECT_EQ(FlatName(seen->ceilingpic), c.ceilingflat);
		EXPECT_EQ(seen->lightlevel, c.light);
		EXPECT_EQ(floorlight, c.light);
		EXPECT_EQ(ceilinglight, c.light);
		EXPECT_EQ(sectors[0].floorheight, 0) << "the sector itself stays";

		const std::vector<uint8_t> screen = Frame();
		EXPECT_EQ(std::count(screen.begin(), screen.end(), kGuard), 0);
		EXPECT_TRUE(MatchesReference(c.reference, screen.data(), vid.width, vid.height, vid.width));
	}

	// A control sector is seen as it is; so is a sector with its own colormap.
	sector_t temp{};
	EXPECT_EQ(R_FakeFlat(&sectors[1], &temp, nullptr, nullptr, false), &sectors[1]);
}

// A 64-unit polyobject whose control sector spans 32 to 64 units, in a room
// from 0 to 256.
class PolyobjectPlanes : public PolyTest
{
protected:
	void SetUp() override
	{
		PolyTest::SetUp();
		D_RegisterBuiltinSettings();
		yrvo::fixtures::PolyMap map;
		yrvo::fixtures::PolyOutline square = yrvo::fixtures::SquareOutline(1, 100, 100, 64);
		square.floor = 32;
		map.outlines.push_back(square);
		LoadMap(map);
		Place(1, Units(700), Units(300), Units(132), Units(132));
		Build();
		po_ = Polyobj_GetForNum(1);
		ASSERT_NE(po_, nullptr) << log;
		sub_ = R_PointInSubsector(Units(700), Units(300));
		ASSERT_NE(sub_->polyList, nullptr) << "the polyobject is linked into its subsector";
	}

	// The subsector's planes seen from eyes at z, standing beside the polyobject.
	void Walk(int32_t z)
	{
		R_SetViewContext(0);
		*oldview = *newview = viewstate_t{};
		oldview->x = newview->x = Units(600);
		oldview->y = newview->y = Units(300);
		oldview->z = newview->z = Units(z);
		R_InterpolateView(FRACUNIT);
		R_ClearPlanes();
		R_AddSubsectorPlanes(sub_, sub_->sector, 160, 160);
	}

	polyobj_t *po_ = nullptr;
	subsector_t *sub_ = nullptr;
};

TEST_F(PolyobjectPlanes, TheSideFacingTheViewGetsAPlaneOfItsOwn)
{
	const struct
	{
		const char *what;
		int32_t eyes;
		int32_t slots;
		fixed16_t height;
	} cases[] = {
		{"above: its top", 100, 1, Units(64)},
		{"below: its bottom", 20, 1, Units(32)},
		{"level with its middle: neither", 48, 0, 0},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		Walk(c.eyes);
		// The subsector's own floor and ceiling are ordinary planes.
		ASSERT_NE(floorplane, nullptr);
		EXPECT_EQ(floorplane->polyobj, nullptr);
		ASSERT_EQ(numffloors, c.slots);
		if (!c.slots)
			continue;
		EXPECT_EQ(ffloor[0].polyobj, po_);
		EXPECT_EQ(ffloor[0].height, c.height);
		EXPECT_EQ(ffloor[0].plane->polyobj, po_);
		EXPECT_EQ(ffloor[0].plane->height, c.height);
		EXPECT_EQ(ffloor[0].plane->fof, nullptr);
	}

	// A turned polyobject turns its flat the other way.
	ASSERT_TRUE(Polyobj_rotate(po_, ANGLE_90, false, false, false));
	Walk(100);
	ASSERT_EQ(numffloors, 1);
	EXPECT_EQ(ffloor[0].plane->flatangle, ANGLE_270);

	// Without plane rendering it has none.
	po_->flags &= ~POF_RENDERPLANES;
	Walk(100);
	EXPECT_EQ(numffloors, 0);
}

} // namespace

} // namespace unity_render_level_planes_test
