// The signs of the round's events read back from the 2D batch: the start
// bulbs and the word POSITION!! by the tic, the countdown signs and the race
// countdown, and the fault and finish signs sliding across the view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/st_stuff.h"
#include "hud_batch.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "render/r_fps.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "world/p_specials.h"

namespace unity_hud_hud_signs_test
{

using yrvo::fixtures::SolidPatch;
using yrvo::test::Scoped;

namespace
{
constexpr int32_t kMode320x200 = 17;

std::vector<std::tuple<std::string, int32_t, int32_t>> Pictures()
{
	std::vector<std::tuple<std::string, int32_t, int32_t>> list = {{"MISSING", 2, 2}, {"K_TRNULL", 1, 1}};
	for (int32_t i = 1; i <= 15; i++)
	{
		list.emplace_back(fmt::format("K_BULB{:02}", i), 20, 20);
		list.emplace_back(fmt::format("K_SBLB{:02}", i), 10, 10);
	}
	for (const char *letter : {"P", "O", "S", "I", "T", "N", "EX"})
		list.emplace_back(std::string("K_PL_") + letter, std::string(letter) == "EX" ? 6 : 14, 16);
	for (const char *name : {"K_CNT3A", "K_CNT2A", "K_CNT1A", "K_CNTGOA", "K_DUEL1", "K_CNT3B", "K_CNT2B", "K_CNT1B",
			 "K_CNTGOB", "K_DUEL2", "K_SMC3A", "K_SMC3B", "K_SMCGOA"})
		list.emplace_back(name, 40, 30);
	list.emplace_back("K_COOL1", 40, 20);
	for (const char c : std::string("FREPLAY"))
		list.emplace_back(fmt::format("MKFNT{:03}", static_cast<int32_t>(c)), 8, 10);
	list.emplace_back("K_LAPE01", 30, 30);
	for (int32_t i = 1; i <= 11; i++)
	{
		if (i <= 7)
			list.emplace_back(fmt::format("K_LAP{:02}", i), 20, 10);
		list.emplace_back(fmt::format("K_LAPF{:02}", i), 20, 10);
	}
	for (int32_t d : {0, 2, 9})
		for (int32_t f = 1; f <= 3; f++)
			list.emplace_back(fmt::format("K_LAPN{}{}", d, f), 8, 10);
	for (const char *name : {"K_FAULTA", "K_FAULTB", "K_FINA", "K_FINB", "K_2PFINA", "K_2PFINB", "K_SMFINA"})
		list.emplace_back(name, 100, 40);
	return list;
}

class HudSigns : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(kMode320x200);
		std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps;
		for (const auto &[name, w, h] : Pictures())
			lumps.emplace_back(name, SolidPatch(w, h));
		AddLumps(lumps);
		W_LoadMissingPatch();
		yrvo::test::Captured([] {
			HU_LoadGraphics();
			ST_LoadGraphics();
		});
		for (const auto &[name, w, h] : Pictures())
			names_[W_CachePatchName(name.c_str(), ZT_HUDGFX)] = name;
		yrvo::test::JoinPlayers(2);
		yrvo::test::UseDisplayPlayer(0, 0);
		stplyr = &players[0];
		R_SetViewContext(0);
	}
	template <typename Fn>
	std::vector<std::string> Drawn(Fn draw)
	{
		return yrvo::test::DrawnPictures(names_, draw);
	}

	std::map<const patch_t *, std::string> names_;
	Scoped<int32_t> stcdx_{STCD_X, 160}, stcdy_{STCD_Y, 100}, lapsy_{LAPS_Y, 171};
	Scoped<uint32_t> intro_{introtime, 100}, start_{starttime, 400}, inmap_{timeinmap, 300};
	Scoped<uint8_t> bulbs_{numbulbs, 3};
};

TEST_F(HudSigns, BulbsLightUpInTurnThenGlowAndSettle)
{
	const struct
	{
		int64_t since;
		int32_t bulb;
		bool still;
		int32_t frame;
	} rows[] = {
		{35, 0, false, 0},  // not lit yet
		{36, 0, false, 2},  // lighting up
		{48, 0, false, 12}, // the last step of it
		{49, 0, false, 12}, // the glow
		{50, 0, false, 13}, {52, 0, false, 14}, {53, 0, false, 12}, {100, 0, false, 14}, {101, 0, false, 12},
		{102, 0, false, 11},                   // the glow's end, then settled
		{53, 1, false, 2},                     // 17 tics after the first
		{50, 0, true, 12}, {101, 0, true, 11}, // "reducevfx": no glow, no flicker
	};
	for (const auto &row : rows)
	{
		Scoped<int32_t> reduce(cv_reducevfx.value, row.still);
		EXPECT_EQ(K_StartBulbFrame(row.since, row.bulb), row.frame) << row.since << " bulb " << row.bulb;
	}
}

