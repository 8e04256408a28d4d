#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/g_game.h"
#include "info/info.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "playsim/d_ticcmd.h"
#include "playsim/player_fixture.h"
#include "support/digest_trace.h"
#include "worlddigest/world_digest.h"
#include "console/cvar_table.h"
#include "race/k_bot.h"
#include "race/k_bot_ticcmd.h"
#include "race/k_waypoint.h"
#include "race/waypoint_fixture.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "world/p_specials.h"

namespace unity_race_k_bot_ticcmd_test
{

// A straight of sixteen waypoints running east along a row of rooms, 128 units
// apart from x = 64, the last one the finish line; a bot stands on the first,
// heading for the second, after the start.
class BotCommands : public PlayerTest
{
protected:
	static constexpr int32_t S_WAYPOINTSTAY = S_FIRSTFREESLOT + 700;

	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(16);
		G_SetGametype(0);
		MakeState(S_WAYPOINTSTAY, -1, S_WAYPOINTSTAY);
		yrvo::test::MakeWaypointRow(Info(MT_WAYPOINT), S_WAYPOINTSTAY);
		bot = AddPlayer(0, 64, 64);
		bot->bot = true;
		bot->botstate.difficulty = 5;
		bot->kartspeed = bot->kartweight = 5;
		std::vector<yrvo::test::WaypointThing> things;
		for (int i = 0; i < 16; i++)
			things.push_back({64 + 128 * i, 64, 0, i + 1, (i + 1) % 16 + 1, i == 15 ? yrvo::test::WP_FINISH : 0, 64});
		yrvo::test::SpawnWaypoints(things);
		ASSERT_TRUE(K_SetupWaypointList());
		bot->nextwaypoint = K_GetWaypointFromIndex(1);
		starttime = 100;
		introtime = 0;
		leveltime = 200;
	}
	ticcmd_t Build()
	{
		ticcmd_t cmd{};
		cmd.buttons = 0xFFFF;
		K_BuildBotTiccmd(bot, &cmd);
		return cmd;
	}
	player_t *bot = nullptr;
	yrvo::test::Scoped<gamestate_t> level{gamestate, GS_LEVEL};
};

TEST_F(BotCommands, OnTheStraightTheBotDrivesAheadWithoutTurning)
{
	const ticcmd_t cmd = Build();
	EXPECT_EQ(cmd.flags, TCF_BOT);
	EXPECT_EQ(cmd.forwardmove, 50);
	EXPECT_TRUE(cmd.buttons & BT_ACCELERATE);
	EXPECT_EQ(+cmd.turning, 0);
	EXPECT_EQ(cmd.botturnstep, 0);
}

// The route runs east while the bot faces north: it wants a full right turn,
// which it gives only once the counter has stood at -4.
TEST_F(BotCommands, TheTurnWaitsForItsCounter)
{
	struct Case
	{
		int8_t counter;
		int8_t step;
		int16_t turning;
	};
	const Case cases[] = {{0, -1, 0}, {-3, -1, 0}, {-4, 0, -800}, {-6, 0, -800}, {4, -1, -800}};
	bot->mo->angle = ANGLE_90;
	for (const Case &c : cases)
	{
		bot->botstate.turnconfirm = c.counter;
		const ticcmd_t cmd = Build();
		EXPECT_EQ(cmd.botturnstep, c.step) << int{c.counter};
		EXPECT_EQ(+cmd.turning, c.turning) << int{c.counter};
		EXPECT_EQ(cmd.forwardmove, -50) << "more than 67.5 degrees off: it backs while turning";
	}
}

TEST_F(BotCommands, AStuckBotPressesTheRingShooterAndNothingElse)
{
	bot->botstate.respawnconfirm = 175;
	ticcmd_t cmd = Build();
	EXPECT_EQ(+cmd.buttons, 0x49);
	EXPECT_EQ(cmd.forwardmove, 0);
	EXPECT_EQ(+cmd.turning, 0);
	EXPECT_EQ(cmd.flags, TCF_BOT);
	leveltime = starttime;
	cmd = Build();
	EXPECT_NE(+cmd.buttons, 0x49) << "not before the start";
}

TEST_F(BotCommands, NoCommandWithoutAKartOrBeforeTheIntroEnds)
{
	bot->botstate.style = 1;
	EXPECT_EQ(+Build().buttons, 0) << "a bot of the empty style";
	EXPECT_EQ(Build().flags, TCF_BOT);
	bot->botstate.style = 0;
	introtime = 300;
	EXPECT_EQ(Build().forwardmove, 0);
	introtime = 0;
	bot->spectator = true;
	EXPECT_EQ(Build().flags, 0) << "a spectator's command is all zero";
}

TEST_F(BotCommands, OnATrickPanelTheControllerGivesTheTrick)
{
	struct Case
	{
		uint8_t trick;
		int16_t turning, throwdir;
	};
	const Case cases[] = {{1, 800, 0}, {2, -800, 0}, {3, 0, 800}, {4, 0, -800}, {0, 0, 0}};
	botcontroller_t &controller = bot->mo->subsector->sector->botController;
	bot->trickpanel = 1;
	for (const Case &c : cases)
	{
		controller.trick = c.trick;
		const ticcmd_t cmd = Build();
		EXPECT_EQ(+cmd.turning, c.turning) << int{c.trick};
		EXPECT_EQ(+cmd.throwdir, c.throwdir) << int{c.trick};
		EXPECT_EQ(+cmd.buttons, 0) << int{c.trick};
		EXPECT_EQ(cmd.forwardmove, 0) << int{c.trick};
	}
	bot->trickpanel = 2;
	controller.trick = 1;
	EXPECT_EQ(+Build().turning, 0) << "only the panel's first stage takes the trick";
}

