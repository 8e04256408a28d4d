// Boss parts and boss kinds built from definition files: the riding shield,
// decoys on a waypoint path, chained shock sparks, the jumping and
// bomb-raining boss with its ballistic solver, the brawler with its aimed,
// lobbed and scattered shots, and the summoner that sets its victims alight.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/console.h"
#include "info/info.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "net/d_netxcmd.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sight.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"
#include "world/taglist.h"

namespace
{
constexpr randclass_t kBossStream = 0;
// The decoys and their boss use this as a height offset in movefactor: added to a waypoint's z, it
// puts the goal 512 units below that waypoint.
constexpr fixed16_t kDummyDepth = -512 * FRACUNIT;
constexpr int32_t kDefaultScatter = 8;

// Narrows a 64-bit result by pinning it at the nearest 32-bit limit, so an oversized product or
// sum keeps its sign instead of wrapping.
fixed16_t Saturate(int64_t value)
{
	return static_cast<fixed16_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Returns the upper half as a signed number, so 0xFFFF0005 yields -1. Callers that test for a
// value above zero therefore treat 0x8000 and up as negative.
int32_t High(int32_t arg)
{
	return static_cast<int16_t>(static_cast<uint32_t>(arg) >> 16);
}

int32_t LowUnsigned(int32_t arg)
{
	return static_cast<int32_t>(static_cast<uint32_t>(arg) & 0xFFFF);
}

// The info's damage field serves as the pinch threshold here: health equal to it already counts as
// pinched.
bool Pinched(const mobj_t *mo)
{
	return mo->health <= mo->info->damage;
}

// Gravity for ballistic shots: the level's, the sector's factor, the map's scale.
fixed16_t ShotGravity(const mobj_t *mo)
{
	const fixed16_t factor = mo->subsector ? P_GetSectorGravityFactor(mo->subsector->sector) : FRACUNIT;
	return FixedMul(FixedMul(gravity, factor), mapobjectscale);
}

void ReactionDelay(mobj_t *actor)
{
	// Actors flagged MF_BOSS keep their present reactiontime, so this delay holds back ordinary
	// enemies alone.
	if (!(actor->flags & MF_BOSS))
		actor->reactiontime = actor->info->reactiontime * 70;
}

// Sets the momentum from a ballistic solution along the facing.
void Launch(mobj_t *mo, binangle_t facing, fixed16_t speed, binangle_t climb)
{
	const fixed16_t level = FixedMul(speed, P_ActionCos(climb));
	mo->momx = FixedMul(level, P_ActionCos(facing));
	mo->momy = FixedMul(level, P_ActionSin(facing));
	mo->momz = FixedMul(speed, P_ActionSin(climb));
}

// The live waypoints of the boss's decoys.
std::vector<mobj_t *> LiveWaypoints()
{
	std::vector<mobj_t *> found;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		// The function pointer is what identifies a thinker as a map object, so this test has to
		// come before the cast below.
		if (th->function != P_MobjThinker)
			continue;
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		if (mo->type == MT_BOSS3WAYPOINT && !P_MobjWasRemoved(mo) && mo->spawnpoint)
			found.push_back(mo);
	}
	return found;
}

// The first map thing of the tag whose live waypoint carries the number; the
// map things' records are matched against the live objects, never read through.
mobj_t *FindWaypoint(mtag_t tag, int32_t number)
{
	// The live list is gathered once, then scanned for each tagged map thing. When several
	// waypoints share a number, the tag's iteration order decides which one wins.
	const std::vector<mobj_t *> live = LiveWaypoints();
	for (std::size_t n = 0;; n++)
	{
		const int32_t i = Tag_Iterate_Things(tag, n);
		if (i < 0)
			return nullptr;
		for (mobj_t *mo : live)
			if (mo->spawnpoint == &mapthings[i] && mo->args[0] == number)
				return mo;
	}
}

// Whether the player's object is a victim of an every-player summons.
bool Victim(int32_t i)
{
	return playeringame[i] && !players[i].spectator && P_ActionLive(players[i].mo) && players[i].mo->health > 0;
}

// The summoner's target alone, or every living player in the game.
std::vector<mobj_t *> Victims(mobj_t *actor, bool everyone)
{
	// The list is a snapshot. Dealing with one victim can remove another or the summoner, so
	// callers test both again on each turn. The lone target is added unchecked, and both callers
	// verify it beforehand.
	std::vector<mobj_t *> victims;
	if (!everyone)
		victims.push_back(actor->target);
	for (int32_t i = 0; everyone && i < MAXPLAYERS; i++)
		if (Victim(i))
			victims.push_back(players[i].mo);
	return victims;
}

// The links set here are what A_VileFire works from: the fire's target is the summoner and its
// tracer is the victim.
mobj_t *SummonFire(mobj_t *actor, mobj_t *victim, int32_t type)
{
	const bool flip = P_ActionFlipped(victim);
	const fixed16_t z = flip ? victim->z + victim->height - mobjinfo[type].height : victim->z;
	mobj_t *fire = P_SpawnMobj(victim->x, victim->y, z, static_cast<mobjtype_t>(type));
	if (!fire)
		return nullptr;
	if (flip)
	{
		fire->eflags |= MFE_VERTICALFLIP;
		fire->flags2 |= MF2_OBJECTFLIP;
	}
	fire->destscale = victim->scale;
	P_SetScale(fire, victim->scale);
	P_SetTarget2(&fire->target, actor);
	P_SetTarget2(&fire->tracer, victim);
	return fire;
}

// The point 24 units (times scale) in front of the victim toward the summoner.
void FrontOf(const mobj_t *victim, const mobj_t *summoner, fixed16_t scale, fixed16_t *x, fixed16_t *y)
{
	const binangle_t toward = R_PointToAngle2(victim->x, victim->y, summoner->x, summoner->y);
	const fixed16_t reach = FixedMul(24 * FRACUNIT, scale);
	*x = victim->x + FixedMul(reach, P_ActionCos(toward));
	*y = victim->y + FixedMul(reach, P_ActionSin(toward));
}
} // namespace

