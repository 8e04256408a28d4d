// Small gimmicks round the track: the hover pad that lifts the karts passing
// over it, the ring vacuum that draws loose rings into a shrinking spiral,
// the waterfall's spray, and the ball switch, a ball that rolls back to its
// pad when pushed and fires its thing's special the first time it is hit.
#include <algorithm>

#include "info/info.h"
#include "kart/k_hitlag.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_behave.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "render/r_things.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{

using behave::Cos;
using behave::Gone;
using behave::Sin;

constexpr randclass_t kSprayStream = 3;
constexpr int32_t kLongestRise = 256;

bool Playing(const mobj_t *mo, int32_t sfx)
{
	return behave_hooks.sound_playing && behave_hooks.sound_playing(mo, sfx);
}

// Whether the two overlap in height.
bool Overlap(const mobj_t *a, const mobj_t *b)
{
	return a->z <= b->z + b->height && b->z <= a->z + a->height;
}

// ------------------------------------------------------------------ ball switch

// The splat flags of the pad: a floor picture on its slope, keeping its own angle and unrolled.
constexpr uint32_t kSlopeSplat = 0x10, kNoSplatBillboard = 0x40;
// The pull home: strong while the ball rolls away, gentle once it rolls home.
constexpr fixed16_t kAwayPull = 3 * FRACUNIT / 4, kHomePull = 3 * FRACUNIT / 16, kRollDrag = 0xFD70;

int32_t Sign(fixed16_t v)
{
	return (v > 0) - (v < 0);
}

fixed16_t Length3(fixed16_t x, fixed16_t y, fixed16_t z)
{
	return FixedHypot(FixedHypot(x, y), z);
}

// Pushes the ball away from other by a (times other's scale) and other back by b (times the ball's).
void Push(mobj_t *ball, mobj_t *other, fixed16_t a, fixed16_t b)
{
	const binangle_t h = R_PointToAngle2(other->x, other->y, ball->x, ball->y);
	const fixed16_t across = R_PointToDist2(other->x, other->y, ball->x, ball->y);
	const binangle_t v = R_PointToAngle2(0, 0, across, (ball->z + ball->height / 2) - (other->z + other->height / 2));
	const fixed16_t dx = FixedMul(Cos(h), Cos(v)), dy = FixedMul(Sin(h), Cos(v)), dz = Sin(v);
	const fixed16_t onball = FixedMul(a, other->scale), onother = FixedMul(b, ball->scale);
	ball->momx += FixedMul(onball, dx);
	ball->momy += FixedMul(onball, dy);
	ball->momz += FixedMul(onball, dz);
	other->momx -= FixedMul(onother, dx);
	other->momy -= FixedMul(onother, dy);
	other->momz -= FixedMul(onother, dz);
}

// One axis of the roll home: the drag, then the pull toward home, strong when rolling away.
fixed16_t RollAxis(fixed16_t mom, fixed16_t toward, fixed16_t w)
{
	const fixed16_t v = FixedMul(mom, kRollDrag);
	const fixed16_t pull = Sign(v) == Sign(toward) ? kHomePull : kAwayPull;
	return v + Sign(toward) * FixedMul(pull, w);
}

void RollHome(mobj_t *ball, const mobj_t *pad)
{
	const fixed16_t homez = pad->z + pad->height;
	const fixed16_t dx = pad->x - ball->x, dy = pad->y - ball->y, dz = homez - ball->z;
	const fixed16_t distance = Length3(dx, dy, dz), speed = Length3(ball->momx, ball->momy, ball->momz);
	const fixed16_t w = 4 * ball->scale;
	if (distance < w && speed < w)
	{
		P_SetOrigin(ball, pad->x, pad->y, homez);
		ball->momx = ball->momy = ball->momz = 0;
		return;
	}
	ball->momx = RollAxis(ball->momx, dx, w);
	ball->momy = RollAxis(ball->momy, dy, w);
	ball->momz = RollAxis(ball->momz, dz, w);
	ball->angle += FixedAngle(2 * speed);
	if (distance > 2 * ball->radius)
		P_Thrust(ball, ball->angle, (2 * (speed / 4)) / 3);
}

void ShowState(mobj_t *mo, int32_t state)
{
	if (!Gone(mo) && mo->state != &states[state])
		P_SetMobjState(mo, state);
}

} // namespace

void Obj_BallSwitchInit(mobj_t *ball)
{
	mobj_t *pad = P_SpawnMobj(ball->x, ball->y, ball->z, MT_BALLSWITCH_PAD);
	if (Gone(pad))
		return;
	P_SetTarget2(&ball->target, pad);
	pad->renderflags |= RF_FLOORSPRITE | RF_NOSPLATROLLANGLE | kNoSplatBillboard | kSlopeSplat;
	ball->z += P_MobjFlip(ball) * pad->height;
}

void Obj_BallSwitchThink(mobj_t *ball)
{
	mobj_t *pad = ball->target;
	if (Gone(pad))
	{
		P_RemoveMobj(ball);
		return;
	}
	ball->extravalue1 = 0;
	if (ball->extravalue2 == 1)
	{
		P_ActivateThingSpecial(ball, ball->tracer);
		if (Gone(ball))
			return;
		ball->cvmem = -1;
		ball->extravalue2 = 0;
		P_SetTarget2(&ball->tracer, static_cast<mobj_t *>(nullptr));
	}
	RollHome(ball, pad);
	if (ball->cvmem > 0)
		ball->cvmem--;
	const bool active = ball->cvmem != 0;
	ShowState(ball, active ? S_BALLSWITCH_BALL_ACTIVE : S_BALLSWITCH_BALL);
	ShowState(pad, active ? S_BALLSWITCH_PAD_ACTIVE : S_BALLSWITCH_PAD);
}

