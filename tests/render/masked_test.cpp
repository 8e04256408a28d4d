// Masked walls in the player view of fixture levels: the middle textures of
// two-sided lines (alpha, repeats, pegging), the sides of 3D floors, the
// column functions they draw with, and what must hold on any thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "info/info.h"
#include "playsim/p_mobj.h"
#include "render/level_view.h"
#include "render/r_segs.h"
#include "render/r_things.h"
#include "screen/v_video.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace unity_render_masked_test
{

namespace
{
using namespace yrvo::test::levelview;

// Each masked picture one index: a solid pane and a fence of bars and gaps.
constexpr uint8_t kGlass = 60, kFence = 80;

Bytes Fence(int32_t width, int32_t height)
{
	IndexedPicture picture{width, height, 0, 0, {}};
	picture.pixels.resize(static_cast<std::size_t>(width) * height);
	for (int32_t y = 0; y < height; y++)
		for (int32_t x = 0; x < width; x++)
			picture.at(x, y) = static_cast<int16_t>(x % 8 < 4 ? kFence : -1);
	return yrvo::fixtures::PatchLump(picture);
}

class MaskedView : public LevelView
{
protected:
	void AddTextures(yrvo::fixtures::WadBuilder &wad) override
	{
		wad.Lump("GLASS", Picture(64, 32, kGlass, false)).Lump("FENCE", Fence(64, 32));
	}

	// Two rooms side by side; player 1 in the west one looking east at the
	// divider 108 units away, eyes at 40 (with identity light: each surface
	// shows its own index).
	void Rooms(const std::vector<std::pair<std::string, std::string>> &linefields = {},
		const std::vector<std::pair<std::string, std::string>> &sidefields = {})
	{
		yrvo::fixtures::RoomRow row = yrvo::fixtures::MakeRoomRow(2);
		const auto divider = static_cast<std::size_t>(row.Divider(0));
		// A tag of its own: the east room may get 3D floors the west one lacks.
		row.map.text.Set("sector", 1, "id", "1");
		for (const auto &[key, value] : linefields)
			row.map.text.Set("linedef", divider, key, value);
		for (const auto &[key, value] : sidefields)
			row.map.text.Set("sidedef", divider, key, value);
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
		Load(row.map);
		divider_ = &lines[divider];
		Stand(20, 64, 40, 0);
	}

	// The screen row of height z on the divider, 108 units ahead.
	int32_t RowAt(int32_t z) const { return centery - (z - 40) * projectiony[0] / (108 * FRACUNIT); }

	// The first and last rows of the middle column that show index.
	static std::pair<int32_t, int32_t> RowsOf(const std::vector<uint8_t> &screen, uint8_t index)
	{
		int32_t first = -1, last = -1;
		const int32_t x = vid.width / 2;
		for (int32_t y = 0; y < vid.height; y++)
			if (screen[static_cast<std::size_t>(y) * vid.width + x] == index)
			{
				first = first < 0 ? y : first;
				last = y;
			}
		return {first, last};
	}

	line_t *divider_ = nullptr;
	bool started_ = false;
};

TEST(MaskedWalls, LinedefAlphaGivesItsTranslucencyLevel)
{
	const struct
	{
		fixed16_t alpha;
		int32_t level;
	} cases[] = {
		{FRACUNIT + 1, 0},
		{FRACUNIT, 0},
		{0xFFFF, 0},
		{0x8000, 5},
		{0x4000, 7},
		{1, 10},
		{0, 10},
		{-FRACUNIT, 10},
	};
	for (const auto &c : cases)
		EXPECT_EQ(R_GetLinedefTransTable(c.alpha), c.level) << "alpha " << c.alpha;
}

TEST_F(MaskedView, MiddleTextureAlphaDecidesWhetherAndHowThePaneShows)
{
	const struct
	{
		const char *alpha;
		bool solid;    // every pixel of the pane shows its own index
		bool anything; // the screen differs from the one without a middle
	} cases[] = {
		{"1.0", true, true}, {"0.5", false, true}, {"0.0", false, false},
		{"0.00002", false, false}, // level 10: invisible
	};
	Rooms();
	Rooms(); // every screen below comes from a reloaded level
	const std::vector<uint8_t> bare = Frame();
	std::ptrdiff_t opaque = 0;
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.alpha);
		Rooms({{"alpha", c.alpha}}, {{"texturemiddle", TextmapWriter::Quote("GLASS")}});
		const std::vector<uint8_t> screen = Frame();
		EXPECT_EQ(std::count(screen.begin(), screen.end(), kGuard), 0) << "nothing left undrawn or written outside";
		const std::ptrdiff_t panes = std::count(screen.begin(), screen.end(), kGlass);
		if (c.solid)
			opaque = panes;
		if (!c.anything)
		{
			EXPECT_EQ(panes, 0);
		}
		else if (!c.solid)
		{
			EXPECT_LT(panes, opaque) << "a translucent pane blends with what is behind it";
		}
		EXPECT_EQ(screen != bare, c.anything);
	}
}

