// What a zuda shows and says: its driving states and glances, the engine's
// hum in a crowd, drift bursts, the e-brake's bubble, the brake's dust and
// the voices with their settings and delays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "info/info_followers.h"
#include "resources/sounds.h"
#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "math/m_random.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "kart/k_follower.h"
#include "kart/k_zuda_trails.h"
#include "resources/r_skins.h"
#include "playsim/r_skins_apply.h"
#include "support/sound_device.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "zuda_fixture.h"
#include "support/sim_units.h"

namespace unity_kart_k_zuda_effects_test
{

namespace
{

// Calls the display and sound functions of a kart directly, or runs whole level tics, and then
// reads the objects spawned, the sounds started and the timers left on the player. ObjectsOf is
// the common way to find those objects: it walks the thinker list, tests the function before it
// reads the type, since the cast holds just for map objects, and copies the finds out so that a
// caller may remove them while looping. Sounds are gathered from the latest RecordSounds on, so a
// test calls it right before the step it measures. Tests that need voices or skins call
// WithCharacters first.
std::vector<mobj_t *> ObjectsOf(mobjtype_t type)
{
	std::vector<mobj_t *> found;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		if (th->function == P_MobjThinker && mo->type == type)
			found.push_back(mo);
	}
	return found;
}

class ZudaEffects : public ZudaTest
{
protected:
	void SetUp() override
	{
		ZudaTest::SetUp();
		yrvo::test::UseDisplayedGamestate(GS_LEVEL, true);
		// A look back puts up a sticker in one of these states, so they have to exist before the
		// animation runs.
		for (int32_t sticker : {S_GAINAX_MID1, S_GAINAX_HUGE, S_GAINAX_TINY})
			MakeState(sticker, -1, sticker);
	}
	// The base characters, the kart wearing the first: voices need a character.
	void WithCharacters()
	{
		// A failed ASSERT leaves this helper but not the test that called it, so the test would go
		// on without characters.
		ASSERT_TRUE(LoadBaseArchive("chars"));
		yrvo::test::Captured([] { R_InitSkins(); });
		ASSERT_GT(numskins, 0);
		kart->skin = 0;
	}
	void TearDown() override
	{
		// Console variables outlive a test, so the voice settings go back to their defaults here
		// and the next test does not inherit them.
		CV_StealthSet(&cv_kartvoices, cv_kartvoices.defaultvalue);
		CV_StealthSet(&cv_tastelesstaunts, cv_tastelesstaunts.defaultvalue);
		ZudaTest::TearDown();
	}
	void Animate(uint16_t buttons, int16_t turning)
	{
		kart->cmd = Command(buttons, turning);
		K_ZudaMoveAnimation(kart);
	}
	// The distance of the state from the start of the states table is its number.
	int32_t StateNow() const { return static_cast<int32_t>(kart->mo->state - states); }
	// Runs level tics until leveltime is a multiple of 8, at least 8.
	void ToEngineTic()
	{
		while (leveltime < 8 || leveltime % 8 != 0)
			RunTic({kart});
	}
	static void Voices(const char *voices, const char *tasteless)
	{
		CV_StealthSet(&cv_kartvoices, voices);
		CV_StealthSet(&cv_tastelesstaunts, tasteless);
	}
	static std::vector<std::string> Sounds() { return yrvo::test::SoundVolumesStarted(); }
	std::string Voice(int32_t slot) const
	{
		// Recorded sounds read as number, space, volume. Callers add the space to this number
		// before they compare, because 12 alone would also match the start of 120.
		const int32_t sfx = skins[kart->skin].soundsid[slot];
		return std::to_string(sfx);
	}
};

TEST_F(ZudaEffects, DrivingStatesBySpeedTurnAndDrift)
{
	struct Case
	{
		const char *what;
		fixed16_t speed;
		int8_t drift;
		bool air;
		uint16_t buttons;
		int16_t turning;
		int32_t state;
		int32_t panim;
	};
	const fixed16_t top = K_GetZudaSpeed(kart, false, false);
	// Positive turning is left, and 400 counts as a turn where 100 does not. A drift shows its IN
	// state when the turn goes the same way as the drift and its OUT state when it goes against
	// it, but in the air the turn is ignored. Off the ground the fast set is shown even at a speed
	// of 0.
	const Case cases[] = {
		{"standing still with no input", 0, 0, false, 0, 0, S_ZUDA_STILL, PA_STILL},
		{"the throttle from a standstill", 0, 0, false, BT_ACCELERATE, 0, S_ZUDA_SLOW, PA_SLOW},
		{"rolling slowly without the throttle", top / 2, 0, false, 0, 0, S_ZUDA_SLOW, PA_SLOW},
		{"at top speed", top, 0, false, BT_ACCELERATE, 0, S_ZUDA_FAST, PA_FAST},
		{"at top speed turning left", top, 0, false, BT_ACCELERATE, 400, S_ZUDA_FAST_L, PA_FAST},
		{"a small turn is none", top, 0, false, BT_ACCELERATE, 100, S_ZUDA_FAST, PA_FAST},
		{"turning right, slowly", top / 2, 0, false, BT_ACCELERATE, -400, S_ZUDA_SLOW_R, PA_SLOW},
		{"in the air the fast set", 0, 0, true, 0, 0, S_ZUDA_FAST, PA_FAST},
		{"drifting left, turning right", top, 1, false, BT_ACCELERATE, -400, S_ZUDA_DRIFT_L_OUT, PA_DRIFT},
		{"drifting left, turning left", top, 1, false, BT_ACCELERATE, 400, S_ZUDA_DRIFT_L_IN, PA_DRIFT},
		{"drifting right, turning right", top, -1, false, BT_ACCELERATE, -400, S_ZUDA_DRIFT_R_IN, PA_DRIFT},
		{"drifting right, straight", top, -1, false, BT_ACCELERATE, 0, S_ZUDA_DRIFT_R, PA_DRIFT},
		{"drifting left in the air turns nothing", top, 1, true, BT_ACCELERATE, -400, S_ZUDA_DRIFT_L, PA_DRIFT},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// No case expects this state, so an animation call that changed nothing would fail every
		// one of them.
		P_SetPlayerMobjState(kart->mo, S_ZUDA_STILL_LOOK_R);
		kart->mo->z = c.air ? 64 * U : kart->mo->floorz;
		// Both speeds are set alike because a drop from lastspeed to speed brings up the slow set
		// by itself, as the next test shows.
		kart->speed = kart->lastspeed = c.speed;
		kart->drift = c.drift;
		Animate(c.buttons, c.turning);
		EXPECT_EQ(StateNow(), c.state);
		EXPECT_EQ(kart->panim, c.panim);
		EXPECT_EQ(kart->lastspeed, c.speed);
	}
}

TEST_F(ZudaEffects, ASuddenLossOfSpeedShowsTheSlowSet)
{
	const fixed16_t top = K_GetZudaSpeed(kart, false, false);
	kart->speed = kart->lastspeed = top;
	Animate(BT_ACCELERATE, 0);
	EXPECT_EQ(StateNow(), S_ZUDA_FAST);
	kart->speed = top - kart->mo->scale / 8;
	Animate(BT_ACCELERATE, 0);
	EXPECT_EQ(StateNow(), S_ZUDA_FAST) << "an eighth of the scale is no drop yet";
	// lastspeed moves along with each call, so this drop is measured from the speed already
	// lowered above. One fixed-point step over an eighth of the scale is enough, though the kart
	// is still close to its top speed.
	kart->speed -= kart->mo->scale / 8 + 1;
	Animate(BT_ACCELERATE, 0);
	EXPECT_EQ(StateNow(), S_ZUDA_SLOW);
}

TEST_F(ZudaEffects, TheDriverGlancesAtARivalAndLooksBackOnce)
{
	player_t *rival = AddPlayer(1, 200, 110); // ahead and to the left, 19 degrees off
	kart->speed = kart->lastspeed = 0;
	Animate(0, 0);
	EXPECT_EQ(kart->glancedir, 1) << "one step toward the rival";
	Animate(0, 0);
	EXPECT_EQ(StateNow(), S_ZUDA_STILL_GLANCE_L);
	EXPECT_EQ(kart->glancedir, 1) << "and it stays";

	yrvo::test::RecordSounds();
	// A follower to honk on the look back.
	numfollowers = 1;
	// The one follower is defined by hand, with its scale and lags at 1.0. K_HandleFollower then
	// brings its object into being, which the honk needs because the horn is linked to it.
	followers[0] = followerdef_t{};
	followers[0].scale = followers[0].horzlag = followers[0].vertlag = followers[0].anglelag = U;
	K_SetFollowerByNum(0, 0);
	K_HandleFollower(kart);
	ASSERT_NE(kart->follower, nullptr);
	Animate(BT_REARVIEW, 0);
	// The second call with the button still held must add neither another sticker nor another
	// honk. PF_GAINAX stays up for as long as the look lasts, and the counts of 1 below rest on
	// that.
	Animate(BT_REARVIEW, 0);
	EXPECT_EQ(kart->glancedir, 2);
	EXPECT_EQ(kart->karthud[khud_taunthorns], 70);
	EXPECT_TRUE(kart->pflags & PF_GAINAX);
	ASSERT_EQ(ObjectsOf(MT_GAINAX).size(), 1u) << "one sticker per look";
	EXPECT_EQ(ObjectsOf(MT_GAINAX)[0]->state, &states[S_GAINAX_MID1]) << "a rival looked at, no items held";
	ASSERT_EQ(ObjectsOf(MT_HORNCODE).size(), 1u) << "the follower honks once for the look";
	const mobj_t *horn = ObjectsOf(MT_HORNCODE)[0];
	EXPECT_EQ(kart->follower->hprev, horn);
	EXPECT_EQ(horn->fuse, 17);
	EXPECT_FALSE(horn->renderflags & K_GetPlayerDontDrawFlag(kart)) << "shown to the looking player";
	Animate(0, 0);
	EXPECT_FALSE(kart->pflags & PF_GAINAX) << "letting go ends the look";

	// An x of 20 is behind the kart, which faces east. Two calls give glancedir time to return to
	// the middle.
	P_SetOrigin(rival->mo, 20 * U, 70 * U, rival->mo->z);
	Animate(0, 0);
	Animate(0, 0);
	EXPECT_EQ(kart->glancedir, 0) << "a rival behind is not glanced at";
}

TEST_F(ZudaEffects, EngineHumEveryEighthTicQuieterInACrowd)
{
	const player_t *others[] = {AddPlayer(1, 64, 110), AddPlayer(2, 110, 64), AddPlayer(3, 110, 110)};
	ASSERT_FALSE(P_IsDisplayPlayer(others[0]));
	// The hum starts on tics that divide by 8; on another tic the call below would record nothing.
	ToEngineTic();
	kart->karthud[khud_enginesnd] = 0;
	kart->cmd = Command(BT_ACCELERATE, 0);
	CallTrace_Start();
	yrvo::test::RecordSounds();
	K_UpdateEngineSounds(kart);
	const int32_t engineclass = 4; // speed 5, weight 5
	// Each engine class has 13 hums in a row, and the level within the class climbs by one a call.
	// From level 0 the first call plays 13 x 4 + 1 and the second 13 x 4 + 2.
	EXPECT_EQ(yrvo::test::SoundVolumesStarted(),
		std::vector<std::string>{std::to_string(sfx_krta00 + 13 * engineclass + 1) + " 163"})
		<< "three karts within 160 units share the hum; the level climbs toward the throttle";

	// The others are lifted and not moved aside, so height has to count in the distance for the
	// hum to return to full volume.
	for (int32_t n = 1; n <= 3; n++)
		P_SetOrigin(players[n].mo, players[n].mo->x, players[n].mo->y, 3200 * U);
	CallTrace_Start();
	yrvo::test::RecordSounds();
	K_UpdateEngineSounds(kart);
	EXPECT_EQ(yrvo::test::SoundVolumesStarted(),
		std::vector<std::string>{std::to_string(sfx_krta00 + 13 * engineclass + 2) + " 255"})
		<< "far away they are not heard";
}

TEST_F(ZudaEffects, EngineClassComesFromTheStatisticsAlone)
{
	ToEngineTic();
	// Speed 9 and weight 9 fall in class 8, the last of nine. With level 12, the last of its
	// class, the offset is 13 x 8 + 12 = 116, which the level must not pass even at full throttle.
	kart->kartspeed = kart->kartweight = 9;
	kart->karthud[khud_enginesnd] = 12;
	kart->speed = 100 * U;
	kart->cmd = Command(BT_ACCELERATE, 0);
	CallTrace_Start();
	yrvo::test::RecordSounds();
	K_UpdateEngineSounds(kart);
	EXPECT_EQ(yrvo::test::SoundVolumesStarted(),
		std::vector<std::string>{std::to_string(sfx_krta00 + 13 * 8 + 12) + " 255"})
		<< "the last of the 117 hums";

	kart->exiting = 1;
	K_UpdateEngineSounds(kart);
	EXPECT_EQ(kart->karthud[khud_enginesnd], 0) << "a finished zuda is silent";
}

TEST_F(ZudaEffects, DriftBurstsLastByStage)
{
	struct Case
	{
		int32_t stage, fuse;
		std::vector<std::string> sounds;
	};
	// The burst lasts 16 tics for each stage up to 48 at the third, then jumps to 120 at the
	// fourth. Stage 3 adds a sound, and stage 4 plays that one and a second.
	const Case cases[] = {
		{1, 16, {}},
		{2, 32, {}},
		{3, 48, {"kc5b 255"}},
		{4, 120, {"kc5b 255", "s3kc4l 255"}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.stage);
		// Bursts of the case before would still be alive, as no level tics run here, and would
		// spoil the count of one.
		for (mobj_t *old : ObjectsOf(MT_DRIFTEXPLODE))
			P_RemoveMobj(old);
		CallTrace_Start();
		yrvo::test::RecordSounds();
		K_SpawnDriftBoostExplosion(kart, c.stage);
		const std::vector<mobj_t *> bursts = ObjectsOf(MT_DRIFTEXPLODE);
		ASSERT_EQ(bursts.size(), 1u);
		EXPECT_EQ(bursts[0]->fuse, c.fuse);
		EXPECT_EQ(bursts[0]->scale, kart->mo->scale);
		EXPECT_EQ(yrvo::test::SoundNamesStarted(), c.sounds);
	}
}

TEST_F(ZudaEffects, EbrakeBubbleRingsAndRelease)
{
	kart->cmd = Command(BT_ACCELERATE | BT_BRAKE, 0);
	// Accelerate and brake together make the e-brake. Twenty-one tics are the fewest that reach
	// the second ring, as the first comes at once and the next 20 tics later.
	for (int32_t tic = 0; tic < 21; tic++)
		K_ZudaEbrakeVisuals(kart);
	EXPECT_EQ(kart->ebraketics, 21);
	EXPECT_EQ(ObjectsOf(MT_SOFTLANDING).size(), 2u) << "a ring on the first tic and every 20th";
	ASSERT_EQ(ObjectsOf(MT_HOLDBUBBLE).size(), 1u);
	EXPECT_EQ(kart->mo->hprev, ObjectsOf(MT_HOLDBUBBLE)[0]);
	EXPECT_EQ(ObjectsOf(MT_DOWNLINE).size(), 21u) << "a charge line each tic without a spindash";
	EXPECT_EQ(kart->mo->spritexscale, 115 * U / 100);

	kart->cmd = Command(0, 0);
	K_ZudaEbrakeVisuals(kart);
	EXPECT_EQ(kart->ebraketics, 0);
	// The link has to go along with the bubble, or the kart would be left pointing at a removed
	// object.
	EXPECT_EQ(kart->mo->hprev, nullptr);
	EXPECT_TRUE(ObjectsOf(MT_HOLDBUBBLE).empty());
	EXPECT_EQ(kart->mo->spritexscale, U);
	EXPECT_EQ(kart->mo->spriteyscale, U);
}

TEST_F(ZudaEffects, ASpindashChargeShowsInTheBubble)
{
	kart->cmd = Command(BT_ACCELERATE | BT_BRAKE, 0);
	// This first call makes the bubble. The later calls must go on using the same object, since
	// its frame is read through the pointer taken here.
	K_ZudaEbrakeVisuals(kart);
	mobj_t *bubble = kart->mo->hprev;
	ASSERT_NE(bubble, nullptr);
	const int32_t t = K_GetSpindashChargeTime(kart);
	struct Case
	{
		int32_t spindash;
		uint32_t frame;
	};
	// The frame tells how far the charge has come: 2 at half, 3 one tic short of full, 4 at full
	// and 5 at 35 tics over. The case of t / 2 uses whole-number division, as the function must
	// for its half.
	for (const Case &c : {Case{1, 1}, Case{t / 2, 2}, Case{t - 1, 3}, Case{t, 4}, Case{t + 35, 5}})
	{
		kart->spindash = static_cast<uint16_t>(c.spindash);
		K_ZudaEbrakeVisuals(kart);
		// Just the low byte is compared, so flags kept in the higher bits of the frame do not
		// matter.
		EXPECT_EQ(bubble->frame & 0xFF, c.frame) << c.spindash;
	}
	// The spindash value is still t + 35 from the last case, and that keeps the bubble; in the
	// test before, letting go with no charge removed it.
	kart->cmd = Command(0, 0);
	K_ZudaEbrakeVisuals(kart);
	EXPECT_EQ(kart->mo->hprev, bubble) << "a bubble at full overcharge stays";
}

TEST_F(ZudaEffects, HardBrakingRaisesDustAndShakesTheSprite)
{
	const fixed16_t top = K_GetZudaSpeed(kart, false, false);
	// Dust comes on odd tics, so the level runs on until leveltime is odd.
	while (!(leveltime & 1))
		RunTic({kart});
	Roll(top);
	kart->cmd = Command(BT_BRAKE, 0);
	K_SpawnBrakeEffects(kart);
	EXPECT_EQ(ObjectsOf(MT_BRAKEDUST).size(), 2u) << "one puff each side on odd tics";
	// The shake can go up or down, so only its size is checked.
	EXPECT_EQ(std::abs(kart->mo->spriteyoffset), 2 * U);

	// One fixed-point step under half the top speed, the nearest value at which the shaking has to
	// stop.
	kart->speed = top / 2 - 1;
	K_SpawnBrakeEffects(kart);
	EXPECT_EQ(kart->mo->spriteyoffset, 0) << "below half the top speed nothing shakes";
}

TEST_F(ZudaEffects, VoicesFollowTheSettingsAndTheDelays)
{
	WithCharacters();
	struct Case
	{
		const char *what, *voices, *tasteless;
		int32_t tauntdelay;
		bool heard;
	};
	// khud_tauntvoices is the gate: while it is above 0 ordinary voices keep silent. Tasteless
	// taunts are heard through it even with voices off.
	const Case cases[] = {
		{"voices on, gate open", "On", "Off", 0, true},
		{"voices on, gate closed", "On", "Off", 50, false},
		{"tasteless taunts ignore the gate", "Off", "On", 50, true},
		{"both off", "Off", "Off", 0, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		Voices(c.voices, c.tasteless);
		kart->karthud[khud_tauntvoices] = c.tauntdelay;
		kart->karthud[khud_voices] = 0;
		// If the draw hung on a voice setting, the random numbers after it would differ between
		// two games that set it differently.
		const uint32_t seed = P_GetRandSeed(8);
		CallTrace_Start();
		yrvo::test::RecordSounds();
		K_PlayAttackTaunt(kart->mo);
		EXPECT_NE(P_GetRandSeed(8), seed) << "the choice is drawn whether heard or not";
		const std::vector<std::string> sounds = Sounds();
		EXPECT_EQ(sounds.size(), c.heard ? 1u : 0u);
		if (c.heard)
		{
			EXPECT_TRUE(sounds[0].starts_with(Voice(SKSKATK1) + " ") || sounds[0].starts_with(Voice(SKSKATK2) + " "));
		}
		// The timers depend on the gate and not on whether anything was heard. With both settings
		// off and the gate open they are still set to 210 and 140, while a tasteless taunt heard
		// through a closed gate leaves them alone.
		const bool opened = c.tauntdelay == 0;
		EXPECT_EQ(kart->karthud[khud_tauntvoices], opened ? 210 : c.tauntdelay);
		EXPECT_EQ(kart->karthud[khud_voices], opened ? 140 : 0);
	}
}

TEST_F(ZudaEffects, ASecondTauntWaitsAndCombatVoicesDoNot)
{
	WithCharacters();
	Voices("On", "Off");
	CallTrace_Start();
	yrvo::test::RecordSounds();
	// One recording runs through the whole test, so the expected counts of 1, 1 and 2 add up over
	// all four calls.
	K_PlayBoostTaunt(kart->mo);
	K_PlayBoostTaunt(kart->mo);
	EXPECT_EQ(Sounds().size(), 1u) << "the second taunt is silent for 210 tics";
	K_PlayOvertakeSound(kart->mo);
	EXPECT_EQ(Sounds().size(), 1u) << "nor may it overtake-talk over itself";
	K_PlayPowerGloatSound(kart->mo);
	EXPECT_EQ(Sounds().size(), 2u) << "a gloat has no gate";
	EXPECT_TRUE(Sounds()[1].starts_with(Voice(SKSKPOWR) + " "));
	EXPECT_EQ(kart->karthud[khud_tauntvoices], 210) << "combat voices keep the longer taunt delay";
}

TEST_F(ZudaEffects, AHitIsAnsweredSeventeenTicsLater)
{
	WithCharacters();
	Voices("On", "Off");
	player_t *victim = AddPlayer(1, 200, 64);
	// The one who was hit comes first and the one who hit second. The answer is stored on the
	// second, as the number of the victim and a delay in tics.
	K_TryHurtSoundExchange(victim->mo, kart->mo);
	EXPECT_EQ(kart->confirmvictim, 1);
	EXPECT_EQ(kart->confirmvictimdelay, 17);
	CallTrace_Start();
	yrvo::test::RecordSounds();
	for (int32_t tic = 0; tic < 17; tic++)
		RunTic({kart, victim});
	EXPECT_EQ(kart->confirmvictimdelay, 0);
	const std::vector<std::string> sounds = Sounds();
	// Level tics may start other sounds as well, so the count is of the hit voice alone.
	EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(),
				  [&](const std::string &s) { return s.starts_with(Voice(SKSKHITM) + " "); }),
		1);
}

