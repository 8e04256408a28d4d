// What the ground and water show around an object: splashes on landing,
// footstep particles while moving, the overlay drawn on objects standing in a
// terrain, the spray of running on water and the bump off a wall.
#include <algorithm>

#include "kart/k_terrain.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_rules.h"
#include "kart/k_zuda_splash.h"
#include "kart/k_zuda_trails.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"

namespace
{

// Spawns the particles, overlays and sounds that the ground, water and walls give an object.
// Splashes, footsteps and overlays look up their definition through mo->terrain and do nothing, or
// clean up, when there is none. Splash and footstep particles share the helpers for random
// offsets, placing and scaling. The overlay is one lasting object linked from mo->terrainoverlay,
// which K_UpdateTerrainOverlay creates, updates and removes. Water spray and bumps don't use the
// terrain and take their object types from the trail tables.
constexpr randclass_t kTerrainStream = 4;
constexpr randclass_t kWaterSoundStream = 5;
constexpr uint32_t kKartStepOffset = 241484105; // keeps karts from stepping in unison

fixed16_t HorizontalSpeed(const mobj_t *mo)
{
	return FixedHypot(mo->momx, mo->momy);
}

void PlaySound(const mobj_t *mo, uint16_t sfx)
{
	if (sfx && mobj_hooks.start_sound)
		mobj_hooks.start_sound(mo, sfx);
}

// Random whole-unit offsets within the spread, x first.
void SpreadOffsets(fixed16_t spread, fixed16_t &x, fixed16_t &y)
{
	x = y = 0;
	// No spread draws no random numbers. A spread under one unit still draws two, both zero.
	if (spread <= 0)
		return;
	const int32_t w = spread >> FRACBITS;
	x = P_RandomRange(kTerrainStream, -w, w) * FRACUNIT;
	y = P_RandomRange(kTerrainStream, -w, w) * FRACUNIT;
}

int32_t ConeDegrees(binangle_t cone)
{
	return static_cast<int32_t>(cone / ANG1);
}

// A particle from the object, units along angle plus the offsets (all scaled
// by the object's scale), at the object's height.
mobj_t *SpawnParticle(mobj_t *mo, int32_t type, binangle_t angle, int32_t units, fixed16_t xofs, fixed16_t yofs)
{
	const fixed16_t x = K_Saturate(static_cast<int64_t>(units) * K_Cos(angle) + xofs);
	const fixed16_t y = K_Saturate(static_cast<int64_t>(units) * K_Sin(angle) + yofs);
	return P_SpawnMobjFromMobj(mo, x, y, 0, type);
}

void SetParticleScale(mobj_t *particle, const mobj_t *mo, fixed16_t scale)
{
	const fixed16_t s = FixedMul(mo->scale, scale);
	P_SetScale(particle, s);
	// The target scale is set as well, or the particle would drift back towards its old one.
	particle->destscale = s;
}

bool HasTerrain(const mobj_t *mo)
{
	return !P_MobjWasRemoved(mo) && (mo->flags & MF_APPLYTERRAIN) && mo->terrain;
}

const overlaydef_t *OverlayOf(const mobj_t *mo)
{
	return HasTerrain(mo) ? K_GetOverlayByIndex(mo->terrain->overlay) : nullptr;
}

} // namespace

// ----------------------------------------------------------------- splashes

void K_SpawnSplashForMobj(mobj_t *mo, fixed16_t impact)
{
	if (!HasTerrain(mo) || mo->health <= 0)
		return;
	const splashdef_t *splash = K_GetSplashByIndex(mo->terrain->splash);
	if (!splash || splash->mobjType == 0 || splash->numParticles == 0)
		return;
	// The force is a quarter of the impact but at least the object's scale, so a soft landing
	// still splashes: an impact of 20 units gives 5, one of 2 units gives 1 at normal scale.
	K_SpawnSplashParticles(mo, splash, std::max(mo->scale, impact / 4));
}

