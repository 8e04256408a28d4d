// One fixture level holding every kind of surface the software renderer
// draws: a fence, a translucent and a fog 3D floor, a sloped floor, a floor
// sprite and a sprite with its drop shadow, seen in one, two and four views at
// three screen sizes. Each frame writes nothing outside the screen, is the
// same on the pool, on one thread and drawn again, and matches its reference
// picture; with every highlight category set, each surface shows its
// category's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/g_game.h"
#include "game/g_party.h"
#include "net/d_netxcmd.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "render/level_view.h"
#include "render/r_debug.h"
#include "render/r_debug_local.h"
#include "render/r_things.h"
#include "support/render_debug_util.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"

namespace unity_render_complete_frame_test
{

namespace
{
using namespace yrvo::test::levelview;

constexpr int32_t kMode1920x1200 = 0;
constexpr uint8_t kFence = 80, kStanding = 200, kLying = 220;

// Bars four texels wide with gaps between them.
Bytes FencePicture()
{
	IndexedPicture picture{64, 64, 0, 0, {}};
	picture.pixels.resize(64 * 64);
	for (int32_t y = 0; y < 64; y++)
		for (int32_t x = 0; x < 64; x++)
			picture.at(x, y) = static_cast<int16_t>(x % 8 < 4 || y % 32 < 4 ? kFence : -1);
	return yrvo::fixtures::PatchLump(picture);
}

// A flat picture with a cross, so its turn shows.
Bytes LyingPicture()
{
	IndexedPicture picture{32, 32, 16, 16, {}};
	picture.pixels.resize(32 * 32);
	for (int32_t y = 0; y < 32; y++)
		for (int32_t x = 0; x < 32; x++)
			picture.at(x, y) = static_cast<int16_t>(kLying + ((x / 8 == 1 || y / 8 == 2) ? 4 : 0));
	return yrvo::fixtures::PatchLump(picture);
}

// Each view's player in room 2, all looking into the rooms to the east.
constexpr Spot kSpots[4] = {
	{300, 64, 40, 0},
	{280, 30, 56, ANGLE_45 / 4},
	{290, 100, 30, ANGLE_MAX - ANGLE_45 / 4},
	{260, 70, 70, ANGLE_45 / 8},
};

struct FrameCase
{
	int32_t mode;
	int32_t views;
};

class CompleteFrame : public LevelView, public testing::WithParamInterface<FrameCase>
{
protected:
	void AddTextures(yrvo::fixtures::WadBuilder &wad) override { wad.Lump("FENCE", FencePicture()); }
	void AddLumps(yrvo::fixtures::WadBuilder &wad) override
	{
		wad.Marker("S_START")
			.Lump("THOKA0", SolidSprite(16, 32, kStanding))
			.Lump("THOKB0", LyingPicture())
			.Marker("S_END");
	}

	void Show(int32_t mode, int32_t views, bool identity)
	{
		Start(true, identity, mode);
		yrvo::test::Captured([] {
			LoadPalette("PLAYPAL");
			R_InitTranslucencyTables();
		});
		Load(yrvo::fixtures::ShowcaseRow());
		yrvo::test::Captured([] {
			P_SpawnSpecials(false);
			P_SpawnSlopes(false);
		});
		Things();
		// A 3D floor counts as culled on the tic it was made in: one tic of
		// the level lets the slab's sides show.
		P_Ticker(true);
		for (consvar_t &chase : cv_chasecam)
			CV_Set(&chase, "Off"); // every view from its player's eyes
		addedtogame = true;        // the local party's views open
		for (int32_t p = 0; p < views; p++)
			G_AddPlayer(p, 0);
		ASSERT_EQ(r_splitscreen + 1, views);
		for (int32_t p = 0; p < views; p++)
			Place(p, kSpots[p]);
		for (int32_t view = 0; view < views; view++)
		{
			localangle[view] = bodies_[displayplayers[view]].angle;
			R_SetViewContext(static_cast<uint8_t>(view));
			R_SetupFrame(view);
			*oldview = *newview;
		}
	}

	// A standing post with its shadow in room 3 and a lying picture beside it.
	void Things()
	{
		mobj_t *post = P_SpawnMobj(420 * FRACUNIT, 40 * FRACUNIT, ONFLOORZ, MT_THOK);
		post->sprite = SPR_THOK;
		post->frame = 0;
		post->renderflags = 0;
		post->radius = 12 * FRACUNIT;
		post->height = 32 * FRACUNIT;
		post->shadowscale = FRACUNIT;
		mobj_t *lying = P_SpawnMobj(440 * FRACUNIT, 90 * FRACUNIT, ONFLOORZ, MT_THOK);
		lying->sprite = SPR_THOK;
		lying->frame = 1;
		lying->renderflags = RF_FLOORSPRITE;
		lying->angle = ANGLE_45 / 2;
		things_ = {post, lying};
	}