// Finds the slowest launch that reaches a point d away and h higher under gravity g. The squared
// speed is g times (h plus the straight-line distance), and the climb's tangent is that square
// over g times d. With g at 1 unit, d at 256 and h at 0, the square is 256, the speed 16 and the
// climb 45 degrees. On false, neither output is written.
bool P_SolveBallistic(fixed16_t d, fixed16_t h, fixed16_t g, fixed16_t *speed, binangle_t *climb)
{
	const int64_t du = d >> FRACBITS, hu = h >> FRACBITS;
	// The squares are of whole units but are read as fixed point, which makes the root 256 times
	// too small; the shift by 8 on the next line restores it. For du 256 and hu 0, the sum 65536
	// reads as 1.0, its root is 1.0, and the shift gives 256 units.
	const fixed16_t root = FixedSqrt(Saturate(du * du + hu * hu));
	const fixed16_t dist = Saturate(static_cast<int64_t>(root) << 8);
	const fixed16_t a = FixedMul(g, Saturate(static_cast<int64_t>(h) + dist));
	const fixed16_t b = FixedMul(g, Saturate(static_cast<int64_t>(h) - dist));
	fixed16_t r;
	// A square root needs a non-negative argument. Normally h lies between -dist and dist, so the
	// two products differ in sign and the larger is the usable one; if both qualify, the smaller
	// gives the slower shot.
	if (a >= 0 && b >= 0)
		r = std::min(a, b);
	else if (a >= 0 || b >= 0)
		r = std::max(a, b);
	else
		return false;
	*speed = FixedSqrt(r);
	*climb = tantoangle[SlopeDiv(static_cast<uint32_t>(r), static_cast<uint32_t>(FixedMul(g, d)))];
	return true;
}

