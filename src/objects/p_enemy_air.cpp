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
#include "playsim/p_map.h"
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

// Turns whole map units into a fixed-point length at the given scale. The product is formed in 64
// bits and clamped first: 2048 units at half scale give 1024, while 40000 units would overflow and
// are held just under 32768 before scaling.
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
	// No upper bound is tested, so an object high above the water also measures from its top. With
	// the top at 512 and scale 1, a z of 300 passes (above 256) and gives 512; a z of 200 gives
	// the floor.
	if (mo->z >= mo->waterbottom && mo->watertop > mo->floorz &&
		mo->z > mo->watertop - FixedMul(256 * FRACUNIT, mo->scale))
		return mo->watertop;
	return mo->floorz;
}

// The type a row's raisestate names, read as an object type.
int32_t RaisedType(const char *action, const mobj_t *actor)
{
	// These rows keep an object type in a field that A_InfoState reads as a state. An unusable
	// number becomes 0, so callers test a single value.
	const int32_t type = actor->info->raisestate;
	return P_ActionType(action, type) ? type : 0;
}

// Faces the target and fires the row's raisestate at it with the attack sound; false when the shooter is gone.
bool FireRaised(const char *action, mobj_t *actor)
{
	const int32_t type = RaisedType(action, actor);
	// The type is checked before turning, so a row without a usable type leaves the angle alone. A
	// true result means the shooter is still live; it does not prove that a missile was spawned.
	if (!type || !P_ActionFaceTarget(actor))
		return false;
	P_SpawnMissile(actor, actor->target, type);
	if (!P_ActionLive(actor))
		return false;
	P_ActionPlaySound(action, actor, actor->info->attacksound);
	return true;
}

// The movement shared by A_JetChase and both jet thinkers. Thrust is added to the present momentum
// on each call, and the random halving is what bleeds speed off again. It is also where
// reactiontime counts down, which the bomb and shot delays depend on; a jet in ambush returns
// before that.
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
	// Bounces at half speed near the floor: falling at 8 units becomes rising at 4. It is skipped
	// where the ceiling leaves no room for the jet above the 32-unit margin.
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
	// While threshold is nonzero the jet keeps its target even out of sight. It drops by one per
	// call, or straight to 0 once the target is dead, which opens the search below.
	if (actor->threshold)
		actor->threshold = actor->target->health <= 0 ? 0 : actor->threshold - 1;
	if (!P_ActionFaceTarget(actor))
		return;
	// The search stands last in the condition because it can replace the target; it must run only
	// when the present one is dead or hidden.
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
	// The type's speed is already fixed-point here, unlike in A_BuzzFly and A_MouseThink, which
	// multiply it by FRACUNIT.
	P_Thrust(actor, actor->angle, FixedMul(actor->info->speed / 4, actor->scale));
	const fixed16_t lift = FixedMul(FRACUNIT / 2, actor->scale);
	// Steers for 32 units above the target's top: a target at z 0 with height 48 puts the dividing
	// height at 80.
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
	// Looks up the sector where the present momentum leads. A low ceiling is handled first, so the
	// jet is pushed down even if the floor there is also too high.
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

