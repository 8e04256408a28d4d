// The zuda wreck: a destroyed player's zuda leaves a wreck that burns and smokes; hit, it is blown apart into a
// spray of parts that bounce, blink and fade. The dead zuda's hit-lag ramps up while the wreck settles.
#include <algorithm>
#include <cstdint>

#include "console/cvar_table.h"
#include "info/info.h"
#include "kart/k_hitlag.h"
#include "kart/k_zuda.h"
#include "math/m_easing.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "render/r_things.h"
#include "state/g_state.h"

namespace
{

using behave::Gone;

constexpr randclass_t kWreckStream = 17;
// Tics: how long the dead zuda's hit-lag is driven, and how long a blown-apart wreck ignores
// further hits.
constexpr int32_t kHitLagRamp = 70, kProtection = 20;
constexpr uint16_t kPastel = 87, kRuby = 20;
// 11.25 degrees a tic, a full turn in 32.
constexpr binangle_t kSpin = ANGLE_11hh;

// The kinds of part a blown-apart wreck throws (the part's cusval), with their sprays.
enum Part : int32_t
{
	kBumper,
	kCorner,
	kLeftSide,
	kRightSide,
	kWheelBay,
	kSeat,
	kWheel,
	kPanel,
	kBolt,
	kShard,
	kBomb,
	// Has no entry in kSprays: these come from Sparks, and the thinker only blinks them.
	kSpark,
};
struct spray_t
{
	Part part;
	// Directions relative to the wreck's facing; one part is thrown for each entry.
	std::initializer_list<int32_t> degrees;
	fixed16_t scale;
	// In map-scaled units a tic; ThrowPart doubles the random rise, so 8 to 16 means 16 to 32
	// upward.
	int32_t speed, lowrise, highrise;
};
// One blow throws 36 parts in all, the six bombs faster and higher than the rest.
const spray_t kSprays[] = {
	{kBumper, {0}, 2 * FRACUNIT, 2, 8, 16},
	{kCorner, {225}, 2 * FRACUNIT, 2, 8, 16},
	{kLeftSide, {90}, 2 * FRACUNIT, 2, 8, 16},
	{kRightSide, {-90}, 2 * FRACUNIT, 2, 8, 16},
	{kWheelBay, {90, 270}, 2 * FRACUNIT, 2, 8, 16},
	{kSeat, {90, 270}, 2 * FRACUNIT, 2, 8, 16},
	{kWheel, {45, 135, 225, 315}, 7 * FRACUNIT / 4, 2, 8, 16},
	{kPanel, {45, 135, 225, 315}, 7 * FRACUNIT / 4, 2, 8, 16},
	{kBolt, {30, 90, 150, 210, 270, 330}, 3 * FRACUNIT / 2, 2, 8, 16},
	{kShard, {22, 67, 112, 157, 202, 247, 292, 337}, 3 * FRACUNIT / 2, 2, 8, 16},
	{kBomb, {0, 60, 120, 180, 240, 300}, 3 * FRACUNIT / 2, 8, 22, 28},
};

// Hit-lag the heavy parts take on landing, squashed.
int32_t LandingHitLag(int32_t part)
{
	// A part that gets 0 here is neither paused nor squashed by PartLanding.
	switch (part)
	{
	case kBolt: return 2;
	case kPanel: return 4;
	case kWheelBay: return 1;
	case kCorner: return 5;
	default: return 0;
	}
}

binangle_t Degrees(int32_t degrees)
{
	// Multiplied in 64 bits and then wrapped, so -90 becomes the same angle as 270.
	return static_cast<binangle_t>(static_cast<int64_t>(degrees) * ANG1);
}

int32_t BurnTics()
{
	return (gametyperules & GTR_CLOSERPLAYERS) ? 350 : 700;
}

mobj_t *Flame(mobj_t *wreck)
{
	const binangle_t a = Degrees(P_RandomKey(kWreckStream, 360));
	const fixed16_t reach = P_RandomRange(kWreckStream, 64, 128) * mapobjectscale;
	// Spawned on the wreck to take over its scale and flip, and only then moved out to its random
	// place.
	mobj_t *flame = P_SpawnMobjFromMobj(wreck, 0, 0, 0, MT_THOK);
	if (Gone(flame))
		return nullptr;
	P_MoveOrigin(flame, wreck->x + FixedMul(reach, behave::Cos(a)), wreck->y + FixedMul(reach, behave::Sin(a)),
		wreck->z);
	P_SetMobjState(flame, S_ZUDA_FIRE);
	flame->lightlevel = 176;
	flame->renderflags |= RF_SEMIBRIGHT | RF_ABSOLUTELIGHTLEVEL | RF_REDUCEVFX;
	return flame;
}

void Smoke(mobj_t *wreck)
{
	const binangle_t a = Degrees(P_RandomKey(kWreckStream, 360));
	const fixed16_t reach = P_RandomRange(kWreckStream, 12, 24) * mapobjectscale;
	const fixed16_t rise = P_RandomRange(kWreckStream, 0, 32) * mapobjectscale;
	mobj_t *puff = P_SpawnMobjFromMobj(wreck, 0, 0, 0, MT_THOK);
	if (Gone(puff))
		return;
	P_MoveOrigin(puff, wreck->x + FixedMul(reach, behave::Cos(a)), wreck->y + FixedMul(reach, behave::Sin(a)),
		wreck->z + rise);
	P_SetMobjState(puff, S_ZUDA_SMOKE);
	P_SetScale(puff, puff->scale / 3);
	// Grows from a third of its size to 1.25 times the map scale in about 35 tics; the floor of 1
	// keeps the speed from rounding to zero.
	puff->destscale = 5 * mapobjectscale / 4;
	puff->scalespeed = std::max(1, (puff->destscale - puff->scale) / 35);
	puff->lightlevel = -112;
	puff->momz = 16 * mapobjectscale * P_MobjFlip(wreck);
}

void Sparks(mobj_t *wreck)
{
	for (int32_t degrees : {45, 135, 225, 315})
	{
		const binangle_t a = wreck->angle + Degrees(degrees);
		mobj_t *spark = P_SpawnMobjFromMobj(wreck, 0, 0, 0, MT_ZUDA_PARTICLE);
		if (Gone(spark))
			continue;
		P_MoveOrigin(spark, wreck->x + FixedMul(wreck->radius, behave::Cos(a)),
			wreck->y + FixedMul(wreck->radius, behave::Sin(a)), wreck->z);
		P_SetMobjState(spark, S_BRAKEDRIFT);
		spark->cusval = kSpark;
		// A fuse set from the start keeps the thinker from treating the spark as a landed part.
		spark->fuse = 12;
		spark->color = kPastel;
		P_SetScale(spark, 2 * wreck->scale / 5);
		spark->flags |= MF_NOGRAVITY;
		spark->renderflags |= RF_ADD;
	}
}

// Runs the burn down from BurnTics: flames thin out over time, and below three quarters the wreck
// also smokes, sparks and flickers.
void Burn(mobj_t *wreck)
{
	wreck->movecount--;
	wreck->renderflags = (wreck->renderflags & ~RF_BRIGHTMASK) | RF_SEMIBRIGHT;
	// The count has already dropped by now, so a wreck in the air uses up its burn time without
	// showing flames.
	if (wreck->movecount <= 1 || !P_IsObjectOnGround(wreck))
		return;
	const fixed16_t c = FixedDiv(wreck->movecount, BurnTics());
	// The gap between flames goes from 1 tic at full time to 8 at the end. With half left the
	// curve gives 1.875, rounded up to 2. The floor of 1 protects the modulo below from zero.
	const fixed16_t every = Easing_OutCubic(c, 8 * FRACUNIT, FRACUNIT);
	const uint32_t interval = static_cast<uint32_t>(std::max(1, (every + FRACUNIT - 1) >> FRACBITS));
	// With 700 tics this starts once fewer than 525 are left.
	const bool dying = c < 3 * FRACUNIT / 4;
	if (leveltime % interval == 0)
	{
		Flame(wreck);
		if (dying)
		{
			Smoke(wreck);
			Smoke(wreck);
		}
	}
	if (!dying)
		return;
	if (leveltime % 16 == 0)
		Sparks(wreck);
	K_ZudaSound(wreck, "sfx_kc51", 255);
	// Replaces the steady brightness set at the top with one that alternates each tic.
	wreck->renderflags = (wreck->renderflags & ~RF_BRIGHTMASK) | ((leveltime & 1) ? RF_FULLBRIGHT : RF_SEMIBRIGHT);
}

// Sets the dead zuda's hit-lag anew each tic until the count runs out, then makes the wreck solid
// and plays the death sound.
void RampDeadHitLag(mobj_t *wreck)
{
	if (wreck->extravalue2 <= 0)
		return;
	wreck->extravalue2--;
	mobj_t *zuda = wreck->target;
	if (!Gone(zuda))
	{
		const fixed16_t left = FixedDiv(wreck->extravalue2, kHitLagRamp);
		// The fraction left falls from near 1 to 0, so the hit-lag starts high and drops quickly:
		// 86 on the first tic, 13 at half time, 2 at the end.
		zuda->hitlag = Easing_InCubic(left, 2 * FRACUNIT, 90 * FRACUNIT) >> FRACBITS;
		zuda->eflags |= MFE_DAMAGEHITLAG;
	}
	if (wreck->extravalue2 > 0)
		return;
	// Undoes the flags set at spawn, so nothing collides with the wreck until the ramp is over.
	wreck->flags &= ~(MF_NOCLIPTHING | MF_NOCLIP);
	if (!Gone(zuda))
		P_PlayDeathSound(zuda);
}

void ThrowPart(mobj_t *wreck, const spray_t &spray, int32_t degrees)
{
	mobj_t *part = P_SpawnMobjFromMobj(wreck, 0, 0, 0, MT_ZUDA_PARTICLE);
	if (Gone(part))
		return;
	part->cusval = spray.part;
	part->color = wreck->color;
	part->frame |= FF_SEMIBRIGHT;
	part->lightlevel = 112;
	P_SetScale(part, FixedMul(wreck->scale, spray.scale));
	part->destscale = part->scale;
	P_InstaThrust(part, wreck->angle + Degrees(degrees), spray.speed * mapobjectscale);
	// The draws come in a fixed order, rise, angle, roll; changing it changes every later result
	// of the stream.
	part->momz = 2 * P_RandomRange(kWreckStream, spray.lowrise, spray.highrise) * mapobjectscale * P_MobjFlip(wreck);
	part->angle = Degrees(P_RandomKey(kWreckStream, 360));
	part->rollangle = Degrees(P_RandomKey(kWreckStream, 360));
	// Hidden at first; Obj_DestroyedZudaParticleThink shows the part on its sixteenth tic, bombs
	// excepted.
	part->renderflags |= RF_DONTDRAW;
}

void Explosions(mobj_t *wreck)
{
	for (int32_t degrees : {45, 135, 225, 315})
	{
		mobj_t *blast = P_SpawnMobjFromMobj(wreck, 0, 0, wreck->height, MT_THOK);
		if (Gone(blast))
			continue;
		blast->flags |= MF_NOGRAVITY;
		blast->height = 0;
		P_SetScale(blast, 2 * blast->scale);
		blast->destscale = blast->scale;
		blast->angle = wreck->angle + Degrees(degrees);
		P_SetMobjState(blast, S_ZUDA_XPL01);
		blast->renderflags |= RF_REDUCEVFX;
	}
}

// The parts that have stopped falling land: their fuse starts, the heavy ones squash, the loose ones rattle.
void PartLanding(mobj_t *part)
{
	const bool bomb = part->cusval == kBomb;
	// Only the first landing starts the fuse; later bounces don't extend it.
	if (!part->fuse)
		part->fuse = bomb ? 70 : 90;
	if (const int32_t lag = LandingHitLag(part->cusval))
	{
		K_AddHitLag(part, lag, false);
		// Twice as wide and half as tall, until the part's thinker writes normal scales back.
		part->spritexscale = 2 * FRACUNIT;
		part->spriteyscale = FRACUNIT / 2;
	}
	// Rattles on every other landing, counted in extravalue1, and not in the fuse's last tics. The
	// volume falls between 51 and 102 of 255.
	if (!bomb && part->fuse >= 8 && (part->extravalue1 & 1) == 0)
	{
		static const char *const kRattles[] = {"sfx_die01", "sfx_die02", "sfx_die03"};
		const int32_t which = P_RandomKey(kWreckStream, 3);
		K_ZudaSound(part, kRattles[which], 255 * P_RandomRange(kWreckStream, 20, 40) / 100);
	}
	part->extravalue1++;
}

void Trail(mobj_t *part)
{
	mobj_t *boom = P_SpawnMobjFromMobj(part, 0, 0, 0, MT_BOOMEXPLODE);
	if (Gone(boom))
		return;
	P_SetMobjState(boom, S_SLOWBOOM2);
	boom->color = kRuby;
	P_SetScale(boom, part->scale / 2);
	// Swells from half the part's scale toward eight times it, in steps of at least 1 so that tiny
	// parts still grow.
	boom->destscale = 8 * part->scale;
	boom->scalespeed = std::max(1, part->scale / 16);
}

} // namespace