TEST_F(ZudaEffects, DriftSparksTakeTheColourFrameAndSizeOfTheirStage)
{
	const int32_t v = K_GetZudaDriftSparkValue(kart);
	struct Case
	{
		const char *what;
		int32_t charge;
		int16_t steering;
		uint16_t color;
		uint32_t frame;
		fixed16_t scale;
		size_t arcs;
	};
	// Just after stage 1 begins the sparks are drawn at double size, then at one and a half, and
	// at their plain size by 100 past it. In these cases frame 2 and the two arcs come with stage
	// 3, and hard steering into the drift shows frame 3 even at stage 2.
	const Case cases[] = {
		{"lost sparks", -1, 0, 2, 0, FRACUNIT, 0},
		{"stage 1 just reached", v + 10, 0, 34, 0, 2 * FRACUNIT, 0},
		{"stage 1 a little later", v + 60, 0, 34, 0, 3 * FRACUNIT / 2, 0},
		{"stage 1 later", v + 100, 0, 36, 0, FRACUNIT, 0},
		{"stage 2", 2 * v + 200, 0, 27, 0, FRACUNIT, 0},
		{"stage 3 with its arcs", 3 * v + 200, 0, 82, 2, FRACUNIT, 2},
		{"steering hard into the drift", 2 * v + 200, 600, 27, 3, FRACUNIT, 0},
		{"steering out of the drift", 3 * v + 200, -600, 82, 2, FRACUNIT, 2},
	};
	kart->drift = 5;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// Each case counts exactly two sparks, so both types are cleared of what the case before
		// left.
		for (mobjtype_t type : {MT_DRIFTSPARK, MT_DRIFTELECTRICITY})
			for (mobj_t *old : ObjectsOf(type))
				P_RemoveMobj(old);
		kart->driftcharge = c.charge;
		kart->steering = c.steering;
		K_SpawnDriftSparks(kart);
		const std::vector<mobj_t *> sparks = ObjectsOf(MT_DRIFTSPARK);
		ASSERT_EQ(sparks.size(), 2u);
		for (const mobj_t *spark : sparks)
		{
			EXPECT_EQ(spark->color, c.color);
			// The table's numbers and the colour function have to agree, so a colour changed in
			// one place shows up here.
			EXPECT_EQ(spark->color, K_DriftSparkColor(kart, c.charge));
			EXPECT_EQ(spark->frame & 0xFF, c.frame);
			// The size in the table is a factor on the kart's own scale, not a scale in itself.
			EXPECT_EQ(spark->scale, FixedMul(kart->mo->scale, c.scale));
			EXPECT_FALSE(spark->colorized);
			EXPECT_EQ(spark->momx, kart->mo->momx / 2);
		}
		EXPECT_NE(sparks[0]->x, sparks[1]->x) << "one behind each rear corner";
		EXPECT_EQ(ObjectsOf(MT_DRIFTELECTRICITY).size(), c.arcs);
	}
}