// Chooses a target and arms the turret rather than firing: the type goes into extravalue1 and the
// given bits into flags2. A type of 0 means MT_CORK and a range of 0 means 2048 units.
void TurretFire(mobj_t *actor, const char *action, int32_t type, int32_t range, uint32_t flags2)
{
	type = type ? type : MT_CORK;
	if (!P_ActionType(action, type))
		return;
	const fixed16_t reach = Scaled(range ? range : kDefaultTurretRange, actor->scale);
	// The try count bounds the work when players are found but stand too far away. After sixteen
	// such picks one more is made below, and the firing flags stay as they were.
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

// Chases like A_JetChase, then may drop a bomb on a target beneath. The drop needs a spent
// reactiontime and a flat distance below twice the summed radii: radii of 20 and 16 allow less
// than 72 units.
void A_JetbThink(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(JetbThink)
	if (P_ActionLive(actor->target))
	{
		JetChase(actor);
		// Read after the chase, which may have chosen another target.
		mobj_t *target = actor->target;
		const int32_t bomb = RaisedType("A_JetbThink", actor);
		if (P_ActionLive(actor) && P_ActionLive(target) && bomb && actor->z > actor->floorz + 32 * FRACUNIT &&
			P_ActionFlatDistance(actor, target) < 2 * (actor->radius + target->radius) && actor->reactiontime == 0 &&
			target->z >= actor->floorz)
		{
			// Asks for 40 units of clear height between the two: a target whose top is at 148 can
			// be bombed from a z of 188 or more.
			const bool below = P_ActionFlipped(actor) ? target->z >= actor->z + actor->height + 40 * FRACUNIT
													  : target->z + target->height <= actor->z - 40 * FRACUNIT;
			mobj_t *dropped = below
				? P_SpawnMobj(actor->x, actor->y, actor->z - 32 * FRACUNIT, static_cast<mobjtype_t>(bomb))
				: nullptr;
			if (dropped)
			{
				// Records the jet as the bomb's owner. Setting both destscale and the current
				// scale keeps the bomb from growing or shrinking toward another size.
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
	// Runs in both cases, so a jet without a target does its searching here after its height was
	// corrected.
	SteerOrLook(actor, "A_JetbThink");
}

void A_JetgThink(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(JetgThink)
	if (P_ActionLive(actor->target))
	{
		// The draw comes first and is therefore consumed even while reactiontime is running.
		// Swapping the two tests would change every later draw from this stream.
		if (P_RandomFixed(kEnemyStream) > 8191 || actor->reactiontime)
			JetChase(actor);
		else
			P_ActionSetState("A_JetgThink", actor, actor->info->missilestate);
	}
	else
		KeepAboveFloor(actor);
	SteerOrLook(actor, "A_JetgThink");
}

// Fires between 64 units and the type's painchance, which serves as a range in whole units. The
// delay is 70 times the type's reactiontime, so 2 gives 140, and it runs down in the chase that
// A_JetgThink calls.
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

// Unlike A_JetgShoot this measures in three dimensions and sets no delay, so the state sequence
// alone decides how often it fires.
void A_ShootBullet(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ShootBullet)
	if (P_ActionLive(actor->target) &&
		Distance3D(actor, actor->target) <= Scaled(actor->info->painchance, actor->scale))
		FireRaised("A_ShootBullet", actor);
}

// Flies straight at the target by setting its momentum anew, so nothing accumulates between calls.
// The variables locvar1 and locvar2 give an optional sound and the calls between two plays.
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
	// Sight is tested only in calls where threshold is 0; a dead target is dropped at once.
	if (target->health <= 0 || (!actor->threshold && !P_CheckSight(actor, target)))
	{
		if (several && P_LookForPlayers(actor, true, false, far))
			return;
		if (P_ActionLive(actor))
			giveup();
		return;
	}
	// Returning here leaves the momentum untouched, so the flyer drifts on along its last course.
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
		// Dividing by the distance gives a unit direction: offsets of 300 and 400 units are 500
		// apart, and a speed of 10 becomes 6 along x and 8 along z.
		actor->momx = FixedMul(FixedDiv(dx, dist), speed);
		actor->momy = FixedMul(FixedDiv(dy, dist), speed);
		actor->momz = FixedMul(FixedDiv(dz, dist), speed);
	}
	const fixed16_t next = actor->z + actor->momz;
	// Lifts the flyer onto the surface instead of letting it dive. With the water's top at 300
	// over a floor at 0, a next height of 280 lies within 256 units below it, so z becomes 300.
	if (next >= actor->waterbottom && actor->watertop > actor->floorz && next > actor->watertop - 256 * FRACUNIT &&
		next <= actor->watertop)
	{
		actor->momz = 0;
		actor->z = actor->watertop;
	}
	// The same counter paces the sound and the sight test: with locvar2 at 10, threshold is back
	// at 0 ten calls later.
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

// Ends what the two turret actions started, but leaves the type in extravalue1. A nonzero locvar1
// makes the stop silent.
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
	// The low 16 bits of locvar2 are the range and anything from 65536 up selects the tracer:
	// 66048 means within 512 units of the tracer. A range of 0 skips the test, and then neither
	// object is needed.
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
	// Mirrors the drop point for reversed gravity, counting from the top and leaving room for the
	// mine's height. At scale 1 with locvar1 0, an actor at z 100 with height 64 drops a 16-unit
	// mine at 160, against 88 when upright.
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

// Acts only on the ground: an animal at rest in a state past its seestate chases and returns to
// seestate, and sideways momentum is then quartered on each call.
void A_ChickenCheck(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ChickenCheck)
	const bool grounded = P_ActionFlipped(actor) ? actor->z + actor->height >= actor->ceilingz
												 : actor->z <= actor->floorz;
	if (!grounded)
		return;
	const int32_t see = actor->info->seestate;
	// The clamp keeps this address inside the state table when the row's seestate is out of range;
	// P_ActionSetState rejects the raw number later.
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

// Turns a quarter circle left or right and runs on at full speed. The delay of 7 also counts down
// in the air, so the next turn comes seven calls later at the earliest, and only on the ground.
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

// The tracer is the prey and the target is the owner. Once a tracer is held, reactiontime is the
// launch timer: 0 loads the type's delay, 1 turns into -42, and only -42 lets the mine move. A
// delay of 3 thus launches on the fourth call.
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
	// Stores the climb angle toward the tracer in movedir, not one of the eight walking
	// directions; the launch code below reads it back.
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
		// Forgetting the tracer sends the next call through DetonLook, which finds another or
		// stops the mine.
		P_SetTarget2(&actor->tracer, static_cast<mobj_t *>(nullptr));
		return;
	}
	if (actor->reactiontime == 0)
		actor->reactiontime = actor->info->reactiontime;
	else if (actor->reactiontime > 1)
		actor->reactiontime--;
	else if (actor->reactiontime == 1)
	{
		// The launch falls through to the movement below, so the mine starts moving in this same
		// call.
		actor->reactiontime = -42;
		P_ActionPlaySound("A_DetonChase", actor, actor->info->seesound);
	}
	if (actor->reactiontime != -42)
		return;
	const mobj_t *owner = actor->target;
	fixed16_t speed;
	// Between two players the mine runs at three quarters of the speed computed for the prey, so
	// it depends on whom it hunts. Otherwise the owner's type sets the speed, or the mine's own
	// type when the owner is gone.
	if (P_ActionLive(owner) && owner->player && tracer->player)
		speed = K_GetZudaSpeed(tracer->player, false, false) * 3 / 4;
	else
		speed = (P_ActionLive(owner) ? owner->info->speed : actor->info->speed) * 3 / 4;
	const binangle_t pitch = static_cast<binangle_t>(actor->movedir);
	// The climb angle first splits the speed into a level and a vertical part; the facing angle
	// then splits the level part into x and y.
	const fixed16_t level = FixedMul(speed, finecosine[pitch >> ANGLETOFINESHIFT]);
	actor->momx = FixedMul(level, finecosine[actor->angle >> ANGLETOFINESHIFT]);
	actor->momy = FixedMul(level, finesine[actor->angle >> ANGLETOFINESHIFT]);
	actor->momz = FixedMul(speed, finesine[pitch >> ANGLETOFINESHIFT]);
	// The beep quickens with nearness: 640 units give one every 10 tics. The lower bound of 1
	// keeps the remainder below from dividing by zero within 64 units.
	const int32_t every = std::max<int32_t>(1, dist / (64 * FRACUNIT));
	if (leveltime % static_cast<uint32_t>(every) == 0)
		P_StartMobjSound(actor, sfx_deton);
}

