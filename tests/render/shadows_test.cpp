// Drop shadows in the player view of a fixture room: the ground found under
// an object (floors, 3D floors by their alpha, ceilings for flipped objects),
// the shadow's record (sorted just behind its object, blended by whiteshadow),
// the flat-angle limit, and the pixels it darkens or lightens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "info/info.h"
#include "playsim/p_mobj.h"
#include "render/level_view.h"
#include "render/r_spritefx.h"
#include "render/r_things.h"
#include "screen/v_video.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace unity_render_shadows_test
{

namespace
{
using namespace yrvo::test::levelview;

constexpr uint8_t kThok = 200;
constexpr uint8_t kBlack = 31, kWhite = 0; // the base palette's grey ramp ends

// Each test calls Room() once per case, so the fixture keeps what must outlast a single map load:
// the 3D floor with the heights it points at, and whether the game has been started.
class ShadowView : public LevelView
{
protected:
	void AddLumps(yrvo::fixtures::WadBuilder &wad) override
	{
		// The picture is 16 x 16 with offsets 8 and 16, so its origin is the middle of its bottom
		// edge and it stands on the object's position. One index fills it, which leaves no
		// transparent pixels in the shadow's shape.
		IndexedPicture picture{16, 16, 8, 16, {}};
		picture.pixels.assign(16 * 16, kThok);
		wad.Marker("S_START").Lump("THOKA0", yrvo::fixtures::PatchLump(picture)).Marker("S_END");
	}

	// A single 128 x 128 room, floor 0 and ceiling 128; player 1 at (20, 64)
	// with eyes at 40 looking east.
	void Room()
	{
		RoomMap map{TextmapWriter::Room(), {}};
		map.nodes.mapvertices = 4;
		map.nodes.subsectors = {4};
		// The segs form a closed ring, each starting at the vertex where the one before it ended,
		// and the single subsector takes all four.
		map.nodes.segs = {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 0, 3}};
		// The palette and translucency tables are made only on the first call, palette first;
		// later cases restart and load the map again.
		if (started_)
			Restart();
		else
		{
			Start(false, true);
			yrvo::test::Captured([] {
				LoadPalette("PLAYPAL");
				R_InitTranslucencyTables();
			});
		}
		started_ = true;
		Load(map);
		Stand(20, 64, 40, 0);
	}

	mobj_t *Object(int32_t x, int32_t z)
	{
		// Objects share the player's y of 64, so they lie straight ahead and their depth is x -
		// 20: an object at x 100 is 80 units away.
		mobj_t *mo = P_SpawnMobj(x * FRACUNIT, 64 * FRACUNIT, z * FRACUNIT, MT_THOK);
		mo->sprite = SPR_THOK;
		mo->frame = 0;
		mo->renderflags = 0;
		mo->flags2 &= ~MF2_LINKDRAW;
		mo->radius = 16 * FRACUNIT;
		mo->height = 8 * FRACUNIT;
		mo->shadowscale = FRACUNIT;
		return mo;
	}

	// A 3D floor from 16 to 24 in the room.
	void AddFloor(uint32_t flags, int32_t alpha)
	{
		// Clearing the record first keeps one case's flags out of the next. It stores addresses of
		// this fixture's members, and noslope_ holds null, so both planes are level.
		fof_ = ffloor_t{};
		fof_.topheight = &top_;
		fof_.bottomheight = &bottom_;
		fof_.t_slope = fof_.b_slope = &noslope_;
		fof_.fofflags = FOF_EXISTS | FOF_RENDERPLANES | flags;
		fof_.target = &sectors[0];
		fof_.alpha = alpha;
		// This replaces the head of the sector's list with a pointer into the fixture, so it must
		// be unlinked before the fixture is destroyed.
		sectors[0].ffloors = &fof_;
	}

	std::vector<const vissprite_t *> Shadows() const
	{
		std::vector<const vissprite_t *> list;
		for (std::size_t i = 0; i < visspritecount; i++)
			if (R_VisSprite(i)->drawflags & VSF_SHADOW)
				list.push_back(R_VisSprite(i));
		return list;
	}

	void TearDown() override
	{
		// A failed assertion can leave a test early, so the unlinking is repeated here; without a
		// loaded level there is no sector 0 to touch.
		if (numsectors > 0)
			sectors[0].ffloors = nullptr;
		// The pixel test switches this variable off, and later tests in the same process would
		// otherwise inherit that.
		CV_Set(&cv_shadow, "On");
		LevelView::TearDown();
	}

	ffloor_t fof_{};
	fixed16_t top_ = 24 * FRACUNIT, bottom_ = 16 * FRACUNIT;
	pslope_t *noslope_ = nullptr;
	bool started_ = false;
};

TEST_F(ShadowView, TheGroundIsTheHighestSurfaceBelowTheObjectThatCatchesShadows)
{
	const struct
	{
		const char *name;
		uint32_t flags;
		int32_t alpha;
		bool flipped;
		int32_t ground;
	} cases[] = {
		{"a 3D floor at alpha 89 lets the shadow through", 0, 89, false, 0},
		{"at alpha 90 it catches it", 0, 90, false, 24},
		{"a swimmable one at any alpha", FOF_SWIMMABLE, 10, false, 24},
		{"a flipped object's shadow lies on the bottom above it", 0, 90, true, 16},
		{"or on the ceiling", 0, 89, true, 128},
		{"a 3D floor that renders no planes", 0, 255, false, 0},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		Room();
		AddFloor(c.flags, c.alpha);
		// The alpha of 255 would catch the shadow, so a ground of 0 shows that the missing flag
		// decides. The case is picked by its name, so renaming it means changing this string too.
		if (std::string(c.name) == "a 3D floor that renders no planes")
			fof_.fofflags &= ~FOF_RENDERPLANES;
		// An upright object at 40 is above the floor's top at 24. A flipped one spans 0 to 8,
		// below the bottom at 16, so the search runs upwards.
		mobj_t *mo = Object(100, c.flipped ? 0 : 40);
		if (c.flipped)
			mo->eflags |= MFE_VERTICALFLIP;
		pslope_t *slope = reinterpret_cast<pslope_t *>(&top_); // any non-null value
		EXPECT_EQ(R_GetShadowZ(mo, &slope), c.ground * FRACUNIT);
		// Since slope went in non-null, this passes only if the call itself stored null.
		EXPECT_EQ(slope, nullptr);
		sectors[0].ffloors = nullptr;
		P_RemoveMobj(mo);
	}
}

TEST_F(ShadowView, TheShadowSortsJustBehindItsObjectAndBlendsByWhiteshadow)
{
	const struct
	{
		int32_t whiteshadow;
		int32_t style;
	} cases[] = {{0, AST_SUBTRACT}, {1, AST_ADD}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.whiteshadow);
		Room();
		mobj_t *mo = Object(100, 0);
		mo->whiteshadow = c.whiteshadow;
		Frame();
		const std::vector<const vissprite_t *> shadows = Shadows();
		ASSERT_EQ(shadows.size(), 1u);
		const vissprite_t *shadow = shadows[0];
		const vissprite_t *host = R_VisSprite(0);
		ASSERT_EQ(host->thing, mo);
		EXPECT_EQ(shadow->drawflags, VSF_SHADOW | VSF_SCALED);
		EXPECT_EQ(shadow->sortscale, host->sortscale);
		// The sortscales are equal, so the lower dispoffset decides the order between the two.
		EXPECT_EQ(shadow->dispoffset, host->dispoffset - 5);
		EXPECT_EQ(shadow->blendmap, R_GetBlendTable(c.style, 0));
		EXPECT_EQ(shadow->shadowcolor, mo->shadowcolor);
		EXPECT_LT(shadow->startx, shadow->endx);
		const std::vector<vissprite_t *> sorted = R_SortVisSprites(0, visspritecount);
		// A record that is absent gives the list's size, so if both were absent the check below
		// would still fail: 2 + 1 against 2.
		const auto at = [&](const vissprite_t *v) {
			return std::find(sorted.begin(), sorted.end(), v) - sorted.begin();
		};
		EXPECT_EQ(at(shadow) + 1, at(host)) << "drawn just before its object";
		P_RemoveMobj(mo);
	}
}

