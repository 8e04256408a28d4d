// Flying and stationary enemies and small walkers: the bomber and gunner
// jets, the buzzing flyer, the turrets and their bullets, the bomb dropper,
// the homing mine and the small animals.
#include <algorithm>
#include <cstdint>

#include "console/console.h"
#include "info/info.h"
#include "kart/k_zuda.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "net/d_netxcmd.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sight.h"
#include "playsim/p_target.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "state/g_state.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{
constexpr randclass_t kEnemyStream = 0;
constexpr int32_t kDefaultTurretRange = 2048;
constexpr int32_t kTurretPicks = 16;

fixed16_t Scaled(int64_t units, fixed16_t scale)
{
	return FixedMul(static_cast<fixed16_t>(std::clamp<int64_t>(units * FRACUNIT, INT32_MIN, INT32_MAX)), scale);
}

fixed16_t Distance3D(const mobj_t *a, const mobj_t *b)
{
	return FixedHypot(P_ActionFlatDistance(a, b), b->z - a->z);
}

void Stop(mobj_t *actor)
{
	actor->momx = actor->momy = actor->momz = 0;
}

// The height flying enemies keep above: the water's top when they are in or
// just under it, else the floor.
fixed16_t FloorReference(const mobj_t *mo)
{
	if (mo->z >= mo->waterbottom && mo->watertop > mo->floorz &&
		mo->z > mo->watertop - FixedMul(256 * FRACUNIT, mo->scale))
		return mo->watertop;
	return mo->floorz;
}

// The type a row's raisestate names, read as an object type.
int32_t RaisedType(const char *action, const mobj_t *actor)
{
	const int32_t type = actor->info->raisestate;
	return P_ActionType(action, type) ? type : 0;
}

// Faces the target and fires the row's raisestate at it with the attack sound; false when the shooter is gone.
bool FireRaised(const char *action, mobj_t *actor)
{
	const int32_t type = RaisedType(action, actor);
	if (!type || !P_ActionFaceTarget(actor))
		return false;
	P_SpawnMissile(actor, actor->target, type);
	if (!P_ActionLive(actor))
		return false;
	P_ActionPlaySound(action, actor, actor->info->attacksound);
	return true;
}

void JetChase(mobj_t *actor)
{
	if (actor->flags2 & MF2_AMBUSH)
		return;
	const fixed16_t floor = FloorReference(actor);
	if (actor->reactiontime)
		actor->reactiontime--;
	if (P_RandomFixed(kEnemyStream) < 2048)
	{
		actor->momx /= 2;
		actor->momy /= 2;
		actor->momz /= 2;
	}
	if (actor->momz && actor->z < floor + 32 * FRACUNIT && actor->ceilingz >= floor + 32 * FRACUNIT + actor->height)
		actor->momz = -actor->momz / 2;
	if (!P_ActionShootableTarget(actor))
	{
		if (!P_LookForPlayers(actor, true, false, 0) && P_ActionLive(actor))
		{
			Stop(actor);
			P_ActionSetState("A_JetChase", actor, actor->info->spawnstate);
		}
		return;
	}
	if (actor->threshold)
		actor->threshold = actor->target->health <= 0 ? 0 : actor->threshold - 1;
	if (!P_ActionFaceTarget(actor))
		return;
	if ((multiplayer || netgame) && !actor->threshold &&
		(actor->target->health <= 0 || !P_CheckSight(actor, actor->target)) && P_LookForPlayers(actor, true, false, 0))
		return;
	const fixed16_t far = FixedMul(3072 * FRACUNIT, actor->scale);
	if (!P_ActionLive(actor) || !P_ActionLive(actor->target))
		return;
	if (Distance3D(actor, actor->target) > far && P_LookForPlayers(actor, true, false, far))
		return;
	if (!P_ActionLive(actor) || !P_ActionLive(actor->target))
		return;
	P_Thrust(actor, actor->angle, FixedMul(actor->info->speed / 4, actor->scale));
	const fixed16_t lift = FixedMul(FRACUNIT / 2, actor->scale);
	actor->momz += actor->z < actor->target->z + actor->target->height + 32 * FRACUNIT ? lift : -lift;
}

