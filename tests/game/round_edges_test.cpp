// The edges of a round: exits won, retried and lost, new maps with their
// resets, the session marks, and the Grand Prix backup.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "info/info_cups.h"
#include "info/info_maincfg.h"
#include "menus/m_menu.h"
#include "console/console.h"
#include "core/calltrace.h"
#include "game/d_main.h"
#include "game/g_grandprix.h"
#include "game/map_flow_fixture.h"
#include "hud/y_inter.h"
#include "kart/k_zuda.h"
#include "math/m_random.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "process_helpers.h"
#include "support/engine_states.h"
#include "resources/p_mapheader.h"

namespace unity_game_round_edges_test
{

namespace
{

class RoundEdges : public MapFlowWorld
{
protected:
	void SetUp() override
	{
		LoadMaps("LEVEL MAP01\nLEVELNAME = One\nTYPEOFLEVEL = Race\n\nLEVEL MAP02\nLEVELNAME = Two\nTYPEOFLEVEL = "
				 "Race\n\nCUP Ring\nLEVELLIST = MAP01,MAP02\n",
			{"MAP01", "MAP02"});
		std::snprintf(gpbackup, sizeof gpbackup, "%s", scratch_.file("gpquelsav.bkp").c_str());
		G_SetGametype(0);
		G_SetGamestate(GS_LEVEL);
	}

	// A Grand Prix of the cup with one human racer in slot 0.
	void StartGrandPrix(uint8_t lives)
	{
		grandprixinfo.gp = true;
		grandprixinfo.cup = kartcupheaders;
		yrvo::test::JoinPlayer(0);
		players[0].lives = lives;
		players[0].exiting = 1;
	}

