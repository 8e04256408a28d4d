// The zuda's controls: drift release by stage and with lost sparks, charging,
// tricks and their landing, slip-tides paying out as wavedashes, spindash,
// e-brake, fast fall and the air failsafe.
#include <gtest/gtest.h>

#include <vector>

#include "core/calltrace.h"
#include "kart/k_zuda.h"
#include "info/info.h"
#include "zuda_fixture.h"
#include "screen/v_draw.h"
#include "support/engine_states.h"
#include "support/sim_units.h"

namespace unity_kart_k_zuda_drift_test
{

namespace
{

// Feeds made-up commands to K_MoveZudaPlayer one tic at a time and checks the boosts, charges and
// momentum left on the kart. Move hands the last command on to oldcmd before it builds the new
// one, so a button just pressed or let go can be told from one that is held. Roll and Lift set
// speed and height by hand, and the ground state is read from the object on each Move. Tables of
// cases save and restore the player struct, but that copy does not cover the object it points to,
// whose hit-lag, height and momentum have to be set again separately.
class ZudaControls : public ZudaTest
{
protected:
	void Move(uint16_t buttons, int16_t turning = 0, int16_t throwdir = 0)
	{
		kart->oldcmd = kart->cmd;
		kart->cmd = Command(buttons, turning);
		kart->cmd.throwdir = throwdir;
		K_MoveZudaPlayer(kart, P_IsObjectOnGround(kart->mo));
	}
	void Lift(fixed16_t momz = 0)
	{
		kart->mo->z = 64 * U;
		kart->mo->momz = momz;
	}
	int32_t Spark() const { return K_GetZudaDriftSparkValue(kart); }
};

TEST_F(ZudaControls, TheSparkValueGrowsWithSpeedAndFallsWithWeight)
{
	EXPECT_EQ(Spark(), 16 * 5 - 8 * 5 + 904);
	kart->kartspeed = 9;
	kart->kartweight = 1;
	// 16 x 9 - 8 x 1 + 904 = 1040.
	EXPECT_EQ(Spark(), 1040);
	// Stages outside 1 to 4 fall back to one spark value, so 5 gives 1040 and not 5200, and 0 does
	// not give 0.
	for (const auto &[stage, times] : {std::pair{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 1}, {0, 1}})
		EXPECT_EQ(K_GetZudaDriftSparkValueForStage(kart, stage), 1040 * times) << stage;
}

TEST_F(ZudaControls, ADriftReleasedGivesTheBoostOfItsStage)
{
	struct Case
	{
		const char *what;
		int32_t charge; // in spark values (-1: lost sparks), plus a little
		uint16_t boost, strong;
	};
	// Speed 5 and weight 5: boosts scaled by (5 + 5 + 38) / 40.
	const Case cases[] = {
		{"lost sparks", -1, 15 * 48 / 40, 0},
		{"stage 1", 1, 20 * 48 / 40, 0},
		{"stage 2", 2, 50 * 48 / 40, 0},
		{"stage 3", 3, 85 * 48 / 40, 85},
		{"stage 4", 4, 125 * 48 / 40, 125},
	};
	for (const Case &c : cases)
	{
		const player_t saved = *kart;
		Roll(30 * U);
		kart->drift = 4; // let go of a held drift
		// The extra 10 puts the charge just inside its stage: stage 2 is 2 x 944 + 10 = 1898, well
		// short of the 2832 of stage 3. Lost sparks are the mark -1 itself and take no offset.
		kart->driftcharge = c.charge < 0 ? -1 : c.charge * Spark() + 10;
		Move(BT_ACCELERATE);
		EXPECT_EQ(kart->driftboost, c.boost) << c.what;
		// The strong boost begins at stage 3 and keeps the unscaled figure: 85 beside a drift
		// boost of 85 x 48 / 40 = 102.
		EXPECT_EQ(kart->strongdriftboost, c.strong) << c.what;
		EXPECT_EQ(kart->driftcharge, 0) << c.what;
		*kart = saved;
	}
	// A charge short of the first stage gives nothing.
	Roll(30 * U);
	kart->drift = 4;
	kart->driftcharge = Spark() - 1;
	Move(BT_ACCELERATE);
	EXPECT_EQ(kart->driftboost, 0);
}

TEST_F(ZudaControls, ADriftReleasedInTheAirPushesDown)
{
	Roll(40 * U);
	Lift();
	kart->drift = 4;
	kart->driftcharge = 3 * Spark();
	Move(BT_ACCELERATE);
	// A speed of 40 gives 40 / 2 = 20 downward, and at stage 3 another 40 on top of the 40 already
	// carried forward.
	EXPECT_EQ(kart->mo->momz, -20 * U) << "half the speed downward";
	EXPECT_EQ(kart->mo->momx, 80 * U) << "and the whole speed forward at stage 3";
}

TEST_F(ZudaControls, ADriftChargesThroughTheStagesAndLosesItsSparksWhenSlow)
{
	Roll(30 * U);
	kart->pflags |= PF_DRIFTINPUT;
	Move(BT_ACCELERATE | BT_DRIFT, 800);
	EXPECT_EQ(kart->drift, 2) << "started to the left and deepened at once";
	// The drift deepens by a step a tic and stops at 5; six more steps from 2 would otherwise make
	// 8.
	for (int i = 0; i < 6; i++)
		Move(BT_ACCELERATE | BT_DRIFT, 800);
	EXPECT_EQ(kart->drift, 5);
	EXPECT_TRUE(kart->pflags & PF_GETSPARKS);
	// The tic that starts the drift charges too, so seven moves give 168.
	EXPECT_EQ(kart->driftcharge, 7 * 24) << "no steering value yet: 24 a tic";
	kart->steering = 800;
	const int32_t before = kart->driftcharge;
	Move(BT_ACCELERATE | BT_DRIFT, 800);
	EXPECT_EQ(kart->driftcharge, before + 32) << "steering into the drift: 24 + 800 / 100";
	// Steering out is divided by 75 where steering in is divided by 100, so it costs more than the
	// same steering the other way gains.
	kart->steering = -750;
	Move(BT_ACCELERATE | BT_DRIFT, -800);
	EXPECT_EQ(kart->driftcharge, before + 32 + 14) << "steering out: 24 - 750 / 75";
	// Slowing below 10 x scale past stage 1 loses the sparks.
	kart->driftcharge = 2 * Spark();
	Roll(5 * U);
	CallTrace_Start();
	Move(BT_ACCELERATE | BT_DRIFT, 800);
	EXPECT_EQ(kart->driftcharge, -1);
	EXPECT_FALSE(kart->pflags & PF_GETSPARKS);
	CallTrace_Stop();
	// Released, the lost sparks give 15.
	kart->pflags &= ~PF_DRIFTINPUT;
	Move(BT_ACCELERATE);
	Move(BT_ACCELERATE);
	// The mark of lost sparks has to last until the release, where it pays 15 x 48 / 40 = 18 tics.
	EXPECT_EQ(kart->driftboost, 15 * 48 / 40);
}

TEST_F(ZudaControls, PainOrAStandstillClearsTheDrift)
{
	kart->drift = 5;
	kart->driftcharge = 500;
	kart->wavedash = 40;
	kart->trickcharge = 30;
	kart->pflags |= PF_GETSPARKS | PF_DRIFTINPUT;
	Roll(0);
	// The drift button is still held, so it is the lack of speed and not a release that clears
	// everything.
	Move(BT_DRIFT);
	EXPECT_EQ(kart->drift, 0);
	EXPECT_EQ(kart->driftcharge, 0);
	EXPECT_EQ(kart->wavedash, 0);
	EXPECT_EQ(kart->trickcharge, 0);
	EXPECT_FALSE(kart->pflags & PF_GETSPARKS);
}

TEST_F(ZudaControls, TricksOffAPanel)
{
	struct Case
	{
		const char *what;
		int16_t turning, throwdir;
		uint8_t panel;
	};
	const Case cases[] = {
		{"a right side trick", -800, 0, 4},
		{"a left side trick", 800, 0, 3},
		{"a forward trick", 0, 800, 2},
		{"a back trick", 0, -800, 5},
		{"no stick: no trick yet", 0, 0, 1},
	};
	for (const Case &c : cases)
	{
		const player_t saved = *kart;
		Roll(30 * U);
		Lift(5 * U);
		// A trickpanel of 1 means launched with no trick chosen. A trick replaces it with 2 for
		// forward, 3 for left, 4 for right or 5 for back, and positive turning is left.
		kart->trickpanel = 1;
		Move(BT_ACCELERATE, c.turning, c.throwdir);
		EXPECT_EQ(kart->trickpanel, c.panel) << c.what;
		if (c.panel != 1)
		{
			EXPECT_EQ(kart->mo->hitlag, 9) << c.what;
			EXPECT_EQ(kart->dotrickfx, 1) << c.what;
			EXPECT_EQ(kart->trickboostdecay, 5) << c.what;
			EXPECT_EQ(kart->karthud[khud_trickcool], 35) << c.what;
		}
		*kart = saved;
		// These belong to the object, so restoring the player does not touch them. Left alone, the
		// next case would start in hit-lag.
		kart->mo->hitlag = 0;
		kart->mo->z = 0;
		kart->mo->momz = 0;
	}
	// The back trick keeps a third of the speed and rises by 48 units.
	Roll(30 * U);
	Lift(5 * U);
	kart->trickpanel = 1;
	Move(BT_ACCELERATE, 0, -800);
	// 30 / 3 = 10 along the ground, and the rise of 5 the kart already had is kept: 5 + 48 = 53.
	EXPECT_EQ(kart->mo->momx, 10 * U);
	EXPECT_EQ(kart->mo->momz, 53 * U);
}

// A trick bursts into markers round the zuda in the launch's colour, held with the zuda's hit-lag, points the
// indicator's arrow the way of the trick and flings two rings of sparks.
TEST_F(ZudaControls, ATrickBurstsIntoMarkersAndPointsTheIndicator)
{
	struct Case
	{
		const char *what;
		int16_t turning, throwdir;
		mobjtype_t marker;
		size_t count;
		int32_t state; // 0: the marker's own
		binangle_t roll;
	};
	const Case cases[] = {
		{"a right side trick", -800, 0, MT_SIDETRICK, 8, 0, ANGLE_90},
		{"a left side trick", 800, 0, MT_SIDETRICK, 8, 0, ANGLE_270},
		{"a forward trick", 0, 800, MT_FORWARDTRICK, 2, 0, 0},
		{"a back trick", 0, -800, MT_SIDETRICK, 8, S_BACKTRICK, ANGLE_180},
	};
	mobj_t *indicator = kart->trickIndicator;
	ASSERT_NE(indicator, nullptr);
	for (const Case &c : cases)
	{
		// Colour 34 is planted on both parts so that the markers and sparks can be seen to take
		// it. The states are put back because the trick before left the overlay showing its arrow.
		for (mobj_t *part : {indicator, indicator->tracer})
		{
			part->color = 34;
			P_SetMobjState(part, part == indicator ? S_TRICKINDICATOR_UNDERLAY : S_TRICKINDICATOR_OVERLAY);
		}
		Roll(30 * U);
		Lift(5 * U);
		kart->trickpanel = 1;
		Move(BT_ACCELERATE, c.turning, c.throwdir);
		const std::vector<mobj_t *> markers = OfType(c.marker);
		ASSERT_EQ(markers.size(), c.count) << c.what;
		for (size_t i = 0; i < markers.size(); i++)
		{
			EXPECT_EQ(markers[i]->target, kart->mo) << c.what;
			EXPECT_EQ(markers[i]->color, 34) << c.what;
			EXPECT_EQ(markers[i]->hitlag, 9) << c.what;
			// Eight markers stand 180 / 4 = 45 degrees apart and two stand 180 / 1 = 180 apart.
			// Measuring from the first marker leaves open where the ring begins.
			EXPECT_EQ(markers[i]->angle - markers[0]->angle, static_cast<binangle_t>(i) * (ANGLE_180 / (c.count / 2)))
				<< c.what << " evenly round";
			EXPECT_EQ(markers[i]->state, &states[c.state ? c.state : mobjinfo[c.marker].spawnstate]) << c.what;
		}
		EXPECT_EQ(indicator->tracer->state, &states[S_TRICKINDICATOR_OVERLAY_ARROW]) << c.what;
		EXPECT_EQ(indicator->tracer->rollangle, c.roll) << c.what;
		EXPECT_EQ(OfType(MT_GHOST).size(), 1u) << c.what << ": the launch look left behind";
		const std::vector<mobj_t *> sparks = OfType(MT_THOK);
		EXPECT_EQ(sparks.size(), 16u) << c.what;
		for (const mobj_t *spark : sparks)
			EXPECT_EQ(spark->color, 34) << c.what;
		// Three of the four cases use the same marker type, so markers left over would be counted
		// again in the next case.
		for (const mobjtype_t type : std::vector<mobjtype_t>{c.marker, MT_GHOST, MT_THOK})
			for (mobj_t *mo : OfType(type))
				P_RemoveMobj(mo);
		kart->trickpanel = 0;
		kart->mo->hitlag = 0;
		kart->mo->z = 0;
		kart->mo->momz = 0;
	}
}

TEST_F(ZudaControls, ATrickFailsWhenFallingFast)
{
	Roll(30 * U);
	Lift(-11 * U);
	kart->trickpanel = 1;
	// A held item takes an object linked both ways with the kart, an item type and amount, and the
	// item marked as out. The failed trick has to take away both the object and the amount.
	mobj_t *banana = P_SpawnMobj(kart->mo->x - 40 * U, kart->mo->y, kart->mo->z, MT_BANANA_SHIELD);
	P_SetTarget2(&kart->mo->hnext, banana);
	P_SetTarget2(&banana->hprev, kart->mo);
	kart->itemtype = KITEM_BANANA;
	kart->itemamount = 1;
	K_SetItemOut(kart);
	CallTrace_Start();
	Move(BT_ACCELERATE, 800);
	EXPECT_EQ(kart->trickpanel, 0);
	EXPECT_EQ(kart->tumblebounces, 1);
	EXPECT_EQ(kart->tumbleheight, 30);
	// The expected text goes through the same parser, so the button tags are compared in their
	// parsed form.
	EXPECT_EQ(yrvo::test::QueuedMessages(0),
		std::vector<std::string>{yrvo::Draw::TextElement::Parse("Press <dpad> + <a> to trick!")});
	EXPECT_TRUE(P_MobjWasRemoved(banana)) << "the held banana is dropped";
	EXPECT_EQ(kart->itemamount, 0);
	CallTrace_Stop();
}

TEST_F(ZudaControls, LandingATrickBoosts)
{
	struct Case
	{
		uint8_t panel;
		fixed16_t power, landed;
	};
	// Landing cuts the power of a forward or left trick to 1.0, while a back trick keeps its 9.0.
	const Case cases[] = {{2, 18 * U, U}, {3, 9 * U, U}, {5, 9 * U, 9 * U}};
	for (const Case &c : cases)
	{
		const player_t saved = *kart;
		Roll(10 * U);
		kart->trickpanel = c.panel;
		kart->trickboostdecay = 5;
		kart->trickboostpower = c.power;
		kart->lastairtime = 105;
		// The kart is on the ground with a trick still marked, and that is what counts as the
		// landing.
		Move(0);
		EXPECT_EQ(kart->trickpanel, 0);
		// 35 less the decay of 5. The ring award scales the same 30 by air time over 105, so 105
		// tics in the air pay all of it.
		EXPECT_EQ(kart->trickboost, 30) << int{c.panel};
		EXPECT_EQ(kart->superring, 30) << "(35 - 5) x 105 / 105";
		EXPECT_EQ(kart->trickboostpower, c.landed) << int{c.panel};
		*kart = saved;
	}
	// Landing a fast fall bounces forward instead.
	Roll(10 * U);
	kart->trickpanel = 2;
	kart->fastfall = -30 * U;
	Move(0);
	EXPECT_EQ(kart->fastfall, 0);
	EXPECT_EQ(kart->mo->hitlag, 3);
	// The roll of 10 is replaced and not added to: 30 x 2 / 3 + 15 = 35.
	EXPECT_EQ(kart->mo->momx, 20 * U + 15 * U) << "thrust along the facing at 2/3 of the fall + 15";
}

TEST_F(ZudaControls, ASlipTidePaysOutAsAWavedash)
{
	Roll(K_GetZudaSpeed(kart, false, false) + U);
	kart->aizdriftstraft = 1;
	kart->aizdriftextend = 1;
	kart->steering = 720;
	for (int i = 0; i < 20; i++)
		Move(BT_ACCELERATE, 800);
	EXPECT_EQ(kart->wavedash, 200) << "10 a tic at full steering";
	kart->aizdriftextend = 0;
	kart->steering = -720; // the slip-tide ends
	Roll(U);
	// The charge is held for a while after the slip-tide ends: 17 tics leave it whole and the 18th
	// turns it into a boost.
	for (int i = 0; i < 17; i++)
		Move(BT_ACCELERATE);
	EXPECT_EQ(kart->wavedash, 200) << "paid 18 tics after";
	Move(BT_ACCELERATE);
	EXPECT_EQ(kart->wavedash, 0);
	// (2.0 - (10 - 5 + 7) / 24) x 20 = 1.5 x 20.
	EXPECT_EQ(kart->wavedashboost, 30);
	// The power is the charge as a share of 216, here about 0.93.
	EXPECT_EQ(kart->wavedashpower, 200 * U / 216);
}

TEST_F(ZudaControls, ASpindashChargesReleasesAndOverChargesIntoASpinOut)
{
	kart->kartspeed = 1;
	kart->rings = 5;
	const int32_t full = K_GetSpindashChargeTime(kart);
	ASSERT_EQ(full, 52);
	for (int i = 0; i < full; i++)
		Move(BT_ACCELERATE | BT_BRAKE | BT_DRIFT);
	EXPECT_EQ(kart->spindash, full);
	// Letting go of brake and drift while still accelerating is the release.
	Move(BT_ACCELERATE);
	EXPECT_EQ(kart->spindash, 0);
	EXPECT_EQ(kart->spindashspeed, U) << "full";
	EXPECT_EQ(kart->spindashboost, 35);
	// The division is between whole numbers, so 52 / 5 gives 10 times the scale.
	EXPECT_EQ(kart->mo->momx, full / 5 * kart->mo->scale);
	// Over-charged.
	Roll(0);
	kart->mo->momx = 0;
	kart->spindashboost = 0;
	const int32_t health = kart->mo->health;
	// 52 + 36 = 88 tics of holding are still a charge, and the 89th brings the spin-out.
	for (int i = 0; i < full + 36; i++)
		Move(BT_ACCELERATE | BT_BRAKE | BT_DRIFT);
	EXPECT_EQ(kart->mo->health, health) << "36 tics past full is still a charge";
	Move(BT_ACCELERATE | BT_BRAKE | BT_DRIFT);
	EXPECT_EQ(kart->spinouttype, KSPIN_SPINOUT) << "one more spins it out";
	EXPECT_GT(kart->spinouttimer, 0);
}

TEST_F(ZudaControls, TheEBrakePullsBackOnTheGroundAndFallsFastInTheAir)
{
	Roll(16 * U);
	Move(BT_ACCELERATE | BT_BRAKE);
	EXPECT_EQ(kart->mo->momx, 16 * U - 2 * U) << "pulled back by an eighth";
	EXPECT_TRUE(kart->pflags & PF_NOFASTFALL);
	// The e-brake held on the ground bars a fast fall, and the bar is lifted by a tic without it.
	// Without this move the part in the air would start with PF_NOFASTFALL still up.
	Move(0);
	EXPECT_FALSE(kart->pflags & PF_NOFASTFALL);
	Roll(3 * U);
	Lift(-2 * U);
	Move(BT_ACCELERATE | BT_BRAKE);
	// The fall starts from the vertical momentum of the moment, and fastfallbase keeps the whole
	// speed, across and down together, about 3.6 units.
	EXPECT_EQ(kart->fastfall, -2 * U);
	EXPECT_EQ(kart->fastfallbase, FixedHypot(3 * U, -2 * U));
}

TEST_F(ZudaControls, TheAirFailsafeThrustsWhenAccelerateIsLetGo)
{
	Roll(0);
	Lift();
	// Holding accelerate in the air only arms the failsafe. The thrust comes on the tic it is let
	// go, and the flag is spent with it.
	Move(BT_ACCELERATE);
	EXPECT_TRUE(kart->pflags & PF_AIRFAILSAFE);
	Move(0);
	EXPECT_FALSE(kart->pflags & PF_AIRFAILSAFE);
	EXPECT_EQ(kart->mo->momx, 6 * kart->mo->scale);
}

} // namespace

} // namespace unity_kart_k_zuda_drift_test
