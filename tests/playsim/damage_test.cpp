// Damage, death and touching special things: who is hurt, how, who takes a
// pickup and what it refuses.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "game/g_game.h"
#include "kart/k_roulette.h"
#include "kart/k_zuda.h"
#include "player_fixture.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_user.h"
#include "race/k_battle.h"
#include "support/damage_seen.h"
#include "support/scoped_value.h"
#include "world/p_specials.h"
#include "support/sim_units.h"

namespace unity_playsim_damage_test
{

namespace
{

constexpr mobjtype_t HAZARD = MT_FIRSTFREESLOT;
constexpr int32_t STAY = S_FIRSTFREESLOT; // a death state to stay in

// Puts two karts on a small level with hand-written type rows, so that hits and pickups depend on
// values set here. The tests call the damage and touch functions directly instead of running tics,
// then read the fields of the karts and objects, so timers such as flashing and hitlag stay put
// between calls unless a call or the test changes them. Some tests with many cases restart the
// level and add the kart again.
class Damage : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(4);
		MakeState(STAY, -1, STAY);
		// Type zeroes the row, so health and death state have to be filled in after it.
		Type(HAZARD, MF_SHOOTABLE);
		Info(HAZARD).spawnhealth = 100;
		Info(HAZARD).deathstate = STAY;
		for (mobjtype_t type : {MT_RING, MT_FLINGRING, MT_DEBTSPIKE, MT_RANDOMITEM, MT_ITEMCAPSULE, MT_FLOATINGITEM,
				 MT_CHEATCHECK, MT_EMBLEM, MT_FROGGER})
		{
			// Each type listed gets one health and the lasting death state, so health 0 can show
			// it was taken while the object is still there to be read.
			Type(type, MF_SPECIAL);
			Info(type).spawnhealth = 1;
			Info(type).deathstate = STAY;
		}
		kart = AddPlayer(0, 64, 64);
		rival = AddPlayer(1, 200, 64);
	}

	// A type of radius 16 and height 32 with the flags (the row is restored afterwards).
	void Type(mobjtype_t type, uint32_t flags)
	{
		mobjinfo_t &row = Info(type);
		row = {};
		row.radius = 16 * U;
		row.height = 32 * U;
		row.flags = static_cast<int32_t>(flags);
	}
	// An object of the type at (x, y, z) in whole units.
	static mobj_t *At(mobjtype_t type, int x, int y, int z = 0) { return P_SpawnMobj(x * U, y * U, z * U, type); }
	// The kart ready for another hit this tic.
	static void Recover(player_t *player)
	{
		// Lifts what would refuse or alter a second hit: the flashing, the mark of a hit this tic
		// and the hit-lag. Protections such as invincibility are left as they are, which the
		// blocking test relies on.
		player->flashing = 0;
		player->mo->flags2 &= ~MF2_ALREADYHIT;
		player->mo->eflags &= ~MFE_HITLAGPAUSE;
		player->mo->hitlag = 0;
	}
	static int32_t Count(mobjtype_t type)
	{
		int32_t count = 0;
		for (mobj_t *mo : LiveObjects())
			count += mo->type == type;
		return count;
	}

	player_t *kart = nullptr;
	player_t *rival = nullptr;
};

