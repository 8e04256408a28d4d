// Respawning: the flight along the waypoint route by the air time's distance, where it stops, the hover with its
// laser ring, the drop and drop-dash, faults before the start and the fallbacks when the map has no route.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/calltrace.h"
#include "fixtures/level_builder.h"
#include "game/g_game.h"
#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_respawn.h"
#include "playsim/p_mobj_think.h"
#include "net/net_program.h"
#include "net/terminal_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "race/k_waypoint.h"
#include "race/waypoint_fixture.h"
#include "support/sound_device.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "zuda_fixture.h"

namespace unity_kart_k_respawn_test
{

namespace
{

constexpr fixed16_t U = FRACUNIT;
constexpr int kSpacing = 128; // units between neighbouring waypoints
constexpr int kWaypoints = 16;

// Sixteen waypoints east along a row of rooms, IDs 1 to 16, 128 units apart at x = 64, 192, ...; the last one is
// the finish line and links back to the first. flags gives a node's extra flags.
class Respawns : public PlayerTest
{
protected:
	static constexpr int32_t S_WAYPOINTSTAY = S_FIRSTFREESLOT + 700;
	static constexpr int32_t WP_STOPRESPAWN = 16;

	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(16);
		G_SetGametype(0);
		MakeState(S_WAYPOINTSTAY, -1, S_WAYPOINTSTAY);
		yrvo::test::MakeWaypointRow(Info(MT_WAYPOINT), S_WAYPOINTSTAY);
		kart = AddPlayer(0, 64, 64);
		starttime = 100;
		introtime = 0;
		leveltime = 200;
	}
	void Track(const std::vector<std::pair<int, int32_t>> &flags = {})
	{
		std::vector<yrvo::test::WaypointThing> things;
		for (int i = 0; i < kWaypoints; i++)
		{
			int32_t f = i == kWaypoints - 1 ? yrvo::test::WP_FINISH : 0;
			for (const auto &[node, extra] : flags)
				if (node == i)
					f |= extra;
			things.push_back({64 + kSpacing * i, 64, 0, i + 1, (i + 1) % kWaypoints + 1, f, 8});
		}
		yrvo::test::SpawnWaypoints(things);
		ASSERT_TRUE(K_SetupWaypointList());
	}
	static waypoint_t *Node(int i) { return K_GetWaypointFromIndex(static_cast<size_t>(i)); }
	static fixed16_t NodeX(int i) { return (64 + kSpacing * i) * U; }

	// Starts a respawn from node from after airtime tics in the air.
	void Fall(int from, uint32_t airtime = 0)
	{
		kart->respawn.waypoint = Node(from);
		kart->airtime = airtime;
		K_DoIngameRespawn(kart);
		ASSERT_EQ(kart->respawn.state, RESPAWNST_MOVE);
	}
	// One respawn tic; the zuda then moves by its momentum, as the object thinker would move it in the open.
	void Tic(uint16_t buttons = 0)
	{
		kart->cmd.buttons = buttons;
		K_RespawnChecker(kart);
		mobj_t *mo = kart->mo;
		P_SetOrigin(mo, mo->x + mo->momx, mo->y + mo->momy, mo->z + mo->momz);
		leveltime++;
	}
	// Tics until the flight ends; false when it never does.
	bool FlyToTheDrop(int limit = 2000)
	{
		for (int tic = 0; tic < limit && kart->respawn.state == RESPAWNST_MOVE; tic++)
			Tic();
		return kart->respawn.state == RESPAWNST_DROP;
	}
	void SetGround()
	{
		mobj_t *mo = kart->mo;
		P_SetOrigin(mo, mo->x, mo->y, mo->floorz);
	}
	static int Lasers()
	{
		int count = 0;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			const mobj_t *mo = reinterpret_cast<const mobj_t *>(th);
			count += !P_MobjWasRemoved(mo) && mo->type == MT_DEZLASER;
		}
		return count;
	}
	player_t *kart = nullptr;
};

