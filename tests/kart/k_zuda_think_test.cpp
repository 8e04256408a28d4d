// The zuda's per-tic update: its timers by the ground and the air, the clamps,
// sphere digestion, tripwire leniency, the respawn button, the HUD counters,
// trailing items and the hit-lag cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/calltrace.h"
#include "kart/k_terrain.h"
#include "kart/k_zuda.h"
#include "playsim/p_map.h"
#include "resources/deh_tables.h"
#include "world/p_slopes.h"
#include "zuda_fixture.h"
#include "support/engine_states.h"
#include "support/sim_units.h"

namespace unity_kart_k_zuda_think_test
{

namespace
{

class ZudaThink : public ZudaTest
{
protected:
	// Runs a single tic of the update with a command built from the given buttons, so an expected
	// value one step away from the start is one tic's change.
	void Think(uint16_t buttons = 0)
	{
		ticcmd_t cmd = Command(buttons, 0);
		K_ZudaPlayerThink(kart, &cmd);
	}
	// Sets an absolute height and does not undo it; a test that goes on afterwards has to put the
	// old z back itself.
	void Lift() { kart->mo->z = 64 * U; }
};

TEST(ZudaHudList, TheHudEntriesFollowTheScriptNames)
{
	// The list is indexed by the khud values, so an entry inserted into one and not the other
	// shifts the names after it. The 13 pairs sample the table and the count below pins its size.
	const std::pair<int32_t, const char *> entries[] = {{khud_itemblink, "ITEMBLINK"},
		{khud_rouletteoffset, "ROULETTEOFFSET"}, {khud_ringspblock, "RINGSPBLOCK"}, {khud_lapanimation, "LAPANIMATION"},
		{khud_laphand, "LAPHAND"}, {khud_finish, "FINISH"}, {khud_fault, "FAULT"}, {khud_BOOSTCAM, "BOOSTCAM"},
		{khud_destboostcam, "DESTBOOSTCAM"}, {khud_TIMEOVERCAM, "TIMEOVERCAM"}, {khud_AIRCAM, "AIRCAM"},
		{khud_enginesnd, "ENGINESND"}, {khud_trickcool, "TRICKCOOL"}};
	for (const auto &[index, name] : entries)
		EXPECT_STREQ(KARTHUD_LIST[index], name);
	EXPECT_EQ(NUMKARTHUD, 21);
}

TEST_F(ZudaThink, TimersRunByTheGroundAndTheAir)
{
	struct Case
	{
		const char *what;
		bool air;
		void (*set)(player_t *);
		// The readers widen to int32_t, so that one table can hold fields of different widths and
		// signs.
		int32_t (*read)(const player_t *);
		int32_t expected;
	};
	// Some numbers worked out: 300 / 82 rounds down to 3, so the ring boost drops to 297; 4096 is
	// a sixteenth in 16.16 fixed point; and 1872 is 65536 / 35 rounded down, the air camera's
	// first step from zero.
	const Case cases[] = {
		{"a spin-out counts down on the ground", false, [](player_t *p) { p->spinouttimer = 10; },
			[](const player_t *p) { return int32_t{p->spinouttimer}; }, 9},
		{"in the air it waits", true, [](player_t *p) { p->spinouttimer = 10; },
			[](const player_t *p) { return int32_t{p->spinouttimer}; }, 10},
		{"unless its kind runs in the air", true,
			[](player_t *p) {
				p->spinouttimer = 10;
				p->spinouttype = KSPIN_EXPLOSION;
			},
			[](const player_t *p) { return int32_t{p->spinouttimer}; }, 9},
		{"a grown zuda keeps its time in the air", true, [](player_t *p) { p->growshrinktimer = 50; },
			[](const player_t *p) { return int32_t{p->growshrinktimer}; }, 50},
		{"and loses it on the ground", false, [](player_t *p) { p->growshrinktimer = 50; },
			[](const player_t *p) { return int32_t{p->growshrinktimer}; }, 49},
		{"a shrunk zuda loses shrink time in the air", true, [](player_t *p) { p->growshrinktimer = -50; },
			[](const player_t *p) { return int32_t{p->growshrinktimer}; }, -49},
		{"rings above 20 become 20", false, [](player_t *p) { p->rings = 25; },
			[](const player_t *p) { return int32_t{p->rings}; }, 20},
		{"rings below -20 become -20", false, [](player_t *p) { p->rings = -30; },
			[](const player_t *p) { return int32_t{p->rings}; }, -20},
		{"a start boost runs out only on the ground", true, [](player_t *p) { p->startboost = 5; },
			[](const player_t *p) { return int32_t{p->startboost}; }, 5},
		{"a drop dash everywhere", true, [](player_t *p) { p->dropdashboost = 5; },
			[](const player_t *p) { return int32_t{p->dropdashboost}; }, 4},
		{"the wait after a respawn too", true, [](player_t *p) { p->respawncooldown = 5; },
			[](const player_t *p) { return int32_t{p->respawncooldown}; }, 4},
		{"the sneaker's end forgets the stack", false,
			[](player_t *p) {
				// A timer of 1 reaches zero within this tic, which is the moment the count of
				// stacked sneakers has to be cleared.
				p->sneakertimer = 1;
				p->numsneakers = 3;
			},
			[](const player_t *p) { return int32_t{p->numsneakers}; }, 0},
		{"a trick charge never runs out while drifting", false,
			[](player_t *p) {
				// A charge of 1 would be gone after this tic if it counted down, so its survival
				// shows that the drift holds it.
				p->trickcharge = 1;
				p->drift = 3;
			},
			[](const player_t *p) { return int32_t{p->trickcharge}; }, 1},
		{"the ring boost falls by a share of itself", false, [](player_t *p) { p->ringboost = 300; },
			[](const player_t *p) { return int32_t{p->ringboost}; }, 300 - 300 / 82},
		{"the top's acceleration returns to 12.0", false, [](player_t *p) { p->topaccel = 4 * U; },
			[](const player_t *p) { return p->topaccel; }, 4 * U + 4096},
		{"ring volume starts at 100", false, [](player_t *p) { p->ringvolume = 3; },
			[](const player_t *p) { return int32_t{p->ringvolume}; }, 100},
		{"and climbs to 255", false, [](player_t *p) { p->ringvolume = 255; },
			[](const player_t *p) { return int32_t{p->ringvolume}; }, 255},
		{"control grows from 1 in control", false, [](player_t *p) { p->incontrol = -40; },
			[](const player_t *p) { return int32_t{p->incontrol}; }, 1},
		{"and shrinks from -1 in a spin-out", false,
			[](player_t *p) {
				// The count restarts when its direction changes: 175 in control becomes -1 in one
				// tic rather than 174, just as -40 becomes 1 in the row above.
				p->incontrol = 175;
				p->spinouttimer = 5;
			},
			[](const player_t *p) { return int32_t{p->incontrol}; }, -1},
		{"the air camera rises in the air", true, [](player_t *) {},
			[](const player_t *p) { return p->karthud[khud_AIRCAM]; }, 1872},
	};
	for (const Case &c : cases)
	{
		// The cases share one kart, so its fields are copied back after each run. The height
		// belongs to the object, not to the player, and is restored separately.
		const player_t saved = *kart;
		const fixed16_t z = kart->mo->z;
		if (c.air)
			Lift();
		// Applied after the lift and just before the single tic, so nothing else runs between the
		// preset and its reading.
		c.set(kart);
		Think();
		EXPECT_EQ(c.read(kart), c.expected) << c.what;
		*kart = saved;
		kart->mo->z = z;
	}
}

TEST_F(ZudaThink, FortySpheresOfALightKartDigestEvery53Tics)
{
	// The lightest, slowest kart is set up before the first tic, because the digestion time is
	// worked out during that tic.
	kart->kartspeed = kart->kartweight = 1;
	kart->spheres = 40;
	// This tic loads the digestion time without using any of it up; the 53 tics counted below then
	// run it down and take one sphere.
	Think();
	EXPECT_EQ(kart->spheredigestion, 53u) << "70 - 40 * 17 / 40";
	int tics = 0;
	// The bound of 200 keeps a kart that never digests from looping forever; the count check below
	// then fails instead.
	while (kart->spheres == 40 && tics < 200)
	{
		Think();
		tics++;
	}
	EXPECT_EQ(tics, 53);
	EXPECT_EQ(kart->spheres, 39);
}

TEST_F(ZudaThink, TripwireLeniencyRunsOutTwiceAsFastWhenSlow)
{
	// At a crawl the leniency falls by 2, from 10 to 8; at top speed it falls by 1, to 9.
	for (const auto &[speed, expected] : {std::pair{U, 8}, std::pair{K_GetZudaSpeed(kart, false, true), 9}})
	{
		Roll(speed);
		kart->tripwireleniency = 10;
		kart->tripwirepass = TRIPPASS_SPEED;
		Think();
		EXPECT_EQ(kart->tripwireleniency, expected) << speed;
		EXPECT_EQ(kart->tripwirepass, TRIPPASS_SPEED) << "kept while lenient";
	}
	// The kart still rolls at top speed, so the last point goes in this tic, and the pass is
	// withdrawn in the same tic rather than one later.
	kart->tripwireleniency = 1;
	Think();
	EXPECT_EQ(kart->tripwirepass, TRIPPASS_NONE);
	// A sneaker passes and refreshes the leniency.
	kart->sneakertimer = 10;
	// The sneaker restores the pass in one tic even though the leniency had already run out, and
	// lifts the leniency from nothing to 15.
	Think();
	EXPECT_EQ(kart->tripwirepass, TRIPPASS_POWER);
	EXPECT_EQ(kart->tripwireleniency, 15);
}

TEST_F(ZudaThink, HoldingTheRespawnButton140TicsRespawns)
{
	CallTrace_Start();
	// One tic short of the limit, to pin the boundary: 139 held tics count but do not respawn, and
	// the 140th starts the respawn and clears the count.
	for (int tic = 0; tic < 139; tic++)
		Think(BT_RESPAWNPRESS);
	EXPECT_EQ(kart->finalfailsafe, 139);
	EXPECT_EQ(kart->respawn.state, RESPAWNST_NONE);
	Think(BT_RESPAWNPRESS);
	EXPECT_EQ(kart->respawn.state, RESPAWNST_MOVE);
	EXPECT_EQ(kart->finalfailsafe, 0);
	Think(BT_RESPAWNPRESS);
	EXPECT_EQ(kart->finalfailsafe, 0) << "no count while respawning";
	// The state is put back by hand so that the button counts again; one press followed by a tic
	// without it must then leave nothing behind.
	kart->respawn.state = RESPAWNST_NONE;
	Think(BT_RESPAWNPRESS);
	Think();
	EXPECT_EQ(kart->finalfailsafe, 0) << "letting go starts over";
	// The stuck prompt's message, then the respawn at its end.
	kart->stuckprompt = 247;
	Think();
	// The whole queue is compared, not just searched, so an additional message would fail the
	// check as well.
	EXPECT_EQ(yrvo::test::QueuedMessages(0), std::vector<std::string>{"Press \xAE to respawn"});
	CallTrace_Stop();
}

TEST_F(ZudaThink, NullHitLagShortensTheHitLagOnceAtTheEnd)
{
	kart->mo->hitlag = 10;
	kart->nullhitlag = 4;
	// The first call takes 4 off 10 and uses the amount up, so the second call finds nothing to
	// subtract and the 6 remains.
	K_ZudaPlayerAfterThink(kart);
	EXPECT_EQ(kart->mo->hitlag, 6);
	EXPECT_EQ(kart->nullhitlag, 0);
	K_ZudaPlayerAfterThink(kart);
	EXPECT_EQ(kart->mo->hitlag, 6);
	// More than the 6 tics still left, so a plain subtraction would give -44.
	kart->nullhitlag = 50;
	K_ZudaPlayerAfterThink(kart);
	EXPECT_EQ(kart->mo->hitlag, 0) << "never below 0";
}

TEST_F(ZudaThink, TheHudCountersStepAfterThePlayer)
{
	int32_t *hud = kart->karthud;
	hud[khud_lapanimation] = 5;
	hud[khud_trickcool] = 1;
	hud[khud_rouletteoffset] = 4 * U;
	// With no blink time left, the mode set on the next line has to be dropped by the update.
	hud[khud_itemblink] = 0;
	hud[khud_itemblinkmode] = 2;
	kart->rings = 7;
	// While the flag is set the fault counter climbs, from 1 to 2 here; once the flag is cleared
	// below, the next update puts it back to 0 instead of counting down.
	kart->pflags |= PF_FAULT;
	hud[khud_fault] = 1;
	K_ZudaPlayerHUDUpdate(kart);
	EXPECT_EQ(hud[khud_lapanimation], 4);
	EXPECT_EQ(hud[khud_trickcool], 0);
	EXPECT_EQ(hud[khud_rouletteoffset], 3 * U);
	EXPECT_EQ(hud[khud_itemblinkmode], 0);
	EXPECT_EQ(hud[khud_fault], 2);
	EXPECT_EQ(kart->hudrings, 7);
	EXPECT_EQ(hud[khud_ringdelay], 6) << "(30 - 0) / 5";
	kart->pflags &= ~PF_FAULT;
	// From here on the player counts as finished: the finish counter starts climbing, and the
	// shown rings stay at 7 although the player's own count falls to 3.
	kart->exiting = 1;
	K_ZudaPlayerHUDUpdate(kart);
	EXPECT_EQ(hud[khud_fault], 0);
	EXPECT_EQ(hud[khud_finish], 1);
	kart->rings = 3;
	K_ZudaPlayerHUDUpdate(kart);
	EXPECT_EQ(kart->hudrings, 7) << "a finished player's count stays";
	// A ring boost speeds the ring up to two frames a tic.
	kart->ringboost = 40;
	// The tic counter is cleared and the frame is read just before the update, so the step of two
	// can be measured from any starting frame. The remainder by 10 handles the wrap, for example 9
	// to 1.
	hud[khud_ringtics] = 0;
	const int32_t frame = hud[khud_ringframe];
	K_ZudaPlayerHUDUpdate(kart);
	EXPECT_EQ(hud[khud_ringdelay], 0);
	EXPECT_EQ(hud[khud_ringframe], (frame + 2) % 10);
}

TEST_F(ZudaThink, ATumbleBouncesLowerAndStops)
{
	// The kart stands on the ground, so the tic is treated as a landing: the bounce count goes up
	// and the height falls to four fifths, 100 to 80.
	kart->tumblebounces = 1;
	kart->tumbleheight = 100;
	Think();
	EXPECT_EQ(kart->tumblebounces, 2);
	EXPECT_EQ(kart->tumbleheight, 80);
	EXPECT_GT(kart->mo->momz, 0) << "thrown up again";
	EXPECT_EQ(kart->mo->hitlag, 3);
	// The upward throw and the hit lag are cleared by hand, so that the next tic is again a
	// landing and not part of the flight.
	kart->mo->momz = 0;
	kart->mo->hitlag = 0;
	// Four fifths of 20 would be 16, but this low, late bounce is marked as the last one and its
	// height is set to 10.
	kart->tumblebounces = 4;
	kart->tumbleheight = 20;
	Think();
	EXPECT_TRUE(kart->pflags & PF_TUMBLELASTBOUNCE);
	EXPECT_EQ(kart->tumbleheight, 10);
	// The tic after the marked bounce clears both the count and the mark, so a later tumble starts
	// fresh.
	kart->mo->momz = 0;
	Think();
	EXPECT_EQ(kart->tumblebounces, 0) << "the last bounce ends it";
	EXPECT_FALSE(kart->pflags & PF_TUMBLELASTBOUNCE);
}

// The round record notes offroad driving once it is past the first two tics' worth, and only for a player still
// racing.
TEST_F(ZudaThink, DrivingOffroadIsNotedOnceInTheRoundRecord)
{
	// The object keeps a pointer to this local, so the pointer has to be cleared before the test
	// returns; the last line does that.
	terraindef_t mud{};
	mud.offroad = 2;
	kart->mo->terrain = &mud;
	// A reference, so it shows each later change, including the whole-record reset below, which
	// assigns in place. Being const, it forces writes to go through the kart.
	const roundconditions_t &round = kart->roundconditions;
	Think();
	Think();
	EXPECT_FALSE(round.touchedoffroad) << "a brush with the grass is not offroad driving";
	Think();
	EXPECT_TRUE(round.touchedoffroad);
	EXPECT_TRUE(round.recheck);
	// Lowered by hand so that a second noting would raise it again; the kart is still on the mud
	// during the next tic.
	kart->roundconditions.recheck = false;
	Think();
	EXPECT_FALSE(round.recheck) << "the deed is noted once";

	kart->roundconditions = {};
	// The offroad value is cleared along with the record, and ten tics on the same mud are far
	// beyond the three that were enough above, so the finished state is what prevents the note.
	kart->offroad = 0;
	kart->exiting = 1;
	for (int tic = 0; tic < 10; tic++)
		Think();
	EXPECT_FALSE(round.touchedoffroad) << "a finished player drives where it likes";
	kart->mo->terrain = nullptr;
}

TEST_F(ZudaThink, AnItemOutWithNothingHeldIsForgotten)
{
	kart->itemtype = KITEM_BANANA;
	kart->itemamount = 1;
	// The flag is raised with no object linked behind the kart, which is the state the after-think
	// has to clean up: flag, item type and amount all go.
	K_SetItemOut(kart);
	EXPECT_TRUE(kart->itemflags & IF_ITEMOUT);
	EXPECT_EQ(kart->itemscale, 0);
	K_ZudaPlayerAfterThink(kart);
	EXPECT_FALSE(kart->itemflags & IF_ITEMOUT);
	EXPECT_EQ(kart->itemtype, 0);
	EXPECT_EQ(kart->itemamount, 0);
	kart->itemtype = KITEM_RIDU;
	// An arbitrary target other than -1, so that the reset can be seen.
	kart->lastjawztarget = 3;
	K_ZudaPlayerAfterThink(kart);
	EXPECT_EQ(kart->lastjawztarget, -1) << "no Ridu out: no target";
}

} // namespace

namespace
{

// Well past the first free slot, to stay clear of states that other set-up code may place at its
// start.
constexpr int32_t S_HELD = S_FIRSTFREESLOT + 200;

class ZudaTrail : public ZudaTest
{
protected:
	mobj_t *Item(int x)
	{
		// A state with a duration of -1 never runs out, so the object's behaviour in these tests
		// does not depend on state changes.
		MakeState(S_HELD, -1, S_HELD);
		mobjinfo_t &row = Info(MT_FIRSTFREESLOT);
		// The row is cleared first and has to be filled before the spawn below, which builds the
		// object from it. The radius of 8 returns in the expected follow length.
		row = {};
		row.radius = 8 * U;
		row.height = 16 * U;
		row.spawnstate = S_HELD;
		row.spawnhealth = 1;
		return P_SpawnMobj(x * U, 64 * U, 0, MT_FIRSTFREESLOT);
	}
	// Links the kart to items[0], that to items[1] and that to items[2], so index 0 is nearest the
	// kart. The item fields must match the chain, or the after-think could treat the items as no
	// longer held.
	void Chain(mobj_t *const (&items)[3])
	{
		P_SetTarget2(&kart->mo->hnext, items[0]);
		P_SetTarget2(&items[0]->hnext, items[1]);
		P_SetTarget2(&items[1]->hnext, items[2]);
		kart->itemtype = KITEM_BANANA;
		kart->itemamount = 3;
		kart->itemflags |= IF_ITEMOUT;
	}
	void MoveKartTo(int x)
	{
		P_MapStart();
		P_MoveOrigin(kart->mo, x * U, 64 * U, 0);
		P_MapEnd();
	}
	void Tic(mobj_t *const (&items)[3])
	{
		// The kart's after-think steers the chain first, and the objects' own thinkers then run on
		// what it set. Swapping the two would let the objects react a tic late.
		K_ZudaPlayerAfterThink(kart);
		P_MapStart();
		for (mobj_t *item : items)
			P_MobjThinker(&item->thinker);
		P_MapEnd();
	}
};

TEST_F(ZudaTrail, ThreeTrailingItemsGrowTheirFollowLengthAndACircleStopsTheWalk)
{
	mobj_t *const items[3] = {Item(36), Item(24), Item(12)};
	Chain(items);
	for (int tic = 0; tic < 300; tic++)
		Tic(items);
	// The kart's diagonal plus an object's, the latter about 11.3 units for a radius of 8.
	// FixedHypot is used here too, so that its rounding does not upset the exact comparison.
	const fixed16_t d = FixedHypot(kart->mo->radius, kart->mo->radius) + FixedHypot(8 * U, 8 * U);
	for (int i = 0; i < 3; i++)
	{
		EXPECT_EQ(items[i]->extravalue1, d) << "the follow length grew to the sum of the two diagonals";
		EXPECT_EQ(items[i]->y, 64 * U) << "straight behind";
	}
	EXPECT_EQ(kart->itemflags & IF_ITEMOUT, IF_ITEMOUT) << "held items stay out";
	// A script that closes the chain into a circle does not hang the walk.
	P_SetTarget2(&items[2]->hnext, items[0]);
	// The walk has to end by itself here: no link in the circle is null. The circle is opened
	// again afterwards.
	Tic(items);
	EXPECT_EQ(items[0]->extravalue1, d);
	P_SetTarget2(&items[2]->hnext, static_cast<mobj_t *>(nullptr));
}

// Three objects held out behind a zuda facing east. Standing, the zuda draws
// the objects close behind it; driving east, then stopping, it leaves each
// object at rest where its goal (the spacing behind the one before it) is
// last within reach, a third of the spacing beyond the goal. Either way each
// object ends behind the one before it, at rest, facing the way the chain
// went; none coasts past its goal and turns the chain round.
TEST_F(ZudaTrail, ThreeTrailingItemsComeToRestInOrderBehindTheZuda)
{
	struct Case
	{
		const char *what;
		int kart, first, drive; // x of the zuda and of the first object; tics driven 6 units a tic
	};
	const Case cases[] = {{"standing", 64, 36, 0}, {"driving, then stopping", 40, 30, 30}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// The kart is placed before the chain is built, so the objects start behind it at the
		// distances given in the case.
		MoveKartTo(c.kart);
		mobj_t *const items[3] = {Item(c.first), Item(c.first - 10), Item(c.first - 20)};
		Chain(items);
		for (int tic = 0; tic < 300; tic++)
		{
			// The kart goes from 40 to 40 + 6 * 30 = 220, and the other 270 tics let the chain
			// settle.
			if (tic < c.drive)
				MoveKartTo(c.kart + 6 * (tic + 1));
			Tic(items);
		}
		const fixed16_t length = items[0]->extravalue1;
		const mobj_t *leader = kart->mo;
		for (int i = 0; i < 3; i++)
		{
			// The first object is spaced at half the follow length and the others at a quarter.
			// With a length of 48, the driven chain must rest more than 48 and at most 56 behind
			// the kart, then more than 24 and at most 28 between objects; U / 64 allows for
			// rounding.
			const fixed16_t spacing = i == 0 ? length / 2 : length / 4;
			const fixed16_t gap = leader->x - items[i]->x;
			EXPECT_GT(gap, 0) << "object " << i << " rests behind the one before it";
			if (c.drive)
			{
				EXPECT_GT(gap, 2 * spacing) << "object " << i;
				EXPECT_LE(gap, 7 * spacing / 3 + U / 64) << "object " << i;
			}
			EXPECT_EQ(items[i]->y, 64 * U);
			EXPECT_EQ(items[i]->momx, 0) << "object " << i << " is at rest";
			EXPECT_EQ(items[i]->angle, 0u) << "object " << i << " faces the way the chain went";
			leader = items[i];
		}
		// The kart lets go of the chain before its objects are removed, since the next case hangs
		// three new ones on it.
		P_SetTarget2(&kart->mo->hnext, static_cast<mobj_t *>(nullptr));
		for (mobj_t *item : items)
			P_RemoveMobj(item);
	}
}

// On a floor that falls toward the zuda the resting objects lie in its plane;
// a flat floor levels them out again.
TEST_F(ZudaTrail, TrailingItemsOnTheGroundTiltWithIt)
{
	pslope_t *rise = P_AddSlope(0);
	// The floor is 8 high at x = 0 and 0 at x = 64, the same along y, so it drops one unit in
	// eight toward the kart; at x = 36 it is 3.5 high.
	P_ReconfigureViaVertexes(rise, {0, 0, 8 * U}, {0, 64 * U, 8 * U}, {64 * U, 0, 0});
	sectors[0].f_slope = rise;
	mobj_t *const items[3] = {Item(36), Item(24), Item(12)};
	for (mobj_t *item : items)
		item->flags |= MF_SLOPE;
	Chain(items);
	for (int tic = 0; tic < 100; tic++)
		Tic(items);
	mobj_t *reference = Item(40);
	reference->flags |= MF_SLOPE;
	// This object is not in the chain and gets its tilt straight from the slope, giving the
	// trailing ones a value to match. The assertion after it rules out a match of zero with zero.
	P_SetPitchRollFromSlope(reference, rise);
	ASSERT_NE(reference->pitch, 0u);
	for (const mobj_t *item : items)
	{
		ASSERT_TRUE(P_IsObjectOnGround(item));
		EXPECT_EQ(item->pitch, reference->pitch);
		EXPECT_EQ(item->roll, reference->roll);
	}
	// With the slope gone, a single tic has to be enough to bring the pitch back to zero.
	sectors[0].f_slope = nullptr;
	Tic(items);
	for (const mobj_t *item : items)
		EXPECT_EQ(item->pitch, 0u) << "levelled on flat ground";
}

} // namespace

} // namespace unity_kart_k_zuda_think_test