TEST_F(ZudaEffects, RainbowSparksAreColourisedAndCock)
{
	kart->drift = -5;
	// Rainbow colours begin 97 past the start of stage 4, so 200 past it is well inside them.
	kart->driftcharge = 4 * K_GetZudaDriftSparkValue(kart) + 200;
	yrvo::test::RecordSounds();
	K_SpawnDriftSparks(kart);
	EXPECT_EQ(yrvo::test::SoundNamesStarted(), std::vector<std::string>{"cock 255"});
	for (const mobj_t *spark : ObjectsOf(MT_DRIFTSPARK))
	{
		EXPECT_TRUE(spark->colorized);
		EXPECT_EQ(spark->color, K_RainbowColor(leveltime));
	}
}

// Held through many tics, a drift keeps spraying sparks, through every stage;
// they go as fast as they come.
TEST_F(ZudaEffects, ALongDriftKeepsItsSparksBounded)
{
	const int32_t v = K_GetZudaDriftSparkValue(kart);
	size_t most = 0;
	bool rainbow = false;
	for (int tic = 0; tic < 700; tic++)
	{
		// The kart stands in the fixture (its own tic clears the drift): the charge is the drift's.
		kart->drift = 5;
		// The charge climbs by 8 a tic from the start of stage 1. With a spark value of 944 it
		// passes 4 x 944 + 97 = 3873 on tic 367, which leaves over 300 tics of rainbow sparks.
		kart->driftcharge = v + 8 * tic;
		kart->steering = 800;
		if (leveltime % 2 == 0)
			K_SpawnDriftSparks(kart);
		for (const mobj_t *spark : ObjectsOf(MT_DRIFTSPARK))
			rainbow = rainbow || spark->colorized;
		RunTic({kart});
		most = std::max(most, ObjectsOf(MT_DRIFTSPARK).size() + ObjectsOf(MT_DRIFTELECTRICITY).size());
	}
	EXPECT_TRUE(rainbow) << "charged through every stage";
	EXPECT_GT(most, 0u);
	// Two sparks on every second tic would come to 700 by the end if none of them left.
	EXPECT_LE(most, 20u);
}