// Holds the shield just ahead of its owner, copying angle, scale and floor and ceiling heights,
// and passes its own horizontal movement on to a player it touches. It disappears with its owner
// or once the owner's health is zero.
void A_BlzShield(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(BlzShield)
	mobj_t *owner = actor->target;
	if (!P_ActionLive(owner) || owner->health == 0)
	{
		P_RemoveMobj(actor);
		return;
	}
	actor->angle = owner->angle;
	P_SetScale(actor, owner->scale);
	actor->destscale = owner->destscale;
	actor->floorz = owner->floorz;
	actor->ceilingz = owner->ceilingz;
	if (P_ActionFlipped(owner))
	{
		actor->z = owner->z + owner->height - actor->height;
		actor->eflags |= MFE_VERTICALFLIP;
	}
	else
		actor->z = owner->z;
	const fixed16_t x = owner->x + P_ReturnThrustX(owner, owner->angle, actor->scale);
	const fixed16_t y = owner->y + P_ReturnThrustY(owner, owner->angle, actor->scale);
	if (x == actor->x && y == actor->y)
		return;
	const fixed16_t dx = x - actor->x, dy = y - actor->y;
	// The links depend on the position, so the shield is unlinked while its old coordinates still
	// stand and linked again after both have changed.
	P_UnsetThingPosition(actor);
	actor->x = x;
	actor->y = y;
	P_SetThingPosition(actor);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i] || players[i].spectator || !P_ActionLive(players[i].mo))
			continue;
		mobj_t *mo = players[i].mo;
		const fixed16_t reach = mo->radius + actor->radius;
		if (mo->z > actor->z + actor->height || actor->z > mo->z + mo->height || std::abs(mo->x - actor->x) >= reach ||
			std::abs(mo->y - actor->y) >= reach)
			continue;
		// The player's bearing relative to the shield's facing. Anything strictly between 90 and
		// 270 degrees is behind it and is not pushed.
		const binangle_t side = R_PointToAngle2(actor->x, actor->y, mo->x, mo->y) - actor->angle;
		if (side > ANGLE_90 && side < ANGLE_270)
			continue;
		// The player gains exactly the distance the shield just covered: a step of 8 units east
		// adds 8 to momx. The return below limits this to the first matching player in slot order.
		mo->momx += dx;
		mo->momy += dy;
		return;
	}
}

void A_Boss3TakeDamage(mobj_t *actor)
{
	// The decoys read this count from the boss in A_Boss3Path: nonzero sends them along their
	// path, zero makes surfaced ones sink again.
	YRVO_ACTION_ENTRY(Boss3TakeDamage)
	actor->movecount = locvar1;
	actor->movefactor = kDummyDepth;
}

// Runs a decoy through its life in steps. It snaps below its waypoint, rises to it, holds there
// while the boss's movecount stays set, then sinks and is removed. In movecount, bit 1 mirrors the
// boss and bit 2 marks a surfaced decoy; MF2_STRONGBOX means the waypoint is held in target, and
// MF2_AMBUSH that the rise has been ordered.
void A_Boss3Path(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss3Path)
	mobj_t *boss = actor->tracer;
	// Zeroing the whole count also drops bit 2, which releases a surfaced decoy from the holding
	// branch below and lets it sink.
	if (P_ActionLive(boss) && boss->health > 0 && boss->movecount)
		actor->movecount |= 1;
	else
		actor->movecount = 0;
	if (actor->movecount & 2)
	{
		actor->momx = actor->momy = actor->momz = 0;
		if (P_ActionLive(boss))
			P_SetTarget2(&actor->target, boss->target);
		A_FaceTarget(actor);
		// The decoy fires in step with the boss by entering its own missile state while the boss
		// is in the first state of its attack. The range test guards the index into states.
		if (P_ActionLive(actor) && P_ActionLive(boss) && boss->info->missilestate > 0 &&
			boss->info->missilestate < NUMSTATES && boss->state == &states[boss->info->missilestate])
			P_ActionSetState("A_Boss3Path", actor, actor->info->missilestate);
		return;
	}
	if (actor->threshold < 0)
		return;
	mobj_t *point = nullptr;
	if (!(actor->flags2 & MF2_STRONGBOX))
	{
		point = FindWaypoint(static_cast<mtag_t>(LowUnsigned(actor->cusval)), actor->threshold);
		if (!point)
		{
			CONS_Debug(DBG_GAMELOGIC, "Error: Boss 3 Dummy was unable to find specified waypoint: %d, %d\n",
				actor->threshold, actor->cusval);
			return;
		}
		P_SetTarget2(&actor->target, point);
	}
	else
		point = P_ActionLive(actor->target) && actor->target->type == MT_BOSS3WAYPOINT ? actor->target : nullptr;
	if (!point)
		return;
	fixed16_t speed = actor->info->speed;
	if (P_ActionLive(boss) && (boss->movedir || Pinched(boss)))
		speed = Saturate(2 * static_cast<int64_t>(speed));
	const fixed16_t goalz = point->z + actor->movefactor;
	fixed16_t dist = 0;
	// Until the decoy is exactly over the waypoint, dist stays 0, so it falls through and snaps
	// there at once. Only the vertical part of the trip is travelled at speed.
	if (actor->x == point->x && actor->y == point->y)
	{
		actor->momx = actor->momy = 0;
		const fixed16_t dz = goalz - actor->z;
		// The floor of 1 prevents a division by zero when the decoy is already at the goal.
		// Otherwise dz over dist is plus or minus one, giving momz the full speed with the right
		// sign.
		dist = std::max<fixed16_t>(1, std::abs(dz));
		actor->momz = FixedMul(FixedDiv(dz, dist), speed);
	}
	if (dist > speed)
		return;
	P_UnsetThingPosition(actor);
	actor->x = point->x;
	actor->y = point->y;
	actor->z = goalz;
	P_SetThingPosition(actor);
	actor->momx = actor->momy = actor->momz = 0;
	// A zero offset means the decoy has come up to the waypoint itself. The offset is set back to
	// the depth now, so that the next leg, once the boss's count clears, leads down.
	if (actor->movefactor == 0)
	{
		actor->movecount |= 2;
		actor->movefactor = kDummyDepth;
		actor->flags2 &= ~MF2_STRONGBOX;
		return;
	}
	// Arrivals at depth are told apart by the flags: the first stores the waypoint, the second
	// orders the rise. After surfacing, MF2_STRONGBOX is clear but MF2_AMBUSH stays, so the next
	// two arrivals store the waypoint and then remove the decoy.
	if (!(actor->flags2 & MF2_STRONGBOX))
	{
		actor->flags2 |= MF2_STRONGBOX;
		actor->movefactor = kDummyDepth;
	}
	else if (!(actor->flags2 & MF2_AMBUSH))
	{
		actor->flags2 |= MF2_AMBUSH;
		actor->movefactor = 0;
	}
	else
		P_RemoveMobj(actor);
}

