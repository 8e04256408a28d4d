// Floor sprites: the made-up tilt of the one object type that has it, the
// edge walk into the row table (its spare row), and a picture laid on the
// floor of a fixture room, refused when a corner comes too close.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "objects/info.h"
#include "playsim/p_mobj.h"
#include "render/level_view.h"
#include "render/r_splats.h"
#include "render/r_things.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "world/p_slopes.h"

namespace
{
using namespace yrvo::test::levelview;

constexpr uint8_t kSplat = 200;

TEST(FloorSplats, OnlyTheInstawhipRechargeTiltsItsFloorSprite)
{
	mobj_t mo{};
	mo.angle = ANGLE_90;
	const struct
	{
		mobjtype_t type;
		bool tilted;
	} cases[] = {{MT_INSTAWHIP_RECHARGE, true}, {MT_THOK, false}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.type);
		mo.type = c.type;
		pslope_t slope{};
		slope.zdelta = 123;
		EXPECT_EQ(R_SplatSlope(&mo, 10 * FRACUNIT, 20 * FRACUNIT, 30 * FRACUNIT, &slope), c.tilted);
		if (!c.tilted)
		{
			EXPECT_EQ(slope.zdelta, 123) << "the record is left alone";
			continue;
		}
		EXPECT_EQ(slope.o.x, 10 * FRACUNIT);
		EXPECT_EQ(slope.o.z, 30 * FRACUNIT);
		EXPECT_EQ(slope.d.x, finecosine[ANGLE_90 >> ANGLETOFINESHIFT] / 2);
		EXPECT_EQ(slope.d.y, FRACUNIT / 2);
		EXPECT_EQ(slope.zdelta, FRACUNIT);
		// Half a unit up per unit along the facing.
		EXPECT_EQ(P_GetSlopeZAt(&slope, 10 * FRACUNIT, 22 * FRACUNIT), 31 * FRACUNIT);
	}
}

TEST(FloorSplats, AnEdgeEndingOnTheLastRowOfTheTallestScreenStaysInTheTable)
{
	const struct
	{
		int32_t x1, y1, x2, y2;
		int32_t row;   // a row the walk writes
		bool downward; // xmax for edges running down the screen, xmin for up
		int32_t x;
	} cases[] = {
		{0, 1190, 10, MAXVIEWHEIGHT - 1, MAXVIEWHEIGHT, true, 10},
		{10, MAXVIEWHEIGHT - 1, 0, 1190, MAXVIEWHEIGHT, false, 10},
		{0, 0, 30, 2, 0, true, 0},
	};
	for (const auto &c : cases)
	{
		rastertab[c.row] = {0x7FFFFFFF, INT32_MIN};
		rasterize_segment_tex(c.x1, c.y1, c.x2, c.y2);
		const int32_t written = c.downward ? rastertab[c.row].xmax : rastertab[c.row].xmin;
		EXPECT_NEAR(written >> FRACBITS, c.x, 1);
	}
}

class SplatView : public LevelView
{
protected:
	void AddLumps(yrvo::fixtures::WadBuilder &wad) override
	{
		IndexedPicture square{16, 16, 8, 16, {}};
		square.pixels.assign(16 * 16, kSplat);
		IndexedPicture wide{16, 8, 8, 8, {}};
		wide.pixels.assign(16 * 8, kSplat);
		wad.Marker("S_START")
			.Lump("THOKA0", yrvo::fixtures::PatchLump(square))
			.Lump("THOKB0", yrvo::fixtures::PatchLump(wide))
			.Marker("S_END");
	}

