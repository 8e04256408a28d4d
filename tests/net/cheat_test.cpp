// The cheat commands in a running level: refusals, usage lines, number
// parsing, and the cheat net command that carries them a tic later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "info/info.h"
#include "fixtures/level_builder.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "game/g_party.h"
#include "net/d_netcmd_cheat.h"
#include "net/d_netxcmd.h"
#include "net/netcmd_test_util.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "race/k_waypoint.h"
#include "race/waypoint_fixture.h"
#include "sdl/i_video.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "support/sent_netxcmds.h"

namespace unity_net_cheat_test
{

using yrvo::test::RunNetTic;

namespace
{
// Each test starts in map01 with cheats on and player 0 alive. Most send a console line through
// Run, look at the recorded net command through Sent, then call RunNetTic to see its effect;
// others hand bytes straight to Got_Cheat.
class Cheats : public RaceArchiveTest
{
protected:
	void SetUp() override
	{
		RaceArchiveTest::SetUp();
		CV_StealthSet(&cv_cheats, "On");
		log = yrvo::test::Captured([] { COM_ImmedExecute("map map01"); });
		RunNetTic();
		// The map command takes effect in the net tic just run, so the gamestate is checked only
		// now. A fatal assertion keeps the spawn below from running without a level.
		ASSERT_EQ(gamestate, GS_LEVEL) << log;
		// The level's first tic has not run, so the console player joins and is born here.
		yrvo::test::JoinPlayer(0);
		P_SpawnPlayer(0);
		ASSERT_NE(players[0].mo, nullptr);
		// Commands recorded while the level was set up would otherwise be taken for a test's own.
		yrvo::test::ForgetSentNetXCmds();
	}

	// The line's printed text; the cheat it asked for is in yrvo::test::SentNetXCmds().
	std::string Run(const char *line)
	{
		// This clears the record only. A command already on its way still runs in the next tic, so
		// two Run calls can share one tic.
		yrvo::test::ForgetSentNetXCmds();
		return yrvo::test::Captured([line] { COM_ImmedExecute(line); });
	}