// The kinds against the states of the kart: whether the hit lands, the
// response it gets, and its flashing and rings.
TEST_F(Damage, KindsAgainstTheKartsState)
{
	enum Setup
	{
		NONE,
		INVINCIBLE,
		FLASHING,
		SPECTATOR,
		GODMODE,
		DEBT,
		RESPAWNING,
		EXITING,
	};
	struct Case
	{
		const char *what;
		uint8_t kind;
		Setup setup;
		bool self; // the kart is its own inflictor
		// What P_DamageMobj returns. It can differ from the response: a pit returns false, yet its
		// response runs.
		bool lands;
		// The kind of response the kart went through, or -1 for none; explosions and stings come
		// out as DMG_NORMAL, a spin-out at -20 rings as DMG_TUMBLE.
		int seen;
		bool flashes;
		int32_t ringburst;
	} cases[] = {
		{"a spin-out", DMG_NORMAL, NONE, false, true, DMG_NORMAL, true, 5},
		{"a tumble", DMG_TUMBLE, NONE, false, true, DMG_TUMBLE, true, 10},
		{"a sting", DMG_STING, NONE, false, true, DMG_NORMAL, false, 0}, // a short spin-out
		{"a stumble through invincibility", DMG_STUMBLE, INVINCIBLE, false, true, DMG_STUMBLE, false, 0},
		{"a hit on an invincible kart", DMG_NORMAL, INVINCIBLE, false, false, -1, false, 0},
		{"an invincible kart hitting itself", DMG_NORMAL, INVINCIBLE, true, true, DMG_NORMAL, true, 5},
		{"a hit while flashing", DMG_NORMAL, FLASHING, false, false, -1, true, 0},
		{"an explosion while flashing", DMG_EXPLODE, FLASHING, false, true, DMG_NORMAL, true, 10},
		{"a hit on a spectator", DMG_NORMAL, SPECTATOR, false, false, -1, false, 0},
		{"god mode", DMG_TUMBLE, GODMODE, false, false, -1, false, 0},
		{"a spin-out at -20 rings", DMG_NORMAL, DEBT, false, true, DMG_TUMBLE, true, 10},
		{"an instant kill", DMG_INSTAKILL, NONE, false, true, DMG_INSTAKILL, false, 0},
		{"a pit", DMG_DEATHPIT, NONE, false, false, DMG_DEATHPIT, false, 0},
		{"a pit while respawning", DMG_DEATHPIT, RESPAWNING, false, false, -1, false, 0},
		{"a pit while exiting", DMG_DEATHPIT, EXITING, false, false, -1, false, 0},
	};
	for (const Case &c : cases)
	{
		// A fresh level per case keeps timers and rings from carrying over. The rival is not added
		// again, so its pointer from SetUp must not be used past this line.
		Restart();
		LoadRow(4);
		kart = AddPlayer(0, 64, 64);
		mobj_t *mo = kart->mo;
		mobj_t *hazard = At(HAZARD, 100, 64);
		switch (c.setup)
		{
		case INVINCIBLE: kart->invincibilitytimer = 100; break;
		case FLASHING: kart->flashing = 10; break;
		case SPECTATOR: kart->spectator = true; break;
		case GODMODE: kart->pflags |= PF_GODMODE; break;
		case DEBT: kart->rings = -20; break;
		case RESPAWNING: kart->respawn.state = 1; break;
		case EXITING: kart->exiting = 1; break;
		case NONE: break;
		}
		const yrvo::test::DamageSeen seen(kart);
		mobj_t *inflictor = c.self ? mo : hazard;
		EXPECT_EQ(P_DamageMobj(mo, inflictor, inflictor, 1, c.kind), c.lands) << c.what;
		EXPECT_EQ(seen.Kind(), c.seen) << c.what;
		EXPECT_EQ(kart->flashing != 0, c.flashes) << c.what;
		EXPECT_EQ(kart->ringburst, c.ringburst) << c.what;
		// At -20 rings, the floor of the count, a plain spin-out is raised to a tumble and the
		// kart is marked for death.
		if (c.setup == DEBT)
		{
			EXPECT_TRUE(kart->markedfordeath);
		}
		if (c.setup == EXITING)
		{
			EXPECT_EQ(mo->destscale, 1) << "shrinks away";
		}
	}
}

// The item-drop debug setting makes a spin-out, which keeps the held item, drop it as a hard hit would.
TEST_F(Damage, TheItemDropSettingDropsTheItemOnAnyHit)
{
	for (const bool dropping : {false, true})
	{
		SCOPED_TRACE(dropping ? "dropping" : "off");
		Restart();
		LoadRow(4);
		kart = AddPlayer(0, 64, 64);
		const yrvo::test::Scoped<int32_t> setting(cv_kartdebughuddrop.value, dropping ? 1 : 0);
		kart->itemtype = KITEM_SNEAKER;
		kart->itemamount = 2;
		mobj_t *hazard = At(HAZARD, 100, 64);
		EXPECT_TRUE(P_DamageMobj(kart->mo, hazard, hazard, 1, DMG_NORMAL));
		EXPECT_EQ(kart->itemamount, dropping ? 0 : 2);
	}
}

