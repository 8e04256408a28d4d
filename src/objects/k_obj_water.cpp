// The water palace's and the emerald mine's gimmicks: the turbine that catches
// the karts coming near, carries them round its orbit up to a set height and
// throws them out at a fixed point of it, the bubbles rising round a turbine,
// the fountain that sprays only above water, the vovaruv that drops bombs while
// a player is near, the faucet's drips and the rain under open sky.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "info/info.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_round.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "objects/p_enemy.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "render/r_things.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{

using behave::Cos;
using behave::Gone;
using behave::Sin;

// Every random draw in this file comes from this one stream, so adding, dropping or reordering a
// draw shifts the results of all the later ones.
constexpr randclass_t kWaterStream = 3;
constexpr int32_t kBlades = 8;
// An eighth of a 32-bit turn and a hair more: eight steps wrap round to 0x68, close enough to zero
// for the blades to look evenly spaced.
constexpr binangle_t kEighth = 0x2000000D;

// A turbine's settings from its map thing's arguments, 0 giving each default.
struct turbine_t
{
	// 1 turns toward growing angles, -1 the other way; it also mirrors the exit window in AtExit.
	int32_t sign;
	bool blades;
	// Absolute heights a captured kart is carried to; Capture picks the fast one for a kart going
	// more than twice its top speed.
	fixed16_t normal, fast;
	int32_t cooldown;
	binangle_t spin;
	fixed16_t orbit, capture;
	int32_t climb; // units a tic; 0 approaches in proportion
	// When set, the kart is pulled straight in and then placed on the orbit, instead of being
	// eased toward it.
	bool suck;
};

// A turbine without a map thing reads 0 everywhere and so gets the defaults, except that Settings
// leaves its blades off.
int32_t Arg(const mobj_t *mo, int32_t i)
{
	return mo->spawnpoint ? mo->spawnpoint->args[i] : 0;
}

// A length in whole units from map data, kept within what a fixed-point value holds.
fixed16_t Units(int32_t units)
{
	// 32767 * 65536 is 2147418112, just inside 32 bits; one unit more would overflow.
	return std::clamp(units, -32767, 32767) * FRACUNIT;
}

turbine_t Settings(const mobj_t *turbine)
{
	turbine_t t{};
	t.sign = Arg(turbine, 0) ? -1 : 1;
	t.blades = turbine->spawnpoint && !Arg(turbine, 1);
	// A height argument is an absolute z in whole units, while the default is measured up from the
	// turbine. As 0 means default, a height of exactly 0 can't be asked for.
	t.normal = Arg(turbine, 2) ? Units(Arg(turbine, 2)) : turbine->z + 1024 * mapobjectscale;
	t.fast = Arg(turbine, 3) ? Units(Arg(turbine, 3)) : turbine->z + 1768 * mapobjectscale;
	t.cooldown = Arg(turbine, 4) ? Arg(turbine, 4) : 105;
	// The argument is in tenths of a degree a tic, so 30 equals the default of 3 degrees. The
	// product is taken in 64 bits because a large argument times ANG1 overflows 32.
	t.spin = Arg(turbine, 5) ? static_cast<binangle_t>(static_cast<int64_t>(Arg(turbine, 5)) * ANG1 / 10) : 3 * ANG1;
	t.orbit = Arg(turbine, 6) ? Units(Arg(turbine, 6)) : FixedMul(mapobjectscale, 1536 * FRACUNIT);
	t.capture = Arg(turbine, 7) ? Units(Arg(turbine, 7)) : FixedMul(mapobjectscale, 2048 * FRACUNIT);
	// Held to this range so that Climb can multiply it by FRACUNIT without overflow.
	t.climb = std::clamp(Arg(turbine, 8), -32767, 32767);
	t.suck = Arg(turbine, 9) != 0;
	return t;
}

fixed16_t Across(const mobj_t *a, const mobj_t *b)
{
	return R_PointToDist2(a->x, a->y, b->x, b->y);
}

bool Underwater(const mobj_t *mo)
{
	return (mo->eflags & MFE_UNDERWATER) != 0;
}

