// Boss and cannon actions: lobbed and aimed shots, the muzzles of the boss
// shots, charges and dives, the reverser's sounds and turns, explosions while
// dying, and the end of a boss fight.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "console/console.h"
#include "info/info.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "net/d_netxcmd.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_target.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "state/g_state.h"
#include "world/p_floor.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{
// Random streams: the boss's own draws, and the explosions of a dying boss.
constexpr randclass_t kBossStream = 0, kScreamStream = 19;

// The shift is done on the unsigned value so that negative counts work too: Units(-8) gives -8.0.
// Only the low 16 bits of the count survive, so larger counts wrap.
fixed16_t Units(int32_t units)
{
	return static_cast<fixed16_t>(static_cast<uint32_t>(units) << FRACBITS);
}

// The high half of an argument as a signed count of units, in fixed point.
fixed16_t HighUnits(int32_t arg)
{
	// With 0x00300023 this gives 48.0. The low half, here 35, is dropped, and A_LobShot reads it
	// separately as the flight time.
	return static_cast<fixed16_t>(static_cast<uint32_t>(arg) & 0xFFFF0000u);
}

// Narrows a 64-bit result to fixed point. A value out of range stops at the nearest limit instead
// of wrapping to the other sign.
fixed16_t Saturate(int64_t value)
{
	return static_cast<fixed16_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// After a shot, a non-boss waits its type's reaction time (this game has no harder mode that halves it).
void ShotDelay(mobj_t *actor)
{
	// A boss keeps the reactiontime it has, because the chase actions below use that field as
	// their own counter.
	if (!(actor->flags & MF_BOSS))
		actor->reactiontime = actor->info->reactiontime * 70;
}

// Shared body of A_FireShot and A_SuperFireShot. The target, the type and the facing are checked
// before anything is spawned, so a failed check leaves no missile and no delay.
void FireAt(const char *action, mobj_t *actor, int32_t type, int32_t extra, uint32_t flags2)
{
	if (!P_ActionLive(actor->target) || !P_ActionType(action, type) || !P_ActionFaceTarget(actor))
		return;
	const fixed16_t z = actor->z + FixedMul(Units(48) + Units(extra), actor->scale);
	mobj_t *missile = P_SpawnXYZMissile(actor, actor->target, type, actor->x, actor->y, z);
	if (missile)
		missile->flags2 |= flags2;
	// The delay is set even when no missile came back, but only on an actor that is still live
	// after the spawn.
	if (P_ActionLive(actor))
		ShotDelay(actor);
}

// Whether anyone still plays: a player with a live object, or in a game of
// several players anyone with lives left.
bool AnyPlayerInPlay()
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		const player_t &p = players[i];
		// Outside a netgame or multiplayer game only a live object counts. In those games a player
		// who is dead at the moment but has lives left also keeps the fight open.
		if ((p.mo && !P_MobjWasRemoved(p.mo) && p.mo->health) || ((netgame || multiplayer) && p.lives > 0))
			return true;
	}
	return false;
}

// Calls fn for the map objects in the thinker list until it returns true. The test of the function
// pointer is what makes the cast valid. The next link is read after the call, so fn must leave the
// current thinker linked.
template <typename Fn>
void ForEachMobj(Fn fn)
{
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		if (th->function == P_MobjThinker && fn(reinterpret_cast<mobj_t *>(th)))
			return;
}

bool AnotherBossAlive(const mobj_t *boss)
{
	bool found = false;
	ForEachMobj([&](mobj_t *mo) {
		// The result is overwritten for each object, yet it stays right because the walk stops at
		// the first true.
		found = mo != boss && (mo->flags & MF_BOSS) && mo->health > 0 && !P_MobjWasRemoved(mo);
		return found;
	});
	return found;
}

mtag_t ArgTag(const mobj_t *mo, int32_t arg)
{
	// Only the low 16 bits of the argument form the tag: 0x10005 gives tag 5.
	return static_cast<mtag_t>(static_cast<uint16_t>(static_cast<uint32_t>(mo->args[arg])));
}

// Runs the line executor whose tag is in the given argument, with the boss as the cause. The
// callers test the boss with P_ActionLive again before they go on using it.
void RunArgExecutor(mobj_t *boss, int32_t arg)
{
	P_LinedefExecute(ArgTag(boss, arg), boss, boss->subsector ? boss->subsector->sector : nullptr);
}

// The nearest live fly point (3D) placed by a map thing of the tag (-1: any
// map thing). Read from the live objects, never through a map thing's record.
mobj_t *NearestFlyPoint(const mobj_t *boss, mtag_t tag)
{
	mobj_t *best = nullptr;
	fixed16_t bestdist = 0;
	ForEachMobj([&](mobj_t *mo) {
		if (mo->type != MT_BOSSFLYPOINT || mo->health <= 0 || !mo->spawnpoint ||
			(tag != -1 && mo->spawnpoint->tid != tag))
			return false;
		// The flat distance is combined with the height difference. The comparison below is
		// strict, so of two equally near points the one met first stays.
		const fixed16_t d = FixedHypot(FixedHypot(mo->x - boss->x, mo->y - boss->y), mo->z - boss->z);
		if (!best || d < bestdist)
			best = mo, bestdist = d;
		return false;
	});
	return best;
}