void K_SpawnSplashParticles(mobj_t *mo, const splashdef_t *splash, fixed16_t impact)
{
	const int32_t n = splash->numParticles;
	const fixed16_t push = FixedMul(impact, splash->pushH);
	const fixed16_t rise = FixedMul(impact, splash->pushV) / 16;
	// The object is checked again on each round and the loop stops once it is gone.
	for (int32_t i = 0; i < n && !P_MobjWasRemoved(mo); i++)
	{
		// Several particles fan out evenly, four of them about 90 degrees apart, while a single
		// one flies in a random direction. The cone then turns each by a random amount to either
		// side.
		binangle_t angle = n == 1 ? P_Random(kTerrainStream) : static_cast<binangle_t>(i * (0xFFFFFFFFu / n));
		fixed16_t xofs, yofs;
		SpreadOffsets(splash->spread, xofs, yofs);
		if (splash->cone != 0)
		{
			const int32_t c = ConeDegrees(splash->cone);
			angle += K_Degrees(P_RandomRange(kTerrainStream, -c, c));
		}
		mobj_t *particle = SpawnParticle(mo, splash->mobjType, angle, 12, xofs, yofs);
		if (P_MobjWasRemoved(particle))
			continue;
		P_SetTarget2(&particle->target, mo);
		particle->angle = angle;
		SetParticleScale(particle, mo, splash->scale);
		// The particle takes half of the object's own momentum, so the splash trails behind a
		// moving zuda while it spreads.
		particle->momx = K_Saturate(static_cast<int64_t>(mo->momx / 2) + FixedMul(push, K_Cos(angle)));
		particle->momy = K_Saturate(static_cast<int64_t>(mo->momy / 2) + FixedMul(push, K_Sin(angle)));
		particle->momz = rise * P_MobjFlip(mo);
		if (splash->color)
			particle->color = splash->color;
		// The sound starts once per particle spawned, so a splash whose spawns all fail is silent.
		PlaySound(mo, splash->sfx);
	}
}

// ----------------------------------------------------------------- footsteps

void K_HandleFootstepParticles(mobj_t *mo)
{
	if (P_MobjWasRemoved(mo))
		return;
	uint32_t timer = leveltime;
	// The slot number times a large offset shifts each player's beat; unsigned wrapping is
	// harmless here.
	if (mo->player)
		timer += kKartStepOffset * static_cast<uint32_t>(mo->player - players);
	const auto usable = [](const footstepdef_t *f) { return f && f->mobjType != 0 && f->frequency > 0; };
	const footstepdef_t *own = HasTerrain(mo) ? K_GetFootstepByIndex(mo->terrain->footstep) : nullptr;
	// The terrain's own footsteps come first. The default offroad ones are for players slowed
	// below a boostpower of 1.0, and not for other objects.
	if (usable(own))
	{
		K_SpawnFootstepParticle(mo, own, timer);
		return;
	}
	const footstepdef_t *offroad = K_GetDefaultOffroadFootstep();
	if (mo->player && mo->player->boostpower < FRACUNIT && (mo->flags & MF_APPLYTERRAIN) && usable(offroad))
		K_SpawnFootstepParticle(mo, offroad, timer);
}

