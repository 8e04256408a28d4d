// The damage and map-thing hooks reach the battle rules and power-ups that sit
// above the kart model, and keep their usual answers while none is installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calltrace.h"
#include "game/g_game.h"
#include "game/g_level_tic.h"
#include "kart/k_zuda.h"
#include "info/info.h"
#include "kart/k_zuda_position.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "support/engine_states.h"
#include "support/sound_device.h"
#include "state/g_state.h"
#include "support/scoped_value.h"

namespace unity_game_battle_hooks_test
{

namespace
{
TEST(BattleHooks, DamageAndMapThingHooksReachTheBattleRules)
{
	mobj_t capsule{};
	capsule.type = MT_ITEMCAPSULE;
	// The whole player is copied here and put back further down, because the players table is
	// global and outlives the test. The checks in between are EXPECTs, which carry on after a
	// failure, so the copy back is still reached; an ASSERT there could leave early and skip it.
	const player_t saved = players[2];
	const yrvo::test::Scoped<darkness_t> darkness(g_darkness, g_darkness);
	const yrvo::test::Scoped<musicfade_t> fade(g_musicfade, g_musicfade);
	players[2].barriertics = 5;
	const player_t savedwinner = players[3];
	// Scoped puts the old rules back when the test ends. The values that are passed in unchanged
	// above, g_darkness and g_musicfade, use it just for that restoring.
	const yrvo::test::Scoped<uint32_t> rules(gametyperules, GTR_POWERSTONES | GTR_POINTLIMIT);
	// 0x7F sets the seven lowest bits, one for each emerald, so the check below finds a full set.
	players[3].emeralds = 0x7F;
	yrvo::test::UseDisplayPlayer(0, 2);
	CallTrace_Start();
	yrvo::test::RecordSounds();
	inter_hooks.give_powerup(&players[2], POWERUP_BARRIER, 1050);
	inter_hooks.drop_emeralds(&players[1]);
	inter_hooks.check_emeralds(&players[3]);
	inter_hooks.check_bumpers();
	// The first argument is the map thing. With none given, the target must still be null
	// afterwards.
	mapthing_hooks.moving_capsule(nullptr, &capsule);
	EXPECT_EQ(capsule.target, nullptr) << "no map thing: the capsule stays still";
	CallTrace_Stop();
	EXPECT_TRUE(CallTrace_Calls().empty());
	// View 0 was set to show player 2 above, so the message for that player's barrier is read from
	// queue 0.
	EXPECT_EQ(yrvo::test::QueuedMessages(0), std::vector<std::string>{"Got MEGA BARRIER!"});
	// 5 tics were left and 1050 are given, so 1055 shows that the time is added and not replaced.
	EXPECT_EQ(players[2].barriertics, 1055) << "the barrier's time is added";
	EXPECT_EQ(inter_hooks.powerup_remaining(&players[2], POWERUP_BARRIER), 1055);
	players[2] = saved;
	EXPECT_EQ(players[3].roundscore, savedwinner.roundscore + 100) << "all seven emeralds win the round";
	players[3] = savedwinner;
	EXPECT_EQ(inter_hooks.powerup_remaining(&players[0], POWERUP_SMONITOR), 0);
	EXPECT_EQ(inter_hooks.starting_bumpers(), 3);
}

TEST(BattleHooks, UnsetBattleRulesKeepTheUsualAnswers)
{
	// The nulls go into racehooks while the calls below go through inter_hooks, so what is tested
	// is the answer given when the inner table is empty.
	const yrvo::test::Scoped<int32_t (*)()> bumpers(racehooks.starting_bumpers, nullptr);
	const yrvo::test::Scoped<int32_t (*)(const player_t *, int32_t)> remaining(racehooks.powerup_remaining, nullptr);
	const yrvo::test::Scoped<void (*)()> check(racehooks.check_bumpers, nullptr);
	// Three bumpers is also the answer with the rules in place, as the test above expects.
	EXPECT_EQ(inter_hooks.starting_bumpers(), 3);
	EXPECT_EQ(inter_hooks.powerup_remaining(&players[0], POWERUP_BADGE), 0);
	EXPECT_EQ(K_ZudaPowerUpRemaining(&players[0], POWERUP_BADGE), 0);
	CallTrace_Start();
	yrvo::test::RecordSounds();
	inter_hooks.check_bumpers();
	CallTrace_Stop();
	EXPECT_TRUE(CallTrace_Calls().empty());
}
} // namespace

} // namespace unity_game_battle_hooks_test