// Starts the boss's flight: the fly point becomes its target, clipping and gravity go off, and it
// begins to rise, or to sink when flipped. movedir holds the turn for one step and extravalue1 the
// 35 steps of it.
void Flee(mobj_t *boss)
{
	P_SetTarget2(&boss->target, NearestFlyPoint(boss, ArgTag(boss, 0)));
	boss->movedir = 0;
	boss->extravalue1 = 35;
	boss->flags |= MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT;
	boss->flags2 |= MF2_BOSSFLEE;
	boss->momz = FixedMul(2 * FRACUNIT, boss->scale) * (P_ActionFlipped(boss) ? -1 : 1);
	if (!boss->target)
		return;
	const binangle_t toward = R_PointToAngle2(boss->x, boss->y, boss->target->x, boss->target->y);
	// Read as a signed number, the difference of two angles is the shorter way round: from 10 to
	// 350 degrees it is -20, not 340. Divided by 35 it becomes the turn of one step.
	const int32_t turn = static_cast<int32_t>(toward - boss->angle);
	if (turn != 0)
		boss->movedir = turn / 35;
}

// A_SkullAttack's search for a free way out: a probe the size of the attacker
// is checked along each candidate direction.
binangle_t DodgeDirection(mobj_t *actor, fixed16_t reach)
{
	// The probe takes its size and flags from its type's row, so the MT_RAY row is changed for the
	// time of the search. The copy must be put back before returning, or later objects of that
	// type would get these values.
	mobjinfo_t &ray = mobjinfo[MT_RAY];
	const mobjinfo_t kept = ray;
	ray.spawnstate = S_INVISIBLE;
	ray.flags = MF_NOCLIPTHING | MF_NOTHINK | MF_NOGRAVITY | MF_NOBLOCKMAP;
	ray.radius = actor->info->radius;
	ray.height = actor->info->height;
	// This draw is thrown away but still advances the stream. Without it the later draws from the
	// boss stream would come out differently.
	static_cast<void>(P_RandomFixed(kBossStream));
	const bool swapped = P_RandomFixed(kBossStream) <= 32767;
	mobj_t *probe = P_SpawnMobj(actor->x, actor->y, actor->z, MT_RAY);
	binangle_t chosen = actor->angle;
	bool found = false;
	// Stores the candidate before testing it. If no direction is free, or the probe could not be
	// spawned, the last candidate remains: 80 degrees to one side of the facing.
	auto tryangle = [&](binangle_t a) {
		if (found)
			return;
		chosen = a;
		if (!probe)
			return;
		const fixed16_t x = actor->x + FixedMul(reach, P_ActionCos(a)), y = actor->y + FixedMul(reach, P_ActionSin(a));
		found = P_CheckMove(probe, x, y, false, nullptr);
	};
	const binangle_t base = actor->angle;
	for (int32_t k = 0; k <= 8 && !found; k++)
	{
		const binangle_t step = FixedAngle(Units(10 * k));
		// For each step the directions away from the facing come before those along it. With k = 2
		// the order is 160, 200, -20 and 20 degrees from the facing; swapped exchanges the two
		// sides within each pair.
		binangle_t pairs[2][2] = {{base + ANGLE_180 - step, base + ANGLE_180 + step}, {base - step, base + step}};
		for (auto &pair : pairs)
		{
			if (swapped)
				std::swap(pair[0], pair[1]);
			tryangle(pair[0]);
			tryangle(pair[1]);
		}
	}
	if (probe && !P_MobjWasRemoved(probe))
		P_RemoveMobj(probe);
	// The function has this one way out once the row is changed, so the row is restored whether or
	// not a direction was found.
	ray = kept;
	return chosen;
}

// The boss-shot muzzles beside the facing: sideways offset (left positive) and height, in units.
struct muzzle_t
{
	int32_t side, up;
};
// The index is var2 of A_BossFireShot. Entry 1, for example, lies 43 units to the right of the
// facing at a height of 48.
constexpr muzzle_t kMuzzles[] = {{43, 48}, {-43, 48}, {-56, 42}, {-58, 30}, {56, 42}, {58, 30}};
} // namespace

