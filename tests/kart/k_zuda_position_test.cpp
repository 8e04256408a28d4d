// Race positions: places from laps, distance and finishing times, the
// overtaking sound, the losing half, the waypoint progress with its lap-cheat
// guard and safe points, and the respawn space test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "console/command.h"
#include "game/g_game.h"
#include "kart/k_zuda_position.h"
#include "race/k_battle.h"
#include "race/k_waypoint.h"
#include "race/waypoint_fixture.h"
#include "support/sound_device.h"
#include "world/p_specials.h"
#include "zuda_fixture.h"

namespace unity_kart_k_zuda_position_test
{

namespace
{

class Positions : public ZudaTest
{
protected:
	// The base fixture must have made the world and the kart before the gametype is set. Race
	// places are worked out only under a circuit gametype, so a failed assertion here stops the
	// test before its body runs.
	void SetUp() override
	{
		ZudaTest::SetUp();
		G_SetGametype(0);
		ASSERT_TRUE(gametyperules & GTR_CIRCUIT);
		CV_Set(&cv_cheats, "On"); // debuglapcheat is a cheat
	}
	void TearDown() override
	{
		CV_Set(&cv_cheats, "Off");
		CV_StealthSetValue(&cv_debuglapcheat, 0);
		ZudaTest::TearDown();
	}