// Each block stops a spin-out with hit-lag for both sides; a stumble goes
// through every one of them.
TEST_F(Damage, StumblesGoThroughEveryBlock)
{
	using BiggerFn = bool (*)(const mobj_t *, const mobj_t *);
	using GuardFn = bool (*)(const player_t *);
	// Two blocks live in the player's timers and two in the contact hooks, so a case carries a
	// setter and a function for each hook, null where it plays no part.
	struct Case
	{
		const char *block;
		void (*set)(player_t *);
		BiggerFn bigger;
		GuardFn guard;
	} cases[] = {
		{"invincibility", [](player_t *p) { p->invincibilitytimer = 100; }, nullptr, nullptr},
		{"being grown", [](player_t *) {}, [](const mobj_t *, const mobj_t *) { return true; }, nullptr},
		{"the guard", [](player_t *) {}, nullptr, [](const player_t *) { return true; }},
		{"the vedevar", [](player_t *p) { p->vedevartimer = 50; }, nullptr, nullptr},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.block);
		// Both hooks are set in each case, null included, so just one block is up at a time.
		const yrvo::test::Scoped<BiggerFn> bigger(contact_hooks.is_bigger, c.bigger);
		const yrvo::test::Scoped<GuardFn> guard(contact_hooks.player_guard, c.guard);
		Restart();
		LoadRow(4);
		kart = AddPlayer(0, 64, 64);
		mobj_t *hazard = At(HAZARD, 100, 64);
		c.set(kart);
		const yrvo::test::DamageSeen spun(kart);
		EXPECT_FALSE(P_DamageMobj(kart->mo, hazard, hazard, 1, DMG_NORMAL));
		EXPECT_EQ(spun.Kind(), -1);
		EXPECT_GT(kart->mo->hitlag, 0) << "a blocked hit still pauses";
		// Clears the pause and any hit mark from the blocked hit, which might otherwise stop the
		// stumble too; the block itself stays up.
		Recover(kart);
		const yrvo::test::DamageSeen stumbled(kart);
		EXPECT_TRUE(P_DamageMobj(kart->mo, hazard, hazard, 1, DMG_STUMBLE));
		EXPECT_EQ(stumbled.Kind(), DMG_STUMBLE);
	}
}

TEST_F(Damage, SourcesThatCountAsNoneOrHurtNobody)
{
	mobj_t *hazard = At(HAZARD, 100, 64);
	rival->spectator = true;
	EXPECT_FALSE(P_DamageMobj(kart->mo, rival->mo, rival->mo, 1, DMG_NORMAL)) << "a spectator's source";
	EXPECT_FALSE(P_DamageMobj(hazard, rival->mo, rival->mo, 1, DMG_NORMAL));
	EXPECT_EQ(hazard->health, 100);

	// A removed source is none: the course hurt the kart on its lap.
	mobj_t *gone = At(HAZARD, 150, 64);
	// The removed object is still passed as the source below: the damage code has to notice that
	// it is gone and treat the hit as having none.
	P_RemoveMobj(gone);
	const yrvo::test::Scoped<uint8_t> laps(numlaps, 3);
	// Hazard laps are kept as bits by lap number, so lap 2 sets bit 2, the value 4.
	kart->laps = 2;
	EXPECT_TRUE(P_DamageMobj(kart->mo, nullptr, gone, 1, DMG_NORMAL));
	EXPECT_EQ(kart->roundconditions.hazardlaps, 1u << 2);
	EXPECT_EQ(kart->pitblame, 0) << "no player to blame";

	// A team-mate's DMG_CANTHURTSELF hit and one on itself.
	EXPECT_FALSE(P_PlayerHitsPlayer(kart->mo, kart->mo, DMG_CANTHURTSELF));
	EXPECT_TRUE(P_PlayerHitsPlayer(kart->mo, kart->mo, DMG_NORMAL));
	EXPECT_TRUE(P_PlayerHitsPlayer(kart->mo, rival->mo, DMG_CANTHURTSELF)) << "no teams in a race";
}