// Throws an object of type var1 in an arc toward the target. var2 holds the launch height in units
// in its high half and the flight time in tics in its low half.
void A_LobShot(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(LobShot)
	const int32_t airtime = locvar2 & 0xFFFF;
	if (!P_ActionLive(actor->target))
		return;
	// The flight time divides the distance further down, so 0 must be turned away here.
	if (airtime == 0)
	{
		CONS_Debug(DBG_GAMELOGIC, "A_LobShot: flight time 0, no shot\n");
		return;
	}
	if (!P_ActionType("A_LobShot", locvar1) || !P_ActionFaceTarget(actor))
		return;
	const fixed16_t lift = FixedMul(HighUnits(locvar2), actor->scale);
	fixed16_t z = actor->z + lift;
	// Upside down, the lift is measured from the actor's top. The shot's own height comes off as
	// well, because z is the lower edge of an object.
	if (P_ActionFlipped(actor))
		z = actor->z + actor->height - lift - FixedMul(mobjinfo[locvar1].height, actor->scale);
	mobj_t *shot = P_SpawnMobj(actor->x, actor->y, z, static_cast<mobjtype_t>(locvar1));
	if (!shot)
		return;
	shot->destscale = actor->scale;
	P_SetScale(shot, actor->scale);
	P_SetTarget2(&shot->target, actor);
	shot->angle = actor->angle;
	// Distance over time gives the flat speed: 700 units in 35 tics are 20 units a tic.
	const fixed16_t speed = R_PointToDist2(shot->x, shot->y, actor->target->x, actor->target->y) / airtime;
	shot->momx = FixedMul(speed, P_ActionCos(actor->angle));
	shot->momy = FixedMul(speed, P_ActionSin(actor->angle));
	// Half the flight time times gravity makes the shot come back to its launch height when the
	// time is up. With gravity 0.5 and 35 tics it starts at 8.75 units a tic at normal scale. The
	// product is formed in 64 bits and clamped.
	shot->momz = FixedMul(Saturate(static_cast<int64_t>(airtime) * gravity / 2), shot->scale);
	P_ActionPlaySound("A_LobShot", shot, shot->info->seesound);
	ShotDelay(actor);
}

// var1 is the missile type, var2 the units added to the usual launch height of 48.
void A_FireShot(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(FireShot)
	FireAt("A_FireShot", actor, locvar1, locvar2, 0);
}

void A_SuperFireShot(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SuperFireShot)
	FireAt("A_SuperFireShot", actor, locvar1, locvar2, MF2_SUPERFIRE);
}

// Fires type var1 from the muzzle numbered var2. A number outside the table fires from the actor's
// middle at half its height.
void A_BossFireShot(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(BossFireShot)
	if (!P_ActionLive(actor->target) || !P_ActionType("A_BossFireShot", locvar1) || !P_ActionFaceTarget(actor))
		return;
	fixed16_t x = actor->x, y = actor->y, z = actor->z + actor->height / 2;
	if (locvar2 >= 0 && locvar2 < static_cast<int32_t>(std::size(kMuzzles)))
	{
		const muzzle_t m = kMuzzles[locvar2];
		const binangle_t left = actor->angle + ANGLE_90;
		x += P_ReturnThrustX(actor, left, FixedMul(Units(m.side), actor->scale));
		y += P_ReturnThrustY(actor, left, FixedMul(Units(m.side), actor->scale));
		z = actor->z + FixedMul(Units(m.up), actor->scale);
	}
	mobj_t *missile = P_SpawnXYZMissile(actor, actor->target, locvar1, x, y, z);
	// A missile's target field names its shooter. When the actor's tracer is a live boss, the shot
	// is credited to that boss instead of the part that fired it.
	if (missile && P_ActionLive(actor) && P_ActionLive(actor->tracer) && (actor->tracer->flags & MF_BOSS))
		P_SetTarget2(&missile->target, actor->tracer);
}

// Fires four missiles of type var1: right and left at two thirds of the height, then right and
// left at half. Without a live target the actor goes back to its spawn state.
void A_Boss7FireMissiles(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss7FireMissiles)
	if (!P_ActionLive(actor->target))
	{
		P_ActionSetState("A_Boss7FireMissiles", actor, actor->info->spawnstate);
		return;
	}
	if (!P_ActionType("A_Boss7FireMissiles", locvar1) || !P_ActionFaceTarget(actor))
		return;
	P_ActionPlaySound("A_Boss7FireMissiles", nullptr, locvar2);
	const mobj_t *target = actor->target;
	// The aim point is copied before the first shot, so the whole volley goes to one point and the
	// loop doesn't need the target any more.
	const fixed16_t aimx = target->x, aimy = target->y, aimz = target->z + FixedMul(Units(16), actor->scale);
	// At normal scale a radius of 48 puts the launch points 36 units out.
	const fixed16_t side = actor->radius * 2 / 3 + FixedMul(Units(4), actor->scale);
	const fixed16_t heights[] = {actor->height * 2 / 3, actor->height * 2 / 3, actor->height / 2, actor->height / 2};
	for (int32_t i = 0; i < 4 && P_ActionLive(actor); i++)
	{
		const binangle_t way = actor->angle + (i % 2 == 0 ? -ANGLE_90 : ANGLE_90);
		P_SpawnPointMissile(actor, aimx, aimy, aimz, locvar1, actor->x + P_ReturnThrustX(actor, way, side),
			actor->y + P_ReturnThrustY(actor, way, side), actor->z + heights[i]);
	}
}

void A_Boss2TakeDamage(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss2TakeDamage)
	A_Pain(actor);
	if (!P_ActionLive(actor))
		return;
	// In A_Boss2Chase a count of 1 triggers a change of direction, so a boss that goes on with
	// that action after the hit turns back on its next step.
	actor->reactiontime = 1;
	actor->movecount = locvar1 ? locvar1 : 35;
}

void A_GoopSplat(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(GoopSplat)
	P_ActionStoreFlags(actor, MF_SPECIAL);
}