// Keeps a line of sparks closed as it spreads. Each spark looks at its hnext neighbour and, once
// the gap exceeds two radii, inserts a new one at the midpoint with averaged momentum.
void A_Boss3ShockThink(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss3ShockThink)
	if (actor->momx || actor->momy)
		actor->angle = R_PointToAngle2(0, 0, actor->momx, actor->momy) + ANGLE_90;
	mobj_t *next = actor->hnext;
	if (!P_ActionLive(next))
		return;
	// Neighbours whose momenta differ by more than 12 scaled units are flying apart, so the link
	// is cut rather than filled with ever more sparks.
	if (FixedHypot(next->momx - actor->momx, next->momy - actor->momy) > FixedMul(12 * FRACUNIT, actor->scale))
	{
		P_SetTarget2(&actor->hnext, static_cast<mobj_t *>(nullptr));
		return;
	}
	if (P_ActionFlatDistance(actor, next) <= 2 * actor->radius)
		return;
	// Each coordinate is halved before adding, since the sum of two large map coordinates could
	// overflow 32 bits.
	mobj_t *spark = P_SpawnMobj(actor->x / 2 + next->x / 2, actor->y / 2 + next->y / 2, actor->z / 2 + next->z / 2,
		static_cast<mobjtype_t>(actor->type));
	if (!spark || !P_ActionLive(actor) || !P_ActionLive(next))
		return;
	spark->momx = actor->momx / 2 + next->momx / 2;
	spark->momy = actor->momy / 2 + next->momy / 2;
	spark->momz = actor->momz / 2 + next->momz / 2;
	spark->angle = actor->angle / 2 + next->angle / 2;
	P_SetTarget2(&spark->target, actor->target);
	spark->fuse = actor->fuse;
	P_SetScale(spark, actor->scale);
	spark->destscale = actor->destscale;
	spark->scalespeed = actor->scalespeed;
	P_SetTarget2(&spark->hnext, next);
	P_SetTarget2(&actor->hnext, spark);
}

void A_Boss5Jump(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss5Jump)
	mobj_t *tracer = actor->tracer;
	if (!P_ActionLive(tracer))
		return;
	fixed16_t speed = 0;
	binangle_t climb = 0;
	if (!P_SolveBallistic(P_ActionFlatDistance(actor, tracer), tracer->z - actor->z, ShotGravity(actor), &speed,
			&climb))
		return;
	A_FaceTracer(actor);
	if (!P_ActionLive(actor))
		return;
	// A minimal nudge off the floor, or off the ceiling under reversed gravity, so the actor no
	// longer counts as touching it when the jump begins.
	actor->z += P_MobjFlip(actor);
	Launch(actor, actor->angle, speed, climb);
}

