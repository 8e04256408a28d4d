// Determinism of movement: a thousand objects (sliders, grenades, pushables,
// fallers that feel the water, missiles), a dead player's object and a
// player riding a loop again and again move through 32 rooms, among them a
// slope, water, goo over lava, a sky ceiling, a crusher, a lift and the
// loop's room, for 700 tics of the level ticker. The digest of every
// object, the movers' planes, the level clock and the seeds must come out the
// same in every build type and with both compilers.
#include <gtest/gtest.h>

#include <vector>

#include "math/m_random.h"
#include "mobj_fixture.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/p_ceilng.h"
#include "world/p_slopes.h"
#include "support/engine_states.h"
#include "support/sim_units.h"

namespace unity_playsim_movement_digest_test
{

namespace
{

constexpr int32_t S_STAY = S_FIRSTFREESLOT + 400, S_BURST = S_STAY + 1;
constexpr mobjtype_t T_SLIDER = MT_FIRSTFREESLOT + 60, T_GRENADE = T_SLIDER + 1, T_PUSHABLE = T_SLIDER + 2,
					 T_FALLER = T_SLIDER + 3, T_MISSILE = T_SLIDER + 4;
constexpr mobjtype_t kKinds[5] = {T_SLIDER, T_GRENADE, T_PUSHABLE, T_FALLER, T_MISSILE};
constexpr int32_t kObjectRooms = 32, kControlRooms = 3, kLoopRoom = 9;

class MovementDigest : public MobjTest
{
protected:
	void SetUp() override
	{
		MobjTest::SetUp();
		using yrvo::fixtures::RoomSpec;
		// Rooms 0-5 hold the objects: a slope, water, goo over lava, a sky
		// ceiling, a crusher (tag 1) and a lift (tag 2); 6-8 are control
		// rooms; the plain rooms after them hold objects too.
		std::vector<RoomSpec> rooms{RoomSpec{.ceiling = 256}, RoomSpec{}, RoomSpec{}, RoomSpec{}, RoomSpec{.tag = 1},
			RoomSpec{.tag = 2, .ceiling = 160}, RoomSpec{.floor = 0, .ceiling = 48},
			RoomSpec{.floor = 40, .ceiling = 80}, RoomSpec{.floor = 0, .ceiling = 24}};
		rooms.resize(kControlRooms + kObjectRooms);
		rooms[kLoopRoom].ceiling = 256;
		LoadRooms(rooms);
		pslope_t *slope = P_AddSlope(0);
		P_ReconfigureViaVertexes(slope, {0, 0, 0}, {0, 128 * U, 0}, {128 * U, 0, 40 * U});
		sectors[0].f_slope = slope;
		AddFakeFloor(1, 6, FOF_EXISTS | FOF_SWIMMABLE);
		AddFakeFloor(2, 7, FOF_EXISTS | FOF_SWIMMABLE | FOF_GOOWATER);
		AddFakeFloor(2, 8, FOF_EXISTS | FOF_SWIMMABLE);
		sectors[8].damagetype = SD_LAVA;
		sectors[3].ceilingpic = skyflatnum;
		EV_DoRaiseAndCrushCeiling(1, 4 * U, 6 * U);
		EV_DoBounceFloor(2, true, 64 * U, 2 * U, 0, 4 * U, 0, 35);

		MakeState(S_STAY, -1, S_STAY);
		MakeState(S_BURST, 6, S_NULL);
		const uint32_t flags[5] = {MF_SLIDEME | MF_SHOOTABLE, MF_GRENADEBOUNCE, MF_SOLID | MF_PUSHABLE,
			MF_APPLYTERRAIN | MF_SHOOTABLE, MF_MISSILE | MF_NOGRAVITY};
		for (int i = 0; i < 5; i++)
		{
			mobjinfo_t &row = Info(Type(kKinds[i], flags[i]));
			row.spawnstate = S_STAY;
			row.deathstate = S_BURST;
			row.spawnhealth = 3;
			row.radius = (6 + 2 * i) * U;
			row.height = (12 + 4 * i) * U;
			row.mass = 100;
		}
	}