void A_Boss4Reverse(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss4Reverse)
	actor->reactiontime = 0;
	if (actor->movedir > 2)
	{
		P_ActionPlaySound("A_Boss4Reverse", nullptr, locvar2);
		// 4 and 5 alternate here, and 3 becomes 4. In the branch for 2 and below, 1 and 2
		// alternate, and 0 becomes 1.
		actor->movedir = actor->movedir == 4 ? 5 : 4;
		actor->angle += ANGLE_180;
		actor->movefactor = -actor->movefactor;
		return;
	}
	P_ActionPlaySound("A_Boss4Reverse", nullptr, locvar1);
	actor->movedir = actor->movedir == 1 ? 2 : 1;
}

void A_Boss4SpeedUp(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss4SpeedUp)
	P_ActionPlaySound("A_Boss4SpeedUp", nullptr, locvar1);
	// The three actions of this boss use reactiontime as a mark: 0 after a reversal, 1 after a
	// raise, 2 after a speed-up.
	actor->reactiontime = 2;
}

void A_Boss4Raise(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss4Raise)
	P_ActionPlaySound("A_Boss4Raise", nullptr, locvar1);
	actor->reactiontime = 1;
}

// Charges at the target at five times the type's speed, which is a whole number of units. The
// vertical momentum is chosen so that the actor reaches the target's middle height when it
// arrives.
void A_BossZoom(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(BossZoom)
	if (!P_ActionLive(actor->target))
		return;
	actor->flags2 |= MF2_SKULLFLY;
	P_ActionPlaySound("A_BossZoom", actor, actor->info->attacksound);
	if (!P_ActionFaceTarget(actor))
		return;
	const fixed16_t speed = FixedMul(Saturate(static_cast<int64_t>(actor->info->speed) * 5 * FRACUNIT), actor->scale);
	P_InstaThrust(actor, actor->angle, speed);
	const mobj_t *target = actor->target;
	// Dividing one fixed-point number by another gives a plain count of tics: 400 units at 50 a
	// tic are 8. The lower limit of 1, and the test for speed 0, keep both divisions valid.
	const int32_t steps = speed ? std::max<int32_t>(1, R_PointToDist2(actor->x, actor->y, target->x, target->y) / speed)
								: 1;
	actor->momz = (target->z + target->height / 2 - actor->z) / steps;
}

// Charges at 20 scaled units a tic, whatever the type's speed. var1 picks the direction: 1 away
// from the target, 2 to a random side, 3 the first free way found by DodgeDirection, other values
// straight at it. var2 set to 1 keeps the charge level.
void A_SkullAttack(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SkullAttack)
	if (!P_ActionLive(actor->target))
		return;
	const fixed16_t speed = FixedMul(Units(20), actor->scale);
	actor->flags2 |= MF2_SKULLFLY;
	P_ActionPlaySound("A_SkullAttack", actor, actor->info->activesound);
	if (!P_ActionFaceTarget(actor))
		return;
	mobj_t *target = actor->target;
	const fixed16_t dist = R_PointToDist2(actor->x, actor->y, target->x, target->y);
	switch (locvar1)
	{
	case 1: actor->angle += ANGLE_180; break;
	case 2: actor->angle += P_RandomFixed(kBossStream) < 32768 ? ANGLE_90 : ANGLE_270; break;
	// The probe is tested at the distance to the target plus the actor's full width, so the spot
	// must be free beyond the target's distance.
	case 3: actor->angle = DodgeDirection(actor, dist + 2 * actor->radius); break;
	default: break;
	}
	P_InstaThrust(actor, actor->angle, speed);
	const int32_t steps = std::max<int32_t>(1, dist / speed);
	fixed16_t momz = (target->z + target->height / 2 - actor->z) / steps;
	// Fleeing turns the vertical part round too: away from a higher target means downward.
	if (locvar1 == 1)
		momz = -momz;
	actor->momz = locvar2 == 1 ? 0 : momz;
}

// Steers toward the target. var1 set to 1 sets the momentum outright, 0 adds to it. In var2, bit 0
// aims horizontally and bit 1 vertically; without them the actor keeps its facing and stays level.
void A_FocusTarget(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(FocusTarget)
	mobj_t *target = actor->target;
	if (!P_ActionLive(target) || (locvar1 != 0 && locvar1 != 1))
		return;
	const fixed16_t speed = FixedMul(Units(actor->info->speed), actor->scale);
	// With var2 at 0 the distance is made one more than the speed, so the arrival branch below
	// can't be taken.
	const fixed16_t dist = locvar2 ? R_PointToDist2(actor->x, actor->y, target->x, target->y) : speed + 1;
	const binangle_t h = (locvar2 & 1) ? R_PointToAngle2(actor->x, actor->y, target->x, target->y) : actor->angle;
	// The height difference lies along the first axis, so 0 degrees is straight up, 90 level and
	// 180 straight down. That is why the cosine gives the vertical part and the sine the flat one.
	const binangle_t v = (locvar2 & 2) ? R_PointToAngle2(actor->z, 0, target->z + target->height / 2, dist) : ANGLE_90;
	const fixed16_t mz = FixedMul(speed, P_ActionCos(v));
	const fixed16_t mx = FixedMul(FixedMul(speed, P_ActionSin(v)), P_ActionCos(h)),
					my = FixedMul(FixedMul(speed, P_ActionSin(v)), P_ActionSin(h));
	if (locvar1 == 1)
	{
		// Close enough to arrive within this step, the actor stops and is put at the target, so it
		// does not overshoot and swing back.
		if (speed >= dist)
		{
			actor->momx = actor->momy = actor->momz = 0;
			actor->z = target->z + target->height / 2;
			P_TryMove(actor, target->x, target->y, true, nullptr);
			return;
		}
		actor->momx = mx, actor->momy = my, actor->momz = mz;
		return;
	}
	// A sixteenth of the momentum is lost before the push is added, which limits the speed to
	// about 16 times the push: a push of 2 units levels off near 32.
	actor->momx = actor->momx - (actor->momx >> 4) + mx;
	actor->momy = actor->momy - (actor->momy >> 4) + my;
	actor->momz = actor->momz - (actor->momz >> 4) + mz;
}