// The jets' vertical steering from the sector ahead, or their search when they have no target.
void SteerOrLook(mobj_t *actor, const char *action)
{
	if (!P_ActionLive(actor))
		return;
	if (!P_ActionShootableTarget(actor))
	{
		if (!P_LookForPlayers(actor, true, false, 0) && P_ActionLive(actor))
			P_ActionSetState(action, actor, actor->info->spawnstate);
		return;
	}
	const sector_t *ahead = R_PointInSubsector(actor->x + actor->momx, actor->y + actor->momy)->sector;
	if (ahead->ceilingheight < actor->z + actor->height)
		actor->momz -= 5 * FRACUNIT;
	else if (ahead->floorheight > actor->z)
		actor->momz += 5 * FRACUNIT;
}

// Without a target a jet keeps 32 units over the floor where the ceiling leaves room.
void KeepAboveFloor(mobj_t *actor)
{
	const fixed16_t low = FloorReference(actor) + 32 * FRACUNIT;
	if (actor->z < low && actor->ceilingz >= low + actor->height)
		actor->z = low;
}

void TurretFire(mobj_t *actor, const char *action, int32_t type, int32_t range, uint32_t flags2)
{
	type = type ? type : MT_CORK;
	if (!P_ActionType(action, type))
		return;
	const fixed16_t reach = Scaled(range ? range : kDefaultTurretRange, actor->scale);
	for (int32_t pick = 0; pick < kTurretPicks; pick++)
	{
		if (!P_SupermanLook4Players(actor))
			return;
		if (P_ActionFlatDistance(actor, actor->target) <= reach)
		{
			actor->flags2 |= flags2;
			actor->extravalue1 = type;
			return;
		}
	}
	P_SupermanLook4Players(actor);
}

// Looks for a tracer for the mine; without one it stops where it is.
void DetonLook(mobj_t *actor)
{
	if (P_LookForPlayers(actor, true, true, 0) || !P_ActionLive(actor))
		return;
	Stop(actor);
	P_ActionSetState("A_DetonChase", actor, actor->info->spawnstate);
}
} // namespace

void A_JetChase(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(JetChase)
	JetChase(actor);
}

void A_JetbThink(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(JetbThink)
	if (P_ActionLive(actor->target))
	{
		JetChase(actor);
		mobj_t *target = actor->target;
		const int32_t bomb = RaisedType("A_JetbThink", actor);
		if (P_ActionLive(actor) && P_ActionLive(target) && bomb && actor->z > actor->floorz + 32 * FRACUNIT &&
			P_ActionFlatDistance(actor, target) < 2 * (actor->radius + target->radius) && actor->reactiontime == 0 &&
			target->z >= actor->floorz)
		{
			const bool below = P_ActionFlipped(actor) ? target->z >= actor->z + actor->height + 40 * FRACUNIT
													  : target->z + target->height <= actor->z - 40 * FRACUNIT;
			mobj_t *dropped = below
				? P_SpawnMobj(actor->x, actor->y, actor->z - 32 * FRACUNIT, static_cast<mobjtype_t>(bomb))
				: nullptr;
			if (dropped)
			{
				P_SetTarget2(&dropped->target, actor);
				dropped->destscale = actor->scale;
				P_SetScale(dropped, actor->scale);
				actor->reactiontime = 35;
				P_ActionPlaySound("A_JetbThink", actor, actor->info->attacksound);
			}
		}
	}
	else
		KeepAboveFloor(actor);
	SteerOrLook(actor, "A_JetbThink");
}

void A_JetgThink(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(JetgThink)
	if (P_ActionLive(actor->target))
	{
		if (P_RandomFixed(kEnemyStream) > 8191 || actor->reactiontime)
			JetChase(actor);
		else
			P_ActionSetState("A_JetgThink", actor, actor->info->missilestate);
	}
	else
		KeepAboveFloor(actor);
	SteerOrLook(actor, "A_JetgThink");
}

void A_JetgShoot(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(JetgShoot)
	if (!P_ActionLive(actor->target) || actor->reactiontime)
		return;
	const fixed16_t dist = P_ActionFlatDistance(actor, actor->target);
	if (dist > Scaled(actor->info->painchance, actor->scale) || dist < 64 * FRACUNIT)
		return;
	if (FireRaised("A_JetgShoot", actor))
		actor->reactiontime = actor->info->reactiontime * 70;
}