TEST_F(ZudaEffects, ATripwirePassSpawnsOneBlastPairThatLeavesWithThePass)
{
	for (int tic = 0; tic < 10; tic++)
	{
		// Topped up on every tic so that the boost, and the tripwire pass with it, lasts through
		// all ten. A pair for each tic would leave twenty blasts in place of two.
		kart->sneakertimer = 20;
		RunTic({kart});
	}
	const std::vector<mobj_t *> blasts = ObjectsOf(MT_TRIPWIREBOOST);
	ASSERT_EQ(blasts.size(), 2u) << "one pair for the whole pass";
	const int32_t bottoms = static_cast<int32_t>(std::count_if(blasts.begin(), blasts.end(),
		[](const mobj_t *b) { return b->state == &states[S_TRIPWIREBOOST_BOTTOM]; }));
	EXPECT_GE(bottoms, 1);
	for (const mobj_t *blast : blasts)
	{
		EXPECT_EQ(blast->target, kart->mo);
		EXPECT_EQ(blast->owner, kart->mo);
	}
	kart->sneakertimer = 0;
	for (int tic = 0; tic < 40; tic++)
		RunTic({kart});
	EXPECT_EQ(kart->tripwirepass, TRIPPASS_NONE);
	EXPECT_TRUE(ObjectsOf(MT_TRIPWIREBOOST).empty()) << "gone with the pass";
}

