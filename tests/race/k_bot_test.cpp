#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "race/bot_slots.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "kart/k_zuda.h"
#include "math/m_easing.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "race/k_bot.h"
#include "race/k_grandprix.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "world/p_specials.h"
#include "playsim/player_fixture.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "race/waypoint_fixture.h"
#include "race/k_waypoint.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "temp_dir.hpp"

namespace unity_race_k_bot_test
{

// A race with three plain characters loaded, "Alpha" to "Gamma", each with its
// own colour.
class BotTest : public TestWorld
{
protected:
	void SetUp() override
	{
		G_SetGametype(0);
		const char *names[] = {"Alpha", "Beta", "Gamma"};
		for (int32_t n = 0; n < 3; n++)
		{
			std::snprintf(skins[n].name, sizeof skins[n].name, "%c", 'a' + n);
			std::snprintf(skins[n].realname, sizeof skins[n].realname, "%s", names[n]);
			skins[n].prefcolor = static_cast<uint16_t>(10 + n);
			skins[n].kartspeed = skins[n].kartweight = 5;
		}
		numskins = 3;
	}
	static std::vector<int32_t> Bots() { return yrvo::test::BotSlots(); }
	// A person in the slot (the record of a bot that left it forgotten).
	static void Human(int32_t slot)
	{
		yrvo::test::JoinPlayer(slot);
		players[slot].bot = false;
		players[slot].skin = 0;
	}
};

TEST_F(BotTest, AddBotTakesTheFirstFreeSlotAndReportsAFullGame)
{
	Human(0);
	Human(1);
	uint8_t slot = 0;
	ASSERT_TRUE(K_AddBot(1, 5, 0, &slot));
	EXPECT_EQ(slot, 3) << "the bot took slot 2";
	EXPECT_TRUE(players[2].bot);
	EXPECT_FALSE(players[1].bot);
	while (K_AddBot(1, 5, 0, &slot))
	{
	}
	EXPECT_EQ(slot, MAXPLAYERS);
	EXPECT_EQ(Bots().size(), 14u);

	for (uint8_t start : {uint8_t{16}, uint8_t{200}})
	{
		slot = start;
		EXPECT_FALSE(K_AddBot(1, 5, 0, &slot)) << int{start};
		EXPECT_EQ(slot, MAXPLAYERS);
	}
}

TEST_F(BotTest, SetBotMakesASlotABotOfItsSkin)
{
	ASSERT_TRUE(K_SetBot(4, 2, 7, 1));
	const player_t &bot = players[4];
	EXPECT_TRUE(playeringame[4]);
	EXPECT_TRUE(bot.bot);
	EXPECT_EQ(bot.skin, 2);
	EXPECT_EQ(bot.dye, 12);
	EXPECT_STREQ(player_names[4], "Gamma");
	EXPECT_EQ(bot.botstate.difficulty, 7);
	EXPECT_EQ(bot.botstate.style, 1);
	EXPECT_EQ(bot.lives, 9);
	EXPECT_FALSE(bot.spectator);
	EXPECT_EQ(playernode[4], servernode);

	// Set up for a cup's first round in a gametype without bots, a new bot waits as a spectator.
	gametyperules &= ~GTR_BOTS;
	grandprixinfo.gp = grandprixinfo.initialize = true;
	K_SetBot(5, 0, 3, 0);
	EXPECT_TRUE(players[5].spectator);
	grandprixinfo.initialize = false;
	K_SetBot(6, 0, 3, 0);
	EXPECT_FALSE(players[6].spectator);
}

// Whoever calls it, the arguments stay inside the tables.
TEST_F(BotTest, SetBotBoundsItsArguments)
{
	struct Case
	{
		int32_t slot;
		uint8_t skin, difficulty;
		bool levelskull;
		bool accepted;
		int32_t skinwanted;
		uint8_t difficultywanted;
	};
	const Case cases[] = {
		{3, 255, 5, false, true, 0, 5}, // past the loaded skins: the default bot skin
		{3, 3, 5, false, true, 0, 5},   // one past the end
		{3, 1, 0, false, true, 1, 1},
		{3, 1, 200, false, true, 1, MAXBOTDIFFICULTY},
		{3, 1, 2, true, true, 1, MAXBOTDIFFICULTY},
		{-1, 1, 5, false, false, 0, 0},
		{16, 1, 5, false, false, 0, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(
			testing::Message() << "slot " << c.slot << " skin " << int{c.skin} << " difficulty " << int{c.difficulty});
		yrvo::test::ResetEngine();
		SetUp();
		CV_StealthSetValue(&cv_levelskull, c.levelskull);
		EXPECT_EQ(K_SetBot(c.slot, c.skin, c.difficulty, 0), c.accepted);
		if (!c.accepted)
		{
			EXPECT_TRUE(Bots().empty());
			continue;
		}
		EXPECT_EQ(players[c.slot].skin, c.skinwanted);
		EXPECT_EQ(players[c.slot].botstate.difficulty, c.difficultywanted);
	}
}

TEST_F(BotTest, NetworkGameAnnouncesBotsAndTellsTheirNamesApart)
{
	yrvo::test::UseNetGame(true);
	Human(0);
	std::snprintf(player_names[0], sizeof player_names[0], "%s", "beta");
	const std::string said = yrvo::test::Captured([] { K_SetBot(2, 1, 5, 0); });
	EXPECT_NE(said.find("*Bot 3 has been added to the game"), std::string::npos) << said;
	EXPECT_STREQ(player_names[2], "Beta C") << "the human's name, in any case, clashes";

	// The lettered form is taken too: the slot number names the bot.
	std::snprintf(player_names[0], sizeof player_names[0], "%s", "Beta");
	K_SetBot(5, 1, 5, 0);
	EXPECT_STREQ(player_names[5], "Beta F");
	K_SetNameForBot(6, "Gamma");
	EXPECT_STREQ(player_names[6], "Gamma") << "no clash, the name stays";
	std::snprintf(player_names[2], sizeof player_names[2], "%s", "beta g");
	K_SetNameForBot(6, "Beta");
	EXPECT_STREQ(player_names[6], "Bot 7");

	// A long name is cut to the slot; its lettered form cuts the same way.
	const std::string longname(30, 'x');
	std::snprintf(player_names[0], sizeof player_names[0], "%s", longname.c_str());
	K_SetNameForBot(7, longname.c_str());
	EXPECT_STREQ(player_names[7], "Bot 8");
	EXPECT_EQ(std::strlen(player_names[0]), MAXPLAYERNAME);
}

TEST_F(BotTest, OutsideANetworkGameNamesAreCopiedAndNothingIsAnnounced)
{
	Human(0);
	std::snprintf(player_names[0], sizeof player_names[0], "%s", "Beta");
	const std::string said = yrvo::test::Captured([] { K_SetBot(1, 1, 5, 0); });
	EXPECT_EQ(said.find("has been added"), std::string::npos) << said;
	EXPECT_STREQ(player_names[1], "Beta");
}

// The first of the two free characters the fixed seed deals.
constexpr int32_t kFirstDrawnSkin = 1;

TEST_F(BotTest, MatchRaceFillsTheFreePlacesWithBotsOfTheSetting)
{
	Human(0);
	CV_StealthSetValue(&cv_maxplayers, 16);
	CV_StealthSet(&cv_kartbot, "Lv.5");
	K_UpdateMatchRaceBots();
	const std::vector<int32_t> bots = Bots();
	ASSERT_EQ(bots.size(), 15u);
	EXPECT_EQ(bots.front(), 1);
	std::multiset<int32_t> skinsused;
	for (int32_t slot : bots)
	{
		EXPECT_EQ(players[slot].botstate.difficulty, 5) << slot;
		skinsused.insert(players[slot].skin);
	}
	// The human's skin is taken: the two others go first, the rest take the default.
	EXPECT_EQ(skinsused.count(1), 1u);
	EXPECT_EQ(skinsused.count(2), 1u);
	EXPECT_EQ(skinsused.count(0), 13u);
	// The draw comes from its own stream, so every build and every machine deals the same.
	EXPECT_EQ(players[1].skin, kFirstDrawnSkin);
	EXPECT_EQ(players[2].skin, 3 - kFirstDrawnSkin);

	// The next level keeps them, at the new setting; "Off" removes them all.
	std::vector<int32_t> skinsbefore;
	for (int32_t slot : bots)
		skinsbefore.push_back(players[slot].skin);
	CV_StealthSet(&cv_kartbot, "Lv.MAX");
	K_UpdateMatchRaceBots();
	ASSERT_EQ(Bots(), bots);
	for (std::size_t i = 0; i < bots.size(); i++)
	{
		EXPECT_EQ(players[bots[i]].skin, skinsbefore[i]);
		EXPECT_EQ(players[bots[i]].botstate.difficulty, MAXBOTDIFFICULTY);
	}
	CV_StealthSet(&cv_kartbot, "Off");
	K_UpdateMatchRaceBots();
	EXPECT_TRUE(Bots().empty());
	EXPECT_TRUE(playeringame[0]);
}

TEST_F(BotTest, MatchRaceMakesRoomForPlayersAndKeepsToTheLimits)
{
	struct Case
	{
		const char *what;
		bool dedicatedserver;
		int32_t maxplayers;
		int32_t waiting; // spectators that want to join
		std::size_t bots;
		int32_t first;
	};
	const Case cases[] = {
		{"a dedicated server never fills slot 0", true, 16, 0, 15, 1},
		{"eight racers by default", false, 8, 0, 7, 1},
		{"the racer limit", false, 6, 0, 5, 1},
		{"waiting spectators keep places", false, 16, 3, 12, 4},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		yrvo::test::ResetEngine();
		SetUp();
		if (c.dedicatedserver)
			yrvo::test::UseDedicatedServer();
		else
			Human(0);
		for (int32_t n = 1; n <= c.waiting; n++)
		{
			yrvo::test::JoinPlayer(n);
			players[n].spectator = 1;
			players[n].pflags |= PF_WANTSTOJOIN;
		}
		CV_StealthSetValue(&cv_maxplayers, c.maxplayers);
		CV_StealthSet(&cv_kartbot, "Lv.3");
		K_UpdateMatchRaceBots();
		const std::vector<int32_t> bots = Bots();
		ASSERT_EQ(bots.size(), c.bots);
		EXPECT_EQ(bots.front(), c.first);
	}
	yrvo::test::ResetEngine();
	SetUp();
	Human(0);
	CV_StealthSetValue(&cv_maxplayers, 16);
	CV_StealthSet(&cv_kartbot, "Lv.3");
	K_UpdateMatchRaceBots();
	CV_StealthSetValue(&cv_maxplayers, 4);
	K_UpdateMatchRaceBots();
	EXPECT_EQ(Bots(), (std::vector<int32_t>{1, 2, 3})) << "the highest slots go first";

	// More people than places: no bot is wanted, not a count that wraps.
	for (int32_t slot = 4; slot < 10; slot++)
		Human(slot);
	K_UpdateMatchRaceBots();
	EXPECT_TRUE(Bots().empty());
}

TEST_F(BotTest, MatchRaceWantsNoBotsWhereTheRulesSayNone)
{
	Human(0);
	CV_StealthSet(&cv_kartbot, "Lv.5");
	const std::vector<std::pair<const char *, void (*)()>> cases = {
		{"the title screen", [] { gamestate = GS_TITLESCREEN; }},
		{"a gametype without bots", [] { gametyperules &= ~GTR_BOTS; }},
		{"a time attack", [] { modeattacking = 1; }},
	};
	for (const auto &[what, set] : cases)
	{
		SCOPED_TRACE(what);
		const gamestate_t state = gamestate;
		const uint32_t rules = gametyperules;
		set();
		K_UpdateMatchRaceBots();
		EXPECT_TRUE(Bots().empty());
		gamestate = state;
		gametyperules = rules;
		modeattacking = 0;
	}
	gametyperules &= ~GTR_BOTS;
	cv_forcebots.value = 1; // a cheat: set as the cheat command would
	K_UpdateMatchRaceBots();
	EXPECT_EQ(Bots().size(), 7u) << "forcebots";
}

TEST_F(BotTest, TutorialChallengeFillsEightPlacesWithTheNamedBots)
{
	Human(0);
	K_SetBot(9, 1, 9, 0); // an earlier bot goes first
	tutorialchallenge = 2;
	K_UpdateMatchRaceBots();
	const std::vector<int32_t> bots = Bots();
	ASSERT_EQ(bots, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
	const char *names[] = {"Champ", "Pharaoh", "Caesar", "General", "Shogun", "Emperor", "King"};
	const uint16_t colors[] = {22, 31, 40, 55, 67, 84, 90};
	for (int32_t slot : bots)
	{
		EXPECT_STREQ(player_names[slot], names[slot - 1]);
		EXPECT_EQ(players[slot].dye, colors[slot - 1]);
		EXPECT_EQ(players[slot].botstate.difficulty, 4);
		EXPECT_EQ(players[slot].skin, 0) << "the default bot skin";
	}
	K_SetBot(0, 1, 4, 0);
	EXPECT_STREQ(player_names[0], "Vizier");
	EXPECT_EQ(players[0].dye, 5);
}

TEST_F(BotTest, RuleQueries)
{
	EXPECT_FALSE(K_BotDefaultSpectator()) << "a race has bots";
	gametyperules &= ~GTR_BOTS;
	EXPECT_TRUE(K_BotDefaultSpectator());
	cv_forcebots.value = 1;
	EXPECT_FALSE(K_BotDefaultSpectator());
	cv_forcebots.value = 0;
	gametyperules |= GTR_BOTS;
	grandprixinfo.eventmode = 1;
	EXPECT_TRUE(K_BotDefaultSpectator()) << "a cup's event";

	player_t player{};
	EXPECT_FALSE(K_PlayerUsesBotMovement(&player));
	player.exiting = 1;
	EXPECT_TRUE(K_PlayerUsesBotMovement(&player)) << "a finished human";
	player.exiting = 0;
	player.bot = true;
	EXPECT_TRUE(K_PlayerUsesBotMovement(&player));

	player_t cutter{};
	EXPECT_FALSE(K_BotCanTakeCut(&cutter));
	for (int32_t item : {KITEM_SNEAKER, KITEM_ROCKETSNEAKER, KITEM_INVINCIBILITY})
	{
		cutter.itemtype = item;
		EXPECT_TRUE(K_BotCanTakeCut(&cutter)) << item;
	}
	cutter.itemtype = KITEM_BANANA;
	EXPECT_FALSE(K_BotCanTakeCut(&cutter));
	cutter.fakeboost = 1; // fast enough for tripwires
	EXPECT_TRUE(K_BotCanTakeCut(&cutter));
}

// At game speed 1 (scalar 1.0) and a neutral map the spread is 0.35 on either
// side of the expected factor.
class RubberbandTest : public BotTest
{
protected:
	void SetUp() override
	{
		BotTest::SetUp();
		gamespeed = 1;
		ASSERT_EQ(K_GetZudaGameSpeedScalar(gamespeed), FRACUNIT);
		ASSERT_EQ(K_BotMapModifier(), FRACUNIT);
	}
	static player_t &Bot(int32_t slot, uint8_t difficulty, uint32_t distance)
	{
		K_SetBot(slot, 1, difficulty, 0);
		players[slot].distancetofinish = distance;
		players[slot].boostpower = FRACUNIT;
		return players[slot];
	}
	static constexpr uint32_t kFar = 100000;
};

TEST_F(RubberbandTest, ALoneBotTakesTheMiddleOfItsRangeEasedNearTheFinish)
{
	struct Case
	{
		uint8_t difficulty;
		uint32_t distance;
		fixed16_t wanted;
	};
	const Case cases[] = {
		{13, kFar, 68812},              // 0.70 to 1.40: the middle
		{13, 28672, 68812},             // the finish easing starts below 28672 units
		{13, 0, 68812 - 22937},         // at the finish: low
		{1, kFar, (32768 + 65536) / 2}, // 0.50 (0.65 - 0.35 held at 0.5) to 1.00
		{1, 0, 32768},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << int{c.difficulty} << " at " << c.distance);
		const player_t &bot = Bot(0, c.difficulty, c.distance);
		EXPECT_NEAR(K_BotRubberband(&bot), c.wanted, 1);
	}
}

TEST_F(RubberbandTest, APackedBotWaitsBehindTheLeader)
{
	Human(0);
	players[0].distancetofinish = kFar;
	Bot(1, 13, kFar);
	const player_t &bot = Bot(2, 13, kFar);
	// Level with the leader, one equal bot in a lower slot: (10240 - 2 × 640) / 20480.
	const fixed16_t amount = 28672;
	EXPECT_EQ(K_BotRubberband(&bot), Easing_Linear(amount, 68812 - 22937, 68812 + 22937));

	players[2].botstate.rival = 1;
	EXPECT_EQ(K_BotRubberband(&bot), Easing_Linear(FRACUNIT / 2, 68812 - 22937, 68812 + 22937))
		<< "a rival keeps no distance";
	players[2].botstate.rival = 0;

	players[2].boostpower = FRACUNIT / 2;
	EXPECT_EQ(K_BotRubberband(&bot), Easing_Linear(amount / 2, 68812 - 22937, 68812 + 22937));
	players[2].boostpower = FRACUNIT;

	players[2].exiting = 1;
	EXPECT_EQ(K_BotRubberband(&bot), FRACUNIT);
	players[2].exiting = 0;

	players[2].botstate.rubberband = FRACUNIT;
	const fixed16_t target = K_BotRubberband(&bot);
	EXPECT_EQ(K_UpdateRubberband(&bot), FRACUNIT + (target - FRACUNIT) / 8);
	EXPECT_EQ(bot.botstate.rubberband, FRACUNIT) << "nothing stored";
}

TEST_F(RubberbandTest, HugeMapScalesSaturateInsteadOfWrapping)
{
	Human(0);
	players[0].distancetofinish = 0;
	const player_t &bot = Bot(1, 13, kFar);
	yrvo::test::WithMapScale(64 * FRACUNIT);
	// 10240 units at scale 64 need more than 32 bits: far behind, the bot still
	// catches up at full strength.
	players[1].distancetofinish = 64 * kFar;
	EXPECT_EQ(K_BotRubberband(&bot), 68812 + 22937);
}

// A kart in room 0 of a corridor; room 0 holds a 3D floor made from room 3
// (floor 100, ceiling 124), as special 2004 leaves controllers in both.
class BotControllerTest : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(4);
		kart = AddPlayer(0, 64, 64);
		control = &sectors[3];
		control->floorheight = 100 * FRACUNIT;
		control->ceilingheight = 124 * FRACUNIT;
		master.frontsector = control;
		rover.master = &master;
		rover.target = &sectors[0];
		rover.topheight = &control->ceilingheight;
		rover.bottomheight = &control->floorheight;
		rover.t_slope = &control->c_slope;
		rover.b_slope = &control->f_slope;
		rover.fofflags = FOF_EXISTS;
		sectors[0].ffloors = &rover;
		sectors[0].botController = {0, BOTCONTROLLER_AIRDROP, 0};
		control->botController = {2, BOTCONTROLLER_NORUBBERBAND, 0};
	}
	void TearDown() override
	{
		sectors[0].ffloors = nullptr;
		PlayerTest::TearDown();
	}
	player_t *kart = nullptr;
	sector_t *control = nullptr;
	line_t master{};
	ffloor_t rover{};
};

