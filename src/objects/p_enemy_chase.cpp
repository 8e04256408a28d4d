// Looking for players and chasing: the search for a target, the range tests,
// one step along a compass direction and the choice of a new direction, with
// the look and chase actions built on them.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "info/info.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "net/d_netxcmd.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sight.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

namespace
{

constexpr fixed16_t kXSpeed[NUMDIRS] = {FRACUNIT, 46341, 0, -46341, -FRACUNIT, -46341, 0, 46341};
constexpr fixed16_t kYSpeed[NUMDIRS] = {0, 46341, FRACUNIT, 46341, 0, -46341, -FRACUNIT, -46341};
constexpr int32_t kOpposite[NUMDIRS] = {DI_WEST, DI_SOUTHWEST, DI_SOUTH, DI_SOUTHEAST, DI_EAST, DI_NORTHEAST, DI_NORTH,
	DI_NORTHWEST};
constexpr int32_t kDiagonals[4] = {DI_NORTHWEST, DI_NORTHEAST, DI_SOUTHWEST, DI_SOUTHEAST};
constexpr fixed16_t kMeleeRange = 64 * FRACUNIT;
constexpr fixed16_t kFloatSpeed = 4 * FRACUNIT;

// One step of speed whole units along a compass unit; an add-on's speed too
// large for a step stops at the longest one.
fixed16_t Step(int32_t speed, fixed16_t unit)
{
	return static_cast<fixed16_t>(std::clamp<int64_t>(static_cast<int64_t>(speed) * unit, INT32_MIN, INT32_MAX));
}

int32_t Direction(int32_t movedir)
{
	return movedir >= 0 && movedir < NUMDIRS ? movedir : DI_NODIR;
}

int32_t Opposite(int32_t dir)
{
	return dir == DI_NODIR ? DI_NODIR : kOpposite[dir];
}

bool Live(const mobj_t *mo)
{
	return mo && !P_MobjWasRemoved(mo);
}

// Whether the player's object passes the search's tests.
bool Acceptable(mobj_t *actor, const player_t &player, bool allaround, fixed16_t distance)
{
	if ((netgame || multiplayer) && player.spectator)
		return false;
	mobj_t *mo = player.mo;
	if (!Live(mo) || mo->health <= 0)
		return false;
	const fixed16_t flat = R_PointToDist2(actor->x, actor->y, mo->x, mo->y);
	if (distance > 0 && FixedHypot(flat, mo->z - actor->z) > distance)
		return false;
	if (!allaround)
	{
		const binangle_t side = R_PointToAngle2(actor->x, actor->y, mo->x, mo->y) - actor->angle;
		const bool infront = side <= ANGLE_90 || side >= ANGLE_270;
		if (!infront && flat > FixedMul(kMeleeRange, actor->scale))
			return false;
	}
	return P_CheckSight(actor, mo);
}

bool BodiesOverlap(const mobj_t *a, const mobj_t *b)
{
	return a->z + a->height >= b->z && b->z + b->height >= a->z;
}

fixed16_t FlatDistance(const mobj_t *a, const mobj_t *b)
{
	return R_PointToDist2(a->x, a->y, b->x, b->y);
}

// The target under one of the bombers' tests: its top far enough below the
// actor's feet (its feet far enough above the actor's top under reversed gravity).
bool FarBelow(const mobj_t *actor, const mobj_t *target, int32_t units)
{
	const fixed16_t gap = FixedMul(units * FRACUNIT, actor->scale);
	if (actor->eflags & MFE_VERTICALFLIP)
		return target->z >= actor->z + actor->height + gap;
	return target->z + target->height <= actor->z - gap;
}

// Sets the direction and takes one step along it at the type's speed; on
// success the direction holds for a random number of steps.
bool TryDirection(mobj_t *actor, int32_t dir)
{
	actor->movedir = dir;
	return P_TryWalk(actor);
}

// The sweep over every direction, in the order a random draw picks, skipping turnaround.
bool TrySweep(mobj_t *actor, int32_t turnaround)
{
	const bool upward = P_RandomFixed(PR_UNDEFINED) < FRACUNIT / 2;
	for (int32_t i = 0; i < NUMDIRS; i++)
	{
		const int32_t dir = upward ? i : NUMDIRS - 1 - i;
		if (dir != turnaround && TryDirection(actor, dir))
			return true;
	}
	return false;
}

// Turns the actor 45 degrees toward its direction, once its angle is rounded to a compass point.
void FaceMoveDirection(mobj_t *actor)
{
	if (Direction(actor->movedir) == DI_NODIR)
		return;
	actor->angle &= 7u << 29;
	const int32_t delta = static_cast<int32_t>(actor->angle - (static_cast<binangle_t>(actor->movedir) << 29));
	if (delta > 0)
		actor->angle -= ANGLE_45;
	else if (delta < 0)
		actor->angle += ANGLE_45;
}

bool HasShootableTarget(const mobj_t *actor)
{
	return Live(actor->target) && (actor->target->flags & MF_SHOOTABLE);
}

// The last steps of every chase: keep walking while the count lasts, else choose anew.
void StepOrTurn(mobj_t *actor)
{
	if (--actor->movecount >= 0 && P_Move(actor, actor->info->speed))
		return;
	if (!P_MobjWasRemoved(actor) && Live(actor->target))
		P_NewChaseDir(actor);
}

// Turns angle toward other; the step of A_FaceTarget and A_FaceTracer.
void Face(mobj_t *actor, const mobj_t *other)
{
	if (Live(other))
		actor->angle = R_PointToAngle2(actor->x, actor->y, other->x, other->y);
}

struct chase_rules
{
	const char *name;
	bool nomelee, nomissile;
	bool (*melee)(mobj_t *actor);
	bool searchonly; // without a target, search without changing state
};

// The chase shared by A_Chase, A_FaceStabChase and A_SkimChase.
void Chase(mobj_t *actor, const chase_rules &rules)
{
	if (actor->reactiontime)
		actor->reactiontime--;
	if (actor->threshold)
	{
		if (!Live(actor->target) || actor->target->health <= 0)
			actor->threshold = 0;
		else
			actor->threshold--;
	}
	FaceMoveDirection(actor);
	if (!HasShootableTarget(actor))
	{
		if (!P_LookForPlayers(actor, true, false, 0) && !rules.searchonly)
			P_ActionSetStateNF(rules.name, actor, actor->info->spawnstate);
		return;
	}
	if (actor->flags2 & MF2_JUSTATTACKED)
	{
		actor->flags2 &= ~MF2_JUSTATTACKED;
		P_NewChaseDir(actor);
		return;
	}
	const mobjinfo_t &info = *actor->info;
	if (!rules.nomelee && info.meleestate && rules.melee(actor))
	{
		P_ActionPlaySound(rules.name, actor, info.attacksound);
		P_ActionSetState(rules.name, actor, info.meleestate);
		return;
	}
	if (!rules.nomissile && info.missilestate && !actor->movecount && P_CheckMissileRange(actor))
	{
		if (P_ActionSetState(rules.name, actor, info.missilestate))
			actor->flags2 |= MF2_JUSTATTACKED;
		return;
	}
	if ((netgame || multiplayer) && !actor->threshold &&
		(actor->target->health <= 0 || !P_CheckSight(actor, actor->target)) && P_LookForPlayers(actor, true, false, 0))
		return;
	StepOrTurn(actor);
}

} // namespace

