// Pippits, the small freed animals: spawning one, the centre that keeps one at
// home (orbiting, standing or following a player), aiming round a target,
// flying, soaring, swimming, hopping, floundering and the landing checks.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "console/console.h"
#include "info/info.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "objects/p_enemy_local.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/r_geometry.h"

namespace
{
constexpr randclass_t kPippitStream = 0;
constexpr fixed16_t kHomeRadius = 384 * FRACUNIT;
// Fuse values: a free Pippit circles its target while more than this is left; a followed one is renewed to the other.
constexpr int32_t kCircleFuse = 70, kKeptFuse = 65536;
// The colours of the colour-changing kind, in the order a centre's third argument chooses them.
constexpr uint16_t kPippitColors[15] = {22, 67, 82, 87, 86, 90, 92, 5, 12, 95, 20, 99, 29, 31, 40};

// Relies on the centre types being one unbroken run in the enumeration: a type inserted between
// these two would count as a centre. The live check comes first, so callers may pass an unchecked
// target.
bool IsCenter(const mobj_t *mo)
{
	return P_ActionLive(mo) && mo->type >= MT_PIPPIT_01_CENTER && mo->type <= MT_SECRETPIPPIT_02_CENTER;
}

// MF_GRENADEBOUNCE serves on a centre as the mark of standing mode; A_PippitCenter sets it from
// the centre's arguments.
bool StandCenter(const mobj_t *mo)
{
	return IsCenter(mo) && (mo->flags & MF_GRENADEBOUNCE);
}

bool OnGround(const mobj_t *mo)
{
	return P_ActionFlipped(mo) ? mo->z + mo->height >= mo->ceilingz : mo->z <= mo->floorz;
}

bool Underwater(const mobj_t *mo)
{
	return (mo->eflags & MFE_UNDERWATER) != 0;
}

// Water slows a jump by the square root of three.
fixed16_t WaterSlowed(const mobj_t *mo, fixed16_t momz)
{
	return Underwater(mo) ? FixedDiv(momz, FixedSqrt(3 * FRACUNIT)) : momz;
}

// Up is relative to the object's own gravity, and zero vertical speed does not count as rising.
bool Rising(const mobj_t *mo)
{
	return P_MobjFlip(mo) * mo->momz > 0;
}

// Shared by A_PippitSpawn and A_PippitCenter. Returns null for type 0, a rejected type or a failed
// spawn. forward is -1, 0 or 1 and shifts the spawn point by that many radii along the actor's
// facing.
mobj_t *SpawnPippit(mobj_t *actor, int32_t type, fixed16_t momz, bool look, int32_t forward)
{
	if (type == 0 || !P_ActionType("A_PippitSpawn", type))
		return nullptr;
	const fixed16_t reach = forward * mobjinfo[type].radius;
	mobj_t *pippit = P_SpawnMobjFromMobj(actor, P_ReturnThrustX(actor, actor->angle, reach),
		P_ReturnThrustY(actor, actor->angle, reach), 0, static_cast<mobjtype_t>(type));
	if (!pippit)
		return nullptr;
	pippit->angle = actor->angle;
	// Centres the seed on the actor's height: a 48-unit actor and a 16-unit seed give a shift of
	// 16 units.
	if (type == MT_SEED)
		pippit->z += P_MobjFlip(actor) * (actor->height - pippit->height) / 2;
	if (Underwater(actor))
		momz = FixedDiv(momz, FixedSqrt(3 * FRACUNIT));
	P_SetObjectMomZ(pippit, momz, false);
	// The sign decides which way round the target the Pippit circles; A_PippitAim flips it when
	// the way is blocked.
	pippit->movedir = P_RandomFixed(kPippitStream) >= 0x8000 ? 1 : -1;
	// Circling needs a fuse above kCircleFuse, so a free Pippit starts with 525 to 630 tics of it.
	pippit->fuse = P_RandomRange(kPippitStream, 595, 700);
	pippit->threshold = 0;
	if (look)
		P_LookForPlayers(pippit, true, false, 0);
	return pippit;
}

// Colour 0 is one of the first two at random, 1 to 15 that entry, and beyond the last.
void SetColor(mobj_t *pippit, int32_t color)
{
	const int32_t low = color & 0xFF;
	if (low == 0)
		pippit->color = kPippitColors[P_RandomKey(kPippitStream, 2)];
	else
		pippit->color = kPippitColors[std::min(low, 15) - 1];
}

// The bubble a Pippit wears under water, or its removal out of it.
void Bubble(mobj_t *pippit)
{
	if (!Underwater(pippit))
	{
		if (P_ActionLive(pippit->tracer))
			P_RemoveMobj(pippit->tracer);
		P_SetTarget2(&pippit->tracer, static_cast<mobj_t *>(nullptr));
		return;
	}
	const int32_t state = pippit->info->raisestate;
	// A bubble needs the surface more than one and a half heights above the feet: 24 units for a
	// 16-unit Pippit. In shallower water an existing bubble stays, since the removal above needs
	// the Pippit out of the water.
	if (pippit->z + pippit->height * 3 / 2 >= pippit->watertop || !state || pippit->tracer ||
		!P_ActionState("A_PippitCheck", state))
		return;
	mobj_t *overlay = P_SpawnMobj(pippit->x, pippit->y, pippit->z, MT_OVERLAY);
	if (!overlay || !P_SetMobjStateNF(overlay, state) || !P_ActionLive(pippit))
		return;
	P_SetTarget2(&pippit->tracer, overlay);
	P_SetTarget2(&overlay->target, pippit);
}

void Aim(mobj_t *pippit, binangle_t step, fixed16_t bias)
{
	var1 = static_cast<int32_t>(step);
	var2 = bias;
	A_PippitAim(pippit);
}

void Fly(mobj_t *pippit, fixed16_t flyspeed, fixed16_t targetdist, fixed16_t chasez)
{
	pippit->flags |= MF_NOGRAVITY;
	Aim(pippit, ANG30, 32 * FRACUNIT);
	if (!P_ActionLive(pippit))
		return;
	// Read after Aim, which may have found a target when there was none.
	const mobj_t *target = P_ActionLive(pippit->target) ? pippit->target : nullptr;
	fixed16_t tz;
	if (target && pippit->fuse > kCircleFuse)
	{
		// Aims to bring the two middles level, kept 24 scaled units from ceiling and floor. A
		// 16-unit Pippit and a 56-unit target on ground at 0 give a height of 20, which the floor
		// margin lifts to 24.
		const fixed16_t margin = FixedMul(24 * FRACUNIT, pippit->scale);
		tz = target->z + (target->height - pippit->height) / 2;
		if (tz > pippit->ceilingz - pippit->height - margin)
			tz = pippit->ceilingz - pippit->height - margin;
		else if (tz < pippit->floorz + margin)
			tz = pippit->floorz + margin;
	}
	else
		tz = P_ActionFlipped(pippit) ? pippit->ceilingz - 24 * FRACUNIT : pippit->floorz + 24 * FRACUNIT;
	tz += 8 * chasez;
	// d is the flat side of the climb angle: the smaller it is, the steeper the flight. When the
	// height gap exceeds it, the real flat distance to the target is used instead.
	fixed16_t d = targetdist ? targetdist : 16 * FRACUNIT;
	if (target && std::abs(static_cast<int64_t>(tz) - pippit->z) > d)
		d = P_ActionFlatDistance(pippit, target);
	// Round a centre with MF_SLIDEME the flight stays level.
	const binangle_t climb = target && IsCenter(target) && (target->flags & MF_SLIDEME)
		? 0
		: R_PointToAngle2(0, 0, d, tz - pippit->z);
	const fixed16_t speed = FixedMul(flyspeed, pippit->scale);
	// Cosine and sine share out one speed, so climbing costs forward speed instead of adding to
	// the total.
	P_InstaThrust(pippit, pippit->angle, FixedMul(speed, P_ActionCos(climb)));
	pippit->momz = FixedMul(speed, P_ActionSin(climb));
}

// Does nothing in the air. A momz of 0 leaves the vertical speed alone and just sets the
// horizontal one.
void Hop(mobj_t *pippit, fixed16_t momz, fixed16_t momh, binangle_t angle)
{
	if (!OnGround(pippit))
		return;
	if (momz)
		P_SetObjectMomZ(pippit, WaterSlowed(pippit, momz), false);
	P_InstaThrust(pippit, angle, FixedMul(momh, pippit->scale));
}

// A Pippit at a standing centre stays there as scenery.
void Stand(mobj_t *pippit, const mobj_t *center)
{
	// Without MF_NOCLIPTHING on the centre the Pippit hangs where it is; with it, gravity still
	// acts.
	if (!(center->flags & MF_NOCLIPTHING))
	{
		pippit->momz = 0;
		pippit->flags |= MF_NOGRAVITY;
	}
	P_ActionStoreFlags(pippit, pippit->flags | MF_SCENERY | MF_NOCLIP | MF_NOBLOCKMAP);
	P_ActionSetState("A_PippitCheck", pippit, pippit->info->seestate);
}

void MoveCenter(mobj_t *center, fixed16_t x, fixed16_t y, fixed16_t z)
{
	P_SetOrigin(center, x, y, z);
	// Clears the movement code's reference to the thing it last handled, so the centre is not left
	// held there.
	P_SetTarget2(&g_tm.thing, static_cast<mobj_t *>(nullptr));
}

// Whole units times a fixed-point scale is already fixed point. The sign is dropped, so -100 at
// double scale gives 200 units; 64-bit arithmetic and the cap keep large arguments from
// overflowing.
fixed16_t ScaledUnits(int32_t units, fixed16_t scale)
{
	return static_cast<fixed16_t>(
		std::min<int64_t>(static_cast<int64_t>(std::abs(static_cast<int64_t>(units))) * scale, INT32_MAX));
}
} // namespace

