// Four karts of both base characters drive the first track for 2,000 tics by
// scripted commands: drifts released at each spark stage, a slip-tide, a
// spindash, the brake, the e-brake and a held respawn button. They go round
// the ring and slow on the grass; the digest of the objects and of every zuda
// field must come out the same in every build type and with both compilers.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "playsim/track_fixture.h"

namespace
{

constexpr fixed16_t U = FRACUNIT;
constexpr int kTics = 2000;

// A stretch of tics during which a kart holds extra buttons.
struct hold_t
{
	int kart, from, length;
	uint16_t buttons;
};
constexpr uint16_t kDrift = BT_ACCELERATE | BT_DRIFT;
constexpr uint16_t kSpindash = BT_ACCELERATE | BT_BRAKE | BT_DRIFT;
constexpr hold_t kHolds[] = {
	// Kart 0 lets its drifts go at the first, second, third and fourth stage.
	{0, 150, 45, kDrift},
	{0, 450, 75, kDrift},
	{0, 750, 110, kDrift},
	{0, 1100, 150, kDrift},
	// Kart 1 drifts, then slides on the same side.
	{1, 300, 40, kDrift},
	{1, 900, 60, kDrift},
	// Kart 2 (kick-start) spindashes, brakes and e-brakes.
	{2, 400, 90, kSpindash},
	{2, 1000, 30, BT_BRAKE},
	{2, 1400, 40, BT_ACCELERATE | BT_BRAKE},
	// Kart 3 brakes, then holds the respawn button.
	{3, 600, 25, BT_BRAKE},
	{3, 1500, 150, BT_ACCELERATE | BT_RESPAWNPRESS},
};

uint16_t Buttons(int kart, int tic)
{
	for (const hold_t &h : kHolds)
		if (h.kart == kart && tic >= h.from && tic < h.from + h.length)
			return h.buttons;
	return BT_ACCELERATE;
}

void AddZudaFields(yrvo::test::Digest &d, const player_t *p)
{
	for (int32_t word : p->karthud)
		d.Add(static_cast<uint32_t>(word));
	for (int64_t word : std::initializer_list<int64_t>{p->offroad, p->draftpower, p->draftleeway, p->lastdraft,
			 p->rings, p->hudrings, p->spheres, p->spheredigestion, p->karmadelay, p->flashing, p->spinouttimer,
			 p->spinouttype, p->wipeoutslow, p->instashield, p->justdi, p->justbumped, p->noebrakemagnet, p->sadtimer,
			 p->ringdelay, p->pickuprings, p->nextringaward, p->ringvolume, p->ringtransparency, p->stealingtimer,
			 p->tricklock, p->trickpanel, p->trickboost, p->floorboost, p->numsneakers, p->bolzanexplode,
			 p->bolzanblame, p->bolzantransferdelay, p->tripwirerebounddelay, p->tripwirestate, p->tripwirepass,
			 p->tripwireleniency, p->preventfailsafe, p->tripwireunstuck, p->bumpunstuck, p->finalfailsafe,
			 p->ignoreairtimeleniency, p->instawhipcharge, p->defenselockout, p->fakeboost, p->bumperinflate,
			 p->ringvisualwarning, p->pitblame, p->lastpickuptype, p->confirmvictim, p->confirmvictimdelay,
			 p->itemflags, p->bubblecool, p->superring, p->ringboost, p->sneakertimer, p->flamedash, p->counterdash,
			 p->driftboost, p->strongdriftboost, p->gateboost, p->wavedashboost, p->speedpunt, p->trickcharge,
			 p->infinitether, p->invincibilitytimer, p->invincibilityextensions, p->rocketsneakertimer, p->vedevartimer,
			 p->tiregrease, p->tumbleheight, p->progressivethrust, p->incontrol, p->growshrinktimer, p->tumblebounces,
			 p->spindashboost, p->startboost, p->dropdashboost, p->wavedashpower, p->topaccel, p->oldguard,
			 p->dotrickfx, p->stingfx, p->markedfordeath, p->analoginput, p->nullhitlag, p->ringboxdelay, p->itemscale,
			 p->shrinklaserdelay, p->emptyusetimer, p->stuckprompt, p->ebraketics, p->clashdelay, p->underwatertics,
			 p->icefrozen, p->icecubeshake, p->positiondelay, p->drift, p->driftcharge, p->steering, p->aizdriftstraft,
			 p->aizdriftextend, p->aizdrifttilt, p->aizdriftturn, p->wavedash, p->wavedashdelay, p->tricktime,
			 p->trickboostdecay, p->trickboostpower, p->fastfall, p->fastfallbase, p->spindash, p->spindashspeed,
			 p->lastairtime, p->airtime, p->lastjawztarget, p->jawztargetdelay, p->ruvazedcharge, p->topdriftheld,
			 p->speedboost, p->accelboost, p->handleboost, p->numboosts, p->boostpower, p->speed, p->pflags})
		d.Add(static_cast<uint32_t>(word));
}

using ZudaDrive = Track;

TEST_F(ZudaDrive, FourScriptedKartsGoRoundSlowOnTheGrassAndGiveTheRecordedDigest)
{
	player_t *karts[4];
	std::size_t corners[4] = {};
	fixed16_t roadtop = 0, grasstop = 0;
	for (int32_t n = 0; n < 4; n++)
	{
		karts[n] = Start(n);
		if (n % 2) // the lighter, faster one of the two base characters
		{
			karts[n]->kartspeed = 7;
			karts[n]->kartweight = 3;
		}
	}
	karts[2]->pflags |= PF_KICKSTARTACCEL;
	for (int tic = 0; tic < kTics; tic++)
	{
		for (int32_t n = 0; n < 4; n++)
		{
			player_t *kart = karts[n];
			const std::size_t corner = corners[n] % 4;
			if (ReachedCorner(kart->mo, corner))
				corners[n]++;
			int16_t turning = TurnToCorner(kart->mo, corners[n] % 4);
			const uint16_t buttons = Buttons(n, tic);
			if ((buttons & BT_DRIFT) && turning == 0)
				turning = 400;
			Steer(kart, buttons, turning);
		}
		RunTic(std::vector<player_t *>(std::begin(karts), std::end(karts)));
		for (const player_t *kart : karts)
		{
			if (kart->offroad == U)
				grasstop = std::max(grasstop, kart->speed);
			else if (kart->offroad == 0 && kart->mo->z == 0)
				roadtop = std::max(roadtop, kart->speed);
		}
	}
	for (int32_t n = 0; n < 4; n++)
		EXPECT_GE(corners[n], 4u) << "kart " << n << " went round the ring";
	EXPECT_GT(grasstop, 0) << "the karts drove on the grass";
	EXPECT_LT(grasstop, roadtop) << "and it slowed them";
	yrvo::test::Digest d;
	yrvo::test::AddWorld(d);
	for (const player_t *kart : karts)
		AddZudaFields(d, kart);
	EXPECT_EQ(d.value, 0x5eaa9c8cc2c20d97ull) << "digest 0x" << std::hex << d.value;
}

} // namespace