TEST_F(Damage, ASecondHitInOneTicOnlyAddsHitLag)
{
	mobj_t *hazard = At(HAZARD, 100, 64);
	ASSERT_TRUE(P_DamageMobj(kart->mo, hazard, hazard, 1, DMG_NORMAL));
	EXPECT_EQ(kart->mo->hitlag, 6);
	// MF2_ALREADYHIT is left alone here, unlike in Recover: with flashing and hit-lag cleared, it
	// is what remains to refuse the second hit.
	kart->flashing = 0;
	kart->mo->hitlag = 0;
	const yrvo::test::DamageSeen seen(kart);
	EXPECT_FALSE(P_DamageMobj(kart->mo, hazard, hazard, 1, DMG_NORMAL));
	EXPECT_EQ(seen.Kind(), -1);
	EXPECT_EQ(kart->mo->hitlag, 6);
	EXPECT_EQ(kart->timeshit, 2u);
}

TEST_F(Damage, ObjectsLoseHealthAndDie)
{
	mobj_t *hazard = At(HAZARD, 100, 64);
	EXPECT_TRUE(P_DamageMobj(hazard, kart->mo, kart->mo, 30, DMG_NORMAL));
	EXPECT_EQ(hazard->health, 70);
	EXPECT_EQ(hazard->target, kart->mo) << "it turns on its source";
	EXPECT_FALSE(P_DamageMobj(hazard, kart->mo, kart->mo, 1, DMG_NORMAL | DMG_STEAL)) << "a steal spares objects";
	EXPECT_TRUE(P_DamageMobj(hazard, nullptr, nullptr, 1, DMG_CRUSHED));
	EXPECT_EQ(hazard->health, 0);
	EXPECT_EQ(hazard->state, &states[STAY]);
	EXPECT_FALSE(hazard->flags & MF_SHOOTABLE);
	EXPECT_FALSE(P_DamageMobj(hazard, nullptr, nullptr, 1, DMG_NORMAL)) << "the dead are not hurt";
}

TEST_F(Damage, RingBurstsTakeAtMostTwentyAndFlingDebtAsSpikes)
{
	// Rings held go first and the rest of the demand becomes debt spikes. With 3 held and 5 asked,
	// 3 rings and 2 spikes fly and the count ends at -2. Asking 25 is cut to 20, and from -19 just
	// one spike fits before the floor of -20.
	struct Case
	{
		int8_t held;
		int32_t asked;
		int32_t rings, spikes;
		int8_t left;
	} cases[] = {
		{20, 25, 20, 0, 0},
		{3, 5, 3, 2, -2},
		{0, 3, 0, 3, -3},
		{-19, 5, 0, 1, -20},
		{10, 0, 0, 0, 10},
	};
	for (const Case &c : cases)
	{
		for (mobj_t *mo : LiveObjects())
			if (mo->type == MT_FLINGRING || mo->type == MT_DEBTSPIKE)
				P_RemoveMobj(mo);
		kart->rings = c.held;
		P_PlayerRingBurst(kart, c.asked);
		EXPECT_EQ(Count(MT_FLINGRING), c.rings) << int(c.held) << " held, " << c.asked << " asked";
		EXPECT_EQ(Count(MT_DEBTSPIKE), c.spikes) << int(c.held) << " held, " << c.asked << " asked";
		EXPECT_EQ(kart->rings, c.left);
	}
	kart->rings = 5;
	kart->curshield = KSHIELD_BUBBLE;
	P_PlayerRingBurst(kart, 5);
	EXPECT_EQ(kart->rings, 5) << "a shield keeps the rings";
}