TEST_F(HudSigns, ThePositionLettersFadeInAndOutInTurn)
{
	const struct
	{
		uint32_t tic;
		int32_t letter, trans;
	} rows[] = {{0, 0, 0}, {4, 0, 8}, {5, 0, 10}, {35, 0, 10}, {36, 0, 8}, {39, 0, 2}, {40, 0, 0}, {3, 3, 0},
		{2, 3, 2} /* 39 of its cycle */};
	for (const auto &row : rows)
		EXPECT_EQ(K_StartLetterTranslucency(row.tic, row.letter), row.trans) << row.tic << " letter " << row.letter;
}

TEST_F(HudSigns, ThePreStartShowsTheBulbsInARowAndTheWord)
{
	// 3 bulbs 24 apart centred on 160 at y 48 (corners 10 up and left).
	Scoped<uint32_t> tic(leveltime, 200); // 100 after the intro: bulb 0 settled, bulb 1 glowing, bulb 2 lighting
	const std::vector<std::string> drawn = Drawn([] { K_drawZudaStartCountdown(); });
	ASSERT_GE(drawn.size(), 3u);
	EXPECT_EQ(drawn[0], "K_BULB15@126,38"); // frame 14
	EXPECT_EQ(drawn[1], "K_BULB13@150,38");
	EXPECT_EQ(drawn[2], "K_BULB14@174,38");
	// Tic 200: letters 0 to 4 of the word are in their fade (cycle tics 0, 39, 38, 37, 36), from x 70 on.
	EXPECT_EQ(std::vector<std::string>(drawn.begin() + 3, drawn.end()),
		(std::vector<std::string>{"K_PL_P@63,40", "K_PL_O@77,40", "K_PL_S@91,40", "K_PL_I@105,40", "K_PL_T@119,40"}));

	// Eleven bulbs: two rows, six on the first.
	Scoped<uint8_t> many(numbulbs, 11);
	const std::vector<std::string> rows = Drawn([] { K_drawZudaStartCountdown(); });
	ASSERT_GE(rows.size(), 11u);
	EXPECT_THAT(rows[0], testing::EndsWith("@90,26"));
	EXPECT_THAT(rows[5], testing::EndsWith("@210,26"));
	EXPECT_THAT(rows[6], testing::EndsWith("@102,50")) << "the second row half a step right, a step lower";

	Scoped<uint32_t> early(timeinmap, 10);
	EXPECT_EQ(Drawn([] { K_drawZudaStartCountdown(); }).size(), 11u) << "no word before 16 tics in the map";
}

TEST_F(HudSigns, TheCountdownSignsFollowTheLastSecondsAndTheRaceCountdownComesAfter)
{
	const struct
	{
		uint32_t tic;
		bool duel;
		const char *sign;
	} rows[] = {{300, false, "K_CNT3A@140,85"}, {330, false, "K_CNT2A@140,85"}, {371, false, "K_CNT1A@140,85"},
		{369, false, "K_CNT1B@140,85"}, {400, false, "K_CNTGOA@140,85"}, {400, true, "K_DUEL1@140,85"}};
	for (const auto &row : rows)
	{
		Scoped<uint32_t> tic(leveltime, row.tic);
		Scoped<bool> duel(inDuel, row.duel);
		EXPECT_EQ(Drawn([] { K_drawZudaStartCountdown(); }), std::vector<std::string>{row.sign}) << row.tic;
	}
	Scoped<uint8_t> split(r_splitscreen, 1);
	Scoped<uint32_t> tic(leveltime, 300);
	EXPECT_EQ(Drawn([] { K_drawZudaStartCountdown(); }), std::vector<std::string>{"K_SMC3A@140,85"})
		<< "the small signs in split screen";
	Scoped<uint32_t> after(leveltime, 435);
	EXPECT_TRUE(Drawn([] { K_drawZudaStartCountdown(); }).empty()) << "no race countdown running";
}

// The finish sign slides in from the right over 35 tics, rests centred, then
// leaves to the left; the second of two views slides the other way.
TEST_F(HudSigns, TheFinishSignSlidesAcrossTheView)
{
	Scoped<fixed16_t> frac(rendertimefrac, FRACUNIT);
	const struct
	{
		int32_t value;
		const char *drawn;
	} rows[] = {{21, "K_FINA@128,80"}, {28, "K_FINB@64,80"}, {35, "K_FINB@0,80"}, {42, "K_FINA@-64,80"},
		{49, "K_FINB@-128,80"}, {70, "K_FINA@-320,80"}};
	for (const auto &row : rows)
	{
		players[0].karthud[khud_finish] = row.value;
		EXPECT_EQ(Drawn([] { K_drawZudaFinish(true); }), std::vector<std::string>{row.drawn}) << row.value;
	}
	players[0].karthud[khud_finish] = 71;
	EXPECT_TRUE(Drawn([] { K_drawZudaFinish(true); }).empty());
	Scoped<uint32_t> special(gametyperules, GTR_SPECIALSTART);
	players[0].karthud[khud_finish] = 20;
	EXPECT_TRUE(Drawn([] { K_drawZudaFinish(true); }).empty()) << "no finish sign on a special stage's start";
}