// Spawns one explosion on the rim of a dying boss. var1 bit 0 picks a random angle instead of a
// stepped one, bit 1 a height within the body. var2 is the type, and a value outside the table
// gives the default.
void A_BossScream(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(BossScream)
	const int32_t type = locvar2 >= 1 && locvar2 < NUMMOBJTYPES ? locvar2 : MT_VELKO3KBOSSEXPLODE;
	binangle_t way;
	if (locvar1 & 1)
		way = FixedAngle(Units(P_RandomKey(kScreamStream, 360)));
	else
	{
		// Steps of 64 degrees spread the blasts round the body: from 0 come 64, 128, 192, 256,
		// 320, then 24.
		actor->movecount = (actor->movecount + 64) % 360;
		way = FixedAngle(Units(actor->movecount));
	}
	const fixed16_t x = actor->x + FixedMul(P_ActionCos(way), actor->radius);
	const fixed16_t y = actor->y + FixedMul(P_ActionSin(way), actor->radius);
	const fixed16_t blastheight = mobjinfo[type].height;
	fixed16_t offset;
	if (locvar1 & 2)
	{
		// The room is in whole units. A blast as tall as the boss or taller leaves none, and then
		// the offset is 0 and no number is drawn.
		const int32_t room = (actor->height - blastheight) >> FRACBITS;
		offset = Units(room > 0 ? P_RandomKey(kScreamStream, room) : 0);
	}
	else
		offset = FixedMul(Units(P_RandomByte(kScreamStream)) / 4 - Units(8), actor->scale);
	// For a flipped boss the offset counts down from its top, with room left for the blast's own
	// height.
	const fixed16_t z = P_ActionFlipped(actor) ? actor->z + actor->height - blastheight - offset : actor->z + offset;
	mobj_t *blast = P_SpawnMobj(x, y, z, static_cast<mobjtype_t>(type));
	if (!blast)
		return;
	if (P_ActionFlipped(actor))
		blast->flags2 |= MF2_OBJECTFLIP;
	blast->destscale = actor->scale;
	P_SetScale(blast, actor->scale);
	P_ActionPlaySound("A_BossScream", blast, actor->info->deathsound);
}

// Ends one boss: executor of argument 2, death marks, then, for the last boss alive, the executor
// of argument 3 and the end of the level. After that come the flight state and Flee. Executors,
// hook and state change can all affect the actor, so it is tested again after them.
void A_BossDeath(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(BossDeath)
	RunArgExecutor(actor, 2);
	if (!P_ActionLive(actor))
		return;
	actor->health = 0;
	actor->flags2 |= MF2_BOSSDEAD;
	// With nobody left in play the boss stays marked as dead, but neither the end of the fight nor
	// the flight follows.
	if (!AnyPlayerInPlay())
		return;
	if (!AnotherBossAlive(actor))
	{
		RunArgExecutor(actor, 3);
		if (!P_ActionLive(actor))
			return;
		if (!(stoppedclock && modeattacking))
		{
			if (actor->flags2 & MF2_BOSSNOTRAP)
				P_DoAllPlayersExit(0, false);
			else if (!udmf)
			{
				EV_DoElevator(680, nullptr, 4);
				EV_DoElevator(681, nullptr, 0);
				EV_DoElevator(682, nullptr, 4);
			}
		}
	}
	// A hook that returns true has dealt with the death itself, so the flight is skipped. The last
	// test covers a hook that returned false but removed the boss.
	if (!P_ActionLive(actor) || (action_hooks.boss_death && action_hooks.boss_death(actor)) || !P_ActionLive(actor))
		return;
	// A definition whose flight state runs this action again would enter it without end: it is entered once.
	const int32_t flight = actor->info->xdeathstate;
	const bool inflight = flight >= 0 && flight < NUMSTATES && actor->state == &states[flight];
	// The nesting count is raised only around the state change and lowered right after it, so the
	// two must stay paired.
	if (!inflight && actionnesting < MAXACTIONNESTING)
	{
		actionnesting++;
		P_ActionSetState("A_BossDeath", actor, flight);
		actionnesting--;
	}
	if (!P_ActionLive(actor))
		return;
	// This comes after the state change, so the target, flags and momentum set here are not
	// overwritten by actions of the flight state.
	Flee(actor);
}