bool P_LookForPlayers(mobj_t *actor, bool allaround, bool tracer, fixed16_t distance)
{
	if (actor->lastlook < 0)
		actor->lastlook = P_RandomByte(PR_UNDEFINED);
	actor->lastlook %= MAXPLAYERS;
	const int32_t stop = (actor->lastlook + MAXPLAYERS - 1) % MAXPLAYERS;
	int32_t counted = 0;
	for (;; actor->lastlook = (actor->lastlook + 1) % MAXPLAYERS)
	{
		if (actor->lastlook == stop)
			return false;
		const player_t &player = players[actor->lastlook];
		if (!playeringame[actor->lastlook])
			continue;
		if (++counted > 2)
			return false;
		if (!Acceptable(actor, player, allaround, distance))
			continue;
		P_SetTarget2(tracer ? &actor->tracer : &actor->target, player.mo);
		return true;
	}
}

bool P_CheckMeleeRange(mobj_t *actor)
{
	mobj_t *target = actor->target;
	if (!Live(target))
		return false;
	return FlatDistance(actor, target) < FixedMul(44 * FRACUNIT, actor->scale) + target->radius &&
		BodiesOverlap(actor, target) && P_CheckSight(actor, target);
}

bool P_JetbCheckMeleeRange(mobj_t *actor)
{
	const mobj_t *target = actor->target;
	if (!Live(target))
		return false;
	return FlatDistance(actor, target) < 2 * (actor->radius + target->radius) && FarBelow(actor, target, 40);
}