TEST_F(Damage, FlungRingsSpreadAndBelongToThePlayer)
{
	kart->mo->momx = 10 * U;
	P_FlingBurst(kart, 0, MT_FLINGRING, 2100, U, 0);
	// The last argument is the ring's place in the burst, and its parity picks the side: 0 is
	// thrown forward, past half the kart's 10, while 1 falls short of that half.
	P_FlingBurst(kart, 0, MT_FLINGRING, 2100, U, 1);
	std::vector<mobj_t *> rings;
	for (mobj_t *mo : LiveObjects())
		if (mo->type == MT_FLINGRING)
			rings.push_back(mo);
	ASSERT_EQ(rings.size(), 2u);
	EXPECT_EQ(rings[0]->target, kart->mo);
	// A ring with a threshold above 0 cannot be picked up yet, as RingsAndTheirRefusals shows.
	EXPECT_EQ(rings[0]->threshold, 10);
	EXPECT_EQ(rings[0]->fuse, 2100);
	EXPECT_GT(rings[0]->momx, 5 * U) << "half the kart's momentum plus the throw";
	EXPECT_LT(rings[1]->momx, 5 * U) << "odd rings fly the other way";
	EXPECT_GT(rings[0]->momz, 0);
}

TEST_F(Damage, ACircularChainDiesOnce)
{
	mobj_t *head = At(MT_FROGGER, 300, 64);
	mobj_t *a = At(MT_FROGGER, 310, 64);
	mobj_t *b = At(MT_FROGGER, 320, 64);
	P_SetTarget2(&head->hnext, a);
	P_SetTarget2(&a->hnext, b);
	P_SetTarget2(&b->hnext, a); // a script closed the chain
	// The links go head, a, b, a, so the walk meets neither null nor the head again and has to
	// stop on other grounds.
	P_KillMobj(head, nullptr, kart->mo, 0);
	EXPECT_EQ(a->health, 0);
	EXPECT_EQ(b->health, 0);
	EXPECT_EQ(head->state, &states[STAY]);
}

// A blast reaches what lies within its radius both on every axis and in
// distance; a kart takes a combo hit that spares the source.
TEST_F(Damage, ABlastHurtsWhatIsWithinItsBoxAndItsRadius)
{
	constexpr mobjtype_t BOSS = HAZARD + 1;
	Type(BOSS, MF_SHOOTABLE | MF_BOSS);
	Info(BOSS).spawnhealth = 100;
	// Stands 20 from the blast at 180. The rival is as near on the other side but is the source,
	// and the first kart, 116 away, is beyond the radius of 40.
	player_t *third = AddPlayer(2, 160, 64);
	mobj_t *blast = At(MT_FIRSTFREESLOT + 2, 180, 64);
	struct Case
	{
		int dy, dz;
		bool hurt;
	} cases[] = {
		{-20, 30, true},  // 36 units away
		{30, 30, false},  // within the box, 42 units away
		{0, 40, true},    // on the edge
		{41, 0, false},   // outside the box
		{-30, 28, false}, // 41 units away
	};
	std::vector<mobj_t *> hazards;
	for (const Case &c : cases)
		hazards.push_back(At(HAZARD, 180, 64 + c.dy, c.dz));
	mobj_t *boss = At(BOSS, 180, 74);
	At(MT_SPB, 180, 54);
	// 255 means no SPB in the race. Were it 255 already, the check after the blast would prove
	// nothing.
	ASSERT_NE(spbplace, 255);
	K_SetItemCooldown(KITEM_SPB, 300);

	P_NukeEnemies(blast, rival->mo, 40 * U);
	for (std::size_t i = 0; i < std::size(cases); i++)
		EXPECT_EQ(hazards[i]->health, cases[i].hurt ? 0 : 100) << cases[i].dy << ", " << cases[i].dz;
	EXPECT_EQ(boss->health, 99) << "a boss takes one";
	// Only the third kart spins out: the rival is the source, the kart out of reach.
	EXPECT_EQ(third->spinouttype, KSPIN_SPINOUT);
	EXPECT_EQ(rival->spinouttimer, 0);
	EXPECT_EQ(kart->spinouttimer, 0);
	EXPECT_EQ(spbplace, 255) << "an SPB caught in it is gone from the race";
	EXPECT_EQ(K_GetItemCooldown(KITEM_SPB), 0) << "and another may be rolled at once";
}

