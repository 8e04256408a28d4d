// The level title card: where its pieces stand at chosen tics, its end, the
// level's fade-in and the HUD's, a frame after a stall, and what it draws.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>

#include <fmt/format.h>

#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "core/calltrace.h"
#include "hud/hu_stuff.h"
#include "hud/k_dialogue.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "info/info_gametypes.h"
#include "race/k_boss.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "resources/p_mapheader.h"

namespace unity_hud_title_card_test
{

using yrvo::fixtures::SolidPatch;

namespace
{
constexpr int32_t kMode320x200 = 17;

class TitleCard : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		P_AllocMapHeader(0);
		std::strcpy(mapheaderinfo[0]->lvlttl, "Test Ring");
		yrvo::test::UseGameMap(1);
	}
	// Starts the card and runs it to tic t.
	static void RunTo(int32_t t)
	{
		ST_startTitleCard();
		while (lt_ticker < t)
		{
			const int32_t before = lt_ticker;
			ST_runTitleCard();
			ASSERT_NE(lt_ticker, before) << "the card stopped at " << before;
		}
	}
};

TEST_F(TitleCard, PiecesStandWhereTheCardsTicPutsThem)
{
	struct Row
	{
		int32_t t;
		int32_t chev1x, chev1y, chev2x, chev2y;
		uint32_t chevtflag;
		int32_t roundx, roundy, bannery;
	};
	const Row rows[] = {
		{1, 552, 60, -235, 135, 0, -999, -999, 300},
		{10, 252, 60, 65, 135, 0, -999, -999, 300},
		{20, 252, 60, 65, 135, 0, -201, -209, 232},
		{34, 252, 60, 65, 135, 0, 23, 15, 153},
		{35, 252, 60, 65, 135, 0, 24, 16, 153},
		{50, 320, 0, 0, 200, V_30TRANS, 24, 16, 153},
		{105, 320, 0, 0, 200, V_50TRANS, 24, 16, 160},
		{110, 400, -80, -80, 280, V_50TRANS, -96, 256, 240},
	};
	for (const Row &row : rows)
	{
		SCOPED_TRACE(row.t);
		RunTo(row.t);
		const titlecardlayout_t &c = st_card;
		EXPECT_EQ((std::vector<int32_t>{c.chev1x, c.chev1y, c.chev2x, c.chev2y, c.roundx, c.roundy, c.bannery}),
			(std::vector<int32_t>{row.chev1x, row.chev1y, row.chev2x, row.chev2y, row.roundx, row.roundy,
				row.bannery}));
		EXPECT_EQ(c.chevtflag, row.chevtflag);
	}
	// Without a round picture the circle's halves never split; they sit on
	// the back, at the round bar's middle (the placeholder bar is 1 wide).
	RunTo(60);
	EXPECT_EQ(st_card.circletopx, st_card.roundnumx);
	EXPECT_EQ(st_card.circlebottomy, st_card.roundnumy);
	EXPECT_EQ(st_card.roundnumy, 160);
}

TEST_F(TitleCard, ItEndsThirtyFiveTicsAfterItsEndTime)
{
	RunTo(139);
	EXPECT_EQ(lt_exitticker, 0);
	RunTo(175);
	EXPECT_EQ(lt_exitticker, 36);
	ST_runTitleCard();
	EXPECT_EQ(lt_ticker, 175) << "no tic past the end";
	EXPECT_EQ(lt_exitticker, 36);
}

// The level stays dark for the card's first 30 tics, then fades in over 16;
// a paused card neither fades nor runs past its 35th tic.
TEST_F(TitleCard, TheLevelFadesInAfterTheChevronsMeet)
{
	const struct
	{
		int32_t t, fade;
	} rows[] = {{1, 0}, {30, 0}, {31, 1}, {40, 10}, {46, 16}, {80, 16}};
	for (const auto &row : rows)
	{
		RunTo(row.t);
		EXPECT_EQ(lt_fade, row.fade) << row.t;
	}
	RunTo(33);
	yrvo::test::UsePaused(true);
	const int32_t fade = lt_fade;
	for (int i = 0; i < 5; i++)
		ST_runTitleCard();
	EXPECT_EQ(lt_ticker, 35);
	EXPECT_EQ(lt_fade, fade);
}

