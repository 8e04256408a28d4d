// Determinism of spawning, removal, floors and gravity: objects rain into
// four rooms (a sloped one, water, goo over lava, a gravity-flipping slab)
// from the synchronised streams, fall, float and land for 300 tics while
// others are removed. The digest of every object, the level clock and the
// seeds must come out the same in every build type and with both compilers.
#include <gtest/gtest.h>

#include <vector>

#include "math/m_random.h"
#include "mobj_fixture.h"
#include "playsim/p_map.h"
#include "playsim/p_tick.h"
#include "world/p_slopes.h"
#include "support/sim_units.h"

namespace unity_playsim_gravity_digest_test
{

namespace
{

constexpr mobjtype_t kTypes[3] = {MT_FIRSTFREESLOT + 20, MT_FIRSTFREESLOT + 21, MT_FIRSTFREESLOT + 22};

class GravityDigest : public MobjTest
{
protected:
	void SetUp() override
	{
		MobjTest::SetUp();
		using yrvo::fixtures::RoomSpec;
		// Rooms 0-3 hold the objects; 4-7 are control rooms.
		LoadRooms({RoomSpec{}, RoomSpec{}, RoomSpec{}, RoomSpec{.ceiling = 256}, RoomSpec{.floor = 0, .ceiling = 48},
			RoomSpec{.floor = 40, .ceiling = 80}, RoomSpec{.floor = 0, .ceiling = 24},
			RoomSpec{.floor = 96, .ceiling = 200}});
		pslope_t *slope = P_AddSlope(0);
		P_ReconfigureViaVertexes(slope, {0, 0, 0}, {0, 128 * FRACUNIT, 0}, {128 * FRACUNIT, 0, 32 * FRACUNIT});
		sectors[0].f_slope = slope;
		AddFakeFloor(1, 4, FOF_EXISTS | FOF_SWIMMABLE);
		AddFakeFloor(2, 5, FOF_EXISTS | FOF_SWIMMABLE | FOF_GOOWATER);
		AddFakeFloor(2, 6, FOF_EXISTS | FOF_SWIMMABLE);
		sectors[6].damagetype = SD_LAVA;
		AddFakeFloor(3, 7, FOF_EXISTS);
		sectors[7].gravity = -FRACUNIT;
		sectors[7].specialflags = MSF_GRAVITYFLIP;
		for (int32_t i = 0; i < 3; i++)
		{
			Type(kTypes[i], i == 2 ? uint32_t{MF_SLOPE} : 0u);
			Info(kTypes[i]).height = (16 + 8 * i) * FRACUNIT;
			Info(kTypes[i]).spawnhealth = 5 + i;
		}
	}

	static int32_t Random(int32_t n) { return P_RandomKey(kScript, n); }

	static std::vector<mobj_t *> Live() { return LiveObjects(); }

	void SpawnOne()
	{
		const std::size_t room = static_cast<std::size_t>(Random(4));
		const fixed16_t x = static_cast<fixed16_t>(room * 160 + 20) * FRACUNIT + Random(88 * FRACUNIT);
		const fixed16_t y = 20 * FRACUNIT + Random(88 * FRACUNIT);
		// One draw per statement: the order of a call's arguments is the compiler's choice.
		const mobjtype_t type = kTypes[Random(3)];
		const fixed16_t z = Random(100 * FRACUNIT);
		mobj_t *mo = P_SpawnMobj(x, y, z, type);
		if (mo)
			mo->momz = Random(4 * FRACUNIT) - 2 * FRACUNIT;
	}

	// The water flags from the swimmable 3D floors around the object's middle.
	static void CheckWater(mobj_t *mo)
	{
		mo->eflags &= ~(MFE_UNDERWATER | MFE_GOOWATER | MFE_TOUCHWATER);
		const fixed16_t middle = mo->z + mo->height / 2;
		for (const ffloor_t *rover = mo->subsector->sector->ffloors; rover; rover = rover->next)
		{
			if (!(rover->fofflags & FOF_SWIMMABLE) || middle > P_GetFFloorTopZAt(rover, mo->x, mo->y) ||
				middle < P_GetFFloorBottomZAt(rover, mo->x, mo->y))
				continue;
			mo->eflags |= MFE_UNDERWATER | MFE_TOUCHWATER;
			if (rover->fofflags & FOF_GOOWATER)
				mo->eflags |= MFE_GOOWATER;
		}
	}

	// Floors, water, gravity and the vertical move of one object.
	static void Fall(mobj_t *mo)
	{
		const sector_t *sector = mo->subsector->sector;
		mo->floorz = P_MobjFloorZ(mo, sector, nullptr, mo->x, mo->y, nullptr, false, false);
		mo->ceilingz = P_MobjCeilingZ(mo, sector, nullptr, mo->x, mo->y, nullptr, true, false);
		P_AdjustMobjFloorZ_FFloors(mo, sector, 0);
		CheckWater(mo);
		P_CheckGravity(mo, true);
		mo->z = FixedWrapAdd(mo->z, mo->momz);
		if (mo->z <= mo->floorz)
		{
			mo->z = mo->floorz;
			mo->momz = 0;
			P_SetPitchRollFromSlope(mo, sector->f_slope);
		}
		if (mo->z + mo->height > mo->ceilingz)
		{
			mo->z = mo->ceilingz - mo->height;
			mo->momz = 0;
		}
	}

	void Run(int tics, yrvo::test::DigestTrace &trace)
	{
		for (int i = 0; i < 120; i++)
			SpawnOne();
		for (int tic = 0; tic < tics; tic++)
		{
			std::vector<mobj_t *> live = Live();
			for (int op = Random(3); op > 0 && !live.empty(); op--)
				P_RemoveMobj(live[static_cast<std::size_t>(Random(static_cast<int32_t>(live.size())))]);
			for (int spawn = Random(3); spawn > 0; spawn--)
				SpawnOne();
			for (mobj_t *mo : Live())
				Fall(mo);
			P_Ticker(true);
			trace.Tic(AddFalling);
		}
	}

	static void AddFalling(yrvo::test::Digest &d)
	{
		int32_t n = 0;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			const mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			d.Record("object", n++, mo);
			d.Add({{"thinking", th->function == P_MobjThinker}, {"type", mo->type}, {"x", mo->x}, {"y", mo->y},
				{"z", mo->z}, {"momz", mo->momz}, {"floorz", mo->floorz}, {"ceilingz", mo->ceilingz},
				{"health", mo->health}, {"scale", mo->scale}, {"height", mo->height}, {"eflags", mo->eflags},
				{"pitch", mo->pitch}, {"roll", mo->roll}, {"flags", mo->flags}, {"flags2", mo->flags2}});
		}
		d.Record("level");
		d.Add("leveltime", leveltime);
		yrvo::digest::AddSeeds(d);
	}
};

TEST_F(GravityDigest, ThreeHundredTicsOfFallingGiveTheRecordedDigest)
{
	yrvo::test::DigestTrace trace;
	Run(300, trace);
	const std::vector<mobj_t *> live = Live();
	EXPECT_GT(live.size(), 80u);
	int flipped = 0, floating = 0;
	for (const mobj_t *mo : live)
	{
		flipped += (mo->eflags & MFE_VERTICALFLIP) != 0;
		floating += (mo->eflags & MFE_GOOWATER) != 0;
	}
	EXPECT_GT(flipped, 0) << "the flipping slab turned some over";
	EXPECT_GT(floating, 0) << "some float in the goo";
	trace.Finish(AddFalling, 0x6e2128814de639e8ull);
}

} // namespace

} // namespace unity_playsim_gravity_digest_test
