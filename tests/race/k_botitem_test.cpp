/*
 * Checks how a bot steers towards a point, finds racers in a cone, stops its item roulette and
 * throws what it holds, using karts placed in a row of rooms. K_BotPickItemPriority sets the delay
 * and the wanted priority, K_UpdateBotGameplayVars moves the counters in botstate from tic to tic,
 * and K_BotItemUsage turns those counters into buttons and a throw direction. The tests write the
 * counters directly, so a decision that would take many tics to reach can be checked in one call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kart/k_roulette.h"
#include "kart/k_zuda.h"
#include "math/tables.h"
#include "playsim/player_fixture.h"
#include "race/k_bot.h"
#include "race/k_bot_ticcmd.h"
#include "race/k_botitem.h"
#include "state/g_state.h"
#include "world/p_specials.h"
#include "support/scoped_value.h"
#include "world/r_geometry.h"

namespace unity_race_k_botitem_test
{

// A bot kart in a corridor of rooms at (64, 64) facing east.
class BotDriveTest : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		// The rooms are loaded before the kart is added, because the kart is placed inside them.
		LoadRow(8);
		bot = AddPlayer(0, 64, 64);
		bot->bot = true;
		bot->botstate.difficulty = 5;
		bot->kartspeed = bot->kartweight = 5;
	}
	player_t *bot = nullptr;
};

TEST_F(BotDriveTest, APointFarOffTheHeadingMakesTheBotBrakeWhileTurningFully)
{
	struct Case
	{
		int degrees;
		int8_t forward;
		uint16_t button;
		int32_t turn;
	};
	// A positive angle lies to the left of the heading and wants a positive turn; 800 is the full
	// turn. The middle row mirrors the first to catch a lost sign.
	const Case cases[] = {
		{70, -50, BT_BRAKE, 800},
		{-70, -50, BT_BRAKE, -800},
		{0, 50, BT_ACCELERATE, 0},
	};
	for (const Case &c : cases)
	{
		// The product is signed and 64 bits wide, so the cast wraps a negative angle into the
		// unsigned range: -70 degrees becomes about 290.
		const binangle_t a = static_cast<binangle_t>(c.degrees * static_cast<int64_t>(ANG1));
		// The sine and cosine tables hold fixed-point values, so multiplying by a plain 300 puts
		// the point 300 map units from the kart.
		const botprediction_t point{bot->mo->x + 300 * finecosine[a >> ANGLETOFINESHIFT],
			bot->mo->y + 300 * finesine[a >> ANGLETOFINESHIFT], 128 * FRACUNIT, 128 * FRACUNIT};
		ticcmd_t cmd{};
		EXPECT_EQ(K_HandleBotTrack(bot, &cmd, point), c.turn) << c.degrees;
		EXPECT_EQ(cmd.forwardmove, c.forward) << c.degrees;
		EXPECT_TRUE(cmd.buttons & c.button) << c.degrees;
	}
}

TEST_F(BotDriveTest, TheLineDistanceIsTakenFromTheUnboundedLine)
{
	// The point lies far past the end of the one-unit line. Measured to the segment it would be
	// about 500 units away; measured to the endless line it is 30.
	EXPECT_EQ(K_DistanceOfLineFromPoint(0, 0, FRACUNIT, 0, 500 * FRACUNIT, 30 * FRACUNIT), 30 * FRACUNIT);
	EXPECT_NEAR(K_DistanceOfLineFromPoint(0, 0, 0, 0, 3 * FRACUNIT, 4 * FRACUNIT), 5 * FRACUNIT, FRACUNIT / 64)
		<< "a line of no length: the distance to its point";
}

TEST_F(BotDriveTest, CommandStepsSaturateAtTheirCounters)
{
	const yrvo::test::Scoped<gamestate_t> level(gamestate, GS_LEVEL);
	bot->botstate.turnconfirm = 127;
	bot->cmd = ticcmd_t{};
	bot->cmd.botturnstep = 1;
	bot->botstate.itemconfirm = 3;
	// The step field is unsigned but carries signed steps: -5 is stored as 251 and must be read
	// back as -5, so 3 - 5 is held at 0.
	bot->cmd.botitemstep = static_cast<uint8_t>(-5);
	K_UpdateBotGameplayVars(bot);
	EXPECT_EQ(bot->botstate.turnconfirm, 127) << "no wrap to -128";
	EXPECT_EQ(bot->botstate.itemconfirm, 0u) << "never below 0";
	bot->cmd.botturnstep = -1;
	bot->cmd.botitemstep = 4;
	K_UpdateBotGameplayVars(bot);
	EXPECT_EQ(bot->botstate.turnconfirm, 126);
	EXPECT_EQ(bot->botstate.itemconfirm, 4u);
}

TEST_F(BotDriveTest, TheRouletteStartSetsTheDelayByDifficultyAndWantsMoreWithSomeoneNear)
{
	// The three pairs lie on one straight line, 70 × (13 - difficulty) / 12: difficulty 7 gives 70
	// × 6 / 12 = 35.
	for (const auto &[difficulty, delay] : {std::pair{13, 0}, std::pair{1, 70}, std::pair{7, 35}})
	{
		bot->botstate.difficulty = static_cast<uint8_t>(difficulty);
		// A leftover count shows that the start of a roulette clears it.
		bot->botstate.itemconfirm = 9;
		K_BotPickItemPriority(bot);
		EXPECT_EQ(bot->botstate.itemdelay, delay) << difficulty;
		EXPECT_EQ(bot->botstate.itemconfirm, 0u);
		EXPECT_EQ(bot->botstate.itempriority, 1) << "alone with an empty reel";
	}
	AddPlayer(1, 200, 64);
	bot->position = 2;
	K_BotPickItemPriority(bot);
	EXPECT_EQ(bot->botstate.itempriority, 3) << "someone near, not leading";
	bot->position = 1;
	K_BotPickItemPriority(bot);
	EXPECT_EQ(bot->botstate.itempriority, 2) << "someone near, leading";
}

TEST_F(BotDriveTest, TheConeFindsOnlyRacersWithinSixteenDegreesAhead)
{
	player_t *other = AddPlayer(1, 164, 64);
	const fixed16_t range = 1000 * FRACUNIT;
	for (const auto &[degrees, found] :
		{std::pair{10, true}, std::pair{-10, true}, std::pair{16, false}, std::pair{25, false}})
	{
		const binangle_t a = static_cast<binangle_t>(degrees * static_cast<int64_t>(ANG1));
		// The racer stands due east, at angle 0, so turning the bot by -a puts the racer at +a
		// from its facing. The racer itself never moves.
		bot->mo->angle = 0u - a; // the racer lies that far off the facing
		EXPECT_EQ(K_PlayerInCone(bot, range, false) == other, found) << degrees;
	}
	bot->mo->angle = ANGLE_180;
	EXPECT_EQ(K_PlayerInCone(bot, range, true), other) << "straight behind";
	// The racer is 100 units away, so a range of 50 leaves it out although the direction fits.
	EXPECT_EQ(K_PlayerInCone(bot, 50 * FRACUNIT, true), nullptr) << "out of range";
	other->flashing = 3;
	EXPECT_EQ(K_PlayerInCone(bot, range, true), nullptr) << "a flashing racer is no target";
}

TEST_F(BotDriveTest, TheRouletteStopsOnceTheBotHasWantedItLongEnough)
{
	struct Case
	{
		uint8_t difficulty;
		uint32_t confirm;
		bool stops;
	};
	// Each pair sits on either side of a threshold: the count must pass 0 at difficulty 13 and 24
	// at difficulty 1.
	const Case cases[] = {{13, 0, false}, {13, 1, true}, {1, 24, false}, {1, 25, true}};
	bot->roulette.active = 1;
	for (const Case &c : cases)
	{
		bot->botstate.difficulty = c.difficulty;
		bot->botstate.itemconfirm = c.confirm;
		ticcmd_t cmd{};
		K_BotItemUsage(bot, &cmd, 0);
		EXPECT_EQ((cmd.buttons & BT_ATTACK) != 0, c.stops) << int{c.difficulty} << " " << c.confirm;
	}
	// Difficulty 1 and a count of 25 remain from the last case, which pressed the button, so the
	// delay alone holds it back here.
	bot->botstate.itemdelay = 3;
	ticcmd_t cmd{};
	K_BotItemUsage(bot, &cmd, 0);
	EXPECT_EQ(+cmd.buttons, 0) << "nothing while the delay runs";
}

// The bot waits for the result of its priority under the window; after a whole
// turn of the reel without seeing it, it settles for one priority less.
TEST_F(BotDriveTest, TheRouletteWaitLowersItsPriorityAfterAFullTurn)
{
	const yrvo::test::Scoped<gamestate_t> level(gamestate, GS_LEVEL);
	roulettedata_t &roulette = bot->roulette;
	roulette.active = 1;
	roulette.reellength = 2;
	roulette.reel[0] = roulette.reel[1] = KITEM_SNEAKER;
	roulette.speed = 3;
	roulette.index = 0;
	// One more than the reel can offer, so the wanted result never comes under the window and the
	// timeout has to run.
	bot->botstate.itempriority = static_cast<uint8_t>(K_GetBotItemPriority(KITEM_SNEAKER) + 1);
	bot->cmd = ticcmd_t{};
	// A full turn takes reel length × speed = 2 × 3 = 6 tics. The sixth call only brings the
	// timeout to 6; the seventh lowers the priority and clears the timeout.
	for (int tic = 0; tic < 6; tic++)
		K_UpdateBotGameplayVars(bot);
	EXPECT_EQ(bot->botstate.itemtimeout, 6u);
	EXPECT_EQ(bot->botstate.itemconfirm, 0u);
	K_UpdateBotGameplayVars(bot);
	EXPECT_EQ(bot->botstate.itempriority, K_GetBotItemPriority(KITEM_SNEAKER)) << "one turn of the reel passed";
	EXPECT_EQ(bot->botstate.itemtimeout, 0u);
	K_UpdateBotGameplayVars(bot);
	EXPECT_EQ(bot->botstate.itemconfirm, 1u) << "its priority is under the window now";
	K_UpdateBotGameplayVars(bot);
	EXPECT_EQ(bot->botstate.itemconfirm, 2u);
}

// A bot at (300, 64) facing east down a row of 48 rooms, another racer
// behind it at (150, 64).
class BotThrowTest : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		// The row is longer than the one above because a forward throw has to land inside it.
		LoadRow(48);
		bot = AddPlayer(0, 300, 64);
		bot->bot = true;
		bot->botstate.difficulty = 5;
		bot->kartspeed = bot->kartweight = 5;
		other = AddPlayer(1, 150, 64);
	}
	player_t *bot = nullptr;
	player_t *other = nullptr;
};

// Items out, held long enough to go: a throw goes forward when it would land
// on a kart ahead (the throw flies 82 units a tic, at the game speed, for as
// long as its lift takes to fall), back at a kart close behind with a look
// back, and with no one about it is dropped behind or laid where it is.
TEST_F(BotThrowTest, ThrowsGoWhereTheyLandOnAKartOrBackAtOneBehind)
{
	const yrvo::test::Scoped<gamestate_t> level(gamestate, GS_LEVEL);
	const fixed16_t projectile = FixedMul(82 * mapobjectscale, K_GetZudaGameSpeedScalar(gamespeed));
	// The lift of 30 divided by gravity gives the flight time in tics, and the speed per tic times
	// that gives the distance from the bot.
	const fixed16_t landing = bot->mo->x + FixedMul(projectile, FixedDiv(30 * bot->mo->scale, gravity));
	ASSERT_LT(landing, (48 * 128 - 64) * FRACUNIT) << "the landing spot lies inside the row";
	enum class Other
	{
		kNone,
		kWhereItLands,
		kBehind,
	};
	struct Case
	{
		const char *item;
		itemkind_t type;
		uint32_t flags;
		Other other;
		int16_t throwdir;
		bool lookback;
	};
	// The mine differs from the other two: it gets direction 0 even with a kart at the landing
	// spot, and goes back without the look back. The bolzan is held through its flag alone, so its
	// item type stays KITEM_NONE.
	const Case cases[] = {
		{"banana", KITEM_BANANA, IF_ITEMOUT, Other::kWhereItLands, 800, false},
		{"banana", KITEM_BANANA, IF_ITEMOUT, Other::kBehind, -800, true},
		{"banana", KITEM_BANANA, IF_ITEMOUT, Other::kNone, -800, false},
		{"mine", KITEM_MINE, IF_ITEMOUT, Other::kWhereItLands, 0, false},
		{"mine", KITEM_MINE, IF_ITEMOUT, Other::kBehind, -800, false},
		{"mine", KITEM_MINE, IF_ITEMOUT, Other::kNone, 0, false},
		{"bolzan", KITEM_NONE, IF_BOLZANOUT, Other::kWhereItLands, 800, false},
		{"bolzan", KITEM_NONE, IF_BOLZANOUT, Other::kBehind, -800, true},
		{"bolzan", KITEM_NONE, IF_BOLZANOUT, Other::kNone, 0, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::string(c.item) + " " + std::to_string(static_cast<int>(c.other)));
		// With no one about, the second kart stays in the world behind the bot but as a spectator,
		// which must not count as a target. The flag is written in each pass, so the next case
		// gets its racer back.
		other->spectator = c.other == Other::kNone;
		P_SetOrigin(other->mo, c.other == Other::kWhereItLands ? landing : 150 * FRACUNIT, 64 * FRACUNIT, 0);
		bot->itemtype = c.type;
		bot->itemamount = 1;
		bot->itemflags = c.flags;
		bot->botstate.itemconfirm = 400;
		ticcmd_t cmd{};
		K_BotItemUsage(bot, &cmd, 0);
		EXPECT_TRUE(cmd.buttons & BT_ATTACK);
		EXPECT_EQ(+cmd.throwdir, c.throwdir);
		EXPECT_EQ((cmd.buttons & BT_REARVIEW) != 0, c.lookback);
	}
}

} // namespace unity_race_k_botitem_test
