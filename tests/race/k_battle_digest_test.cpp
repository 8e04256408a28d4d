// Determinism of battles. Two karts with their orbiting bumpers driving
// through rooms with item spots, the spots' monitors and sphere boxes, the
// battle UFO's schedule and overtime from its warning to the barrier's close,
// for 1,200 tics of scripted driving; and four karts whipping, guarding and
// hunted by a Super Pippit swarm among monitors and UFOs. The barrier's particles are drawn for
// this machine's views alone, so the digest leaves them out. It must come out
// the same in every build type and with both compilers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "console/cvar_table.h"
#include "objects/k_objects.h"
#include "race/k_powerup.h"
#include "playsim/p_map.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "playsim/player_fixture.h"
#include "worlddigest/world_digest.h"
#include "race/k_battle.h"
#include "state/g_state.h"
#include "support/digest_trace.h"
#include "support/scoped_value.h"
#include "world/p_specials.h"

namespace unity_race_k_battle_digest_test
{

bool Shared(const mobj_t *mo)
{
	return mo->type != MT_OVERTIME_PARTICLE;
}

// The world's digest without the objects of the local views.
void AddBattleWorld(yrvo::test::Digest &d)
{
	std::map<const mobj_t *, int32_t> position;
	int32_t n = 0;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		if (Shared(reinterpret_cast<mobj_t *>(th)))
			position[reinterpret_cast<mobj_t *>(th)] = n++;
	const auto at = [&](const mobj_t *mo) {
		const auto found = position.find(mo);
		return found == position.end() ? 0xFFFFFFFFu : static_cast<uint32_t>(found->second);
	};
	n = 0;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		const mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		if (!Shared(mo))
			continue;
		d.Record("object", n++, mo);
		d.Add({{"thinking", th->function == P_MobjThinker}, {"type", mo->type}, {"x", mo->x}, {"y", mo->y},
			{"z", mo->z}, {"momx", mo->momx}, {"momy", mo->momy}, {"momz", mo->momz}, {"tics", mo->tics},
			{"health", mo->health}, {"scale", mo->scale}, {"angle", mo->angle}, {"frame", mo->frame},
			{"flags", mo->flags}, {"flags2", mo->flags2}, {"state", yrvo::digest::StateNumber(mo)},
			{"threshold", mo->threshold}, {"extravalue1", mo->extravalue1}, {"extravalue2", mo->extravalue2},
			{"target", at(mo->target)}, {"tracer", at(mo->tracer)}});
	}
	d.Record("battle");
	d.Add({{"overtime", battleovertime.enabled}, {"radius", battleovertime.radius}, {"start", battleovertime.start},
		{"ufo due", g_battleufo.nexttic}, {"emerald win", g_emeraldWin}});
	d.Record("level");
	d.Add("leveltime", leveltime);
	yrvo::digest::AddSeeds(d);
}

class BattleDigest : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(4);
		karts[0] = AddPlayer(0, 64, 48);
		karts[1] = AddPlayer(1, 320, 96, 180);
		for (int x : {96, 224, 352, 480})
			P_SpawnMobj(x * FRACUNIT, 100 * FRACUNIT, 0, MT_PAPERITEMSPOT);
	}
	yrvo::test::Scoped<uint32_t> rules{gametyperules,
		GTR_BUMPERS | GTR_SPHERES | GTR_PAPERITEMS | GTR_POWERSTONES | GTR_POINTLIMIT | GTR_OVERTIME};
	yrvo::test::Scoped<int32_t> barrier{cv_barriertime.value, 10};
	player_t *karts[2] = {};
};

TEST_F(BattleDigest, BumpersSpawnersAndOvertimeFor1200TicsGiveTheRecordedDigest)
{
	starttime = 35;
	K_BattleInit(false);
	yrvo::test::DigestTrace trace;
	std::size_t monitors = 0, boxes = 0, bumpers = 0;
	for (int tic = 0; tic < 1200; tic++)
	{
		for (int32_t n = 0; n < 2; n++)
		{
			const int16_t turning = static_cast<int16_t>(((tic / 70 + n) % 3 - 1) * 300);
			karts[n]->cmd = Command((tic / 50) % 5 == 4 ? BT_BRAKE : BT_ACCELERATE, turning);
		}
		if (tic == 300)
		{
			battleovertime.enabled = 1;
			battleovertime.x = 256 * FRACUNIT;
			battleovertime.y = 64 * FRACUNIT;
			battleovertime.radius = battleovertime.initial_radius = 1024 * mapobjectscale;
		}
		RunTic({karts[0], karts[1]});
		monitors = std::max(monitors, OfType(MT_MONITOR).size());
		boxes = std::max(boxes, OfType(MT_SPHEREBOX).size());
		bumpers = std::max(bumpers, OfType(MT_BATTLEBUMPER).size());
		trace.Tic(AddBattleWorld);
	}
	EXPECT_GE(battleovertime.enabled, 350) << "the barrier closed";
	EXPECT_GT(monitors, 0u);
	EXPECT_GT(boxes, 0u);
	EXPECT_GT(bumpers, 0u);
	trace.Finish(AddBattleWorld, 0x8d1121b7ebc6d3afull);
}