void A_ShootBullet(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ShootBullet)
	if (P_ActionLive(actor->target) &&
		Distance3D(actor, actor->target) <= Scaled(actor->info->painchance, actor->scale))
		FireRaised("A_ShootBullet", actor);
}

void A_BuzzFly(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(BuzzFly)
	if (actor->flags2 & MF2_AMBUSH)
		return;
	if (actor->reactiontime)
		actor->reactiontime--;
	const bool targetlives = P_ActionLive(actor->target) && actor->target->health > 0;
	actor->threshold = targetlives ? actor->threshold - 1 : 0;
	const bool several = multiplayer || netgame;
	const fixed16_t far = FixedMul(3072 * FRACUNIT, actor->scale);
	auto giveup = [&] {
		Stop(actor);
		P_ActionSetState("A_BuzzFly", actor, actor->info->spawnstate);
	};
	if (!P_ActionShootableTarget(actor))
	{
		if (!P_LookForPlayers(actor, true, false, 0) && P_ActionLive(actor))
			giveup();
		return;
	}
	if (!P_ActionFaceTarget(actor))
		return;
	mobj_t *target = actor->target;
	if (target->health <= 0 || (!actor->threshold && !P_CheckSight(actor, target)))
	{
		if (several && P_LookForPlayers(actor, true, false, far))
			return;
		if (P_ActionLive(actor))
			giveup();
		return;
	}
	if (Distance3D(actor, target) > far)
	{
		if (several)
			P_LookForPlayers(actor, true, false, far);
		return;
	}
	const fixed16_t dx = target->x - actor->x, dy = target->y - actor->y, dz = target->z - actor->z;
	const fixed16_t dist = FixedHypot(FixedHypot(dx, dy), dz);
	const fixed16_t speed = FixedMul(actor->info->speed * FRACUNIT, actor->scale);
	if (dist != 0)
	{
		actor->momx = FixedMul(FixedDiv(dx, dist), speed);
		actor->momy = FixedMul(FixedDiv(dy, dist), speed);
		actor->momz = FixedMul(FixedDiv(dz, dist), speed);
	}
	const fixed16_t next = actor->z + actor->momz;
	if (next >= actor->waterbottom && actor->watertop > actor->floorz && next > actor->watertop - 256 * FRACUNIT &&
		next <= actor->watertop)
	{
		actor->momz = 0;
		actor->z = actor->watertop;
	}
	if (locvar1 && actor->threshold == 0)
	{
		P_ActionPlaySound("A_BuzzFly", actor, locvar1);
		actor->threshold = locvar2;
	}
}

void A_TurretFire(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(TurretFire)
	TurretFire(actor, "A_TurretFire", locvar1, locvar2, MF2_FIRING);
}

void A_SuperTurretFire(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SuperTurretFire)
	TurretFire(actor, "A_SuperTurretFire", locvar1, locvar2, MF2_FIRING | MF2_SUPERFIRE);
}

void A_TurretStop(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(TurretStop)
	actor->flags2 &= ~(MF2_FIRING | MF2_SUPERFIRE);
	if (actor->target && actor->info->activesound && !locvar1)
		P_ActionPlaySound("A_TurretStop", actor, actor->info->activesound);
}

void A_DropMine(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(DropMine)
	const int32_t limit = locvar2 & 0xFFFF;
	if (limit)
	{
		const mobj_t *measured = locvar2 >= 65536 ? actor->tracer : actor->target;
		if (!P_ActionLive(measured) || P_ActionFlatDistance(actor, measured) > Scaled(limit, actor->scale))
			return;
	}
	const int32_t type = RaisedType("A_DropMine", actor);
	if (!type)
		return;
	const fixed16_t offset = Scaled(static_cast<int64_t>(locvar1) - 12, actor->scale);
	fixed16_t z = actor->z + offset;
	if (P_ActionFlipped(actor))
		z = actor->z + actor->height - FixedMul(mobjinfo[type].height, actor->scale) - offset;
	mobj_t *mine = P_SpawnMobj(actor->x, actor->y, z, static_cast<mobjtype_t>(type));
	if (!mine)
		return;
	if (P_ActionFlipped(actor))
		mine->eflags |= MFE_VERTICALFLIP;
	mine->momz = actor->momz + actor->pmomz;
	P_ActionPlaySound("A_DropMine", actor, actor->info->attacksound);
}