// Starts the ride: the tracer marks the player as carried, and the nonzero count in
// player->turbine routes later tics through Obj_TurbineInput.
void Capture(mobj_t *turbine, const turbine_t &t, player_t *player)
{
	mobj_t *zuda = player->mo;
	P_SetTarget2(&zuda->tracer, turbine);
	player->turbine = t.cooldown;
	// The first orbit point lies behind the kart's heading, an eighth of a turn ahead in the
	// spin's direction. With sign 1, a kart heading at 0 degrees toward the turbine sits near 180
	// on the orbit and aims for 225. A kart standing still has no heading, so the turbine's facing
	// stands in.
	const binangle_t base = player->speed ? R_PointToAngle2(0, 0, zuda->momx, zuda->momy) : turbine->angle;
	player->turbineangle = base + t.sign * kEighth + ANGLE_180;
	player->turbineheight = t.normal;
	player->turbinespd = 0;
	const fixed16_t top = K_GetZudaSpeed(player, false, false);
	// At a top speed of 20, a kart doing 50 has a ratio of 2.5 and takes the fast ride, which
	// doubles the spin and the pull. Equal heights rule the fast ride out.
	if (FixedDiv2(player->speed, top) > 2 * FRACUNIT && t.normal != t.fast)
	{
		player->turbineheight = t.fast;
		player->turbinespd = 1;
	}
	// Stays on for the whole ride; Release has to clear it on every way out.
	zuda->flags |= MF_NOCLIP;
}

bool MayCapture(const mobj_t *turbine, const turbine_t &t, const player_t &player)
{
	// Gone must be tested before Across below reads the object's position.
	if (player.spectator || K_isPlayerInSpecialState(&player) || Gone(player.mo))
		return false;
	// A zero count means both not being carried and not cooling down from an earlier ride.
	return player.turbine == 0 && player.respawn.state == 0 && Across(player.mo, turbine) < t.capture;
}

// Lays the hnext chain out as a wheel around the turbine's stored angle. A chain cut short by a
// failed spawn simply shows fewer blades.
void SpinBlades(mobj_t *turbine)
{
	const binangle_t angle = static_cast<binangle_t>(turbine->extravalue1);
	int32_t k = 0;
	for (mobj_t *blade : behave::ChainLinks(turbine->hnext, &mobj_t::hnext))
	{
		if (k == kBlades)
			break;
		const binangle_t at = angle + static_cast<binangle_t>(k++) * kEighth;
		const fixed16_t out = 128 * mapobjectscale;
		P_MoveOrigin(blade, turbine->x + FixedMul(out, Cos(at)), turbine->y + FixedMul(out, Sin(at)), turbine->z);
		// Renewed each time the turbine thinks, so a blade that is no longer refreshed runs out
		// its four tics.
		blade->tics = 4;
		blade->sprite = SPR_WPWL;
		blade->frame = 1 | FF_PAPERSPRITE;
		blade->scale = blade->destscale = 4 * mapobjectscale;
		blade->angle = at;
	}
}

// A bubble's trail, or the captured kart's: a short-lived puff near the object.
mobj_t *Puff(mobj_t *at, fixed16_t scale, fixed16_t scalespeed)
{
	// The three draws are separate statements because C++ leaves the order of evaluating function
	// arguments open, and the order of draws has to stay the same.
	const fixed16_t dx = P_RandomRange(kWaterStream, -64, 64) * mapobjectscale;
	const fixed16_t dy = P_RandomRange(kWaterStream, -64, 64) * mapobjectscale;
	const fixed16_t dz = P_RandomRange(kWaterStream, -64, 64) * mapobjectscale;
	mobj_t *puff = P_SpawnMobj(at->x + dx, at->y + dy, at->z + dz, MT_THOK);
	if (Gone(puff))
		return nullptr;
	puff->sprite = SPR_BUBL;
	puff->frame = 0;
	puff->tics = 35;
	P_SetScale(puff, scale);
	// Shrinks the puff toward almost nothing; a scalespeed of 0 from the caller keeps the one it
	// spawned with.
	puff->destscale = 1;
	if (scalespeed)
		puff->scalespeed = scalespeed;
	return puff;
}

