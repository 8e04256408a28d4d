// The object thinker's determinism: a thousand objects of many kinds (fuses,
// animations, pushables, rings, scenery, overlays, missiles, shrinking and
// hit-lagged objects) thinking for a thousand tics through the level ticker.
// The digest of every object in list order, the clock and the gameplay seeds
// must come out the same in every build type and with both compilers.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "math/m_random.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim_fixture.h"

namespace
{

constexpr randclass_t kScript = PR_UNDEFINED;
constexpr fixed16_t U = FRACUNIT;
constexpr int32_t S_IDLE = S_FIRSTFREESLOT + 300, S_SPIN = S_IDLE + 1, S_SPIN2 = S_IDLE + 2, S_POP = S_IDLE + 3,
				  S_BACK = S_IDLE + 4;
constexpr mobjtype_t T_FUSED = MT_FIRSTFREESLOT + 40, T_ANIM = T_FUSED + 1, T_PUSH = T_FUSED + 2,
					 T_SCENERY = T_FUSED + 3, T_MISSILE = T_FUSED + 4;

class ThinkDigest : public PlaysimTest
{
protected:
	void SetUp() override
	{
		PlaysimTest::SetUp();
		MakeState(S_IDLE, 7, S_SPIN);
		MakeState(S_SPIN, 9, S_SPIN2);
		State(S_SPIN).frame = 1 | FF_ANIMATE;
		State(S_SPIN).var1 = 3;
		State(S_SPIN).var2 = 2;
		MakeState(S_SPIN2, -1, S_IDLE);
		State(S_SPIN2).frame = 6 | FF_ANIMATE | FF_REVERSEANIM;
		State(S_SPIN2).var1 = 4;
		State(S_SPIN2).var2 = 3;
		MakeState(S_POP, 4, S_BACK);
		MakeState(S_BACK, 5, S_IDLE);
		Row(T_FUSED, S_IDLE, 0).xdeathstate = S_POP;
		Row(T_ANIM, S_SPIN, 0);
		Row(T_PUSH, S_IDLE, MF_PUSHABLE | MF_SOLID);
		Row(T_SCENERY, S_SPIN, MF_SCENERY | MF_NOGRAVITY);
		Row(T_MISSILE, S_IDLE, MF_MISSILE | MF_NOGRAVITY);
		Row(MT_RING, S_SPIN, MF_NOGRAVITY);
		Row(MT_OVERLAY, S_SPIN, MF_SCENERY | MF_NOGRAVITY | MF_NOBLOCKMAP);
		Row(MT_SIGNSPARKLE, S_POP, MF_SCENERY);
		LoadGrid(8, 4);
	}

	mobjinfo_t &Row(mobjtype_t type, int32_t state, uint32_t flags)
	{
		mobjinfo_t &row = Info(type);
		row = {};
		row.spawnstate = state;
		row.spawnhealth = 5;
		row.radius = 12 * U;
		row.height = 24 * U;
		row.flags = static_cast<int32_t>(flags);
		return row;
	}

	static int32_t Random(int32_t n) { return P_RandomKey(kScript, n); }

	// Inside one of the grid's rooms (128 units, 160 apart).
	static mobj_t *SpawnSomewhere(mobjtype_t type)
	{
		const fixed16_t x = (Random(8) * 160 + 16 + Random(96)) * U + Random(U);
		const fixed16_t y = (Random(4) * 160 + 16 + Random(96)) * U + Random(U);
		return P_SpawnMobj(x, y, Random(32) * U, type);
	}

	void Populate()
	{
		mobj_t *last = nullptr;
		const mobjtype_t kinds[] = {T_FUSED, T_ANIM, T_PUSH, T_SCENERY, T_MISSILE, MT_RING, MT_OVERLAY};
		for (int i = 0; i < 1000; i++)
		{
			const mobjtype_t type = kinds[Random(7)];
			mobj_t *mo = SpawnSomewhere(type);
			ASSERT_NE(mo, nullptr);
			mo->momx = Random(6 * U) - 3 * U;
			mo->momy = Random(6 * U) - 3 * U;
			mo->momz = Random(2 * U) - U;
			if (Random(4) == 0)
				mo->fuse = 1 + Random(400);
			if (Random(8) == 0)
				mo->hitlag = Random(6);
			if (Random(10) == 0)
			{
				mo->destscale = Random(2) ? U / 4 : 0;
				mo->scalespeed = U / (8 + Random(40));
			}
			if (type == MT_OVERLAY && last)
			{
				P_SetTarget2(&mo->target, last);
				mo->movefactor = U;
				mo->movedir = Random(INT32_MAX);
			}
			last = mo;
		}
	}

	struct Digest
	{
		uint64_t value = 0xcbf29ce484222325ull; // FNV-1a over the bytes of 32-bit words
		void Add(uint32_t word)
		{
			for (int i = 0; i < 4; i++)
			{
				value ^= (word >> (8 * i)) & 0xFF;
				value *= 0x100000001b3ull;
			}
		}
	};

	static uint64_t WorldDigest()
	{
		std::map<const mobj_t *, uint32_t> position;
		uint32_t n = 0;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			position[reinterpret_cast<mobj_t *>(th)] = n++;
		Digest d;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			const mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			d.Add(th->function == P_MobjThinker);
			for (int32_t word : {mo->type, mo->x, mo->y, mo->z, mo->momx, mo->momy, mo->momz, mo->tics, mo->health,
					 mo->fuse, mo->hitlag, mo->scale, mo->destscale, static_cast<int32_t>(mo->eflags)})
				d.Add(static_cast<uint32_t>(word));
			for (uint32_t word : {mo->angle, mo->frame, mo->flags, mo->flags2, mo->renderflags,
					 static_cast<uint32_t>(mo->anim_duration)})
				d.Add(word);
			d.Add(mo->state ? static_cast<uint32_t>(mo->state - states) : 0xFFFFFFFFu);
			d.Add(mo->target && position.count(mo->target) ? position.at(mo->target) : 0xFFFFFFFFu);
		}
		d.Add(leveltime);
		for (randclass_t c = 0; c < PRNUMSYNCED; c++)
			d.Add(P_GetRandSeed(c));
		return d.value;
	}
};

TEST_F(ThinkDigest, AThousandObjectsThinkingAThousandTicsGiveTheRecordedDigest)
{
	P_MapStart();
	Populate();
	P_MapEnd();
	for (int tic = 0; tic < 1000; tic++)
		P_Ticker(true);
	EXPECT_GT(LiveObjects().size(), 100u);
	const uint64_t digest = WorldDigest();
	EXPECT_EQ(digest, 0x2706d8dd293f98a4ull) << "digest 0x" << std::hex << digest;
}

} // namespace
