// The object thinker: hit-lag, scaling, resting, the ambient sound, the ring's
// own tic and fuse, the facing trigger, in-state animation, the pushable's
// return and a zoom tube's free flight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "game/g_game.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim_fixture.h"
#include "support/sound_device.h"
#include "support/sim_units.h"

namespace unity_playsim_mobj_think_test
{

namespace
{

// Runs the object thinker on objects whose type rows and states the tests fill themselves, and
// compares their fields before and after. Most tests spawn with Make, set the fields that select
// one branch of the thinker, and step that object alone with Think. The ambient sound and the ring
// go through P_Ticker instead, so the whole level advances, while the animation test calls
// P_CycleMobjState directly. Objects that borrow players[0] give it back before they are removed
// or the test ends.
constexpr int32_t S_STAY = S_FIRSTFREESLOT + 200, S_WALK = S_STAY + 1, S_NEXT = S_STAY + 2;
constexpr mobjtype_t T = MT_FIRSTFREESLOT + 20;

class MobjThink : public PlaysimTest
{
protected:
	void SetUp() override
	{
		PlaysimTest::SetUp();
		// S_STAY and S_NEXT hold for good at -1 tics, while S_WALK counts 5 tics down, which gives
		// a test a timer to watch.
		MakeState(S_STAY, -1, S_STAY);
		MakeState(S_WALK, 5, S_NEXT);
		MakeState(S_NEXT, -1, S_NEXT);
		LoadRow(3);
	}

