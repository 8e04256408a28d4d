// The MAP net command from the "map" console command to the running level,
// the payload's checks, and the program taking a map from its command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/m_menu.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "fixtures/level_builder.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/netcmd_test_util.h"
#include "playsim/d_player.h"
#include "process_helpers.h"
#include "resources/r_skins.h"
#include "sdl/i_video.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "world/p_setup.h"
#include "support/sent_netxcmds.h"

namespace unity_net_map_change_test
{

using yrvo::test::RunNetTic;

namespace
{

// The tests feed the net command at both ends: console lines and D_MapChange on the sending side,
// whose output SentNetXCmds records, and raw payload bytes handed straight to the handler on the
// receiving side. A sent change only takes effect when RunNetTic runs it, so the tests look at the
// game state before and after that tic. Printed text is captured into log, which the checks
// search.
class MapChange : public RaceArchiveTest
{
protected:
	void Receive(const std::vector<uint8_t> &payload)
	{
		const uint8_t *p = payload.data();
		// The end pointer is worked out before the call, while the handler moves p itself. The
		// check after it therefore holds for refused payloads too: they must also be read to their
		// end.
		log = yrvo::test::Captured([&] { Got_Mapcmd(&p, p + payload.size(), 0); });
		EXPECT_EQ(p, payload.data() + payload.size()) << "the whole payload is read";
	}
};

TEST_F(MapChange, TheMapCommandStartsTheLevelThroughTheNetCommand)
{
	ASSERT_TRUE(LoadBaseArchive("chars")) << log; // the cup's bots take characters
	yrvo::test::Captured([] { R_InitSkins(); });
	// Without cheats the command would be refused before anything is sent.
	CV_StealthSet(&cv_cheats, "On");
	// Set beforehand so that the later check sees the menus being closed and not merely never
	// opened.
	menuactive = true;
	log = yrvo::test::Captured([] { COM_ImmedExecute("map map01"); });
	// The map change, after the added player's name, colours and preferences.
	ASSERT_GE(yrvo::test::SentNetXCmds().size(), 1u) << log;
	EXPECT_EQ(yrvo::test::SentNetXCmds().back().id, XD_MAP);
	// The flags byte comes first, then the gametype and the map number as two bytes each, low byte
	// first: 0x02, then 0, then 1.
	EXPECT_EQ(yrvo::test::SentNetXCmds().back().payload, (std::vector<uint8_t>{0x02, 0, 0, 1, 0}))
		<< "reset players, Race, map 1";
	// Stops before the last entry, which is the map change itself.
	for (std::size_t i = 0; i + 1 < yrvo::test::SentNetXCmds().size(); i++)
		EXPECT_TRUE(
			yrvo::test::SentNetXCmds()[i].id == XD_NAMEANDCOLOR || yrvo::test::SentNetXCmds()[i].id == XD_WEAPONPREF)
			<< i;
	EXPECT_TRUE(Playing());
	EXPECT_TRUE(grandprixinfo.gp) << "a local session is a Grand Prix";
	EXPECT_TRUE(grandprixinfo.initialize) << "whose field is still to be set up";
	EXPECT_FALSE(menuactive) << "the menus close as the session starts";
	EXPECT_EQ(gamestate, GS_NULL) << "nothing loads before the tic";

	log = RunNetTic();
	EXPECT_EQ(gamestate, GS_LEVEL) << log;
	EXPECT_EQ(gamemap, 1);
	// Slots without a player count as well, so playeringame is not asked here.
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		EXPECT_EQ(players[i].playerstate, PST_LIVE) << "the load reborns every slot: " << i;
	EXPECT_EQ(chmappending, 0);

	// The level's first tic sets up the cup: seven bots beside the one human.
	log = yrvo::test::Captured([] { P_PostLoadLevel(); });
	int32_t bots = 0, humans = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !players[i].spectator)
			(players[i].bot ? bots : humans)++;
	EXPECT_EQ(humans, 1);
	EXPECT_EQ(bots, 7) << log;
	EXPECT_FALSE(grandprixinfo.initialize);

