// Determinism of the course gimmicks: eight scripted karts race the base
// data's first track with its item boxes, rings, sneaker panel and dash ring,
// and with a rainbow ring, an air booster, trick balloons, a panel spawner, a
// vertical loop, crates (a stack and a didud one), an ice block, an ark
// arrow, a rider board's node, a rocket, a bungee, a pulley, both kinds of
// see-saw, a hover pad, a ring vacuum, a waterfall's spray, a ball switch, a
// turbine, a fountain, a vovaruv, a faucet, rain, freeze vents and a nozzle,
// three cloud clusters, a bulb, an audience of two followers, a rolling ball
// spawner and a fuel canister emitter added, for 3,500 tics; a frozen kart's
// driver mashes accelerate. The world's digest is the recorded one.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <deque>

#include "info/info_followers.h"
#include "kart/k_follower.h"
#include "objects/k_objects.h"
#include "playsim/p_mapthing.h"
#include "playsim/track_fixture.h"
#include "race/k_waypoint.h"
#include "support/digest_trace.h"

namespace unity_objects_k_obj_gimmicks_digest_test
{

class GimmickTrack : public Track
{
protected:
	// A map thing of the editor number placed as the level would (kept for the objects' spawn points).
	mobj_t *Thing(uint16_t type, int x, int y, int16_t angle, std::initializer_list<int32_t> args = {},
		char *names = nullptr)
	{
		mapthing_t &thing = things_.emplace_back();
		thing.stringargs[0] = names;
		thing.x = static_cast<int16_t>(x);
		thing.y = static_cast<int16_t>(y);
		thing.angle = angle;
		thing.type = type;
		thing.scale = FRACUNIT;
		int32_t i = 0;
		for (int32_t arg : args)
			thing.args[i++] = arg;
		return P_SpawnMapThing(&thing);
	}
	// A loop on the north straight, entered going west: its centre, then an entry and an exit row of endpoints.
	void Loop()
	{
		mobj_t *center = P_SpawnMobj(1152 * FRACUNIT, 1664 * FRACUNIT, 128 * FRACUNIT, MT_LOOPCENTERPOINT);
		center->args[1] = 360;
		Obj_InitLoopCenter(center);
		for (const uint8_t side : {0, 1})
		{
			const int x = side ? 1088 : 1216;
			mobj_t *anchor = P_SpawnMobj(x * FRACUNIT, (1664 + 32 * side) * FRACUNIT, 0, MT_LOOPCENTERPOINT);
			Obj_LinkLoopAnchor(anchor, center, side);
			for (int y = 1344; y <= 1984; y += 64)
			{
				mobj_t *endpoint = P_SpawnMobj(x * FRACUNIT, y * FRACUNIT, 0, MT_LOOPENDPOINT);
				endpoint->angle = ANGLE_180;
				Obj_InitLoopEndpoint(endpoint, anchor);
			}
		}
	}

	// Two followers for the audience, standing in states that hold.
	static void Followers()
	{
		K_ResetFollowers();
		for (const char *name : {"Watcher", "Floater"})
		{
			followerdef_t &def = followers[numfollowers++];
			def = {};
			std::snprintf(def.name, sizeof def.name, "%s", name);
			def.scale = FRACUNIT / 2;
			def.bobamp = numfollowers == 2 ? 8 * FRACUNIT : 0;
			def.bobspeed = 70;
			def.defaultcolor = 5;
			def.idlestate = S_RING;
			def.followstate = S_FLINGRING;
		}
	}
	void TearDown() override
	{
		K_ResetFollowers();
		Track::TearDown();
	}