TEST_F(Respawns, TheFlightsLengthGrowsWithTheAirTime)
{
	Track();
	struct Case
	{
		const char *what;
		uint32_t airtime;
		uint32_t distance; // units to fly
		int drop;          // the node it drops at
	};
	const Case cases[] = {
		{"no air time: 1024 units, eight links", 0, 1024, 8},
		{"5 tics add 240 units: two more links, the last one spent past its end", 5, 1264, 10},
		{"a long fall ends before the finish line", 60, 3904, kWaypoints - 2},
	};
	for (const Case &c : cases)
	{
		P_SetOrigin(kart->mo, NodeX(0), 64 * U, 0);
		kart->respawn = {};
		kart->botstate.respawnconfirm = 30;
		Fall(0, c.airtime);
		EXPECT_EQ(kart->respawn.distanceleft, c.distance) << c.what;
		EXPECT_EQ(kart->botstate.respawnconfirm, 0u) << c.what << ": a bot stuck before starts its count again";
		ASSERT_TRUE(FlyToTheDrop()) << c.what;
		EXPECT_EQ(kart->respawn.waypoint, Node(c.drop)) << c.what;
		EXPECT_EQ(kart->mo->x, NodeX(c.drop)) << c.what;
		EXPECT_EQ(kart->mo->z, K_RespawnOffset(kart, false)) << c.what << ": 128 units over the waypoint";
		EXPECT_EQ(kart->respawn.timer, RESPAWN_TIME) << c.what;
	}
}

TEST_F(Respawns, AirTimeSpeedsTheFlightUp)
{
	Track();
	// From far east of the first waypoint: one step west, a little less for the climb.
	for (const auto &[airtime, step] : {std::pair{0u, 64 * U}, std::pair{128u, 128 * U}})
	{
		kart->respawn = {};
		P_SetOrigin(kart->mo, NodeX(kWaypoints - 1), 64 * U, 0);
		Fall(0, airtime);
		Tic();
		EXPECT_NEAR(NodeX(kWaypoints - 1) - kart->mo->x, step, step / 100) << airtime << " tics in the air";
	}
}

TEST_F(Respawns, TheFlightStopsBeforeAStopRespawnWaypoint)
{
	Track({{4, WP_STOPRESPAWN}});
	Fall(0);
	ASSERT_TRUE(FlyToTheDrop());
	EXPECT_EQ(kart->respawn.waypoint, Node(3));
}

TEST_F(Respawns, TheFlightPassesAWaypointThatIsNoSpawnPoint)
{
	Track({{8, yrvo::test::WP_NOSPAWN}});
	Fall(0);
	ASSERT_TRUE(FlyToTheDrop());
	EXPECT_EQ(kart->respawn.waypoint, Node(9)) << "its distance was spent at node 8";
}

TEST_F(Respawns, TheNextRespawnWaypointPrefersAnEnabledSpawnPoint)
{
	// Waypoint 1 forks to two waypoints of ID 2; waypoint 3 ends the route.
	using yrvo::test::WP_DISABLED;
	using yrvo::test::WP_NOSPAWN;
	struct Case
	{
		const char *what;
		int32_t first, second; // flags of the fork's two branches
		size_t index;
	};
	const Case cases[] = {
		{"both spawn points: the first", 0, 0, 0},
		{"the first is no spawn point", WP_NOSPAWN, 0, 1},
		{"the first is disabled", WP_DISABLED, 0, 1},
		{"neither qualifies: the last", WP_NOSPAWN, WP_NOSPAWN, 1},
	};
	yrvo::test::SpawnWaypoints({{64, 64, 0, 1, 2, 0, 8}, {192, 32, 0, 2, 3, 0, 8}, {192, 96, 0, 2, 3, 0, 8},
		{320, 64, 0, 3, 3, yrvo::test::WP_FINISH, 8}});
	ASSERT_TRUE(K_SetupWaypointList());
	const waypoint_t *fork = K_GetWaypointFromID(1);
	ASSERT_EQ(fork->nextlinks.size(), 2u);
	// The flags as the waypoint set-up stores them on the objects.
	const auto setflags = [](mobj_t *mo, int32_t flags) {
		mo->extravalue1 = (flags & WP_DISABLED) ? 0 : 1;
		mo->reactiontime = (flags & WP_NOSPAWN) ? 0 : 1;
	};
	for (const Case &c : cases)
	{
		setflags(fork->nextlinks[0]->mobj, c.first);
		setflags(fork->nextlinks[1]->mobj, c.second);
		EXPECT_EQ(K_NextRespawnWaypointIndex(fork), c.index) << c.what;
	}
	EXPECT_EQ(K_NextRespawnWaypointIndex(nullptr), SIZE_MAX);
}

