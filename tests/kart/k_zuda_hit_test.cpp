// The rules around a hit: the super-ring queue, battle points and bumpers, the
// end of a grow, the colour effects, the mine explosions and their screen flash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/g_game.h"
#include "kart/k_zuda_damage.h"
#include "kart/k_zuda_position.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/p_specials.h"
#include "items_fixture.h"
#include "support/sound_device.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "support/sim_units.h"

namespace unity_kart_k_zuda_hit_test
{

namespace
{

using ZudaHit = ItemTest;

// The cap of twenty covers rings in hand, rings still circling in and rings queued together, and
// an award is cut to the room left. 18 + 0 + 0 leaves room for 2 of the 5 awarded, while the
// overload flag lets all 5 in.
TEST_F(ZudaHit, RingAwardsQueueUpToTwentyUnlessOverflowing)
{
	struct Case
	{
		int8_t rings;
		uint8_t pickup;
		// The queue is a 16-bit counter. 65530 + 10 would pass 65535 and wrap to 4, so that award
		// is dropped whole even with the overload flag set.
		uint16_t queued;
		int32_t amount;
		bool overload;
		uint16_t after;
	};
	const Case cases[] = {
		{18, 0, 0, 5, false, 2}, {18, 0, 0, 5, true, 5}, {10, 5, 5, 5, false, 5}, // the total is 20 already
		{10, 6, 5, 5, false, 5},                                                  // past it
		{0, 0, 0, 20, false, 20},                                                 // just to 20
		{0, 0, 65530, 10, true, 65530},                                           // the queue would wrap
	};
	for (const Case &c : cases)
	{
		kart->rings = c.rings;
		kart->pickuprings = c.pickup;
		kart->superring = c.queued;
		K_AwardPlayerRings(kart, c.amount, c.overload);
		// An int8_t streams as a character, hence the cast.
		EXPECT_EQ(kart->superring, c.after) << int(c.rings) << " + " << c.amount;
	}
}

// The queue pays out one ring at a time (every third tic while fewer than twenty are queued): each circles into the
// zuda and counts, the last with its own sound.
TEST_F(ZudaHit, QueuedSuperRingsCircleInAndCount)
{
	kart->rings = 0;
	kart->superring = 2;
	for (int tic = 0; tic < 3; tic++)
		RunTic({kart});
	std::vector<mobj_t *> rings = All(MT_RING);
	ASSERT_EQ(rings.size(), 1u) << "the first ring on the third tic";
	EXPECT_EQ(rings[0]->target, kart->mo);
	EXPECT_NE(rings[0]->extravalue1, 0) << "already collected";
	EXPECT_EQ(rings[0]->cvmem, 0);
	// Paying out moves a ring from superring to pickuprings, so the total that limits further
	// awards stays the same: 2 queued becomes 1 queued and 1 circling.
	EXPECT_EQ(kart->pickuprings, 1);
	EXPECT_EQ(kart->superring, 1);
	for (int tic = 0; tic < 3; tic++)
		RunTic({kart});
	// The vector still holds the earlier result, so it is filled again. The check on rings[1]
	// relies on the newer ring coming second.
	rings = All(MT_RING);
	ASSERT_EQ(rings.size(), 2u) << "the second three tics later";
	EXPECT_NE(rings[1]->cvmem, 0) << "the last of the queue";
	EXPECT_EQ(kart->superring, 0);
	for (int tic = 0; tic < 20; tic++)
		RunTic({kart});
	EXPECT_TRUE(All(MT_RING).empty());
	EXPECT_EQ(kart->rings, 2);
	EXPECT_EQ(kart->pickuprings, 0);
}

// A hit scores 1, and 2 when it takes all the health the victim has left: 1 taken of 3 gives 1, 1
// taken of 1 gives 2.
TEST_F(ZudaHit, BattleHitsScoreByWhatTheyTook)
{
	player_t *victim = AddPlayer(1, 200, 64);
	const yrvo::test::Scoped<uint32_t> rules(gametyperules, GTR_POINTLIMIT | GTR_BUMPERS);
	const yrvo::test::Scoped<int32_t> limit(g_pointlimit, 10);
	struct Case
	{
		int32_t health, taken;
		bool banana;
		uint32_t points;
	};
	const Case cases[] = {
		{3, 1, false, 1}, {1, 1, false, 2}, // the last bumper
		{1, 1, true, 1},                    // a banana of a chain scores 1
	};
	for (const Case &c : cases)
	{
		kart->roundscore = 0;
		victim->mo->health = c.health;
		mobj_t *banana = nullptr;
		if (c.banana)
		{
			banana = P_SpawnMobj(0, 0, 0, MT_BANANA);
			// Health above 1 is what makes this banana part of a chain. The same hit without it
			// scored 2 in the case before.
			banana->health = 2;
		}
		K_BattleAwardHit(kart, victim, banana, c.taken);
		EXPECT_EQ(kart->roundscore, c.points) << c.health << " " << c.banana;
	}
	// The three calls share one check: the score is not cleared between them, so points from any
	// of them would show.
	kart->roundscore = 0;
	K_BattleAwardHit(kart, kart, nullptr, 1);
	K_BattleAwardHit(nullptr, victim, nullptr, 1);
	K_BattleAwardHit(kart, nullptr, nullptr, 1);
	EXPECT_EQ(kart->roundscore, 0u) << "no points for oneself, without an attacker or without a victim";
	// Only GTR_POINTLIMIT is dropped here. The victim still has the health of 1 from the last
	// case, so this same hit would score 2 with the limit in force.
	const yrvo::test::Scoped<uint32_t> nolimit(gametyperules, GTR_BUMPERS);
	K_BattleAwardHit(kart, victim, nullptr, 1);
	EXPECT_EQ(kart->roundscore, 0u) << "nor without a point limit";
}

TEST_F(ZudaHit, BumpersTakenGoToTheAttackerBehindItsZuda)
{
	player_t *victim = AddPlayer(1, 200, 64);
	// With this hook a player's bumper count is the health of its mo, which the test sets
	// directly. The lambda captures nothing, so it converts to the plain function pointer the hook
	// holds.
	const yrvo::test::Scoped<int32_t (*)(const player_t *)> bumpers(racehooks.bumpers,
		[](const player_t *p) { return p->mo->health; });
	for (int32_t state : {S_BATTLEBUMPER1, S_BATTLEBUMPER2, S_BATTLEBUMPER3})
		MakeState(state, -1, state);
	victim->mo->health = 2;
	kart->mo->health = 1;
	K_TakeBumpersFromPlayer(kart, victim, 5);
	EXPECT_EQ(kart->mo->health, 3) << "only the two the victim had";
	const std::vector<mobj_t *> made = All(MT_BATTLEBUMPER);
	ASSERT_EQ(made.size(), 2u);
	// Numbering goes on from the one bumper the attacker already had, so the two new ones get 1
	// and 2.
	EXPECT_EQ(made[0]->threshold, 1);
	EXPECT_EQ(made[1]->threshold, 2);
	EXPECT_EQ(made[0]->tracer, victim->mo);
	EXPECT_EQ(made[0]->target, kart->mo);
	EXPECT_EQ(made[0]->x, kart->mo->x - 64 * U) << "behind a zuda facing east";
	victim->mo->health = 0;
	K_TakeBumpersFromPlayer(kart, victim, 1);
	EXPECT_EQ(All(MT_BATTLEBUMPER).size(), 2u) << "none to take";
}

// The cases run on one kart with no reset between them, so the plain case after the shrunk one
// also proves that the tint and the brightness are taken off again. The grow flash follows its own
// timer: at the same leveltime 10 is tinted and 11 is not.
TEST_F(ZudaHit, ColourEffectsTakeTurns)
{
	struct Case
	{
		uint16_t invincibility;
		int16_t growshrink;
		uint32_t time;
		uint16_t color;
		bool colorized, bright;
	};
	kart->dye = 40;
	const Case cases[] = {
		{0, 0, 1, 40, false, false}, {351, 0, 2, 153, true, true}, // fresh invincibility flashes on even tics
		{0, 10, 3, 81, true, true},                                // grown
		{0, -10, 3, 30, true, true},                               // shrunk
		{0, 11, 3, 40, false, false},                              // between the grow flashes
		{100, 11, 1, 40, false, true},                             // fading invincibility keeps the zuda bright
	};
	for (const Case &c : cases)
	{
		kart->invincibilitytimer = c.invincibility;
		kart->growshrinktimer = c.growshrink;
		const yrvo::test::Scoped<uint32_t> time(leveltime, c.time);
		K_ZudaResetPlayerColor(kart);
		EXPECT_EQ(kart->mo->color, c.color) << c.invincibility << " " << c.growshrink;
		EXPECT_EQ(kart->mo->colorized != 0, c.colorized) << c.invincibility << " " << c.growshrink;
		EXPECT_EQ((kart->mo->frame & FF_FULLBRIGHT) != 0, c.bright) << c.invincibility << " " << c.growshrink;
	}
}

TEST_F(ZudaHit, EndingAGrowShrinksBackToTheMapScale)
{
	kart->growshrinktimer = 100;
	kart->mo->destscale = 2 * mapobjectscale;
	K_RemoveGrowShrink(kart);
	EXPECT_EQ(kart->growshrinktimer, 0);
	EXPECT_EQ(kart->mo->destscale, mapobjectscale);
	// At this speed a difference of one mapobjectscale, as between the doubled scale and the
	// normal one, takes 35 steps.
	EXPECT_EQ(kart->mo->scalespeed, mapobjectscale / 35);
	EXPECT_EQ(yrvo::test::SoundNamesStarted(), std::vector<std::string>{"kc59 255"});
}

// The pieces add up as 1 smoldering + 48 smoke + 32 explosions + 16 particles = 97. The last
// argument, 5, is the least hitlag each hidden piece must carry.
TEST_F(ZudaHit, AMineExplosionIsNinetySevenHiddenPieces)
{
	MakeState(S_OPAQUESMOKE1, -1, S_OPAQUESMOKE1);
	mobj_t *mine = P_SpawnMobj(kart->mo->x, kart->mo->y, kart->mo->z, MT_SSMINE);
	K_SpawnMineExplosion(mine, 0, 5);
	ASSERT_EQ(All(MT_SMOLDERING).size(), 1u);
	EXPECT_EQ(All(MT_SMOLDERING)[0]->tics, 105);
	EXPECT_EQ(All(MT_SMOKE).size(), 48u);
	EXPECT_EQ(All(MT_BOOMEXPLODE).size(), 32u);
	EXPECT_EQ(All(MT_BOOMPARTICLE).size(), 16u);
	for (mobjtype_t type : {MT_SMOKE, MT_BOOMEXPLODE, MT_BOOMPARTICLE})
		for (const mobj_t *mo : All(type))
		{
			EXPECT_EQ(mo->renderflags & RF_DONTDRAW, RF_DONTDRAW);
			EXPECT_GE(mo->hitlag, 5);
			if (type != MT_SMOKE)
			{
				EXPECT_EQ(mo->color, 27) << "Ketchup for colour 0";
			}
		}
	// No tic has run since the first explosion, so its pieces are still there and the counts add
	// up.
	K_SpawnLandMineExplosion(mine, 12, 3);
	EXPECT_EQ(All(MT_SMOLDERING).size(), 2u);
	EXPECT_EQ(All(MT_BOOMEXPLODE).size(), 32u + 15u);
}

// A blast flashes the screens near it, then no mine flashes one until the
// level timers have counted the delay of 70 tics away.
TEST_F(ZudaHit, MinesFlashTheScreenAgainOnceTheFlashDelayIsOver)
{
	// Clearing both fields first makes the result speak for this blast alone. The mine is removed
	// at once so that none is left for the tics run below.
	auto blast_flashes = [&] {
		kart->flashcount = kart->flashpal = 0;
		mobj_t *mine = P_SpawnMobj(kart->mo->x + 64 * U, kart->mo->y, kart->mo->z, MT_SSMINE);
		K_MineFlashScreen(mine);
		P_RemoveMobj(mine);
		return kart->flashpal == PAL_WHITE && kart->flashcount == 1;
	};
	ASSERT_TRUE(blast_flashes());
	EXPECT_FALSE(blast_flashes()) << "a second blast at once leaves the screen alone";
	for (int tic = 0; tic < 69; tic++)
		P_Ticker(true);
	// This refused blast must not start the delay anew, or the single tic that follows would not
	// be enough to free the flash.
	EXPECT_FALSE(blast_flashes()) << "one tic short of the delay";
	P_Ticker(true);
	EXPECT_TRUE(blast_flashes()) << "the delay is over";
	EXPECT_FALSE(blast_flashes());
	// The blast before last began a new delay and no tic has passed since, so only the reset can
	// free the flash here.
	K_ResetRoundState();
	EXPECT_TRUE(blast_flashes()) << "the reset frees the flash";
}

} // namespace

} // namespace unity_kart_k_zuda_hit_test
