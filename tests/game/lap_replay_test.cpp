// Player 1 drives the base data's first track ahead of the cup's seven bots
// on tic commands fed into the tic runner at fixed tics, in place of what the
// keyboard would have made: the finish line counts the lap, the run is
// recorded as "-record" asks, and the replay (bots and all) plays back to the
// same lap on the same tic; on the way the kart is boosted by the sneaker
// panel and flung by the dash ring. A round with one lap
// ends, and its recording is saved at the round's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/d_startup.h"
#include "game/replay_fixture.h"
#include "kart/k_zuda.h"
#include "playsim/p_map.h"
#include "race/k_waypoint.h"
#include "render/r_main.h"
#include "test_args.h"
#include "world/p_specials.h"
#include "support/sim_units.h"

namespace unity_game_lap_replay_test
{

namespace
{

using namespace replaytest;

// Corners of the ring's centre line, driven anticlockwise from the south
// straight, where the finish line crosses at x = 1152.
struct corner_t
{
	int32_t x, y;
};
constexpr corner_t kCorners[] = {{1664, 384}, {1664, 1664}, {384, 1664}, {384, 384}};

// When the lap counter of player 1 reached a value, and the lap time then.
struct lapmark_t
{
	uint32_t tic = 0;
	uint32_t laptime = 0;
	std::string digest;
};

// Player 1's standing on the route after a tic of driving.
struct routesample_t
{
	uint8_t laps = 0;
	uint8_t position = 0;
	uint32_t distancetofinish = 0;
	int32_t nextid = -1;
	bool nextinheap = false; // the next waypoint is the graph's own, found again by its heap index
};

class LapReplay : public RecordedRace
{
protected:
	void TearDown() override
	{
		CV_StealthSet(&cv_numlaps, cv_numlaps.defaultvalue);
		CV_StealthSet(&cv_recordmultiplayerdemos, cv_recordmultiplayerdemos.defaultvalue);
		RecordedRace::TearDown();
	}

	// Arms the recording as the command line's "-record NAME" does.
	static void RecordAsAsked(const std::string &name)
	{
		ScopedArgs args({"quelvarine", "-record", name});
		startplan_t plan;
		D_RecordOption(plan);
	}

	// The command fed for player 1: the throttle from the start signal on, and the turn toward the
	// next corner with the facing the machine predicts from it, built on
	// the tic it is for.
	ticcmd_t Drive(const player_t *p)
	{
		const mobj_t *mo = p->mo;
		const corner_t &c = corners_[corner_ % corners_.size()];
		if (FixedHypot(c.x * U - mo->x, c.y * U - mo->y) < 256 * U)
			corner_++;
		const corner_t &aim = corners_[corner_ % corners_.size()];
		const binangle_t to = R_PointToAngle2(mo->x, mo->y, aim.x * U, aim.y * U);
		const auto turning = static_cast<int16_t>(
			std::clamp(static_cast<int32_t>(to - mo->angle) / (1 << 18), -800, 800));
		const int32_t steering = K_UpdateSteeringValue(p->steering, turning);
		const binangle_t predicted = p->controlangle + (static_cast<binangle_t>(K_GetZudaTurnValue(p, steering)) << 16);
		ticcmd_t cmd{};
		// Crossing the line before the start signal is a fault: the throttle waits for it.
		if (leveltime >= starttime)
		{
			cmd.buttons = BT_ACCELERATE;
			cmd.forwardmove = 50;
		}
		cmd.turning = turning;
		cmd.angle = static_cast<uint16_t>(predicted >> 16);
		cmd.latency = static_cast<uint8_t>(leveltime & 0xFF);
		cmd.flags = TCF_ARRIVED;
		return cmd;
	}

	// One clock tic: the runner makes the tic from the local input, the
	// fed command takes player 1's place in every tic due (the one just
	// made, after a level start also the one left over), then they run.
	static void TicWith(const ticcmd_t &cmd)
	{
		FakeClock::Advance(1);
		I_UpdateTime();
		NetUpdate();
		for (uint32_t tic = gametic; tic < maketic; tic++)
			netcmds[tic % BACKUPTICS][consoleplayer] = cmd;
		TryRunTics(1);
	}