TEST_F(Respawns, TheHoverSpinsItsRingThenTheZudaFallsAndLandsCostingRings)
{
	Track();
	Fall(7);
	ASSERT_TRUE(FlyToTheDrop());
	const fixed16_t hover = kart->mo->z;
	int tics = 0;
	const int before = Lasers();
	yrvo::test::RecordSounds();
	while (kart->respawn.timer > 0 && tics < 100)
	{
		Tic();
		tics++;
		EXPECT_EQ(kart->mo->z, hover) << "hovering at tic " << tics;
	}
	EXPECT_EQ(tics, RESPAWN_TIME);
	EXPECT_EQ(Lasers() - before, 8 * (RESPAWN_TIME / 8)) << "a ring of eight every eighth tic";
	EXPECT_EQ(yrvo::test::SoundStarts(sfx_s0539, kart->mo), static_cast<size_t>(RESPAWN_TIME / 8))
		<< "and the travel sound with each";
	EXPECT_EQ(kart->respawn.state, RESPAWNST_DROP);

	kart->rings = 5;
	SetGround();
	Tic();
	EXPECT_EQ(kart->respawn.state, RESPAWNST_NONE);
	EXPECT_EQ(kart->rings, 5 - RESPAWN_RINGLOSS);
	EXPECT_FALSE(kart->mo->flags & MF_NOCLIPTHING);
	EXPECT_EQ(kart->respawncooldown, 70) << "a ring shooter waits two seconds";
}

TEST_F(Respawns, AccelerateHeldThroughTheFallGivesADropDash)
{
	Track();
	struct Case
	{
		const char *what;
		int held;       // tics accelerate is held in the fall
		bool atlanding; // still held when the zuda lands
		uint8_t boost;
	};
	const Case cases[] = {
		{"eight tics: on time", DROPDASH_TIME, true, 50},
		{"seven tics: too short", DROPDASH_TIME - 1, true, 0},
		{"let go before landing", DROPDASH_TIME + 4, false, 0},
	};
	for (const Case &c : cases)
	{
		kart->respawn = {};
		kart->dropdashboost = 0;
		P_SetOrigin(kart->mo, NodeX(7), 64 * U, 0);
		Fall(7);
		ASSERT_TRUE(FlyToTheDrop()) << c.what;
		while (kart->respawn.timer > 0)
			Tic();
		yrvo::test::RecordSounds();
		for (int tic = 0; tic < c.held; tic++)
			Tic(BT_ACCELERATE);
		EXPECT_EQ(kart->respawn.dropdash, c.held) << c.what;
		SetGround();
		Tic(c.atlanding ? BT_ACCELERATE : 0);
		EXPECT_EQ(kart->dropdashboost, c.boost) << c.what;
		EXPECT_EQ(yrvo::test::SoundStarts(sfx_ddash, kart->mo), c.held >= DROPDASH_TIME ? 1u : 0u)
			<< c.what << ": the charge is heard at eight";
		EXPECT_EQ(yrvo::test::SoundStarts(sfx_dashr, kart->mo), c.boost ? 1u : 0u) << c.what << ": and the release";
		EXPECT_EQ(kart->respawn.state, RESPAWNST_NONE) << c.what;
	}
}

TEST_F(Respawns, TheEBrakeDropsFromTheSecondTicUnlessARingShooterSentIt)
{
	Track();
	constexpr uint16_t ebrake = BT_ACCELERATE | BT_BRAKE;
	Fall(0);
	Tic(ebrake);
	EXPECT_EQ(kart->respawn.state, RESPAWNST_MOVE) << "the first tic ignores it";
	Tic(ebrake);
	EXPECT_EQ(kart->respawn.state, RESPAWNST_DROP);

	kart->respawn = {};
	kart->respawn.fromshooter = true;
	P_SetOrigin(kart->mo, NodeX(0), 64 * U, 0);
	Fall(3);
	Tic(ebrake);
	Tic(ebrake);
	EXPECT_EQ(kart->respawn.state, RESPAWNST_MOVE) << "a ring shooter's flight goes on";
	EXPECT_EQ(kart->respawn.distanceleft, 0u) << "and is not lengthened";
}