TEST_F(ZudaEffects, ABrakeDriftShowsOneSparkScaledBySpeed)
{
	const fixed16_t top = K_GetZudaSpeed(kart, false, false);
	Roll(2 * top);
	kart->drift = 5;
	kart->pflags |= PF_DRIFTINPUT;
	kart->cmd = Command(BT_DRIFT | BT_BRAKE, 800);
	// Moved twice because the second tic must keep the spark it finds and not add another.
	K_MoveZudaPlayer(kart, true);
	K_MoveZudaPlayer(kart, true);
	const std::vector<mobj_t *> sparks = ObjectsOf(MT_BRAKEDRIFT);
	ASSERT_EQ(sparks.size(), 1u);
	// Rolling at twice the top speed should give twice the scale. The fiftieth allowed takes up
	// small differences in the speed by the time the scale is set.
	EXPECT_NEAR(sparks[0]->scale, 2 * kart->mo->scale, kart->mo->scale / 50);
	EXPECT_EQ(sparks[0]->target, kart->mo);
}

TEST_F(ZudaEffects, ASlipTideThrowsAStreakOutside)
{
	Roll(K_GetZudaSpeed(kart, false, false) + U);
	// With 1 the slide is to the left, so the outside, where the streak is thrown, is the right.
	kart->aizdriftstraft = 1;
	K_SpawnSlipTideStreak(kart);
	const std::vector<mobj_t *> streaks = ObjectsOf(MT_AIZDRIFTSTRAT);
	ASSERT_EQ(streaks.size(), 1u);
	EXPECT_EQ(streaks[0]->scale, 3 * kart->mo->scale / 4);
	// One and a fifth of the kart's momentum. The division comes first, and the other order could
	// differ in the last bits.
	EXPECT_EQ(streaks[0]->momx, 6 * (kart->mo->momx / 5));
	EXPECT_LT(streaks[0]->y, kart->mo->y) << "to the right of an east-facing kart sliding left";
}