bool P_FaceStabCheckMeleeRange(mobj_t *actor)
{
	mobj_t *target = actor->target;
	if (!Live(target))
		return false;
	return FlatDistance(actor, target) < 4 * (actor->radius + target->radius) && BodiesOverlap(actor, target) &&
		P_CheckSight(actor, target);
}

bool P_SkimCheckMeleeRange(mobj_t *actor)
{
	const mobj_t *target = actor->target;
	if (!Live(target))
		return false;
	return FlatDistance(actor, target) < FixedMul(44 * FRACUNIT, actor->scale) + target->radius &&
		FarBelow(actor, target, 24);
}

bool P_CheckMissileRange(mobj_t *actor)
{
	mobj_t *target = actor->target;
	if (!Live(target) || actor->reactiontime || !P_CheckSight(actor, actor->target))
		return false;
	fixed16_t distance = FlatDistance(actor, target) - FixedMul(64 * FRACUNIT, actor->scale);
	if (!actor->info->meleestate)
		distance -= FixedMul(128 * FRACUNIT, actor->scale);
	distance >>= FRACBITS;
	if (distance > 200)
		distance = 200;
	return P_RandomByte(PR_UNDEFINED) >= distance;
}

bool P_Move(mobj_t *actor, int32_t speed)
{
	const int32_t dir = Direction(actor->movedir);
	if (dir == DI_NODIR || actor->health <= 0)
		return false;
	const fixed16_t x = FixedWrapAdd(actor->x, FixedMul(Step(speed, kXSpeed[dir]), actor->scale));
	const fixed16_t y = FixedWrapAdd(actor->y, FixedMul(Step(speed, kYSpeed[dir]), actor->scale));
	if (P_TryMove(actor, x, y, false, nullptr))
	{
		actor->flags2 &= ~MF2_INFLOAT;
		return true;
	}
	if (P_MobjWasRemoved(actor) || !(actor->flags & MF_FLOAT) || !g_tm.floatok)
		return false;
	const fixed16_t step = FixedMul(kFloatSpeed, actor->scale);
	actor->z += actor->z < g_tm.floorz ? step : -step;
	actor->flags2 |= MF2_INFLOAT;
	return true;
}

bool P_TryWalk(mobj_t *actor)
{
	if (!P_Move(actor, actor->info->speed))
		return false;
	actor->movecount = P_RandomByte(PR_UNDEFINED) & 15;
	return true;
}

void P_FaceMoveDirection(mobj_t *actor)
{
	FaceMoveDirection(actor);
}

int32_t P_DiagonalToward(const mobj_t *actor, const mobj_t *target)
{
	const fixed16_t dx = target->x - actor->x, dy = target->y - actor->y;
	return kDiagonals[(dy < 0 ? 2 : 0) + (dx > 0 ? 1 : 0)];
}