void K_SpawnFootstepParticle(mobj_t *mo, const footstepdef_t *footstep, uint32_t timer)
{
	const uint32_t frequency = static_cast<uint32_t>(footstep->frequency);
	// The test for zero or less must stay first, as it keeps a zero out of the remainder and out
	// of the division below.
	if (footstep->frequency <= 0 || timer % frequency != 0)
		return;
	const uint32_t step = timer / frequency;
	const uint8_t stat = mo->player ? mo->player->kartspeed : 5;
	const fixed16_t speed = HorizontalSpeed(mo);
	// The required speed is a share of the unboosted top speed at the object's scale. Objects
	// without a player count as speed stat 5.
	if (speed < FixedMul(FixedMul(K_GetZudaSpeedFromStat(stat), mo->scale), footstep->requiredSpeed))
		return;

	const binangle_t moving = K_MomentumAngleEx(mo, K_ScaledUnits(6, mo->scale));
	const int32_t c = std::max(ConeDegrees(footstep->cone), 0);
	// Two separate draws: r1 swings the place where the particle appears, r2 the direction it is
	// thrown.
	const int32_t r1 = P_RandomRange(kTerrainStream, 0, c), r2 = P_RandomRange(kTerrainStream, 0, c);
	const binangle_t facing = mo->player ? mo->player->drawangle : mo->angle;
	// The side changes every second step: steps 0 and 1 use one side, steps 2 and 3 the other.
	const bool left = (step & 2) == 0;
	// Particles appear behind the zuda, 45 degrees to either side of straight back, and the cone
	// moves them further outwards. Players use drawangle, so the particles follow the drawn body
	// in a drift.
	const binangle_t place = left ? facing + ANGLE_225 + K_Degrees(r1) : facing + ANGLE_135 - K_Degrees(r1);
	const binangle_t push = moving + ANGLE_180 + (left ? K_Degrees(r2) : -K_Degrees(r2));

	fixed16_t xofs, yofs;
	SpreadOffsets(footstep->spread, xofs, yofs);
	mobj_t *particle = SpawnParticle(mo, footstep->mobjType, place, 24, xofs, yofs);
	if (!P_MobjWasRemoved(particle))
	{
		P_SetTarget2(&particle->target, mo);
		particle->angle = moving;
		SetParticleScale(particle, mo, footstep->scale);
		const fixed16_t thrust = FixedMul(speed, footstep->pushH);
		// The thrust points against the movement and is added to the object's full momentum, so
		// the particle falls back relative to it.
		particle->momx = K_Saturate(static_cast<int64_t>(mo->momx) + FixedMul(thrust, K_Cos(push)));
		particle->momy = K_Saturate(static_cast<int64_t>(mo->momy) + FixedMul(thrust, K_Sin(push)));
		particle->momz = K_Saturate(static_cast<int64_t>(P_GetMobjZMovement(mo)) +
			static_cast<int64_t>(FixedMul(speed, footstep->pushV) / 16) * P_MobjFlip(mo));
		if (footstep->color)
			particle->color = footstep->color;
	}
	// Reached on footstep beats alone, so both periods must meet: a frequency of 6 with a sfxFreq
	// of 4 sounds every 12 tics. It doesn't depend on the particle having spawned.
	if (footstep->sfxFreq > 0 && timer % static_cast<uint32_t>(footstep->sfxFreq) == 0)
		PlaySound(mo, footstep->sfx);
}

// ----------------------------------------------------------------- overlays

void K_UpdateTerrainOverlay(mobj_t *mo)
{
	if (P_MobjWasRemoved(mo))
		return;
	const overlaydef_t *overlay = OverlayOf(mo);
	if (!overlay)
	{
		K_CleanupTerrainOverlay(mo);
		return;
	}
	const fixed16_t speed = HorizontalSpeed(mo);
	const int32_t moving = speed >= mo->scale / 2;
	const int32_t state = moving ? overlay->movingState : overlay->stillState;
	// A definition may leave out the state for moving or for standing still; the overlay is then
	// removed until the other applies.
	if (state == 0)
	{
		K_CleanupTerrainOverlay(mo);
		return;
	}
	if (P_MobjWasRemoved(mo->terrainoverlay))
		K_InitTerrainOverlay(mo);
	mobj_t *ov = mo->terrainoverlay;
	// Creation can fail, or have no object type to use, so the pointer is checked again.
	if (P_MobjWasRemoved(ov))
		return;
	ov->spriteyoffset = -mo->terrain->floorClip;
	ov->color = overlay->color;
	ov->movefactor = overlay->scale;
	// extravalue1 remembers which state is showing. Setting the state just on a change keeps the
	// animation from restarting every tic.
	if (ov->extravalue1 != moving)
	{
		ov->extravalue1 = moving;
		if (!P_SetMobjState(ov, state))
			return;
	}

	// Faster movement plays the carrier's animation faster.
	const int32_t statetics = zuda_trail_hooks.state_tics ? zuda_trail_hooks.state_tics(mo) : 0;
	// An animation frame of one tic can't get shorter.
	if (statetics < 2 || overlay->speed <= 0)
		return;
	// The rate is 1.0 plus the speed in 60ths of a map unit times the overlay's factor. At 60
	// units and a factor of 1.0 it is 2.0, so a frame of 4 tics lasts 2.
	const fixed16_t k = K_Saturate(
		static_cast<int64_t>(FRACUNIT) + FixedMul(FixedDiv(speed, 60 * mapobjectscale), overlay->speed));
	const int32_t tics = std::max(1, FixedDiv(K_ScaledUnits(statetics, FRACUNIT), std::max(k, 1)) >> FRACBITS);
	// Taking the smaller value can shorten the current frame but not extend it, and a negative
	// duration stays as it is.
	mo->tics = std::min(mo->tics, tics);
}

