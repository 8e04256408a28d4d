// Course hazards that live on their own: the rolling ball and its spawner
// (huge balls that roll down slopes, gather speed and shake the screen when
// they land hard) and the fuel canister emitter, whose spinning canisters burst
// into a swelling blast when a kart touches them.
#include <algorithm>

#include "info/info.h"
#include "info/sfx_numbers.h"
#include "math/m_easing.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{

using behave::Cos;
using behave::Gone;
using behave::Sin;

constexpr randclass_t kSpawnerStream = 23, kBallStream = 3;
constexpr binangle_t kSixteenth = ANGLE_45 / 2;

mobj_t *Dust(mobj_t *ball, fixed16_t x, fixed16_t y)
{
	mobj_t *dust = P_SpawnMobj(x, y, ball->z, MT_DRIFTDUST);
	if (Gone(dust))
		return nullptr;
	P_SetScale(dust, 3 * mapobjectscale);
	dust->momz = P_RandomRange(kBallStream, 0, 7) * mapobjectscale;
	return dust;
}

// A hard landing: the ball bounces a little, throws a ring of dust and shakes the screen.
void Land(mobj_t *ball)
{
	// By now the landing has changed momz, so the bounce uses the fall speed that Obj_BlzBallThink
	// saved in threshold on the previous tic. A fall of 16 units a tic rebounds at 2.
	ball->momz = -(ball->threshold / 8);
	for (uint32_t k = 0; k < 16; k++)
		if (mobj_t *dust = Dust(ball, ball->x, ball->y))
			P_InstaThrust(dust, k * kSixteenth, 24 * mapobjectscale);
	behave::Sound(ball, sfx_v3u59);
	P_StartQuakeFromMobj(10, 15 * ball->scale, 512 * ball->scale, ball);
}

void Roll(mobj_t *ball, bool onground)
{
	if (onground && (ball->extravalue2 & 1))
	{
		// Moves the dust back by two tics of travel and scatters it up to 96 units either way, so
		// it trails the ball.
		const fixed16_t dx = P_RandomRange(kBallStream, -96, 96) * mapobjectscale - 2 * ball->momx;
		const fixed16_t dy = P_RandomRange(kBallStream, -96, 96) * mapobjectscale - 2 * ball->momy;
		if (mobj_t *dust = Dust(ball, ball->x + dx, ball->y + dy))
			dust->destscale = 8 * mapobjectscale;
	}
	// Speed is set anew from cusval each tic, so whatever slowed the ball in between is
	// overwritten and only cusval decides its pace.
	P_InstaThrust(ball, ball->angle, ball->cusval);
	ball->extravalue2++;
	// 24 frames of two tics each: a count of 47 shows frame 23 and 48 starts again at 0. The other
	// frame bits are kept.
	ball->frame = (ball->frame & ~FF_FRAMEMASK) | static_cast<uint32_t>((ball->extravalue2 % 48) / 2);
	if (!onground)
		return;
	const bool flipped = (ball->eflags & MFE_VERTICALFLIP) != 0;
	// movedir is the height at the last tic on the ground. It isn't updated in the air, so a fall
	// across a gap counts in full on landing.
	const fixed16_t drop = flipped ? ball->z - ball->movedir : ball->movedir - ball->z;
	if (drop > 0)
		ball->cusval += std::max(drop / 16, mapobjectscale / 32);
	ball->movedir = ball->z;
}

} // namespace

void Obj_BlzBallSpawnerThink(mobj_t *spawner)
{
	if (spawner->extravalue1 == 0)
	{
		mobj_t *ball = P_SpawnMobj(spawner->x, spawner->y, spawner->z, MT_LSZ_BLZBALL);
		if (!Gone(ball))
		{
			ball->angle = spawner->angle;
			P_SetScale(ball, 6 * mapobjectscale);
			ball->destscale = ball->scale;
		}
		// The count drops in this same tic, so a draw of 105 puts the next ball exactly 105 tics
		// after this one.
		spawner->extravalue1 = P_RandomRange(kSpawnerStream, 105, 175);
	}
	spawner->extravalue1--;
}

void Obj_BlzBallThink(mobj_t *ball)
{
	const bool onground = P_IsObjectOnGround(ball);
	if (ball->eflags & MFE_JUSTHITFLOOR)
	{
		// extravalue1 is 0 until the first landing, which is recorded further down, so that first
		// contact never removes the ball as a pit fall.
		if (ball->extravalue1 && P_CheckDeathPitCollide(ball))
		{
			P_RemoveMobj(ball);
			return;
		}
		if (ball->threshold < -10 * mapobjectscale)
			Land(ball);
	}
	if (!ball->extravalue1)
	{
		if (onground)
		{
			ball->extravalue1 = 1;
			ball->cusval = 24 * mapobjectscale;
			// Sets the base for measuring drops, so the fall from the spawner adds no speed.
			ball->movedir = ball->z;
		}
	}
	else
		Roll(ball, onground);
	// Must stay last: on the next tic it tells how fast the ball was falling before it hit the
	// floor.
	ball->threshold = ball->momz;
}

// ------------------------------------------------------------------ fuel canisters