namespace
{
// The goop type a pogo boss throws (its row's painchance), or 0 outside the table.
int32_t GoopType(const char *action, const mobj_t *boss)
{
	return P_ActionType(action, boss->info->painchance) ? boss->info->painchance : 0;
}

// One goop 24 units over the boss's top, thrown along movedir x 45 degrees.
mobj_t *ThrowGoop(mobj_t *boss, int32_t type)
{
	mobj_t *goop = P_SpawnMobj(boss->x, boss->y, boss->z + boss->height + 24 * FRACUNIT, static_cast<mobjtype_t>(type));
	if (!goop)
		return nullptr;
	// The eight values 0 to 7 cover the circle in fixed map directions, independent of the boss's
	// own angle.
	const binangle_t way = static_cast<binangle_t>(boss->movedir) * ANGLE_45;
	goop->momx = FixedMul(FixedMul(3 * FRACUNIT, boss->scale), P_ActionCos(way));
	goop->momy = FixedMul(FixedMul(3 * FRACUNIT, boss->scale), P_ActionSin(way));
	goop->momz = FixedMul(4 * FRACUNIT, boss->scale);
	goop->fuse = 350;
	return goop;
}

// A pogo hop toward (or, turned, away from) the target at speed.
void PogoHop(mobj_t *actor, binangle_t angle, fixed16_t speed)
{
	actor->angle = angle;
	P_InstaThrust(actor, angle, FixedMul(speed, actor->scale));
}

binangle_t RandomSideTurn(const mobj_t *actor, const mobj_t *target)
{
	const binangle_t toward = R_PointToAngle2(actor->x, actor->y, target->x, target->y);
	const binangle_t turn = P_RandomByte(kBossStream);
	return P_RandomFixed(kBossStream) < 32768 ? toward - turn : toward + turn;
}
} // namespace

// Moves the boss toward its target and chooses its attacks. Losing the target leads to a search,
// and a fruitless search to the spawn state. After an attack one pass only picks a new direction.
void A_Boss1Chase(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss1Chase)
	if (!P_ActionShootableTarget(actor))
	{
		if (!P_LookForPlayers(actor, true, false, 0) && P_ActionLive(actor))
			P_ActionSetStateNF("A_Boss1Chase", actor, actor->info->spawnstate);
		return;
	}
	if (actor->reactiontime)
		actor->reactiontime--;
	P_FaceMoveDirection(actor);
	if (actor->flags2 & MF2_JUSTATTACKED)
	{
		actor->flags2 &= ~MF2_JUSTATTACKED;
		P_NewChaseDir(actor);
		return;
	}
	const mobjinfo_t &info = *actor->info;
	if (actor->movecount == 0 && P_CheckMissileRange(actor) && actor->reactiontime <= 0)
	{
		// The type's damage serves as a health limit. Above it the melee or missile state is drawn
		// with equal chance; at or below it the executor of argument 4 runs and the raise state
		// follows.
		if (actor->health > info.damage)
			P_ActionSetState("A_Boss1Chase", actor,
				P_RandomFixed(kBossStream) > 32767 ? info.meleestate : info.missilestate);
		else
		{
			RunArgExecutor(actor, 4);
			if (P_ActionLive(actor))
				P_ActionSetState("A_Boss1Chase", actor, info.raisestate);
		}
		if (P_ActionLive(actor))
		{
			actor->flags2 |= MF2_JUSTATTACKED;
			actor->reactiontime = info.reactiontime;
		}
		return;
	}
	// In multiplayer about one pass in 128 looks for another player. The draw is made only there,
	// because the conditions are tested in order.
	if (multiplayer && P_RandomFixed(kBossStream) <= 511 && P_LookForPlayers(actor, true, false, 0))
		return;
	if (!P_ActionLive(actor) || !P_ActionLive(actor->target))
		return;
	mobj_t *target = actor->target;
	if ((actor->flags & MF_FLOAT) && !(actor->flags2 & MF2_SKULLFLY))
	{
		// The wanted height is the highest of three: 33 units above the own floor, 64 above the
		// target's floor, or the own height below the target. With both floors at 0, a target at
		// 200 and an own height of 80 it is 120. The boss sinks above 136, climbs below 120 and
		// slows down in between.
		const fixed16_t h = std::max(actor->floorz + 33 * FRACUNIT,
			std::max(target->floorz + 64 * FRACUNIT, target->z - actor->height));
		const fixed16_t climb = FixedMul(Saturate(static_cast<int64_t>(info.speed) * FRACUNIT / 2), actor->scale);
		if (actor->z > h + 16 * FRACUNIT)
			actor->momz = -climb;
		else if (actor->z < h)
			actor->momz = climb;
		else
			actor->momz = FixedMul(actor->momz, 7 * FRACUNIT / 8);
	}
	// While the two bodies overlap the boss does not step forward. It waits for movecount to run
	// out, then picks a diagonal and a new count of 0 to 15.
	if (P_ActionFlatDistance(actor, target) < actor->radius + target->radius)
	{
		if (--actor->movecount >= 0)
			return;
		actor->movedir = P_DiagonalToward(actor, target);
		actor->movecount = P_RandomByte(kBossStream) % 16;
		return;
	}
	if (--actor->movecount >= 0 && P_Move(actor, info.speed))
		return;
	if (P_ActionLive(actor) && P_ActionLive(actor->target))
		P_NewChaseDir(actor);
}