void P_NewChaseDir(mobj_t *actor)
{
	const mobj_t *target = actor->target;
	if (!Live(target))
		return;
	const int32_t olddir = Direction(actor->movedir);
	const int32_t turnaround = Opposite(olddir);
	const fixed16_t dx = target->x - actor->x, dy = target->y - actor->y;
	const fixed16_t deadzone = FixedMul(10 * FRACUNIT, actor->scale);
	int32_t xdir = dx > deadzone ? DI_EAST : dx < -deadzone ? DI_WEST : DI_NODIR;
	int32_t ydir = dy < -deadzone ? DI_SOUTH : dy > deadzone ? DI_NORTH : DI_NODIR;
	if (xdir != DI_NODIR && ydir != DI_NODIR)
	{
		actor->movedir = kDiagonals[(dy < 0 ? 2 : 0) + (dx > 0 ? 1 : 0)];
		if (actor->movedir != turnaround && P_TryWalk(actor))
			return;
	}
	const bool yfirst = P_RandomFixed(PR_UNDEFINED) < 51200 || std::abs(dy) > std::abs(dx);
	int32_t first = yfirst ? ydir : xdir, second = yfirst ? xdir : ydir;
	if (first == turnaround)
		first = DI_NODIR;
	if (second == turnaround)
		second = DI_NODIR;
	for (const int32_t dir : {first, second, olddir})
		if (dir != DI_NODIR && TryDirection(actor, dir))
			return;
	if (TrySweep(actor, turnaround))
		return;
	if (turnaround != DI_NODIR && TryDirection(actor, turnaround))
		return;
	actor->movedir = DI_NODIR;
}

// Looks for a player (var1: low half all around, high half the distance in
// whole units) and, on finding one, enters the see state and plays the see
// sound as var2 says (0 both, 1 state, 2 sound).
void A_Look(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Look)
	if (leveltime < starttime)
		return;
	const fixed16_t distance = FixedMul(static_cast<fixed16_t>(locvar1 & 0xFFFF0000), actor->scale);
	if (!P_LookForPlayers(actor, locvar1 & 0xFFFF, false, distance))
		return;
	if ((locvar2 == 0 || locvar2 == 2) && !P_ActionReplaced(ACTION_PlaySeeSound, actor))
		P_ActionPlaySound("A_Look", actor, actor->info->seesound);
	if (locvar2 == 0 || locvar2 == 1)
		P_ActionSetState("A_Look", actor, actor->info->seestate);
}

// Chases the target (var1: 1 never melee, 2 never fire).
void A_Chase(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Chase)
	Chase(actor, {"A_Chase", (locvar1 & 1) != 0, (locvar1 & 2) != 0, P_CheckMeleeRange, false});
}

void A_FaceStabChase(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(FaceStabChase)
	Chase(actor, {"A_FaceStabChase", false, false, P_FaceStabCheckMeleeRange, false});
}

void A_SkimChase(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SkimChase)
	Chase(actor, {"A_SkimChase", false, false, P_SkimCheckMeleeRange, true});
}

// Follows its target while it is there, alive and in sight; else back to the spawn state.
void A_JetJawChomp(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(JetJawChomp)
	FaceMoveDirection(actor);
	mobj_t *target = actor->target;
	if (!HasShootableTarget(actor) || target->health <= 0 || !P_CheckSight(actor, target))
	{
		P_ActionSetStateNF("A_JetJawChomp", actor, actor->info->spawnstate);
		return;
	}
	StepOrTurn(actor);
}

// Chases until its reaction time runs out, then spins into its missile state.
void A_SharpChase(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SharpChase)
	const mobjinfo_t &info = *actor->info;
	if (actor->reactiontime == 0)
	{
		actor->threshold = info.painchance;
		if (P_ActionSetState("A_SharpChase", actor, info.missilestate))
			P_ActionPlaySound("A_SharpChase", actor, info.attacksound);
		return;
	}
	actor->reactiontime--;
	FaceMoveDirection(actor);
	if (!HasShootableTarget(actor))
	{
		if (!P_LookForPlayers(actor, true, false, 0))
			P_ActionSetState("A_SharpChase", actor, info.spawnstate);
		return;
	}
	StepOrTurn(actor);
}

void A_FaceTarget(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(FaceTarget)
	Face(actor, actor->target);
}

void A_FaceTracer(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(FaceTracer)
	Face(actor, actor->tracer);
}
