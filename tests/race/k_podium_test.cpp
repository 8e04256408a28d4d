// The podium ceremony: a cup's last round leads to the podium level, the scene
// ends by script or by skipping, the results screen steps through its states
// and the cup's best results reach the progress.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <regex>
#include <string>
#include <vector>

#include "acs/acs_interface.h"
#include "acs/map_script_probe.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/m_cond.h"
#include "game/map_flow_fixture.h"
#include "info/info_cups.h"
#include "info/info_maincfg.h"
#include "info/sfx_numbers.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/netcmd_test_util.h"
#include "playsim/d_player.h"
#include "playsim/player_fixture.h"
#include "process_helpers.h"
#include "playsim/p_tick.h"
#include "race/cup_start.h"
#include "race/k_grandprix.h"
#include "race/k_podium.h"
#include "race/k_rank.h"
#include "race/k_waypoint.h"
#include "race/waypoint_fixture.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "resources/p_mapheader.h"

namespace unity_race_k_podium_test
{

namespace
{

constexpr uint8_t kRace = 0;

// What the podium asked of the sound and the menus, with confirm pressed on demand.
struct PodiumHookRecord
{
	std::vector<int32_t> sounds;
	bool confirm = false;
};
PodiumHookRecord *g_record = nullptr;

class Podium : public MapFlowWorld
{
protected:
	void SetUp() override
	{
		g_record = &record;
		saved = podium_hooks;
		podium_hooks.confirm_pressed = [] { return g_record->confirm; };
		podium_hooks.start_sound = [](int32_t sfx, int32_t) { g_record->sounds.push_back(sfx); };
		podium_hooks.stop_sound = [](int32_t) {};
	}
	void TearDown() override
	{
		podium_hooks = saved;
		g_record = nullptr;
	}

	// A cup of one course and, with podium, the podium level named by the main configuration.
	void LoadCup(bool podium)
	{
		RegisterClientCommandsOnce();
		std::string vdl = "LEVEL MAP01\nLEVELNAME = Course\nTYPEOFLEVEL = Race\n\nCUP One\nLEVELLIST = MAP01\n";
		std::vector<std::string> maps = {"MAP01"};
		if (podium)
		{
			vdl = "MAINCFG\nGAMEDATA = podium.dat\nPODIUMMAP = PODIUM\n\n" + vdl +
				"\nLEVEL PODIUM\nLEVELNAME = Podium\nTYPEOFLEVEL = Race\n";
			maps.push_back("PODIUM");
		}
		LoadMaps(vdl, maps);
		G_SetGametype(kRace);
	}

	static void StartCup()
	{
		yrvo::test::StartFirstCup(kRace);
		for (int32_t tic = 0; tic < 20 && !(gamestate == GS_LEVEL && levelloading); tic++)
			yrvo::test::RunNetTic();
		P_PostLoadLevel();
	}

	// The human crosses the line first and the round's results go by.
	static void FinishTheCup()
	{
		yrvo::test::EveryoneFinishesInSlotOrder();
		yrvo::test::Captured([] {
			G_Ticker(true);
			yrvo::test::ConfirmThroughIntermission();
		});
	}

	// Real tics of the ceremony until the results screen reaches state, at most limit; the states it passed through.
	static std::vector<int32_t> TickUntilState(int32_t state, int32_t limit = 2000)
	{
		std::vector<int32_t> seen = {g_podiumData.state};
		for (int32_t tic = 0; tic < limit && g_podiumData.state != state; tic++)
		{
			K_CeremonyTicker(true);
			if (seen.back() != g_podiumData.state)
				seen.push_back(g_podiumData.state);
		}
		return seen;
	}

