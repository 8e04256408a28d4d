// The planes of loaded levels: a sector whose heights and flats come from a
// control sector, seen from above and below its fake floor, and the top and
// bottom planes of a polyobject as the walk of its subsector finds them and as
// the view shows them.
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
#include "fixtures/polyobj_view_map.h"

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

// The top and bottom planes of a polyobject drawn in the player's view: a
// square polyobject in the east room, its sides of the STEP texture, seen from
// the west room through the open divider. Its top (seen from above) or bottom
// (seen from below) shows its flat between the face nearest the view and the
// far faces, and nowhere past the near face.
class PolyobjectPlanesInView : public LevelView
{
protected:
	// The fixture with the polyobject's control sector from floor to ceiling,
	// its spawn spot and anchor at the east room's middle, the polyobject built.
	void Open(int floor, int ceiling)
	{
		yrvo::fixtures::PolyBeyondDividers fixture;
		fixture.floor = floor;
		fixture.ceiling = ceiling;
		Load(fixture.Build());
		for (const mobjtype_t type : {kSpotType, kAnchorType})
			Spawn(type, fixture.CentreX(), fixture.CentreY());
		yrvo::test::Captured([] { Polyobj_InitLevel(); });
		polyobj_t *po = Polyobj_GetForNum(1);
		ASSERT_NE(po, nullptr);
		ASSERT_TRUE(po->flags & POF_RENDERPLANES);
	}

	// A live thing of the type at the map point, its tid the polyobject's number.
	static void Spawn(mobjtype_t type, int x, int y)
	{
		mobj_t *mo = static_cast<mobj_t *>(Z_Calloc(sizeof(mobj_t), ZT_LEVEL, nullptr));
		mo->thinker.function = P_MobjThinker;
		P_AddThinker(THINK_MOBJ, &mo->thinker);
		mo->type = type;
		mo->info = &mobjinfo[type];
		mo->x = x * FRACUNIT;
		mo->y = y * FRACUNIT;
		mo->scale = FRACUNIT;
		mo->tid = 1;
		P_SetThingPosition(mo);
	}
};

struct ColumnRuns
{
	int plane = 0;        // pixels of the plane's flat
	int misplaced = 0;    // of them, those not on the horizon's side of the near face
	int planecolumns = 0; // columns that show the plane
};

// Per column of the screen: the polyobject's side (kStep) is its near face;
// the plane's flat shows on the horizon's side of it only. above: the plane
// lies above the horizon (a bottom, seen from below).
ColumnRuns ReadColumns(const std::vector<uint8_t> &screen, uint8_t flat, bool above)
{
	ColumnRuns runs;
	const auto at = [&](int x, int y) { return screen[static_cast<std::size_t>(y) * vid.width + x]; };
	for (int x = 0; x < viewwidth; x++)
	{
		int top = -1, bottom = -1; // the near face's rows
		for (int y = 0; y < viewheight; y++)
			if (at(x, y) == kStep)
			{
				top = top < 0 ? y : top;
				bottom = y;
			}
		bool shown = false;
		for (int y = 0; y < viewheight; y++)
		{
			if (at(x, y) != flat || (above ? y >= centery : y <= centery))
				continue;
			shown = true;
			runs.plane++;
			runs.misplaced += above ? bottom < 0 || y <= bottom : top < 0 || y >= top;
		}
		runs.planecolumns += shown;
	}
	return runs;
}

TEST_F(PolyobjectPlanesInView, ATopOrBottomShowsBetweenItsNearAndFarFacesOnly)
{
	const struct
	{
		const char *what;
		int floor, ceiling, eyes;
		uint8_t flat;
		bool above;
	} cases[] = {
		{"a block below the eyes: its top (CEIL1) under the horizon", 0, 32, 64, kCeiling, false},
		{"a slab above the eyes: its bottom (FLOOR1) over the horizon", 80, 112, 48, kFloor, true},
	};
	Start(false, true, kMode640x400);
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		Open(c.floor, c.ceiling);
		Stand(16, 64, c.eyes, 0);
		const std::vector<uint8_t> screen = Frame();
		EXPECT_EQ(std::count(screen.begin(), screen.end(), kGuard), 0) << "every pixel drawn";
		const ColumnRuns runs = ReadColumns(screen, c.flat, c.above);
		EXPECT_GT(runs.planecolumns, vid.width / 8) << "the plane shows across the polyobject";
		EXPECT_GT(runs.plane, 2 * runs.planecolumns) << "rows of it between the faces";
		EXPECT_EQ(runs.misplaced, 0) << "none of it past the near face";
		Restart();
	}
}

} // namespace

} // namespace unity_render_level_planes_test