void A_ChickenCheck(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ChickenCheck)
	const bool grounded = P_ActionFlipped(actor) ? actor->z + actor->height >= actor->ceilingz
												 : actor->z <= actor->floorz;
	if (!grounded)
		return;
	const int32_t see = actor->info->seestate;
	if (!actor->momx && !actor->momy && !actor->momz && actor->state > &states[std::clamp(see, 0, NUMSTATES - 1)])
	{
		A_Chase(actor);
		if (!P_ActionLive(actor))
			return;
		P_ActionSetState("A_ChickenCheck", actor, see);
		if (!P_ActionLive(actor))
			return;
	}
	actor->momx >>= 2;
	actor->momy >>= 2;
}

void A_MouseThink(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(MouseThink)
	if (actor->reactiontime)
		actor->reactiontime--;
	const bool grounded = P_ActionFlipped(actor) ? actor->z + actor->height >= actor->ceilingz
												 : actor->z <= actor->floorz;
	if (!grounded || actor->reactiontime)
		return;
	actor->angle += P_RandomFixed(kEnemyStream) < 32768 ? ANGLE_90 : ANGLE_270;
	P_InstaThrust(actor, actor->angle, FixedMul(actor->info->speed * FRACUNIT, actor->scale));
	actor->reactiontime = 7;
}

void A_DetonChase(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(DetonChase)
	if (!P_ActionLive(actor->tracer))
	{
		actor->threshold = 0;
		DetonLook(actor);
		return;
	}
	actor->threshold = actor->tracer->health > 0 ? 1 : 0;
	if (!(actor->tracer->flags & MF_SHOOTABLE))
	{
		DetonLook(actor);
		return;
	}
	if ((multiplayer || netgame) && actor->threshold == 0 && P_LookForPlayers(actor, true, true, 0))
		return;
	mobj_t *tracer = actor->tracer;
	if (!P_ActionLive(actor) || !P_ActionLive(tracer))
		return;
	A_FaceTracer(actor);
	if (!P_ActionLive(actor) || !P_ActionLive(actor->tracer))
		return;
	tracer = actor->tracer;
	const fixed16_t flat = P_ActionFlatDistance(actor, tracer);
	actor->movedir = static_cast<int32_t>(R_PointToAngle2(0, 0, flat, tracer->z - actor->z));
	if (flat < actor->radius + tracer->radius && actor->z + actor->height >= tracer->z &&
		tracer->z + tracer->height >= actor->z)
	{
		P_ExplodeMissile(actor);
		return;
	}
	const fixed16_t dist = FixedHypot(flat, tracer->z - actor->z);
	if (dist > Scaled(actor->info->painchance, actor->scale))
	{
		P_SetTarget2(&actor->tracer, static_cast<mobj_t *>(nullptr));
		return;
	}
	if (actor->reactiontime == 0)
		actor->reactiontime = actor->info->reactiontime;
	else if (actor->reactiontime > 1)
		actor->reactiontime--;
	else if (actor->reactiontime == 1)
	{
		actor->reactiontime = -42;
		P_ActionPlaySound("A_DetonChase", actor, actor->info->seesound);
	}
	if (actor->reactiontime != -42)
		return;
	const mobj_t *owner = actor->target;
	fixed16_t speed;
	if (P_ActionLive(owner) && owner->player && tracer->player)
		speed = K_GetZudaSpeed(tracer->player, false, false) * 3 / 4;
	else
		speed = (P_ActionLive(owner) ? owner->info->speed : actor->info->speed) * 3 / 4;
	const binangle_t pitch = static_cast<binangle_t>(actor->movedir);
	const fixed16_t level = FixedMul(speed, finecosine[pitch >> ANGLETOFINESHIFT]);
	actor->momx = FixedMul(level, finecosine[actor->angle >> ANGLETOFINESHIFT]);
	actor->momy = FixedMul(level, finesine[actor->angle >> ANGLETOFINESHIFT]);
	actor->momz = FixedMul(speed, finesine[pitch >> ANGLETOFINESHIFT]);
	const int32_t every = std::max<int32_t>(1, dist / (64 * FRACUNIT));
	if (leveltime % static_cast<uint32_t>(every) == 0)
		P_StartMobjSound(actor, sfx_deton);
}