	std::deque<mapthing_t> things_;
	char audience_[32] = "Watcher,Floater Nobody";
};

TEST_F(GimmickTrack, EightKartsRaceThroughEveryGimmickAndGiveTheRecordedDigest)
{
	P_MapStart(); // as the level start spawns its things
	for (std::size_t i = 0; i < nummapthings; i++)
		P_SpawnMapThing(&mapthings[i]);
	ASSERT_TRUE(K_SetupWaypointList());
	Thing(401, 384, 1152, 270);      // a rainbow dash ring on the west straight
	Thing(404, 1664, 960, 90);       // an air booster on the east straight
	Thing(403, 384, 768, 270, {70}); // a panel spawner further down
	Thing(415, 1000, 600, 0, {7});   // an ark arrow by the island
	Thing(314, 640, 1600, 0);        // a crate with another on it
	Thing(314, 640, 1600, 0)->z += 128 * FRACUNIT;
	Thing(314, 384, 300, 0, {1});                                // a didud crate at the last corner
	Thing(418, 1800, 1500, 0);                                   // an ice block
	Thing(440, 1000, 1664, 180);                                 // a rider board's node on the north straight
	Thing(441, 1400, 1664, 180);                                 // a rocket before it
	Thing(442, 800, 1640, 180);                                  // a bungee after it
	Thing(443, 640, 1700, 48);                                   // a pulley with a 48-unit rope
	Thing(444, 384, 900, 270);                                   // a two-armed see-saw on the west straight
	Thing(445, 1664, 1200, 90);                                  // a one-armed see-saw on the east straight
	Thing(446, 1664, 1450, 0);                                   // a hover pad after it
	Thing(447, 384, 700, 0);                                     // a ring vacuum on the west straight
	Thing(448, 1000, 1000, 12);                                  // a waterfall's spray on the island
	Thing(449, 384, 500, 0);                                     // a ball switch on the west straight
	Thing(3400, 1664, 1050, 90, {0, 0, 64, 64, 40, 60, 48, 96}); // a small turbine on the east straight
	Thing(450, 1000, 1000, 0);                                   // a fountain on the island
	Thing(451, 1100, 1000, 0);                                   // a vovaruv over it
	Thing(452, 1000, 900, 0);                                    // a faucet
	Thing(453, 1000, 1100, 0);                                   // rain
	Thing(405, 1664, 800, 70, {0, 1});                           // a timed freeze vent with strong dust
	Thing(406, 1720, 1120, 180);                                 // a freeze nozzle blowing across the straight
	Thing(454, 1500, 384, 0);                                    // clouds on the south straight
	Thing(455, 1000, 1250, 0);                                   // more on the island
	Thing(456, 384, 1350, 90);                                   // and on the west straight
	Thing(457, 1664, 560, 0);                                    // a bulb at the east straight's start
	Thing(458, 900, 1000, 0);                                    // a rolling ball spawner on the island
	Thing(416, 1200, 384, 0, {70, 0});                           // a fuel canister emitter on the south straight
	Followers();
	Thing(529, 1100, 1100, 0, {0, 0, 0, 1}, audience_); // a figure watching the karts
	P_SpawnMobj(1664 * FRACUNIT, 1350 * FRACUNIT, 0, MT_TRICKBALLOON_RED);
	P_SpawnMobj(800 * FRACUNIT, 1700 * FRACUNIT, 0, MT_TRICKBALLOON_YELLOW);
	Loop();
	P_MapEnd();

	std::array<player_t *, 8> karts{};
	std::array<std::size_t, 8> corners{};
	for (int32_t n = 0; n < 8; n++)
	{
		karts[n] = Start(n);
		ASSERT_NE(karts[n], nullptr);
		karts[n]->kartspeed = static_cast<uint8_t>(1 + n);
		karts[n]->kartweight = static_cast<uint8_t>(9 - n);
	}
	yrvo::test::DigestTrace trace;
	std::array<bool, 8> launched{}, looped{}, carried{}, frozen{};
	for (int tic = 0; tic < 3500; tic++)
	{
		for (int32_t n = 0; n < 8; n++)
		{
			player_t *kart = karts[n];
			if (!kart->mo)
				continue;
			if (ReachedCorner(kart->mo, corners[n] % 4))
				corners[n]++;
			const bool mash = kart->icefrozen && (tic & 1);
			Steer(kart, mash ? 0 : BT_ACCELERATE, TurnToCorner(kart->mo, corners[n] % 4));
			launched[n] = launched[n] || kart->dashringpushtics > 0;
			looped[n] = looped[n] || kart->loopstate.radius != 0;
			carried[n] = carried[n] || kart->rideroid || kart->rdnodepull || kart->dlzrocket || kart->seasaw ||
				(kart->mo->tracer && kart->mo->tracer->type == MT_WATERPALACETURBINE) || kart->tulip || kart->cloud;
			frozen[n] = frozen[n] || kart->icefrozen;
		}
		RunTic({});
		trace.Tic(yrvo::digest::AddWorld);
	}
	int flung = 0, circled = 0, rode = 0, iced = 0;
	for (int32_t n = 0; n < 8; n++)
	{
		flung += launched[n];
		circled += looped[n];
		rode += carried[n];
		iced += frozen[n];
	}
	std::printf("gimmick track: %d flung, %d looped, %d carried, %d frozen\n", flung, circled, rode, iced);
	EXPECT_GT(flung, 0) << "a ring or the booster flung a kart";
	EXPECT_GT(circled, 0) << "a kart rode the loop";
	EXPECT_GT(rode, 0) << "a board, the rocket, a see-saw, the turbine, a cloud or the bulb carried a kart";
	EXPECT_GT(iced, 0) << "freezing dust caught a kart";
	trace.Finish(yrvo::digest::AddWorld, 0x91cd87c65e11e3f0ull);
}

} // namespace unity_objects_k_obj_gimmicks_digest_test