	// A type with a body of radius 16 and height 32 that spawns in state.
	mobjtype_t Row(mobjtype_t type, int32_t state = S_STAY, uint32_t flags = 0)
	{
		mobjinfo_t &row = Info(type);
		row = {};
		row.radius = 16 * U;
		row.height = 32 * U;
		row.spawnstate = state;
		row.spawnhealth = 1000;
		row.flags = static_cast<int32_t>(flags);
		return type;
	}
	mobj_t *Make(mobjtype_t type = T, int x = 64, int32_t state = S_STAY, uint32_t flags = 0)
	{
		// Each call rewrites the row of its type, so a second Make of the same type changes the
		// row behind objects already spawned. They keep the state they were given at their own
		// spawn.
		return P_SpawnMobj(x * U, 64 * U, 0, Row(type, state, flags));
	}
	// Steps this one object only: other objects do not think and leveltime stands still.
	static void Think(mobj_t *mo)
	{
		P_MapStart();
		P_MobjThinker(&mo->thinker);
		P_MapEnd();
	}
	// The executors' debug lines of the tag while fn runs.
	template <typename Fn>
	static int Executions(int tag, Fn fn)
	{
		cht_debug |= DBG_GAMELOGIC;
		const std::string text = yrvo::test::Captured(fn);
		cht_debug = 0;
		// The newline ends the number, so tag 9 is not counted where the log says tag 90.
		const std::string line = "Executing trigger linedefs of tag " + std::to_string(tag) + "\n";
		int n = 0;
		for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
			n++;
		return n;
	}
};

TEST_F(MobjThink, HitlagHoldsEverythingButReferencesUntilItRunsOut)
{
	mobj_t *mo = Make(T, 64, S_WALK);
	mobj_t *gone = Make(T, 200);
	P_SetTarget2(&mo->target, gone);
	// The target now refers to a removed object, the reference that the first tic has to clean.
	P_RemoveMobj(gone);
	mo->momx = U;
	mo->destscale = U / 2;
	mo->scalespeed = U / 8;
	mo->hitlag = 2;
	const fixed16_t x = mo->x;
	for (int tic = 1; tic <= 2; tic++)
	{
		// Hitlag goes 2, 1, 0, and the pause flag is still set on the tic that reaches 0.
		Think(mo);
		EXPECT_EQ(mo->target, nullptr) << "references are cleaned even while held";
		EXPECT_TRUE(mo->eflags & MFE_HITLAGPAUSE) << tic;
		EXPECT_EQ(mo->hitlag, 2 - tic);
		EXPECT_EQ(mo->tics, 5);
		EXPECT_EQ(mo->x, x);
		EXPECT_EQ(mo->scale, U);
	}
	// The third tic is the first free one, and each held step now happens once: tics 5 to 4, x on
	// by U, scale down by U / 8.
	Think(mo);
	EXPECT_FALSE(mo->eflags & MFE_HITLAGPAUSE);
	EXPECT_EQ(mo->tics, 4);
	EXPECT_EQ(mo->x, x + U);
	EXPECT_EQ(mo->scale, U - U / 8);
}

TEST_F(MobjThink, APlayersObjectIsHeldOnlyByHitlagBeyondItsNullHitlag)
{
	const struct
	{
		bool player;
		int32_t hitlag, nullhitlag;
		// For a player, hitlag equal to nullhitlag does not hold: 2 against 2 runs freely, 3
		// against 2 is held.
		bool held;
	} rows[] = {{false, 1, 0, true}, {false, 0, 0, false}, {true, 2, 2, false}, {true, 3, 2, true}};
	for (const auto &row : rows)
	{
		mobj_t *mo = Make();
		players[0].nullhitlag = row.nullhitlag;
		mo->player = row.player ? &players[0] : nullptr;
		mo->hitlag = row.hitlag;
		Think(mo);
		EXPECT_EQ((mo->eflags & MFE_HITLAGPAUSE) != 0, row.held) << row.player << " " << row.hitlag;
		// held counts as 1 here, so hitlag only runs down on a tic that holds the object.
		EXPECT_EQ(mo->hitlag, row.hitlag - row.held);
		mo->player = nullptr;
		P_RemoveMobj(mo);
	}
}

TEST_F(MobjThink, ShrinkingToNothingRemovesAnObjectButOnlyHidesAPlayers)
{
	mobj_t *mo = Make();
	mo->destscale = 0;
	// Two steps of U / 2 take the scale from U to 0: the object survives the first and is removed
	// by the second.
	mo->scalespeed = U / 2;
	Think(mo);
	EXPECT_EQ(mo->scale, U / 2);
	Think(mo);
	EXPECT_TRUE(P_MobjWasRemoved(mo));

	mobj_t *kart = Make();
	kart->player = &players[0];
	kart->destscale = U / 2;
	// One step is as large as the whole scale, so a single tic is enough to hide the player's
	// object.
	kart->scalespeed = U;
	Think(kart);
	ASSERT_FALSE(P_MobjWasRemoved(kart));
	// Compared with the whole mask, so every bit of RF_DONTDRAW has to be set.
	EXPECT_EQ(kart->renderflags & RF_DONTDRAW, RF_DONTDRAW);
	kart->player = nullptr;
}

TEST_F(MobjThink, ARestingObjectSkipsVerticalMovement)
{
	mobj_t *rest = Make();
	// Spawned at z 0 without vertical momentum, this one really lies on its floor, so the
	// leftovers of an earlier landing are cleared.
	rest->eflags |= MFE_ONGROUND | MFE_JUSTHITFLOOR;
	rest->pmomz = 5 * U;
	mobj_t *fall = Make(T, 200);
	fall->z = 10 * U;
	fall->momz = -U;
	// The ground flag alone does not make it rest: at z 10 it is off the floor and still falls by
	// its momentum.
	fall->eflags |= MFE_ONGROUND;
	Think(rest);
	Think(fall);
	EXPECT_EQ(rest->pmomz, 0);
	EXPECT_FALSE(rest->eflags & MFE_JUSTHITFLOOR);
	EXPECT_EQ(fall->z, 9 * U) << "not exactly on its floor: it moves";
}

TEST_F(MobjThink, AnAmbientSoundPlaysEveryPeriodAndNeverMoves)
{
	const struct
	{
		int32_t period, plays;
	} rows[] = {{35, 3}, {0, 0}, {-4, 0}}; // a script may leave no period: nothing plays
	for (const auto &row : rows)
	{
		Restart();
		LoadRow(1);
		yrvo::test::ListenAt(0, 0, 0); // the sounds are heard
		mobj_t *mo = Make(MT_AMBIENT);
		// For this type health holds the period in tics and threshold the number of the sound,
		// which is looked for in the records below.
		mo->health = row.period;
		mo->threshold = 77;
		mo->momx = U;
		const fixed16_t x = mo->x;
		CallTrace_Start();
		yrvo::test::RecordSounds();
		// Leveltimes 0 to 70 hold three multiples of 35: 0, 35 and 70.
		while (leveltime <= 70)
			P_Ticker(true);
		int plays = 0;
		// A record counts if it starts with the number and a space, so a sound such as 770 is left
		// out.
		for (const std::string &detail : yrvo::test::SoundVolumesStarted())
			plays += detail.rfind("77 ", 0) == 0;
		EXPECT_EQ(plays, row.plays) << row.period;
		EXPECT_EQ(mo->x, x);
	}
}

// The loose ring's step of the ring attraction, which runs after the ring's
// own tic, blinks it through its last 174 tics.
TEST_F(MobjThink, ARingBlinksThroughItsLast174TicsThenSparklesInItsColour)
{
	// Gives the sparkle a state that never ends, so it is still alive to be counted after the ring
	// has gone.
	Row(MT_SIGNSPARKLE);
	mobj_t *ring = Make(MT_RING);
	ring->fuse = 200;
	ring->color = 0;
	std::vector<int> hidden;
	// Stops one tic short of the fuse; the tic after the loop is the one that removes the ring.
	for (int tic = 1; tic < 200; tic++)
	{
		P_Ticker(true);
		ASSERT_FALSE(P_MobjWasRemoved(ring)) << tic;
		EXPECT_EQ(ring->fuse, 200 - tic) << "the generic fuse step stays out of a ring's tic";
		if (ring->renderflags & RF_DONTDRAW)
			hidden.push_back(tic);
	}
	ASSERT_FALSE(hidden.empty());
	EXPECT_GT(hidden.front(), 25) << "steady for 25 tics";
	// Tics 26 to 199 are the 174 blinking ones, and half of them is 87.
	EXPECT_EQ(hidden.size(), 87u) << "then hidden on every other tic";
	P_Ticker(true);
	EXPECT_TRUE(P_MobjWasRemoved(ring));
	int sparkles = 0;
	for (mobj_t *mo : LiveObjects())
		if (mo->type == MT_SIGNSPARKLE)
		{
			sparkles++;
			EXPECT_EQ(mo->color, 40);
			EXPECT_TRUE(mo->colorized);
		}
	EXPECT_EQ(sparkles, 1);
}

TEST_F(MobjThink, AnItemBoxComesBackFromHidingOnlyInACircuitRace)
{
	const struct
	{
		uint32_t rules;
		bool back;
	} rows[] = {{GTR_CIRCUIT, true}, {GTR_BUMPERS, false}};
	// gametyperules is global, so its value is kept here and put back after the rows.
	const uint32_t rules = gametyperules;
	MakeState(S_INVISIBLE, -1, S_INVISIBLE);
	leveltime = 1; // after the start signal, which reveals hidden boxes
	for (const auto &row : rows)
	{
		gametyperules = row.rules;
		mobj_t *box = Make(MT_RANDOMITEM, 64, S_INVISIBLE, MF_NOCLIPTHING);
		P_SetMobjState(box, S_INVISIBLE); // taken: a battle box spawns showing the item-box look
		box->fuse = 1;                    // its last tic blinks it hidden first
		Think(box);
		ASSERT_FALSE(P_MobjWasRemoved(box)) << row.rules;
		// Coming back means both touchable and visible again; in the other mode the box must stay
		// hidden and untouchable after its fuse.
		EXPECT_EQ((box->flags & MF_NOCLIPTHING) == 0, row.back) << row.rules;
		EXPECT_EQ((box->renderflags & RF_DONTDRAW) == 0, row.back) << row.rules;
		P_RemoveMobj(box);
	}
	gametyperules = rules;
}

TEST_F(MobjThink, AFacingTriggerFiresOnceOrEveryPeriodWhileLookingAway)
{
	const struct
	{
		int32_t lastlook;
		int fires;
	} rows[] = {{0, 1}, {1, 3}};
	for (const auto &row : rows)
	{
		mobj_t *watcher = Make();
		mobj_t *tracer = Make(T, 200);
		P_SetTarget2(&watcher->tracer, tracer);
		watcher->eflags |= MFE_TRACERANGLE;
		watcher->angle = ANGLE_180; // looking away
		// The tolerance is 10 degrees. The tracer lies along x at angle 0, so a watcher at 180
		// degrees is far outside it.
		watcher->extravalue1 = static_cast<int32_t>(ANGLE_90 / 9);
		watcher->extravalue2 = 9;
		watcher->cusval = 2;
		watcher->lastlook = row.lastlook;
		EXPECT_EQ(Executions(9,
					  [&] {
						  for (int tic = 0; tic < 7; tic++)
							  Think(watcher);
					  }),
			row.fires)
			<< row.lastlook;
		// With lastlook 0 the trigger switches itself off after firing; otherwise it stays armed.
		EXPECT_EQ((watcher->eflags & MFE_TRACERANGLE) != 0, row.lastlook != 0);
		watcher->angle = 0; // facing it: the timer restarts and nothing fires
		// Armed again because the row that fires once has dropped the flag; without it, no firing
		// would prove nothing about the facing.
		watcher->eflags |= MFE_TRACERANGLE;
		watcher->extravalue2 = 9;
		watcher->cusval = 2;
		EXPECT_EQ(Executions(9, [&] { Think(watcher); }), 0);
		// The timer is back at the full period from cusval, so looking away again starts a new
		// wait.
		EXPECT_EQ(watcher->cvmem, 2);
	}
}

TEST_F(MobjThink, InStateAnimationRunsForwardOrBackFromTheStateFrame)
{
	const struct
	{
		uint32_t frame;
		std::vector<uint32_t> shown;
	} rows[] = {
		{2, {2, 3, 4, 5, 2, 3}},
		{5 | FF_REVERSEANIM, {5, 4, 3, 2, 5, 4}},
	};
	for (const auto &row : rows)
	{
		state_t &st = State(S_NEXT);
		// The 3 is the number of frames after the first and the 4 the tics each is shown: frames 2
		// to 5, then round again. S_WALK as successor would show up if the state were ever left.
		st = state_t{0, row.frame | FF_ANIMATE, -1, nullptr, 3, 4, S_WALK};
		mobj_t *mo = Make(T, 64, S_NEXT);
		std::vector<uint32_t> shown;
		for (int tic = 0; tic < 24; tic++)
		{
			// Sampled before the cycle step on every fourth tic, so 24 tics give six frames, one
			// full round and two more. The mask strips the animation flags from the number.
			if (tic % 4 == 0)
				shown.push_back(mo->frame & FF_FRAMEMASK);
			P_CycleMobjState(mo);
		}
		EXPECT_EQ(shown, row.shown) << row.frame;
		EXPECT_EQ(mo->state, &states[S_NEXT]) << "tics -1 never leaves the state";
	}
}

TEST_F(MobjThink, APushableSnowmanReturnsToItsMapPositionWithItsFlags)
{
	mapthing_t thing{};
	thing.x = 200;
	thing.y = 64;
	mobj_t *snowman = Make(MT_SNOWMAN, 64, S_STAY, MF_PUSHABLE | MF_SOLID);
	snowman->spawnpoint = &thing;
	// The flags now lack MF_PUSHABLE, so the check below shows that the return keeps the current
	// flags and adds that one.
	snowman->flags = MF_SOLID | MF_SLIDEME;
	snowman->flags2 = MF2_AMBUSH;
	// The fuse runs out on the next tic, which replaces the object instead of moving it: the old
	// one is removed and a new one stands at the map position.
	snowman->fuse = 1;
	Think(snowman);
	EXPECT_TRUE(P_MobjWasRemoved(snowman));
	std::vector<mobj_t *> live = LiveObjects();
	ASSERT_EQ(live.size(), 1u);
	EXPECT_EQ(live[0]->x, 200 * U);
	EXPECT_EQ(live[0]->y, 64 * U);
	EXPECT_EQ(live[0]->flags, MF_SOLID | MF_SLIDEME | MF_PUSHABLE);
	EXPECT_EQ(live[0]->flags2, MF2_AMBUSH);
	EXPECT_EQ(live[0]->spawnpoint, &thing);
}

TEST_F(MobjThink, AZoomTubeRiderFliesStraightThroughTheFloor)
{
	mobj_t *rider = Make(MT_PLAYER);
	mobj_t *tube = Make(T, 200);
	rider->player = &players[0];
	players[0].carry = CR_ZOOMTUBE;
	P_SetTarget2(&rider->tracer, tube);
	rider->momx = 3 * U;
	// Far more than the height above the floor at 0, so any floor check would stop the rider short
	// of -40.
	rider->momz = -40 * U;
	const fixed16_t x = rider->x;
	Think(rider);
	EXPECT_EQ(rider->x, x + 3 * U);
	EXPECT_EQ(rider->z, -40 * U) << "no floor stops it";
	EXPECT_EQ(rider->terrain, nullptr);
	rider->player = nullptr;
}

} // namespace

} // namespace unity_playsim_mobj_think_test