void A_Boss5ExtraRepeat(mobj_t *actor)
{
	// A count still running is kept; only MF2_FRET forces a new draw before it is used up.
	YRVO_ACTION_ENTRY(Boss5ExtraRepeat)
	if (actor->extravalue2 > 0 && !(actor->flags2 & MF2_FRET))
		return;
	const int64_t spawn = actor->info->spawnhealth, pinch = actor->info->damage, health = actor->health;
	int64_t n = locvar1;
	// Scales the count by damage taken, from 0 at full health to var1 at the pinch. With var1 10,
	// spawn health 8, pinch 3 and health 4, n is 10 * 4 / 5 = 8, and the draw below gives 5 to 8.
	// At or below the pinch, n stays var1 and var2 is added.
	if (spawn - pinch > 0 && health - pinch > 0)
		n = n * (spawn - health) / (spawn - pinch);
	n = std::clamp<int64_t>(n, INT32_MIN / 4, INT32_MAX / 4);
	int64_t extra = n < 3 ? n + 1
						  : n / 2 + P_RandomKey(kBossStream, static_cast<int32_t>(std::max<int64_t>(1, n / 2))) + 1;
	if (health - pinch <= 0)
		extra += locvar2;
	actor->extravalue2 = static_cast<int32_t>(std::clamp<int64_t>(extra, INT32_MIN, INT32_MAX));
}

void A_Boss5Calm(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss5Calm)
	actor->flags |= MF_SHOOTABLE;
	actor->flags2 &= ~MF2_FRET;
}

namespace
{
void CheckOnGround(mobj_t *actor, int32_t landed, int32_t alternative)
{
	const bool grounded = P_ActionFlipped(actor) ? actor->z + actor->height >= actor->ceilingz
												 : actor->z <= actor->floorz;
	if (grounded)
	{
		// The alternative state is for a dead actor or one exactly at its pinch health.
		// A_Boss5MakeItRain sets MF2_STRONGBOX, after which the pinch case no longer applies.
		const bool other = alternative &&
			(actor->health == 0 || (actor->health == actor->info->damage && !(actor->flags2 & MF2_STRONGBOX)));
		P_ActionSetState("A_Boss5CheckOnGround", actor, other ? alternative : landed);
	}
	// Near its tracer the actor loses a fifth of its horizontal momentum on each call, 10 becoming
	// 8, so that it doesn't overshoot. The state change above may have removed it, hence the fresh
	// test.
	if (P_ActionLive(actor) && P_ActionLive(actor->tracer) &&
		P_ActionFlatDistance(actor, actor->tracer) < 2 * actor->radius)
	{
		actor->momx = actor->momx * 4 / 5;
		actor->momy = actor->momy * 4 / 5;
	}
}
} // namespace

void A_Boss5CheckOnGround(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss5CheckOnGround)
	CheckOnGround(actor, locvar1, locvar2);
}

void A_Boss5CheckFalling(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss5CheckFalling)
	if (actor->health && actor->extravalue2 >= 2)
	{
		// An action takes its arguments from these globals, so they are set just before the call.
		// A zero var2 rules out the alternative state while repeats remain.
		var1 = locvar1;
		var2 = 0;
		A_Boss5CheckOnGround(actor);
		return;
	}
	if (P_MobjFlip(actor) * actor->momz <= 0)
		P_ActionSetState("A_Boss5CheckFalling", actor, locvar2);
}

void A_Boss5PinchShot(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss5PinchShot)
	if (!Pinched(actor) || !P_ActionType("A_Boss5PinchShot", locvar1))
		return;
	const fixed16_t lift = FixedMul(Saturate((static_cast<int64_t>(locvar2) + 48) * FRACUNIT), actor->scale);
	const fixed16_t z = P_ActionFlipped(actor) ? actor->z + actor->height - lift : actor->z + lift;
	// Start and destination are the same point, so the missile gets no useful aim; its momentum is
	// replaced below with half its speed, straight away from the floor or ceiling.
	mobj_t *missile = P_SpawnPointMissile(actor, actor->x, actor->y, z, locvar1, actor->x, actor->y, z);
	if (!missile)
		return;
	missile->momx = missile->momy = 0;
	missile->momz = P_MobjFlip(actor) * (mobjinfo[locvar1].speed / 2);
}