	PodiumHookRecord record;
	podiumhooks_t saved{};
};

TEST_F(Podium, TheCupEndsOnThePodiumAndItsResultsEndTheGame)
{
	LoadCup(true);
	ASSERT_TRUE(podiummap) << log;
	ASSERT_LT(Map("PODIUM"), nummapheaders) << log;
	StartCup();
	ASSERT_EQ(gamestate, GS_LEVEL) << log;
	cupheader_t *cup = grandprixinfo.cup;
	FinishTheCup();
	ASSERT_EQ(gamestate, GS_CEREMONY) << "the cup's last round leads to the podium";
	EXPECT_EQ(gamemap, Map("PODIUM") + 1);
	EXPECT_TRUE(K_PodiumSequence());
	EXPECT_FALSE(K_PodiumRanking()) << "the scene plays first";
	EXPECT_EQ(g_podiumData.cup, cup);
	EXPECT_EQ(g_podiumData.rank.roundcount, 1);
	EXPECT_STREQ(g_podiumData.header, "CONGRATULATIONS");
	EXPECT_EQ(K_PodiumGrade(), K_CalculateGPGrade(&grandprixinfo.rank));

	// The win is kept at the speed played and every speed below it, not above.
	for (int32_t speed : {0, 1})
	{
		EXPECT_EQ(cup->windata[speed].best_placement, 1) << "speed " << speed;
		EXPECT_EQ(cup->windata[speed].best_grade, g_podiumData.grade) << "speed " << speed;
	}
	EXPECT_EQ(cup->windata[2].best_placement, 0);

	// The level's script ends the scene.
	yrvo::test::UseMapScripts("script 1 type 1\n callfunc 0 502\n");
	ACS_RunLevelStartScripts();
	K_CeremonyTicker(true);
	EXPECT_FALSE(K_PodiumRanking());
	ACS_Tick();
	EXPECT_TRUE(K_PodiumRanking());
	const std::vector<int32_t> states = TickUntilState(PODIUM_STATE_CONFIRM);
	EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, PODIUM_STATE_CONFIRM}));
	EXPECT_EQ(g_podiumData.displayLevel, 1) << "one round in the record";
	ASSERT_GE(record.sounds.size(), 2u);
	EXPECT_EQ(record.sounds[0], sfx_podfin) << "the only round is the last one revealed";
	EXPECT_EQ(record.sounds[1], sfx_rank);

	TickUntilState(PODIUM_STATE_END, 400);
	EXPECT_EQ(g_podiumData.state, PODIUM_STATE_CONFIRM) << "the screen waits for confirm";
	record.confirm = true;
	TickUntilState(PODIUM_STATE_END, 10);
	EXPECT_EQ(g_podiumData.state, PODIUM_STATE_END);
	yrvo::test::Captured([] {
		for (int32_t tic = 0; tic < 200 && gamestate == GS_CEREMONY; tic++)
			K_CeremonyTicker(true);
	});
	EXPECT_EQ(nextmap, static_cast<int16_t>(NEXTMAP_TITLE));
	EXPECT_NE(gamestate, GS_CEREMONY) << "the game ends";
	EXPECT_FALSE(grandprixinfo.gp);
}

