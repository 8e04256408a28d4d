// The podium's results screen as drawn into the 2D batch from fixture
// pictures: the grade letters where the screen places them, nothing without a
// cup, and nothing where an archive lacks a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "hud/hud_batch.h"
#include "hud/k_podium_draw.h"
#include "info/info_cups.h"
#include "kart/k_color.h"
#include "menus/k_menu_screens.h"
#include "race/k_podium.h"
#include "render/r_draw.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "support/test_world.h"

namespace unity_hud_podium_draw_test
{

namespace
{

constexpr int kGradeW = 40, kGradeH = 30, kRoundW = 12, kRoundH = 10, kEmeraldW = 16;

class PodiumDrawing : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(17); // 320 x 200
		AddLumps(
			{{"MISSING", yrvo::fixtures::SolidPatch(1, 1)}, {"R_FINRNA", yrvo::fixtures::SolidPatch(kGradeW, kGradeH)},
				{"R_CUPRNB", yrvo::fixtures::SolidPatch(kRoundW, kRoundH)},
				{"EMRCA0", yrvo::fixtures::SolidPatch(kEmeraldW, kEmeraldW)},
				{"EMRCB0", yrvo::fixtures::SolidPatch(kEmeraldW, kEmeraldW)}});
		W_LoadMissingPatch();
		names = {{W_CachePatchName("R_FINRNA", ZT_CACHE), "GRADE"}, {W_CachePatchName("R_CUPRNB", ZT_CACHE), "ROUND"},
			{W_CachePatchName("MISSING", ZT_CACHE), "MISSING"}, {W_CachePatchName("EMRCA0", ZT_CACHE), "EMERALD"},
			{W_CachePatchName("EMRCB0", ZT_CACHE), "EMERALD2"}};
		Ready();
	}

	// The results screen up at the grade.
	void Ready()
	{
		G_SetGamestate(GS_CEREMONY);
		// One race round graded B; the cup graded A; the grade shown.
		g_podiumData = podiumData_s{};
		g_podiumData.ranking = true;
		g_podiumData.cup = &cup;
		g_podiumData.grade = GRADE_A;
		g_podiumData.rank.humans = 1;
		g_podiumData.rank.position = 1;
		g_podiumData.rank.roundcount = 1;
		g_podiumData.rank.roundlist[0].map = -1; // no title
		g_podiumData.rank.roundlist[0].perPlayer[0].grade = GRADE_B;
		g_podiumData.displayLevel = 1;
		g_podiumData.state = 9;
		g_podiumData.transition = FRACUNIT;
	}

	std::vector<std::string> Drawn() const
	{
		return yrvo::test::DrawnPictures(names, [] { K_CeremonyDrawer(); });
	}

	cupheader_t cup{};
	std::map<const patch_t *, std::string> names;
};

TEST_F(PodiumDrawing, TheGradeLettersStandWhereTheScreenPlacesThem)
{
	// The cup's grade centred on x 160 and on its half height above the bottom; the round's grade at the record's
	// first row (y 56, one up), in the first human's column (16 + 80 + 2).
	const std::string grade = fmt::format("GRADE@{},{}", 160 - kGradeW / 2, 198 - kGradeH / 2 - kGradeH / 2);
	const std::string round = fmt::format("ROUND@{},{}", 98, 55);
	const std::vector<std::string> drawn = Drawn();
	EXPECT_NE(std::find(drawn.begin(), drawn.end(), grade), drawn.end()) << testing::PrintToString(drawn);
	EXPECT_NE(std::find(drawn.begin(), drawn.end(), round), drawn.end()) << testing::PrintToString(drawn);
	// The archive lacks the points, lap, ring and stopwatch icons: nothing is drawn in their places.
	for (const char *place : {"MISSING@80,35", "MISSING@116,57", "MISSING@152,55", "MISSING@188,56"})
		EXPECT_EQ(std::find(drawn.begin(), drawn.end(), place), drawn.end()) << testing::PrintToString(drawn);

	g_podiumData.state = 7; // before the grade
	const std::vector<std::string> early = Drawn();
	EXPECT_EQ(std::find(early.begin(), early.end(), grade), early.end());
	EXPECT_NE(std::find(early.begin(), early.end(), round), early.end());
}