TEST_F(MaskedView, RepeatedMiddlesStackDownFromTheCeilingOrUpFromTheFloor)
{
	// GLASS is 32 units tall; repeatcnt 2 draws three copies: 96 units.
	const struct
	{
		bool midpeg;
		int32_t top, bottom; // heights the stack spans
	} cases[] = {
		{false, 128, 32},
		{true, 96, 0},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.midpeg ? "midpeg" : "from the ceiling");
		std::vector<std::pair<std::string, std::string>> linefields;
		if (c.midpeg)
			linefields.push_back({"midpeg", "true"});
		Rooms(linefields, {{"texturemiddle", TextmapWriter::Quote("GLASS")}, {"repeatcnt", "2"}});
		const std::vector<uint8_t> screen = Frame();
		const auto [first, last] = RowsOf(screen, kGlass);
		ASSERT_GE(first, 0);
		EXPECT_NEAR(first, std::max(RowAt(c.top), 0), 2);
		EXPECT_NEAR(last, std::min(RowAt(c.bottom), vid.height - 1), 2);
	}
}

TEST_F(MaskedView, AFenceShowsTheWallBehindThroughItsGaps)
{
	Rooms({{"midpeg", "true"}}, {{"texturemiddle", TextmapWriter::Quote("FENCE")}});
	const std::vector<uint8_t> screen = Frame();
	EXPECT_EQ(std::count(screen.begin(), screen.end(), kGuard), 0);
	// Along the fence's middle row bars and the far wall alternate.
	const int32_t y = RowAt(16);
	std::set<uint8_t> seen;
	for (int32_t x = 0; x < vid.width; x++)
		seen.insert(screen[static_cast<std::size_t>(y) * vid.width + x]);
	EXPECT_TRUE(seen.count(kFence));
	EXPECT_TRUE(seen.count(kWall));
	EXPECT_TRUE(MatchesReference("masked_fence_320", screen.data(), vid.width, vid.height, vid.width));
	CV_Set(&cv_parallelsoftware, "Off");
	EXPECT_EQ(Frame(), screen) << "the same screen on one thread";
	CV_Set(&cv_parallelsoftware, "On");
	EXPECT_EQ(Frame(), screen) << "and again on the pool";
}

// A 3D floor from 32 to 64 in the east room, its sides dressed with GLASS.
class ThickSideView : public MaskedView
{
protected:
	void AddFloor(uint32_t flags, int32_t alpha)
	{
		Rooms();
		line_t &master = lines[0]; // the west wall, behind the view
		sides[master.sidenum[0]].midtexture = R_TextureNumForName("GLASS");
		fof_ = ffloor_t{};
		fof_.topheight = &top_;
		fof_.bottomheight = &bottom_;
		fof_.toppic = fof_.bottompic = &pic_;
		fof_.toplightlevel = &light_;
		fof_.topxoffs = fof_.topyoffs = fof_.bottomxoffs = fof_.bottomyoffs = &zero_;
		fof_.topangle = fof_.bottomangle = &angle_;
		fof_.t_slope = fof_.b_slope = &noslope_;
		fof_.secnum = 0;
		fof_.fofflags = FOF_EXISTS | FOF_RENDERSIDES | flags;
		fof_.master = &master;
		fof_.target = &sectors[1];
		fof_.alpha = alpha;
		fof_.norender = UINT32_MAX;
		sectors[1].ffloors = &fof_;
	}
	void TearDown() override
	{
		if (numsectors > 1)
			sectors[1].ffloors = nullptr;
		MaskedView::TearDown();
	}

	ffloor_t fof_{};
	fixed16_t top_ = 64 * FRACUNIT, bottom_ = 32 * FRACUNIT, zero_ = 0;
	int32_t pic_ = 0;
	int16_t light_ = 255;
	binangle_t angle_ = 0;
	pslope_t *noslope_ = nullptr;
};

