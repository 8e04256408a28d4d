// The evaluation after a Grand Prix: its kind, its length, the confirm press,
// the counted win and the verdict drawn.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "game/f_finale.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/presentation_screen.h"
#include "game/m_cond.h"
#include "hud/k_hud.h"
#include "menus/m_menu.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_game_evaluation_test
{

namespace
{

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::StartsWith;
using yrvo::test::Scoped;

TEST(EvaluationKinds, TheEmeraldsAndTheSpeedChooseTheVerdict)
{
	struct Case
	{
		uint16_t emeralds;
		uint8_t speed;
		bool eventmode;
		int32_t kind;
	} const cases[] = {
		{0x3FFF, 0, false, EVAL_EASY},
		{0x3FFF, 0, true, EVAL_ALL}, // a bonus event is graded whatever its speed
		{0x3FBF, 1, false, EVAL_SOME},
		{0x0000, 2, false, EVAL_SOME},
		{0x007F, 1, false, EVAL_CHAOS},
		{0x1FFF, 2, false, EVAL_CHAOS},
		{0x3FFF, 1, false, EVAL_ALL},
	};
	for (const Case &c : cases)
		EXPECT_EQ(F_EvaluationKind(c.emeralds, c.speed, c.eventmode), c.kind) << std::hex << c.emeralds;
}

// A text run of a font on a line; x is where centring put it.
testing::Matcher<std::string> Text(int32_t font, int32_t y, const std::string &text)
{
	return AllOf(StartsWith("font " + std::to_string(font) + " "), EndsWith(" " + std::to_string(y) + " " + text));
}

class Evaluation : public PresentationTest
{
protected:
	Evaluation() { M_NewGameDataStruct(); }

	void Start()
	{
		F_InitGameEvaluation();
		F_StartGameEvaluation();
	}
	// Runs the ticker until the screen ends or limit tics pass; the count it ended at.
	static int32_t RunUntilEnd(int32_t limit, int32_t pressat = -1)
	{
		for (int32_t c = 0; c <= limit; c++)
		{
			yrvo::test::UseMenuButtons(0, c == pressat ? MENUBTN_A : 0, 0);
			F_GameEvaluationTicker();
			if (gamestate != GS_EVALUATION)
				return c;
		}
		return -1;
	}
	// The text runs the drawer records.
	std::vector<std::string> Strings()
	{
		std::vector<std::string> texts;
		for (const std::string &line : Seen(F_GameEvaluationDrawer))
			if (line.rfind("font ", 0) == 0)
				texts.push_back(line);
		return texts;
	}

	Scoped<bool> gp_{grandprixinfo.gp, true};
	Scoped<uint8_t> speed_{grandprixinfo.gamespeed, 1};
};

TEST_F(Evaluation, OutsideAGrandPrixTheGameEndsAtOnce)
{
	Scoped<bool> nogp(grandprixinfo.gp, false);
	G_SetGamestate(GS_LEVEL);
	Start();
	EXPECT_EQ(F_EvaluationType(), EVAL_NONE);
	EXPECT_NE(gamestate, GS_EVALUATION);
	EXPECT_EQ(nextmap, static_cast<int16_t>(NEXTMAP_TITLE));
}

TEST_F(Evaluation, AConfirmBeforeTic280DoesNothingAndOneAt300EndsAt335)
{
	Start();
	ASSERT_EQ(gamestate, GS_EVALUATION);
	EXPECT_EQ(F_EvaluationType(), EVAL_SOME);
	// The title's glyphs end 30 units after its first: centred on 160 it starts at 145.
	EXPECT_THAT(Strings(), ElementsAre("font 20 145 15 TRY AGAIN...", Text(17, 171, "...PUSH YOUR RANK HARDER")));
	// The ticker's first run makes the count 0: call c sees count c.
	for (int32_t c = 0; c < 280; c++)
	{
		yrvo::test::UseMenuButtons(0, MENUBTN_A, 0);
		F_GameEvaluationTicker();
	}
	yrvo::test::UseMenuButtons(0, 0, 0);
	EXPECT_EQ(gamestate, GS_EVALUATION);
	EXPECT_EQ(RunUntilEnd(1000, 20) + 280, 335);
	EXPECT_EQ(gamedata->timesBeaten, 1u);
}

TEST_F(Evaluation, WithoutAPressTheScreenLasts490Tics)
{
	Start();
	EXPECT_EQ(RunUntilEnd(1000), 490);
}

TEST_F(Evaluation, OnlyANewConfirmOfTheFirstPlayerCounts)
{
	struct Case
	{
		int32_t player;
		uint32_t buttons, held;
		bool ends;
	} const cases[] = {
		{0, MENUBTN_A, 0, true}, {0, MENUBTN_A, MENUBTN_A, false}, // held since the tic before
		{0, 0x2, 0, false},                                        // another button
		{1, MENUBTN_A, 0, false},                                  // another local player
	};
	for (const Case &c : cases)
	{
		// The end of the last case's game ended its Grand Prix.
		grandprixinfo.gp = true;
		grandprixinfo.gamespeed = 1;
		Start();
		for (int32_t tic = 0; tic < 300; tic++)
			F_GameEvaluationTicker();
		yrvo::test::UseMenuButtons(c.player, c.buttons, c.held);
		F_GameEvaluationTicker();
		yrvo::test::UseMenuButtons(c.player, 0, 0);
		EXPECT_EQ(RunUntilEnd(1000) + 301, c.ends ? 335 : 490) << c.player << " " << c.buttons << " " << c.held;
	}
	EXPECT_FALSE(M_MenuConfirmPressed(-1));
	EXPECT_FALSE(M_MenuConfirmPressed(MENUCMD_PLAYERS));
}

// The continue button of the HUD ("TLB_N", the first button's second glyph
// set) slides in from the left over tics 273 to 280 of the screen, stands at
// x 2, and slides out from 17 to 10 tics before the 490th, its last.
TEST_F(Evaluation, TheContinueButtonSlidesInAndOut)
{
	AddPictures({{"TLB_N", 12, 12}, {"TLB_NB", 12, 13}});
	K_LoadZudaHUDGraphics();
	Start();
	struct Case
	{
		int32_t count;
		const char *seen; // nullptr: no button
	} const cases[] = {{272, nullptr}, {273, "TLB_N -9 184"}, {276, "TLB_N 0 184"}, {280, "TLB_N 2 184"},
		{400, "TLB_N 2 184"}, {472, "TLB_N 2 184"}, {477, "TLB_N 0 184"}, {480, "TLB_N -9 184"}, {481, nullptr}};
	int32_t count = -1;
	for (const Case &c : cases)
	{
		for (; count < c.count; count++)
			F_GameEvaluationTicker();
		std::vector<std::string> buttons;
		for (const std::string &line : Seen(F_GameEvaluationDrawer))
			if (line.rfind("TLB_", 0) == 0)
				buttons.push_back(line);
		if (c.seen)
			EXPECT_THAT(buttons, ElementsAre(c.seen)) << c.count;
		else
			EXPECT_THAT(buttons, testing::IsEmpty()) << c.count;
	}
}

TEST_F(Evaluation, ACheatedGameSaysSoAndIsNotCounted)
{
	Scoped<bool> cheats(usedCheats, true);
	Start();
	EXPECT_THAT(Strings(), Contains(Text(17, 171, "CHEATED GAMES CAN'T UNLOCK EXTRAS!")));
	RunUntilEnd(1000);
	EXPECT_EQ(gamedata->timesBeaten, 0u);
}

TEST_F(Evaluation, AMarathonIsACoolRunWithItsTimerAndCutscenesNamed)
{
	struct Case
	{
		uint8_t flags;
		const char *line;
	} const cases[] = {
		{1, ", RTA timer w/ cutscenes mapped"},
		{1 | 8, ", In-game timer w/ cutscenes mapped"},
		{1 | 4 | 8, ", In-game timer mapped"},
	};
	Start();
	for (const Case &c : cases)
	{
		Scoped<uint8_t> marathon(marathonmode, c.flags);
		EXPECT_THAT(Strings(), ElementsAre(Text(20, 15, "COOL RUN!"), AllOf(StartsWith("font 0 "), EndsWith(c.line))))
			<< int{c.flags};
	}
}

} // namespace

} // namespace unity_game_evaluation_test