void A_Boss5MakeItRain(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss5MakeItRain)
	actor->flags2 |= MF2_STRONGBOX;
	// Packs the launch height into the upper half and 90 into the lower. The shift is done
	// unsigned because var2 + 48 may be negative; a var2 of -48 gives height 0.
	const int32_t lifted = static_cast<int32_t>((static_cast<uint32_t>(locvar2 + 48) << 16) | 90u);
	var1 = locvar1;
	var2 = lifted;
	A_TrapShot(actor);
	const int32_t steep = locvar2 == -48 ? 85 : 80;
	// Eight turns of 45 degrees make a full circle, so an actor that survives the volley ends up
	// facing its original way.
	for (int32_t i = 0; i < 8 && P_ActionLive(actor); i++)
	{
		actor->angle += ANGLE_45;
		var1 = locvar1;
		var2 = i % 2 == 0 ? steep : 80;
		A_TrapShot(actor);
	}
	// With the count at zero, the next A_Boss5ExtraRepeat draws a new one even without MF2_FRET.
	if (P_ActionLive(actor))
		actor->extravalue2 = 0;
}

void A_BrakChase(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(BrakChase)
	const mobjinfo_t &info = *actor->info;
	// Shortens the current state as health falls, with var1 as the lower end. With 10 tics, var1 2
	// and half health, it is 2 + 8 / 2 = 6. The result stays at 1 or more.
	if (actor->tics >= 2 && locvar1 < actor->tics && info.spawnhealth > 0)
	{
		const int64_t low = std::max(locvar1, 0);
		actor->tics = static_cast<int32_t>(
			std::max<int64_t>(1, low + (actor->tics - low) * actor->health / info.spawnhealth));
	}
	if (actor->reactiontime)
		actor->reactiontime--;
	actor->threshold = P_ActionLive(actor->target) ? actor->threshold - 1 : 0;
	if (actor->threshold < 0)
		actor->threshold = 0;
	P_FaceMoveDirection(actor);
	if (!P_ActionShootableTarget(actor))
	{
		if (!P_LookForPlayers(actor, true, false, 0) && P_ActionLive(actor))
			P_ActionSetStateNF("A_BrakChase", actor, info.spawnstate);
		return;
	}
	if (actor->flags2 & MF2_JUSTATTACKED)
	{
		actor->flags2 &= ~MF2_JUSTATTACKED;
		P_NewChaseDir(actor);
		return;
	}
	if (actor->movecount == 0 && P_CheckMissileRange(actor))
	{
		// The threshold is drawn between a quarter and three quarters of the spawn health. Above
		// that range the melee state is never chosen, at or below its lower end it is certain, and
		// in between it grows likelier with damage.
		if (info.meleestate &&
			actor->health <= P_RandomRange(kBossStream, info.spawnhealth / 4, 3 * info.spawnhealth / 4))
		{
			P_ActionPlaySound("A_BrakChase", actor, info.attacksound);
			P_ActionSetState("A_BrakChase", actor, info.meleestate);
			if (P_ActionLive(actor))
				actor->flags2 |= MF2_JUSTATTACKED;
			return;
		}
		if (info.missilestate)
		{
			P_ActionSetState("A_BrakChase", actor, info.missilestate);
			if (P_ActionLive(actor))
				actor->flags2 |= MF2_JUSTATTACKED;
			return;
		}
	}
	if (!P_ActionLive(actor) || !P_ActionLive(actor->target))
		return;
	if (multiplayer && !actor->threshold && (actor->target->health <= 0 || !P_CheckSight(actor, actor->target)) &&
		P_LookForPlayers(actor, true, false, 0))
		return;
	if (!P_ActionLive(actor))
		return;
	// The step itself can remove the actor, so it is tested again before a new direction is
	// chosen.
	if (--actor->movecount < 0 || !P_Move(actor, info.speed))
	{
		if (!P_ActionLive(actor))
			return;
		P_NewChaseDir(actor);
	}
	if (!P_ActionLive(actor))
		return;
	P_ActionPlaySound("A_BrakChase", actor, locvar2);
	// Passes for 768 of 65536 possible draws, about 1.2 percent of calls.
	if (info.activesound && P_RandomFixed(kBossStream) <= 767)
		P_ActionPlaySound("A_BrakChase", actor, info.activesound);
}

void A_BrakFireShot(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(BrakFireShot)
	if (!P_ActionLive(actor->target) || !P_ActionType("A_BrakFireShot", locvar1) || !P_ActionFaceTarget(actor))
		return;
	const fixed16_t ahead = FixedMul(64 * FRACUNIT, actor->scale), right = FixedMul(32 * FRACUNIT, actor->scale);
	const binangle_t side = actor->angle - ANGLE_90;
	const fixed16_t x = actor->x + P_ReturnThrustX(actor, actor->angle, ahead) + P_ReturnThrustX(actor, side, right);
	const fixed16_t y = actor->y + P_ReturnThrustY(actor, actor->angle, ahead) + P_ReturnThrustY(actor, side, right);
	const fixed16_t lift = FixedMul(144 * FRACUNIT, actor->scale);
	const fixed16_t z = P_ActionFlipped(actor) ? actor->z + actor->height - lift : actor->z + lift;
	P_SpawnXYZMissile(actor, actor->target, locvar1, x, y, z);
	if (P_ActionLive(actor))
		ReactionDelay(actor);
}