TEST_F(Podium, NoCeremonyWithoutACupOrAPodiumLevel)
{
	struct Case
	{
		const char *what;
		bool podium, gp, cup;
	};
	const Case cases[] = {
		{"no Grand Prix", true, false, true},
		{"a Grand Prix of single maps", true, true, false},
		{"no podium level", false, true, true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		yrvo::test::ResetEngine();
		LoadCup(c.podium);
		grandprixinfo.gp = c.gp;
		grandprixinfo.cup = c.cup ? kartcupheaders : nullptr;
		EXPECT_FALSE(K_StartCeremony());
		EXPECT_NE(gamestate, GS_CEREMONY);
		EXPECT_FALSE(K_PodiumRanking());
		EXPECT_EQ(K_PodiumGrade(), 0);
	}
}

TEST_F(Podium, ABetterRunKeepsItsBestAndAWorseOneDoesNotOverwriteIt)
{
	LoadCup(true);
	cupheader_t *cup = kartcupheaders;
	grandprixinfo.gp = true;
	grandprixinfo.cup = cup;
	grandprixinfo.gamespeed = 2;
	gamemap = static_cast<int16_t>(Map("PODIUM") + 1);
	cup->windata[2] = {.best_placement = 2,
		.best_grade = GRADE_A,
		.got_emerald = 0,
		.best_skin = 7,
		.best_skin_unloaded = nullptr};
	cup->windata[1] = {.best_placement = 5,
		.best_grade = GRADE_E,
		.got_emerald = 0,
		.best_skin = 7,
		.best_skin_unloaded = nullptr};
	grandprixinfo.rank.position = 3;
	grandprixinfo.rank.skin = 4;
	G_SetGamestate(GS_CEREMONY);
	K_ResetCeremony();
	const int32_t grade = g_podiumData.grade;
	ASSERT_LT(grade, GRADE_A) << "an empty record grades low";
	EXPECT_EQ(cup->windata[2].best_placement, 2) << "a worse place keeps the best";
	EXPECT_EQ(cup->windata[2].best_grade, GRADE_A);
	EXPECT_EQ(cup->windata[2].best_skin, 7) << "worse in place and grade: the best run's character stays";
	EXPECT_EQ(cup->windata[1].best_placement, 3) << "a better place replaces it";
	EXPECT_EQ(cup->windata[1].best_grade, grade);
	EXPECT_EQ(cup->windata[1].best_skin, 4);
	EXPECT_EQ(cup->windata[0].best_placement, 3) << "a first win at an easier speed";
	EXPECT_STREQ(g_podiumData.header, "CONGRATULATIONS");

	grandprixinfo.rank.position = 4;
	K_ResetCeremony();
	EXPECT_STREQ(g_podiumData.header, "NO GOOD...") << "fourth is no podium place, whatever the grade";
	G_SetGamestate(GS_NULL);
	K_ResetCeremony();
	EXPECT_FALSE(K_PodiumHasEmerald());
	EXPECT_EQ(g_podiumData.cup, nullptr) << "outside the ceremony the screen is only cleared";
}

TEST_F(Podium, SkippingTheSceneRunsItUndrawnToItsEnd)
{
	LoadCup(true);
	grandprixinfo.gp = true;
	grandprixinfo.cup = kartcupheaders;
	G_SetGamestate(GS_CEREMONY);
	K_ResetCeremony();
	struct Case
	{
		uint32_t leveltime, fastforward; // the skip's tic, the undrawn tics it asks for
	};
	for (const Case c : {Case{100, PODIUM_FAST_FORWARD_TIC - 100}, Case{2200, 0}})
	{
		SCOPED_TRACE(c.leveltime);
		g_podiumData.ranking = g_podiumData.fastForward = false;
		yrvo::test::Scoped time(leveltime, c.leveltime);
		K_CeremonyTicker(true);
		EXPECT_FALSE(g_podiumData.fastForward) << "nothing pressed";
		record.confirm = true;
		K_CeremonyTicker(true);
		record.confirm = false;
		EXPECT_TRUE(g_podiumData.fastForward);
		EXPECT_EQ(g_fast_forward, c.fastforward);
		g_fast_forward = 0; // the tic runner runs the undrawn tics out
		K_CeremonyTicker(true);
		EXPECT_TRUE(K_PodiumRanking()) << "the results come up on the next real tic";
	}
}

class PodiumPlaces : public PlayerTest
{
};

TEST_F(PodiumPlaces, EachPlaceDrivesToItsWaypointsInTurn)
{
	LoadRow(8);
	G_SetGametype(kRace);
	constexpr int32_t kStay = S_FIRSTFREESLOT + 700;
	MakeState(kStay, -1, kStay);
	yrvo::test::MakeWaypointRow(Info(MT_WAYPOINT), kStay);
	// Place 1 drives to waypoint 1, then on to waypoint 17 (the top step); place 2's waypoint leads nowhere; the map
	// has no waypoint 3.
	yrvo::test::SpawnWaypoints({{600, 64, 0, 1, 17, yrvo::test::WP_FINISH}, {900, 64, 0, 17, 0}, {700, 64, 0, 2, 0}});
	yrvo::test::Captured([] { K_SetupWaypointList(); });
	ASSERT_NE(K_GetWaypointFromID(17), nullptr);
	G_SetGamestate(GS_CEREMONY);
	for (int32_t slot : {0, 1, 2})
		AddPlayer(slot, 64 + 32 * slot, 64); // the spawn takes the place and the waypoints
	EXPECT_EQ(players[0].position, 1);
	EXPECT_EQ(players[0].currentwaypoint, K_GetWaypointFromID(1));
	// Places again from the scores: a tie of the human and a bot puts the human ahead.
	const int32_t scores[] = {10, 10, 0};
	for (int32_t slot : {0, 1, 2})
	{
		players[slot].bot = slot != 0;
		players[slot].score = scores[slot];
		players[slot].position = 0;
	}
	for (int32_t slot : {0, 1, 2})
		K_InitializePodiumWaypoint(&players[slot]);
	EXPECT_EQ(players[0].position, 1);
	EXPECT_EQ(players[1].position, 2);
	EXPECT_EQ(players[2].position, 3);
	EXPECT_EQ(players[0].currentwaypoint, K_GetWaypointFromID(1));
	EXPECT_EQ(players[0].nextwaypoint, K_GetWaypointFromID(17));
	EXPECT_EQ(players[1].currentwaypoint, K_GetWaypointFromID(2));
	EXPECT_EQ(players[1].nextwaypoint, nullptr);
	EXPECT_EQ(players[2].currentwaypoint, nullptr) << "no waypoint for the place: the player stays at its spawn";

	K_UpdatePodiumWaypoints(&players[0]);
	EXPECT_EQ(players[0].currentwaypoint, K_GetWaypointFromID(1)) << "still far away";
	P_SetOrigin(players[0].mo, 590 * FRACUNIT, 64 * FRACUNIT, 0);
	K_UpdatePodiumWaypoints(&players[0]);
	EXPECT_EQ(players[0].currentwaypoint, K_GetWaypointFromID(17)) << "reached: on to the next";
	EXPECT_EQ(players[0].nextwaypoint, nullptr);
	players[0].position = 40; // outside 1-16
	K_InitializePodiumWaypoint(&players[0]);
	EXPECT_EQ(players[0].currentwaypoint, nullptr);
	EXPECT_EQ(players[0].nextwaypoint, nullptr);
}

// The base data's cup "Ring" played headless to its end: its four rounds, the grade,
// the eight karts on their podium places (the top three on the steps), the
// progress kept, and the same text from a second run.
TEST(PodiumProgram, TheRingCupEndsOnThePodiumAlikeInEveryRun)
{
	const auto play = [] {
		TempDir home;
		return run_program(
			{{"-home", home.path().string(), "-cup", "Ring"}, home.path().string(), "", "", YRVO_RACESIM_PATH});
	};
	const ProgramRun run = play();
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	ASSERT_EQ(WEXITSTATUS(run.status), 0) << run.output;
	EXPECT_NE(run.output.find("round 1: MAP01"), std::string::npos) << run.output;
	EXPECT_NE(run.output.find("round 4: COASTBND"), std::string::npos) << run.output;
	EXPECT_TRUE(std::regex_search(run.output, std::regex("\ngrade: [EDCBAS] "))) << run.output;
	const std::regex place("\n *([0-9]+) +[0-9]+ .* at -?[0-9]+, -?[0-9]+, (-?[0-9]+)");
	int32_t places = 0;
	for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), place); it != std::sregex_iterator();
		 ++it)
	{
		places++;
		const int32_t n = std::stoi((*it)[1].str()), z = std::stoi((*it)[2].str());
		EXPECT_EQ(z, n == 1 ? 24 : n == 2 ? 16 : n == 3 ? 8 : 0) << "place " << n << run.output;
	}
	EXPECT_EQ(places, 8) << run.output;
	EXPECT_TRUE(std::regex_search(run.output, std::regex("gamedata RING speed 1: bestplacement [1-8] "))) << run.output;
	EXPECT_NE(run.output.find("ceremony finished"), std::string::npos) << run.output;

	const auto from_round = [](const std::string &output) { return output.substr(output.find("round 1:")); };
	EXPECT_EQ(from_round(play().output), from_round(run.output));
	// The simulation is the same in every build type and with both compilers: so are the grade and the places.
	const std::string recorded = "grade: B (score 316)\n"
								 "podium: PODIUM at tic 229\n"
								 " 1  0 Guest            at 1222, 513, 24 (player)\n"
								 " 2  3 Moribel          at 1217, 318, 16\n"
								 " 3  6 Tinvarro         at 1214, 704, 8\n"
								 " 4  1 Quenna           at 283, 127, 0\n"
								 " 5  5 Tinvarro         at 324, 99, 0\n"
								 " 6  4 Tinvarro         at 397, 36, 0\n"
								 " 7  7 Tinvarro         at 448, 99, 0\n"
								 " 8  2 Tinvarro         at 511, 104, 0\n";
	EXPECT_NE(run.output.find(recorded), std::string::npos) << run.output;
}

} // namespace

} // namespace unity_race_k_podium_test
