// Floor sprites: the made-up tilt of the one object type that has it, the
// edge walk into the row table (its spare row), and a picture laid on the
// floor of a fixture room, refused when a corner comes too close.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "render/level_view.h"
#include "render/r_data.h"
#include "render/r_splats.h"
#include "render/r_things.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "world/p_slopes.h"

namespace unity_render_splats_test
{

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
		IndexedPicture edge{16, 8, 0, 4, {}};
		edge.pixels.assign(16 * 8, kSplat);
		wad.Marker("S_START")
			.Lump("THOKA0", yrvo::fixtures::PatchLump(square))
			.Lump("THOKB0", yrvo::fixtures::PatchLump(wide))
			.Lump("THOKC0", yrvo::fixtures::PatchLump(edge))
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

namespace
{

// The screen after drawing the splat onto guard bytes.
std::vector<uint8_t> Screen()
{
	return std::vector<uint8_t>(screens[0], screens[0] + vid.width * vid.height);
}

TEST_F(SplatView, TheSplatTurnsWithTheViewUnlessItsFrameHasEightRotationsOrItKeepsItsAngle)
{
	// The 16 x 8 picture turned a quarter from one object angle to the other:
	// a splat that keeps the object's angle changes shape, a billboard does not.
	const struct
	{
		const char *name;
		uint8_t rotationmode;
		uint32_t renderflags;
		bool keepsangle;
	} cases[] = {
		{"one rotation", ROTMODE_SINGLE, 0, false},
		{"sixteen rotations", ROTMODE_SIXTEEN, 0, false},
		{"eight rotations", ROTMODE_EIGHT, 0, true},
		{"no billboard", ROTMODE_SINGLE, RF_NOSPLATBILLBOARD, true},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		std::vector<uint8_t> screens_at[2];
		for (int turn = 0; turn < 2; turn++)
		{
			vissprite_t vis = Splat("THOKB0", 100 * FRACUNIT);
			vis.rotationmode = c.rotationmode;
			vis.renderflags = c.renderflags;
			vis.centerangle = turn ? ANGLE_90 : 0;
			EXPECT_GT(Drawn(vis), 0u);
			screens_at[turn] = Screen();
		}
		EXPECT_EQ(screens_at[0] != screens_at[1], c.keepsangle);
	}
}

TEST_F(SplatView, AMirroredSplatMeasuresItsOffsetFromThePicturesRightEdge)
{
	// THOKC0's offset is its left edge: unmirrored it lies right of the
	// object (straight ahead, in the middle column), mirrored left of it.
	const struct
	{
		fixed16_t columnstep;
		int32_t drawflags;
		bool right;
	} cases[] = {
		{FRACUNIT, 0, true},
		{-FRACUNIT, 0, false},
		{FRACUNIT, VSF_VFLIP, true},
		{-FRACUNIT, VSF_VFLIP, false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.columnstep);
		SCOPED_TRACE(c.drawflags);
		vissprite_t vis = Splat("THOKC0", 100 * FRACUNIT);
		vis.columnstep = c.columnstep;
		vis.drawflags = c.drawflags;
		ASSERT_GT(Drawn(vis), 0u);
		for (int32_t i = 0; i < vid.width * vid.height; i++)
			if (screens[0][i] != kGuard)
			{
				if (c.right)
				{
					ASSERT_GE(i % vid.width, centerx - 1);
				}
				else
				{
					ASSERT_LE(i % vid.width, centerx + 1);
				}
			}
	}
}

TEST_F(SplatView, ASplatReachingTheHorizonRowDrawsItWithoutDividingByZero)
{
	// Lying one unit below the eyes, 256 units deep from 80 units ahead: its
	// far edge projects onto the middle row, its near one two rows below.
	vissprite_t vis = Splat("THOKA0", 100 * FRACUNIT);
	vis.spritexscale = vis.spriteyscale = 16 * FRACUNIT;
	vis.thingbottom = 39 * FRACUNIT;
	EXPECT_GT(Drawn(vis), 0u);
	std::size_t horizon = 0;
	for (int32_t x = 0; x < vid.width; x++)
		if (screens[0][centery * vid.width + x] != kGuard)
		{
			horizon++;
			EXPECT_EQ(screens[0][centery * vid.width + x], kSplat);
		}
	EXPECT_GT(horizon, 0u);
	for (int32_t i = 0; i < centery * vid.width; i++)
		ASSERT_EQ(screens[0][i], kGuard) << "nothing above the horizon";
}

TEST_F(SplatView, ATranslucentSplatBlendsFlatOrOnASlope)
{
	// A blend table that gives one index everywhere shows which pixels were
	// blended; the made-up tilt of the whip recharge lays the splat on a slope
	// rising away from the view, which stands it taller on the screen.
	std::vector<uint8_t> blend(256 * 256, 77);
	const struct
	{
		bool sloped, translucent;
		uint8_t drawn;
	} cases[] = {
		{false, false, kSplat},
		{false, true, 77},
		{true, false, kSplat},
		{true, true, 77},
	};
	std::size_t flatrows = 0;
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.sloped);
		SCOPED_TRACE(c.translucent);
		mo_->type = c.sloped ? MT_INSTAWHIP_RECHARGE : MT_THOK;
		mo_->angle = 0;
		vissprite_t vis = Splat("THOKA0", 100 * FRACUNIT);
		vis.renderflags = c.sloped ? RF_SLOPESPLAT : 0;
		vis.blendmap = c.translucent ? blend.data() : nullptr;
		ASSERT_GT(Drawn(vis), 0u);
		std::set<int32_t> rows;
		for (int32_t i = 0; i < vid.width * vid.height; i++)
			if (screens[0][i] != kGuard)
			{
				ASSERT_EQ(screens[0][i], c.drawn);
				rows.insert(i / vid.width);
			}
		if (!c.sloped)
			flatrows = rows.size();
		else
		{
			EXPECT_GT(rows.size(), flatrows);
		}
	}
	mo_->type = MT_THOK;
}