TEST_F(BotControllerTest, TheControllerOfTheLast3DFloorTheKartOverlapsWins)
{
	struct Case
	{
		const char *what;
		fixed16_t z;
		uint32_t fofflags;
		botcontroller_t controls;
		bool own;
	};
	const fixed16_t height = kart->mo->height;
	ASSERT_LT(height, 100 * FRACUNIT);
	const Case cases[] = {
		{"on the floor, below the 3D floor", 0, FOF_EXISTS, {2, 1, 0}, true},
		{"inside it", 110 * FRACUNIT, FOF_EXISTS, {2, 1, 0}, false},
		{"its head reaching its bottom", 100 * FRACUNIT - height, FOF_EXISTS, {2, 1, 0}, false},
		{"its head just under its bottom", 100 * FRACUNIT - height - 1, FOF_EXISTS, {2, 1, 0}, true},
		{"on its top", 124 * FRACUNIT, FOF_EXISTS, {2, 1, 0}, false},
		{"above it", 125 * FRACUNIT, FOF_EXISTS, {2, 1, 0}, true},
		{"inside one that does not exist", 110 * FRACUNIT, 0, {2, 1, 0}, true},
		{"inside one whose controller sets nothing", 110 * FRACUNIT, FOF_EXISTS, {0, 0, ANGLE_90}, true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		kart->mo->z = c.z;
		rover.fofflags = c.fofflags;
		control->botController = c.controls;
		EXPECT_EQ(K_GetBotController(kart->mo), c.own ? &sectors[0].botController : &control->botController);
	}
	EXPECT_EQ(K_GetBotController(nullptr), nullptr);
}

TEST_F(BotControllerTest, AControllerWithoutRubberBandHoldsTheFactorAtOne)
{
	kart->bot = true;
	kart->botstate.difficulty = 1;
	kart->distancetofinish = 100000;
	kart->boostpower = FRACUNIT;
	kart->mo->z = 110 * FRACUNIT;
	EXPECT_EQ(K_BotRubberband(kart), FRACUNIT);
	kart->mo->z = 0;
	EXPECT_LT(K_BotRubberband(kart), FRACUNIT) << "a bot of difficulty 1 alone";
}

// The map's complexity scales the bots: a plain straight is held at the
// lowest factor, 0.5.
TEST_F(BotControllerTest, TheMapModifierFollowsTheTrackComplexityWithinItsBounds)
{
	EXPECT_EQ(K_BotMapModifier(), FRACUNIT) << "no waypoints: neutral";
	constexpr int32_t kWaypointStay = S_FIRSTFREESLOT + 700;
	MakeState(kWaypointStay, -1, kWaypointStay);
	yrvo::test::MakeWaypointRow(Info(MT_WAYPOINT), kWaypointStay);
	std::vector<yrvo::test::WaypointThing> things;
	for (int i = 0; i < 6; i++)
		things.push_back({20 + 80 * i, 60, 0, i + 1, i + 2, i == 0 ? yrvo::test::WP_FINISH : 0});
	things.push_back({480, 100, 0, 7, 1, yrvo::test::WP_NOSPAWN});
	yrvo::test::SpawnWaypoints(things);
	yrvo::test::Captured([] { ASSERT_TRUE(K_SetupWaypointList()); });
	ASSERT_LT(K_GetTrackComplexity(), -5000);
	EXPECT_EQ(K_BotMapModifier(), FRACUNIT / 2);
}

// A dedicated server with bots at the top level fills the fifteen places
// beside its own empty slot 0, each told once on its console.
TEST(BotProgram, DedicatedServerFillsFifteenPlaces)
{
	TempDir home;
	const ProgramRun run = run_program({{"-dedicated", "-nolog", "-home", home.path().string(), "+maxplayers 16",
											"+bots Lv.MAX", "+map MAP01", "+wait 10", "+quit"},
		home.path().string(), ""});
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	ASSERT_EQ(WEXITSTATUS(run.status), 0) << run.output;
	std::multiset<int> added;
	const std::regex line("\\*Bot ([0-9]+) has been added to the game");
	for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), line); it != std::sregex_iterator(); ++it)
		added.insert(std::stoi((*it)[1].str()));
	std::multiset<int> wanted;
	for (int n = 2; n <= 16; n++)
		wanted.insert(n);
	EXPECT_EQ(added, wanted) << run.output;
}