namespace
{
fixed16_t Hypot3(fixed16_t x, fixed16_t y, fixed16_t z)
{
	return FixedHypot(FixedHypot(x, y), z);
}

// Dust stirred on the floor under a vulture hovering low.
void VultureHoverParticle(mobj_t *actor)
{
	const fixed16_t floor = P_FloorzAtPos(actor->x, actor->y, actor->z, actor->height);
	const fixed16_t above = actor->z - floor;
	if (above >= 128 * FRACUNIT)
		return;
	// The ring widens and the push weakens with height. On the floor the radius is 64 and the push
	// 12 units; 100 units up they are 164 and 0.24. The minimum divisor of one unit guards against
	// zero.
	const fixed16_t ring = above + 64 * FRACUNIT;
	const fixed16_t push = FixedDiv(12 * FRACUNIT, std::max<fixed16_t>(FRACUNIT, above / 2));
	// Odd tics turn the ring by 22.5 degrees, so their puffs fall between those of even tics.
	const binangle_t turn = (leveltime & 1) ? ANGLE_45 / 2 : 0;
	for (int32_t i = 0; i < 8 && P_ActionLive(actor); i++)
	{
		const binangle_t a = static_cast<binangle_t>(i) * ANGLE_45 + turn;
		mobj_t *dust = P_SpawnMobj(actor->x + FixedMul(ring, P_ActionCos(a)), actor->y + FixedMul(ring, P_ActionSin(a)),
			floor, MT_ARIDDUST);
		if (!dust)
			continue;
		// Skipping up to two states staggers the animation of the puffs. A state change may remove
		// the puff, hence the test before each step and after the loop.
		for (int32_t steps = P_RandomRange(kEnemyStream, 0, 2); steps > 0 && P_ActionLive(dust); steps--)
			P_SetMobjState(dust, dust->state->nextstate);
		if (!P_ActionLive(dust))
			continue;
		P_Thrust(dust, a, push);
		dust->momx += actor->momx;
		dust->momy += actor->momy;
	}
}

void ScaledParticle(mobj_t *p, fixed16_t scale, fixed16_t destscale, fixed16_t speed, int32_t fuse)
{
	P_SetScale(p, scale);
	p->destscale = destscale;
	p->scalespeed = speed;
	p->fuse = fuse;
}

// Tests sight as if the actor stood at another height. The real z must be put back before
// returning, since only the field is changed and the object is not moved.
bool SeesFrom(mobj_t *actor, fixed16_t z)
{
	const fixed16_t kept = actor->z;
	actor->z = z;
	const bool seen = P_CheckSight(actor, actor->target);
	actor->z = kept;
	return seen;
}
} // namespace

