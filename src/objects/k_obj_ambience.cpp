// Small gimmicks round the track: the hover pad that lifts the karts passing
// over it, the ring vacuum that draws loose rings into a shrinking spiral,
// and the waterfall's spray.
#include <algorithm>

#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_behave.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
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

} // namespace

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