void K_InitTerrainOverlay(mobj_t *mo)
{
	const int32_t type = K_TrailType(ZTRAIL_OVERLAY);
	if (P_MobjWasRemoved(mo) || type == 0)
		return;
	mobj_t *ov = P_SpawnMobj(mo->x, mo->y, mo->z, type);
	if (P_MobjWasRemoved(ov))
		return;
	// Neither 0 nor 1, so the first update is sure to set a state.
	ov->extravalue1 = -1;
	// The links go both ways: the overlay finds its carrier through target, and the carrier finds
	// it for updates and removal.
	P_SetTarget2(&ov->target, mo);
	P_SetTarget2(&mo->terrainoverlay, ov);
}

void K_CleanupTerrainOverlay(mobj_t *mo)
{
	if (P_MobjWasRemoved(mo))
		return;
	if (!P_MobjWasRemoved(mo->terrainoverlay))
		P_RemoveMobj(mo->terrainoverlay);
	// Cleared after the removal, which still needs the pointer.
	P_SetTarget2(&mo->terrainoverlay, static_cast<mobj_t *>(nullptr));
}

// ----------------------------------------------------------------- water and walls

namespace
{

// The surface lies within the object's height.
bool SurfaceAtBody(const mobj_t *mo, fixed16_t &surface)
{
	// Flipped gravity stands on the underside of the water. The surface is written even when the
	// answer is false.
	surface = (mo->eflags & MFE_VERTICALFLIP) ? mo->waterbottom : mo->watertop;
	return surface >= mo->z && static_cast<int64_t>(surface) <= static_cast<int64_t>(mo->z) + mo->height;
}

// The spray's scale for a speed: grows from the least speed to the top.
fixed16_t SprayScale(const mobj_t *mo, fixed16_t speed, fixed16_t least)
{
	const player_t *player = mo->player;
	const fixed16_t top = player ? K_GetZudaSpeed(player, false, false)
								 : FixedMul(K_GetZudaSpeedFromStat(5), mo->scale);
	// Also keeps the division below from a zero or negative span when the least speed reaches the
	// top.
	if (speed >= top || top <= least)
		return mapobjectscale;
	// With a least speed of 14, a top of 44 and a speed of 29 the spray has half the map's scale.
	return FixedMul(FixedDiv(speed - least, top - least), mapobjectscale);
}

void SpawnSpray(mobj_t *mo, zudatrailobj_t kind, zudatrailstate_t first, fixed16_t x, fixed16_t y, fixed16_t z,
	binangle_t angle, fixed16_t scale)
{
	mobj_t *spray = P_SpawnMobj(x, y, z, K_TrailType(kind));
	if (P_MobjWasRemoved(spray))
		return;
	spray->angle = angle;
	spray->momx = mo->momx;
	spray->momy = mo->momy;
	spray->momz = mo->momz;
	P_SetScale(spray, scale);
	spray->destscale = scale;
	P_SetTarget2(&spray->owner, mo);
	spray->renderflags |= RF_REDUCEVFX;
	// Picks one of seven consecutive states by the level time, so sprays spawned in the same tic
	// start on the same frame number.
	if (K_TrailState(first))
		P_SetMobjState(spray, K_TrailState(first) + static_cast<int32_t>(leveltime % 7));
}

} // namespace