void Obj_SpawnDestroyedZuda(mobj_t *zuda)
{
	if (Gone(zuda))
		return;
	mobj_t *wreck = P_SpawnMobjFromMobj(zuda, 0, 0, 0, MT_ZUDA_LEFTOVER);
	if (Gone(wreck))
		return;
	wreck->angle = zuda->angle;
	wreck->color = zuda->color;
	P_SetObjectMomZ(wreck, 20 * FRACUNIT, false);
	wreck->extravalue1 = zuda->player ? zuda->player->kartweight : 0;
	wreck->flags |= MF_NOCLIPTHING | MF_NOCLIP;
	// For a player out of the contest, the zuda's tracer leads to the wreck.
	if (zuda->player && (zuda->player->pflags & PF_NOCONTEST))
		P_SetTarget2(&zuda->tracer, wreck);
	// This state is the signal for Obj_DestroyedZudaThink to blow the wreck apart the first time
	// it thinks.
	P_SetMobjState(wreck, S_INVISIBLE);
	wreck->extravalue2 = kHitLagRamp;
	K_AddHitLag(wreck, 15, true);
	// Needed before that first think: both the ramp and the switch to the dead state reach the
	// zuda through target.
	P_SetTarget2(&wreck->target, zuda);
	Obj_SpawnCustomZavikKi(zuda, 13, 32 * mapobjectscale, 0);
	K_AddHitLag(zuda, 16, true);
	zuda->frame |= FF_SEMIBRIGHT;
	zuda->lightlevel = 128;
}