// The HUD fades in over the 8 tics after the card, between tics by the
// frame's fraction, and out over a finished player's tally; with no card it
// waits for the map's 17th tic.
TEST_F(TitleCard, TheHudFadesInAfterTheCard)
{
	const fixed16_t half = FRACUNIT / 2;
	RunTo(139);
	EXPECT_EQ(ST_ViewFadeIn(0, half), 0);
	RunTo(140);
	EXPECT_EQ(ST_ViewFadeIn(0, half), (FRACUNIT + half) / 8);
	RunTo(146);
	EXPECT_EQ(ST_ViewFadeIn(0, 0), 7 * FRACUNIT / 8);
	RunTo(147);
	EXPECT_EQ(ST_ViewFadeIn(0, half), FRACUNIT);
	EXPECT_EQ(ST_ViewFadeIn(3, half), (6 * FRACUNIT - half) / 8);
	EXPECT_EQ(ST_ViewFadeIn(8, half), 0);

	mapheaderinfo[0]->lvlttl[0] = '\0';
	const struct
	{
		uint32_t timeinmap;
		fixed16_t fade;
	} nocard[] = {{16, 0}, {17, half / 8 + FRACUNIT / 8}, {24, FRACUNIT}};
	for (const auto &row : nocard)
	{
		timeinmap = row.timeinmap;
		EXPECT_EQ(ST_ViewFadeIn(0, half), row.fade) << row.timeinmap;
	}
	timeinmap = 0;
}

class TitleCardDrawing : public TitleCard
{
protected:
	void SetUp() override
	{
		TitleCard::SetUp();
		UseMode(kMode320x200);
		AddLumps({{"MISSING", SolidPatch(1, 1)}, {"TCCHEV1W", SolidPatch(40, 20, 3)},
			{"TCCHEV2W", SolidPatch(41, 20, 3)}, {"TCBB0", SolidPatch(30, 64, 4)}, {"TCBSKA0", SolidPatch(64, 10, 5)}});
		W_LoadMissingPatch();
	}
	// Each drawn picture's size with where it landed: "WxH@x,y".
	static std::vector<std::string> Drawn()
	{
		std::vector<std::string> drawn;
		for (const auto &list : yrvo::g_2d.lists)
			for (const auto &cmd : list.cmds)
				if (const auto *q = std::get_if<yrvo::hwr2::Draw2dPatchQuad>(&cmd); q && q->patch)
					drawn.push_back(
						fmt::format("{}x{}@{:g},{:g}", q->patch->width, q->patch->height, q->xmin, q->ymin));
		return drawn;
	}
};

TEST_F(TitleCardDrawing, TheCardDrawsItsPiecesAtTheirPlaces)
{
	RunTo(50);
	lt_lasttic = 49;
	yrvo::test::ClearTwodee();
	ST_drawTitleCard();
	const std::vector<std::string> drawn = Drawn();
	EXPECT_THAT(drawn, testing::Contains("40x20@320,0"));
	EXPECT_THAT(drawn, testing::Contains("41x20@0,200"));
	EXPECT_THAT(drawn, testing::Contains(fmt::format("30x64@24,{}", 50 % 32 - 32))) << "the round bar crawls down";
	EXPECT_THAT(drawn, testing::Contains("64x10@-36,153")) << "the banner tiles from its scroll position";
	EXPECT_EQ(lt_lasttic, 50);
}

// A frame after a stall shows the card one tic after the last drawn one.
TEST_F(TitleCardDrawing, AFrameAfterAStallMovesOnOneTic)
{
	RunTo(15);
	lt_lasttic = 10;
	ST_drawTitleCard();
	EXPECT_EQ(lt_ticker, 11);
	EXPECT_EQ(lt_lasttic, 11);
}

// The "stagetitle" switch turns the card off; past its end nothing is drawn.
TEST_F(TitleCardDrawing, TheSwitchAndTheEndHideTheCard)
{
	RunTo(50);
	lt_lasttic = 49;
	{
		hud_hooks_t off = hud_hooks;
		off.hud_enabled = [](int32_t bit) { return bit != HUD_STAGETITLE; };
		yrvo::test::Scoped<hud_hooks_t> hooks(hud_hooks, off);
		yrvo::test::ClearTwodee();
		ST_drawTitleCard();
		EXPECT_THAT(Drawn(), testing::IsEmpty());
	}
	RunTo(175);
	lt_lasttic = 174;
	yrvo::test::ClearTwodee();
	ST_drawTitleCard();
	EXPECT_THAT(Drawn(), testing::IsEmpty());
}