TEST_F(ShadowView, AShadowTooFlatToSeeIsNotRecorded)
{
	// The eyes are 40 above the floor: the ground lies more than 4 units
	// below per unit of depth closer than 10 units.
	const struct
	{
		int32_t x;
		std::size_t shadows;
	} cases[] = {{29, 1}, {27, 0}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.x);
		Room();
		mobj_t *mo = Object(c.x, 0);
		Frame();
		EXPECT_EQ(Shadows().size(), c.shadows);
		P_RemoveMobj(mo);
	}
}

TEST_F(ShadowView, TheShadowDarkensOrLightensTheFloorUnderTheObject)
{
	const struct
	{
		int32_t whiteshadow;
		uint8_t drawn;
	} cases[] = {{0, kBlack}, {1, kWhite}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.whiteshadow);
		Room();
		mobj_t *mo = Object(100, 0);
		mo->whiteshadow = c.whiteshadow;
		mo->shadowcolor = kWhite; // subtracting white leaves black, adding it white
		CV_Set(&cv_shadow, "Off");
		// Both frames show the same scene with only the shadow switched, so any differing pixel
		// belongs to it.
		const std::vector<uint8_t> without = Frame();
		CV_Set(&cv_shadow, "On");
		const std::vector<uint8_t> with = Frame();
		EXPECT_EQ(std::count(with.begin(), with.end(), kGuard), 0) << "nothing written outside the screen";
		std::size_t changed = 0;
		// Rows count downwards, so the largest one is lowest on screen. At a width of 320, index
		// 48100 is row 150. The blob reaches nearer than the object's centre, so it must pass the
		// row where the floor at depth 80 projects, 40 / 80 or half the projection below the
		// middle.
		int32_t lowest = -1;
		for (std::size_t i = 0; i < with.size(); i++)
			if (with[i] != without[i])
			{
				changed++;
				EXPECT_EQ(with[i], c.drawn);
				EXPECT_EQ(without[i], kFloor) << "only the floor under the object changes";
				lowest = std::max(lowest, static_cast<int32_t>(i / static_cast<std::size_t>(vid.width)));
			}
		// The checks in the loop run only on differing pixels, so two identical frames would pass
		// them all.
		EXPECT_GT(changed, 0u);
		// The blob lies on the floor 80 units ahead; the eyes are 40 above it.
		EXPECT_GT(lowest, centery + 40 * projectiony[0] / (80 * FRACUNIT));
		if (!c.whiteshadow)
		{
			EXPECT_TRUE(MatchesReference("shadows_blob_320", with.data(), vid.width, vid.height, vid.width));
		}
		P_RemoveMobj(mo);
	}
}

} // namespace

} // namespace unity_render_shadows_test