// Four karts over eight rooms with item spots and the UFO's spawners of IDs 2, 5 and 9 for 2,100 tics: they drive
// and turn by turns, whip every few seconds and guard between; the first gets a Super Pippit swarm that hunts the
// others, monitors come and break, the UFOs visit the spawners in ID order and break into power-ups.
class BattleObjectsDigest : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(8);
		for (int32_t n = 0; n < 4; n++)
			karts[n] = AddPlayer(n, 96 + 256 * n, 40 + 48 * (n % 2), static_cast<int16_t>(n % 2 ? 180 : 0));
		for (int x = 64; x < 1024; x += 128)
			for (int y : {32, 96})
				P_SpawnMobj(x * FRACUNIT, y * FRACUNIT, 0, MT_PAPERITEMSPOT);
		for (const auto &[x, id] : {std::pair{200, 5}, std::pair{520, 9}, std::pair{840, 2}})
		{
			mobj_t *spawner = P_SpawnMobj(x * FRACUNIT, 64 * FRACUNIT, 0, MT_BATTLEUFO_SPAWNER);
			spawner->args[0] = id;
			Obj_LinkBattleUFOSpawner(spawner);
		}
	}
	// Accelerating and turning by turns; the whip charged for 30 tics and let go every 160; a guard now and then.
	static ticcmd_t Script(int tic, int32_t n)
	{
		const int phase = (tic + 40 * n) % 160;
		uint16_t buttons = BT_ACCELERATE;
		if (phase >= 100 && phase < 130)
			buttons |= BT_ATTACK;
		if (phase >= 140 && phase < 150)
			buttons |= BT_BRAKE;
		const int16_t turning = static_cast<int16_t>(((tic / 60 + n) % 3 - 1) * 400);
		return Command(buttons, turning);
	}
	yrvo::test::Scoped<uint32_t> rules{gametyperules,
		GTR_BUMPERS | GTR_SPHERES | GTR_PAPERITEMS | GTR_POWERSTONES | GTR_POINTLIMIT};
	player_t *karts[4] = {};
};

TEST_F(BattleObjectsDigest, FourKartsWithMonitorsUFOsAndASwarmFor2100TicsGiveTheRecordedDigest)
{
	starttime = 35;
	K_BattleInit(false);
	yrvo::test::DigestTrace trace;
	std::size_t monitors = 0, ufos = 0, birds = 0, swarms = 0, whips = 0;
	for (int tic = 0; tic < 2100; tic++)
	{
		for (int32_t n = 0; n < 4; n++)
		{
			karts[n]->cmd = Script(tic, n);
			karts[n]->spheres = 20;
		}
		if (tic == 100)
		{
			P_MapStart();
			K_GivePowerUp(karts[0], POWERUP_SUPERPIPPIT, 1400);
			P_MapEnd();
		}
		RunTic({karts[0], karts[1], karts[2], karts[3]});
		monitors = std::max(monitors, OfType(MT_MONITOR).size());
		ufos = std::max(ufos, OfType(MT_BATTLEUFO).size());
		birds = std::max(birds, OfType(MT_SUPER_PIPPIT).size());
		swarms = std::max(swarms, OfType(MT_SUPER_PIPPIT_CONTROLLER).size());
		whips = std::max(whips, OfType(MT_INSTAWHIP).size());
		trace.Tic(AddBattleWorld);
	}
	EXPECT_GT(monitors, 0u);
	EXPECT_GT(ufos, 0u);
	EXPECT_GE(swarms, 1u);
	EXPECT_EQ(birds, 4u * swarms) << "four birds a swarm (a monitor may give a kart a second one)";
	EXPECT_GT(whips, 0u);
	trace.Finish(AddBattleWorld, 0x9dc3ca0bc618b4a8ull);
}

} // namespace unity_race_k_battle_digest_test