// The height step toward the turbine's target: a set climb stops exactly on it, else a share of the gap.
fixed16_t Climb(const player_t *player, const mobj_t *zuda, const turbine_t &t)
{
	const fixed16_t gap = player->turbineheight - zuda->z;
	// In proportion, a gap of 256 units gives 2 units a tic, or 4 on the fast ride, slowing as the
	// kart nears its height.
	if (!t.climb)
		return (gap / 128) * (player->turbinespd + 1);
	const fixed16_t step = (gap < 0 ? -t.climb : t.climb) * FRACUNIT;
	// With a climb of 10 and a gap of 4 units the step is 4, so the kart doesn't overshoot and
	// swing about its target. The values are widened first because the absolute value of the
	// lowest 32-bit number doesn't fit in 32 bits.
	return std::abs(static_cast<int64_t>(step)) >= std::abs(static_cast<int64_t>(gap)) ? gap : step;
}

// Whole degrees from the turbine's facing to the kart's, -180 to 179.
int32_t FacingOffset(const mobj_t *zuda, const mobj_t *turbine)
{
	// Both angles are cut to whole degrees before subtracting: a kart at 350 and a turbine at 10
	// give 340, which the loops bring to -20.
	int32_t d = static_cast<int32_t>(zuda->angle / ANG1) - static_cast<int32_t>(turbine->angle / ANG1);
	while (d >= 180)
		d -= 360;
	while (d < -180)
		d += 360;
	return d;
}

bool AtExit(int32_t sign, int32_t d)
{
	// The two windows mirror each other: 46 to 59 for one direction, -59 to -46 for the other.
	// Each is 14 whole degrees wide, more than the default spin covers in a tic even when doubled
	// to 6.
	return sign < 0 ? (d >= -59 && d < -45) : (d >= 46 && d <= 59);
}

// Leaves player->turbine alone on purpose of the count: after a throw it still holds the full
// cooldown, which Obj_TurbineInput then runs down.
void Release(player_t *player, mobj_t *zuda)
{
	P_SetTarget2(&zuda->tracer, static_cast<mobj_t *>(nullptr));
	player->turbineangle = 0;
	player->turbineheight = 0;
	player->spinouttimer = 0;
	zuda->flags &= ~MF_NOCLIP;
}

void ThrowOut(player_t *player, mobj_t *zuda, const mobj_t *turbine, const turbine_t &t)
{
	const binangle_t out = (turbine->angle / ANG1) * ANG1;
	P_SetPlayerAngle(player, out);
	// Must be read before the thrust replaces the momentum. A sucked-in kart is placed on its
	// orbit by position, so its momentum doesn't tell how fast it circles and a fixed speed is
	// used.
	const fixed16_t speed = t.suck ? 128 * mapobjectscale : FixedHypot(zuda->momx, zuda->momy);
	P_InstaThrust(zuda, out, speed);
	const bool fast = player->turbinespd != 0;
	Release(player, zuda);
	// Water adds a lift and 70 percent more horizontal speed, 20 units becoming 34; in air only
	// the fast ride gets the lift, and others keep their last climb step.
	if (Underwater(zuda))
	{
		zuda->momz = 5 * mapobjectscale;
		zuda->momx = zuda->momx * 17 / 10;
		zuda->momy = zuda->momy * 17 / 10;
	}
	else if (fast)
		zuda->momz = 5 * mapobjectscale;
}

// The type check matters because a kart's tracer can point at other things, such as the wreck set
// in Obj_SpawnDestroyedZuda.
bool IsTurbine(const mobj_t *mo)
{
	return !Gone(mo) && mo->type == MT_WATERPALACETURBINE;
}

} // namespace

