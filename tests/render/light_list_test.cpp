// Subsector planes and the light lists 3D floors cut into a sector.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "app/d_startup_settings.h"
#include "render/r_bsp.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "render/r_plane.h"
#include "support/test_world.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace unity_render_light_list_test
{

namespace
{

// A 3D floor made from its own heights and light, as a control sector gives them.
struct Slab
{
	// The floor's pointers aim at these members, so a Slab has to stay at the address where it was
	// built. A copy would still read the old one's heights and light. That is why the tests keep
	// slabs in a deque and use emplace_back, which never moves existing elements.
	fixed16_t top, bottom;
	int16_t light;
	int32_t pic = 1; // not the sky (level flat 0)
	fixed16_t offs = 0;
	binangle_t angle = 0;
	pslope_t *slope = nullptr;
	ffloor_t fof{};

	Slab(int32_t top_units, int32_t bottom_units, int16_t light_level, uint32_t flags)
		: top(top_units * FRACUNIT), bottom(bottom_units * FRACUNIT), light(light_level)
	{
		fof.topheight = &top;
		fof.bottomheight = &bottom;
		fof.toplightlevel = &light;
		fof.toppic = fof.bottompic = &pic;
		fof.topxoffs = fof.topyoffs = fof.bottomxoffs = fof.bottomyoffs = &offs;
		fof.topangle = fof.bottomangle = &angle;
		fof.t_slope = fof.b_slope = &slope;
		fof.fofflags = FOF_EXISTS | flags;
	}
};

class LightLists : public TestWorld
{
protected:
	// The view at the origin, level, looking east.
	LightLists()
	{
		D_RegisterBuiltinSettings();
		R_SetViewContext(0);
		*oldview = *newview = viewstate_t{};
		R_InterpolateView(FRACUNIT);
	}

	// A sector from -512 to 512 units, light 160, holding the slabs in order.
	sector_t &Sector(std::deque<Slab> &slabs)
	{
		// Heights are symmetric about the eye at zero, and 160 is the light expected below
		// wherever no slab's shadow reaches. The index fields are -1 because 0 would name a real
		// sector.
		sector_.floorheight = -512 * FRACUNIT;
		sector_.ceilingheight = 512 * FRACUNIT;
		sector_.lightlevel = 160;
		sector_.heightsec = sector_.floorlightsector = sector_.ceilinglightsector = -1;
		// Links the slabs in deque order, not by height: the first goes into the sector's head
		// pointer, each later one into its predecessor's next. The last next stays null from the
		// slab's own initialiser and ends the list.
		ffloor_t *prev = nullptr;
		for (Slab &slab : slabs)
		{
			slab.fof.target = &sector_;
			(prev ? prev->next : sector_.ffloors) = &slab.fof;
			prev = &slab.fof;
		}
		return sector_;
	}
	sector_t sector_{};
};

// The count is one band for the sector itself, one for each of three casters and one more for the
// underside of the double shadow: 1 + 3 + 1 = 5. The slabs are added out of height order, yet the
// bands must come out from highest to lowest.
TEST_F(LightLists, ThreeFloorsOneWithADoubleShadowMakeFiveBands)
{
	std::deque<Slab> slabs;
	slabs.emplace_back(50, 0, 30, 0);
	slabs.emplace_back(200, 180, 100, 0);
	slabs.emplace_back(150, 100, 50, FOF_DOUBLESHADOW);
	slabs.emplace_back(300, 250, 10, FOF_NOSHADE); // casts nothing
	sector_t &sector = Sector(slabs);
	R_Prep3DFloors(&sector);

	ASSERT_EQ(sector.numlights, 5);
	const struct
	{
		fixed16_t height;
		int16_t light;
		const ffloor_t *caster;
	} bands[] = {
		{512 * FRACUNIT + 1, 160, nullptr},
		{200 * FRACUNIT, 100, &slabs[1].fof},
		{150 * FRACUNIT, 50, &slabs[2].fof},
		// Below the double shadow the sector's own light comes back, not the band above it.
		{100 * FRACUNIT, 160, &slabs[2].fof},
		{50 * FRACUNIT, 30, &slabs[0].fof},
	};
	for (int32_t i = 0; i < 5; i++)
	{
		EXPECT_EQ(sector.lightlist[i].height, bands[i].height) << i;
		ASSERT_NE(sector.lightlist[i].lightlevel, nullptr) << i;
		EXPECT_EQ(*sector.lightlist[i].lightlevel, bands[i].light) << i;
		EXPECT_EQ(sector.lightlist[i].caster, bands[i].caster) << i;
	}
	EXPECT_EQ(sector.lightlist[0].extra_colormap, &sector.colormap);

	const struct
	{
		// Entry 2 begins at 150. A top side at exactly 150 gets entry 1, the band from 200 down to
		// 150 that lies over it, while an underside at 150 gets entry 2, the band beneath.
		// Likewise a top side at 50 gets entry 3 and not 4.
		fixed16_t height;
		bool underside;
		int32_t entry;
	} lookups[] = {
		{150 * FRACUNIT, true, 2},  // an underside at an entry's height is lit from above it
		{150 * FRACUNIT, false, 1}, // a top side by the entry itself
		{150 * FRACUNIT + 1, false, 1},
		{149 * FRACUNIT, false, 2},
		{400 * FRACUNIT, false, 0},
		{-100 * FRACUNIT, false, 4},
		{50 * FRACUNIT, false, 3},
	};
	for (const auto &l : lookups)
		EXPECT_EQ(R_GetPlaneLight(&sector, l.height, l.underside), l.entry) << l.height << " " << l.underside;

	// A second build with the same count reuses the list.
	lightlist_t *list = sector.lightlist;
	R_Prep3DFloors(&sector);
	EXPECT_EQ(sector.lightlist, list);
	EXPECT_EQ(*sector.lightlist[3].lightlevel, 160);
}

TEST_F(LightLists, RipplesAndEncoreByFlags)
{
	sector_t sector{};
	ffloor_t fof{};
	EXPECT_FALSE(R_IsRipplePlane(&sector, nullptr, false));
	sector.flags = MSF_RIPPLE_CEILING;
	EXPECT_TRUE(R_IsRipplePlane(&sector, nullptr, true));
	EXPECT_FALSE(R_IsRipplePlane(&sector, nullptr, false));
	EXPECT_FALSE(R_IsRipplePlane(&sector, &fof, true)) << "a 3D floor's own flag decides";
	fof.fofflags = FOF_RIPPLE;
	EXPECT_TRUE(R_IsRipplePlane(&sector, &fof, false));

	// Without a terrain definition only the inversion flag counts.
	sector.flags = MSF_FLIPSPECIAL_FLOOR;
	// The sector does carry a flag here, so the false result shows that this flag alone has no
	// say.
	EXPECT_FALSE(R_NoEncore(&sector, nullptr, false));
	sector.flags = MSF_INVERTENCORE;
	EXPECT_TRUE(R_NoEncore(&sector, nullptr, true));
}

// Slab i spans -10 - 8i to -14 - 8i, so all lie under the eye and none touch. The top of slab 5 is
// at -50 and is lit by slab 4's shadow, 100 + 4 = 104. Slab 0 has nothing above it and keeps the
// sector's 160.
TEST_F(LightLists, SubsectorPlanesStopAtFortySlotsAndFindTheSectorsOwn)
{
	std::deque<Slab> slabs;
	for (int32_t i = 0; i < 45; i++)
		slabs.emplace_back(-10 - 8 * i, -14 - 8 * i, static_cast<int16_t>(100 + i), FOF_RENDERPLANES);
	slabs.emplace_back(-400, -420, 90, 0); // planes not rendered
	sector_t &sector = Sector(slabs);
	R_Prep3DFloors(&sector);
	subsector_t sub{};
	sub.sector = &sector;
	R_ClearPlanes();
	R_AddSubsectorPlanes(&sub, &sector, 160, 160);
	EXPECT_EQ(numffloors, MAXFFLOORS);
	ASSERT_NE(floorplane, nullptr);
	ASSERT_NE(ceilingplane, nullptr);
	EXPECT_EQ(floorplane->height, sector.floorheight);
	EXPECT_EQ(ceilingplane->height, sector.ceilingheight);
	for (int32_t i = 0; i < MAXFFLOORS; i++)
	{
		EXPECT_EQ(ffloor[i].fof, &slabs[i].fof) << i;
		EXPECT_EQ(ffloor[i].height, slabs[i].top) << "the view above sees tops only";
		EXPECT_EQ(ffloor[i].plane->lightlevel, i == 0 ? 160 : 100 + i - 1) << "lit by the band above each top";
	}
}

TEST_F(LightLists, FloorsWithoutRenderedPlanesShowOnlyTheirDamageWhileFinishLinesAreShown)
{
	sector_t control{};
	control.damagetype = SD_DEATHPIT;
	line_t master{};
	master.frontsector = &control;
	std::deque<Slab> slabs;
	slabs.emplace_back(-100, -120, 100, 0);
	slabs.front().fof.master = &master;
	sector_t &sector = Sector(slabs);
	subsector_t sub{};
	sub.sector = &sector;

	R_ClearPlanes();
	R_AddSubsectorPlanes(&sub, &sector, 160, 160);
	EXPECT_EQ(numffloors, 0);
	// Cheats go on first because the finish-line setting is a cheat.
	CV_StealthSet(&cv_cheats, "On");
	CV_Set(&cv_debugfinishline, "On");
	R_AddSubsectorPlanes(&sub, &sector, 160, 160);
	ASSERT_EQ(numffloors, 1);
	EXPECT_EQ(ffloor[0].plane->damagetype, SD_DEATHPIT);
	control.damagetype = 0;
	// Going from 1 back to 0 shows that the count starts afresh on each call, and that the damage
	// type is read through the master line's front sector each time.
	R_AddSubsectorPlanes(&sub, &sector, 160, 160);
	EXPECT_EQ(numffloors, 0);
	CV_Set(&cv_debugfinishline, "Off");
	CV_StealthSet(&cv_cheats, "Off");
}

} // namespace

} // namespace unity_render_light_list_test