// The layer over the views: the TV level's corner frames, and with the
// rankings shown in a network game neither race HUD nor card, only the
// dialogue box.
TEST_F(TitleCardDrawing, TheLayerDrawsTheTvFrameAndGivesWayToTheRankings)
{
	AddLumps({{"HUD_TV1", SolidPatch(30, 20, 6)}, {"HUD_TV2", SolidPatch(31, 58, 6)}});
	ST_LoadGraphics();
	mapheaderinfo[0]->typeoflevel |= TOL_TV;
	mapheaderinfo[0]->lvlttl[0] = '\0';
	yrvo::test::JoinPlayers(1);
	yrvo::test::ClearTwodee();
	ST_Drawer();
	std::vector<std::string> tv;
	for (const auto &list : yrvo::g_2d.lists)
		for (const auto &cmd : list.cmds)
			// The TV frame's pictures; the race HUD's elements draw beside them.
			if (const auto *q = std::get_if<yrvo::hwr2::Draw2dPatchQuad>(&cmd); q && q->patch && q->patch->width >= 30)
				tv.push_back(fmt::format("{}@{:g},{:g}{}", q->patch->width, q->xmin, q->ymin, q->flip ? " flip" : ""));
	EXPECT_EQ(tv, (std::vector<std::string>{"30@0,0", "30@290,0 flip", "31@0,142", "31@289,142 flip"}));

	std::strcpy(mapheaderinfo[0]->lvlttl, "Test Ring");
	RunTo(50);
	lt_lasttic = 50;
	yrvo::test::UseNetGame(true);
	yrvo::test::Scoped<bool> rankings(hu_showscores, true);
	CallTrace_Start();
	const int32_t ticker = lt_ticker;
	const auto drawn = [] {
		yrvo::test::ClearTwodee();
		lt_lasttic = 40;
		ST_Drawer();
		std::size_t commands = 0;
		for (const auto &list : yrvo::g_2d.lists)
			commands += list.cmds.size();
		return commands;
	};
	const std::size_t closed = drawn();
	EXPECT_EQ(CallTrace_Count("K_drawZudaWarnings"), 0u);
	EXPECT_EQ(lt_ticker, ticker) << "the card was not drawn, so not held back either";
	g_dialogue.SetSpeaker("Abc", nullptr, nullptr, 0);
	g_dialogue.NewText("hi");
	for (int32_t tic = 0; tic < 8; tic++)
		K_TickDialogue();
	EXPECT_GT(drawn(), closed) << "the dialogue box is drawn all the same";
	K_UnsetDialogue();
	yrvo::test::UseNetGame(false);
}

// The HUD's opacity follows the view that has faded in the most, at the
// frame's place between tics.
TEST_F(TitleCardDrawing, TheHudOpacityFollowsTheFadeIn)
{
	yrvo::test::JoinPlayers(1);
	yrvo::test::Scoped<fixed16_t> frac(rendertimefrac, FRACUNIT / 2);
	const struct
	{
		int32_t t, translucency;
	} rows[] = {{100, 0}, {142, 4}, {147, 10}};
	for (const auto &row : rows)
	{
		RunTo(row.t);
		lt_lasttic = row.t;
		ST_Drawer();
		EXPECT_EQ(st_translucency, row.translucency) << row.t;
	}
}