	// Starts MAP01 and drives until player 1's lap counter reaches laps (or
	// the round ends); the tic each lap value was first reached.
	std::map<uint8_t, lapmark_t> DriveLaps(uint8_t laps, int maxtics)
	{
		std::map<uint8_t, lapmark_t> marks;
		CV_StealthSet(&cv_cheats, "On");
		CV_StealthSet(&cv_kartdebugstart, cv_kartdebugstart.defaultvalue); // the start's countdown as a race has it
		log += yrvo::test::Captured([&] {
			COM_ImmedExecute("map map01");
			for (int t = 0; t < maxtics && gamestate != GS_LEVEL; t++)
				Tic();
			for (int t = 0; t < maxtics && gamestate == GS_LEVEL && players[0].laps < laps; t++)
			{
				if (!players[0].mo)
				{
					Tic();
					continue;
				}
				TicWith(Drive(&players[0]));
				Mark(marks);
				Sample();
			}
		});
		return marks;
	}

	// Plays the file back until player 1's lap counter reaches laps.
	std::map<uint8_t, lapmark_t> PlayLaps(const std::string &path, uint8_t laps, std::string *printed)
	{
		std::map<uint8_t, lapmark_t> marks;
		*printed = yrvo::test::Captured([&] {
			G_DoPlayDemoEx(path.c_str(), LUMPERROR);
			for (int t = 0; t < 3000 && demo.playback && G_DemoReadable() && players[0].laps < laps; t++)
			{
				Tic();
				Mark(marks);
			}
		});
		return marks;
	}

	static void Mark(std::map<uint8_t, lapmark_t> &marks)
	{
		const player_t &p = players[0];
		if (!marks.count(p.laps))
			marks[p.laps] = {leveltime, static_cast<uint32_t>(p.lastlap), Digest()};
	}

	void Sample()
	{
		const player_t &p = players[0];
		launched_ = launched_ || (p.carry == CR_DASHRING && p.dashringpushtics > 0 && p.laps == 1);
		boosted_ = boosted_ || (p.floorboost > 0 && p.sneakertimer > 0 && p.laps == 1);
		routesample_t sample{p.laps, p.position, p.distancetofinish};
		if (p.nextwaypoint)
		{
			sample.nextid = K_GetWaypointID(p.nextwaypoint);
			sample.nextinheap = K_GetWaypointFromIndex(K_GetWaypointHeapIndex(p.nextwaypoint)) == p.nextwaypoint;
		}
		route_.push_back(sample);
	}