TEST_F(Respawns, AStartBeforeTheSignalIsAFaultToldOnce)
{
	Track();
	leveltime = 40;
	CallTrace_Start();
	yrvo::test::RecordSounds();
	K_DoIngameRespawn(kart);
	EXPECT_TRUE(kart->pflags & PF_FAULT);
	EXPECT_TRUE(kart->respawn.viafault);
	EXPECT_EQ(kart->nocontrol, starttime - 40 + 17);
	EXPECT_EQ(kart->mo->renderflags & RF_DONTDRAW, RF_DONTDRAW) << "hidden in every view";
	EXPECT_TRUE(kart->roundconditions.faulted);
	EXPECT_EQ(kart->respawn.waypoint, Node(kWaypoints - 2)) << "the finish line's previous waypoint";
	leveltime = 60;
	K_DoIngameRespawn(kart);
	EXPECT_EQ(kart->nocontrol, starttime - 60 + 17) << "the hold runs from the new fault";
	const std::vector<std::string> sounds = yrvo::test::SoundNamesStarted();
	EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "fault 255"), 1);
	EXPECT_EQ(yrvo::test::SoundStarts(sfx_s0113, nullptr), 1u) << "the alert in the faulted player's view, once";
	CallTrace_Stop();

	// With hovering done, the hold of the fault keeps the timer from running.
	while (kart->respawn.state == RESPAWNST_MOVE)
		Tic();
	const int32_t timer = kart->respawn.timer;
	Tic();
	EXPECT_EQ(kart->respawn.timer, timer) << "nocontrol holds the hover";
	EXPECT_EQ(Lasers(), 0) << "a faulted zuda shows no laser";
}

TEST_F(Respawns, AFaultGoesToTheFaultStartFacingItsAngle)
{
	Track();
	mapthing_t start{};
	start.x = 500;
	start.y = 64;
	start.z = 8;
	start.angle = 90;
	faultstart = &start;
	leveltime = 40;
	K_DoIngameRespawn(kart);
	faultstart = nullptr;
	EXPECT_EQ(kart->respawn.waypoint, nullptr);
	EXPECT_EQ(kart->respawn.pointx, 500 * U);
	EXPECT_EQ(kart->respawn.pointz, 8 * U + K_RespawnOffset(kart, false));
	EXPECT_EQ(kart->respawn.pointfacing, 90 * ANG1);
	EXPECT_EQ(kart->respawn.distanceleft, 0u);
}

TEST_F(Respawns, AFaultInASprintSectionGoesToTheNearestStart)
{
	P_AllocMapHeader(0);
	mapheaderinfo[0]->levelflags |= LF_SECTIONRACE;
	const yrvo::test::Scoped<int16_t> map(gamemap, 1);
	Track();
	mapthing_t far{}, near{}, tied{};
	far.x = 600, far.y = 64;
	near.x = 200, near.y = 64, near.angle = 180;
	tied.x = 200, tied.y = 64, tied.angle = 90;
	const yrvo::test::Scoped<mapthing_t *> first(playerstarts[0], &far);
	const yrvo::test::Scoped<mapthing_t *> second(playerstarts[1], &near);
	const yrvo::test::Scoped<mapthing_t *> third(playerstarts[2], &tied);
	const yrvo::test::Scoped<int32_t> count(numcoopstarts, 3);
	leveltime = 40;
	K_DoIngameRespawn(kart);
	EXPECT_TRUE(kart->pflags & PF_FAULT);
	EXPECT_EQ(kart->respawn.waypoint, nullptr) << "a section has no lap behind its finish line to start from";
	EXPECT_EQ(kart->respawn.pointx, 200 * U) << "the nearest start";
	EXPECT_EQ(kart->respawn.pointfacing, 180 * ANG1) << "the first of two as near";
	EXPECT_EQ(kart->respawn.pointz, K_RespawnOffset(kart, false));
}

TEST_F(Respawns, WithoutAnyRouteOrStartTheZudaGoesOverTheOrigin)
{
	numcoopstarts = 0;
	const std::string log = yrvo::test::Captured([&] { K_DoIngameRespawn(kart); });
	EXPECT_NE(log.find("No respawn points!\n"), std::string::npos) << log;
	EXPECT_EQ(kart->respawn.state, RESPAWNST_MOVE);
	EXPECT_EQ(kart->respawn.pointx, 0);
	EXPECT_EQ(kart->respawn.pointy, 0);
	EXPECT_EQ(kart->respawn.pointz, 128 * mapobjectscale);
	EXPECT_TRUE(FlyToTheDrop()) << "it drops there";
}

TEST_F(Respawns, AStoredWaypointIndexIsBounded)
{
	Track();
	P_SetOrigin(kart->mo, NodeX(5) + 10 * U, 64 * U, 0);
	EXPECT_EQ(K_RespawnWaypointFromIndex(kart, 3), Node(3));
	EXPECT_EQ(K_RespawnWaypointFromIndex(kart, kWaypoints), K_GetBestWaypointForMobj(kart->mo, nullptr))
		<< "out of range: the nearest";
	EXPECT_EQ(K_RespawnWaypointFromIndex(kart, -1), K_GetBestWaypointForMobj(kart->mo, nullptr));
}

