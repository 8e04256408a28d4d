// The round's start: bulbs, intro and start times for the field, duel mode,
// the time and point limits, the time-attack rules, the per-view hiding flags
// and the item cooldowns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/m_cond.h"
#include "kart/k_zuda.h"
#include "support/scoped_value.h"
#include "playsim/p_mapthing.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/p_udmf.h"
#include "zuda_fixture.h"

namespace unity_kart_k_zuda_round_test
{

namespace
{

using yrvo::test::Scoped;

class RoundStart : public ZudaTest
{
protected:
	// The debug and test settings are cheats.
	void SetUp() override
	{
		// The base fixture comes first; after it, cheats must be on before a test changes one of
		// the settings put back in TearDown.
		ZudaTest::SetUp();
		CV_Set(&cv_cheats, "On");
	}
	void TearDown() override
	{
		// Cheat settings go back only while cheats are still on.
		CV_StealthSetValue(&cv_kartdebugstart, -1);
		CV_StealthSetValue(&cv_timelimit, -1);
		CV_StealthSetValue(&cv_pointlimit, -1);
		CV_StealthSetValue(&cv_capsuletest, 0);
		CV_StealthSetValue(&cv_reducevfx, 0);
		CV_Set(&cv_cheats, "Off");
		ZudaTest::TearDown();
	}
	// Slots up to count - 1 join the kart of slot 0.
	void Join(int count)
	{
		// joined_ remembers the next empty slot, so repeated calls only add what is missing:
		// Join(4) followed by Join(5) adds slot 4 alone.
		for (; joined_ < count; joined_++)
			AddPlayer(joined_, 16 + 12 * (joined_ % 8), 24 + 40 * (joined_ / 8));
	}