namespace
{

struct visual_t
{
	int32_t state;
	binangle_t offset;
};

// The canister's wheel of six pieces, 60 degrees apart, and its two icons on either side.
constexpr binangle_t kWheel[] = {0x2AAAAAAA, 0x55555554, 0x7FFFFFFE, 0xAAAAAAA8, 0xD5555552, 0xFFFFFFFC};
constexpr binangle_t kIcons[] = {0x7FFFFFFF, 0xFFFFFFFE};
constexpr fixed16_t kIconScale = 3 * FRACUNIT / 4;

void Visual(mobj_t *canister, int32_t state, binangle_t offset, fixed16_t scale, fixed16_t yoffset, binangle_t facing)
{
	mobj_t *piece = P_SpawnMobj(canister->x, canister->y, canister->z, MT_BETA_PARTICLE_VISUAL);
	if (Gone(piece))
		return;
	P_SetMobjState(piece, state);
	if (Gone(piece))
		return;
	P_SetTarget2(&piece->target, canister);
	P_SetScale(piece, scale);
	piece->destscale = scale;
	// The radius doubles as the distance at which Obj_FuelCanisterVisualThink circles the piece
	// around the canister.
	piece->radius = 8 * canister->scale;
	piece->spriteyoffset = yoffset;
	piece->extravalue1 = static_cast<int32_t>(offset);
	piece->extravalue2 = static_cast<int32_t>(facing);
}

void Launch(mobj_t *emitter)
{
	mobj_t *canister = P_SpawnMobj(emitter->x, emitter->y, emitter->z, MT_BETA_PARTICLE_PHYSICAL);
	if (Gone(canister))
		return;
	const fixed16_t c = 8 * canister->scale;
	canister->momz = c;
	// Starts one tic's rise lower, to make up for the first upward step.
	canister->z -= c;
	for (binangle_t offset : kWheel)
		Visual(canister, S_BETA_PARTICLE_WHEEL, offset, canister->scale, 0, 0);
	const fixed16_t iconscale = FixedMul(kIconScale, canister->scale);
	// The offset is divided by the icon scale, so it comes to 64 units again once the smaller
	// sprite is drawn.
	for (binangle_t offset : kIcons)
		Visual(canister, S_BETA_PARTICLE_ICON, offset, iconscale, FixedDiv(64 * FRACUNIT, kIconScale), ANGLE_90);
}

} // namespace

void Obj_FuelCanisterEmitterInit(mobj_t *emitter)
{
	// The second map argument delays only the first launch; later waits come from the first
	// argument.
	emitter->extravalue1 = emitter->spawnpoint ? emitter->spawnpoint->args[1] : 0;
}

void Obj_FuelCanisterEmitterThink(mobj_t *emitter)
{
	if (emitter->extravalue1 > 0)
	{
		emitter->extravalue1--;
		return;
	}
	// A wait of 35 gives one canister every 36 tics, as the launch takes a tic of its own. Zero or
	// a negative value launches on every tic.
	emitter->extravalue1 = emitter->spawnpoint ? std::max(emitter->spawnpoint->args[0], 0) : 0;
	Launch(emitter);
}

void Obj_FuelCanisterVisualThink(mobj_t *piece)
{
	mobj_t *canister = piece->target;
	if (Gone(canister))
	{
		P_RemoveMobj(piece);
		return;
	}
	const binangle_t at = static_cast<binangle_t>(piece->extravalue1) + canister->angle;
	P_MoveOrigin(piece, canister->x + FixedMul(piece->radius, Cos(at)), canister->y + FixedMul(piece->radius, Sin(at)),
		canister->z);
	if (!Gone(piece))
		piece->angle = at + static_cast<binangle_t>(piece->extravalue2);
}

bool Obj_FuelCanisterThink(mobj_t *canister)
{
	// A canister lasts only while it moves vertically. Once it is gone its pieces find their
	// target missing and remove themselves.
	if (canister->momz == 0)
		return behave::Remove(canister);
	// About 8 degrees a tic, so a full turn takes 45 tics.
	canister->angle += 95443720;
	return true;
}

void Obj_FuelCanisterTouch(mobj_t *, mobj_t *toucher)
{
	mobj_t *blast = P_SpawnMobj(toucher->x, toucher->y, toucher->z, MT_BETA_PARTICLE_EXPLOSION);
	if (Gone(blast))
		return;
	// Centres the blast on the toucher's middle, and its think keeps that centre as it grows.
	blast->z = toucher->z + toucher->height / 2 - blast->height / 2;
	P_SetTarget2(&blast->target, toucher);
	blast->threshold = 1;
	blast->extravalue2 = 8 * mapobjectscale;
	blast->extravalue1 = 105;
	blast->tics = 107;
	behave::Sound(blast, sfx_lcfuel);
}

bool Obj_FuelCanisterExplosionThink(mobj_t *blast)
{
	// Time runs backwards from tics: at 107 t is 1 and gives the tiny scale in threshold, at 2 it
	// is 0 and gives the full size in extravalue2.
	const fixed16_t t = (blast->tics < 3 ? 0 : (blast->tics - 2) * FRACUNIT) / std::max(blast->extravalue1, 1);
	// Taken before P_SetScale changes the height. Growing from 40 to 48 units then lowers z by 4.
	const fixed16_t centre = blast->z + blast->height / 2;
	const fixed16_t scale = std::max(Easing_OutSine(t, blast->extravalue2, blast->threshold), 1);
	P_SetScale(blast, scale);
	blast->destscale = scale;
	blast->z = centre - blast->height / 2;
	return true;
}

void Obj_FuelCanisterExplosionTouch(mobj_t *blast, mobj_t *toucher)
{
	if (P_DamageMobj(toucher, blast, blast, 1, DMG_NORMAL) || Gone(toucher) || toucher->hitlag < 0)
		return;
	// Reached only when the damage call returned false. The toucher is frozen for the rest of the
	// blast, 48 tics if 50 remain, and a longer freeze is never cut short.
	toucher->hitlag = std::max(toucher->hitlag, blast->tics < 3 ? 0 : blast->tics - 2);
}