// Burning comes first and blowing apart last, so the burn time set by Obj_DestroyZuda starts to
// count on the following think.
void Obj_DestroyedZudaThink(mobj_t *wreck)
{
	if (wreck->movecount > 0)
		Burn(wreck);
	behave::CountDown(wreck->threshold);
	RampDeadHitLag(wreck);
	// Obj_DestroyZuda changes the state when it succeeds, so this fires once.
	if (wreck->state == &states[S_INVISIBLE])
		Obj_DestroyZuda(wreck);
}

// Returns true if the blow was taken or fell within the protection time, false if the wreck has
// already been blown apart.
bool Obj_DestroyZuda(mobj_t *wreck)
{
	if (wreck->threshold > 0)
		return true;
	if (wreck->health < 2)
		return false;
	// Parts and explosions are spawned before the wreck grows by half, so they are sized from its
	// earlier scale.
	for (const spray_t &spray : kSprays)
		for (int32_t degrees : spray.degrees)
			ThrowPart(wreck, spray, degrees);
	Explosions(wreck);
	P_SetScale(wreck, 3 * wreck->scale / 2);
	wreck->destscale = wreck->scale;
	// Below 2, so any blow after the protection time gets false.
	wreck->health = 1;
	P_SetMobjState(wreck, S_ZUDA_LEFTOVER_NOTIRES);
	wreck->threshold = kProtection;
	wreck->movecount = BurnTics();
	if (!cv_reducevfx.value)
		K_ZudaSound(wreck, "sfx_die00", 255);
	if (mobj_t *zuda = wreck->target; !Gone(zuda))
		P_SetMobjState(zuda, S_ZUDA_DEAD);
	return true;
}