TEST_F(SplatView, EncoreRowsAndColouredLightFollowTheObjectsFlags)
{
	std::array<uint8_t, 256> remap;
	for (int i = 0; i < 256; i++)
		remap[static_cast<std::size_t>(i)] = static_cast<uint8_t>(255 - i);
	yrvo::test::Captured([] { LoadPalette("PLAYPAL"); }); // coloured lights are made from it
	// A strong blue light; made again after each reload of the light rows,
	// which starts a new list of coloured lights.
	const auto tint = [] { return R_CreateColormap(0x19FF0000, DEFAULT_FADERGBA, 0, 31, 0); };
	ASSERT_NE(tint()->lighttable, nullptr);
	const uint8_t tinted = tint()->lighttable[kSplat];
	ASSERT_NE(tinted, kSplat);
	constexpr uint8_t kEncore = 255 - kSplat; // the identity light rows through the remap
	const struct
	{
		const char *name;
		bool encore;
		uint16_t color;
		uint32_t flags;
		bool light;
		uint32_t renderflags;
		int32_t drawflags;
		uint8_t drawn;
	} cases[] = {
		{"plain", false, 0, 0, false, 0, 0, kSplat},
		{"encore", true, 0, 0, false, 0, 0, kEncore},
		{"encore, coloured object", true, 5, 0, false, 0, 0, kSplat},
		{"encore, not remapped", true, 0, MF_DONTENCOREMAP, false, 0, 0, kSplat},
		{"coloured light", false, 0, 0, true, 0, 0, tinted},
		{"coloured light ignored", false, 0, 0, true, RF_NOCOLORMAPS, 0, kSplat},
		{"coloured light, full bright", false, 0, 0, true, 0, VSF_FULLBRIGHT, kSplat},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		R_ReInitColormaps(0, c.encore ? remap.data() : nullptr);
		mo_->color = c.color;
		mo_->flags = (mo_->flags & ~MF_DONTENCOREMAP) | c.flags;
		vissprite_t vis = Splat("THOKA0", 100 * FRACUNIT);
		vis.extracolormap = c.light ? tint() : nullptr;
		vis.renderflags = c.renderflags;
		vis.drawflags = c.drawflags;
		ASSERT_GT(Drawn(vis), 0u);
		for (int32_t i = 0; i < vid.width * vid.height; i++)
		{
			if (screens[0][i] != kGuard)
			{
				ASSERT_EQ(screens[0][i], c.drawn);
			}
		}
	}
	R_ReInitColormaps(0, nullptr);
	mo_->color = 0;
	mo_->flags &= ~MF_DONTENCOREMAP;
}

} // namespace

} // namespace unity_render_splats_test
