// Rings: the animation of a ring a player collected (it shrinks and circles
// into the zuda, then counts), of a ring spent for a boost (it arcs over the
// zuda, then boosts), and the loose ring's flicker, speed cap, homing toward
// a pulling player and fling when the pull ends.
#include <algorithm>
#include <cstdlib>

#include "kart/k_zuda.h"
#include "info/info.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "state/g_state.h"
#include "world/r_geometry.h"

namespace
{

using behave::Cos;
using behave::Sin;

constexpr randclass_t kFlingStream = 14;
constexpr int32_t kSpentSteps = 21, kCollectedSteps = 16;
constexpr int32_t kRingCap = 20;         // rings held and on their way that stop the pull
constexpr int32_t kFlungRingFuse = 4200; // two minutes

void StartSoundAtVolume(const mobj_t *origin, int32_t sound, int32_t volume)
{
	if (zuda_effect_hooks.start_sound_at_volume)
		zuda_effect_hooks.start_sound_at_volume(origin, sound, volume);
}

// Turns the ring into another type of the table (a pulled ring and a flung
// one differ); its flags come from the new row, changed with the ring out of the blockmap.
void BecomeType(mobj_t *ring, int32_t type)
{
	if (type == ring->type || !P_ActionType("A_AttractChase", type))
		return;
	P_UnsetThingPosition(ring);
	ring->type = static_cast<mobjtype_t>(type);
	ring->info = &mobjinfo[type];
	ring->flags = static_cast<uint32_t>(ring->info->flags);
	P_SetThingPosition(ring);
}

// The noclip flags of a homing ring, set with the ring out of the blockmap.
void SetHomingFlags(mobj_t *ring)
{
	P_UnsetThingPosition(ring);
	ring->flags = (ring->flags & ~MF_NOCLIPHEIGHT) | MF_NOCLIP;
	P_SetThingPosition(ring);
}

void SpentStep(mobj_t *ring, mobj_t *owner)
{
	const fixed16_t k = FixedDiv((kSpentSteps - ring->extravalue1) * FRACUNIT, 20 * FRACUNIT);
	K_MatchGenericExtraFlags(ring, owner);
	const binangle_t arc = ANGLE_90 -
		FixedAngle(9 * FRACUNIT) * static_cast<binangle_t>(std::abs(10 - ring->extravalue1));
	const fixed16_t rise = owner->height + FixedMul(80 * owner->scale, Sin(arc));
	P_MoveOrigin(ring, owner->x + FixedMul(k, ring->cusval), owner->y + FixedMul(k, ring->cvmem),
		owner->z + FixedMul(k, ring->movefactor) + P_MobjFlip(owner) * rise);
	ring->extravalue1++;
}

void SpentBoost(mobj_t *ring, mobj_t *owner)
{
	player_t *player = owner->player;
	player->ringboost = static_cast<uint16_t>(player->ringboost + K_GetZudaRingPower(player, true) + 3);
	StartSoundAtVolume(owner, sfx_s1b5, player->ringvolume);
	if (player->rings <= 10 && P_IsDisplayPlayer(player))
	{
		StartSoundAtVolume(owner, sfx_gshab, 210 - 10 * player->rings);
		if (player->rings == 0)
			StartSoundAtVolume(owner, sfx_gshad, 127);
	}
	player->ringvolume = static_cast<uint8_t>(player->ringvolume - 15);
	constexpr binangle_t step = 18 * (ANGLE_90 / 90);
	const binangle_t facing = player->drawangle + step / 2 + step * player->sparkleanim;
	if (mobj_t *sparks = P_SpawnMobj(owner->x, owner->y, owner->z, MT_RINGSPARKS))
	{
		P_SetTarget2(&sparks->target, owner);
		P_SetTarget2(&sparks->owner, owner);
		sparks->angle = facing;
		sparks->renderflags |= RF_REDUCEVFX;
	}
	player->sparkleanim = static_cast<uint8_t>((player->sparkleanim + 1) % 20);
	P_KillMobj(ring, owner, owner, 0);
}

void CollectedStep(mobj_t *ring, mobj_t *owner)
{
	ring->destscale = mapobjectscale - (mapobjectscale / 14) * ring->extravalue1;
	P_SetScale(ring, ring->destscale);
	ring->z = owner->z;
	K_MatchGenericExtraFlags(ring, owner);
	const fixed16_t distance = (kCollectedSteps - ring->extravalue1) * 4 * owner->scale;
	P_MoveOrigin(ring, owner->x + FixedMul(distance, Cos(ring->angle)), owner->y + FixedMul(distance, Sin(ring->angle)),
		ring->z + P_MobjFlip(owner) * owner->scale * 24);
	ring->angle += ANG30;
	ring->extravalue1++;
}

void CollectedCount(mobj_t *ring, mobj_t *owner)
{
	player_t *player = owner->player;
	if (P_GivePlayerRings(player, 1) == 0)
		player->ringboost = static_cast<uint16_t>(player->ringboost + K_GetZudaRingPower(player, true) + 3);
	if (ring->cvmem)
		P_StartMobjSound(owner, sfx_s1c5);
	else
		StartSoundAtVolume(owner, sfx_s227, player->ringvolume);
	player->ringvolume = static_cast<uint8_t>(player->ringvolume - 3);
	if (player->pickuprings > 0)
		player->pickuprings--;
	P_RemoveMobj(ring);
}

// The collected or spent ring's animation, one step a call.
void Animate(mobj_t *ring)
{
	mobj_t *owner = ring->target;
	if (!owner || P_MobjWasRemoved(owner) || !owner->player)
	{
		P_RemoveMobj(ring);
		return;
	}
	if (ring->extravalue2)
	{
		ring->frame |= FF_FULLBRIGHT;
		if (ring->extravalue1 < kSpentSteps)
			SpentStep(ring, owner);
		else
			SpentBoost(ring, owner);
		return;
	}
	if (ring->extravalue1 < kCollectedSteps)
		CollectedStep(ring, owner);
	else
		CollectedCount(ring, owner);
}

// Whether the player pulls loose rings now.
bool Pulls(const mobj_t *puller)
{
	const player_t *player = puller->player;
	if (!player || puller->health == 0)
		return false;
	if (!(gametyperules & GTR_SPHERES) && player->itemtype != KITEM_LIGHTNINGSHIELD)
		return false;
	return player->rings + player->pickuprings < kRingCap && !(player->pflags & PF_RINGLOCK);
}

// Steers the ring toward the object pulling it, losing a 16th of its speed a tic.
void Home(mobj_t *ring, const mobj_t *puller)
{
	const fixed16_t flat = R_PointToDist2(ring->x, ring->y, puller->x, puller->y);
	const fixed16_t distance = FixedHypot(flat, puller->z - ring->z);
	const binangle_t h = R_PointToAngle2(ring->x, ring->y, puller->x, puller->y);
	const binangle_t v = R_PointToAngle2(ring->z, 0, puller->z, distance);
	const fixed16_t pull = 4 * ring->scale;
	ring->momx -= ring->momx >> 4;
	ring->momy -= ring->momy >> 4;
	ring->momz -= ring->momz >> 4;
	ring->momx += FixedMul(FixedMul(Sin(v), Cos(h)), pull);
	ring->momy += FixedMul(FixedMul(Sin(v), Sin(h)), pull);
	ring->momz += FixedMul(Cos(v), pull);
}

// Slows a ring of a capped type to 4 units a tic, one unit a tic at most.
void CapSpeed(mobj_t *ring)
{
	const fixed16_t cap = 4 * ring->scale;
	const fixed16_t speed = FixedHypot(ring->momx, ring->momy);
	if (speed <= cap)
		return;
	const fixed16_t slower = std::max(cap, speed - ring->scale);
	ring->momx = FixedMul(FixedDiv(ring->momx, speed), slower);
	ring->momy = FixedMul(FixedDiv(ring->momy, speed), slower);
}

void Loose(mobj_t *ring)
{
	if (ring->threshold > 0)
		ring->threshold--;
	if (ring->fuse > 0 && ring->fuse < 175 && (leveltime & 1))
		ring->renderflags |= RF_DONTDRAW;
	else
		ring->renderflags &= ~RF_DONTDRAW;
	const int32_t released = ring->info->reactiontime;
	if (released && released == ring->type)
		CapSpeed(ring);
	mobj_t *puller = ring->tracer;
	if (puller && !P_MobjWasRemoved(puller))
	{
		ring->cusval = 1;
		if (!Pulls(puller))
		{
			P_SetTarget2(&ring->tracer, static_cast<mobj_t *>(nullptr));
			return;
		}
		const int32_t pulled = ring->info->painchance;
		if (pulled)
			BecomeType(ring, pulled);
		SetHomingFlags(ring);
		Home(ring, puller);
		return;
	}
	if (puller)
		P_SetTarget2(&ring->tracer, static_cast<mobj_t *>(nullptr));
	if (ring->cusval && released && released != ring->type && P_ActionType("A_AttractChase", released))
	{
		BecomeType(ring, released);
		P_InstaThrust(ring, static_cast<binangle_t>(P_RandomKey(kFlingStream, 8)) * ANGLE_45, 2 * ring->scale);
		P_SetObjectMomZ(ring, 8 * FRACUNIT, false);
		ring->fuse = kFlungRingFuse;
	}
	ring->cusval = 0;
}

} // namespace

void A_AttractChase(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(AttractChase)
	if ((actor->flags2 & MF2_VESPRAPULL) || actor->health == 0)
		return;
	if (actor->extravalue1 && actor->type != MT_EMERALD)
		Animate(actor);
	else
		Loose(actor);
}