// A boss's introduction takes the card's place: the name is typed in one letter every (140 - 17) / (5 + 1) = 20
// tics, each letter the lettering has playing the boss's title sound (the space plays none); the typed letters stand
// centred at y 80 over their underline, with the subtitle in capitals right-aligned to the underline's end; from the
// second tic after the card's end the subtitle is gone and the underline closes.
TEST_F(TitleCardDrawing, ABossIntroTypesTheNameAndDrawsItsUnderlineAndSubtitle)
{
	std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> glyphs;
	for (int c = 'A'; c <= 'Z'; c++)
	{
		glyphs.emplace_back(fmt::format("GTOL{:03d}", c), SolidPatch(12, 16, 7));
		glyphs.emplace_back(fmt::format("GTFN{:03d}", c), SolidPatch(12, 16, 8));
		glyphs.emplace_back(fmt::format("TNYFN{:03d}", c), SolidPatch(3, 5, 9)); // capitals only
	}
	AddLumps(glyphs);
	char name[] = "Ab Cd", subtitle[] = "the one";
	yrvo::test::Scoped<bossstate_t> record(bossinfo, bossstate_t{});
	bossinfo.active = bossinfo.intro = true;
	bossinfo.bossname = name, bossinfo.bosssubtitle = subtitle;
	bossinfo.titlecardsound = 77;
	static std::vector<int32_t> sounds;
	sounds.clear();
	hud_hooks_t heard = hud_hooks;
	heard.start_sfx = [](int32_t sfx) { sounds.push_back(sfx); };
	yrvo::test::Scoped<hud_hooks_t> hooks(hud_hooks, heard);

	const struct
	{
		int32_t t, letters;
		std::size_t sounds;
	} typed[] = {{19, 0, 0}, {20, 1, 1}, {40, 2, 2}, {60, 3, 2}, {100, 5, 4}, {139, 5, 4}};
	for (const auto &row : typed)
	{
		sounds.clear();
		RunTo(row.t); // from the card's start
		EXPECT_EQ(st_card.bossletters, row.letters) << row.t;
		EXPECT_EQ(sounds.size(), row.sounds) << row.t;
	}
	EXPECT_EQ(sounds, std::vector<int32_t>(4, 77));

	// What the card draws: title letters (12 wide, two layers each), fills (no picture) and subtitle letters (3 wide).
	struct seen_t
	{
		std::vector<std::string> title, fills;
		std::size_t subtitle = 0;
		float subtitleright = 0, subtitley = 0;
	};
	const auto draw = [](int32_t t) {
		RunTo(t);
		lt_lasttic = t;
		yrvo::test::ClearTwodee();
		ST_drawTitleCard();
		seen_t seen;
		for (const auto &list : yrvo::g_2d.lists)
			for (const auto &cmd : list.cmds)
				if (const auto *q = std::get_if<yrvo::hwr2::Draw2dPatchQuad>(&cmd); q && !q->patch)
					seen.fills.push_back(
						fmt::format("{:g},{:g} {:g}x{:g}", q->xmin, q->ymin, q->xmax - q->xmin, q->ymax - q->ymin));
				else if (q && q->patch->width == 12)
					seen.title.push_back(fmt::format("{:g},{:g}", q->xmin, q->ymin));
				else if (q && q->patch->width == 3)
					seen.subtitle++, seen.subtitleright = std::max(seen.subtitleright, q->xmax),
									 seen.subtitley = q->ymin;
		return seen;
	};
	// "AB CD" measures 4 x (12 - 5) + 10 = 38: it starts at (320 - 38) / 2 - 2 = 139, each letter 7 further.
	const seen_t mid = draw(50);
	EXPECT_EQ(mid.title, (std::vector<std::string>{"139,80", "139,80", "146,80", "146,80"})) << "two letters typed";
	EXPECT_EQ(mid.fills, (std::vector<std::string>{"140,112 40x3", "141,113 38x1"}));
	EXPECT_EQ(mid.subtitle, 6u) << "THE ONE in capitals";
	EXPECT_EQ(mid.subtitley, 117);
	EXPECT_LE(mid.subtitleright, (38 + 320) / 2);
	EXPECT_GT(mid.subtitleright, (38 + 320) / 2 - 3);

	const seen_t closing = draw(143); // the fourth exit tic: the underline at cos(67.5 degrees) of its width
	EXPECT_EQ(closing.subtitle, 0u);
	EXPECT_EQ(closing.fills, (std::vector<std::string>{"152,112 16x3", "153,113 14x1"}));
	EXPECT_TRUE(closing.title.empty()) << "the letters have folded away past the third exit tic";
}

// A multiplayer replay being recorded: 105 tics after the finish the save
// hint fades in over 35 tics at the top right; once saving was asked for
// with a title, it says so.
TEST_F(TitleCardDrawing, TheReplayHintFadesInAfterTheFinish)
{
	std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> glyphs;
	for (int c = 33; c <= 126; c++)
		glyphs.emplace_back(fmt::format("TNYFN{:03d}", c), SolidPatch(3, 5));
	AddLumps(glyphs);
	yrvo::test::JoinPlayers(1);
	mapheaderinfo[0]->lvlttl[0] = '\0';
	yrvo::test::Scoped<int32_t> recording(demo.recording, 1);
	yrvo::test::Scoped<uint32_t> finished(demo.finishtic, 100);
	yrvo::test::UseMultiplayer(true);
	// The hint's letters: how many, their right end and their opacity.
	const auto hint = [](uint32_t time) {
		yrvo::test::AtLevelTime(time);
		yrvo::test::ClearTwodee();
		ST_Drawer();
		std::size_t letters = 0;
		float right = 0, alpha = 0;
		for (const auto &list : yrvo::g_2d.lists)
			for (const auto &cmd : list.cmds)
				if (const auto *q = std::get_if<yrvo::hwr2::Draw2dPatchQuad>(&cmd); q && q->patch && q->ymin < 10)
					letters++, right = std::max(right, q->xmax), alpha = q->a;
		return std::tuple(letters, right, std::round(alpha * 10) / 10);
	};
	EXPECT_EQ(std::get<0>(hint(204)), 0u);
	// "\xab or \xad Save replay": 12 letters (the buttons are glyphs of their
	// own), ending the thin font's spacing short of 318; 90% translucent.
	EXPECT_EQ(hint(205), std::tuple(std::size_t{12}, 318.f - 2, 0.1f));
	EXPECT_EQ(std::get<2>(hint(240)), 1.f);
	demo.keeprequest = 1;
	std::strcpy(demo.title, "A run");
	EXPECT_EQ(std::get<0>(hint(240)), 29u) << "Replay will be saved.  \xab Change title";
	demo.keeprequest = 0;
	demo.title[0] = '\0';
	yrvo::test::UseMultiplayer(false);
}

} // namespace
} // namespace unity_hud_title_card_test
