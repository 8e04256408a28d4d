// Determinism of collision: 300 objects (enemies that stop each other,
// pushables, springs and plain movers) tried along momenta drawn from a
// synchronised stream for 500 tics through a row of rooms with a ledge of
// exactly the step height up a slope, a higher floor that only a doubled
// step reaches, a room that refuses any climb, a room holding a turning
// polyobject and seven flat rooms. The digest of every object, the
// polyobject's place, the level clock and the seeds must come out the same
// in every build type and with both compilers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math/m_random.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "fixtures/polyobj_map.h"
#include "playsim_fixture.h"
#include "world/p_polyobj.h"
#include "world/p_polyobj_movers.h"
#include "world/p_setup.h"
#include "support/engine_states.h"
#include "support/sim_units.h"

namespace unity_playsim_collision_digest_test
{

namespace
{

constexpr int32_t S_STILL = S_FIRSTFREESLOT + 420, S_SPRUNG = S_STILL + 1;
constexpr mobjtype_t T_ENEMY = MT_FIRSTFREESLOT + 70, T_CRATE = T_ENEMY + 1, T_SPRING = T_ENEMY + 2,
					 T_PLAIN = T_ENEMY + 3, T_ANCHOR = T_ENEMY + 4, T_SPOT = T_ENEMY + 5;
constexpr mobjtype_t kKinds[4] = {T_ENEMY, T_CRATE, T_SPRING, T_PLAIN};
constexpr int kRooms = 12, kPolyRoom = 10;

class CollisionDigest : public PlaysimTest
{
protected:
	void SetUp() override
	{
		PlaysimTest::SetUp();
		// Room 0 flat at 0; room 1 a slope from 8 to 24 along x; room 2 at 60
		// with a doubled step; room 3 at 0 where nothing climbs; rooms 4 to 11
		// flat at 0, room 10 holding a polyobject 32 units square.
		row_ = yrvo::fixtures::MakeRoomRow(kRooms);
		const int polyx = kPolyRoom * 128 + 48;
		yrvo::fixtures::AddOutline(row_.map, kPolyRoom, kPolyRoom, yrvo::fixtures::SquareOutline(1, polyx, 48, 32));
		TextmapWriter &text = row_.map.text;
		text.Set("sector", 1, "heightfloor", "8");
		for (const auto &[key, value] : {std::pair{"floorplane_a", "-0.125"}, std::pair{"floorplane_b", "0"},
				 std::pair{"floorplane_c", "1"}, std::pair{"floorplane_d", "8"}})
			text.Set("sector", 1, key, value);
		text.Set("sector", 2, "heightfloor", "60");
		text.Set("sector", 2, "doublestepup", "true");
		text.Set("sector", 3, "nostepup", "true");
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(row_.map);

		MakeState(S_STILL, -1, S_STILL);
		MakeState(S_SPRUNG, 4, S_STILL);
		const uint32_t flags[4] = {MF_ENEMY | MF_SOLID | MF_SHOOTABLE, MF_SOLID | MF_PUSHABLE, MF_SOLID | MF_SPRING, 0};
		for (int i = 0; i < 4; i++)
		{
			mobjinfo_t &row = Info(kKinds[i]);
			row = {};
			row.spawnstate = S_STILL;
			row.raisestate = S_SPRUNG;
			row.spawnhealth = 1;
			row.radius = (8 + 4 * i) * U;
			row.height = 24 * U;
			row.flags = static_cast<int32_t>(flags[i]);
		}
		Info(T_SPRING).mass = 12 * U;
		Info(T_SPRING).damage = 6 * U;
		BuildPolyobject(polyx + 16, 64);
	}

	// The polyobject stays where it is drawn and turns 2 degrees a tic for
	// ever; its spot and anchor are gone before the objects come.
	void BuildPolyobject(int x, int y)
	{
		Info(T_ANCHOR) = {};
		Info(T_ANCHOR).doomednum = POLYOBJ_ANCHOR_DOOMEDNUM;
		Info(T_ANCHOR).flags = MF_NOBLOCKMAP | MF_NOCLIP;
		Info(T_SPOT) = Info(T_ANCHOR);
		Info(T_SPOT).doomednum = POLYOBJ_SPAWN_DOOMEDNUM;
		mobj_t *marks[2] = {P_SpawnMobj(x * U, y * U, 0, T_SPOT), P_SpawnMobj(x * U, y * U, 0, T_ANCHOR)};
		for (mobj_t *mo : marks)
			P_SetThingTID(mo, 1);
		Polyobj_InitLevel();
		for (mobj_t *mo : marks)
			P_RemoveMobj(mo);
		ASSERT_NE(Polyobj_GetForNum(1), nullptr);
		ASSERT_TRUE(EV_DoPolyObjRotate(1, 1, 16, 0, 0x4 | 0x1));
	}

	static int32_t Random(int32_t n) { return P_RandomKey(kScript, n); }

	static void SpawnOne()
	{
		const int32_t room = Random(kRooms);
		const fixed16_t x = (room * 128 + 20) * U + Random(88 * U);
		const fixed16_t y = 20 * U + Random(88 * U);
		const mobjtype_t type = kKinds[Random(4)];
		mobj_t *mo = P_SpawnMobj(x, y, ONFLOORZ, type);
		if (!P_MobjWasRemoved(mo))
			mo->angle = static_cast<binangle_t>(Random(INT32_MAX)) << 1;
	}

	// Every object tries its move of this tic; an eighth may drop off ledges.
	// Returns how many moves the polyobject's lines stopped.
	static int MoveAll()
	{
		int polyhits = 0;
		for (mobj_t *mo : LiveObjects())
		{
			if (P_MobjWasRemoved(mo))
				continue;
			mo->momx = Random(32 * U) - 16 * U;
			mo->momy = Random(32 * U) - 16 * U;
			const bool dropoff = Random(8) == 0;
			trymoveresult_t result{};
			if (!P_TryMove(mo, mo->x + mo->momx, mo->y + mo->momy, dropoff, &result) && result.line &&
				result.line->polyobj)
				polyhits++;
		}
		P_RunThinkerList(THINK_POLYOBJ);
		yrvo::test::AtLevelTime(leveltime + 1);
		return polyhits;
	}
};

TEST_F(CollisionDigest, ThreeHundredObjectsTriedFiveHundredTicsGiveTheRecordedDigest)
{
	P_MapStart();
	for (int i = 0; i < 300; i++)
		SpawnOne();
	const auto addWorld = [](Digest &d) {
		AddObjects(d);
		const polyobj_t *po = Polyobj_GetForNum(1);
		d.Record("polyobject", 1);
		d.Add({{"vertex 0 x", po->vertices[0]->x}, {"vertex 0 y", po->vertices[0]->y},
			{"vertex 2 x", po->vertices[2]->x}, {"vertex 2 y", po->vertices[2]->y}, {"angle", po->angle}});
	};
	yrvo::test::DigestTrace trace;
	int polyhits = 0;
	for (int tic = 0; tic < 500; tic++)
	{
		polyhits += MoveAll();
		trace.Tic(addWorld);
	}
	P_MapEnd();
	EXPECT_GT(polyhits, 0) << "objects meet the polyobject's walls";
	EXPECT_EQ(LiveObjects().size(), 300u);
	trace.Finish(addWorld, 0x27195f403723df07ull);
}

} // namespace

} // namespace unity_playsim_collision_digest_test
