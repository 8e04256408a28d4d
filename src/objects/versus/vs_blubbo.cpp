// The versus boss's blobs: lobbed onto its top or dropped round it, spun by its fan, fired along ballistic arcs at
// a target marker placed where the boss's target will be, then sitting on the floor until their fuse runs out.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "console/console.h"
#include "info/info.h"
#include "info/sfx_numbers.h"
#include "math/m_random.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "objects/p_enemy_local.h"
#include "objects/versus/vs_arena.h"
#include "objects/versus/vs_boss.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_user.h"
#include "state/g_state.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

namespace
{

using behave::Cos;
using behave::Gone;
using behave::Sin;

constexpr randclass_t kLookStream = 3;
// A fired blob flies on for this long after its lead time's distance (560 units), plus a little.
constexpr fixed16_t kLeadDistance = 560 * FRACUNIT, kLeadTics = 105 * FRACUNIT, kLeadExtra = 8 * FRACUNIT;
constexpr int32_t kLandedFuse = 700;
// The blockmap walks reach this far past the centre object's radius.
constexpr fixed16_t kWalkMargin = 64 * FRACUNIT;

binangle_t Degrees(int32_t degrees)
{
	return FixedAngle(degrees * FRACUNIT);
}

bool IsMarker(const mobj_t *mo)
{
	return !Gone(mo) && mo->type == MT_SPIKEDTARGET;
}

// The arena the boss fights in: its eye keeps it.
mobj_t *ArenaOf(const mobj_t *boss)
{
	if (Gone(boss) || Gone(boss->tracer) || Gone(boss->tracer->tracer))
		return nullptr;
	return boss->tracer->tracer;
}

bool Falling(const mobj_t *mo)
{
	return P_MobjFlip(mo) * mo->momz < 0;
}

// A fired blob's own gravity: three times the world's, since it flies three times as fast upward.
void FreeFlight(mobj_t *blob)
{
	blob->rollangle += (blob->flags2 & MF2_BOSSNOTRAP) ? -Degrees(10) : Degrees(10);
	blob->momz -= 3 * FixedMul(gravity, mapobjectscale);
}

void SpinUp(mobj_t *blob)
{
	if (blob->movefactor >= 3)
		blob->movefactor--;
	else if (blob->movefactor > 0 && blob->state == &states[S_BLENDEYE_BLUBBO])
	{
		blob->movefactor--;
		if (blob->movefactor == 0)
			P_SetMobjState(blob, S_BLENDEYE_BLUBBO_SHOCK);
	}
}

// A delayed blob whose delay ran out bursts and fires its nearest launchable neighbour; false when it went.
bool LaunchWhenDue(mobj_t *blob, mobj_t *boss)
{
	if (blob->movefactor != 0 || blob->cusval <= 0)
		return true;
	blob->cusval--;
	if (blob->cusval != 1)
		return true;
	P_InstaThrust(blob, blob->angle + ANGLE_90, 5 * FRACUNIT);
	blob->momz = 6 * FRACUNIT;
	if (mobj_t *best = VS_FindBestBlubbo(blob, boss))
		VS_PredictedBlubboShot(ArenaOf(boss), boss, best, boss->target);
	if (!Gone(blob))
		P_KillMobj(blob, boss, boss, 0);
	return false;
}

// The radius of the blob's circle this tic: a blob rising from its rest height toward the boss's widens toward the
// boss's circle as it climbs.
fixed16_t CircleRadius(const mobj_t *blob, const mobj_t *boss)
{
	if (blob->extravalue1 == boss->extravalue1 || blob->cvmem == boss->cvmem)
		return blob->cvmem;
	if (blob->z >= boss->extravalue1)
		return boss->cvmem;
	const fixed16_t part = FixedDiv(blob->z - blob->extravalue1, boss->extravalue1 - blob->extravalue1);
	const int64_t radius = int64_t{blob->cvmem} + FixedMul(part, boss->cvmem - blob->cvmem);
	return static_cast<fixed16_t>(std::clamp<int64_t>(radius, INT32_MIN, INT32_MAX));
}

// While the fan runs the blob circles the boss's centre; false when it went or was fired.
bool Spin(mobj_t *blob, mobj_t *boss)
{
	SpinUp(blob);
	if (!LaunchWhenDue(blob, boss) || Gone(blob))
		return false;
	const fixed16_t radius = CircleRadius(blob, boss);
	blob->angle += Degrees(26 - blob->movefactor);
	const fixed16_t x = boss->x + FixedMul(radius / 2, Cos(blob->angle));
	const fixed16_t y = boss->y + FixedMul(radius / 2, Sin(blob->angle));
	fixed16_t z;
	if (blob->flags2 & MF2_STRONGBOX)
	{
		// The delayed and the undelayed blobs bob in turn.
		const bool up = (blob->cusval <= 0) == ((leveltime & 1) != 0);
		z = blob->extravalue1 + 1 + (up ? blob->scale : 0);
	}
	else if (blob->z >= boss->extravalue1)
	{
		mobj_t *target = (blob->flags2 & MF2_BOSSNOTRAP) ? nullptr : boss->target;
		blob->flags2 &= ~MF2_BOSSNOTRAP;
		VS_PredictedBlubboShot(ArenaOf(boss), boss, blob, target);
		behave::Sound(nullptr, sfx_mbs5b);
		return false;
	}
	else
		z = blob->z + blob->scale + 1;
	P_MoveOrigin(blob, x, y, z);
	if (Gone(blob))
		return false;
	blob->flags |= MF_NOGRAVITY;
	return true;
}

// With the fan off the blob settles on its rest height (or falls to it), shocked at the end of the dome's break.
void Rest(mobj_t *blob, const mobj_t *boss)
{
	if (Falling(blob) && blob->z < blob->extravalue1)
	{
		blob->momz = 0;
		blob->flags |= MF_NOGRAVITY;
		blob->z = blob->extravalue1;
		behave::Sound(nullptr, sfx_mbs42);
		P_SetMobjState(blob, S_BLENDEYE_BLUBBO_LAND_1);
	}
	else if (!Falling(blob) && blob->z > blob->extravalue1)
		blob->flags &= ~MF_NOGRAVITY;
	if (Gone(blob) || blob->state == &states[S_BLENDEYE_BLUBBO_SHOCK] || boss->movedir != 4)
		return;
	if (boss->movecount == 3 || (boss->movecount == 4 && P_RandomFixed(kLookStream) <= FRACUNIT / 2))
		P_SetMobjState(blob, S_BLENDEYE_BLUBBO_SHOCK);
}

void Land(mobj_t *blob)
{
	blob->z = blob->floorz;
	blob->momx = blob->momy = blob->momz = 0;
	blob->flags &= ~MF_NOCLIPHEIGHT;
	P_SetMobjState(blob, S_BLENDEYE_BLUBBO_LAND_1);
	if (!Gone(blob))
		blob->fuse = kLandedFuse;
}

// The blockmap walks take their per-object step as a plain function, so the walk's inputs and its best find live
// here for the length of one walk.
struct blob_walk_t
{
	const mobj_t *reference = nullptr;
	mobj_t *best = nullptr;
	fixed16_t bestdist = INT32_MAX;
	mobj_t *source = nullptr;
};
blob_walk_t walk;

int32_t PIT_GetBestLaunchableBlubbo(mobj_t *mo)
{
	if (mo->type != MT_BLENDEYE_BLUBBO || mo->cusval > 0 || mo->health <= 0 || Gone(mo->tracer))
		return BMIT_CONTINUE;
	const fixed16_t dist = R_PointToDist2(walk.reference->x, walk.reference->y, mo->x, mo->y);
	if (dist < walk.bestdist)
	{
		walk.best = mo;
		walk.bestdist = dist;
	}
	return BMIT_CONTINUE;
}

int32_t PIT_MurderBlubbos(mobj_t *mo)
{
	mobj_t *source = walk.source;
	if (mo->type != MT_BLENDEYE_BLUBBO || mo->health <= 0 || mo->z < source->z)
		return BMIT_CONTINUE;
	const fixed16_t height = mo->z - source->z;
	P_InstaThrust(mo, R_PointToAngle2(source->x, source->y, mo->x, mo->y), height / 4);
	mo->momz = height / 16;
	P_KillMobj(mo, source, source, 0);
	return BMIT_CONTINUE;
}

// Straight distance in whole units, back in 16.16.
fixed16_t WholeDistance(fixed16_t dx, fixed16_t dy, fixed16_t dz)
{
	const int64_t x = dx / FRACUNIT, y = dy / FRACUNIT, z = dz / FRACUNIT;
	const auto root = static_cast<int64_t>(std::sqrt(static_cast<double>(x * x + y * y + z * z)));
	return static_cast<fixed16_t>(std::min<int64_t>(root * FRACUNIT, INT32_MAX));
}

// The arc that reaches the marker under the world's gravity; none when no real one does.
void AimBallistic(mobj_t *blob, const mobj_t *marker)
{
	const fixed16_t g = FixedMul(gravity, mapobjectscale);
	const fixed16_t across = R_PointToDist2(blob->x, blob->y, marker->x, marker->y);
	const fixed16_t dz = marker->z - blob->z;
	const fixed16_t straight = WholeDistance(marker->x - blob->x, marker->y - blob->y, dz);
	const fixed16_t p = FixedMul(g, dz + straight), q = FixedMul(g, dz - straight);
	if (p < 0 && q < 0)
		return;
	const fixed16_t b = (p >= 0 && q >= 0) ? std::min(p, q) : std::max(p, q);
	const fixed16_t speed = FixedSqrt(b);
	const binangle_t pitch = tantoangle[SlopeDiv(static_cast<uint32_t>(b), static_cast<uint32_t>(FixedMul(g, across)))];
	blob->angle = R_PointToAngle2(blob->x, blob->y, marker->x, marker->y);
	blob->z += P_MobjFlip(blob);
	P_InstaThrust(blob, blob->angle, FixedMul(speed, Cos(pitch)));
	blob->momz = FixedMul(speed, Sin(pitch));
}

// Moves the marker by the lead: at once, else in two halves, quarters, eighths or sixteenths, each pair from where
// the marker then stands; the first whole step or pair that goes through ends the search.
void MoveMarkerBy(mobj_t *marker, fixed16_t dx, fixed16_t dy)
{
	if (P_TryMove(marker, marker->x + dx, marker->y + dy, true, nullptr) || Gone(marker))
		return;
	for (int32_t parts = 2; parts <= 16 && !Gone(marker); parts *= 2)
	{
		const fixed16_t sx = dx / parts, sy = dy / parts;
		if (P_TryMove(marker, marker->x + sx, marker->y + sy, true, nullptr) && !Gone(marker) &&
			P_TryMove(marker, marker->x + sx, marker->y + sy, true, nullptr))
			return;
	}
}

struct aim_t
{
	fixed16_t x, y, base;
	fixed16_t leadx = 0, leady = 0;
	bool targeted = false;
};

std::optional<aim_t> Aim(mobj_t *arena, const mobj_t *boss, const mobj_t *blob, mobj_t *target)
{
	aim_t aim{};
	if (Gone(target))
	{
		const std::optional<vs_point_t> point = VS_RandomPointOnArena(arena, Gone(blob) ? 0 : blob->radius);
		if (!point)
			return std::nullopt;
		aim.x = point->x;
		aim.y = point->y;
		aim.base = boss->z;
		return aim;
	}
	aim = {target->x, target->y, target->floorz, 0, 0, true};
	if (Gone(blob) || (target->player && P_PlayerInPain(target->player)))
		return aim;
	const fixed16_t dist = R_PointToDist2(blob->x, blob->y, target->x, target->y);
	const fixed16_t tics = FixedMul(FixedDiv(dist, kLeadDistance), kLeadTics) + kLeadExtra;
	const fixed16_t u = FixedMul(target->momx, tics), v = FixedMul(target->momy, tics);
	const std::optional<vs_point_t> ahead = VS_PredictAroundArena(arena, target, FixedHypot(u, v),
		R_PointToAngle2(0, 0, u, v), blob->radius, false, 0);
	if (ahead)
	{
		aim.leadx = ahead->x - target->x;
		aim.leady = ahead->y - target->y;
	}
	return aim;
}

mobj_t *SpawnMarker(const aim_t &aim, mobj_t *boss, mobj_t *blob)
{
	mobj_t *marker = P_SpawnMobj(aim.x, aim.y, aim.base, MT_SPIKEDTARGET);
	if (Gone(marker))
		return nullptr;
	marker->renderflags |= RF_NOSPLATBILLBOARD;
	marker->destscale *= 2;
	P_SetScale(marker, marker->destscale);
	marker->radius = FixedMul(mobjinfo[MT_PLAYER].radius, mapobjectscale) / 2;
	P_SetTarget2(&marker->target, Gone(blob) ? boss : blob);
	return marker;
}

} // namespace