TEST_F(BotCommands, AForcedAngleSectorOverridesTheRoute)
{
	botcontroller_t &controller = bot->mo->subsector->sector->botController;
	controller.flags = BOTCONTROLLER_DIRECTION;
	controller.forceangle = ANGLE_90; // north, while the route runs east
	const ticcmd_t cmd = Build();
	EXPECT_EQ(cmd.botturnstep, 1) << "it wants to turn left";
	EXPECT_EQ(cmd.forwardmove, -50) << "the forced point lies 90 degrees off";
	controller.flags = BOTCONTROLLER_NOINPUT;
	const ticcmd_t none = Build();
	EXPECT_EQ(+none.buttons, 0);
	EXPECT_EQ(none.forwardmove, 0);
	EXPECT_EQ(none.botturnstep, 0);
}

TEST_F(BotCommands, BeforeTheStartTheBotChargesItsSpindash)
{
	leveltime = 50; // long before the signal at 100
	const ticcmd_t cmd = Build();
	EXPECT_EQ(cmd.buttons & (BT_ACCELERATE | BT_BRAKE), BT_ACCELERATE | BT_BRAKE);
	EXPECT_EQ(cmd.forwardmove, 0);
}

TEST_F(BotCommands, DebugBotsKeepsTheFirstViewsPredictionForDisplay)
{
	const yrvo::test::Scoped<int32_t> view(displayplayers[0], 0);
	Build();
	EXPECT_FALSE(K_BotDebugMark()) << "debugbots off";
	const yrvo::test::Scoped<int32_t> on(cv_kartdebugbots.value, 1);
	const uint64_t before = yrvo::digest::WorldDigest();
	Build();
	ASSERT_TRUE(K_BotDebugMark());
	EXPECT_GT(K_BotDebugMark()->x, bot->mo->x) << "ahead on the route";
	EXPECT_EQ(yrvo::digest::WorldDigest(), before) << "no object is spawned for it";
	const yrvo::test::Scoped<int32_t> other(displayplayers[0], 1);
	Build();
	EXPECT_TRUE(K_BotDebugMark()) << "another view's bot leaves the mark alone";
}

// The command is built outside the tic on the server alone: building it only
// reads the game, so the world is the same however often it is built.
TEST_F(BotCommands, BuildingACommandLeavesTheWorldAsItWas)
{
	P_SpawnMobj(400 * FRACUNIT, 64 * FRACUNIT, 0, MT_RANDOMITEM);
	for (const binangle_t facing : {0u, ANGLE_90, ANGLE_180})
	{
		bot->mo->angle = facing;
		const uint64_t before = yrvo::digest::WorldDigest();
		const botstate_t state = bot->botstate;
		const ticcmd_t first = Build();
		const ticcmd_t second = Build();
		EXPECT_EQ(yrvo::digest::WorldDigest(), before) << facing;
		EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0) << facing;
		EXPECT_EQ(std::memcmp(&state, &bot->botstate, sizeof state), 0) << facing;
	}
}

// A script's BotTiccmd hook builds the command in the bot's place when it
// returns true; one that returns nothing leaves the bot its own command. The
// server alone builds bot commands, so the hook may not draw the game's
// random numbers.
TEST_F(BotCommands, AScriptsBotTiccmdHookTakesTheCommandOver)
{
	const std::string loaded = yrvo::test::RunScript("addHook('BotTiccmd', function(player, cmd) "
													 "  if player.kartspeed == 9 then "
													 "    cmd.forwardmove = -20 cmd.turning = 300 cmd.buttons = " +
		std::to_string(BT_BRAKE) +
		"    return true "
		"  elseif player.kartweight == 9 then P_RandomByte() end "
		"end)");
	EXPECT_EQ(loaded.find("rror"), std::string::npos) << loaded;
	bot->kartspeed = 9;
	ticcmd_t cmd = Build();
	EXPECT_EQ(cmd.forwardmove, -20);
	EXPECT_EQ(+cmd.turning, 300);
	EXPECT_EQ(+cmd.buttons, BT_BRAKE);
	EXPECT_EQ(cmd.flags, TCF_BOT);

	bot->kartspeed = 5;
	cmd = Build();
	EXPECT_EQ(cmd.forwardmove, 50) << "the bot's own command";
	EXPECT_TRUE(cmd.buttons & BT_ACCELERATE);

	bot->kartweight = 9;
	const uint32_t seed = P_GetRandSeed(0);
	EXPECT_THAT(yrvo::test::Captured([&] { cmd = Build(); }),
		testing::HasSubstr("CMD building code should not call this function!"));
	EXPECT_EQ(P_GetRandSeed(0), seed);
	EXPECT_EQ(cmd.forwardmove, 50);
}

} // namespace unity_race_k_bot_ticcmd_test