void A_PippitSpawn(mobj_t *actor)
{
	// The low 16 bits of locvar1 are the type, bit 16 adds a scream, bit 17 spawns ahead and bit
	// 18 behind; bit 17 wins if both are set. A locvar2 of 0 means a launch speed of 8 units.
	YRVO_ACTION_ENTRY(PippitSpawn)
	if (locvar1 & (1 << 16))
	{
		A_Scream(actor);
		if (!P_ActionLive(actor))
			return;
	}
	const int32_t forward = (locvar1 & (1 << 17)) ? 1 : (locvar1 & (1 << 18)) ? -1 : 0;
	SpawnPippit(actor, locvar1 & 0xFFFF, locvar2 ? locvar2 : 8 * FRACUNIT, true, forward);
}

void A_PippitCenter(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(PippitCenter)
	const fixed16_t home = locvar2
		? FixedMul(static_cast<fixed16_t>(std::min<int64_t>(std::abs(static_cast<int64_t>(locvar2)), INT32_MAX)),
			  actor->scale)
		: FixedMul(kHomeRadius, actor->scale);
	// Setup, entered while the centre has no tracer; a successful spawn fills tracer and so ends
	// it.
	if (!actor->tracer)
	{
		mobj_t *pippit = SpawnPippit(actor, locvar1, 1, false, 0);
		if (!P_ActionLive(actor))
			return;
		if (pippit)
		{
			P_SetTarget2(&pippit->target, actor);
			P_SetTarget2(&actor->tracer, pippit);
		}
		actor->flags &= ~(MF_SLIDEME | MF_GRENADEBOUNCE | MF_NOCLIPTHING);
		const int32_t mode = actor->args[1];
		// Mode bit 1 keeps the Pippit roaming round a fixed centre, 2 makes it stand and 4 leaves
		// a standing one under gravity, so 6 is a standing Pippit that can fall. With neither 1
		// nor 2 the centre follows players.
		actor->flags |= ((mode & 1) ? MF_SLIDEME : 0u) | ((mode & 2) ? MF_GRENADEBOUNCE : 0u) |
			((mode & 4) ? MF_NOCLIPTHING : 0u);
		actor->extravalue1 = actor->args[0] ? ScaledUnits(actor->args[0], actor->scale) : home;
		actor->extravalue2 = actor->args[2];
		// These fields hold the home position of the centre: friction is x, movefactor y and
		// watertop z. Code that gives them their usual meaning would lose the way home.
		actor->friction = actor->x;
		actor->movefactor = actor->y;
		actor->watertop = actor->z;
		if (P_ActionLive(pippit))
		{
			// A fuse of 0 keeps A_PippitAim out of its circling branch.
			if (actor->flags & MF_GRENADEBOUNCE)
				pippit->fuse = 0;
			else if (actor->flags & MF_SLIDEME)
			{
				pippit->fuse = 0;
				pippit->angle = static_cast<binangle_t>(P_RandomKey(kPippitStream, 180)) * ANG2;
			}
			else
				pippit->fuse = kKeptFuse;
			if (pippit->type == MT_PIPPIT_08)
				SetColor(pippit, actor->extravalue2 & 0xFF);
		}
		// Until here the field carried the colour argument; from now on it tells whether the
		// centre is away from home, so it must start at 0.
		actor->extravalue2 = 0;
	}
	if (actor->flags & (MF_SLIDEME | MF_GRENADEBOUNCE))
		return;
	if (P_ActionLive(actor->tracer))
		actor->tracer->fuse = kKeptFuse;
	if (!actor->extravalue1)
		actor->extravalue1 = home;
	P_LookForPlayers(actor, true, false, actor->extravalue1);
	if (!P_ActionLive(actor))
		return;
	const mobj_t *target = actor->target;
	// Measured from home and not from where the centre is now. With a radius of 384, a player 400
	// units from home is let go even if the centre is on top of them.
	if (P_ActionLive(target) &&
		R_PointToDist2(actor->friction, actor->movefactor, target->x, target->y) < actor->extravalue1)
	{
		actor->extravalue2 = 1;
		MoveCenter(actor, target->x, target->y, target->z);
	}
	else if (actor->extravalue2)
	{
		// Clearing the mark makes the return a single move instead of one on each call.
		actor->extravalue2 = 0;
		MoveCenter(actor, actor->friction, actor->movefactor, actor->watertop);
	}
}