// Circles the nearest axis and throws goop at intervals. reactiontime counts down to the next
// reversal, watertop is the signed turn per step in degrees, and extravalue1 and extravalue2 are
// the remaining and full length of a turn on the spot.
void A_Boss2Chase(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss2Chase)
	if (actor->health <= 0)
		return;
	const mobjinfo_t &info = *actor->info;
	// A count far below zero is only reloaded; the direction stays. The branch below reverses it
	// and reloads 70 to 325.
	if (actor->reactiontime < -665)
		actor->reactiontime = 69 + P_RandomByte(kBossStream);
	else if (actor->reactiontime-- <= 1)
	{
		actor->reactiontime = 70 + P_RandomByte(kBossStream);
		actor->watertop = -actor->watertop;
		// With MF2_AMBUSH lost health shortens the turn by two steps a point: 18 at full health,
		// 12 after three hits of one point. At 0 or less the turn is skipped.
		const int32_t turn = (actor->flags2 & MF2_AMBUSH) ? 2 * (actor->health - info.spawnhealth) + 18 : 18;
		actor->extravalue1 = actor->extravalue2 = turn;
	}
	mobj_t *axis = P_GetClosestAxis(actor);
	P_SetTarget2(&actor->target, axis);
	if (!axis)
	{
		CONS_Debug(DBG_GAMELOGIC, "Boss2 has no target!\n");
		A_BossDeath(actor);
		return;
	}
	if (actor->extravalue1 > 0)
	{
		actor->extravalue1--;
		const binangle_t point = axis->angle + FixedAngle(actor->watertop);
		// The aim point moves half a circle along the orbit during the turn. With 18 steps it
		// starts 170 degrees back and ends at 0. The boss doesn't move meanwhile.
		const binangle_t back = actor->extravalue2
			? (ANGLE_180 / static_cast<binangle_t>(actor->extravalue2)) * static_cast<binangle_t>(actor->extravalue1)
			: 0;
		const binangle_t at = point - back;
		actor->angle = R_PointToAngle2(actor->x, actor->y, axis->x + FixedMul(P_ActionCos(at), axis->radius),
			axis->y + FixedMul(P_ActionSin(at), axis->radius));
		return;
	}
	const int32_t h = std::max<int32_t>(1, (actor->flags2 & MF2_AMBUSH) ? actor->health : info.spawnhealth);
	// With MF2_AMBUSH the boss speeds up as health falls: with 8 points at the start it moves at
	// 0.75 times watertop at full health and at 1.5 times with 4 left.
	const int64_t step = static_cast<int64_t>(actor->watertop) * info.spawnhealth * 3 / 4 / h;
	// The axis's own angle stores the boss's place on the circle, so it carries over from step to
	// step.
	axis->angle += FixedAngle(Saturate(step));
	const fixed16_t x = axis->x + FixedMul(P_ActionCos(axis->angle), axis->radius);
	const fixed16_t y = axis->y + FixedMul(P_ActionSin(axis->angle), axis->radius);
	actor->angle = R_PointToAngle2(actor->x, actor->y, x, y);
	// The object must leave the position lists before its coordinates change and be entered again
	// afterwards; otherwise it would stay linked at the old place.
	P_UnsetThingPosition(actor);
	actor->x = x;
	actor->y = y;
	P_SetThingPosition(actor);

	// The throws come closer together as h drops: every 12 tics at 8, every 6 at 4.
	const int32_t period = std::max<int32_t>(1, h * 15 / 10);
	if (leveltime % static_cast<uint32_t>(period) != 1)
		return;
	actor->movedir = (actor->movedir + 1) % 8;
	const int32_t type = GoopType("A_Boss2Chase", actor);
	mobj_t *goop = type ? ThrowGoop(actor, type) : nullptr;
	P_ActionPlaySound("A_Boss2Chase", actor, info.attacksound);
	// Both numbers are drawn even when there is no goop, so the stream advances equally either
	// way.
	const fixed16_t first = P_RandomFixed(kBossStream), second = P_RandomFixed(kBossStream);
	if (P_ActionLive(goop))
	{
		// Half the throws get double the flat speed; the other half split about evenly between
		// triple and single. The upward speed stays as it was.
		const int32_t times = first > 32767 ? (second <= 33023 ? 3 : 1) : 2;
		goop->momx *= times;
		goop->momy *= times;
	}
	actor->flags2 |= MF2_JUSTATTACKED;
}

// Watches a hop. Near the floor and no longer rising, the boss enters its raise state, unless it
// is already in it. While falling, it throws one ring of goop.
void A_Boss2Pogo(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss2Pogo)
	if (actor->z <= actor->floorz + 8 * FRACUNIT)
	{
		if (actor->momz >= 1)
			return;
		const int32_t raise = actor->info->raisestate;
		if (!(raise >= 0 && raise < NUMSTATES && actor->state == &states[raise]))
			P_ActionSetState("A_Boss2Pogo", actor, raise);
		return;
	}
	if (actor->momz >= 0 || actor->reactiontime == 0)
		return;
	const int32_t type = GoopType("A_Boss2Pogo", actor);
	// Eight steps of movedir send goop in all eight directions and bring movedir back to where it
	// began.
	for (int32_t i = 0; i < 8 && type && P_ActionLive(actor); i++)
	{
		actor->movedir = (actor->movedir + 1) % 8;
		ThrowGoop(actor, type);
	}
	if (!P_ActionLive(actor))
		return;
	// Clearing the count limits the burst to one a hop. A_Boss2PogoSFX and A_Boss2PogoTarget set
	// it to 1 at the take-off.
	actor->reactiontime = 0;
	P_ActionPlaySound("A_Boss2Pogo", actor, actor->info->attacksound);
	actor->flags2 |= MF2_JUSTATTACKED;
}