// The trick sign pops in stretched over six tics (a frame of 40 x 20 at 160,
// 90), then blinks on odd tics as it rises.
TEST_F(HudSigns, TheTrickSignPopsInStretchedThenBlinksAsItRises)
{
	Scoped<int32_t> x(TCOOL_X, 160), y(TCOOL_Y, 90);
	const struct
	{
		int32_t counter;
		uint32_t tic;
		float width, height, top;
	} rows[] = {{34, 0, 10, 80, 90}, {32, 0, 40, 20, 90}, {30, 0, 320, 5, 90}, {28, 1, 40, 20, 91},
		{10, 1, 40, 20, 83}};
	for (const auto &row : rows)
	{
		players[0].karthud[khud_trickcool] = row.counter;
		Scoped<uint32_t> tic(leveltime, row.tic);
		yrvo::test::ClearTwodee();
		K_drawTrickCool();
		const auto quads = yrvo::test::BatchQuads();
		ASSERT_EQ(quads.size(), 1u) << row.counter;
		EXPECT_EQ(std::tuple(std::abs(quads[0]->xmax - quads[0]->xmin), std::abs(quads[0]->ymax - quads[0]->ymin),
					  quads[0]->ymin),
			std::tuple(row.width, row.height, row.top))
			<< row.counter;
	}
	players[0].karthud[khud_trickcool] = 28;
	Scoped<uint32_t> even(leveltime, 2);
	EXPECT_TRUE(Drawn([] { K_drawTrickCool(); }).empty()) << "hidden on even tics";
	players[0].karthud[khud_trickcool] = 35;
	EXPECT_TRUE(Drawn([] { K_drawTrickCool(); }).empty()) << "the first tic shows nothing";
}

// A new lap's emblem slides in from the right and leaves upward; the word
// and the lap's two digits slide in from either side.
TEST_F(HudSigns, TheLapAnimationSlidesItsPiecesToTheirRest)
{
	Scoped<fixed16_t> frac(rendertimefrac, FRACUNIT);
	Scoped<uint8_t> laps(numlaps, 3);
	const struct
	{
		int32_t counter;
		uint8_t lap;
		std::vector<std::string> drawn;
	} rows[] = {
		{80, 2, {"K_LAPE01@288,48", "K_LAP01@82,30"}},
		{60, 2, {"K_LAPE01@160,48", "K_LAP07@82,30", "K_LAPN03@188,30", "K_LAPN21@208,30"}},
		{50, 3, {"K_LAPE01@160,48", "K_LAPF11@62,30", "K_LAP04@188,30"}},
		{2, 3, {"K_LAPE01@160,-16", "K_LAPF11@-2,30", "K_LAP07@252,30"}},
		{0, 2, {}},
		{81, 2, {}},
	};
	for (const auto &row : rows)
	{
		players[0].karthud[khud_lapanimation] = row.counter;
		players[0].latestlap = row.lap;
		EXPECT_EQ(Drawn([] { K_drawLapStartAnim(); }), row.drawn) << row.counter;
	}
	// A lap count past 99 shows 99, never a digit outside the table.
	players[0].karthud[khud_lapanimation] = 60;
	players[0].latestlap = 200;
	EXPECT_EQ(Drawn([] { K_drawLapStartAnim(); }),
		(std::vector<std::string>{"K_LAPE01@160,48", "K_LAP07@82,30", "K_LAPN93@188,30", "K_LAPN91@208,30"}));
}

// "FREE PLAY" shows in the second half of each second once the title card
// has left, only while nobody races against the player.
TEST_F(HudSigns, FreePlayBlinksOnceTheTitleCardHasGoneInARoundWithoutRivals)
{
	Scoped<int32_t> end(lt_endtime, 100), exit(lt_exitticker, 17), lapsx(LAPS_X, 9);
	Scoped<bool (*)(bool)> rules(gameflowhooks.can_change_rules, [](bool) { return true; });
	players[1].spectator = true; // alone in the race
	const auto letters = [&] {
		std::string text;
		for (const std::string &d : Drawn([] { K_drawZudaFreePlay(); }))
			text += static_cast<char>(std::stoi(d.substr(5, 3)));
		return text;
	};
	const struct
	{
		uint32_t tic;
		int32_t exitticker;
		bool rival;
		const char *text;
	} rows[] = {{117, 17, false, "FREEPLAY"}, {134, 17, false, "FREEPLAY"}, {116, 17, false, ""}, {135, 17, false, ""},
		{117, 16, false, ""}, {117, 17, true, ""}};
	for (const auto &row : rows)
	{
		Scoped<uint32_t> tic(leveltime, row.tic);
		Scoped<int32_t> ticker(lt_exitticker, row.exitticker);
		Scoped<int32_t> rival(players[1].spectator, !row.rival);
		EXPECT_EQ(letters(), row.text) << row.tic << ", " << row.exitticker << (row.rival ? ", a rival" : "");
	}
	// Its right edge at 314 - LAPS_X.
	Scoped<uint32_t> tic(leveltime, 117);
	ASSERT_EQ(letters(), "FREEPLAY");
	const auto quads = yrvo::test::BatchQuads();
	ASSERT_FALSE(quads.empty());
	EXPECT_FLOAT_EQ(std::max(quads.back()->xmin, quads.back()->xmax), 305.0f);
}

} // namespace
} // namespace unity_hud_hud_signs_test