void VS_BlubboThinker(mobj_t *blob)
{
	if (blob->health <= 0)
		return;
	if (blob->z <= blob->floorz)
	{
		if (blob->flags & MF_NOCLIPHEIGHT)
			Land(blob);
		return;
	}
	mobj_t *boss = blob->tracer;
	if (Gone(boss) || IsMarker(boss))
		FreeFlight(blob);
	else if (boss->flags2 & MF2_AMBUSH)
	{
		if (!Spin(blob, boss))
			return;
	}
	else
		Rest(blob, boss);
	if (!Gone(blob))
		blob->sprite = blob->movedir;
}

void VS_ResetBlubboWalk()
{
	walk = {};
}

mobj_t *VS_FindBestBlubbo(const mobj_t *reference, mobj_t *boss)
{
	if (Gone(reference) || Gone(boss))
		return nullptr;
	walk = {reference, nullptr, INT32_MAX, nullptr};
	P_ActionThingsAround(boss, boss->radius + kWalkMargin, PIT_GetBestLaunchableBlubbo);
	mobj_t *best = walk.best;
	walk = {};
	return best;
}

void VS_BlendEye_MurderBlubbos(mobj_t *source)
{
	if (Gone(source))
		return;
	walk = {nullptr, nullptr, INT32_MAX, source};
	P_ActionThingsAround(source, source->radius + kWalkMargin, PIT_MurderBlubbos);
	walk = {};
}