// Builds the blade chain hidden at the turbine's centre; SpinBlades gives the blades their sprite
// and place.
void Obj_WPZTurbineSpawn(mobj_t *turbine)
{
	mobj_t *previous = turbine;
	for (int32_t k = 0; k < kBlades; k++)
	{
		mobj_t *blade = P_SpawnMobj(turbine->x, turbine->y, turbine->z, MT_THOK);
		if (Gone(blade))
			return;
		P_SetMobjState(blade, S_INVISIBLE);
		blade->tics = 4;
		P_SetTarget2(&previous->hnext, blade);
		previous = blade;
	}
}

void Obj_WPZTurbineThinker(mobj_t *turbine)
{
	const turbine_t t = Settings(turbine);
	// Added as unsigned so that the angle wraps cleanly past a full turn, then stored back in the
	// signed field.
	turbine->extravalue1 = static_cast<int32_t>(static_cast<binangle_t>(turbine->extravalue1) + t.sign * t.spin);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && MayCapture(turbine, t, players[i]))
			Capture(turbine, t, &players[i]);
	if (t.blades)
		SpinBlades(turbine);
}

// One tic of the ride, run from Obj_TurbineInput, which has already checked the player's object.
// It steers toward the current orbit point, then advances the angle for the next tic, then tests
// for the exit.
void Obj_playerWPZTurbine(player_t *player)
{
	mobj_t *zuda = player->mo;
	mobj_t *turbine = zuda->tracer;
	// A respawning player is let go with the count at 0, so no cooldown follows.
	if (!IsTurbine(turbine) || player->respawn.state != 0)
	{
		player->turbine = 0;
		Release(player, zuda);
		return;
	}
	const turbine_t t = Settings(turbine);
	const bool far = Across(zuda, turbine) > t.orbit + 32 * mapobjectscale;
	// Until the kart is within 32 units of the orbit, its angle follows its real bearing, so it
	// joins the orbit where it arrives.
	if (t.suck && far)
		player->turbineangle = R_PointToAngle2(turbine->x, turbine->y, zuda->x, zuda->y);
	// Refilled every tic, so it can't run out during the ride; Release sets it to 0.
	player->spinouttimer = 35;
	zuda->pitch = 0;

	const fixed16_t px = turbine->x + FixedMul(t.orbit, Cos(player->turbineangle));
	const fixed16_t py = turbine->y + FixedMul(t.orbit, Sin(player->turbineangle));
	if (t.suck && far)
	{
		// The angle points from turbine to kart, so the negated components lead inward, at 32
		// units a tic or the kart's own speed if higher.
		const fixed16_t pull = std::max(32 * mapobjectscale, player->speed);
		zuda->momx = -FixedMul(pull, Cos(player->turbineangle));
		zuda->momy = -FixedMul(pull, Sin(player->turbineangle));
	}
	else if (t.suck)
		P_MoveOrigin(zuda, px, py, zuda->z);
	else
	{
		const int32_t twice = player->turbinespd ? 2 : 1;
		// Closes a 24th of the gap a tic, a 12th when fast: 240 units away gives 10 or 20.
		zuda->momx = (px - zuda->x) / 24 * twice;
		zuda->momy = (py - zuda->y) / 24 * twice;
	}
	zuda->momz = Climb(player, zuda, t);

	player->turbineangle += t.spin * (player->turbinespd ? 2 : 1) * t.sign;
	// Faces the kart along the tangent, a quarter turn ahead of its orbit angle, which is what
	// FacingOffset measures for the exit.
	P_SetPlayerAngle(player, player->turbineangle + t.sign * ANGLE_90);
	if (Underwater(zuda))
		Puff(zuda, 2 * zuda->scale, zuda->scale / 12);
	// Holds the kart until its climb has nearly ended. With the proportional climb at a map scale
	// of 1, that is a gap below 768 units, or 384 on the fast ride.
	if (zuda->momz < 6 * mapobjectscale && AtExit(t.sign, FacingOffset(zuda, turbine)))
		ThrowOut(player, zuda, turbine, t);
}