void Obj_DestroyedZudaParticleThink(mobj_t *part)
{
	// A bump against the ceiling marks a flight that bounces back elastically and skips the landing: a part that
	// struck a low ceiling would bounce between floor and ceiling for ever, never starting its fuse.
	part->flags2 &= ~MF2_SKULLFLY;
	// Catches a part that came to rest with no landing call, so that its fuse still starts.
	if (!part->fuse && part->momz == 0 && P_IsObjectOnGround(part))
		PartLanding(part);
	// Sparks leave here, toggled between drawn and hidden each tic, without spin or scale changes.
	if (part->cusval == kSpark)
	{
		part->renderflags ^= RF_DONTDRAW;
		return;
	}
	// The counter stops at 16, so the part is revealed exactly once. Bombs stay hidden and are
	// seen only by their trail.
	if (part->extravalue2 < 16 && ++part->extravalue2 == 16 && part->cusval != kBomb)
		part->renderflags &= ~RF_DONTDRAW;
	part->angle += kSpin;
	part->rollangle += kSpin;
	part->spritexscale = part->spriteyscale = FRACUNIT;
	if (part->cusval == kBomb && !(leveltime & 1))
		Trail(part);
}

// Shares PartLanding with the thinker, so landings reported here count toward the same rattle
// rhythm.
void Obj_DestroyedZudaParticleLanding(mobj_t *part)
{
	PartLanding(part);
}