void VS_PredictedBlubboShot(mobj_t *arena, mobj_t *boss, mobj_t *blob, mobj_t *target)
{
	if (Gone(arena))
	{
		CONS_Alert(ALERT_ERROR, "VS_PredictedBlubboShot: No Versus arena provided.\n");
		return;
	}
	if (Gone(boss))
		return;
	if (Gone(blob))
		blob = nullptr;
	const std::optional<aim_t> aim = Aim(arena, boss, blob, target);
	if (!aim)
		return;
	mobj_t *marker = SpawnMarker(*aim, boss, blob);
	if (!marker)
		return;
	fixed16_t base = aim->base;
	if (!aim->targeted)
		base = marker->old_z = marker->floorz; // it does not slide down from the boss's height
	marker->z = base + FixedMul(mobjinfo[MT_PLAYER].height, mapobjectscale);
	MoveMarkerBy(marker, aim->leadx, aim->leady);
	if (Gone(marker))
		return;
	if (blob)
	{
		P_SetTarget2(&blob->tracer, marker);
		AimBallistic(blob, marker);
		P_Thrust(blob, blob->angle, 3 * mapobjectscale);
		blob->momz *= 3;
		blob->flags |= MF_SHOOTABLE | MF_NOGRAVITY;
		if (P_RandomFixed(kLookStream) <= FRACUNIT / 2)
			blob->flags2 |= MF2_BOSSNOTRAP;
	}
	P_SetOrigin(marker, marker->x, marker->y, base);
}

