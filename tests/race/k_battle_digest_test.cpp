// Determinism of a battle: two karts with their orbiting bumpers driving
// through rooms with item spots, the spots' monitors and sphere boxes, the
// battle UFO's schedule and overtime from its warning to the barrier's close,
// for 1,200 tics of scripted driving. The barrier's particles are drawn for
// this machine's views alone, so the digest leaves them out. It must come out
// the same in every build type and with both compilers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "console/cvar_table.h"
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
	trace.Finish(AddBattleWorld, 0x6f5da4379a44a899ull);
}

} // namespace unity_race_k_battle_digest_test