// The dust ring of a spindash charge: eight puffs all round, thrown outward, that leave.
TEST_F(ZudaEffects, ASpindashChargeCountsDownInDustRings)
{
	K_SpawnSpindashBurst(kart);
	const std::vector<mobj_t *> puffs = ObjectsOf(MT_SPINDASHDUST);
	ASSERT_EQ(puffs.size(), 8u);
	int32_t east = 0, west = 0;
	for (const mobj_t *puff : puffs)
	{
		const fixed16_t outx = puff->x - kart->mo->x, outy = puff->y - kart->mo->y;
		// The product of offset and momentum is 0 or more when a puff does not move back toward
		// the kart. It is taken in 64 bits because two fixed-point numbers multiplied overflow 32.
		EXPECT_GE(static_cast<int64_t>(outx) * puff->momx + static_cast<int64_t>(outy) * puff->momy, 0)
			<< "thrown away from the kart";
		EXPECT_GT(puff->momz, 0);
		// Of eight puffs 45 degrees apart, three lie ahead, three behind and two straight to the
		// sides. The margin of one unit keeps rounding from counting those two.
		east += puff->x > kart->mo->x + U;
		west += puff->x < kart->mo->x - U;
	}
	EXPECT_EQ(east, 3);
	EXPECT_EQ(west, 3);
	for (int tic = 0; tic < 35; tic++)
		RunTic({kart});
	EXPECT_TRUE(ObjectsOf(MT_SPINDASHDUST).empty());
}