	// A racer who did not finish the race loses it.
	static void Lose(bool losing)
	{
		if (losing)
			players[0].pflags |= PF_NOCONTEST;
	}
};

TEST_F(RoundEdges, GrandPrixExitsWinRetryOrEndTheRun)
{
	struct Case
	{
		const char *name;
		uint8_t eventmode;
		bool losing;
		uint8_t lives;
		bool retrying;  // the map is played again
		bool rounddone; // the round goes on to its results
		bool backup;    // the backup file is still there
	};
	const Case cases[] = {
		{"won", GPEVENT_NONE, false, 1, false, true, true},
		{"retried", GPEVENT_NONE, true, 1, true, false, true},
		{"lost for good", GPEVENT_NONE, true, 0, false, false, false},
		{"bonus round", GPEVENT_BONUS, true, 0, false, true, true},
		{"lost special stage", GPEVENT_SPECIAL, true, 0, false, true, true},
	};
	for (const Case &c : cases)
	{
		yrvo::test::ResetEngine();
		SetUp();
		StartGrandPrix(c.lives);
		grandprixinfo.eventmode = c.eventmode;
		Lose(c.losing);
		write_file(gpbackup, "backup");
		ASSERT_EQ(K_IsPlayerLosing(&players[0]), c.losing) << c.name;
		G_BeginLevelExit();
		EXPECT_EQ(exitcountdown, 35u) << c.name;
		yrvo::test::Captured([] { G_FinishExitLevel(); });
		EXPECT_EQ(G_GetRetryFlag(), c.retrying) << c.name;
		EXPECT_EQ(gameaction == GA_ROUNDDONE, c.rounddone) << c.name;
		EXPECT_EQ(std::filesystem::exists(gpbackup), c.backup) << c.name;
		if (!c.retrying && !c.rounddone)
		{
			EXPECT_NE(gamestate, GS_LEVEL) << c.name << ": the game was left";
		}
	}
}

TEST_F(RoundEdges, NewMapsResetPlayersAndKeepCheckpointsOnlyOnAReload)
{
	yrvo::test::JoinPlayer(0);
	for (player_t &player : players)
		player.checkpointid = 7, player.score = 5, player.lives = 1;
	yrvo::test::UseGameMap(static_cast<int16_t>(Map("MAP01") + 1));
	G_InitNew(false, gamemap, false, false);
	EXPECT_TRUE(g_reloadingMap);
	EXPECT_EQ(players[15].checkpointid, 7u);
	EXPECT_EQ(players[15].playerstate, PST_LIVE) << "the load reborns every slot, present or not";

	G_InitNew(false, Map("MAP02") + 1, false, false);
	EXPECT_FALSE(g_reloadingMap);
	EXPECT_EQ(gamemap, Map("MAP02") + 1);
	EXPECT_EQ(players[15].checkpointid, 0u);
	EXPECT_EQ(players[3].score, 5u);

	G_InitNew(false, Map("MAP02") + 1, true, false);
	EXPECT_EQ(players[3].score, 0u);
	EXPECT_EQ(players[3].lives, 3);
	EXPECT_EQ(mapheaderinfo[Map("MAP02")]->playcooldown, 2 - 4) << "its recent-play countdown started";
}

// A map loaded over a running intermission (the host's "map" while the
// standings show) ends it: the new level plays with no intermission running.
TEST_F(RoundEdges, ANewMapEndsARunningIntermission)
{
	yrvo::test::JoinPlayer(0);
	players[0].exiting = 1;
	players[0].realtime = 100;
	prevmap = Map("MAP01");
	intertype = int_time;
	Y_StartIntermission();
	ASSERT_EQ(gamestate, GS_INTERMISSION);
	G_InitNew(false, Map("MAP02") + 1, true, false);
	EXPECT_EQ(gamestate, GS_LEVEL);
	EXPECT_EQ(intertype, int_none);
	EXPECT_EQ(Y_IntermissionSortTic(), -1);
}

TEST_F(RoundEdges, AttackRunsStartFromTheMapsOwnSeed)
{
	yrvo::test::UseAttackMode(1);
	const auto firstdraw = [&] {
		G_InitNew(false, Map("MAP01") + 1, true, false);
		return P_RandomFixed(0);
	};
	const fixed16_t first = firstdraw();
	EXPECT_EQ(firstdraw(), first);
	P_ClearRandom(mapheaderinfo[Map("MAP01")]->namehash);
	EXPECT_EQ(P_RandomFixed(0), first);
}

TEST_F(RoundEdges, TheNextLevelOrTheEndOfTheGame)
{
	nextmap = Map("MAP02");
	G_NextLevel();
	EXPECT_EQ(gameaction, GA_NEXTMAP);

	gameaction = GA_NOTHING;
	nextmap = static_cast<int16_t>(NEXTMAP_VOTING);
	G_NextLevel();
	EXPECT_EQ(gameaction, GA_STARTVOTE);

	// A network game whose gametype has no first map ends instead of failing.
	yrvo::test::UseNetGame(true);
	nextmap = static_cast<int16_t>(NEXTMAP_TITLE);
	G_SetGametype(1);
	const std::string printed = yrvo::test::Captured([] { G_EndGame(); });
	EXPECT_NE(printed.find("G_EndGame: No valid map ID found!?"), std::string::npos);
}

TEST_F(RoundEdges, SessionMarks)
{
	G_SetGameModified(false, true);
	EXPECT_FALSE(majormods) << "no major change before the base archives are counted";

	yrvo::test::CountBaseArchives(1);
	G_SetGameModified(false, false);
	EXPECT_TRUE(modifiedgame);
	EXPECT_FALSE(majormods);
	yrvo::test::UseAttackMode(1);
	G_SetGameModified(false, true);
	EXPECT_TRUE(majormods);
	EXPECT_EQ(modeattacking, 0) << "the attack run ends";

	yrvo::test::UseAttackMode(1);
	const std::string printed = yrvo::test::Captured([] {
		G_SetUsedCheats();
		G_SetUsedCheats();
	});
	EXPECT_EQ(printed, "Cheats activated -- game must be restarted to save progress.\n");
	EXPECT_EQ(modeattacking, 0);
}

// An add-on with a progress file of its own: its blocks after the switch
// change only its own records, so they mark no major change.
TEST_F(RoundEdges, NoMajorMarkWhileAnAddOnsProgressFileIsSwitchedIn)
{
	yrvo::test::CountBaseArchives(1);
	yrvo::fixtures::Pk3Builder pk3;
	pk3.File("VDL/main.txt", "MAINCFG\nGAMEDATA = own.dat\n\nMAINCFG\nCUSTOMVERSION = two\n");
	AddArchive("own.pk3", pk3.Build());
	EXPECT_TRUE(modifiedgame) << "the first block changed the game";
	EXPECT_FALSE(majormods) << "the second block came while the progress file was switched in";
}

TEST_F(RoundEdges, BackupRoundTripAndVersionRefusal)
{
	StartGrandPrix(3);
	G_MapIntoRoundQueue(static_cast<uint16_t>(Map("MAP01")), 0, false, false);
	G_MapIntoRoundQueue(static_cast<uint16_t>(Map("MAP02")), 0, false, false);
	roundqueue.position = 1;
	G_HandleSaveLevel(false);
	EXPECT_FALSE(std::filesystem::exists(gpbackup)) << "no backup at the cup's first round";

	roundqueue.position = 2;
	G_HandleSaveLevel(false);
	const std::string written = read_file(gpbackup);
	ASSERT_GT(written.size(), 17u) << "the mark, the version text, then the body";
	EXPECT_EQ(written[0], 6);
	EXPECT_EQ(written.substr(1, 16), std::string("version 2") + std::string(7, '\0'));
	EXPECT_FALSE(std::filesystem::exists(gpbackup + std::string(".tmp")));
	menumessage.active = false;
	G_LoadGame();
	EXPECT_FALSE(menumessage.active && std::string(menumessage.message).find("different version") != std::string::npos)
		<< "this version's backup reaches the body's reader";
	// That load failed (the test world has no character) and ended the run: the run as it was.
	grandprixinfo.gp = true;
	grandprixinfo.cup = kartcupheaders;
	roundqueue.size = 2;
	roundqueue.position = 2;
	gamestate = GS_LEVEL;

	players[0].lives = 1;
	G_HandleSaveLevel(false);
	EXPECT_FALSE(std::filesystem::exists(gpbackup)) << "no backup with the last life";

	std::vector<std::string> boxes;
	for (const std::string &file : {std::string("\x06version 1\0\0\0\0\0\0\0", 17), std::string("\x06ver")})
	{
		write_file(gpbackup, file);
		menumessage.active = false;
		G_LoadGame();
		if (menumessage.active)
			boxes.push_back(menumessage.message);
	}
	ASSERT_EQ(boxes.size(), 2u);
	EXPECT_NE(boxes[0].find("is from\na different version."), std::string::npos);
}

} // namespace

} // namespace unity_game_round_edges_test