	// count karts in slots 0 and up, side by side in the first room.
	std::vector<player_t *> Field(int count)
	{
		// Slot 0 is the fixture's own kart, so field[0] and kart are the same player. The others
		// stand eight to a row, 12 units apart, with 40 units between rows: slot 7 is at x = 100,
		// y = 24.
		std::vector<player_t *> field{kart};
		for (int n = 1; n < count; n++)
			field.push_back(AddPlayer(n, 16 + 12 * (n % 8), 24 + 40 * (n / 8)));
		return field;
	}
	static std::vector<int> Places(const std::vector<player_t *> &field)
	{
		std::vector<int> places;
		for (const player_t *p : field)
			places.push_back(p->position);
		return places;
	}
};

TEST_F(Positions, PlacesComeFromLapsDistanceAndFinishingTimes)
{
	struct Racer
	{
		uint8_t laps;
		uint32_t distance;
		// A nonzero exiting marks a finisher, who is ranked by realtime; for the others realtime
		// plays no part.
		uint32_t exiting, realtime;
	};
	struct Case
	{
		const char *what;
		std::vector<Racer> racers;
		std::vector<int> places;
	};
	// A place is 1 plus the number of players ahead. In the third case the first racer has more
	// laps and the second has less distance, so each counts the other as ahead and both get 1 + 1
	// = 2. In the last case the two finishers tie at 700 and share place 1, and the racer has both
	// ahead of it, which gives 3.
	const Case cases[] = {
		{"nearer the finish leads", {{1, 900, 0, 1000}, {1, 300, 0, 1000}, {1, 600, 0, 1000}}, {3, 1, 2}},
		{"equal distance shares a place", {{2, 500, 0, 1000}, {2, 500, 0, 1000}, {1, 800, 0, 1000}}, {1, 1, 3}},
		{"more laps or less distance: either one counts as ahead", {{3, 700, 0, 1000}, {2, 100, 0, 1000}}, {2, 2}},
		{"finishers go by time, ahead of the racers", {{4, 0, 1, 900}, {4, 0, 1, 800}, {3, 200, 0, 1000}}, {2, 1, 3}},
		{"a finisher is behind only the earlier ones", {{4, 0, 1, 700}, {2, 0, 0, 1000}, {4, 0, 1, 700}}, {1, 3, 1}},
	};
	std::vector<player_t *> field = Field(3);
	for (const Case &c : cases)
	{
		for (size_t i = 0; i < field.size(); i++)
		{
			// A case may list fewer racers than the field holds. The slots left over become
			// spectators, who take no place and push nobody down.
			const bool racing = i < c.racers.size();
			const Racer r = racing ? c.racers[i] : Racer{};
			field[i]->spectator = !racing;
			field[i]->laps = r.laps;
			field[i]->distancetofinish = r.distance;
			field[i]->exiting = r.exiting;
			field[i]->realtime = r.realtime;
		}
		// This fixture sets up no waypoints, so the distances written above are the ones that get
		// ranked.
		K_UpdateAllPlayerPositions();
		std::vector<int> places = Places(field);
		// Cuts off the places of the slots that only watch, so that the lists have the same
		// length.
		places.resize(c.racers.size());
		EXPECT_EQ(places, c.places) << c.what;
	}
}

TEST_F(Positions, SpectatorsAndBattleScoresAreRanked)
{
	std::vector<player_t *> field = Field(3);
	field[2]->spectator = 1;
	// A stale place, to show that the update sets a spectator's place back to 0 and does not just
	// skip it.
	field[2]->position = 5;
	G_SetGametype(1);
	ASSERT_FALSE(gametyperules & GTR_CIRCUIT);
	field[0]->roundscore = 3;
	field[1]->roundscore = 3;
	field[1]->emeralds = 0x3;
	K_UpdateAllPlayerPositions();
	EXPECT_EQ(Places(field), (std::vector<int>{2, 1, 0})) << "equal scores: more emeralds lead; spectators have none";
	// The score is compared before the emeralds: 4 points without any beat 3 points with two.
	field[0]->roundscore = 4;
	K_UpdateAllPlayerPositions();
	EXPECT_EQ(Places(field), (std::vector<int>{1, 2, 0}));
}

TEST_F(Positions, OvertakingPlaysItsSoundOnlyForAShownPlayerMovingUp)
{
	struct Case
	{
		const char *what;
		uint8_t from, to;
		bool shown;
		uint8_t delay;
		std::vector<std::string> sounds;
	};
	// In a field of 8 the sound number starts at 02 for first place and rises by 16 / 8 = 2 for
	// each place below it: 2nd gives 02 + 2 = 04, and 4th gives 02 + 3 x 2 = 08.
	const Case cases[] = {
		{"3rd to 2nd of 8: pass02 + 16 / 8", 3, 2, true, 0, {"pass04 255"}},
		{"8th to 1st", 8, 1, true, 0, {"pass02 255"}},
		{"5th to 4th", 5, 4, true, 0, {"pass08 255"}},
		{"moving down is silent", 2, 3, true, 0, {}},
		{"another machine's player is silent", 3, 2, false, 0, {}},
		{"a place shown a moment ago is silent", 3, 2, true, 5, {}},
	};
	for (const Case &c : cases)
	{
		std::vector<player_t *> field = Field(8);
		// The kart's distance puts it at c.to; every other kart lies 100 further on per slot.
		for (int i = 1; i < 8; i++)
			field[i]->distancetofinish = 100 * i;
		// For place 4 this gives 350: the karts at 100, 200 and 300 are ahead and the one at 400
		// is behind. The odd 50 rules out a tie.
		kart->distancetofinish = 100 * (c.to - 1) + 50;
		kart->position = c.from;
		kart->positiondelay = c.delay;
		yrvo::test::UseDisplayPlayer(0, c.shown ? 0 : 7); // the view shows the kart or another one
		// The recording starts anew for each case, so a sound of the case before cannot turn up in
		// this one's list.
		CallTrace_Start();
		yrvo::test::RecordSounds();
		K_ZudaUpdatePosition(kart);
		EXPECT_EQ(kart->position, c.to) << c.what;
		EXPECT_EQ(yrvo::test::SoundNamesStarted(), c.sounds) << c.what;
		// The delay is set to its full 14 on a silent change of place too, including a move down.
		EXPECT_EQ(kart->positiondelay, 14) << c.what;
	}
}

TEST_F(Positions, TheLosingHalfOfTheField)
{
	struct Case
	{
		int players;              // the rest watch
		std::vector<bool> losing; // by place 1 up
	};
	// With an odd number of players the middle place is not a losing one: of 5, places 4 and 5
	// lose, while of 4, places 3 and 4 do. A lone player is not losing.
	const Case cases[] = {
		{5, {false, false, false, true, true}},
		{4, {false, false, true, true}},
		{2, {false, true}},
		{1, {false}},
	};
	std::vector<player_t *> field = Field(5);
	for (const Case &c : cases)
	{
		for (int i = 0; i < 5; i++)
		{
			// Distances rise with the slot, so slot i takes place i + 1 and the place can index
			// the list of expected results.
			field[i]->distancetofinish = 100 * (i + 1);
			field[i]->spectator = i >= c.players;
		}
		K_UpdateAllPlayerPositions();
		for (int i = 0; i < c.players; i++)
		{
			ASSERT_EQ(field[i]->position, i + 1);
			EXPECT_EQ(K_IsPlayerLosing(field[i]), c.losing[i]) << c.players << " players, place " << i + 1;
		}
	}
}

TEST_F(Positions, NoContestLosesAndCooperativeRoundsHaveNoLosers)
{
	std::vector<player_t *> field = Field(2);
	field[0]->distancetofinish = 100;
	field[1]->distancetofinish = 200;
	K_UpdateAllPlayerPositions();
	EXPECT_FALSE(K_IsPlayerLosing(kart));
	// The flag decides before the place is looked at, so the leader of two counts as losing too.
	kart->pflags |= PF_NOCONTEST;
	EXPECT_TRUE(K_IsPlayerLosing(kart)) << "even in first place";

	EXPECT_FALSE(K_Cooperative());
	G_SetGametype(GT_TUTORIAL);
	EXPECT_TRUE(K_Cooperative());
}

// A straight route east through the rooms: waypoints 1 to 3 at x = 32, 96
// and 160 and the finish line (4) at 224, 64 units apart, radius 8, the
// finish line linked back to the first; waypoint 3 is the one spawn point.
class WaypointProgress : public Positions
{
protected:
	// A state from the free slots, for this fixture's waypoint objects alone.
	static constexpr int32_t S_WAYPOINTSTAY = S_FIRSTFREESLOT + 700;