// Starts a hop with var1 as the upward momentum in fixed point. Within 256 units it goes straight
// at the target; farther off var2, also fixed point, multiplies the speed.
void A_Boss2PogoSFX(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss2PogoSFX)
	if (!P_ActionShootableTarget(actor))
	{
		P_LookForPlayers(actor, true, false, 0);
		return;
	}
	mobj_t *target = actor->target;
	const fixed16_t speed = actor->info->speed;
	if (P_ActionFlatDistance(actor, target) <= 256 * FRACUNIT)
		PogoHop(actor, R_PointToAngle2(actor->x, actor->y, target->x, target->y), speed);
	else
		PogoHop(actor, RandomSideTurn(actor, target), FixedMul(speed, locvar2));
	P_ActionPlaySound("A_Boss2PogoSFX", actor, actor->info->activesound);
	actor->momz = FixedMul(locvar1, actor->scale);
	actor->reactiontime = 1;
}

void A_Boss2PogoTarget(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss2PogoTarget)
	const fixed16_t near = FixedMul(512 * FRACUNIT, actor->scale);
	mobj_t *target = actor->target;
	const bool unusable = !P_ActionShootableTarget(actor) || (target->player && target->player->flashing) ||
		P_ActionFlatDistance(actor, target) > near;
	// A target that is dead, flashing or too far leads to two searches, the first limited to 512
	// units. The second runs only if that fails, and if both fail there is no hop.
	if (unusable && !P_LookForPlayers(actor, true, false, 512 * FRACUNIT) && !P_LookForPlayers(actor, true, false, 0))
		return;
	if (!P_ActionLive(actor) || !P_ActionLive(actor->target))
		return;
	target = actor->target;
	const fixed16_t speed = FixedMul(actor->info->speed, locvar2);
	const bool flee = (target->player && target->player->flashing > 35) || (actor->flags2 & MF2_FRET);
	if (flee)
	{
		actor->z += 1;
		actor->momz = FixedMul(locvar1, actor->scale);
		actor->angle = RandomSideTurn(actor, target);
		P_InstaThrust(actor, actor->angle + ANGLE_180, FixedMul(speed, actor->scale));
	}
	else if (P_ActionFlatDistance(actor, target) <= near)
	{
		// Gravity is measured by clearing the momentum, letting P_CheckGravity add one step of it
		// and reading the result. The real momentum is set afterwards.
		actor->momz = 0;
		P_CheckGravity(actor, false);
		const fixed16_t g = actor->momz;
		actor->z += 1;
		actor->momz = FixedMul(locvar1 + locvar1 / 4, actor->scale);
		const int64_t mz = actor->momz;
		// For a rise of 10 units a tic, equal floors and a target 48 high this is 24 + 100 = 124,
		// with root about 11.1. Gravity of -0.5 gives t about 42.3 and twice 84.5, so a target 256
		// units away needs about 3 units a tic. The sums are in 64 bits and clamped.
		const int64_t under = static_cast<int64_t>(target->height / 2) + target->floorz - actor->floorz +
			mz * mz / FRACUNIT;
		const fixed16_t root = FixedSqrt(Saturate(std::max<int64_t>(under, 0)));
		const fixed16_t t = g ? Saturate(-((mz + root) << FRACBITS) / g) : 0;
		const fixed16_t twice = Saturate(2 * static_cast<int64_t>(t));
		const fixed16_t dist = P_ActionFlatDistance(actor, target);
		actor->angle = R_PointToAngle2(actor->x, actor->y, target->x, target->y);
		// Without gravity there is no flight time, so the flat speed is 0 and the division is
		// avoided.
		P_InstaThrust(actor, actor->angle, twice ? Saturate((static_cast<int64_t>(dist) << FRACBITS) / twice) : 0);
	}
	else
		PogoHop(actor, RandomSideTurn(actor, target), speed);
	P_ActionPlaySound("A_Boss2PogoTarget", actor, actor->info->activesound);
	// Here missilestate is read as an object type, not as a state; 0 means that nothing is
	// dropped. The object starts directly below the boss, by its own height.
	const int32_t drop = actor->info->missilestate;
	if (drop && P_ActionType("A_Boss2PogoTarget", drop))
	{
		mobj_t *shot = P_SpawnMobj(actor->x, actor->y, actor->z - mobjinfo[drop].height, static_cast<mobjtype_t>(drop));
		if (shot)
			P_SetTarget2(&shot->target, actor);
	}
	// Arms the goop burst that A_Boss2Pogo throws on the way down.
	if (P_ActionLive(actor))
		actor->reactiontime = 1;
}