	COM_ImmedExecute("exitgame");
	EXPECT_FALSE(Playing());
	EXPECT_NE(gamestate, GS_LEVEL);
}

TEST_F(MapChange, TheMapCommandsRefusals)
{
	struct Case
	{
		const char *line;
		const char *message;
	};
	// The order matters, as cheats are off for the first three rows and stay on from the "Nope"
	// row to the end. The first two rows get their own answers with cheats off, so a missing or
	// unknown map is reported before the cheats are checked.
	const Case cases[] = {
		{"map", "map <name / number> [-gametype <type>] [-force]:"},
		{"map nowhere", "Could not find any map described as 'nowhere'."},
		{"map map01", "Cheats must be enabled."},
		{"map map01 -gametype Nope", "'Nope' is not a valid gametype."},
		{"map map01 -gametype 9", "Gametype number 9 is out of range."},
		{"map map01 -gametype battle", "map01 (MAP01) doesn't support Battle mode!"},
		{"map map01 -server -skill 2", "These options can't be combined."},
	};
	for (const Case &c : cases)
	{
		// Compared as a std::string, since two char pointers would compare by address.
		if (c.line == std::string("map map01 -gametype Nope"))
			CV_StealthSet(&cv_cheats, "On");
		const std::string printed = yrvo::test::Captured([&] { COM_ImmedExecute(c.line); });
		EXPECT_NE(printed.find(c.message), std::string::npos) << c.line << "\n" << printed;
		EXPECT_TRUE(yrvo::test::SentNetXCmds().empty()) << c.line;
		EXPECT_FALSE(Playing()) << c.line;
		EXPECT_EQ(CallTrace_Count("M_ClearMenus"), 0u) << c.line;
	}
}

TEST_F(MapChange, PayloadsOutOfRangeOrShort)
{
	// A gametype this machine lacks drops the change, as every machine does.
	G_SetGametype(1);
	// Bytes 99 and 0 make gametype 99. The current gametype was set to 1 so that a change to it
	// would show.
	Receive({0x02, 99, 0, 1, 0});
	EXPECT_NE(log.find("Map change to an unknown gametype (99) ignored"), std::string::npos) << log;
	EXPECT_EQ(gametype, 1);
	EXPECT_EQ(gamestate, GS_NULL);
	// As a signed 16-bit value, 0xFF 0xFF is -1.
	Receive({0x02, 0xFF, 0xFF, 1, 0});
	EXPECT_EQ(gamestate, GS_NULL) << "a negative gametype too";

	// Flags and gametype are there, but the two bytes of the map number are missing.
	Receive({0x02, 0, 0});
	EXPECT_NE(log.find("Short map change received"), std::string::npos);
	EXPECT_EQ(gamestate, GS_NULL);
	EXPECT_EQ(gametype, 1);

	// A map number beyond the loaded maps never reaches the level start.
	Receive({0x00, 0, 0, 0x10, 0x27});
	// 0x10 and 0x27, low byte first, make 0x2710, which is map 10000.
	EXPECT_EQ(gamestate, GS_NULL);

	// Round-queue fields from the server: position past the size is refused.
	Receive({0x10, 3, 2, 0, 0, 0, 1, 0});
	// Flag 0x10 puts three queue bytes ahead of the gametype, starting with position and size.
	// Here position 3 exceeds size 2, while the gametype 0 and map 1 behind them are valid.
	EXPECT_NE(log.find("Illegal round-queue data received"), std::string::npos);
	EXPECT_EQ(gamestate, GS_NULL);
}

TEST_F(MapChange, TheLevelExitEndsTheRoundOnlyFromTheServerInALevel)
{
	CV_StealthSet(&cv_cheats, "On");
	yrvo::test::Captured([] { COM_ImmedExecute("map map01"); });
	RunNetTic();
	ASSERT_EQ(gamestate, GS_LEVEL);
	// The command has no payload, so start and end are the same null pointer and only the sender
	// varies.
	auto receive = [this](int32_t sender) {
		const uint8_t *p = nullptr;
		log = yrvo::test::Captured([&] { Got_ExitLevelcmd(&p, p, sender); });
	};

	receive(serverplayer + 1);
	EXPECT_NE(log.find("Illegal exitlevel command received from"), std::string::npos) << log;
	EXPECT_EQ(gameaction, GA_NOTHING);

	// Only the state variable is switched; the level stays loaded, so it can be switched back
	// below.
	G_SetGamestate(GS_NULL);
	receive(serverplayer);
	EXPECT_EQ(gameaction, GA_NOTHING) << "outside a level nothing ends";
	G_SetGamestate(GS_LEVEL);

	// Through the net command, as the exit countdown sends it.
	SendNetXCmdForPlayer(0, XD_EXITLEVEL, nullptr, 0);
	// The exit is only queued until this tic runs it.
	log = RunNetTic();
	EXPECT_EQ(gameaction, GA_ROUNDDONE) << log;

	// The same sender was warned about above, so the handler must test for a finished round before
	// it looks at who sent the command.
	receive(serverplayer + 1);
	EXPECT_EQ(log, "") << "a finished round takes no more exits, nor warns of them";
}

TEST_F(MapChange, TheQueueStateTravelsOnceAfterItChanged)
{
	yrvo::test::UsePlaying(true);
	G_MapIntoRoundQueue(0, 0, false, false);
	roundqueue.position = 1;
	roundqueue.sendpending = true;
	// The first change carries the queue and clears the pending mark, so the identical second call
	// sends the short form: eight bytes, then five.
	D_MapChange(1, 0, true, false, 0, false, false);
	D_MapChange(1, 0, true, false, 0, false, false);
	ASSERT_EQ(yrvo::test::SentNetXCmds().size(), 2u);
	EXPECT_EQ(yrvo::test::SentNetXCmds()[0].payload, (std::vector<uint8_t>{0x11, 1, 1, 0, 0, 0, 1, 0}));
	EXPECT_EQ(yrvo::test::SentNetXCmds()[1].payload, (std::vector<uint8_t>{0x01, 0, 0, 1, 0}));
	// Counts the changes sent but not yet loaded; no tic has run here, so both are still open.
	EXPECT_EQ(chmappending, 2);

	// A delayed change waits until the tic runner sends it.
	D_MapChange(1, 0, false, false, 1, false, false);
	// With a delay of 1 the change is only stored, and the count of sent commands stays at two.
	EXPECT_EQ(yrvo::test::SentNetXCmds().size(), 2u);
	EXPECT_EQ(mapchangepending, 1);
	D_SendPendingMapChange();
	EXPECT_EQ(yrvo::test::SentNetXCmds().size(), 3u);
	EXPECT_EQ(mapchangepending, 0);
}

// The program takes the base data's first map from its command line into a level.
TEST(MapChangeProgram, StartsTheBaseMapFromTheCommandLine)
{
	TempDir home;
	// The console commands run in order, and the wait gives the level ten tics to start before the
	// program quits.
	const ProgramRun run = run_program(
		{{"-dedicated", "-nolog", "-home", home.path().string(), "+map MAP01", "+wait 10", "+quit"},
			home.path().string(), ""});
	// The exit status means something only after a normal exit, so this is checked first.
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	ASSERT_EQ(WEXITSTATUS(run.status), 0) << run.output;
	EXPECT_NE(run.output.find("Speeding off to level..."), std::string::npos) << run.output;
	EXPECT_EQ(run.output.find("Could not find"), std::string::npos) << run.output;
}

} // namespace

} // namespace unity_net_map_change_test