void A_BrakLobShot(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(BrakLobShot)
	mobj_t *target = actor->target;
	if (!P_ActionLive(target))
		return;
	const int32_t type = locvar1 >= 1 && locvar1 < NUMMOBJTYPES ? locvar1 : MT_CANNONBALL;
	const fixed16_t launch = FixedMul(static_cast<int16_t>(locvar2 & 0xFFFF) * FRACUNIT, actor->scale);
	fixed16_t d, aimz;
	// With a nonzero upper half the arc is solved for the target itself; otherwise for the floor a
	// third of the way there, where the shot comes down first.
	if (High(locvar2))
	{
		d = P_ActionFlatDistance(actor, target);
		aimz = target->z;
	}
	else
	{
		d = P_ActionFlatDistance(actor, target) / 3;
		const fixed16_t x = actor->x + FixedMul(d, P_ActionCos(actor->angle));
		const fixed16_t y = actor->y + FixedMul(d, P_ActionSin(actor->angle));
		aimz = P_FloorzAtPos(x, y, target->z, target->height);
	}
	fixed16_t speed = 0;
	binangle_t climb = 0;
	// Solved before turning or spawning, so a shot with no solution leaves nothing behind.
	if (!P_SolveBallistic(d, aimz - (actor->z + launch), ShotGravity(actor), &speed, &climb))
		return;
	if (!P_ActionFaceTarget(actor))
		return;
	mobj_t *shot = P_SpawnMobj(actor->x, actor->y, actor->z + launch, static_cast<mobjtype_t>(type));
	if (!shot)
		return;
	P_ActionPlaySound("A_BrakLobShot", shot, shot->info->seesound);
	P_SetTarget2(&shot->target, actor);
	shot->angle = actor->angle;
	Launch(shot, actor->angle, speed, climb);
}

void A_NapalmScatter(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(NapalmScatter)
	const int32_t type = LowUnsigned(locvar1);
	if (!P_ActionType("A_NapalmScatter", type))
		return;
	int32_t count = LowUnsigned(static_cast<int32_t>(static_cast<uint32_t>(locvar1) >> 16));
	count = P_ActionLoopCount("A_NapalmScatter", count ? count : kDefaultScatter, MAXSCATTERPIECES);
	int32_t airtime = High(locvar2);
	if (airtime <= 0)
		airtime = 16;
	// Bit 15 marks a distance beyond 0x7FFF, which is held at that value because a larger one
	// would overflow when multiplied by FRACUNIT.
	const int32_t distance = (locvar2 & 0x8000) ? 0x7FFF : (locvar2 & 0x7FFF);
	const fixed16_t g = ShotGravity(actor);
	// Half the momentum gravity takes away over the flight, so a piece rises and returns to its
	// starting height in about airtime tics. With airtime 16, distance 128 and gravity 0.5, vz is
	// 3.75 and vh is 8.
	const fixed16_t vz = FixedMul(g, (airtime - 1) * FRACUNIT) / 2;
	const fixed16_t vh = FixedDiv(distance * FRACUNIT, airtime * FRACUNIT);
	for (int32_t i = 0; i < count && P_ActionLive(actor); i++)
	{
		mobj_t *piece = P_SpawnMobj(actor->x, actor->y, actor->z, static_cast<mobjtype_t>(type));
		if (!piece)
			continue;
		const binangle_t angle = static_cast<binangle_t>(i * FINEANGLES / count) << ANGLETOFINESHIFT;
		P_SetTarget2(&piece->target, actor);
		piece->angle = angle;
		piece->momx = FixedMul(vh, P_ActionCos(angle));
		piece->momy = FixedMul(vh, P_ActionSin(angle));
		piece->momz = vz;
	}
}

