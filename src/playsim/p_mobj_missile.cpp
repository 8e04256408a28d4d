// Missiles: objects fired from other objects, aimed at an object, a point
// or along an angle, and the check that makes one burst when it is spawned
// inside something.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "console/console.h"
#include "math/m_fixed.h"
#include "math/tables.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "world/r_geometry.h"

namespace
{
// Spawns a missile at a point, gives it its source's scale and gravity side, sets its angle and
// momentum, and ends with P_CheckMissileSpawn, which steps it forward and bursts it if it does not
// fit. Three spawners share SpawnAimedMissile and differ in start point, aim point and whether the
// see sound comes from the source or the missile; the other two work out momentum themselves. The
// missile's target field holds its shooter, not what it is aimed at. Callers get null for a
// missile that burst at once, though the burst object may still be playing its death state.
enum class SoundOn
{
	source,
	missile
};

constexpr fixed16_t fallbackspeed = 20 * FRACUNIT;
// How far a splitting missile looks ahead, in tics of its own momentum.
constexpr int64_t splitlookahead = 800;

fixed16_t ClampFixed(int64_t v)
{
	return static_cast<fixed16_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool TypeInTable(int32_t type)
{
	return type >= 0 && type < NUMMOBJTYPES;
}

// The missile at the spawn point, hanging below it under reversed gravity,
// flipped and scaled as its source; none when the type cannot be spawned.
mobj_t *SpawnFrom(mobj_t *source, int32_t type, fixed16_t x, fixed16_t y, fixed16_t z)
{
	// A type outside the table is left to P_SpawnMobj, because reading its mobjinfo row here would
	// run out of bounds.
	if (!TypeInTable(type))
		return P_SpawnMobj(x, y, z, static_cast<mobjtype_t>(type));
	const bool flipped = source->eflags & MFE_VERTICALFLIP;
	if (flipped)
		z = FixedWrapSub(z, FixedMul(mobjinfo[type].height, source->scale));
	mobj_t *missile = P_SpawnMobj(x, y, z, static_cast<mobjtype_t>(type));
	if (!missile)
		return nullptr;
	if (flipped)
		missile->flags2 |= MF2_OBJECTFLIP;
	// Both scales are set, so the missile does not start resizing after the spawn.
	missile->destscale = source->scale;
	P_SetScale(missile, source->scale);
	return missile;
}

// The type's speed at the missile's scale; a type without speed flies at a
// fixed one after a developer message.
fixed16_t MissileSpeed(const mobj_t *missile, const char *format)
{
	// AimAt divides by this result, so zero has to be replaced. At half scale the fallback of 20
	// units becomes 10.
	const fixed16_t speed = FixedMul(mobjinfo[missile->type].speed, missile->scale);
	if (speed != 0)
		return speed;
	CONS_Debug(DBG_GAMELOGIC, format, static_cast<int>(missile->type));
	return FixedMul(fallbackspeed, missile->scale);
}

// Heads the missile for (ax, ay, az): level speed along the direction, and
// the climb that reaches az in the flight time.
void AimAt(mobj_t *missile, fixed16_t speed, fixed16_t ax, fixed16_t ay, fixed16_t az)
{
	const binangle_t angle = R_PointToAngle2(missile->x, missile->y, ax, ay);
	missile->angle = angle;
	missile->momx = FixedMul(speed, finecosine[angle >> ANGLETOFINESHIFT]);
	missile->momy = FixedMul(speed, finesine[angle >> ANGLETOFINESHIFT]);
	const fixed16_t dist = FixedHypot(FixedWrapSub(ax, missile->x), FixedWrapSub(ay, missile->y));
	// Counts whole tics, with at least one so that an aim point right at the missile does not
	// divide by zero. For a point 640 units away and 64 higher at speed 20, the time is 32 tics
	// and momz 2 units. The climb comes on top of the level speed, so a steep shot is faster
	// overall.
	const int64_t flighttime = std::max<int64_t>(1, dist / speed);
	missile->momz = ClampFixed((static_cast<int64_t>(az) - missile->z) / flighttime);
}

void StartSeeSound(mobj_t *source, mobj_t *missile, SoundOn on)
{
	P_StartMobjSound(on == SoundOn::source ? source : missile, mobjinfo[missile->type].seesound);
}

// The last step of every missile: one that bursts at once is no missile.
mobj_t *Launched(mobj_t *missile)
{
	// Objects without MF_MISSILE skip the check and are returned where they were spawned.
	if ((missile->flags & MF_MISSILE) && !P_CheckMissileSpawn(missile))
		return nullptr;
	return missile;
}

mobj_t *SpawnAimedMissile(mobj_t *source, int32_t type, fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t ax,
	fixed16_t ay, fixed16_t az, SoundOn sound, const char *zerospeed)
{
	if (!source)
		return nullptr;
	mobj_t *missile = SpawnFrom(source, type, x, y, z);
	if (!missile)
		return nullptr;
	const fixed16_t speed = MissileSpeed(missile, zerospeed);
	StartSeeSound(source, missile, sound);
	// Set before the launch, since the spawn check can already collide and needs to know the
	// shooter.
	P_SetTarget2(&missile->target, source);
	AimAt(missile, speed, ax, ay, az);
	return Launched(missile);
}

void MoveBy(mobj_t *mo, fixed16_t dx, fixed16_t dy, fixed16_t dz)
{
	// The object is linked into the map by position, so it is unlinked before its coordinates
	// change and linked again after.
	P_UnsetThingPosition(mo);
	mo->x = FixedWrapAdd(mo->x, dx);
	mo->y = FixedWrapAdd(mo->y, dy);
	mo->z = FixedWrapAdd(mo->z, dz);
	P_SetThingPosition(mo);
}
} // namespace

bool P_CheckMissileSpawn(mobj_t *missile)
{
	// Starts the missile half a tic ahead: a momentum of 20 units moves it 10. Grenade bouncers
	// are tested where they stand.
	if (!(missile->flags & MF_GRENADEBOUNCE))
	{
		missile->x = FixedWrapAdd(missile->x, missile->momx >> 1);
		missile->y = FixedWrapAdd(missile->y, missile->momy >> 1);
		missile->z = FixedWrapAdd(missile->z, missile->momz >> 1);
	}
	if (P_TryMove(missile, missile->x, missile->y, true, nullptr))
		return true;
	// The move itself can remove the missile, after which its fields must not be touched.
	if (P_MobjWasRemoved(missile))
		return false;
	missile->momx = missile->momy = missile->momz = 0;
	// Such a missile stops and counts as failed, but gets no death sound or state.
	if (missile->flags & MF_NOCLIPTHING)
		return false;
	// The burst hangs in the air and no longer hits anything while its death state runs.
	missile->flags = (missile->flags & ~MF_MISSILE) | MF_NOGRAVITY | MF_NOCLIPTHING;
	if (!(missile->flags2 & MF2_DEBRIS))
		P_StartMobjSound(missile, mobjinfo[missile->type].deathsound);
	P_SetMobjState(missile, mobjinfo[missile->type].deathstate);
	return false;
}

mobj_t *P_SpawnMissile(mobj_t *source, mobj_t *dest, int32_t type)
{
	if (!source || !dest)
		return nullptr;
	// Starts at half the source's height but aims at the destination's z, which is its bottom.
	return SpawnAimedMissile(source, type, source->x, source->y, FixedWrapAdd(source->z, source->height / 2), dest->x,
		dest->y, dest->z, SoundOn::source, "P_SpawnMissile - projectile has 0 speed! (mobj type %d)\n");
}

mobj_t *P_SpawnXYZMissile(mobj_t *source, mobj_t *dest, int32_t type, fixed16_t x, fixed16_t y, fixed16_t z)
{
	if (!dest)
		return nullptr;
	return SpawnAimedMissile(source, type, x, y, z, dest->x, dest->y, dest->z, SoundOn::missile,
		"P_SpawnXYZMissile - projectile has 0 speed! (mobj type %d)\n");
}

mobj_t *P_SpawnPointMissile(mobj_t *source, fixed16_t xa, fixed16_t ya, fixed16_t za, int32_t type, fixed16_t x,
	fixed16_t y, fixed16_t z)
{
	return SpawnAimedMissile(source, type, x, y, z, xa, ya, za, SoundOn::missile,
		"P_SpawnPointMissile - projectile has 0 speed! (mobj type %d)\nPlease update this VDL.");
}

mobj_t *P_SpawnAlteredDirectionMissile(mobj_t *source, int32_t type, fixed16_t x, fixed16_t y, fixed16_t z,
	int32_t shiftingangle)
{
	// The source must itself be a missile with a shooter, because that shooter is passed on as the
	// new missile's target.
	if (!source || !source->target || !(source->flags & MF_MISSILE))
		return nullptr;
	mobj_t *missile = SpawnFrom(source, type, x, y, z);
	if (!missile)
		return nullptr;
	const fixed16_t speed = MissileSpeed(missile,
		"P_SpawnAlteredDirectionMissile - projectile has 0 speed! (mobj type %d)\nPlease update this VDL.");
	StartSeeSound(source, missile, SoundOn::missile);
	P_SetTarget2(&missile->target, source->target);

	// The shift is in whole degrees, added to the parent's direction of travel. Unsigned
	// arithmetic lets a negative shift wrap, so -10 acts as 350.
	const binangle_t angle = R_PointToAngle2(0, 0, source->momx, source->momy) +
		static_cast<binangle_t>(shiftingangle) * static_cast<binangle_t>(ANG1);
	missile->angle = angle;
	missile->momx = FixedMul(speed, finecosine[angle >> ANGLETOFINESHIFT]);
	missile->momy = FixedMul(speed, finesine[angle >> ANGLETOFINESHIFT]);
	// Projects the parent's path far ahead to keep its climb at the new speed. A parent moving 10
	// units level and 1 up covers 8000 and 800; at speed 20 that takes 400 tics, so momz becomes
	// 2. The products need 64 bits.
	const fixed16_t dist = FixedHypot(ClampFixed(source->momx * splitlookahead),
		ClampFixed(source->momy * splitlookahead));
	const int64_t flighttime = std::max<int64_t>(1, dist / speed);
	missile->momz = ClampFixed(source->momz * splitlookahead / flighttime);

	const bool launched = P_CheckMissileSpawn(missile);
	if (P_MobjWasRemoved(missile))
		return nullptr;
	// Takes back the half step of the spawn check, so the missile starts at the given point. A
	// burst one has no momentum left and stays put.
	MoveBy(missile, -(missile->momx >> 1), -(missile->momy >> 1), -(missile->momz >> 1));
	return launched ? missile : nullptr;
}

mobj_t *P_SPMAngle(mobj_t *source, int32_t type, binangle_t angle, bool allowaim, uint32_t flags2)
{
	if (!source)
		return nullptr;
	// Under reversed gravity the spawn subtracts the missile's height from
	// two thirds up, hanging it below that point.
	const bool flipped = source->eflags & MFE_VERTICALFLIP;
	// For a source 48 high this is 16 up, or 32 up when flipped, before the missile's height is
	// subtracted. The doubling is done in 64 bits.
	const fixed16_t z = FixedWrapAdd(source->z,
		ClampFixed((flipped ? 2 : 1) * static_cast<int64_t>(source->height) / 3));
	mobj_t *missile = SpawnFrom(source, type, source->x, source->y, z);
	if (!missile)
		return nullptr;
	// Added before the spawn check, so a collision there already sees these flags.
	missile->flags2 |= flags2;
	if (!(flags2 & MF2_RAILRING))
		P_StartMobjSound(source, mobjinfo[missile->type].seesound);
	P_SetTarget2(&missile->target, source);

	// Left unscaled here because the scale is applied once to all three momenta below. A type
	// without speed gets no fallback and stands still.
	const fixed16_t speed = mobjinfo[missile->type].speed;
	missile->angle = angle;
	fixed16_t momx = FixedMul(speed, finecosine[angle >> ANGLETOFINESHIFT]);
	fixed16_t momy = FixedMul(speed, finesine[angle >> ANGLETOFINESHIFT]);
	fixed16_t momz = 0;
	if (allowaim && source->player)
	{
		// Splits the speed between level and climb, so the total stays the same: speed 60 aimed 30
		// degrees up gives about 52 level and 30 up.
		const uint32_t aim = static_cast<binangle_t>(source->player->aiming) >> ANGLETOFINESHIFT;
		momx = FixedMul(momx, finecosine[aim]);
		momy = FixedMul(momy, finecosine[aim]);
		momz = FixedMul(speed, finesine[aim]);
	}
	missile->momx = FixedMul(momx, missile->scale);
	missile->momy = FixedMul(momy, missile->scale);
	missile->momz = FixedMul(momz, missile->scale);
	return P_CheckMissileSpawn(missile) ? missile : nullptr;
}

void P_ColorTeamMissile(mobj_t *missile, const player_t *player)
{
	if (!user_hooks.game || !user_hooks.game().teams || !user_hooks.team_ring_color)
		return;
	// Any other team value leaves the missile's colour as it was.
	if (player->ctfteam == 1 || player->ctfteam == 2)
		missile->color = user_hooks.team_ring_color(player->ctfteam);
}