	static int32_t Random(int32_t n) { return P_RandomKey(kScript, n); }

	// One draw per statement: the order of a call's arguments is the compiler's choice.
	static void SpawnOne()
	{
		const int32_t pick = Random(kObjectRooms);
		const int32_t room = pick < 6 ? pick : pick + 3;
		const fixed16_t x = (room * 160 + 16) * U + Random(96 * U);
		const fixed16_t y = 16 * U + Random(96 * U);
		const mobjtype_t type = kKinds[Random(5)];
		const fixed16_t z = Random(100 * U);
		mobj_t *mo = P_SpawnMobj(x, y, z, type);
		if (P_MobjWasRemoved(mo))
			return;
		mo->momx = Random(24 * U) - 12 * U;
		mo->momy = Random(24 * U) - 12 * U;
		mo->momz = Random(8 * U) - 2 * U;
	}

	// Player 0's object in room 0, dead.
	static void DeadPlayer()
	{
		yrvo::test::JoinPlayer(0);
		mapthing_t start{};
		start.x = 40;
		start.y = 40;
		P_SpawnPlayer(0);
		P_MovePlayerToSpawn(0, &start);
		players[0].playerstate = PST_DEAD;
		players[0].mo->health = 0;
		players[0].mo->momx = 3 * U;
	}

	// Player 1 standing in the loop's room.
	static void Rider()
	{
		yrvo::test::JoinPlayer(1);
		mapthing_t start{};
		start.x = static_cast<int16_t>(kLoopRoom * 160 + 64);
		start.y = 64;
		P_SpawnPlayer(1);
		P_MovePlayerToSpawn(1, &start);
	}

	// The loop's entry (its endpoint objects are not in this map): a whole
	// turn of radius 48 round the room's middle, entered at speed 40 every
	// 50 tics the rider is not on it. True when it was entered.
	static bool EnterLoop()
	{
		player_t &rider = players[1];
		if (rider.loopstate.radius != 0 || leveltime % 50 != 0 || P_MobjWasRemoved(rider.mo))
			return false;
		looprecord_t &loop = rider.loopstate;
		loop = {};
		loop.radius = 48 * U;
		loop.max_revolution = U;
		loop.origin = {RoomX(kLoopRoom), kRoomY, 56 * U};
		loop.camera.enter_tic = leveltime;
		rider.speed = 40 * U;
		return true;
	}

	static void AddWorld(Digest &d)
	{
		AddObjects(d);
		for (int32_t s : {4, 5})
		{
			d.Record("sector", s);
			d.Add({{"floorheight", sectors[s].floorheight}, {"ceilingheight", sectors[s].ceilingheight}});
		}
		const looprecord_t &loop = players[1].loopstate;
		d.Record("player", 1);
		d.Add({{"loop radius", loop.radius}, {"loop revolution", loop.revolution}, {"speed", players[1].speed}});
	}
};

TEST_F(MovementDigest, AThousandObjectsMovingSevenHundredTicsGiveTheRecordedDigest)
{
	P_MapStart();
	for (int i = 0; i < 1000; i++)
		SpawnOne();
	DeadPlayer();
	Rider();
	P_MapEnd();
	int entries = 0, orbiting = 0;
	yrvo::test::DigestTrace trace;
	for (int tic = 0; tic < 700; tic++)
	{
		entries += EnterLoop();
		P_Ticker(true);
		trace.Tic(AddWorld);
		orbiting += players[1].loopstate.radius != 0;
	}
	EXPECT_GT(LiveObjects().size(), 100u);
	EXPECT_GT(entries, 1) << "the rider leaves the loop and comes back";
	EXPECT_GT(orbiting, 20) << "the rider spends tics on the loop";
	trace.Finish(AddWorld, 0xec05a85a5ec574f1ull);
}

} // namespace

} // namespace unity_playsim_movement_digest_test