TEST_F(ThickSideView, ASolidSideCoversItsHeightsAndATranslucentOneBelowAlpha14IsInvisible)
{
	Rooms();
	const std::vector<uint8_t> bare = Frame();
	const struct
	{
		uint32_t flags;
		int32_t alpha;
		bool solid, anything;
	} cases[] = {
		{0, 255, true, true},
		{FOF_TRANSLUCENT, 13, false, false},
		{FOF_TRANSLUCENT, 200, false, true},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.alpha);
		AddFloor(c.flags, c.alpha);
		const std::vector<uint8_t> screen = Frame();
		EXPECT_EQ(std::count(screen.begin(), screen.end(), kGuard), 0);
		EXPECT_EQ(screen != bare, c.anything);
		const auto [first, last] = RowsOf(screen, kGlass);
		if (c.solid)
		{
			EXPECT_NEAR(first, RowAt(64), 2);
			EXPECT_NEAR(last, RowAt(32), 2);
			EXPECT_TRUE(MatchesReference("masked_thickside_320", screen.data(), vid.width, vid.height, vid.width));
		}
	}
}

// A translucent slab with planes over the east room, from 24 to 32, and a
// short post standing under it 16 units behind the divider.
class SlabOverSpriteView : public ThickSideView
{
protected:
	static constexpr uint8_t kPost = 200;
	void AddLumps(yrvo::fixtures::WadBuilder &wad) override
	{
		wad.Marker("S_START").Lump("THOKA0", SolidSprite(16, 12, kPost)).Marker("S_END");
	}

	void Slab()
	{
		pic_ = static_cast<int32_t>(sectors[1].ceilingpic);
		top_ = 32 * FRACUNIT;
		bottom_ = 24 * FRACUNIT;
		AddFloor(FOF_RENDERPLANES | FOF_TRANSLUCENT, 128);
	}

	// The frame seen from spot with the post at x, with or without the slab.
	std::vector<uint8_t> Seen(const Spot &spot, int32_t x, bool slab)
	{
		if (slab)
			Slab();
		else
			Rooms();
		mobj_t *post = P_SpawnMobj(x * FRACUNIT, 64 * FRACUNIT, 0, MT_THOK);
		post->sprite = SPR_THOK;
		post->frame = 0;
		post->renderflags = 0;
		post->flags2 &= ~MF2_LINKDRAW;
		Stand(spot.x, spot.y, spot.z, spot.angle);
		std::vector<uint8_t> screen = Frame();
		P_RemoveMobj(post);
		EXPECT_EQ(std::count(screen.begin(), screen.end(), kGuard), 0);
		return screen;
	}
};

// Seen from above the slab but under its near edge, the post and the floor
// around it show as without the slab: the slab's top ends at that edge, even
// though the room the views stand in has no 3D floors to bound it.
TEST_F(SlabOverSpriteView, ASpriteSeenUnderTheSlabIsNotTintedByItsTop)
{
	const Spot spots[] = {
		{20, 64, 40, 0},
		{20, 30, 40, ANGLE_45 / 4},
		{40, 100, 48, ANGLE_MAX - ANGLE_45 / 4},
		{20, 10, 40, ANGLE_45 / 3},
		{20, 118, 40, ANGLE_MAX - ANGLE_45 / 3},
	};
	for (const Spot &spot : spots)
	{
		SCOPED_TRACE(std::to_string(spot.x) + ", " + std::to_string(spot.y) + " eyes " + std::to_string(spot.z));
		const std::vector<uint8_t> bare = Seen(spot, 144, false);
		const std::vector<uint8_t> screen = Seen(spot, 144, true);
		const auto first = std::find(bare.begin(), bare.end(), kPost);
		ASSERT_NE(first, bare.end()) << "the post shows";
		const auto toprow = (first - bare.begin()) / vid.width;
		EXPECT_NE(screen, bare) << "the slab shows";
		std::size_t tinted = 0, changed = 0;
		for (auto i = static_cast<std::size_t>(toprow * vid.width); i < screen.size(); i++)
		{
			tinted += bare[i] == kPost && screen[i] != kPost;
			changed += screen[i] != bare[i];
		}
		EXPECT_EQ(tinted, 0u) << "post pixels tinted";
		EXPECT_EQ(changed, 0u) << "pixels changed from the post's top row down";
	}
}