void A_PippitAim(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(PippitAim)
	mobj_t *target = P_ActionLive(actor->target) ? actor->target : nullptr;
	// Worked out before the momentum is cleared below, because standing still is one of the signs
	// of being blocked. The other is having reached the radius of a centre with MF_SLIDEME.
	const bool blocked = (!actor->momx && !actor->momy) ||
		(target && IsCenter(target) && (target->flags & MF_SLIDEME) && target->extravalue1 &&
			P_ActionFlatDistance(actor, target) >= target->extravalue1);
	Bubble(actor);
	actor->momx = actor->momy = 0;
	if (!target)
	{
		// A target found here is first steered by on the next call; this one ends with a random
		// heading in steps of ten degrees.
		P_LookForPlayers(actor, true, false, 0);
		if (P_ActionLive(actor))
			actor->angle = static_cast<binangle_t>(P_RandomKey(kPippitStream, 36)) * ANG10;
		return;
	}
	if (actor->fuse > kCircleFuse)
	{
		if (blocked)
			actor->movedir = -actor->movedir;
		const fixed16_t dist = P_ActionFlatDistance(actor, target);
		// movedir is 1 or -1; as an unsigned angle, -1 wraps round and so subtracts the step.
		const binangle_t around = R_PointToAngle2(target->x, target->y, actor->x, actor->y) +
			static_cast<binangle_t>(locvar1) * static_cast<binangle_t>(actor->movedir);
		// Draws the Pippit in fast from afar and gently nearby: with a bias of 32 and a distance
		// of 132 it aims for a ring of 42 units (32 plus the root of 100). The floor of one unit
		// keeps the root's argument positive.
		const fixed16_t reach = locvar2 + FixedSqrt(std::max<fixed16_t>(FRACUNIT, dist - locvar2));
		const fixed16_t px = target->x + FixedMul(reach, P_ActionCos(around));
		const fixed16_t py = target->y + FixedMul(reach, P_ActionSin(around));
		if (px != actor->x || py != actor->y)
			actor->angle = R_PointToAngle2(actor->x, actor->y, px, py);
		return;
	}
	if (!blocked)
		return;
	// 112 to 248 degrees is a half turn, give or take 68. Added to the bearing from a centre, it
	// points roughly back at it.
	const binangle_t turn = FixedAngle(P_RandomRange(kPippitStream, 112, 248) * FRACUNIT);
	actor->angle = IsCenter(target) ? R_PointToAngle2(target->x, target->y, actor->x, actor->y) + turn
									: actor->angle + turn;
	actor->threshold = 0;
}