class Touch : public Damage
{
};

TEST_F(Touch, RingsAndTheirRefusals)
{
	// Held and flying rings count together against 20: 15 and 4 make 19, so one more fits, while
	// 15 and 5 are full.
	struct Case
	{
		const char *what;
		int8_t rings;
		uint8_t flying;
		uint32_t pflags;
		int32_t threshold;
		bool taken;
	} cases[] = {
		{"15 held and 4 flying", 15, 4, 0, 0, true},
		{"15 held and 5 flying", 15, 5, 0, 0, false},
		{"ring lock", 0, 0, PF_RINGLOCK, 0, false},
		{"a ring still flung", 0, 0, 0, 5, false},
		{"faulted", 0, 0, PF_FAULT, 0, false},
	};
	for (const Case &c : cases)
	{
		mobj_t *ring = At(MT_RING, 64, 64);
		ring->threshold = c.threshold;
		kart->rings = c.rings;
		kart->pickuprings = c.flying;
		kart->pflags = c.pflags;
		P_TouchSpecialThing(ring, kart->mo, false);
		// A taken ring stays in the level with extravalue1 at 1 and its taker as target; the
		// flying count rises by the bool, in the first case from 4 to 5.
		EXPECT_EQ(ring->extravalue1 == 1, c.taken) << c.what;
		EXPECT_EQ(kart->pickuprings, c.flying + c.taken) << c.what;
		if (c.taken)
		{
			EXPECT_EQ(ring->target, kart->mo) << c.what;
		}
	}
	kart->pflags = 0;

	// Two karts on one ring in a tic: the first takes it.
	kart->pickuprings = rival->pickuprings = 0;
	mobj_t *ring = At(MT_RING, 64, 64);
	P_TouchSpecialThing(ring, kart->mo, false);
	P_TouchSpecialThing(ring, rival->mo, false);
	EXPECT_EQ(ring->target, kart->mo);
	EXPECT_EQ(rival->pickuprings, 0);
}

TEST_F(Touch, AFallingKartReachesWhatItsFallCovers)
{
	// The kart is 10 above the top of the box, so a fall of 12 a tic reaches it and one of 8 stops
	// 2 short.
	for (const auto &[momz, taken] : {std::pair{-12, true}, std::pair{-8, false}})
	{
		mobj_t *box = At(MT_RANDOMITEM, 64, 64);
		box->height = 32 * U;
		kart->mo->z = box->z + box->height + 10 * U;
		kart->mo->momz = momz * U;
		P_TouchSpecialThing(box, kart->mo, true);
		EXPECT_EQ(kart->roulette.active != 0, taken) << "momz " << momz;
		// A running roulette or a pickup just made at this distance could refuse the next box by
		// itself, so both are undone before the second pass.
		K_StopRoulette(&kart->roulette);
		kart->lastpickupdistance = 0;
	}
}

TEST_F(Touch, BoxesTakenTooCloseAreCheesyButACapsuleIsNot)
{
	kart->distancetofinish = 5000;
	mobj_t *first = At(MT_RANDOMITEM, 64, 64);
	P_TouchSpecialThing(first, kart->mo, false);
	EXPECT_EQ(kart->lastpickuptype, 1);
	EXPECT_EQ(kart->lastpickupdistance, 5000u);
	EXPECT_TRUE(kart->roulette.active) << "the box's roulette spins";
	K_StopRoulette(&kart->roulette); // as if it had stopped on its item

	// 5000 less 2501 is 2499, so this box comes too soon after the first. With the roulette
	// stopped above, distance is the reason left to refuse it.
	kart->distancetofinish = 2501;
	mobj_t *second = At(MT_RANDOMITEM, 64, 64);
	P_TouchSpecialThing(second, kart->mo, false);
	EXPECT_FALSE(kart->roulette.active) << "2,499 units on: cheesy";
	EXPECT_TRUE(P_IsPickupCheesy(kart, 1));

	// Boxes are kind 1 and capsules kind 3. The closeness rule looks at the kind, so the capsule
	// is taken at the very distance that refused the box.
	mobj_t *capsule = At(MT_ITEMCAPSULE, 64, 64);
	capsule->threshold = KITEM_BANANA;
	capsule->movecount = 3;
	capsule->extravalue1 = 0; // grown in
	P_TouchSpecialThing(capsule, kart->mo, false);
	EXPECT_EQ(capsule->health, 0) << "another kind of pickup there is fine";
	EXPECT_EQ(kart->itemtype, KITEM_BANANA);
	EXPECT_EQ(kart->itemamount, 3);
	EXPECT_EQ(kart->lastpickuptype, 3);

	kart->distancetofinish = 2500;
	EXPECT_FALSE(P_IsPickupCheesy(kart, 1)) << "2,500 units on";
}