// A cup won with its emerald shows the emerald beside the grade (112 across, 20 below the grade's middle), its
// second frame over it on odd tics.
TEST_F(PodiumDrawing, AWonEmeraldStandsBesideTheGrade)
{
	const std::string emerald = fmt::format("EMERALD@112,{}", 198 - kGradeH / 2 + 20);
	std::vector<std::string> drawn = Drawn();
	EXPECT_EQ(std::find(drawn.begin(), drawn.end(), emerald), drawn.end()) << "no emerald was won";
	g_podiumData.rank.emerald = 1;
	g_podiumData.emeraldnum = 3;
	for (const uint32_t tic : {2u, 3u})
	{
		SCOPED_TRACE(tic);
		leveltime = tic;
		drawn = Drawn();
		EXPECT_NE(std::find(drawn.begin(), drawn.end(), emerald), drawn.end()) << testing::PrintToString(drawn);
		const bool second = std::find_if(drawn.begin(), drawn.end(),
								[](const std::string &name) { return name.rfind("EMERALD2@", 0) == 0; }) != drawn.end();
		EXPECT_EQ(second, tic % 2 == 1);
	}
}

// The cup's monitor stands at the top right (272, 10), sliding in from the right with the summary, tinted by the
// place when it is on the steps; its icon sits in its frame 8 across and 7 down.
TEST_F(PodiumDrawing, TheCupsTrophyShowsThePlaceAtTheTopRight)
{
	const podiumhooks_t saved = podium_hooks;
	podium_hooks.draw_cup = M_DrawCup;
	AddLumps({{"CUPMON1A", yrvo::fixtures::SolidPatch(32, 28)}, {"CUPMON1B", yrvo::fixtures::SolidPatch(32, 28)},
		{"CUPBOX", yrvo::fixtures::SolidPatch(18, 18)}});
	names[W_CachePatchName("CUPMON1A", ZT_CACHE)] = "PLAIN";
	names[W_CachePatchName("CUPMON1B", ZT_CACHE)] = "TROPHY";
	names[W_CachePatchName("CUPBOX", ZT_CACHE)] = "FRAME";
	cup.monitor = 1;
	struct
	{
		uint8_t place;
		int32_t state;
		const char *monitor;
		uint16_t colour; // 0: drawn plainly
	} cases[] = {
		{1, 9, "TROPHY@272,10", 36}, {2, 9, "TROPHY@272,10", 2}, {3, 9, "TROPHY@272,10", 38}, {4, 9, "PLAIN@272,10", 0},
		{1, 2, "TROPHY@282,10", 36}, // a 32nd of the slide left: 10 pixels
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "place " << int(c.place) << ", state " << c.state);
		Ready();
		g_podiumData.rank.position = c.place;
		g_podiumData.state = c.state;
		g_podiumData.transition = c.state == 2 ? FRACUNIT - FRACUNIT / 32 : FRACUNIT;
		const std::vector<std::string> drawn = Drawn();
		EXPECT_NE(std::find(drawn.begin(), drawn.end(), c.monitor), drawn.end()) << testing::PrintToString(drawn);
		const std::string frame = c.state == 2 ? "FRAME@290,17" : "FRAME@280,17";
		EXPECT_NE(std::find(drawn.begin(), drawn.end(), frame), drawn.end()) << testing::PrintToString(drawn);
		const patch_t *monitor = W_CachePatchName(c.colour ? "CUPMON1B" : "CUPMON1A", ZT_CACHE);
		const uint8_t *tint = c.colour ? R_GetTranslationColormap(TC_RAINBOW, c.colour, GTC_CACHE) : nullptr;
		for (const auto *q : yrvo::test::BatchQuads())
			EXPECT_TRUE(q->patch != monitor || q->colormap == tint) << "the monitor's tint";
	}
	podium_hooks = saved;
}

TEST_F(PodiumDrawing, NothingShowsWithoutACupOrBeforeTheResults)
{
	struct Case
	{
		const char *what;
		void (*set)();
	};
	const Case cases[] = {
		{"no cup", [] { g_podiumData.cup = nullptr; }},
		{"the scene still plays", [] { g_podiumData.ranking = false; }},
		{"outside the ceremony", [] { G_SetGamestate(GS_LEVEL); }},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		Ready();
		c.set();
		yrvo::test::ClearTwodee();
		K_CeremonyDrawer();
		EXPECT_TRUE(yrvo::test::BatchQuads().empty());
	}
}

} // namespace

} // namespace unity_hud_podium_draw_test
