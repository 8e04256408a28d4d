// The evaluation after a Grand Prix: its kind, its length, the confirm press,
// the counted win and the verdict drawn.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "game/f_finale.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/m_cond.h"
#include "menus/m_menu.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace
{

using testing::Contains;
using testing::ElementsAre;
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

class Evaluation : public TestWorld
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
			M_SetConfirmPressedStandIn(c == pressat);
			F_GameEvaluationTicker();
			if (gamestate != GS_EVALUATION)
				return c;
		}
		return -1;
	}
	static std::vector<std::string> Strings()
	{
		CallTrace_Start();
		F_GameEvaluationDrawer();
		return CallTrace_Details("F_DrawString");
	}

	Scoped<bool> gp_{grandprixactive, true};
	Scoped<uint8_t> speed_{grandprixinfo.gamespeed, 1};
};

TEST_F(Evaluation, OutsideAGrandPrixTheGameEndsAtOnce)
{
	Scoped<bool> nogp(grandprixactive, false);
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
	EXPECT_THAT(Strings(),
		ElementsAre("gamemode centre 160 15 0 TRY AGAIN...", "subtitle centre 160 171 0 ...push your rank harder"));
	// The ticker's first run makes the count 0: call c sees count c.
	for (int32_t c = 0; c < 280; c++)
	{
		M_SetConfirmPressedStandIn(true);
		F_GameEvaluationTicker();
	}
	M_SetConfirmPressedStandIn(false);
	EXPECT_EQ(gamestate, GS_EVALUATION);
	EXPECT_EQ(RunUntilEnd(1000, 20) + 280, 335);
	EXPECT_EQ(gamedata->timesBeaten, 1u);
}

TEST_F(Evaluation, WithoutAPressTheScreenLasts490Tics)
{
	Start();
	EXPECT_EQ(RunUntilEnd(1000), 490);
}

TEST_F(Evaluation, ACheatedGameSaysSoAndIsNotCounted)
{
	Scoped<bool> cheats(usedCheats, true);
	Start();
	EXPECT_THAT(Strings(), Contains("subtitle centre 160 171 0 Cheated games can't unlock extras!"));
	RunUntilEnd(1000);
	EXPECT_EQ(gamedata->timesBeaten, 0u);
}

} // namespace