// The count only falls once the kart is off the turbine, so a default cooldown of 105 lasts 105
// tics after the throw.
void Obj_TurbineInput(player_t *player)
{
	if (!player->turbine)
		return;
	mobj_t *zuda = player->mo;
	if (!Gone(zuda) && IsTurbine(zuda->tracer))
		Obj_playerWPZTurbine(player);
	else
		player->turbine--;
}

// Ends both ride and cooldown at once, but touches the tracer and flags only if a turbine holds
// them.
void Obj_EndTurbine(player_t *player)
{
	mobj_t *zuda = player->mo;
	player->turbine = 0;
	if (!Gone(zuda) && IsTurbine(zuda->tracer))
		Release(player, zuda);
}

// The bubble and the fountain read the water round them, which their own tic must find.
void Obj_WPZBubbleThink(mobj_t *bubble)
{
	P_MobjCheckWater(bubble);
	if (Gone(bubble))
		return;
	mobj_t *turbine = bubble->tracer;
	// Such a bubble is left as it is; this also ensures that the map thing read at the end exists.
	if (IsTurbine(turbine) && !turbine->spawnpoint)
		return;
	const bool inside = bubble->z <= bubble->watertop && bubble->z <= bubble->ceilingz;
	if (!IsTurbine(turbine) || !inside)
	{
		P_RemoveMobj(bubble);
		return;
	}
	bubble->momz = 16 * mapobjectscale;
	// The bubble's angle runs a quarter turn ahead of its place on the circle, whose radius is
	// movecount in map-scaled units.
	const binangle_t at = bubble->angle - ANGLE_90;
	const fixed16_t reach = FixedMul(mapobjectscale, Units(bubble->movecount));
	const fixed16_t tx = turbine->x + FixedMul(reach, Cos(at)), ty = turbine->y + FixedMul(reach, Sin(at));
	bubble->momx = (tx - bubble->x) / 24;
	bubble->momy = (ty - bubble->y) / 24;
	if (leveltime & 1)
		Puff(bubble, 4 * mapobjectscale, 0);
	// Follows the turbine's direction but at a fixed 3 degrees a tic; subtracting from 0u wraps to
	// a backward turn.
	bubble->angle += turbine->spawnpoint->args[0] ? 0u - 3 * ANG1 : 3 * ANG1;
}

void Obj_WPZFountainThink(mobj_t *fountain)
{
	P_MobjCheckWater(fountain);
	if (Gone(fountain))
		return;
	const bool under = Underwater(fountain);
	// The state is set only on a change, since setting it every tic would keep restarting the
	// animation.
	if (fountain->state == &states[S_WPZFOUNTAIN] && !under)
		P_SetMobjState(fountain, S_WPZFOUNTAINANIM);
	else if (fountain->state == &states[S_WPZFOUNTAINANIM] && under)
		P_SetMobjState(fountain, S_WPZFOUNTAIN);
}

namespace
{

// In tics: the wait before a first bomb, and the longer pause after each one.
constexpr int32_t kBombWait = 87, kBombRest = 175;

// Measures across the ground only, so a player far above or below still counts.
bool PlayerNear(const mobj_t *vovaruv)
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t &player = players[i];
		if (playeringame[i] && !player.spectator && !Gone(player.mo) &&
			Across(player.mo, vovaruv) <= 6144 * mapobjectscale)
			return true;
	}
	return false;
}

void DropBomb(mobj_t *vovaruv)
{
	mobj_t *bomb = P_SpawnMobj(vovaruv->x, vovaruv->y, vovaruv->z, MT_VOVARUVBOMB);
	if (Gone(bomb))
		return;
	bomb->flags2 = vovaruv->flags2 & MF2_OBJECTFLIP;
	bomb->scale = bomb->destscale = 2 * mapobjectscale;
}

} // namespace