// Rises or sinks by 2 units until its z lies between a quarter and three quarters of the target's
// height, 16 to 48 for a 64-unit target at z 0. A ceiling or floor in the way also ends the climb
// or descent and starts missilestate.
void A_VultureVtol(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(VultureVtol)
	if (!P_ActionLive(actor->target))
		return;
	actor->flags |= MF_NOGRAVITY | MF_FLOAT;
	if (!P_ActionFaceTarget(actor))
		return;
	P_ActionStopSounds(actor);
	const mobj_t *target = actor->target;
	if (actor->z < target->z + target->height / 4 && actor->z + actor->height < actor->ceilingz)
		actor->momz = 2 * FRACUNIT;
	else if (actor->z > target->z + target->height * 3 / 4 && actor->z > actor->floorz)
		actor->momz = -2 * FRACUNIT;
	else
	{
		actor->momz = 0;
		P_ActionSetState("A_VultureVtol", actor, actor->info->missilestate);
		if (P_ActionLive(actor))
			P_ActionPlaySound("A_VultureVtol", actor, actor->info->activesound);
	}
}

// Meant to be called repeatedly: it waits for the sideways momentum to end, turns gravity back on,
// and waits for the landing before turning round and returning to spawnstate.
void A_VultureCheck(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(VultureCheck)
	if (actor->momx || actor->momy)
		return;
	actor->flags &= ~MF_NOGRAVITY;
	if (actor->z > actor->floorz)
		return;
	actor->angle += ANGLE_180;
	P_ActionSetState("A_VultureCheck", actor, actor->info->spawnstate);
}