	// The payload of the newest command: the player number, the cheat, then its arguments. It is
	// empty when nothing was sent.
	static std::vector<uint8_t> Sent()
	{
		return yrvo::test::SentNetXCmds().empty() ? std::vector<uint8_t>{} : yrvo::test::SentNetXCmds().back().payload;
	}
};

TEST_F(Cheats, SetRingsArrivesATicLater)
{
	player_t *p = &players[0];
	const int8_t before = p->rings;
	Run("setrings 30");
	EXPECT_EQ(Sent(), (std::vector<uint8_t>{0, CHEAT_RINGS, 30}));
	EXPECT_EQ(p->rings, before) << "nothing before the tic";
	RunNetTic();
	// The payload carries the 30 unchanged; the limit of 20 is applied when the command is carried
	// out.
	EXPECT_EQ(p->rings, 20);

	Run("setrings 300");
	// 300 - 256 = 44.
	EXPECT_EQ(Sent(), (std::vector<uint8_t>{0, CHEAT_RINGS, 44})) << "narrowed to the payload's byte";
	Run("setrings");
	// A missing argument is sent as 0, with no usage line.
	EXPECT_EQ(Sent(), (std::vector<uint8_t>{0, CHEAT_RINGS, 0}));
}

TEST_F(Cheats, GodAndNoclipToggle)
{
	player_t *p = &players[0];
	Run("god");
	Run("noclip");
	RunNetTic();
	Run("god");
	RunNetTic();
	// Two god commands in two tics cancel out, while noclip has been sent once and is still on.
	// Had the first god been lost, the flag would be set here.
	EXPECT_FALSE(p->pflags & PF_GODMODE);
	EXPECT_TRUE(p->mo->flags & MF_NOCLIP);
	Run("noclip");
	RunNetTic();
	EXPECT_FALSE(p->mo->flags & MF_NOCLIP);
}

TEST_F(Cheats, UsageLinesAndRefusals)
{
	struct Case
	{
		const char *line;
		const char *printed; // a part of what is printed
		bool sends;
	};
	// 200 and 0.005 lie on either side of the accepted scale range, and 100 is its upper end,
	// still accepted.
	const Case cases[] = {
		{"scale 200", "scale <value> (0.01-100.0): set player scale size\n", false},
		{"scale 0.005", "scale <value> (0.01-100.0): set player scale size\n", false},
		{"scale 100", "", true},
		{"teleport 1 2", "teleport <x> <y> <z>: teleport to a location\n", false},
		{"teleport 1 2 3", "", true},
		{"rteleport 1", "rteleport <x> <y> <z>: relative teleport to a location\n", false},
		{"hurtme", "hurtme <damage>: Damage yourself by a specific amount\n", false},
		{"skynum", "skynum <texture name>: change the sky\nCurrent sky is ", false},
		{"goto 7", "goto 7: no waypoint with that ID\n", false},
		{"devmode", "devmode <flags>: Enable debugging info. Prepend with 0x to use hexadecimal\n", false},
		{"respawnat", "respawnat <waypoint id>: lightsnake to a specific waypoint\n", false},
	};
	for (const Case &c : cases)
	{
		const std::string printed = Run(c.line);
		// An empty expected text is found in any output, so those rows prove only that a command
		// was sent. The silence of "scale 100" is checked after the loop.
		EXPECT_NE(printed.find(c.printed), std::string::npos) << c.line << ": " << printed;
		EXPECT_EQ(!yrvo::test::SentNetXCmds().empty(), c.sends) << c.line;
	}
	EXPECT_EQ(Run("scale 100"), "");
	// The scale travels as a 16.16 fixed-point number, lowest byte first: 100 * 65536 =
	// 0x00640000, hence 0, 0, 0x64, 0.
	EXPECT_EQ(Sent(), (std::vector<uint8_t>{0, CHEAT_SCALE, 0, 0, 0x64, 0}));

	yrvo::test::UseNetGame(true);
	EXPECT_EQ(Run("weather 1"), "This only works offline.\n");
	yrvo::test::UseNetGame(false);

	CV_StealthSet(&cv_cheats, "Off");
	EXPECT_EQ(Run("god"), "Cheats must be enabled.\n");
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
}

TEST_F(Cheats, DevmodeNamesAndNumbers)
{
	Run("devmode basic 0x10 4");
	// The words combine into one 32-bit value: 1 for basic, 0x10 and 4 make 0x15.
	EXPECT_EQ(Sent(), (std::vector<uint8_t>{0, CHEAT_DEVMODE, 0x15, 0, 0, 0}));
	Run("devmode Replay nonsense");
	EXPECT_EQ(Sent(), (std::vector<uint8_t>{0, CHEAT_DEVMODE, 0, 0x20, 0, 0})) << "an unknown word counts as 0";
	RunNetTic();
	EXPECT_EQ(cht_debug, 0x2000u);
	// The flags are global, so they are cleared by hand.
	cht_debug = 0;
}

TEST_F(Cheats, IllegalCommandsDoNothing)
{
	struct Case
	{
		std::vector<uint8_t> payload;
	};
	// Either leading byte can make a command illegal: cheat numbers 18 and 200 for player 0, or
	// player number 16 with a valid cheat.
	const Case cases[] = {{{0, 18}}, {{16, CHEAT_GOD}}, {{0, 200, 1, 2, 3}}};
	for (const Case &c : cases)
	{
		const uint8_t *p = c.payload.data();
		const std::string printed = yrvo::test::Captured(
			[&] { Got_Cheat(&p, c.payload.data() + c.payload.size(), 0); });
		EXPECT_NE(printed.find("Illegal cheat command received from"), std::string::npos) << printed;
	}
	EXPECT_FALSE(players[0].pflags & PF_GODMODE);

	// A short payload reads no further than its end.
	const std::vector<uint8_t> cut = {0, CHEAT_TELEPORT, 1};
	// A teleport takes three coordinates of four bytes each, and only one of those twelve bytes is
	// here. Got_Cheat advances p as it reads, so p shows where it stopped.
	const uint8_t *p = cut.data();
	yrvo::test::Captured([&] { Got_Cheat(&p, cut.data() + cut.size(), 0); });
	EXPECT_EQ(p, cut.data() + cut.size());
}

TEST_F(Cheats, GivingAnItemStripsTheHeldOnesAndNamesIt)
{
	struct Case
	{
		std::vector<uint8_t> payload;
		int32_t itemtype;
		uint8_t amount;
		const char *warning;
	};
	// The item byte is signed and limited to the range of items: 0xF0 is -16 and becomes -1, and
	// 30 becomes 23. An amount of 0 changes the warning to a deletion.
	const Case cases[] = {
		{{0, CHEAT_GIVEITEM, 4, 2}, 4, 2, "give item BANANA x2"},
		{{0, CHEAT_GIVEITEM, 0xF0, 1}, -1, 1, "give item SAD x1"},
		{{0, CHEAT_GIVEITEM, 30, 0}, 23, 0, "delete my items"},
	};
	yrvo::test::UseNetGame(true); // the cheater warning names the item online
	for (const Case &c : cases)
	{
		// Set anew for each case, because the case before has already cleared both.
		players[0].curshield = 2;
		players[0].sadtimer = 9;
		const uint8_t *p = c.payload.data();
		const std::string printed = yrvo::test::Captured(
			[&] { Got_Cheat(&p, c.payload.data() + c.payload.size(), 0); });
		EXPECT_NE(printed.find(c.warning), std::string::npos) << printed;
		EXPECT_EQ(players[0].curshield, 0) << "the shield went with the held items";
		EXPECT_EQ(players[0].sadtimer, 0u);
		EXPECT_EQ(players[0].itemtype, c.itemtype);
		EXPECT_EQ(players[0].itemamount, c.amount);
	}
	// The duration is two bytes, lowest first: 0x041A = 1050 tics.
	const std::vector<uint8_t> powerup = {0, CHEAT_GIVEPOWERUP, 33, 0x1A, 0x04};
	const uint8_t *p = powerup.data();
	const std::string printed = yrvo::test::Captured([&] { Got_Cheat(&p, powerup.data() + powerup.size(), 0); });
	EXPECT_NE(printed.find("give powerup Barrier 1050 tics"), std::string::npos) << printed;
}

TEST_F(Cheats, CapsuleTestAsksForARestart)
{
	EXPECT_EQ(Run("capsuletest Multiplayer"), "Level must be restarted for capsuletest to have effect.\n");
	CV_StealthSet(&cv_capsuletest, "Off");
}

// A loop of four waypoints, IDs 11 to 14, the last one the finish line; each
// link is made 600 units long.
class CheatWaypoints : public Cheats
{
protected:
	static constexpr int32_t S_MARK = S_FIRSTFREESLOT + 310;

