// Determinism of the versus boss: two karts drive scripted circles round its arena for 2,100 tics while it lobs
// and fires its blobs; the script knocks its generators down from tic 300 and hits it whenever it can be hit from tic
// 600, so that it breaks its dome, chases, slams, dies and falls apart. The digest must come out the same in every
// build type and with both compilers.
#include <gtest/gtest.h>

#include "playsim/p_inter.h"
#include "support/digest_trace.h"
#include "versus_fixture.h"

namespace unity_objects_versus_vs_blendeye_digest_test
{

class BossDigest : public VersusArena
{
protected:
	static void Hit(mobj_t *target, mobj_t *by)
	{
		P_MapStart();
		P_DamageMobj(target, by, by, 1, DMG_NORMAL);
		P_MapEnd();
	}
};

TEST_F(BossDigest, TheBossArenaFor2100TicsGivesTheRecordedDigest)
{
	mobj_t *boss = LoadArena();
	ASSERT_NE(boss, nullptr);
	player_t *karts[2] = {AddPlayer(0, 400, 0, 90), AddPlayer(1, -500, 100, 270)};

	yrvo::test::DigestTrace trace;
	int32_t deepest = 0;
	for (int tic = 0; tic < 2100; tic++)
	{
		for (int32_t n = 0; n < 2; n++)
		{
			const int16_t turning = static_cast<int16_t>(((tic / 70 + n) % 3 - 1) * 300 + (n ? -200 : 200));
			karts[n]->cmd = Command((tic / 50) % 7 == 6 ? BT_BRAKE : BT_ACCELERATE, turning);
		}
		if (tic >= 300 && tic < 330 && tic % 10 == 0)
			for (mobj_t *gen : behave::ChainLinks(boss->hprev, &mobj_t::hprev))
				if (gen->type == MT_BLENDEYE_GENERATOR && gen->health > 0)
				{
					Hit(gen, nullptr);
					break;
				}
		if (tic >= 600 && tic % 25 == 0 && !behave::Gone(boss) && boss->health > 0 && (boss->flags & MF_SHOOTABLE))
			Hit(boss, karts[(tic / 25) % 2]->mo);
		RunTic({karts[0], karts[1]});
		if (!behave::Gone(boss))
			deepest = std::max(deepest, boss->movedir);
		trace.Tic(yrvo::digest::AddWorld);
	}
	EXPECT_EQ(deepest, 10) << "the boss fell apart";
	trace.Finish(yrvo::digest::AddWorld, 0x0fe2f631427777a4ull);
}

} // namespace unity_objects_versus_vs_blendeye_digest_test