void A_VultureHover(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(VultureHover)
	if (!P_ActionLive(actor->target))
	{
		P_ActionSetState("A_VultureHover", actor, actor->info->spawnstate);
		return;
	}
	actor->flags |= MF_NOGRAVITY;
	actor->momx -= actor->momx / 24;
	actor->momy -= actor->momy / 24;
	VultureHoverParticle(actor);
	if (!P_ActionLive(actor) || !P_ActionFaceTarget(actor))
		return;
	const fixed16_t mid = actor->target->z + actor->target->height / 2;
	fixed16_t aim = mid;
	// Prefers a height 128 units above the target's middle, then level with it, then 128 below,
	// taking the first with a clear view. With none, it aims for the middle.
	for (const fixed16_t lift : {128 * FRACUNIT, 0, -128 * FRACUNIT})
		if (SeesFrom(actor, mid + lift))
		{
			aim = mid + lift;
			break;
		}
	const fixed16_t off = actor->z + actor->height / 2 - aim;
	const fixed16_t limit = Scaled(actor->info->speed, FRACUNIT);
	// Brakes when the remaining height is less than 16 calls of travel, else accelerates by an
	// eighth of a unit. At 2 units per call, 30 units away slows it to 1.875, while 40 away still
	// speeds it up to the limit.
	if (static_cast<int64_t>(std::abs(off)) < 16 * static_cast<int64_t>(std::abs(actor->momz)))
		actor->momz -= actor->momz / 16;
	else
		actor->momz = std::clamp(actor->momz + (off < 0 ? 8192 : -8192), -limit, limit);
	if (std::abs(off) < 128 * FRACUNIT && std::abs(actor->momz) < FRACUNIT && P_CheckSight(actor, actor->target))
	{
		P_ActionSetState("A_VultureHover", actor, actor->info->missilestate);
		if (!P_ActionLive(actor))
			return;
		// Cleared after the state change, so momentum set by the new state's action is dropped
		// too. Zeroing extravalue1 gives A_VultureFly a fresh speed memory, so its crash test
		// cannot fire on an old value.
		Stop(actor);
		actor->extravalue1 = 0;
	}
}

void A_VultureBlast(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(VultureBlast)
	P_ActionPlaySound("A_VultureBlast", actor, actor->info->attacksound);
	const binangle_t side = actor->angle + ANGLE_90;
	const fixed16_t mid = actor->z + actor->height / 2;
	for (int32_t k = 0; k < 8 && P_ActionLive(actor); k++)
	{
		const binangle_t a = static_cast<binangle_t>(k) * ANGLE_45;
		// Places the eight particles on an upright circle facing along the flight: the cosine goes
		// sideways and the sine goes up. Step 2 lies 48 units straight above the middle.
		const fixed16_t across = P_ActionCos(a), up = P_ActionSin(a);
		const fixed16_t dx = FixedMul(across, P_ActionCos(side)), dy = FixedMul(across, P_ActionSin(side));
		mobj_t *p = P_SpawnMobj(actor->x + 48 * dx, actor->y + 48 * dy, mid + 48 * up, MT_PARTICLE);
		if (!p)
			continue;
		// Shrinking from 4 to 1 at 7489 per tic takes 27 tics, so the final size is reached before
		// the fuse of 35 ends.
		ScaledParticle(p, 4 * FRACUNIT, FRACUNIT, 7489, 35);
		p->momx = 3 * dx;
		p->momy = 3 * dy;
		p->momz = 6 * up;
	}
}