	void Place(int32_t p, const Spot &spot) { PlaceBody(bodies_[p], p, spot); }

	void TearDown() override
	{
		for (mobj_t *mo : things_)
			P_RemoveMobj(mo);
		for (player_t &player : players)
			player.mo = nullptr;
		for (consvar_t &chase : cv_chasecam)
			CV_Set(&chase, chase.defaultvalue);
		HighlightCategories(0);
		SCR_SetDrawFuncs();
		LevelView::TearDown();
	}

	mobj_t bodies_[4]{};
	std::vector<mobj_t *> things_;
};

std::string CaseName(const FrameCase &c)
{
	return std::to_string(vid.width) + "x" + std::to_string(vid.height) + "_" + std::to_string(c.views) +
		(c.views == 1 ? "view" : "views");
}

TEST_P(CompleteFrame, IsWholeTheSameOnEveryThreadAndMatchesItsReference)
{
	Show(GetParam().mode, GetParam().views, false);
	CV_Set(&cv_parallelsoftware, "On");
	const std::vector<uint8_t> screen = Frame();
	EXPECT_EQ(std::count(screen.begin(), screen.end(), kGuard), 0) << "every pixel drawn, none outside the screen";
	const std::set<uint8_t> drawn(screen.begin(), screen.end());
	EXPECT_TRUE(drawn.count(kFence)) << "the fence shows";
	EXPECT_EQ(Frame(), screen) << "drawn again";
	CV_Set(&cv_parallelsoftware, "Off");
	EXPECT_EQ(Frame(), screen) << "on one thread";
	CV_Set(&cv_parallelsoftware, "On");
	EXPECT_TRUE(MatchesReference("frame_" + CaseName(GetParam()), screen.data(), vid.width, vid.height, vid.width));
}

INSTANTIATE_TEST_SUITE_P(SizesAndViews, CompleteFrame,
	testing::Values(FrameCase{kMode320x200, 1}, FrameCase{kMode320x200, 2}, FrameCase{kMode320x200, 4},
		FrameCase{kMode640x400, 1}, FrameCase{kMode640x400, 2}, FrameCase{kMode640x400, 4},
		FrameCase{kMode1920x1200, 1}, FrameCase{kMode1920x1200, 2}, FrameCase{kMode1920x1200, 4}),
	[](const testing::TestParamInfo<FrameCase> &info) {
		const char *size = info.param.mode == kMode320x200 ? "At320x200_"
			: info.param.mode == kMode640x400              ? "At640x400_"
														   : "At1920x1200_";
		return std::string(size) + std::to_string(info.param.views) + "Views";
	});

class HighlightedFrame : public CompleteFrame
{
};

TEST_F(HighlightedFrame, EverySurfaceShowsItsCategoryColour)
{
	// With identity light rows a highlighted surface shows its colour itself.
	Show(kMode320x200, 1, true);
	const std::vector<uint8_t> plain = Frame();
	uint32_t all = 0;
	for (uint32_t bit = 0; bit < NUM_DEBUGRENDER_HIGHLIGHT; bit++)
		all |= 1u << bit;
	HighlightCategories(all);
	SCR_SetDrawFuncs();
	const std::vector<uint8_t> screen = Frame();
	EXPECT_EQ(std::count(screen.begin(), screen.end(), kGuard), 0);
	std::set<uint8_t> colours;
	for (const auto &option : yrvo::r_debug::detail::kHighlightOptions)
		colours.insert(option.colour);
	std::set<uint8_t> seen;
	for (std::size_t i = 0; i < screen.size(); i++)
	{
		seen.insert(screen[i]);
		if (!colours.count(screen[i]))
			FAIL() << "pixel " << i % vid.width << ", " << i / vid.width << " shows " << int{screen[i]}
				   << " (without highlight " << int{plain[i]} << ")";
	}
	// The level has no sky; every other category is on the screen.
	for (const auto &option : yrvo::r_debug::detail::kHighlightOptions)
	{
		if (std::string(option.keyword) != "sky")
		{
			EXPECT_TRUE(seen.count(option.colour)) << option.keyword;
		}
	}
}

} // namespace

} // namespace unity_render_complete_frame_test