// A trick's charge shows five auras fanned from the facing, one throwing sparks, that burst and leave once the charge
// is spent.
TEST_F(ZudaEffects, ATrickChargeShowsItsAurasUntilItIsSpent)
{
	K_SpawnChargeAura(kart);
	const std::vector<mobj_t *> auras = ObjectsOf(MT_CHARGEAURA);
	ASSERT_EQ(auras.size(), 5u);
	// A value other than 0 in extravalue2 marks the aura that throws the sparks.
	EXPECT_EQ(std::count_if(auras.begin(), auras.end(), [](const mobj_t *a) { return a->extravalue2 != 0; }), 1);
	for (const mobj_t *aura : auras)
		EXPECT_EQ(aura->target, kart->mo);
	for (int tic = 0; tic < 10; tic++)
	{
		Roll(8 * U); // a standing kart loses its trick charge
		kart->trickcharge = 280;
		RunTic({kart});
	}
	// The count also shows that level tics with the charge held do not add a second set of auras.
	EXPECT_EQ(ObjectsOf(MT_CHARGEAURA).size(), 5u) << "held while the charge lasts";
	kart->trickcharge = 0;
	for (int tic = 0; tic < 12; tic++)
		RunTic({kart});
	EXPECT_TRUE(ObjectsOf(MT_CHARGEAURA).empty()) << "burst and gone";
}

TEST_F(ZudaEffects, OnlyARiddenTopIsTheGardenTop)
{
	EXPECT_EQ(K_GetGardenTop(kart), nullptr);
	mobj_t *top = P_SpawnMobj(kart->mo->x, kart->mo->y, kart->mo->z, MT_GARDENTOP);
	P_SetTarget2(&kart->mo->hnext, top);
	EXPECT_EQ(K_GetGardenTop(kart), nullptr) << "not without the top shield";
	kart->curshield = KSHIELD_TOP;
	EXPECT_EQ(K_GetGardenTop(kart), top);
	// The shield is still set here, so the null result comes from the object being gone.
	P_RemoveMobj(top);
	EXPECT_EQ(K_GetGardenTop(kart), nullptr);
}

// The magician particles: two puffs of dust to every sparkle, sixteen a burst.
size_t MagicianParticles()
{
	return ObjectsOf(K_TrailType(ZTRAIL_SPINDASHDUST)).size() + ObjectsOf(K_TrailType(ZTRAIL_SIGNSPARKLE)).size();
}

void RemoveAll(mobjtype_t type)
{
	for (mobj_t *mo : ObjectsOf(type))
		P_RemoveMobj(mo);
}