void A_VileTarget(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(VileTarget)
	if (!P_ActionLive(actor->target) || !P_ActionType("A_VileTarget", locvar1) || !P_ActionFaceTarget(actor))
		return;
	for (mobj_t *victim : Victims(actor, locvar2 != 0))
	{
		if (!P_ActionLive(actor) || !P_ActionLive(victim))
			return;
		mobj_t *fire = SummonFire(actor, victim, locvar1);
		if (!fire)
			continue;
		// Only the target's own fire is remembered in tracer; A_VileAttack later moves that one
		// and sets it off.
		if (victim == actor->target)
			P_SetTarget2(&actor->tracer, fire);
		// The fire gets the same two arguments, so var2 does double duty: nonzero summons on every
		// player, and its halves give A_VileFire the trail's type and count.
		var1 = locvar1;
		var2 = locvar2;
		A_VileFire(fire);
	}
}

void A_VileFire(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(VileFire)
	mobj_t *victim = actor->tracer, *summoner = actor->target;
	// Without a line of sight the fire simply stays where it was last put, which lets a victim
	// escape it behind cover.
	if (!P_ActionLive(victim) || !P_ActionLive(summoner) || !P_CheckSight(summoner, victim))
		return;
	P_SetScale(actor, victim->scale);
	actor->destscale = victim->scale;
	const bool flip = P_ActionFlipped(victim);
	actor->eflags = (actor->eflags & ~MFE_VERTICALFLIP) | (victim->eflags & MFE_VERTICALFLIP);
	const fixed16_t reach = FixedMul(24 * FRACUNIT, actor->scale);
	P_UnsetThingPosition(actor);
	actor->x = victim->x + FixedMul(reach, P_ActionCos(victim->angle));
	actor->y = victim->y + FixedMul(reach, P_ActionSin(victim->angle));
	actor->z = flip ? victim->z + victim->height - actor->height : victim->z;
	P_SetThingPosition(actor);
	P_ActionPlaySound("A_VileFire", actor, locvar1);
	const int32_t trail = LowUnsigned(locvar2);
	if (!trail || !P_ActionType("A_VileFire", trail))
		return;
	const int32_t count = P_ActionLoopCount("A_VileFire", High(locvar2) > 0 ? High(locvar2) : 8, MAXSCATTERPIECES);
	const fixed16_t x0 = actor->x, y0 = actor->y, z0 = actor->z + actor->height / 2;
	// The trail runs from the fire's middle to the summoner's, the last piece landing on the
	// summoner. With dx 160 and count 8, pieces stand 20 units apart, from 20 to 160. The 64-bit
	// product keeps dx * k from overflowing.
	const fixed16_t dx = summoner->x - x0, dy = summoner->y - y0, dz = summoner->z + summoner->height / 2 - z0;
	for (int32_t k = 1; k <= count && P_ActionLive(actor); k++)
		P_SpawnMobj(x0 + Saturate(static_cast<int64_t>(dx) * k / count),
			y0 + Saturate(static_cast<int64_t>(dy) * k / count), z0 + Saturate(static_cast<int64_t>(dz) * k / count),
			static_cast<mobjtype_t>(trail));
}

void A_VileAttack(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(VileAttack)
	if (!P_ActionLive(actor->target) || !P_ActionFaceTarget(actor))
		return;
	const int32_t sound = P_ActionSound("A_VileAttack", locvar1) ? locvar1 : sfx_brakrx;
	const int32_t type = LowUnsigned(locvar2);
	const bool spawns = type && P_ActionType("A_VileAttack", type);
	for (mobj_t *victim : Victims(actor, High(locvar2) != 0))
	{
		if (!P_ActionLive(actor) || !P_ActionLive(victim) || !P_CheckSight(actor, victim))
			continue;
		P_StartMobjSound(actor, sound);
		// The direct hit does a single point; for the target, the blast at the fire below adds to
		// it.
		P_DamageMobj(victim, actor, actor, 1, DMG_NORMAL);
		if (!P_ActionLive(actor) || !P_ActionLive(victim))
			continue;
		// Thrown away from the victim's own floor, so one under reversed gravity is pushed
		// downward.
		victim->momz += P_MobjFlip(victim) * FixedMul(10 * FRACUNIT, actor->scale);
		if (spawns)
			P_SpawnMobj(victim->x, victim->y, victim->z, static_cast<mobjtype_t>(type));
		mobj_t *fire = actor->tracer;
		if (victim != actor->target || !P_ActionLive(fire))
			continue;
		fixed16_t x, y;
		FrontOf(victim, actor, fire->scale, &x, &y);
		P_MoveOrigin(fire, x, y, fire->z);
		if (P_ActionLive(fire) && P_ActionLive(actor))
			P_RadiusAttack(fire, actor, 70 * FRACUNIT, DMG_NORMAL, true);
	}
}