	void SetUp() override
	{
		LevelView::SetUp();
		RoomMap map{TextmapWriter::Room(), {}};
		map.nodes.mapvertices = 4;
		map.nodes.subsectors = {4};
		map.nodes.segs = {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 0, 3}};
		Start(false, true);
		Load(map);
		Stand(20, 64, 40, 0);
		Frame();
		mo_ = P_SpawnMobj(60 * FRACUNIT, 64 * FRACUNIT, 0, MT_THOK);
		std::fill(bottom_.begin(), bottom_.end(), static_cast<int16_t>(viewheight));
		std::fill(top_.begin(), top_.end(), static_cast<int16_t>(-1));
		mfloorclip = bottom_.data();
		mceilingclip = top_.data();
	}
	void TearDown() override
	{
		P_RemoveMobj(mo_);
		LevelView::TearDown();
	}

	// A floor sprite of picture name lying at worldx ahead of the view, seen
	// from the eyes (20, 64, 40) looking east.
	vissprite_t Splat(const char *name, fixed16_t worldx)
	{
		vissprite_t vis{};
		vis.thing = mo_;
		vis.patch = W_CachePatchName(name, ZT_SPRITE);
		vis.spritexscale = vis.spriteyscale = FRACUNIT;
		vis.spritexoffset = vis.patch->leftoffset * FRACUNIT;
		vis.spriteyoffset = vis.patch->topoffset * FRACUNIT;
		vis.columnstep = FRACUNIT;
		vis.worldx = worldx;
		vis.worldy = 64 * FRACUNIT;
		vis.thingbottom = 0;
		vis.viewpointx = 20 * FRACUNIT;
		vis.viewpointy = 64 * FRACUNIT;
		vis.viewpointz = 40 * FRACUNIT;
		vis.colormap = colormaps;
		return vis;
	}

	std::size_t Drawn(vissprite_t vis)
	{
		std::fill_n(screens[0], vid.width * vid.height, kGuard);
		R_DrawFloorSplat(&vis);
		return static_cast<std::size_t>(
			std::count_if(screens[0], screens[0] + vid.width * vid.height, [](uint8_t p) { return p != kGuard; }));
	}

	mobj_t *mo_ = nullptr;
	std::array<int16_t, MAXSPRITEVIEWWIDTH> bottom_{}, top_{};
};

TEST_F(SplatView, AFloorSpriteLiesOnTheFloorUnlessACornerComesWithinOneUnit)
{
	const struct
	{
		const char *picture;
		fixed16_t worldx;
		bool drawn;
	} cases[] = {
		{"THOKA0", 100 * FRACUNIT, true},                // power of two
		{"THOKB0", 100 * FRACUNIT, true},                // any size
		{"THOKA0", 20 * FRACUNIT + FRACUNIT / 2, false}, // the near corners 0.5 ahead
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.picture);
		SCOPED_TRACE(c.worldx);
		const std::size_t drawn = Drawn(Splat(c.picture, c.worldx));
		EXPECT_EQ(drawn > 0, c.drawn);
		for (int32_t i = 0; i < vid.width * vid.height; i++)
			if (screens[0][i] != kGuard)
			{
				EXPECT_EQ(screens[0][i], kSplat);
				EXPECT_GT(i / vid.width, centery) << "below the horizon: on the floor";
			}
	}
}

TEST_F(SplatView, RowsHiddenByANearerWallDrawOnlyUpToIt)
{
	vissprite_t vis = Splat("THOKA0", 100 * FRACUNIT);
	const std::size_t whole = Drawn(vis);
	// A wall in front of the middle columns hides every row of the splat there.
	const int32_t middle = vid.width / 2;
	for (int32_t x = middle - 2; x <= middle + 2; x++)
		bottom_[static_cast<std::size_t>(x)] = -1;
	const std::size_t cut = Drawn(vis);
	EXPECT_LT(cut, whole);
	for (int32_t y = 0; y < vid.height; y++)
		for (int32_t x = middle - 2; x < vid.width; x++)
			EXPECT_EQ(screens[0][y * vid.width + x], kGuard) << "nothing right of the wall on a row that met it";
}

} // namespace

namespace
{

TEST_F(SplatView, MirroredAndFlippedSplatsUseTheirOwnFlatVariants)
{
	const struct
	{
		fixed16_t columnstep;
		int32_t drawflags;
		int variant;
	} cases[] = {
		{FRACUNIT, 0, 0},
		{-FRACUNIT, 0, 1},
		{FRACUNIT, VSF_VFLIP, 2},
		{-FRACUNIT, VSF_VFLIP, 3},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.variant);
		vissprite_t vis = Splat("THOKA0", 100 * FRACUNIT);
		vis.columnstep = c.columnstep;
		vis.drawflags = c.drawflags;
		EXPECT_GT(Drawn(vis), 0u);
		EXPECT_NE(vis.patch->flats[c.variant], nullptr);
	}
}

} // namespace