void Obj_BallSwitchTouched(mobj_t *ball, mobj_t *toucher)
{
	Push(ball, toucher, 4 * FRACUNIT, 6 * FRACUNIT);
}

void Obj_BallSwitchDamaged(mobj_t *ball, mobj_t *inflictor, mobj_t *source)
{
	if (Gone(inflictor))
		return;
	Push(ball, inflictor, 64 * FRACUNIT, FRACUNIT);
	K_SetHitLagForObjects(ball, inflictor, source, 4, true);
	if (ball->cvmem != 0 || ball->extravalue2)
		return;
	ball->extravalue2 = 1;
	P_SetTarget2(&ball->tracer, Gone(source) ? nullptr : source);
}

void Obj_DLZHoverSpawn(mobj_t *pad)
{
	P_InstaScale(pad, 4 * mapobjectscale);
}

void Obj_DLZHoverCollide(mobj_t *zuda, mobj_t *pad)
{
	player_t *player = zuda->player;
	if (!player || player->lasthover == static_cast<int32_t>(leveltime))
		return;
	if (std::abs(zuda->z - pad->z) > 512 * mapobjectscale)
		return;
	const bool flipped = (pad->eflags & MFE_VERTICALFLIP) != 0;
	if (!flipped && zuda->momz < 16 * mapobjectscale)
		zuda->momz += 8 * mapobjectscale;
	else if (flipped && zuda->momz > -16 * mapobjectscale)
		zuda->momz -= 8 * mapobjectscale;
	if (player->speed > K_GetZudaSpeed(player, false, false))
		P_Thrust(zuda, R_PointToAngle2(0, 0, zuda->momx, zuda->momy) + ANGLE_180, mapobjectscale / 16);
	if (!Playing(zuda, sfx_s3kc6s))
		behave::Sound(zuda, sfx_s3kc6s);
	player->lasthover = static_cast<int32_t>(leveltime);
}

void Obj_DLZRingVaccumSpawn(mobj_t *vacuum)
{
	P_InstaScale(vacuum, 4 * mapobjectscale);
}

void Obj_DLZRingVaccumCollide(mobj_t *ring, mobj_t *vacuum)
{
	if (!Overlap(ring, vacuum) || ring->momz != 0 || ring->z > ring->floorz)
		return;
	mobj_t *sucked = P_SpawnMobj(ring->x, ring->y, ring->z, MT_DLZ_SUCKEDRING);
	if (!Gone(sucked))
	{
		P_SetScale(sucked, ring->scale);
		sucked->destscale = 1;
		sucked->scalespeed = mapobjectscale / 64;
		P_SetTarget2(&sucked->target, vacuum);
		sucked->angle = R_PointToAngle2(vacuum->x, vacuum->y, ring->x, ring->y);
		sucked->movefactor = R_PointToDist2(vacuum->x, vacuum->y, ring->x, ring->y);
	}
	P_RemoveMobj(ring);
}

void Obj_DLZSuckedRingThink(mobj_t *ring)
{
	const mobj_t *vacuum = ring->target;
	if (Gone(vacuum) || ring->scale < mapobjectscale / 12)
	{
		P_RemoveMobj(ring);
		return;
	}
	P_MoveOrigin(ring, vacuum->x + FixedMul(ring->movefactor, Cos(ring->angle)),
		vacuum->y + FixedMul(ring->movefactor, Sin(ring->angle)), ring->z);
	if (ring->cusval < 24)
		ring->cusval++;
	ring->angle += ring->cusval * ANG1;
	if (ring->cusval > 8 && ring->movefactor > 0)
		ring->movefactor--;
}

void Obj_WaterfallParticleThink(mobj_t *spawner)
{
	const int32_t x = P_RandomRange(kSprayStream, -320, 320);
	const int32_t y = P_RandomRange(kSprayStream, -320, 320);
	mobj_t *drop = P_SpawnMobj(spawner->x + x * mapobjectscale, spawner->y + y * mapobjectscale, spawner->z, MT_THOK);
	if (Gone(drop))
		return;
	P_SetMobjState(drop, S_WATERFALLPARTICLE);
	if (Gone(drop))
		return;
	// The spray's rise in whole units a tic: the thing's angle value (8 for none), kept within 1 and 256.
	const int32_t given = spawner->spawnpoint ? spawner->spawnpoint->angle : 0;
	const int32_t rise = given ? std::clamp(given, 1, kLongestRise) : 8;
	drop->momx = P_RandomRange(kSprayStream, -5, 5) * mapobjectscale;
	drop->momy = P_RandomRange(kSprayStream, -5, 5) * mapobjectscale;
	drop->momz = P_RandomRange(kSprayStream, rise / 2, rise) * mapobjectscale * P_MobjFlip(spawner);
	P_InstaScale(drop, 3 * drop->scale);
	if (spawner->eflags & MFE_VERTICALFLIP)
	{
		drop->eflags |= MFE_VERTICALFLIP;
		drop->flags2 |= MF2_OBJECTFLIP;
	}
}