// Homes in by adding 2 units of momentum per call toward the target, raised while it is far off or
// badly aligned. It leaves the flight when it has overshot for too long, crashed, or lost its
// target.
void A_VultureFly(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(VultureFly)
	mobj_t *target = actor->target;
	if (!P_ActionLive(target))
	{
		P_ActionSetState("A_VultureFly", actor, actor->info->spawnstate);
		return;
	}
	if (leveltime % 4 == 0)
		P_ActionPlaySound("A_VultureFly", actor, actor->info->activesound);
	// The wrapped difference read as signed gives the shorter turn: from 350 to 10 degrees it is
	// 20, not -340. The absolute value is taken in 64 bits because the lowest 32-bit number has no
	// positive twin.
	const int32_t d = static_cast<int32_t>(R_PointToAngle2(actor->x, actor->y, target->x, target->y) - actor->angle);
	const fixed16_t dist = P_ActionFlatDistance(actor, target);
	fixed16_t dz = target->z - actor->z;
	const int64_t turn = std::abs(static_cast<int64_t>(d));
	bool wanted = false;
	fixed16_t want = 0;
	if (turn <= static_cast<int64_t>(ANGLE_45))
	{
		actor->reactiontime = actor->info->reactiontime;
		// Far off and well aligned, it aims above the floor under the target: 800 units away gives
		// 100 units of height.
		if (dist > 768 * FRACUNIT)
			wanted = true, want = target->floorz + std::min(dist / 8, 128 * FRACUNIT) - actor->z;
	}
	else
	{
		actor->reactiontime--;
		wanted = true;
		want = target->floorz +
			(turn > static_cast<int64_t>(ANGLE_90) ? 232 * FRACUNIT : std::min(dist / 2, 192 * FRACUNIT)) - actor->z;
	}
	// The wanted height can only raise the aim; a target that is higher still keeps its own.
	if (wanted && want > dz)
		dz = want;
	VultureHoverParticle(actor);
	if (!P_ActionLive(actor))
		return;
	const auto jitter = [] { return P_RandomFixed(kEnemyStream) - FRACUNIT / 2; };
	const fixed16_t jx = jitter(), jy = jitter(), jz = jitter();
	mobj_t *trail = P_SpawnMobj(actor->x + jx, actor->y + jy, actor->z + actor->height / 2 + jz, MT_PARTICLE);
	if (trail)
		ScaledParticle(trail, 2 * FRACUNIT, 21845, 1638, 70);
	if (!P_ActionLive(actor) || !P_ActionLive(target))
		return;
	const fixed16_t dx = target->x - actor->x, dy = target->y - actor->y;
	const fixed16_t length = Hypot3(dx, dy, dz);
	if (length)
	{
		actor->momx += 2 * FixedDiv(dx, length);
		actor->momy += 2 * FixedDiv(dy, length);
		actor->momz += 2 * FixedDiv(dz, length);
	}
	const fixed16_t speed = Hypot3(actor->momx, actor->momy, actor->momz);
	if (speed > 0x90000 && actor->reactiontime == 0)
	{
		P_ActionSetState("A_VultureFly", actor, actor->info->seestate);
		return;
	}
	// A loss of more than 15 units of speed since the last call counts as a crash: 18 before and 2
	// now make 16. The stored speed must therefore be updated only after this test.
	if (actor->extravalue1 - speed > 15 * FRACUNIT)
	{
		actor->flags &= ~MF_NOGRAVITY;
		P_ActionSetState("A_VultureFly", actor, actor->info->painstate);
		if (!P_ActionLive(actor))
			return;
		// The old sounds are stopped before painsound starts; the other order would cut it off.
		P_ActionStopSounds(actor);
		P_ActionPlaySound("A_VultureFly", actor, actor->info->painsound);
		return;
	}
	actor->extravalue1 = speed;
	if (speed > 18 * FRACUNIT)
	{
		actor->momx = FixedMul(FixedDiv(actor->momx, speed), 18 * FRACUNIT);
		actor->momy = FixedMul(FixedDiv(actor->momy, speed), 18 * FRACUNIT);
		actor->momz = FixedMul(FixedDiv(actor->momz, speed), 18 * FRACUNIT);
	}
	actor->angle = R_PointToAngle2(0, 0, actor->momx, actor->momy);
}