	// The same after a restart emptied the slots.
	void Rejoin(int count)
	{
		// The counter has to go back to 1, or Join would take the emptied slots for filled ones
		// and add nobody.
		joined_ = 1;
		Join(count);
	}

private:
	int joined_ = 1;
};

TEST_F(RoundStart, BulbsAndStartTimesFollowTheField)
{
	struct Case
	{
		const char *what;
		int players;
		int32_t debugstart;
		uint8_t bulbs;
		uint32_t intro, start;
		bool duel, rainbow;
	};
	// The start time is the intro, 17 tics for each bulb and 175 more. From two players on, the
	// bulbs are the players plus 3: 3 racers get 6, so 113 + 102 + 175 = 390. A player alone gets
	// one bulb, and the debug count of 1 gives 17 + 175 = 192.
	const Case cases[] = {
		{"eight racers: 113 + 11 x 17 + 175", 8, -1, 11, 113, 475, false, true},
		{"three racers", 3, -1, 6, 113, 390, false, true},
		{"a duel: 0 + 5 x 17 + 175", 2, -1, 5, 0, 260, true, true},
		{"alone in free play: no countdown", 1, -1, 1, 0, 0, false, false},
		{"alone, the debug count of one keeps it", 1, 1, 1, 0, 192, false, false},
		{"the debug count stands for the field", 1, 8, 11, 113, 475, false, true},
		{"a debug count of 0 skips the countdown", 8, 0, 11, 0, 0, false, true},
	};
	for (const Case &c : cases)
	{
		// The order matters: the restart empties the slots, the map must be loaded before players
		// can stand in it, and slot 0 is filled before the others join.
		Restart();
		LoadRow(2);
		AddPlayer(0, 64, 64);
		Rejoin(c.players);
		CV_StealthSetValue(&cv_kartdebugstart, c.debugstart);
		// Clears what the case before left behind, such as the duel flag, before the new values
		// are worked out.
		K_TimerReset();
		K_TimerInit();
		EXPECT_EQ(numbulbs, c.bulbs) << c.what;
		EXPECT_EQ(introtime, c.intro) << c.what;
		EXPECT_EQ(starttime, c.start) << c.what;
		EXPECT_EQ(inDuel, c.duel) << c.what;
		EXPECT_EQ(rainbowstartavailable, c.rainbow) << c.what;
	}
}

TEST_F(RoundStart, ATimeAttackStartWaitsForTheLine)
{
	G_SetGametype(0);
	Join(8);
	Scoped<uint8_t> attack(modeattacking, 1);
	K_TimerInit();
	// The start is fixed at 525 tics, 15 seconds, and does not follow from the bulbs, although
	// eight players have joined.
	EXPECT_EQ(starttime, 525u);
	EXPECT_EQ(introtime, 0u) << "an attack runs alone";
	EXPECT_EQ(numbulbs, 1);
}

TEST_F(RoundStart, ResetPutsTheRoundBack)
{
	Join(2);
	K_TimerInit();
	// Makes sure that the timer set something up, so that the checks after the reset have
	// something to show.
	ASSERT_TRUE(inDuel);
	EXPECT_EQ(K_TimerReset(), 0);
	EXPECT_EQ(starttime, 0u);
	// The bulbs go back to 1, not to 0 like the times.
	EXPECT_EQ(numbulbs, 1);
	EXPECT_FALSE(inDuel);
	EXPECT_FALSE(rainbowstartavailable);
	EXPECT_EQ(timelimitintics, 0u);
	EXPECT_EQ(g_pointlimit, 0);
}

TEST_F(RoundStart, TimeAndPointLimits)
{
	G_SetGametype(0);
	EXPECT_EQ(K_TimeLimitForGametype(), 0u) << "races have no time limit";
	EXPECT_EQ(K_PointLimitForGametype(), 0);

	G_SetGametype(1);
	EXPECT_EQ(K_TimeLimitForGametype(), 3u * 2100u) << "the gametype's three minutes";
	CV_StealthSetValue(&cv_timelimit, 90);
	// The setting counts seconds: 90 x 35 = 3150 tics. The gametype's limit counts minutes of 60 x
	// 35 = 2100 tics.
	EXPECT_EQ(K_TimeLimitForGametype(), 3150u);
	{
		// The guard lives to the end of this block, so the time-attack check after it runs outside
		// a grand prix again.
		Scoped<bool> gp(grandprixinfo.gp, true);
		EXPECT_EQ(K_TimeLimitForGametype(), 6300u) << "fixed rules ignore the setting";
	}
	{
		Scoped<uint8_t> attack(modeattacking, 1);
		EXPECT_EQ(K_TimeLimitForGametype(), 0u);
	}

	// Close combat: 3 points for each human taking part, at most 16.
	struct Case
	{
		int humans;
		int32_t limit;
	};
	// Join only adds players, so the cases have to go upwards. Six humans would give 18, which is
	// cut to 16.
	for (const Case &c : {Case{1, 3}, Case{4, 12}, Case{5, 15}, Case{6, 16}})
	{
		Join(c.humans);
		EXPECT_EQ(K_PointLimitForGametype(), c.limit) << c.humans << " humans";
	}
	// With slot 5 a bot, five humans are left and the limit falls to 5 x 3 = 15.
	players[5].bot = true;
	EXPECT_EQ(K_PointLimitForGametype(), 15) << "a bot does not count";
	CV_StealthSetValue(&cv_pointlimit, 7);
	EXPECT_EQ(K_PointLimitForGametype(), 7);

	// The timer copies both limits into the round's own variables, so the settings must be in
	// place before it runs.
	K_TimerInit();
	EXPECT_EQ(timelimitintics, 3150u);
	EXPECT_EQ(g_pointlimit, 7);
}

TEST_F(RoundStart, TimeAttackRulesForALoneRacerAndTheCapsuleSetting)
{
	G_SetGametype(0);
	EXPECT_TRUE(K_TimeAttackRules()) << "one racer";
	Join(2);
	EXPECT_FALSE(K_TimeAttackRules());
	{
		Scoped<uint8_t> attack(modeattacking, 1);
		EXPECT_TRUE(K_TimeAttackRules());
	}
	EXPECT_FALSE(K_CapsuleTimeAttackRules());
	// 2 forces the time-attack rules for capsules outside an attack, and 1 forces the normal rules
	// even during one.
	CV_StealthSetValue(&cv_capsuletest, 2);
	EXPECT_TRUE(K_CapsuleTimeAttackRules());
	CV_StealthSetValue(&cv_capsuletest, 1);
	{
		Scoped<uint8_t> attack(modeattacking, 1);
		EXPECT_FALSE(K_CapsuleTimeAttackRules());
	}
	G_SetGametype(GT_TUTORIAL);
	// Two players are still in the round, so it is the tutorial itself that brings the time-attack
	// rules.
	EXPECT_TRUE(K_TimeAttackRules());
}

TEST_F(RoundStart, HidingFromTheViewsThatShowThePlayer)
{
	Join(2);
	EXPECT_EQ(K_GetPlayerDontDrawFlag(kart), ZUDA_DONTDRAWP1) << "the first view shows slot 0";
	EXPECT_EQ(K_GetPlayerDontDrawFlag(&players[1]), 0u);
	{
		// A value of 2 means three views. The first two show slot 0 and the third slot 1, so the
		// kart gets the bits of views 0 and 1 and the other player the bit of view 2.
		Scoped<uint8_t> views(r_splitscreen, 2);
		Scoped<int32_t> third(displayplayers[2], 1);
		Scoped<int32_t> second(displayplayers[1], 0);
		EXPECT_EQ(K_GetPlayerDontDrawFlag(kart), ZUDA_DONTDRAWP1 | ZUDA_DONTDRAWP1 << 1);
		EXPECT_EQ(K_GetPlayerDontDrawFlag(&players[1]), ZUDA_DONTDRAWP1 << 2);
	}

	const uint32_t before = kart->mo->renderflags;
	// With the setting off the call must leave the flags as they are; once it is on, the hiding
	// bits are added to those already there.
	K_ReduceVFXForEveryone(kart->mo);
	EXPECT_EQ(kart->mo->renderflags, before);
	CV_StealthSetValue(&cv_reducevfx, 1);
	K_ReduceVFXForEveryone(kart->mo);
	EXPECT_EQ(kart->mo->renderflags, before | ZUDA_DONTDRAW);
}

TEST_F(RoundStart, ItemCooldownsRiseOnlyAndRunDown)
{
	K_SetItemCooldown(KITEM_SNEAKER, 200);
	K_SetItemCooldown(KITEM_SNEAKER, 100);
	EXPECT_EQ(K_GetItemCooldown(KITEM_SNEAKER), 200) << "never lowered";
	EXPECT_EQ(K_GetItemCooldown(KRITEM_TRIPLESNEAKER), 200) << "a multiple shares its kind's cooldown";
	// The result for two of them is counted under KITEM_RIDU, its single kind, so the cooldown is
	// read back from there.
	K_SetItemCooldown(KRITEM_DUALJAWZ, 3);
	EXPECT_EQ(K_GetItemCooldown(KITEM_RIDU), 3);

	// Five tics take 200 down to 195, while the cooldown of 3 reaches 0 after three and must not
	// go below it.
	for (int tic = 0; tic < 5; tic++)
		K_RunItemCooldowns();
	EXPECT_EQ(K_GetItemCooldown(KITEM_SNEAKER), 195);
	EXPECT_EQ(K_GetItemCooldown(KITEM_RIDU), 0) << "stops at 0";

	const std::string printed = yrvo::test::Captured([] {
		// An item of 0 is answered with 0 and without a message. The first value past the results,
		// 31, and a negative one are reported instead.
		EXPECT_EQ(K_GetItemCooldown(0), 0);
		EXPECT_EQ(K_GetItemCooldown(NUMKARTRESULTS), 0);
		K_SetItemCooldown(-4, 50);
	});
	EXPECT_EQ(printed.find("bad item (0)"), std::string::npos);
	EXPECT_NE(printed.find("ERROR: K_GetItemResultToItemType - Item roulette gave bad item (31) :(\n"),
		std::string::npos);
	EXPECT_NE(printed.find("bad item (-4)"), std::string::npos);
}

TEST_F(RoundStart, FreePlayIsALoneRacerWithChangeableRules)
{
	EXPECT_FALSE(M_NotFreePlay());
	Join(2);
	EXPECT_TRUE(M_NotFreePlay());
	// A spectator does not count as a racer, so the round is free play again.
	players[1].spectator = 1;
	EXPECT_FALSE(M_NotFreePlay());
	// Only one player is racing here, so it is the grand prix alone that ends free play.
	Scoped<bool> gp(grandprixinfo.gp, true);
	EXPECT_TRUE(M_NotFreePlay());
}

// The round start places the map's item capsules that its rules allow: item
// capsules always qualify, ring capsules not where rings do not count; the
// fourth argument's bits (or the default for the kind) pick normal play and
// time attack.
TEST_F(RoundStart, CapsulesSpawnByKindAndSpawnFlags)
{
	struct Case
	{
		const char *what;
		int32_t kind, flags, capsuletest;
		uint8_t attack;
		int16_t type;
		bool spawns;
	};
	// In the flags, 1 stands for normal play, 2 for time attack and 3 for both. 0 takes the kind's
	// default, which keeps an item capsule out of time attack but lets a ring capsule in. The
	// capsule setting picks the mode: 1 is normal play, 2 is time attack.
	const Case cases[] = {
		{"an item capsule in normal play", KITEM_BANANA, 0, 1, 0, 0, true},
		{"an item capsule in time attack", KITEM_BANANA, 0, 2, 0, 0, false},
		{"a ring capsule in time attack", 0, 0, 2, 0, 0, true},
		{"an item capsule marked for time attack", KITEM_BANANA, 2, 2, 0, 0, true},
		{"... not in normal play", KITEM_BANANA, 2, 1, 0, 0, false},
		{"a ring capsule in the ring-less attack", 0, 3, 1, ATTACKING_SPB, 0, false},
		{"a super-ring capsule is a ring capsule", KITEM_SUPERRING, 3, 1, ATTACKING_SPB, 0, false},
		{"an item capsule there", KITEM_BANANA, 3, 1, ATTACKING_SPB, 0, true},
		{"the tutorial places every qualifying one", KITEM_BANANA, 2, 1, 0, GT_TUTORIAL, true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		std::vector<mapthing_t> things(1);
		TextmapThingDefaults(&things[0]);
		things[0].type = static_cast<uint16_t>(mobjinfo[MT_ITEMCAPSULE].doomednum);
		things[0].x = 64;
		things[0].y = 64;
		things[0].args[0] = c.kind;
		things[0].args[3] = c.flags;
		// For one case the map's list of things is this vector. The guards are made after it and
		// so are undone before it is freed, which keeps the global pointer from outliving its
		// memory.
		const Scoped<mapthing_t *> list(mapthings, things.data());
		const Scoped<std::size_t> count(nummapthings, things.size());
		const Scoped<uint8_t> attack(modeattacking, c.attack);
		G_SetGametype(c.type);
		CV_StealthSetValue(&cv_capsuletest, c.capsuletest);
		K_SpawnRoundCapsules();
		// Spawning a thing stores its object in mobj, so a null pointer means that the capsule was
		// left out.
		EXPECT_EQ(things[0].mobj != nullptr, c.spawns);
		things[0].mobj = nullptr;
	}
}

// In a duel the round start places the duel items that wait for it; those
// with a first argument came with the map.
TEST_F(RoundStart, DuelItemsWaitingForTheDuelJoinIt)
{
	std::vector<mapthing_t> things(3);
	for (mapthing_t &mt : things)
	{
		TextmapThingDefaults(&mt);
		mt.type = static_cast<uint16_t>(mobjinfo[MT_BANANA].doomednum);
		mt.x = 64;
		mt.y = 64;
	}
	// The three things differ in one respect each: the first waits for the duel, the second has
	// the argument that places it with the map, and the third is of a kind that is not a duel
	// item.
	things[1].args[0] = 1;
	things[2].type = static_cast<uint16_t>(mobjinfo[MT_RING].doomednum);
	const Scoped<mapthing_t *> list(mapthings, things.data());
	const Scoped<std::size_t> count(nummapthings, things.size());
	EXPECT_TRUE(K_IsDuelItem(MT_BANANA));
	EXPECT_FALSE(K_IsDuelItem(MT_RING));
	// Set by hand, so the test needs neither two players nor the timer.
	const Scoped<bool> duel(inDuel, true);
	K_SpawnDuelItems();
	EXPECT_NE(things[0].mobj, nullptr);
	// The check before this one does not stop the test, so a missing object must not be read here.
	EXPECT_EQ(things[0].mobj ? things[0].mobj->type : -1, MT_BANANA);
	EXPECT_EQ(things[1].mobj, nullptr) << "spawned with the map";
	EXPECT_EQ(things[2].mobj, nullptr) << "not a duel item";
}

} // namespace

} // namespace unity_kart_k_zuda_round_test