TEST_F(Touch, AnSPBCapsuleWaitsWhileAnSPBFlies)
{
	for (bool flying : {true, false})
	{
		// The plus turns the lambda into a plain function pointer, which the conditional needs to
		// pair it with nullptr. A null hook counts as no SPB in flight.
		bool (*answer)() = flying ? +[] { return true; } : nullptr;
		const yrvo::test::Scoped<bool (*)()> spb(inter_hooks.spb_in_game, answer);
		mobj_t *capsule = At(MT_ITEMCAPSULE, 64, 64);
		capsule->threshold = KITEM_SPB;
		capsule->extravalue1 = 0; // grown in
		kart->itemamount = 1;     // an item held does not matter
		P_TouchSpecialThing(capsule, kart->mo, false);
		EXPECT_EQ(capsule->health, flying ? 1 : 0);
	}
	EXPECT_EQ(OfType(MT_SPB).size(), 1u) << "the breaking player threw one";
}

TEST_F(Touch, AReservedFloatingItemDarkensOthers)
{
	mobj_t *item = At(MT_FLOATINGITEM, 64, 64);
	item->threshold = KITEM_BANANA;
	item->movecount = 2;
	item->destscale = item->scale;
	item->extravalue1 = 5;
	// The tracer names the player the item is kept for. Another kart's touch marks that kart and
	// leaves MF_SPECIAL on the item, so the rival can still take it.
	P_SetTarget2(&item->tracer, rival->mo);
	P_TouchSpecialThing(item, kart->mo, false);
	EXPECT_TRUE(kart->pflags & PF_CASTSHADOW);
	EXPECT_EQ(kart->itemamount, 0);
	EXPECT_TRUE(item->flags & MF_SPECIAL);

	P_TouchSpecialThing(item, rival->mo, false);
	EXPECT_EQ(rival->itemtype, KITEM_BANANA);
	EXPECT_EQ(rival->itemamount, 2);
	EXPECT_FALSE(item->flags & MF_SPECIAL);
	EXPECT_EQ(item->tracer, rival->mo);
}

TEST_F(Touch, CheatChecksCountInOrder)
{
	kart->cheatchecknum = 3;
	mobj_t *five = At(MT_CHEATCHECK, 64, 64);
	five->health = 5;
	mobj_t *four = At(MT_CHEATCHECK, 64, 64);
	four->health = 4;
	// A check's number is its health, and from 3 the next is 4. Touching 5 twice shows that a
	// repeat does not wear the refusal down; checkskip notes the 3 the kart was at.
	P_TouchSpecialThing(five, kart->mo, false);
	P_TouchSpecialThing(five, kart->mo, false);
	EXPECT_EQ(kart->cheatchecknum, 3) << "a skipped check does not count";
	EXPECT_EQ(kart->checkskip, 3);
	P_TouchSpecialThing(four, kart->mo, false);
	EXPECT_EQ(kart->cheatchecknum, 4);

	// 1366 follows 1365 in order, so it is the upper limit that refuses it. The debug flag is set
	// for the message and, being global, is cleared again afterwards.
	four->health = 1366;
	kart->cheatchecknum = 1365;
	cht_debug = DBG_GAMELOGIC;
	const std::string said = yrvo::test::Captured([&] { P_TouchSpecialThing(four, kart->mo, false); });
	cht_debug = 0;
	EXPECT_EQ(said, "Bad Cheatcheck Number!\n");
	EXPECT_EQ(kart->cheatchecknum, 1365);
}