	void SetUp() override
	{
		Cheats::SetUp();
		// The row is shared by the whole program, so it is kept here for TearDown to put back.
		savedrow_ = mobjinfo[MT_WAYPOINT];
		states[S_MARK] = state_t{SPR_THOK, 0, -1, nullptr, 0, 0, S_MARK};
		yrvo::test::MakeWaypointRow(mobjinfo[MT_WAYPOINT], S_MARK);
		std::vector<yrvo::test::WaypointThing> things;
		// Things stand 32 units apart at x = 16, 48, 80 and 112. The modulo links the last one, ID
		// 14, back to ID 11.
		for (int i = 0; i < 4; i++)
			things.push_back({16 + 32 * i, 32, 8, 11 + i, 11 + (i + 1) % 4, i == 3 ? yrvo::test::WP_FINISH : 0});
		yrvo::test::SpawnWaypoints(things);
		ASSERT_TRUE(K_SetupWaypointList());
		// The waypoints can be fetched by index only once the list is set up. Both directions get
		// the same length, so a route measures alike forwards and backwards.
		for (int i = 0; i < 4; i++)
		{
			K_GetWaypointFromIndex(static_cast<size_t>(i))->nextlinkdists[0] = 600;
			K_GetWaypointFromIndex(static_cast<size_t>(i))->prevlinkdists[0] = 600;
		}
	}
	void TearDown() override
	{
		mobjinfo[MT_WAYPOINT] = savedrow_;
		Cheats::TearDown();
	}