	std::vector<corner_t> corners_{std::begin(kCorners), std::end(kCorners)};
	std::size_t corner_ = 0;
	std::vector<routesample_t> route_;
	// Whether the first lap's drive was flung by the dash ring and boosted by the sneaker panel.
	bool launched_ = false, boosted_ = false;
};

// MAP01's route is the ring of 20 waypoints 256 units apart, the graph the
// level set up. Player 1 is first throughout, heads for the waypoints in the
// ring's order, and the distance to the finish shrinks by the ring's length
// over the lap.
void ExpectTheRouteFollowed(const std::vector<routesample_t> &route)
{
	constexpr int32_t kWaypoints = 20;
	constexpr uint32_t kGap = 256, kRing = kWaypoints * kGap;
	ASSERT_EQ(K_GetNumWaypoints(), static_cast<size_t>(kWaypoints));
	ASSERT_NE(K_GetFinishLineWaypoint(), nullptr);
	EXPECT_EQ(K_GetCircuitLength(), kRing);
	std::set<int32_t> headedfor;
	const routesample_t *lapstart = nullptr, *previous = nullptr;
	uint32_t nearest = UINT32_MAX;
	for (const routesample_t &sample : route)
	{
		if (sample.laps > 1 || !sample.nextinheap)
		{
			EXPECT_TRUE(sample.nextinheap) << "next waypoint " << sample.nextid << " is not the graph's";
			continue;
		}
		headedfor.insert(sample.nextid);
		// Cutting a corner wide, the kart may take the waypoint after next for
		// the next one, or fall back to one or two before, for a few tics (at
		// the rainbow start's speed the first lap runs wide of the corners).
		if (previous && sample.nextid != previous->nextid)
		{
			const int32_t step = (sample.nextid - previous->nextid + kWaypoints) % kWaypoints;
			EXPECT_TRUE(step == 1 || step == 2 || step >= kWaypoints - 2)
				<< "from waypoint " << previous->nextid << " to " << sample.nextid;
		}
		previous = &sample;
		if (sample.laps != 1)
			continue;
		if (!lapstart)
			lapstart = &sample;
		EXPECT_EQ(sample.position, 1);
		// Beside the route the kart's place along it rounds to a waypoint
		// either side: never more than one gap back.
		nearest = std::min(nearest, sample.distancetofinish);
		EXPECT_LE(sample.distancetofinish, nearest + kGap) << "the distance to the finish grew on the way round";
	}
	ASSERT_NE(lapstart, nullptr);
	// Off the line on the outside the kart counts the second waypoint as
	// reached at once; it heads for each of the others.
	EXPECT_GE(headedfor.size(), static_cast<size_t>(kWaypoints - 1)) << "waypoints skipped";
	// Lap 1 of 3 starts with the whole ring and two more ahead and ends with two.
	EXPECT_NEAR(static_cast<double>(lapstart->distancetofinish), 3.0 * kRing, kGap);
	EXPECT_NEAR(static_cast<double>(previous->distancetofinish), 2.0 * kRing, kGap);
}

TEST_F(LapReplay, ALapOfTheFirstTrackCountsAndItsReplayRepeatsItToTheTic)
{
	RecordAsAsked("lap");
	ASSERT_TRUE(demo.recording);
	const std::map<uint8_t, lapmark_t> driven = DriveLaps(2, 3000);
	ASSERT_EQ(numlaps, 3) << "the level header's laps";
	ASSERT_TRUE(driven.count(1)) << "the first crossing starts lap 1\n" << log;
	ASSERT_TRUE(driven.count(2)) << "a lap of the ring ends at the finish line\n" << log;
	const lapmark_t &lap = driven.at(2);
	EXPECT_GT(lap.tic, driven.at(1).tic);
	EXPECT_GT(lap.laptime, 100u);
	EXPECT_LE(lap.laptime, lap.tic) << "the lap timer runs from the start";
	EXPECT_EQ(static_cast<uint32_t>(players[0].bestlap), lap.laptime);
	EXPECT_EQ(players[0].currentlaptime, 0u) << "the next lap's timer starts";
	ExpectTheRouteFollowed(route_);
	EXPECT_TRUE(boosted_) << "the sneaker panel on the north straight gives a sneaker";
	EXPECT_TRUE(launched_) << "the dash ring before the grid flings the kart along the straight";

	const std::string saved = yrvo::test::Captured([] { G_CheckDemoStatus(); });
	EXPECT_NE(saved.find("Demo lap.lmp recorded"), std::string::npos) << saved;
	ASSERT_TRUE(std::filesystem::exists(Path("lap.lmp")));

	std::string printed;
	const std::map<uint8_t, lapmark_t> played = PlayLaps(Path("lap.lmp"), 2, &printed);
	EXPECT_EQ(printed.find("desynced"), std::string::npos) << printed;
	ASSERT_TRUE(played.count(2)) << printed;
	EXPECT_EQ(played.at(1).tic, driven.at(1).tic);
	EXPECT_EQ(played.at(2).tic, lap.tic) << "the lap ends on the recorded tic";
	EXPECT_EQ(played.at(2).laptime, lap.laptime);
	EXPECT_EQ(played.at(2).digest, lap.digest);
	// Recorded once in every build type and with both compilers: the lap
	// ends on this tic with this lap time. Player 1 starts from the pole of
	// the cup's eight-kart grid: the longer countdown of a full grid, then
	// the rainbow start's boost of the first kart over the line; the sneaker
	// panel and the dash ring's launch over the grid bring the lap's end on.
	// (A tic sooner since the kart collects MAP01's rings on its line and
	// lands with the stumble check and splash; a tic later since the cup's
	// bots drive the data set's other characters, whose weights differ.)
	EXPECT_EQ(lap.tic, 610u);
	EXPECT_EQ(lap.laptime, 135u);
}

// With one lap the second crossing finishes the race; the round ends, and
// the recording asked for is saved then, before anyone quits.
TEST_F(LapReplay, ARecordingAskedForIsSavedWhenTheRoundEnds)
{
	CV_StealthSet(&cv_cheats, "On"); // "numlaps" is a cheat
	CV_StealthSet(&cv_numlaps, "1");
	RecordAsAsked("round");
	DriveLaps(2, 3000);
	ASSERT_EQ(players[0].laps, 2) << log;
	EXPECT_NE(players[0].exiting, 0u) << "the race is finished";
	log += yrvo::test::Captured([&] {
		for (int t = 0; t < 5000 && demo.recording; t++)
			TicConfirmingTheStandings(t);
	});
	EXPECT_FALSE(demo.recording) << "the round ended";
	EXPECT_NE(log.find("Demo round.lmp recorded"), std::string::npos) << log;
	EXPECT_TRUE(std::filesystem::exists(Path("round.lmp")));
}

// Every round of a session is recorded; "Auto Save" keeps the replay of a
// finished one in the online replay folder, under the round's title, and it
// plays back to the same finish. "Manual Save" keeps only what the player asks for.
TEST_F(LapReplay, WithAutoSaveAFinishedRoundKeepsItsReplay)
{
	const std::filesystem::path folder = Path("media/replay/online/v2.3");
	for (const char *setting : {"Auto Save", "Manual Save"})
	{
		SCOPED_TRACE(setting);
		std::filesystem::remove_all(Path("media"));
		CV_StealthSet(&cv_cheats, "On"); // "numlaps" is a cheat
		CV_StealthSet(&cv_numlaps, "1");
		CV_StealthSet(&cv_recordmultiplayerdemos, setting);
		const std::map<uint8_t, lapmark_t> driven = DriveLaps(2, 3000);
		ASSERT_TRUE(driven.count(2)) << log;
		log += yrvo::test::Captured([&] {
			for (int t = 0; t < 5000 && demo.recording; t++)
				TicConfirmingTheStandings(t);
		});
		ASSERT_FALSE(demo.recording) << "the round ended";
		// The session goes on to its next round; the player leaves it before watching.
		log += yrvo::test::Captured([&] {
			COM_ImmedExecute("exitgame");
			for (int t = 0; t < 200 && gamestate == GS_LEVEL; t++)
				Tic();
		});
		std::vector<std::filesystem::path> kept;
		if (std::filesystem::exists(folder))
			for (const auto &entry : std::filesystem::directory_iterator(folder))
				kept.push_back(entry.path());
		if (std::string(setting) == "Manual Save")
		{
			EXPECT_TRUE(kept.empty()) << "nobody asked to keep it";
			EXPECT_EQ(log.find("recorded"), std::string::npos) << log;
			continue;
		}
		ASSERT_EQ(kept.size(), 1u) << log;
		EXPECT_NE(log.find("Demo media/replay/online/v2.3/" + kept[0].filename().string() + " recorded"),
			std::string::npos)
			<< log;
		EXPECT_EQ(kept[0].extension(), ".lmp");
		std::string printed;
		const std::map<uint8_t, lapmark_t> played = PlayLaps(kept[0].string(), 2, &printed);
		EXPECT_EQ(printed.find("desynced"), std::string::npos) << printed;
		ASSERT_TRUE(played.count(2)) << printed;
		EXPECT_EQ(played.at(2).tic, driven.at(2).tic) << "the finish on the recorded tic";
		EXPECT_EQ(played.at(2).digest, driven.at(2).digest);
		G_CheckDemoStatus();
		log.clear();
	}
}

// The objects alive now, less a Shrink's drones and their parts (some hundreds of guns, chains and laser particles
// that leave with the drones) and a grown kart's particles, which leave when it shrinks back.
std::size_t LiveObjects()
{
	std::size_t n = 0;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		const mobj_t *mo = reinterpret_cast<const mobj_t *>(th);
		const int32_t type = mo->type;
		const bool shrink = type == MT_SHRINK_POHBEE || type == MT_SHRINK_GUN || type == MT_SHRINK_CHAIN ||
			type == MT_SHRINK_LASER || type == MT_SHRINK_PARTICLE || type == MT_GROW_PARTICLE;
		// A wreck blown apart throws a burst of parts and blasts that leave within a few seconds (counted below), and
		// burns for a while with flames and smoke that leave as fast as they come.
		const bool burst = type == MT_ZUDA_PARTICLE || type == MT_BOOMEXPLODE ||
			(type == MT_THOK && mo->state &&
				(mo->state == &states[S_ZUDA_FIRE] || mo->state == &states[S_ZUDA_SMOKE] ||
					mo->state == &states[S_ZUDA_XPL01]));
		n += th->function != P_RemoveThinkerDelayed && !shrink && !burst;
	}
	return n;
}

// A long race: the karts' trails, dust and sparks leave as fast as they come,
// so the objects alive late in the race are about as many as early on (each
// one that stayed would slow every later tic's contact checks).
TEST_F(LapReplay, ALongRaceKeepsItsObjectCountBounded)
{
	CV_StealthSet(&cv_cheats, "On"); // "numlaps" is a cheat
	CV_StealthSet(&cv_numlaps, "50");
	std::size_t early = 0, late = 0;
	corner_ = 0;
	log += yrvo::test::Captured([&] {
		COM_ImmedExecute("map map01");
		for (int t = 0; t < 3000 && gamestate != GS_LEVEL; t++)
			Tic();
		while (gamestate == GS_LEVEL && leveltime < 7000 && !players[0].exiting)
		{
			if (players[0].mo)
				TicWith(Drive(&players[0]));
			else
				Tic();
			if (leveltime >= 1000 && leveltime < 3000)
				early = std::max(early, LiveObjects());
			else if (leveltime >= 5000)
				late = std::max(late, LiveObjects());
		}
	});
	ASSERT_GE(leveltime, 7000u) << "the race ran its tics\n" << log;
	EXPECT_GE(players[0].laps, 3) << "the kart went round";
	ASSERT_GT(early, 0u);
	// Items the bots drop lie on the track until something hits them, so the count may rise by up to a third;
	// effects that never left would pile up to thousands by now.
	EXPECT_LE(late, early + early / 3) << "objects piled up: " << early << " early, " << late << " late";
	std::size_t parts = 0;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		parts += th->function != P_RemoveThinkerDelayed &&
			reinterpret_cast<const mobj_t *>(th)->type == MT_ZUDA_PARTICLE;
	EXPECT_LE(parts, 48u) << "the parts of blown-apart wrecks leave: no more than one blast's are left";
}

// One ring of MAP01 as the drive sees it each tic: its collected step, its scale, and whether it still stands.
struct ringtrack_t
{
	fixed16_t x = 0, y = 0, z = 0;     // where the map placed it
	std::vector<int32_t> steps;        // its collected step each tic it was being collected
	std::vector<fixed16_t> scales;     // its scale on those tics
	const mobj_t *collector = nullptr; // the kart it closed in on
	bool gone = false;
	int8_t ringsbefore = 0, ringsafter = 0; // player 1's rings on the tic before it left and the tic it left
};

// MAP01's rings stand on the line a kart takes out of the far corners at speed, wide by the outer wall: a flat row
// of five on the north straight leading to the sneaker panel, and a circle standing along the west straight by the
// wall, its lowest ring on the road. Player 1's first lap from the pole takes the whole row and the circle's lowest
// three rings: each plays its collected animation (sixteen steps closing in on the kart and shrinking) and counts
// one ring as it leaves; the circle's rings over the kart's top stay where they are.
TEST_F(LapReplay, TheFirstLapCollectsMap01sRingRowAndTheLowRingsOfItsCircle)
{
	CV_StealthSet(&cv_cheats, "On");
	CV_StealthSet(&cv_kartdebugstart, cv_kartdebugstart.defaultvalue);
	std::map<mobj_t *, ringtrack_t> rings;
	const auto live = [] {
		std::set<mobj_t *> out;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			if (th->function != P_RemoveThinkerDelayed && reinterpret_cast<mobj_t *>(th)->type == MT_RING)
				out.insert(reinterpret_cast<mobj_t *>(th));
		return out;
	};
	int8_t startrings = 0;
	log += yrvo::test::Captured([&] {
		COM_ImmedExecute("map map01");
		for (int t = 0; t < 3000 && gamestate != GS_LEVEL; t++)
			Tic();
		for (int t = 0; t < 3000 && gamestate == GS_LEVEL && !players[0].mo; t++)
			Tic();
		ASSERT_EQ(gamestate, GS_LEVEL);
		for (mobj_t *ring : live())
		{
			ringtrack_t &track = rings[ring];
			track.x = ring->x, track.y = ring->y, track.z = ring->z;
		}
		startrings = players[0].rings;
		for (int t = 0; t < 3000 && gamestate == GS_LEVEL && players[0].mo && players[0].laps < 2; t++)
		{
			const int8_t before = players[0].rings;
			TicWith(Drive(&players[0]));
			const std::set<mobj_t *> now = live();
			for (auto &[ring, track] : rings)
			{
				if (track.gone)
					continue;
				if (!now.count(ring))
				{
					track.gone = true;
					track.ringsbefore = before;
					track.ringsafter = players[0].rings;
					continue;
				}
				if (ring->extravalue1 == 0)
					continue;
				track.collector = track.collector ? track.collector : ring->target;
				track.steps.push_back(ring->extravalue1);
				track.scales.push_back(ring->scale);
			}
		}
	});
	ASSERT_FALSE(HasFailure()) << log;
	ASSERT_EQ(rings.size(), 13u) << "the row's five rings and the circle's eight";
	ASSERT_EQ(players[0].laps, 2) << "the lap ended\n" << log;
	int row = 0, circle = 0;
	for (const auto &[ring, track] : rings)
	{
		SCOPED_TRACE("the ring at " + std::to_string(track.x / U) + ", " + std::to_string(track.y / U) + ", z " +
			std::to_string(track.z / U));
		const bool inrow = track.y > 1800 * U;
		ASSERT_TRUE(inrow || track.x == 48 * U) << "a ring of neither pattern";
		// The row stands on the road; of the circle, the rings under the kart's top.
		const bool reached = inrow || track.z < mobjinfo[MT_PLAYER].height;
		EXPECT_EQ(track.collector == players[0].mo, reached);
		EXPECT_EQ(track.gone, reached);
		if (!reached)
			continue;
		(inrow ? row : circle)++;
		ASSERT_GE(track.steps.size(), 15u) << "the whole animation";
		for (std::size_t k = 1; k < track.steps.size(); k++)
		{
			EXPECT_EQ(track.steps[k], track.steps[k - 1] + 1) << "one step a tic";
			EXPECT_LT(track.scales[k], track.scales[k - 1]) << "it shrinks as it closes in";
		}
		EXPECT_EQ(track.steps.back(), 16) << "it leaves after its sixteenth step";
		EXPECT_EQ(track.ringsafter, track.ringsbefore + 1) << "it counts as it leaves";
	}
	EXPECT_EQ(row, 5) << "the whole row";
	EXPECT_EQ(circle, 3) << "the circle's lowest ring and the two either side of it";
	EXPECT_EQ(players[0].rings, startrings + 8) << "the rings of the start and the eight collected";
}

} // namespace

} // namespace unity_game_lap_replay_test