	void SetUp() override
	{
		Positions::SetUp();
		// The jump guard does not apply on lap 0, so the kart has to be on a lap for the guard's
		// tests to mean anything.
		kart->laps = 1;
		MakeState(S_WAYPOINTSTAY, -1, S_WAYPOINTSTAY);
		yrvo::test::MakeWaypointRow(Info(MT_WAYPOINT), S_WAYPOINTSTAY);
		using yrvo::test::WP_FINISH;
		using yrvo::test::WP_NOSPAWN;
		// Each entry gives x, y, z, the waypoint's own number, the number of the next one, its
		// flags and its radius. Only the third lacks WP_NOSPAWN among the plain ones, and the last
		// links back to number 1.
		yrvo::test::SpawnWaypoints({{32, 64, 0, 1, 2, WP_NOSPAWN, 8}, {96, 64, 0, 2, 3, WP_NOSPAWN, 8},
			{160, 64, 0, 3, 4, 0, 8}, {224, 64, 0, 4, 1, WP_FINISH, 8}});
		// The objects must exist before the list is set up, as the nodes and their links are built
		// from them.
		ASSERT_TRUE(K_SetupWaypointList());
		// Pins the numbering that the tests rely on: Node(i) is the waypoint with number i + 1, so
		// the finish line, number 4, is Node(3).
		ASSERT_EQ(K_GetFinishLineWaypoint(), Node(3));
		MoveTo(40);
	}
	void LengthenLastStretch(uint32_t length)
	{
		// A link's length is kept at both of its ends, so both copies change together. The
		// waypoints themselves stay 64 units apart on the map.
		Node(2)->nextlinkdists[0] = length;
		Node(3)->prevlinkdists[0] = length;
	}
	// Moves the kart without any tic running; its height is kept, and its waypoints change only at
	// the next position update.
	void MoveTo(int x, int y = 64) { P_SetOrigin(kart->mo, x * FRACUNIT, y * FRACUNIT, kart->mo->z); }
	// The nodes are numbered from waypoint 1 along the route.
	static waypoint_t *Node(int i) { return K_GetWaypointFromIndex(static_cast<size_t>(i)); }
};

TEST_F(WaypointProgress, DistanceRunsAlongTheRouteToTheFinish)
{
	K_UpdateAllPlayerPositions();
	EXPECT_EQ(kart->currentwaypoint, Node(0));
	EXPECT_EQ(kart->nextwaypoint, Node(1));
	EXPECT_FALSE(kart->pflags & PF_WRONGWAY);
	EXPECT_EQ(kart->distancetofinish, 128u + 56u) << "two links to go and 56 units short of the next waypoint";

	// At x = 150 the nearest waypoint is the one at 160, and the next one is the finish line
	// behind it, 224 - 150 = 74 units off. The old distance of 184 moves into
	// distancetofinishprev.
	MoveTo(150);
	K_UpdateAllPlayerPositions();
	EXPECT_EQ(kart->nextwaypoint, Node(3));
	EXPECT_EQ(kart->distancetofinish, 74u);
	EXPECT_EQ(kart->distancetofinishprev, 184u);
}

TEST_F(WaypointProgress, TheNextWaypointFitsTheFacingOrTheMomentum)
{
	struct Case
	{
		const char *what;
		int x, y;
		binangle_t facing;
		fixed16_t momx;
		int next;
		bool wrongway;
	};
	// In each case the kart is nearest to the waypoint at x = 96, whose neighbours lie at 32 and
	// 160. From (90, 110), facing south, the one at 32 is about 52 degrees off the facing and the
	// one at 160 about 57, so the previous waypoint wins. From (96, 110), facing north, both are
	// about 126 degrees off, so neither fits.
	const Case cases[] = {
		{"ahead", 90, 64, 0, 0, 2, false},
		{"driving backwards: the previous one, the wrong way", 90, 64, ANGLE_180 + ANGLE_45 / 2, -20 * FRACUNIT, 0,
			true},
		{"nothing within 90 degrees either way: the one it is at", 96, 110, ANGLE_90, 0, 1, false},
		{"the facing ahead, the momentum back", 90, 64, ANGLE_45, -20 * FRACUNIT, 2, false},
		{"the momentum ahead, the facing back", 90, 64, ANGLE_180, 20 * FRACUNIT, 2, false},
		{"a previous waypoint fits better", 90, 110, ANGLE_270, 0, 0, true},
	};
	for (const Case &c : cases)
	{
		MoveTo(c.x, c.y);
		kart->mo->angle = c.facing;
		kart->mo->momx = c.momx;
		// Clears the flag so that a wrong way found in one case cannot pass for the next one's
		// result.
		kart->pflags &= ~PF_WRONGWAY;
		K_UpdateAllPlayerPositions();
		EXPECT_EQ(kart->currentwaypoint, Node(1)) << c.what;
		EXPECT_EQ(kart->nextwaypoint, Node(c.next)) << c.what;
		EXPECT_EQ((kart->pflags & PF_WRONGWAY) != 0, c.wrongway) << c.what;
	}
}

// Driving along the route, the flag shows at every step taken
// backwards and at none taken forwards, whatever the speed.
TEST_F(WaypointProgress, TheWrongWayFlagFollowsTheDirectionOfTravel)
{
	struct Case
	{
		const char *what;
		binangle_t facing;
		fixed16_t momx;
		bool wrongway;
	};
	const Case cases[] = {
		{"forwards", 0, 20 * FRACUNIT, false},
		{"forwards, slowly", 0, FRACUNIT, false},
		{"backwards", ANGLE_180, -20 * FRACUNIT, true},
		{"backwards, slowly", ANGLE_180, -FRACUNIT, true},
		{"reversing while facing forwards", 0, -20 * FRACUNIT, false},
	};
	for (const Case &c : cases)
	{
		kart->pflags &= ~PF_WRONGWAY;
		kart->mo->angle = c.facing;
		kart->mo->momx = c.momx;
		// Between the first and the last waypoint: the straight fixture route's ends link back across it.
		const int from = c.momx > 0 ? 68 : 188, step = c.momx > 0 ? 4 : -4;
		// The walk takes 31 steps of 4 units and crosses x = 128, where the nearest waypoint
		// changes between the one at 96 and the one at 160. The flag must not flicker there.
		// Momentum is only set, not simulated, so slow and fast cases visit the same points.
		for (int x = from; x >= 68 && x <= 188; x += step)
		{
			MoveTo(x, 66);
			K_UpdateAllPlayerPositions();
			EXPECT_EQ((kart->pflags & PF_WRONGWAY) != 0, c.wrongway) << c.what << " at x " << x;
		}
	}
}

TEST_F(WaypointProgress, AJumpInDistanceIsUndoneAndStartsTheStuckPrompt)
{
	// Makes the last link 100000 long, so a short move on the map can look like a large cut in the
	// distance to the finish.
	LengthenLastStretch(100000);
	K_UpdateAllPlayerPositions();
	const uint32_t before = kart->distancetofinish;
	ASSERT_EQ(before, 100064u + 56u);

	// At x = 220 the finish line is 4 units away, so the distance would fall from 100120 to 4 in a
	// single update. The guard refuses that and keeps the distance and both waypoints of the
	// update before.
	MoveTo(220);
	const std::string printed = yrvo::test::Captured([] { K_UpdateAllPlayerPositions(); });
	EXPECT_EQ(kart->distancetofinish, before);
	EXPECT_EQ(kart->currentwaypoint, Node(0));
	EXPECT_EQ(kart->nextwaypoint, Node(1));
	EXPECT_EQ(kart->stuckprompt, 350);
	EXPECT_EQ(printed.find("too far away"), std::string::npos) << "a debug message only";

	// A prompt already counting down is not restarted.
	kart->stuckprompt = 300;
	// The kart is still at x = 220, so the jump is found and refused again; the running prompt
	// keeps its 300.
	K_UpdateAllPlayerPositions();
	EXPECT_EQ(kart->stuckprompt, 300);

	// Once the prompt shows, a tic without a jump sends the zuda back to its safe lap.
	MoveTo(40);
	kart->lastsafelap = 1;
	kart->laps = 2;
	// The lap returns to lastsafelap, here from 2 to 1, and the prompt is cleared.
	kart->stuckprompt = 246;
	K_UpdateAllPlayerPositions();
	EXPECT_EQ(kart->stuckprompt, 0);
	EXPECT_EQ(kart->laps, 1);
}

TEST_F(WaypointProgress, TheJumpIsAllowedWhenTrustedOnLapZeroOrWithTheDebugSetting)
{
	struct Case
	{
		const char *what;
		void (*set)(player_t *);
		const char *printed;
	};
	// The guard's limit is the 32768 in the message; the jump measured against it is 100120 - 4 =
	// 100116.
	const Case cases[] = {
		{"trusted waypoints", [](player_t *p) { p->pflags |= PF_TRUSTWAYPOINTS; }, ""},
		{"before the first lap", [](player_t *p) { p->laps = 0; }, ""},
		{"with debuglapcheat", [](player_t *) { CV_StealthSetValue(&cv_debuglapcheat, 1); },
			"Player 0: waypoint ID 4 too far away (100116 > 32768)\n"},
	};
	LengthenLastStretch(100000);
	for (const Case &c : cases)
	{
		MoveTo(40);
		kart->laps = 1;
		kart->stuckprompt = 0;
		// Going back from 4 to 100120 is a large jump as well, so it needs the trust flag to be
		// accepted.
		kart->pflags |= PF_TRUSTWAYPOINTS; // back from the last case's finish
		K_UpdateAllPlayerPositions();
		// Must come after the update above: an update uses up the trust flag, so setting it
		// earlier would leave nothing for the jump under test.
		c.set(kart);
		MoveTo(220);
		const std::string printed = yrvo::test::Captured([] { K_UpdateAllPlayerPositions(); });
		EXPECT_EQ(kart->nextwaypoint, Node(3)) << c.what;
		EXPECT_EQ(kart->distancetofinish, 4u) << c.what;
		EXPECT_EQ(kart->stuckprompt, 0) << c.what;
		EXPECT_FALSE(kart->pflags & PF_TRUSTWAYPOINTS) << c.what;
		EXPECT_NE(printed.find(c.printed), std::string::npos) << c.what << ": " << printed;
		// Switched off inside the loop so that a later case would not be let through by it.
		CV_StealthSetValue(&cv_debuglapcheat, 0);
	}
}

TEST_F(WaypointProgress, ReachingASpawnPointWaypointMakesItTheSafePoint)
{
	kart->laps = 2;
	kart->cheatchecknum = 3;
	// The respawn waypoint the kart starts with. The checks below compare against it to show that
	// nothing has replaced it yet.
	const waypoint_t *unset = kart->respawn.waypoint;
	ASSERT_NE(unset, Node(2));
	K_UpdateAllPlayerPositions();
	EXPECT_EQ(kart->respawn.waypoint, unset) << "the next waypoint is no spawn point";

	MoveTo(100);
	// At x = 100 the next waypoint becomes Node(2), the spawn point, but the kart hangs 64 units
	// above the floor and so does not take it.
	kart->mo->z = kart->mo->floorz + 64 * FRACUNIT;
	K_UpdateAllPlayerPositions();
	EXPECT_EQ(kart->nextwaypoint, Node(2));
	EXPECT_EQ(kart->respawn.waypoint, unset) << "in the air";

	// The flag asks for the safe point to be updated even in the air, but it acts only in a tic in
	// which the next waypoint changes.
	kart->pflags |= PF_UPDATEMYRESPAWN;
	K_UpdateAllPlayerPositions();
	EXPECT_EQ(kart->respawn.waypoint, unset) << "the next waypoint did not change this tic";

	// Going back makes Node(1) the next waypoint again, so that the move to 100 counts as a
	// change. MoveTo keeps the height, so the kart is still in the air and it is the flag that
	// lets the update through.
	MoveTo(40);
	K_UpdateAllPlayerPositions();
	MoveTo(100);
	kart->pflags |= PF_UPDATEMYRESPAWN;
	K_UpdateAllPlayerPositions();
	EXPECT_EQ(kart->respawn.waypoint, Node(2));
	// The lap and the cheat check are stored along with the waypoint, so that a return to the safe
	// point can restore all of them.
	EXPECT_EQ(kart->lastsafelap, 2);
	EXPECT_EQ(kart->lastsafecheatcheck, 3);
	EXPECT_FALSE(kart->pflags & PF_UPDATEMYRESPAWN);
}

TEST_F(WaypointProgress, FrozenWaypointsSkipOneTic)
{
	K_UpdateAllPlayerPositions();
	MoveTo(150);
	// The update clears the flag itself, so it holds the waypoints and the distance for one
	// update; the next one catches up straight to Node(3).
	kart->pflags |= PF_FREEZEWAYPOINTS;
	K_UpdateAllPlayerPositions();
	EXPECT_EQ(kart->nextwaypoint, Node(1));
	EXPECT_EQ(kart->distancetofinish, 184u);
	EXPECT_FALSE(kart->pflags & PF_FREEZEWAYPOINTS);
	K_UpdateAllPlayerPositions();
	EXPECT_EQ(kart->nextwaypoint, Node(3));
}

TEST_F(Positions, RespawnSpaceIsTakenByAnotherSolidLiveKart)
{
	std::vector<player_t *> field = Field(2);
	mobj_t *other = field[1]->mo;
	// Two karts touch when they are nearer than the sum of their radii.
	const fixed16_t reach = kart->mo->radius + other->radius;
	struct Case
	{
		const char *what;
		fixed16_t dx, dy;
		void (*set)(player_t *);
		bool free;
	};
	// The test is a box, not a circle: with both axes at reach - 1 the centres are about 1.4 times
	// reach apart and the space still counts as taken. At exactly reach on one axis it is free.
	const Case cases[] = {
		{"on top of it", 0, 0, nullptr, false},
		{"just inside both radii", reach - 1, -(reach - 1), nullptr, false},
		{"one axis out of reach", reach, 0, nullptr, true},
		{"a spectator", 0, 0, [](player_t *p) { p->spectator = 1; }, true},
		{"a dead kart", 0, 0, [](player_t *p) { p->mo->health = 0; }, true},
		{"passing through things", 0, 0, [](player_t *p) { p->mo->flags |= MF_NOCLIPTHING; }, true},
		{"not live", 0, 0, [](player_t *p) { p->playerstate = PST_DEAD; }, true},
	};
	for (const Case &c : cases)
	{
		// The copies serve only to put back the four fields that the cases change; the rest of the
		// player and its object is left alone.
		const player_t saved = *field[1];
		const mobj_t savedmo = *other;
		if (c.set)
			c.set(field[1]);
		// The function returns true when the space is free, whatever its name suggests.
		EXPECT_EQ(K_CheckPlayersRespawnColliding(kart, other->x + c.dx, other->y + c.dy), c.free) << c.what;
		EXPECT_TRUE(K_CheckPlayersRespawnColliding(field[1], other->x, other->y)) << "its own kart never blocks";
		field[1]->spectator = saved.spectator;
		field[1]->playerstate = saved.playerstate;
		other->health = savedmo.health;
		other->flags = savedmo.flags;
	}
}

} // namespace

} // namespace unity_kart_k_zuda_position_test