// Seen from high above, a post deep under the slab shows only through its
// top and sides, from any view: no pixel of it stays plain.
TEST_F(SlabOverSpriteView, ASpriteSeenThroughTheSlabsTopIsTintedFromEveryView)
{
	const Spot spots[] = {
		{20, 64, 64, 0},
		{20, 30, 64, ANGLE_45 / 8},
		{20, 100, 64, ANGLE_MAX - ANGLE_45 / 8},
		{60, 20, 72, ANGLE_45 / 4},
	};
	for (const Spot &spot : spots)
	{
		SCOPED_TRACE(std::to_string(spot.x) + ", " + std::to_string(spot.y) + " eyes " + std::to_string(spot.z));
		const std::vector<uint8_t> bare = Seen(spot, 220, false);
		EXPECT_NE(std::count(bare.begin(), bare.end(), kPost), 0) << "the post shows";
		const std::vector<uint8_t> screen = Seen(spot, 220, true);
		EXPECT_EQ(std::count(screen.begin(), screen.end(), kPost), 0);
	}
}

// The column functions alone: one column of a small screen.
class MaskedColumns : public MaskedView
{
protected:
	void SetUp() override
	{
		MaskedView::SetUp();
		Rooms();
		Frame(); // the view's frame places the drawers' top-left corner
		std::fill(floorclip_.begin(), floorclip_.end(), static_cast<int16_t>(vid.height));
		std::fill(ceilingclip_.begin(), ceilingclip_.end(), static_cast<int16_t>(-1));
		mfloorclip = floorclip_.data();
		mceilingclip = ceilingclip_.data();
		windowtop = windowbottom = 0x7FFFFFFF;
		spryscale = FRACUNIT;
		std::fill_n(screens[0], vid.width * vid.height, kGuard);
		dc_ = drawcolumndata_t{};
		dc_.colormap = dc_.fullbright = colormaps;
		dc_.step = FRACUNIT;
		dc_.x = 5;
		R_SetColumnFunc(COLKIND_BASE, false);
	}

	// Rows of column 5 that were written.
	std::vector<int32_t> Written() const
	{
		std::vector<int32_t> rows;
		for (int32_t y = 0; y < vid.height; y++)
			if (screens[0][y * vid.width + 5] != kGuard)
				rows.push_back(y);
		return rows;
	}

	std::array<int16_t, MAXVIEWWIDTH> floorclip_{}, ceilingclip_{};
	drawcolumndata_t dc_{};
};

TEST_F(MaskedColumns, AStripEndingOnRowZeroIsNotDrawn)
{
	const std::vector<uint8_t> texels(16, kGlass);
	const struct
	{
		int32_t length;
		std::vector<int32_t> rows;
	} cases[] = {
		{11, {}},     // rows -10 .. 0
		{12, {0, 1}}, // rows -10 .. 1
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.length);
		std::fill_n(screens[0], vid.width * vid.height, kGuard);
		sprtopscreen = -10 * FRACUNIT;
		lengthcol = c.length;
		dc_.midfrac = centeryfrac + 10 * FRACUNIT;
		R_Render2sidedMultiPatchColumn(&dc_, texels.data(), nullptr, -1);
		EXPECT_EQ(Written(), c.rows);
	}
}

TEST_F(MaskedColumns, TheFlippedRepeatDrawsOnceThroughAnEmptyWindowThePlainOneNever)
{
	// One post of four texels from the top.
	const std::vector<uint8_t> column = {0, 4, kFence, kFence, kFence, kFence, kFence, kFence, 0xFF};
	const struct
	{
		bool flipped;
		fixed16_t bottom;
		std::vector<int32_t> rows;
	} cases[] = {
		{false, 10 * FRACUNIT, {}},
		{true, 10 * FRACUNIT, {10, 11, 12, 13}},
		{false, 18 * FRACUNIT, {10, 11, 12, 13, 14, 15, 16, 17}},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.flipped ? "flipped" : "plain");
		std::fill_n(screens[0], vid.width * vid.height, kGuard);
		lengthcol = 4;
		sprtopscreen = 10 * FRACUNIT;
		sprbotscreen = c.bottom;
		dc_.midfrac = centeryfrac - 10 * FRACUNIT;
		(c.flipped ? R_DrawRepeatFlippedMaskedColumn : R_DrawRepeatMaskedColumn)(&dc_, column.data(), nullptr, -1);
		EXPECT_EQ(Written(), c.rows);
	}
	sprbotscreen = 0x7FFFFFFF;
}

} // namespace

} // namespace unity_render_masked_test