// Hovers and dashes while health is above 1 or a fuse runs, and otherwise hops along the ground.
// Here reactiontime times the dashes, threshold marks one under way, and locvar1 and locvar2 give
// the last-health shot and the hop strength.
void A_CrawlaCommanderThink(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CrawlaCommanderThink)
	const bool hovers = actor->health > 1 || actor->fuse;
	const fixed16_t floor = FloorReference(actor);
	// With the fuse at 0 this knockback starts once; the 17 set here keeps the branch shut and
	// also keeps the flag from being cleared just below.
	if (actor->fuse == 0 && (actor->flags2 & MF2_FRET))
	{
		P_ActionPlaySound("A_CrawlaCommanderThink", actor, actor->info->painsound);
		actor->fuse = 17;
		actor->momz = 0;
		P_InstaThrust(actor, actor->angle + ANGLE_180, 5 * FRACUNIT);
	}
	if (actor->reactiontime >= 1)
		actor->reactiontime--;
	if (actor->fuse < 2)
	{
		actor->fuse = 0;
		actor->flags2 &= ~MF2_FRET;
	}
	if (hovers)
	{
		const fixed16_t above = actor->z - floor;
		actor->momz += above < 16 * FRACUNIT ? actor->scale
			: above < 32 * FRACUNIT          ? actor->scale / 2
											 : FixedMul(16, actor->scale);
	}
	if (!P_ActionLive(actor->target))
	{
		const int32_t spawn = actor->info->spawnstate;
		// Being in spawnstate already is no reason to enter it again, which would restart it. The
		// range test must precede the indexing.
		if (!P_LookForPlayers(actor, true, false, 0) && P_ActionLive(actor) &&
			!(spawn >= 0 && spawn < NUMSTATES && actor->state == &states[spawn]))
			P_ActionSetState("A_CrawlaCommanderThink", actor, spawn);
		return;
	}
	mobj_t *target = actor->target;
	if (locvar1 && actor->health < 2 && P_RandomFixed(kEnemyStream) < 512 &&
		P_ActionType("A_CrawlaCommanderThink", locvar1))
		P_SpawnMissile(actor, target, locvar1);
	if (!P_ActionFaceTarget(actor))
		return;
	target = actor->target;
	const fixed16_t dist = P_ActionFlatDistance(actor, target);
	if (actor->threshold && dist > 256 * FRACUNIT)
		actor->momx = actor->momy = 0;
	if (actor->reactiontime > 0 && actor->reactiontime <= 70)
	{
		if (dist >= target->radius - FRACUNIT)
		{
			actor->threshold = 0;
			const int32_t a = P_RandomByte(kEnemyStream), b = P_RandomByte(kEnemyStream);
			actor->angle += static_cast<binangle_t>((a - b) * 1024);
			if (hovers)
			{
				P_Thrust(actor, actor->angle, 2 * actor->scale);
				const fixed16_t speed = FixedHypot(actor->momx, actor->momy);
				const fixed16_t most = 20 * actor->scale;
				if (speed > most)
				{
					// Halves the excess over the limit instead of cutting it off: at scale 1 a
					// speed of 30 against a limit of 20 becomes 25.
					const fixed16_t slowed = (most + speed) / 2;
					actor->momx = FixedMul(FixedDiv(actor->momx, speed), slowed);
					actor->momy = FixedMul(FixedDiv(actor->momy, speed), slowed);
				}
			}
		}
	}
	else if (actor->reactiontime == 0)
	{
		if (hovers && !(actor->flags2 & MF2_FRET) && dist <= 512 * FRACUNIT)
		{
			if (!P_ActionFaceTarget(actor))
				return;
			P_InstaThrust(actor, actor->angle, 40 * FRACUNIT);
			actor->threshold = 1;
			P_ActionPlaySound("A_CrawlaCommanderThink", actor, actor->info->attacksound);
		}
		// Waits 105 to 168 calls for the next dash. Above 70 neither branch runs, which leaves a
		// dash undisturbed before the wandering resumes.
		actor->reactiontime = 105 + P_RandomByte(kEnemyStream) / 4;
	}
	if (actor->health == 1)
		P_Thrust(actor, actor->angle, 1);
	if (!hovers && actor->z <= actor->floorz && P_ActionLive(actor->target))
	{
		target = actor->target;
		P_ActionPlaySound("A_CrawlaCommanderThink", actor, actor->info->activesound);
		// The hop rises by locvar2 at the actor's scale. A strength of 12 units moves it forward
		// by 8 when the target is over 256 units away, but only by 1.5 when nearer.
		const fixed16_t hop = FixedMul(locvar2, actor->scale);
		if (P_ActionFlatDistance(actor, target) > 256 * FRACUNIT)
		{
			const binangle_t toward = R_PointToAngle2(actor->x, actor->y, target->x, target->y);
			const binangle_t turn = P_RandomByte(kEnemyStream);
			actor->angle = P_RandomFixed(kEnemyStream) < 32768 ? toward - turn : toward + turn;
			P_Thrust(actor, actor->angle, FixedDiv(hop, 3 * FRACUNIT / 2));
			actor->momz = hop;
		}
		else
		{
			actor->momz = hop;
			actor->angle = R_PointToAngle2(actor->x, actor->y, target->x, target->y);
			P_Thrust(actor, actor->angle, FixedMul(locvar2 / 8, actor->scale));
		}
	}
	const sector_t *ahead = R_PointInSubsector(actor->x + actor->momx, actor->y + actor->momy)->sector;
	const fixed16_t step = ahead->floorheight - actor->z;
	// Lifts it over a step ahead by a quarter of its height, so 64 units add 16; steps of 128 or
	// more are treated as walls.
	if (step > 0 && step < 128 * FRACUNIT)
		actor->momz += step / 4;
}