bool VS_BlubboTouched(mobj_t *blob, mobj_t *toucher)
{
	if (blob->health <= 0 || toucher->health <= 0 || !blob->state || blob->state < &states[S_BLENDEYE_BLUBBO])
		return false;
	P_DamageMobj(toucher, blob, blob, 1, DMG_NORMAL);
	if (!Gone(blob))
		blob->momx = blob->momy = blob->momz = 0;
	return true;
}

void VS_BlubboDeath(mobj_t *blob, mobj_t *)
{
	const mobjtype_t dust = encoremode ? MT_BLENDEYE_BLUBBO_DUST : MT_BLENDEYE_BLUBBO_DUST_COFFEE;
	blob->renderflags &= ~RF_DONTDRAW;
	blob->rollangle = 0;
	blob->angle = Degrees(P_RandomRange(kLookStream, 0, 359));
	for (int32_t i = 0; i < 3; i++)
	{
		const fixed16_t dx = FixedMul(3 * blob->scale, Cos(blob->angle));
		const fixed16_t dy = FixedMul(3 * blob->scale, Sin(blob->angle));
		for (const int32_t sign : {1, -1})
		{
			mobj_t *puff = P_SpawnMobjFromMobj(blob, 0, 0, 0, dust);
			if (Gone(puff))
				continue;
			puff->momx = blob->momx + sign * dx;
			puff->momy = blob->momy + sign * dy;
			puff->momz = blob->momz + sign * 4 * blob->scale;
			puff->movedir = blob->movedir;
			puff->sprite = blob->movedir;
		}
		blob->angle += ANGLE_90 + ANGLE_45;
	}
	behave::Sound(nullptr, Gone(blob->tracer) || IsMarker(blob->tracer) ? sfx_mbs45 : sfx_mbs4c);
}