TEST_F(Respawns, ASpectatorsRespawnIsCancelled)
{
	Track();
	Fall(0);
	kart->spectator = 1;
	K_RespawnChecker(kart);
	EXPECT_EQ(kart->respawn.state, RESPAWNST_NONE);
}

// The add-on of the tests below: MAP07, one room whose floor is a pit, with a battle start and neither race starts
// nor waypoints.
void WritePitAddOn(const std::string &path)
{
	yrvo::fixtures::LevelPk3 level;
	level.map = "MAP07";
	level.headerkeys = "TYPEOFLEVEL = Race\n";
	level.text.Set("sector", 0, "damagetype", TextmapWriter::Quote("DeathPit"));
	level.text.Block("thing", {{"type", "33"}, {"x", "96"}, {"y", "64"}});
	yrvo::fixtures::WriteBytes(path, level.Build());
}

// An add-on map of one room whose floor is a pit, with a battle start and neither race starts nor waypoints, raced
// by two bots on the headless dedicated server: each bot that falls in finds nowhere to respawn but over the map's
// origin, comes down into the pit and falls in again, and the server runs all its tics (the round never ends, as
// nobody can finish without a finish line).
TEST(RespawnProgram, AnAddOnMapWithoutRespawnPointsWarnsAndTheGameGoesOn)
{
	TempDir home;
	const std::string addon = (home.path() / "pit.pk3").string();
	WritePitAddOn(addon);
	const ProgramRun run = run_program(
		{{"-home", home.path().string(), "-file", addon, "-map", "MAP07", "-bots", "2", "-tics", "1050"},
			home.path().string(), "", "", YRVO_RACESIM_PATH});
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	EXPECT_EQ(WEXITSTATUS(run.status), 1) << "the race did not end" << run.output;
	EXPECT_NE(run.output.find("Map is now \"MAP07: Test Zone\""), std::string::npos) << run.output;
	EXPECT_NE(run.output.find("\ntics: 1050\n"), std::string::npos) << run.output;
	size_t warnings = 0;
	for (size_t at = run.output.find("WARNING: No respawn points!\n"); at != std::string::npos;
		 at = run.output.find("WARNING: No respawn points!\n", at + 1))
		warnings++;
	EXPECT_GE(warnings, 4u) << "each bot fell in again after coming down" << run.output;
}

// The game's own dedicated server on 127.0.0.1, the same add-on loaded with "-file" and its map warped to; a player
// joins (holding the add-on in its home, as a joining program takes the server's files and no "-file" of its own)
// and drives into the pit: the server logs the warning, plays on after the player leaves, and quits when told.
TEST(RespawnProgram, ADedicatedServerWarnsOnTheAddOnMapAndPlaysOn)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, clienthome;
	const std::string addon = (serverhome.path() / "pit.pk3").string();
	WritePitAddOn(addon);
	std::filesystem::create_directories(clienthome.path() / "quelvarine");
	std::filesystem::copy_file(addon, clienthome.path() / "quelvarine" / "pit.pk3");

	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	std::vector<std::string> server = DedicatedServerArgs(serverhome, port);
	server.insert(server.end(), {"-file", addon, "-warp", "MAP07"});
	TerminalProgram host(server);
	ASSERT_TRUE(host.started());
	ASSERT_TRUE(host.WaitFor("Map is now \"MAP07", 30)) << host.output();
	std::vector<std::string> client = JoiningClientArgs(clienthome, port);
	client.insert(client.end(), {"-nodownload", "+wait 350", "+quit"});
	const ProgramRun joined = run_program({client, clienthome.path().string(), ""});
	EXPECT_NE(joined.output.find("has joined the game"), std::string::npos) << joined.output;
	EXPECT_TRUE(host.WaitFor("left the game", 30)) << host.output();
	EXPECT_NE(host.output().find("WARNING: No respawn points!"), std::string::npos) << host.output();
	host.Type("echo still hosting\n");
	EXPECT_TRUE(host.WaitFor("still hosting", 10)) << host.output();
	host.Type("quit\n");
	EXPECT_TRUE(host.Finish(20)) << host.output();
}

} // namespace

} // namespace unity_kart_k_respawn_test