// Fifteen bots of the middle level race the base data's circuit headless: the
// round ends within its bound with the field through the finish, and the order
// changes along the way.
TEST(BotProgram, BotsRaceTheCircuitToTheEnd)
{
	TempDir home;
	const ProgramRun run = run_program(
		{{"-home", home.path().string(), "-bots", "16", "-level", "Lv.5", "-tics", "8000"}, home.path().string(), "",
			"", YRVO_RACESIM_PATH});
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	ASSERT_EQ(WEXITSTATUS(run.status), 0) << run.output;
	const std::regex standing("\\n *[0-9]+ +[0-9]+ .* (yes|no ) ([0-9]+)");
	int32_t finished = 0, racers = 0;
	for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), standing); it != std::sregex_iterator();
		 ++it)
	{
		racers++;
		finished += (*it)[1].str() == "yes";
	}
	EXPECT_EQ(racers, 15) << run.output;
	// Each run draws a new seed; the round ends on the last racer, so 14 finish when no one is left behind
	// (racesim's fixed-seed race checks the field exactly).
	EXPECT_GE(finished, 10) << "most of the field is through the finish when the round ends" << run.output;
	std::smatch changes;
	ASSERT_TRUE(std::regex_search(run.output, changes, std::regex("position changes: ([0-9]+)"))) << run.output;
	EXPECT_GT(std::stoi(changes[1].str()), 0) << run.output;
}