void A_PippitFly(mobj_t *actor)
{
	// The double remainder keeps the phase at 0 to 35 even for a negative fuse; ten degrees a step
	// makes one bob of up to 8 units either way.
	YRVO_ACTION_ENTRY(PippitFly)
	const uint32_t phase = static_cast<uint32_t>(((actor->fuse % 36) + 36) % 36);
	Fly(actor, locvar1, locvar2, P_ActionCos(phase * ANG10));
}

void A_PippitSoar(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(PippitSoar)
	const uint32_t phase = static_cast<uint32_t>(((actor->fuse % 144) + 144) % 144);
	// Runs from -1 at phase 0 to 1 at phase 36, where the angle is 90 degrees. The product may
	// wrap before it is halved, which shifts the angle by about 180 degrees; the absolute value
	// hides that.
	const fixed16_t chasez = FRACUNIT - 2 * std::abs(P_ActionCos(phase * 5 * ANG1 / 2));
	Fly(actor, locvar1, locvar2, chasez);
	if (P_ActionLive(actor) && Rising(actor) && actor->sprite == SPR_PP10 && (actor->frame & FF_FRAMEMASK) == 1)
		actor->frame = (actor->frame & ~FF_FRAMEMASK) | 3;
}

void A_PippitCoast(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(PippitCoast)
	if (!Underwater(actor))
	{
		actor->flags &= ~MF_NOGRAVITY;
		P_ActionSetState("A_PippitCoast", actor, actor->info->spawnstate);
		return;
	}
	// Each call keeps eleven twelfths of the speed, so 12 units become 11. The state changes once
	// the speed over all three axes is below locvar1.
	actor->momx = actor->momx * 11 / 12;
	actor->momy = actor->momy * 11 / 12;
	actor->momz = actor->momz * 11 / 12;
	if (FixedHypot(FixedHypot(actor->momx, actor->momy), actor->momz) < locvar1)
		P_ActionSetState("A_PippitCoast", actor, locvar2);
}