void K_SpawnWaterRunParticles(mobj_t *mo)
{
	if (P_MobjWasRemoved(mo))
		return;
	// The time test stands before the random draw, so a number is drawn just once in 35 tics, with
	// an even chance of the sound. This comes before the spray's conditions and doesn't need them.
	if ((mo->flags & MF_SHOOTABLE) && !(mo->flags & MF_NOSECTOR) && (mo->eflags & MFE_TOUCHWATER) &&
		leveltime % 35 == 0 && P_RandomKey(kWaterSoundStream, 2) == 0)
		K_ZudaSound(mo, "sfx_floush", 255);

	const player_t *player = mo->player;
	if (player && (player->spectator || player->carry))
		return;
	fixed16_t surface;
	// Vertical movement of any size stops the spray, so it shows on a level run along the surface
	// and not while falling through it.
	if (mo->momz != 0 || !SurfaceAtBody(mo, surface))
		return;
	fixed16_t least = K_ScaledUnits(14, mo->scale);
	// K_AdjustPlayerFriction lowers movefactor on slippery ground, which lets a player's spray
	// start at a lower speed.
	if (player)
		least = FixedMul(least, mo->movefactor);
	const fixed16_t speed = HorizontalSpeed(mo);
	if (speed <= least)
		return;
	const fixed16_t c = SprayScale(mo, speed, least);
	// Just above the least speed the scale can round down to zero, and a spray of no size is not
	// spawned.
	if (c <= 0)
		return;

	const binangle_t a = K_MomentumAngleEx(mo, 0);
	const fixed16_t reach = K_Saturate(static_cast<int64_t>(K_ScaledUnits(8, mo->scale)) + mo->radius);
	for (const int32_t side : {1, -1})
	{
		const binangle_t aside = a + (side > 0 ? ANGLE_90 : ANGLE_270);
		// Equal distances forwards and sideways put the two sprays at the object's front corners.
		const fixed16_t x = K_Saturate(
			static_cast<int64_t>(mo->x) + FixedMul(reach, K_Cos(a)) + FixedMul(reach, K_Cos(aside)));
		const fixed16_t y = K_Saturate(
			static_cast<int64_t>(mo->y) + FixedMul(reach, K_Sin(a)) + FixedMul(reach, K_Sin(aside)));
		const binangle_t turned = a + (side > 0 ? 0x70000000u : 0x90000000u); // 157.5 degrees either way
		SpawnSpray(mo, ZTRAIL_WATERTRAILUNDERLAY, ZTRAILS_WATERTRAILUNDERLAY1, x, y, surface, turned, c);
		SpawnSpray(mo, ZTRAIL_WATERTRAIL, ZTRAILS_WATERTRAIL1, x, y, surface, turned, c);
	}
	// The volume follows the spray's scale, with 0.5 giving 127. The cap keeps it at 255 on maps
	// whose scale is above 1.0.
	K_ZudaSound(mo, "sfx_s3kdbs", FixedMul(std::min(c, FRACUNIT), 255 * FRACUNIT) >> FRACBITS);
}

void K_SpawnBumpEffect(mobj_t *mo)
{
	if (P_MobjWasRemoved(mo))
		return;
	mobj_t *bump = P_SpawnMobjFromMobj(mo, 0, 0, 0, K_TrailType(ZTRAIL_BUMP));
	if (!P_MobjWasRemoved(bump))
	{
		// Copies just the gravity flip and leaves the bump's other flags alone.
		bump->eflags = (bump->eflags & ~MFE_VERTICALFLIP) | (mo->eflags & MFE_VERTICALFLIP);
		P_SetScale(bump, mo->scale);
		bump->destscale = mo->scale;
	}
	// A player on a garden top gets the top's attack sound, if the hook is set; others get the
	// plain bump.
	const mobj_t *top = mo->player ? K_GetGardenTop(mo->player) : nullptr;
	if (!P_MobjWasRemoved(top) && zuda_trail_hooks.attack_sound)
		PlaySound(mo, static_cast<uint16_t>(zuda_trail_hooks.attack_sound(top->type)));
	else
		K_ZudaSound(mo, "sfx_v3u49", 255);
}