TEST_F(Touch, ACollectedMedalStays)
{
	bool (*answer)(int32_t) = [](int32_t) { return true; };
	const yrvo::test::Scoped<bool (*)(int32_t)> collected(inter_hooks.emblem_collected, answer);
	mobj_t *medal = At(MT_EMBLEM, 64, 64);
	// A medal's number is its health, counted from 1, while the functions below take an index from
	// 0. So 1 is a real medal already collected, 0 gives index -1 and 4097 gives 4096, one past
	// the last.
	for (int32_t number : {1, 0, 4097})
	{
		medal->health = number;
		P_TouchSpecialThing(medal, kart->mo, false);
		EXPECT_FALSE(P_MobjWasRemoved(medal));
		EXPECT_TRUE(medal->flags & MF_SPECIAL);
	}
	EXPECT_TRUE(P_CanPickupEmblem(nullptr, 4095));
	EXPECT_FALSE(P_CanPickupEmblem(nullptr, 4096));
	EXPECT_TRUE(P_EmblemWasCollected(-1)) << "no such medal counts as collected";
}

// Who may take what: the refusals of each kind of pickup.
TEST_F(Touch, AKarmaBombWaitsItsComebackTimeAfterAHit)
{
	Type(MT_KARMAHITBOX, MF_SPECIAL);
	mobj_t *bomb = At(MT_KARMAHITBOX, 64, 64);
	// The target is the player the bomb belongs to, who is charged the delay when it goes off.
	P_SetTarget2(&bomb->target, rival->mo);
	P_TouchSpecialThing(bomb, kart->mo, false);
	EXPECT_EQ(rival->karmadelay, kKarmaComebackTics);
	EXPECT_EQ(rival->karthud[khud_yougotem], 70);
	EXPECT_EQ(Count(MT_BOOMEXPLODE), 1);
	// A fresh kart the waiting bomb touches is left alone.
	Recover(kart);
	// Recover has undone the flashing and hit-lag the blast may have left on the kart, so the lack
	// of a second explosion comes from the rival's karmadelay.
	P_TouchSpecialThing(bomb, kart->mo, false);
	EXPECT_EQ(Count(MT_BOOMEXPLODE), 1) << "no second blast while the bomb waits";
}

TEST_F(Touch, PickupRefusalsByKind)
{
	struct Case
	{
		const char *what;
		void (*set)(player_t *);
		bool ring, box, bolzan, floating;
	} cases[] = {
		{"free", [](player_t *) {}, true, true, true, true},
		{"exiting", [](player_t *p) { p->exiting = 1; }, false, false, false, false},
		{"holding an item", [](player_t *p) { p->itemamount = 1; }, true, false, true, true},
		{"charging the whip", [](player_t *p) { p->instawhipcharge = 1; }, false, false, true, false},
		{"flashing", [](player_t *p) { p->flashing = 1; }, true, true, false, true},
		{"roulette running", [](player_t *p) { p->roulette.active = 1; }, true, false, true, false},
		{"item held out", [](player_t *p) { p->itemflags = 2; }, true, false, true, false},
		{"eliminated", [](player_t *p) { p->pflags |= PF_ELIMINATED; }, false, false, false, false},
	};
	for (const Case &c : cases)
	{
		// A zeroed player without an object: the verdict has to come from the player's own fields,
		// and zeros mean free to take any of the four.
		player_t player{};
		c.set(&player);
		EXPECT_EQ(P_CanPickupItem(&player, PICKUP_RING), c.ring) << c.what;
		EXPECT_EQ(P_CanPickupItem(&player, PICKUP_ITEMBOX), c.box) << c.what;
		EXPECT_EQ(P_CanPickupItem(&player, PICKUP_BOLZANBOX), c.bolzan) << c.what;
		EXPECT_EQ(P_CanPickupItem(&player, PICKUP_FLOATING), c.floating) << c.what;
	}
}

} // namespace

} // namespace unity_playsim_damage_test