// A player's first race of the cup, recorded by the game without a window, plays
// back in the race simulator: the seven bots and the player on the grid, the
// order changing, and the same table from a second playback.
TEST(BotProgram, AReplayOfTheCupsFirstRacePlaysBackItsField)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir home;
	const std::string folder = home.path().string() + "/quelvarine";
	const ProgramRun recorded = run_program({{"-home", home.path().string(), "-nosound", "-nolog", "-warp", "MAP01",
												 "-record", "cuprace", "+wait 1050", "+quit"},
		home.path().string(), ""});
	ASSERT_TRUE(WIFEXITED(recorded.status)) << recorded.output;
	ASSERT_EQ(WEXITSTATUS(recorded.status), 0) << recorded.output;

	const auto play = [&] {
		return run_program({{"-home", home.path().string(), "-playdemo", "cuprace.lmp"}, home.path().string(), folder,
			"", YRVO_RACESIM_PATH});
	};
	const ProgramRun first = play();
	ASSERT_TRUE(WIFEXITED(first.status)) << first.output;
	ASSERT_EQ(WEXITSTATUS(first.status), 0) << first.output;
	const std::regex standing("\\n *([0-9]+) +[0-9]+ .* (yes|no ) [0-9]+( \\(player\\))?");
	int32_t bots = 0, humans = 0;
	for (auto it = std::sregex_iterator(first.output.begin(), first.output.end(), standing);
		 it != std::sregex_iterator(); ++it)
		((*it)[3].matched ? humans : bots)++;
	EXPECT_EQ(bots, 7) << first.output;
	EXPECT_EQ(humans, 1) << first.output;
	std::smatch changes;
	ASSERT_TRUE(std::regex_search(first.output, changes, std::regex("position changes: ([0-9]+)"))) << first.output;
	EXPECT_GT(std::stoi(changes[1].str()), 0) << first.output << "\nThe recording game's output:\n" << recorded.output;

	const auto table = [](const std::string &output) {
		return output.substr(output.find("place slot"), output.find("tics per second") - output.find("place slot"));
	};
	const ProgramRun second = play();
	ASSERT_NE(second.output.find("place slot"), std::string::npos) << second.output;
	EXPECT_EQ(table(second.output), table(first.output));
}

} // namespace unity_race_k_bot_test
