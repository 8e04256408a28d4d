// The object layer's determinism: a few hundred objects on a fixture map,
// driven for 500 tics by scripted spawns, removals, state changes, relinks,
// references and ID changes drawn from the synchronised random streams. The
// digest of every object in list order, the level clock and the 29 gameplay
// seeds must come out the same in every build type and with both compilers.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <vector>

#include "math/m_random.h"
#include "objects/p_enemy.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_tick.h"
#include "playsim_fixture.h"
#include "support/digest_trace.h"
#include "worlddigest/world_digest.h"
#include "support/sim_units.h"

namespace unity_playsim_digest_test
{

namespace
{

constexpr int32_t S_WAIT = S_FIRSTFREESLOT + 100, S_BUMP = S_WAIT + 1, S_SHIMMER = S_WAIT + 2, S_CULL = S_WAIT + 3,
				  S_NUDGE = S_WAIT + 4, S_PULSE = S_WAIT + 5;
constexpr mobjtype_t kTypes[3] = {MT_FIRSTFREESLOT + 10, MT_FIRSTFREESLOT + 11, MT_FIRSTFREESLOT + 12};

void A_Bump(mobj_t *mo)
{
	mo->health += var1;
}
void A_Cull(mobj_t *mo)
{
	if (mo->health % 61 == 0)
		P_RemoveMobj(mo);
}
// Sets the target's state: a nested call of the setter.
void A_Nudge(mobj_t *mo)
{
	if (!P_MobjWasRemoved(mo->target))
		P_SetMobjState(mo->target, S_WAIT);
}

class Determinism : public PlaysimTest
{
protected:
	void SetUp() override
	{
		PlaysimTest::SetUp();
		MakeState(S_WAIT, 3, S_BUMP);
		MakeState(S_BUMP, 0, S_SHIMMER, A_Bump);
		State(S_BUMP).var1 = 3;
		MakeState(S_SHIMMER, 5, S_CULL);
		State(S_SHIMMER).frame = FF_ANIMATE | FF_RANDOMANIM;
		State(S_SHIMMER).var1 = 3;
		State(S_SHIMMER).var2 = 4;
		MakeState(S_CULL, 2, S_NUDGE, A_Cull);
		MakeState(S_NUDGE, 0, S_PULSE, A_Nudge);
		MakeState(S_PULSE, 4, S_WAIT);
		State(S_PULSE).frame = FF_ANIMATE | FF_GLOBALANIM;
		State(S_PULSE).var1 = 2;
		State(S_PULSE).var2 = 3;
		for (int32_t i = 0; i < 3; i++)
		{
			Info(kTypes[i]).radius = (8 + 8 * i) * FRACUNIT;
			Info(kTypes[i]).height = 32 * FRACUNIT;
			Info(kTypes[i]).spawnhealth = 10 + i;
		}
		LoadRow(4);
	}

	static int32_t Random(int32_t n) { return P_RandomKey(kScript, n); }

	static std::vector<mobj_t *> Live() { return LiveObjects(); }

	void SpawnOne()
	{
		const fixed16_t x = (8 + Random(496)) * FRACUNIT + Random(FRACUNIT);
		const fixed16_t y = (8 + Random(112)) * FRACUNIT + Random(FRACUNIT);
		mobj_t *mo = P_SpawnMobj(x, y, 0, kTypes[Random(3)]);
		mo->angle = static_cast<binangle_t>(Random(INT32_MAX)) << 1;
		mo->momx = Random(4 * FRACUNIT) - 2 * FRACUNIT;
		mo->momy = Random(4 * FRACUNIT) - 2 * FRACUNIT;
		P_SetMobjState(mo, S_WAIT + Random(6));
	}

	// One scripted operation on a random live object.
	void Operate(std::vector<mobj_t *> &live)
	{
		if (live.empty())
			return;
		mobj_t *mo = live[static_cast<std::size_t>(Random(static_cast<int32_t>(live.size())))];
		if (P_MobjWasRemoved(mo))
			return;
		switch (Random(8))
		{
		case 0: P_RemoveMobj(mo); break;
		case 1: P_SetMobjState(mo, S_WAIT + Random(6)); break;
		case 2: P_SetThingTID(mo, static_cast<int16_t>(Random(300) - 20)); break;
		case 3:
			P_SetTarget2(&mo->target, live[static_cast<std::size_t>(Random(static_cast<int32_t>(live.size())))]);
			break;
		case 4:
		case 6: P_SetTarget2(&mo->tracer, P_FindMobjFromTID(static_cast<int16_t>(Random(280)), nullptr, mo)); break;
		default: P_SetMobjStateNF(mo, S_WAIT + Random(6)); break;
		}
	}

	// Moves each live object by its momentum (bounced back into the rooms),
	// counts its state down and drops references to removed objects.
	static void RunObjects()
	{
		for (mobj_t *mo : Live())
		{
			if (P_MobjWasRemoved(mo))
				continue;
			for (mobj_t **slot : {&mo->target, &mo->tracer})
				if (*slot && P_MobjWasRemoved(*slot))
					P_SetTarget2(slot, static_cast<mobj_t *>(nullptr));
			fixed16_t x = FixedWrapAdd(mo->x, mo->momx), y = FixedWrapAdd(mo->y, mo->momy);
			if (x < mo->radius || x > 512 * FRACUNIT - mo->radius)
			{
				mo->momx = -mo->momx;
				x = mo->x;
			}
			if (y < mo->radius || y > 128 * FRACUNIT - mo->radius)
			{
				mo->momy = -mo->momy;
				y = mo->y;
			}
			P_TryMove(mo, x, y, true, nullptr);
			if (mo->tics > 0 && --mo->tics == 0)
				P_SetMobjState(mo, mo->state->nextstate);
		}
	}

	void Run(int tics, yrvo::test::DigestTrace &trace)
	{
		P_MapStart();
		for (int i = 0; i < 300; i++)
			SpawnOne();
		P_MapEnd();
		for (int tic = 0; tic < tics; tic++)
		{
			P_MapStart();
			std::vector<mobj_t *> live = Live();
			for (int op = 0; op < 6; op++)
				Operate(live);
			for (int spawn = Random(4); spawn > 0; spawn--)
				SpawnOne();
			RunObjects();
			P_MapEnd();
			P_Ticker(true);
			trace.Tic(yrvo::digest::AddWorld);
		}
	}
};

TEST_F(Determinism, FiveHundredScriptedTicsGiveTheRecordedDigest)
{
	yrvo::test::DigestTrace trace;
	Run(500, trace);
	EXPECT_GT(Live().size(), 200u);
	trace.Finish(yrvo::digest::AddWorld, 0x97d331a25a1bd465ull);
}

} // namespace

} // namespace unity_playsim_digest_test