void Obj_WPZVovaruvThink(mobj_t *vovaruv)
{
	// cusval marks the one-time scaling as done.
	if (!vovaruv->cusval)
	{
		vovaruv->scale = vovaruv->destscale = 2 * mapobjectscale;
		vovaruv->cusval = 1;
	}
	const mapthing_t *thing = vovaruv->spawnpoint;
	const bool dormant = thing && ((thing->options & MTF_EXTRA) || thing->args[0]);
	// Resetting the count here means that a player who leaves and returns gets the full 87 tics
	// again.
	if (dormant || !PlayerNear(vovaruv))
	{
		vovaruv->extravalue1 = kBombWait;
		return;
	}
	// Catches a fresh object whose count is still zero, which would otherwise count down below
	// zero and never drop a bomb.
	if (vovaruv->extravalue1 <= 0)
	{
		vovaruv->extravalue1 = kBombWait;
		return;
	}
	if (--vovaruv->extravalue1 == 0)
	{
		DropBomb(vovaruv);
		vovaruv->extravalue1 = kBombRest;
	}
}

void Obj_WPZVovaruvBombThink(mobj_t *bomb)
{
	if (!behave::OnGround(bomb))
		return;
	bomb->scale = mapobjectscale / 2;
	P_RadiusAttack(bomb, bomb, 192 * FRACUNIT, DMG_EXPLODE, false);
	// The blast may remove the bomb itself, so it is checked again before each further use.
	if (Gone(bomb))
		return;
	A_MineExplode(bomb);
	if (!Gone(bomb))
		P_RemoveMobj(bomb);
}

void Obj_EMZFaucetThink(mobj_t *faucet)
{
	// Tied to the level clock, so all faucets drip on the same tic, once every 140.
	if (leveltime % 140 == 0)
		P_SpawnMobj(faucet->x, faucet->y, faucet->z, MT_EMFAUCET_DRIP);
}

void Obj_EMZDripDeath(mobj_t *drip, mobj_t *)
{
	for (uint32_t k = 0; k < 4; k++)
	{
		mobj_t *splash = P_SpawnMobj(drip->x, drip->y, drip->z, MT_EMFAUCET_PARTICLE);
		if (Gone(splash))
			return;
		// Each splash gets its own quarter of the circle plus 0 to 89 random degrees: the second
		// lands between 90 and 179.
		splash->angle = static_cast<binangle_t>(P_RandomKey(kWaterStream, 90)) * ANG1 + k * 0x4000001Au;
		P_InstaThrust(splash, splash->angle, 8 * splash->scale);
		splash->momz = 4 * splash->scale * P_MobjFlip(splash);
	}
}

namespace
{

// steps of 256 units of the generator's scale, saturated.
fixed16_t Reach(int32_t steps, fixed16_t scale)
{
	// Up to 15 steps reach 3840 units each way at a scale of 1. The 64-bit product is clamped to
	// half the 32-bit range, so a huge scale can't wrap it.
	return static_cast<fixed16_t>(
		std::clamp<int64_t>(static_cast<int64_t>(steps) * scale * 256, INT32_MIN / 2, INT32_MAX / 2));
}

} // namespace

void Obj_EMZRainGenerator(mobj_t *generator)
{
	if (leveltime & 1)
		return;
	// Makes at most one drop every other tic. Points not under open sky are drawn again, and after
	// sixteen misses the tic passes without rain.
	for (int32_t tries = 0; tries < 16; tries++)
	{
		const fixed16_t x = generator->x + Reach(P_RandomRange(kWaterStream, -15, 15), generator->scale);
		const fixed16_t y = generator->y + Reach(P_RandomRange(kWaterStream, -15, 15), generator->scale);
		const sector_t *sector = R_PointInSubsector(x, y)->sector;
		if (sector->ceilingpic != skyflatnum)
			continue;
		// The ceiling height is taken at the drop's own point, so sloped ceilings work too.
		mobj_t *drop = P_SpawnMobj(x, y, P_GetSectorCeilingZAt(sector, x, y), MT_EMFAUCET_PARTICLE);
		if (Gone(drop))
			return;
		drop->angle = static_cast<binangle_t>(P_RandomRange(kWaterStream, 0, 359)) * ANG1;
		P_InstaThrust(drop, drop->angle, 4 * drop->scale);
		return;
	}
}