	// The respawn cheat toward the waypoint of that ID, from the respawn waypoint from.
	std::string RespawnAt(int32_t from, uint8_t id)
	{
		// Nothing from an earlier call may remain, or a refused respawn could not be told from one
		// already under way.
		players[0].respawn = {};
		players[0].respawn.waypoint = K_GetWaypointFromIndex(static_cast<size_t>(from));
		const std::vector<uint8_t> payload = {0, CHEAT_RESPAWNAT, id, 0, 0, 0};
		const uint8_t *p = payload.data();
		return yrvo::test::Captured([&] { Got_Cheat(&p, payload.data() + payload.size(), 0); });
	}

private:
	mobjinfo_t savedrow_{};
};

TEST_F(CheatWaypoints, GotoTeleportsToTheWaypoint)
{
	EXPECT_EQ(Run("goto 13"), "");
	// ID 13 is the third waypoint, at x = 16 + 32 * 2 = 80, y = 32, z = 8. In each coordinate the
	// whole units are in the third byte.
	EXPECT_EQ(Sent(), (std::vector<uint8_t>{0, CHEAT_TELEPORT, 0, 0, 80, 0, 0, 0, 32, 0, 0, 0, 8, 0}));
	EXPECT_NE(Run("goto 15").find("goto 15: no waypoint with that ID\n"), std::string::npos);
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
}

TEST_F(CheatWaypoints, RespawnAtFollowsTheRouteOrStartsFarEnoughBehind)
{
	struct Case
	{
		const char *what;
		int32_t from;
		uint8_t id;
		size_t waypoint;   // index of the waypoint the respawn starts from
		uint32_t distance; // units it flies
	};
	// From index 0, ID 13 is two links away, 1200 units, but ID 12 only 600. Going back 1024 units
	// from ID 12 passes index 0 at 600 and needs index 3 at 1200. From index 2, ID 12 is 1800
	// units ahead, yet the route passes the finish line at index 3.
	const Case cases[] = {
		{"1200 units ahead: along the route", 0, 13, 0, 1200},
		{"600 units ahead, too close: 1024 units behind the target", 0, 12, 3, 1024},
		{"the route crosses the finish line: behind the target", 2, 12, 3, 1024},
	};
	for (const Case &c : cases)
	{
		EXPECT_EQ(RespawnAt(c.from, c.id), "") << c.what;
		EXPECT_EQ(players[0].respawn.state, RESPAWNST_MOVE) << c.what;
		EXPECT_EQ(K_GetWaypointHeapIndex(players[0].respawn.waypoint), c.waypoint) << c.what;
		EXPECT_EQ(players[0].respawn.distanceleft, c.distance) << c.what;
	}
	EXPECT_NE(RespawnAt(0, 20).find("respawnat: no waypoint with that ID\n"), std::string::npos);
	// RespawnAt cleared the state first, so NONE means the unknown ID started nothing.
	EXPECT_EQ(players[0].respawn.state, RESPAWNST_NONE);
}
} // namespace

} // namespace unity_net_cheat_test

namespace unity_net_cheat_test
{
namespace
{
TEST_F(Cheats, TheTeleportMovesAFreeCameraOrASpectatorsOwnViewInstead)
{
	ASSERT_TRUE(G_IsPartyLocal(0));
	const struct
	{
		const char *what;
		bool freecam, spectator;
		int32_t shown; // the player view 0 shows
		bool camera;   // the camera moves; else the cheat goes out
	} rows[] = {
		{"a racer's view", false, false, 0, false},
		{"a free camera", true, false, 0, true},
		{"a spectator's own flying view", false, true, 0, true},
		{"a spectator watching another racer: the director's view", false, true, 1, false},
	};
	// The last row needs a second player for view 0 to show.
	yrvo::test::JoinPlayer(1);
	for (const auto &row : rows)
	{
		SCOPED_TRACE(row.what);
		camera[0].freecam = row.freecam;
		// Back to 0 for each row, so a move left by the row before cannot pass for a new one.
		camera[0].x = 0;
		players[0].spectator = row.spectator;
		yrvo::test::UseDisplayPlayer(0, row.shown);
		yrvo::test::ForgetSentNetXCmds();
		D_Cheat(0, CHEAT_TELEPORT, 64 * FRACUNIT, 0, 0);
		EXPECT_EQ(camera[0].x, row.camera ? 64 * FRACUNIT : 0);
		// Exactly one of the two happens: the camera moves and nothing is sent, or the cheat is
		// sent and the camera stays.
		EXPECT_EQ(yrvo::test::SentNetXCmds().empty(), row.camera);
	}
}
} // namespace
} // namespace unity_net_cheat_test