void A_PippitHop(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(PippitHop)
	Hop(actor, locvar1, locvar2, actor->angle);
}

void A_PippitFlounder(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(PippitFlounder)
	const int32_t k1 = P_RandomRange(kPippitStream, 1, 2);
	const int32_t k2 = P_RandomRange(kPippitStream, 1, 2);
	const int32_t k3 = P_RandomRange(kPippitStream, 0, 8);
	const fixed16_t momz = static_cast<fixed16_t>(
		std::clamp<int64_t>(static_cast<int64_t>(locvar1) * k1, INT32_MIN, INT32_MAX));
	const fixed16_t momh = static_cast<fixed16_t>(
		std::clamp<int64_t>(static_cast<int64_t>(locvar2) * k2, INT32_MIN, INT32_MAX));
	// k3 runs from 0 to 8, so the heading sways from -8 to 8 degrees. The random numbers are drawn
	// even in the air, where Hop then does nothing.
	Hop(actor, momz, momh, actor->angle + static_cast<binangle_t>(k3) * ANG2 - 4 * ANG2);
}

void A_PippitCheck(mobj_t *actor)
{
	// The first matching case wins, so at most one state change is made per call. Zero vertical
	// speed counts as not rising, so with locvar2 set the ground test is reached just while the
	// Pippit rises.
	YRVO_ACTION_ENTRY(PippitCheck)
	if (StandCenter(actor->target))
		Stand(actor, actor->target);
	else if (locvar2 && !Rising(actor))
		P_ActionSetState("A_PippitCheck", actor, locvar2);
	else if (locvar1 && OnGround(actor))
		P_ActionSetState("A_PippitCheck", actor, locvar1);
	else if (actor->info->meleestate && Underwater(actor))
		P_ActionSetState("A_PippitCheck", actor, actor->info->meleestate);
	if (P_ActionLive(actor))
		Bubble(actor);
}

void A_PippitHeightCheck(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(PippitHeightCheck)
	mobj_t *target = actor->target;
	if (!P_ActionLive(target))
		return;
	if (StandCenter(target))
		Stand(actor, target);
	else if (locvar1 && !Rising(actor))
	{
		// Height of the Pippit's middle over the target's, along its own up direction. Being less
		// than one height from floor or ceiling also triggers the change.
		const int64_t above = static_cast<int64_t>(P_MobjFlip(actor)) *
			((static_cast<int64_t>(actor->z) + actor->height / 2) -
				(static_cast<int64_t>(target->z) + target->height / 2));
		if (above < locvar2 || actor->z - actor->height < actor->floorz ||
			static_cast<int64_t>(actor->z) + 2 * static_cast<int64_t>(actor->height) > actor->ceilingz)
			P_ActionSetState("A_PippitHeightCheck", actor, locvar1);
	}
	if (P_ActionLive(actor))
		Bubble(actor);
}

void A_PippitFlutter(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(PippitFlutter)
	var1 = locvar1;
	var2 = locvar2;
	A_PippitCheck(actor);
	if (!P_ActionLive(actor))
		return;
	Aim(actor, ANG30, 32 * FRACUNIT);
	if (!P_ActionLive(actor))
		return;
	P_InstaThrust(actor, actor->angle, 2 * actor->scale);
	// Limits the fall: anything faster than half a unit a tic is set to half a unit times the
	// scale.
	if (P_MobjFlip(actor) * actor->momz < -0x8000)
		actor->momz = -(P_MobjFlip(actor) * actor->scale) / 2;
}