TEST_F(ZudaEffects, ADisguiseOpensAMagicianBoxOfSixAndABurst)
{
	WithCharacters();
	ASSERT_GE(numskins, 2);
	struct Case
	{
		bool fast;
		int32_t spin, life; // extravalue1 and extravalue2
	};
	// A fast disguise spins ten times as quickly and starts with 43 tics in place of 52.
	for (const Case c : {Case{false, 1, 52}, Case{true, 10, 43}})
	{
		SCOPED_TRACE(c.fast);
		RemoveAll(MT_MAGICIANBOX);
		RemoveAll(K_TrailType(ZTRAIL_SPINDASHDUST));
		RemoveAll(K_TrailType(ZTRAIL_SIGNSPARKLE));
		// 255 stands for no disguise. It is put back for each case so that the second does not
		// start out disguised by the first.
		kart->fakeskin = kart->lastfakeskin = 255;
		// Set on the kart just to be seen on the boxes, which have to take over its render flags.
		kart->mo->renderflags = RF_DONTDRAW;
		// Both cases start from the same seeds, so the difference between them comes from the fast
		// argument.
		P_SetRandSeed(3, 777);
		P_SetRandSeed(9, 777);
		SetRandomFakePlayerSkin(kart, c.fast, false);
		const std::vector<mobj_t *> boxes = ObjectsOf(MT_MAGICIANBOX);
		ASSERT_EQ(boxes.size(), 6u);
		EXPECT_EQ(MagicianParticles(), 16u);
		// The first box has the base angle whether it is a side, the top or the bottom, since its
		// place in the list adds no quarter turns.
		const binangle_t base = boxes[0]->angle;
		EXPECT_EQ(base % ANG1, 0u) << "a whole number of degrees";
		int32_t tops = 0, bottoms = 0;
		for (size_t i = 0; i < boxes.size(); i++)
		{
			const mobj_t *box = boxes[i];
			EXPECT_EQ(box->target, kart->mo);
			EXPECT_TRUE(box->flags2 & MF2_AMBUSH);
			EXPECT_TRUE(box->renderflags & RF_DONTDRAW) << "the kart's render flags added";
			EXPECT_EQ(box->extravalue1, c.spin);
			EXPECT_EQ(box->extravalue2, c.life);
			const bool top = box->state == &states[S_MAGICIANBOXTOP];
			const bool bottom = box->state == &states[S_MAGICIANBOXBOTTOM];
			tops += top;
			bottoms += bottom;
			EXPECT_EQ(box->cusval, bottom ? 1 : 0) << "only the bottom box plays the trick";
			EXPECT_EQ(static_cast<bool>(box->renderflags & RF_NOSPLATBILLBOARD), top || bottom);
			// The four sides turn by 90 degrees for each place in the list, and the angle wraps
			// past a full circle. Top and bottom lie flat and keep the base.
			EXPECT_EQ(box->angle, top || bottom ? base : base + static_cast<binangle_t>(i) * ANGLE_90);
		}
		EXPECT_EQ(tops, 1);
		EXPECT_EQ(bottoms, 1);
	}
	kart->mo->renderflags = 0;
}

TEST_F(ZudaEffects, AnInstantDisguiseShowsNothingAndUndoingOneBurstsUnlessInHitlag)
{
	WithCharacters();
	ASSERT_GE(numskins, 2);
	skins[0].flags |= SF_IRONMAN; // undoing is for disguise characters
	kart->skin = 0;
	kart->fakeskin = kart->lastfakeskin = 255;
	// The last argument asks for the disguise at once, without boxes or particles.
	SetRandomFakePlayerSkin(kart, false, true);
	EXPECT_TRUE(ObjectsOf(MT_MAGICIANBOX).empty());
	EXPECT_EQ(MagicianParticles(), 0u);

	kart->mo->hitlag = 3;
	ClearFakePlayerSkin(kart);
	EXPECT_EQ(MagicianParticles(), 0u) << "in hit-lag";
	// Cleared so that the second disguise is chosen under the same conditions as the first.
	kart->lastfakeskin = 255;
	SetRandomFakePlayerSkin(kart, false, true);
	kart->mo->hitlag = 0;
	ClearFakePlayerSkin(kart);
	EXPECT_EQ(MagicianParticles(), 16u);
	EXPECT_EQ(kart->mo->skin, &skins[0]);
	// The skin table is shared by the tests, so the flag is taken off again.
	skins[0].flags &= ~SF_IRONMAN;
}

TEST_F(ZudaEffects, ASkinChangeRemovesTheFollowItemAndRedrawsTheKart)
{
	WithCharacters();
	mobj_t *follow = P_SpawnMobj(kart->mo->x, kart->mo->y, kart->mo->z, MT_RING);
	P_SetTarget2(&kart->followmobj, follow);
	// The kart is still at its old scale here. The skin change has to bring it to this one at
	// once, without waiting for level tics.
	kart->mo->destscale = 2 * FRACUNIT;
	P_SetPlayerMobjState(kart->mo, S_ZUDA_DRIFT_L);
	// Entering the same state again leaves the state pointer as it was, so the count is worn down
	// by hand and its refill is the sign that the state was entered.
	kart->mo->tics = 1;
	SetSkin(kart, numskins - 1);
	EXPECT_TRUE(P_MobjWasRemoved(follow));
	EXPECT_EQ(kart->followmobj, nullptr);
	EXPECT_EQ(kart->mo->skin, &skins[numskins - 1]);
	EXPECT_EQ(kart->mo->scale, 2 * FRACUNIT) << "the destination scale set again";
	EXPECT_EQ(kart->mo->state, &states[S_ZUDA_DRIFT_L]);
	EXPECT_EQ(kart->mo->tics, states[S_ZUDA_DRIFT_L].tics) << "the state entered again";
}

} // namespace

} // namespace unity_kart_k_zuda_effects_test
