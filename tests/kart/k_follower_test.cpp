// Followers: choosing one by name or number, its colour, its states, and how
// it trails its zuda from tic to tic.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/console.h"
#include "info/info.h"
#include "info/info_followers.h"
#include "playsim/p_user_round.h"
#include "info/sfx_numbers.h"
#include "support/scoped_value.h"
#include "state/g_state.h"
#include "kart/k_zuda.h"
#include "console/cvar_table.h"
#include "kart/k_color.h"
#include "kart/k_follower.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "support/engine_states.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "resources/r_skins.h"
#include "support/test_world.h"
#include "resources/p_mapheader.h"
#include "support/sim_units.h"
#include "zuda_fixture.h"

namespace unity_kart_k_follower_test
{

namespace
{

// Checks how a player's follower is chosen, spawned, moved, recoloured and removed. Setup rewrites
// slots 0 and 1 of the global follower table before each test, and some tests then adjust a
// definition there. Choosing a number only records the choice; the object appears when Tic next
// runs the handler, so Follower() is null until then. From there the tests change the kart's
// record, run another Tic and read the result from the follower object or from the bubbles and
// horn linked to it.
class Followers : public ZudaTest
{
protected:
	void SetUp() override
	{
		ZudaTest::SetUp();
		// Every situation shows one endless state (state 0 would hide the follower for good).
		const int32_t still = MakeState(S_FIRSTFREESLOT + 8, -1, S_FIRSTFREESLOT + 8);
		// Define returns a reference into the global table, so the addresses taken here let the
		// loop write the shared state straight into both slots.
		for (followerdef_t *d : {&Define(0, "Pipkin", FOLLOWERMODE_FLOAT), &Define(1, "Pebble", FOLLOWERMODE_GROUND)})
			d->idlestate = d->followstate = d->hurtstate = d->winstate = d->losestate = d->hitconfirmstate =
				d->ringstate = still;
		// Makes 0 and 1 the valid numbers, so 2 is the first one refused.
		numfollowers = 2;
	}
	// Clears the whole slot before filling it, so a hop strength, bubble scale or horn sound set
	// by an earlier test is back to zero.
	static followerdef_t &Define(int32_t n, const char *name, int32_t mode)
	{
		followerdef_t &d = followers[n];
		d = followerdef_t{};
		std::snprintf(d.name, sizeof d.name, "%s", name);
		d.mode = mode;
		d.scale = d.horzlag = d.vertlag = d.anglelag = U;
		// Together with the half-turn angle and the height offset below, this puts the spot 40
		// units behind and 32 above the zuda. For one facing east that is x - 40 and z + 32, as
		// the trailing test expects.
		d.dist = 40 * U;
		d.atangle = ANGLE_180;
		d.height = 16 * U;
		d.zoffs = 32 * U;
		d.defaultcolor = 5;
		return d;
	}
	mobj_t *Follower() const { return kart->follower; }
	// Runs the follower handler alone, not a whole game tic: momentum is not applied and fuses do
	// not count down unless a test does it.
	void Tic() { K_HandleFollower(kart); }
};

TEST_F(Followers, AreChosenByNameOrNumberAndRefusedWithAWarning)
{
	// The table holds "Pebble", so this also shows that the case of the letters does not matter.
	EXPECT_TRUE(K_SetFollowerByName(0, "pebble"));
	EXPECT_EQ(kart->followerskin, 1);
	EXPECT_TRUE(kart->followerready);
	EXPECT_TRUE(K_SetFollowerByName(0, "NONE"));
	EXPECT_EQ(kart->followerskin, -1);

	const std::string missing = yrvo::test::Captured([] { EXPECT_FALSE(K_SetFollowerByName(0, "Nobody")); });
	// The first letter is left out of the search so that the text matches with either a capital or
	// a small one.
	EXPECT_NE(missing.find("ollower 'Nobody' not found"), std::string::npos) << missing;
	EXPECT_EQ(kart->followerskin, -1);
	// One number just past the table and one far beyond it.
	for (int32_t num : {2, 1000})
	{
		const std::string text = yrvo::test::Captured([num] { K_SetFollowerByNum(0, num); });
		EXPECT_NE(text.find("ollower " + std::to_string(num) + " not found"), std::string::npos) << text;
		EXPECT_EQ(kart->followerskin, -1);
	}
	EXPECT_EQ(yrvo::test::Captured([] { K_SetFollowerByNum(0, -1); }), "") << "none is no fault";
}

TEST_F(Followers, TheSameNumberKeepsTheObjectAndAnotherReplacesIt)
{
	K_SetFollowerByNum(0, 0);
	Tic();
	mobj_t *first = Follower();
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first->type, MT_FOLLOWER);
	K_SetFollowerByNum(0, 0);
	EXPECT_EQ(Follower(), first) << "a colour change sets the same number again";
	// A different number removes the old object at once but spawns nothing itself.
	K_SetFollowerByNum(0, 1);
	EXPECT_EQ(Follower(), nullptr);
	EXPECT_TRUE(P_MobjWasRemoved(first));
	Tic();
	EXPECT_NE(Follower(), nullptr) << "the next tic spawns the new one";
}

// A slot that is cleared, or a kart reborn in the level, removes its follower and lets go of every counted reference
// the record held, so the objects it pointed at can be freed; a rebirth keeps the Vedevar ghost it is owed.
TEST_F(Followers, AClearedOrRebornSlotHoldsNoReference)
{
	yrvo::test::UseDisplayedGamestate(GS_LEVEL, true);
	for (const bool cleared : {true, false})
	{
		SCOPED_TRACE(cleared ? "cleared" : "reborn");
		K_SetFollowerByNum(0, 0);
		Tic();
		mobj_t *follower = Follower();
		ASSERT_NE(follower, nullptr);
		mobj_t *attacker = Spawn(96, 64);
		mobj_t *swarm = Spawn(96, 64);
		mobj_t *ghost = Spawn(96, 64);
		// P_SetTarget2 counts the reference on the object pointed at, which is what lets the
		// checks below tell a released object from one still held.
		P_SetTarget2(&kart->pippitattacker, attacker);
		P_SetTarget2(&kart->swarmcontroller, swarm);
		P_SetTarget2(&kart->hovervedevar, ghost);
		// The count is read rather than assumed, since others may also hold the follower; only the
		// record's single share has to be gone afterwards.
		const int32_t held = follower->thinker.references;
		ASSERT_GE(held, 1);
		if (cleared)
			CL_ClearPlayer(0);
		else
		{
			kart->jointime = 10;
			G_PlayerReborn(0, false);
		}
		EXPECT_TRUE(P_MobjWasRemoved(follower));
		EXPECT_EQ(kart->follower, nullptr);
		EXPECT_EQ(follower->thinker.references, held - 1) << "the record's reference is let go";
		EXPECT_EQ(kart->pippitattacker, nullptr);
		EXPECT_EQ(attacker->thinker.references, 0);
		EXPECT_EQ(swarm->thinker.references, 0);
		EXPECT_EQ(kart->hovervedevar, cleared ? nullptr : ghost);
		EXPECT_EQ(ghost->thinker.references, cleared ? 0 : 1);
		// After a rebirth the ghost is still held, so its reference is released here; in the
		// cleared round the field is already null.
		P_SetTarget2(&kart->hovervedevar, static_cast<mobj_t *>(nullptr));
		// Clearing emptied slot 0, so the reborn round needs a new player there and kart must
		// point at it.
		if (cleared)
			kart = AddPlayer(0, 64, 64);
	}
}

TEST_F(Followers, MatchAndOppositeFollowThePlayersColour)
{
	const followerdef_t &d = followers[0];
	skin_t skin{};
	skin.prefcolor = 7;
	EXPECT_EQ(K_GetEffectiveFollowerColor(9, &d, 3, &skin), 9) << "its own colour";
	// Colour 0 means none was chosen, so the definition's default of 5 applies.
	EXPECT_EQ(K_GetEffectiveFollowerColor(0, &d, 3, &skin), 5) << "the definition's";
	EXPECT_EQ(K_GetEffectiveFollowerColor(FOLLOWERCOLOR_MATCH, &d, 3, &skin), 3);
	EXPECT_EQ(K_GetEffectiveFollowerColor(FOLLOWERCOLOR_MATCH, &d, 0, &skin), 7) << "the skin's own colour";
	// Without a player colour the opposite is taken from the skin's colour, 7, after the same
	// fallback as for a match.
	EXPECT_EQ(K_GetEffectiveFollowerColor(FOLLOWERCOLOR_OPPOSITE, &d, 0, &skin), skincolors[7].invcolor);
	// With neither a definition nor a skin to ask, the first skin's colour is the last resort.
	EXPECT_EQ(K_GetEffectiveFollowerColor(0, nullptr, 0, nullptr), skins[0].prefcolor);
}

// A state is applied once per change of situation; state 0 hides the follower for good.
TEST_F(Followers, StatesChangeOncePerSituationAndZeroHidesForGood)
{
	const int32_t idle = MakeState(S_FIRSTFREESLOT, 5, S_FIRSTFREESLOT);
	const int32_t hurt = MakeState(S_FIRSTFREESLOT + 1, -1, S_FIRSTFREESLOT + 1);
	followers[0].idlestate = idle;
	followers[0].hurtstate = hurt;
	K_SetFollowerByNum(0, 0);
	Tic();
	mobj_t *f = Follower();
	ASSERT_NE(f, nullptr);
	EXPECT_EQ(f->state, &states[idle]);
	// The state was made with 5 tics, so entry gives 5 + 1 = 6.
	EXPECT_EQ(f->tics, 6) << "a timed state lasts one tic longer on entry";
	// The follower remembers its present situation as a number here: 1 is idle, and 3, passed
	// below, is hurt.
	EXPECT_EQ(f->extravalue1, 1);

	kart->spinouttimer = 20;
	Tic();
	EXPECT_EQ(f->state, &states[hurt]);
	EXPECT_EQ(f->tics, -1) << "an endless state is entered unchanged";
	// Asks for the idle state under the hurt number already in force. The number decides, so the
	// differing state is ignored.
	K_UpdateFollowerState(f, idle, 3);
	EXPECT_EQ(f->state, &states[hurt]) << "the same situation again changes nothing";

	K_SetFollowerState(f, 0);
	EXPECT_EQ(f->state, &states[S_INVISIBLE]);
	// This mark outlasts the change of situation: ending the spin-out below would otherwise bring
	// the idle state back.
	EXPECT_EQ(f->threshold, 1);
	kart->spinouttimer = 0;
	Tic();
	EXPECT_EQ(f->state, &states[S_INVISIBLE]) << "no later state changes";
	K_SetFollowerState(f, NUMSTATES + 5);
	EXPECT_EQ(f->state, &states[f->info->spawnstate]) << "a state outside the table falls back";
}

// A floating follower closes in on its spot behind the zuda, bobbing; it turns
// with the zuda.
TEST_F(Followers, AFloatingFollowerTrailsBehindAsTheZudaTurns)
{
	followers[0].horzlag = followers[0].vertlag = 2 * U;
	K_SetFollowerByNum(0, 0);
	Tic();
	mobj_t *f = Follower();
	ASSERT_NE(f, nullptr);
	EXPECT_EQ(f->x, kart->mo->x - 40 * U) << "spawned on its spot, 40 behind";
	EXPECT_EQ(f->z, kart->mo->z + 32 * U);
	kart->mo->angle = ANGLE_90;
	for (int i = 0; i < 30; i++)
	{
		Tic();
		// The handler only sets the momentum, so the test has to move the object itself before the
		// next round can close in further.
		P_MoveOrigin(f, f->x + f->momx, f->y + f->momy, f->z + f->momz);
	}
	EXPECT_NEAR(f->x, kart->mo->x, 2 * U) << "now behind a zuda facing north";
	EXPECT_NEAR(f->y, kart->mo->y - 40 * U, 2 * U);
	// The unsigned difference is read as signed, so an angle slightly below north gives a small
	// negative number instead of a huge positive one.
	EXPECT_NEAR(static_cast<double>(static_cast<int32_t>(f->angle - ANGLE_90)), 0.0, static_cast<double>(ANG1));
}

// On the ground a follower lands dead without a hop strength and hops again with one.
TEST_F(Followers, AGroundFollowerLandsOrHops)
{
	for (fixed16_t bobamp : {0, 4 * U})
	{
		followers[1].bobamp = bobamp;
		// Setting the same number again would keep the object of the previous round, so it is
		// dropped first and each hop strength starts with a fresh one.
		K_SetFollowerByNum(0, -1);
		K_SetFollowerByNum(0, 1);
		Tic();
		mobj_t *f = Follower();
		ASSERT_NE(f, nullptr);
		// One unit under the floor and still falling, so the next tic has to lift the follower to
		// the floor and settle its momentum.
		f->z = kart->mo->floorz - U;
		f->momz = -3 * U;
		Tic();
		EXPECT_EQ(f->z, kart->mo->floorz);
		if (bobamp)
			EXPECT_GT(f->momz, 0) << "hops";
		else
			EXPECT_EQ(f->momz, 0) << "lands dead";
	}
}

TEST_F(Followers, ASpectatorHasNoneAndAFollowerSharesTheZudasHitLag)
{
	K_SetFollowerByNum(0, 0);
	Tic();
	ASSERT_NE(Follower(), nullptr);
	kart->mo->hitlag = 12;
	kart->mo->eflags |= MFE_DAMAGEHITLAG;
	Tic();
	EXPECT_EQ(Follower()->hitlag, 12);
	EXPECT_TRUE(Follower()->eflags & MFE_DAMAGEHITLAG);
	// Kept before the next tic, which clears the record's pointer, so that the object's removal
	// can still be checked.
	mobj_t *f = Follower();
	kart->spectator = 1;
	Tic();
	EXPECT_EQ(Follower(), nullptr);
	EXPECT_TRUE(P_MobjWasRemoved(f));
}

TEST_F(Followers, BubblesComeOnlyWithABubbleScale)
{
	followers[0].bubblescale = U;
	K_SetFollowerByNum(0, 0);
	Tic();
	ASSERT_NE(Follower(), nullptr);
	// The bubbles hang on the follower's hnext chain, the front one first and the back one after
	// it.
	ASSERT_NE(Follower()->hnext, nullptr);
	EXPECT_EQ(Follower()->hnext->type, MT_FOLLOWERBUBBLE_FRONT);
	ASSERT_NE(Follower()->hnext->hnext, nullptr);
	EXPECT_EQ(Follower()->hnext->hnext->type, MT_FOLLOWERBUBBLE_BACK);
	mobj_t *front = Follower()->hnext;
	K_RemoveFollower(kart);
	EXPECT_TRUE(P_MobjWasRemoved(front)) << "the bubbles go with it";
	followers[1].bubblescale = 0;
	K_SetFollowerByNum(0, 1);
	Tic();
	EXPECT_EQ(Follower()->hnext, nullptr);
}

// The melody horn of a local player marks every ancient shrine with a hidden
// horn code for 70 tics; a marked shrine keeps its own, and a bot's honk or
// one on a map whose melody was found marks none.
TEST_F(Followers, TheMelodyHornMarksTheShrines)
{
	followers[0].hornsound = sfx_melody;
	K_SetFollowerByNum(0, 0);
	Tic();
	ASSERT_NE(Follower(), nullptr);
	// Makes every player count as local for this test; the scoped value puts the old hook back at
	// the end.
	const yrvo::test::Scoped<bool (*)(int32_t)> local(round_hooks.party_local, [](int32_t) { return true; });
	ASSERT_TRUE(P_IsPartyPlayer(kart));
	const yrvo::test::Scoped<int32_t> tasteless(cv_tastelesstaunts.value, 1);
	mobj_t *shrine = P_SpawnMobj(0, 0, 0, MT_ANCIENTSHRINE);
	ASSERT_NE(shrine, nullptr);
	K_FollowerHornTaunt(kart, kart, false);
	EXPECT_EQ(shrine->tracer, nullptr) << "not the melody's call";
	kart->bot = true;
	K_FollowerHornTaunt(kart, kart, true);
	EXPECT_EQ(shrine->tracer, nullptr) << "a bot's honk";
	kart->bot = false;
	K_FollowerHornTaunt(kart, kart, true);
	ASSERT_NE(shrine->tracer, nullptr);
	mobj_t *code = shrine->tracer;
	EXPECT_EQ(code->type, MT_HORNCODE);
	EXPECT_EQ(code->fuse, 70);
	EXPECT_TRUE(code->renderflags & RF_DONTDRAW);
	K_FollowerHornTaunt(kart, kart, true);
	EXPECT_EQ(shrine->tracer, code) << "a live one stays";
	// The shrine's tracer keeps pointing at the removed object, so an unchanged tracer below means
	// that no new code was spawned.
	P_RemoveMobj(code);
	P_AllocMapHeader(0);
	// Map numbers start at 1 and headers at 0, so map 1 reads the header allocated above.
	const yrvo::test::Scoped<decltype(gamemap)> map(gamemap, 1);
	mapheaderinfo[0]->records.mapvisited = MV_MYSTICMELODY;
	K_FollowerHornTaunt(kart, kart, true);
	EXPECT_EQ(shrine->tracer, code) << "the map's melody was found";
	mapheaderinfo[0]->records.mapvisited = 0;
	followers[0].hornsound = 5;
	K_FollowerHornTaunt(kart, kart, true);
	EXPECT_EQ(shrine->tracer, code) << "another horn is no melody";
	followers[0].hornsound = sfx_melody;
	K_FollowerHornTaunt(kart, kart, true);
	EXPECT_NE(shrine->tracer, code) << "a gone one is replaced";
}

// A honk's horn shakes along its facing, harder the more of its time is left
// and the other way each tic; near its end it holds still, kept while its
// sound plays from it.
TEST_F(Followers, TheHornShakesWhileItHasTimeAndLastsWhileItSounds)
{
	followers[0].hornsound = 5;
	K_SetFollowerByNum(0, 0);
	Tic();
	ASSERT_NE(Follower(), nullptr);
	const yrvo::test::Scoped<int32_t> tasteless(cv_tastelesstaunts.value, 1);
	K_FollowerHornTaunt(kart, kart, false);
	mobj_t *horn = Follower()->hprev;
	ASSERT_NE(horn, nullptr);
	ASSERT_EQ(horn->fuse, 17);
	const yrvo::test::Scoped<decltype(leveltime)> time(leveltime, 10);
	Tic();
	// The strength follows the time left less one: a fuse of 17 gives 16. The fuse does not run
	// down here, so the odd tic below expects the same strength with its sign turned.
	const fixed16_t shake = 16 * horn->destscale / 2;
	EXPECT_EQ(horn->sprxoff, P_ReturnThrustX(horn, horn->angle, shake));
	EXPECT_EQ(horn->spryoff, P_ReturnThrustY(horn, horn->angle, shake));
	EXPECT_EQ(horn->sprzoff, -horn->sprxoff);
	// Guards the comparisons above, which would also hold if both sides were zero.
	EXPECT_NE(std::abs(horn->sprxoff) + std::abs(horn->spryoff), 0);
	leveltime = 11;
	Tic();
	EXPECT_EQ(horn->sprxoff, P_ReturnThrustX(horn, horn->angle, -shake)) << "the other way on odd tics";

	// Static because the hook is a plain function pointer, so its lambda cannot capture a local.
	static bool sounding = false;
	const yrvo::test::Scoped<bool (*)(const mobj_t *, int32_t)> playing(zuda_effect_hooks.sound_playing,
		[](const mobj_t *, int32_t sfx) { return sounding && sfx == 5; });
	// With one tic left the strength is 1 - 1 = 0, hence no offset.
	horn->fuse = 1;
	Tic();
	EXPECT_EQ(horn->fuse, 1) << "silent: its time runs on";
	EXPECT_EQ(horn->sprxoff, 0);
	sounding = true;
	Tic();
	// Raised from 1 to 2, so that the next countdown would not end the horn while its sound plays.
	EXPECT_EQ(horn->fuse, 2) << "its sound keeps it";
	EXPECT_EQ(horn->sprxoff, 0);
	// A static outlives the test, so it is reset for a repeated run.
	sounding = false;
}

} // namespace

} // namespace unity_kart_k_follower_test
