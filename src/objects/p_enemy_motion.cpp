// The general-purpose actions of definition files that spawn, turn, roll,
// thrust, stop, home, push, knock back and orbit.
#include <cstdint>

#include "console/console.h"
#include "info/info.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "objects/p_enemy_local.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "world/r_geometry.h"

namespace
{
// The stream random turns are drawn from.
constexpr randclass_t kTurnStream = 6;

using behave::Cos;
using behave::Sin;

int32_t High(int32_t packed)
{
	return static_cast<int16_t>(static_cast<uint32_t>(packed) >> 16);
}

int32_t Low(int32_t packed)
{
	return static_cast<int16_t>(packed & 0xFFFF);
}

// Types and state numbers are read with this one: 0xFFFF is 65535 here but -1 through Low.
int32_t LowUnsigned(int32_t packed)
{
	return packed & 0xFFFF;
}

bool Present(const mobj_t *mo)
{
	return mo && !P_MobjWasRemoved(mo);
}

bool Flipped(const mobj_t *mo)
{
	return (mo->eflags & MFE_VERTICALFLIP) != 0;
}

// Whole units as 16.16, wrapping as a definition's 32-bit numbers do.
fixed16_t Units(int32_t units)
{
	// The shift is done unsigned so that large numbers wrap without undefined behaviour: 40000
	// becomes -25536 units.
	return static_cast<fixed16_t>(static_cast<uint32_t>(units) << FRACBITS);
}

fixed16_t Scaled(const mobj_t *mo, int32_t units)
{
	return FixedMul(Units(units), mo->scale);
}

binangle_t Degrees(int32_t degrees)
{
	return FixedAngle(Units(degrees));
}

// A random angle between the two whole-degree bounds.
binangle_t RandomDegrees(int32_t lowest, int32_t highest)
{
	// The draw is made in 16.16, so fractions of a degree come up between the bounds. Equal bounds
	// give exactly that angle.
	return FixedAngle(P_RandomRange(kTurnStream, Units(lowest), Units(highest)));
}

// The spawner's facing and flip passed on to what it spawned.
mobj_t *Inherit(const mobj_t *spawner, mobj_t *mo)
{
	// Returns null when nothing was spawned or the new object is already gone, so callers need
	// only a null test.
	if (!Present(mo))
		return nullptr;
	mo->angle = spawner->angle;
	if (Flipped(spawner))
		mo->flags2 |= MF2_OBJECTFLIP;
	return mo;
}

// type at the spawner's place offset by var1's halves and var2's high half along the world axes, scaled.
mobj_t *SpawnRelative(const char *action, mobj_t *actor, int32_t type)
{
	// This helper reads the global var1 and var2, not the caller's copies, so it has to run before
	// anything that could change them.
	CONS_Debug(DBG_GAMELOGIC, "%s called from object type %d, var1: %d, var2: %d\n", action, actor->type, var1, var2);
	// Checked before type indexes mobjinfo below.
	if (!P_ActionType(action, type))
		return nullptr;
	const fixed16_t dz = Scaled(actor, High(var2));
	const fixed16_t x = FixedWrapAdd(actor->x, Scaled(actor, High(var1)));
	const fixed16_t y = FixedWrapAdd(actor->y, Scaled(actor, Low(var1)));
	// Under reversed gravity the offset runs down from the actor's top, and the new object's
	// height is taken off so that its top lies there. With z 100, height 50, offset 10 and a new
	// height of 20, z is 120 and the top is 140.
	const fixed16_t z = Flipped(actor) ? actor->z + actor->height - (dz + mobjinfo[type].height) : actor->z + dz;
	return Inherit(actor, P_SpawnMobj(x, y, z, static_cast<mobjtype_t>(type)));
}

// The object an action works on: the tracer when asked, else the target.
mobj_t *Chosen(const mobj_t *actor, bool tracer)
{
	mobj_t *mo = tracer ? actor->tracer : actor->target;
	return Present(mo) ? mo : nullptr;
}

// Turns the angle by (relative) or to a random angle between the two whole-degree bounds.
void Turn(binangle_t &angle, bool relative, int32_t lowest, int32_t highest)
{
	// The sum wraps around the circle, and negative bounds turn the other way. Equal bounds give a
	// fixed turn without randomness in the outcome.
	angle = (relative ? angle : 0) + RandomDegrees(lowest, highest);
}
} // namespace

void A_SpawnObjectAbsolute(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SpawnObjectAbsolute)
	const int32_t type = LowUnsigned(locvar2);
	// Positions are whole map units, not scaled by the actor. Each is a signed 16-bit half, so the
	// reach is -32768 to 32767.
	if (P_ActionType("A_SpawnObjectAbsolute", type))
		Inherit(actor,
			P_SpawnMobj(Units(High(locvar1)), Units(Low(locvar1)), Units(High(locvar2)),
				static_cast<mobjtype_t>(type)));
}

void A_SpawnObjectRelative(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SpawnObjectRelative)
	SpawnRelative("A_SpawnObjectRelative", actor, LowUnsigned(locvar2));
}

void A_SpawnParticleRelative(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SpawnParticleRelative)
	mobj_t *particle = SpawnRelative("A_SpawnParticleRelative", actor, MT_PARTICLE);
	// The low half of var2 is a state for the particle here, not a type as in
	// A_SpawnObjectRelative.
	if (particle)
		P_ActionSetState("A_SpawnParticleRelative", particle, LowUnsigned(locvar2));
}

void A_ChangeAngleRelative(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ChangeAngleRelative)
	Turn(actor->angle, true, locvar1, locvar2);
}

void A_ChangeAngleAbsolute(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ChangeAngleAbsolute)
	Turn(actor->angle, false, locvar1, locvar2);
}

void A_RollAngle(mobj_t *actor)
{
	// A nonzero var2 sets the roll to var1 degrees; 0 adds them to the present roll.
	YRVO_ACTION_ENTRY(RollAngle)
	actor->rollangle = (locvar2 ? 0 : actor->rollangle) + Degrees(locvar1);
}

void A_ChangeRollAngleRelative(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ChangeRollAngleRelative)
	Turn(actor->rollangle, true, locvar1, locvar2);
}

void A_ChangeRollAngleAbsolute(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ChangeRollAngleAbsolute)
	Turn(actor->rollangle, false, locvar1, locvar2);
}

void A_MoveRelative(mobj_t *actor)
{
	// Adds to the present momentum, at an angle counted from the facing. A_MoveAbsolute replaces
	// the horizontal momentum instead and counts its angle from the map's east.
	YRVO_ACTION_ENTRY(MoveRelative)
	P_Thrust(actor, actor->angle + Degrees(locvar1), Scaled(actor, locvar2));
}

void A_MoveAbsolute(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(MoveAbsolute)
	P_InstaThrust(actor, Degrees(locvar1), Scaled(actor, locvar2));
}

void A_Thrust(mobj_t *actor)
{
	// A var1 of 0 is only logged and the action goes on: with var2 set it stops the actor
	// horizontally.
	YRVO_ACTION_ENTRY(Thrust)
	if (!locvar1)
		CONS_Debug(DBG_GAMELOGIC, "A_Thrust: Var1 not specified!\n");
	const fixed16_t speed = Scaled(actor, locvar1);
	if (locvar2)
		P_InstaThrust(actor, actor->angle, speed);
	else
		P_Thrust(actor, actor->angle, speed);
}

void A_ZThrust(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ZThrust)
	if (!locvar1)
		CONS_Debug(DBG_GAMELOGIC, "A_ZThrust: Var1 not specified!\n");
	if (locvar2 & 0xFFFF)
		actor->momx = actor->momy = 0;
	// Moves the object by 1/65536 unit off the surface its gravity pulls it to, so that it isn't
	// resting there when the momentum is set.
	actor->z += Flipped(actor) ? -1 : 1;
	// A high half of 0 in var2 adds to the vertical momentum; any other value replaces it. The low
	// half has already decided whether horizontal movement is cleared.
	P_SetObjectMomZ(actor, Units(locvar1), (locvar2 >> 16) == 0);
}

void A_ForceStop(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ForceStop)
	actor->momx = actor->momy = 0;
	// A nonzero var1 stops horizontal movement only, so a falling object goes on falling.
	if (!locvar1)
		actor->momz = 0;
}

// Step s of n around the loop faces 360 x s / n degrees up from the facing; a
// count of 0 counts as 1.
void A_InstaLoop(mobj_t *actor)
{
	const uint32_t steps = static_cast<uint32_t>(var1) >> 16;
	const uint64_t step = static_cast<uint32_t>(var1) & 0xFFFF;
	// The high half of var1 is the number of steps and the low half the step, reduced modulo the
	// count. Step 2 of 8 gives 2 * 2^32 / 8 = 0x40000000, 90 degrees, which sends the object
	// straight up. The remainder is below 65536, so the shift by 32 fits in 64 bits.
	const binangle_t a = steps ? static_cast<binangle_t>(((step % steps) << 32) / steps) : 0;
	YRVO_ACTION_ENTRY(InstaLoop)
	const fixed16_t speed = Units(locvar2 < 1 ? 1 : locvar2);
	P_InstaThrust(actor, actor->angle, FixedMul(FixedMul(Cos(a), speed), actor->scale));
	P_SetObjectMomZ(actor, FixedMul(Sin(a), speed), false);
}

void A_HomingChase(mobj_t *actor)
{
	// The tracer is chased only when var2 is exactly 1; other values mean the target.
	YRVO_ACTION_ENTRY(HomingChase)
	const mobj_t *chased = Chosen(actor, locvar2 == 1);
	if (!chased || chased->health == 0)
		return;
	actor->angle = R_PointToAngle2(actor->x, actor->y, chased->x, chased->y);
	const fixed16_t dx = FixedWrapSub(chased->x, actor->x);
	const fixed16_t dy = FixedWrapSub(chased->y, actor->y);
	const fixed16_t dz = FixedWrapSub(chased->z, actor->z);
	fixed16_t distance = FixedHypot(FixedHypot(dx, dy), dz);
	// Keeps the divisions below from dividing by 0 when both objects are at the same place.
	if (distance < 1)
		distance = 1;
	// var1 is already 16.16, unlike the whole units A_Thrust takes.
	const fixed16_t speed = FixedMul(locvar1, actor->scale);
	// Each axis gets its share of the distance: at speed 10, an offset of 3 across, 4 along and 0
	// up gives momenta of 6, 8 and 0. The old momentum is replaced, so repeated calls follow a
	// moving object.
	actor->momx = FixedMul(FixedDiv(dx, distance), speed);
	actor->momy = FixedMul(FixedDiv(dy, distance), speed);
	actor->momz = FixedMul(FixedDiv(dz, distance), speed);
}

void A_KnockBack(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(KnockBack)
	mobj_t *knocked = Chosen(actor, locvar1 != 0);
	if (!knocked)
	{
		if (cht_debug)
			CONS_Printf("A_KnockBack: No target!\n");
		return;
	}
	// Reversing both parts sends the object back the way it came at the same horizontal speed;
	// momz is kept. The wrapping subtraction also takes the lowest fixed value.
	knocked->momx = FixedWrapSub(0, knocked->momx);
	knocked->momy = FixedWrapSub(0, knocked->momy);
}

void A_PushAway(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(PushAway)
	mobj_t *pushed = Chosen(actor, (locvar2 >> 16) != 0);
	if (!pushed)
		return;
	// The angle runs from the actor to the other object, so a negative var1 pulls it closer.
	const binangle_t away = R_PointToAngle2(actor->x, actor->y, pushed->x, pushed->y);
	const fixed16_t speed = Scaled(actor, locvar1);
	if (locvar2 & 0xFFFF)
		P_InstaThrust(pushed, away, speed);
	else
		P_Thrust(pushed, away, speed);
}

namespace
{
// Whole units, before the actor's scale is applied.
struct orbit_radii
{
	int32_t x, y, z;
};

orbit_radii OrbitRadii(const mobj_t *actor, uint32_t packed)
{
	// This flag turns threshold into three packed 10-bit radii, each 0 to 1023, and takes
	// precedence over radii in var2.
	if (actor->flags & MF_GRENADEBOUNCE)
	{
		const auto threshold = static_cast<uint32_t>(actor->threshold);
		return {static_cast<int32_t>(threshold & 0x3FF), static_cast<int32_t>((threshold >> 10) & 0x3FF),
			static_cast<int32_t>((threshold >> 20) & 0x3FF)};
	}
	// Bit 17 says that var2 carries the radii, in 6-bit fields of 0 to 63 starting at bits 10, 20
	// and 26. Without it the fixed radii below apply.
	if (packed & 0x20000)
		return {static_cast<int32_t>((packed >> 10) & 0x3F), static_cast<int32_t>((packed >> 20) & 0x3F),
			static_cast<int32_t>((packed >> 26) & 0x3F)};
	return {32, 32, 20};
}
} // namespace

void A_OrbitVespra(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(OrbitVespra)
	const mobj_t *target = Chosen(actor, false);
	if (!target)
	{
		if (cht_debug)
			CONS_Printf("ERROR: Powerup has no target!\n");
		return;
	}
	const auto packed = static_cast<uint32_t>(locvar2);
	const orbit_radii radii = OrbitRadii(actor, packed);
	// extravalue1 keeps the orbit's angle between calls, and var1 is the step in binary angle
	// units: 0x01000000 completes a round in 256 calls. The unsigned sum wraps cleanly at a full
	// turn.
	actor->extravalue1 = static_cast<int32_t>(
		static_cast<uint32_t>(actor->extravalue1) + static_cast<uint32_t>(locvar1));
	const auto a = static_cast<binangle_t>(actor->extravalue1);
	const binangle_t phase = Degrees(static_cast<int32_t>(packed & 0x3FF));
	const fixed16_t x = target->x + FixedMul(Cos(a), Scaled(actor, radii.x));
	const fixed16_t y = target->y + FixedMul(Sin(a), Scaled(actor, radii.y));
	// The phase from var2's low 10 bits tilts the orbit: at 0 the object is highest where x is
	// largest, at 90 degrees it is lowest where y is largest. The centre lies 16 scaled units
	// above the target's z.
	const fixed16_t z = target->z + FixedMul(Cos(a + phase), Scaled(actor, radii.z)) + 16 * actor->scale;
	P_RelinkAt(actor, x, y, z);
	// A quarter turn ahead of the orbit angle, which is the direction of travel on a round orbit
	// with a positive step.
	actor->angle = a + ANGLE_90;
	// Bit 18 of var2 lets the actor keep its own scale; otherwise it follows the target's.
	if (!(packed & 0x40000) && actor->destscale != target->destscale)
		actor->destscale = target->destscale;
}

void A_Custom3DRotate(mobj_t *actor)
{
	// Both come from the global var1, read before the entry macro makes its copies.
	const fixed16_t radius = Scaled(actor, LowUnsigned(var1));
	const fixed16_t lift = Scaled(actor, High(var1));
	YRVO_ACTION_ENTRY(Custom3DRotate)
	const mobj_t *target = actor->target;
	if (!Present(target))
	{
		CONS_Debug(DBG_GAMELOGIC, "Error: A_Custom3DRotate: Object has no target.\n");
		// The actor is gone after this, so the function has to return without touching it. A dead
		// target ends the actor the same way.
		P_RemoveMobj(actor);
		return;
	}
	if (target->health == 0)
	{
		P_RemoveMobj(actor);
		return;
	}
	const int32_t across = High(locvar2), upward = Low(locvar2);
	// With neither speed set the actor stays where it is and doesn't follow the target either.
	if (across == 0 && upward == 0)
	{
		CONS_Debug(DBG_GAMELOGIC, "Error: A_Custom3DRotate: Object has no speed.\n");
		return;
	}
	// Both speeds are in tenths of a degree per call: 45 turns by 4.5 degrees. The division is
	// done in 16.16, so the fraction survives.
	actor->angle += FixedAngle(Units(across) / 10);
	actor->movedir = static_cast<int32_t>(static_cast<uint32_t>(actor->movedir) + FixedAngle(Units(upward) / 10));
	const auto around = static_cast<binangle_t>(actor->movedir);
	// Lines up the middle of the actor with the middle of the target, then adds the lift.
	const fixed16_t centre = target->z + lift + target->height / 2 - actor->height / 2;
	// Without an upward speed the path is a level circle of the full radius, and movedir has no
	// effect on it.
	if (upward == 0)
	{
		P_RelinkAt(actor, target->x + FixedMul(Cos(actor->angle), radius),
			target->y + FixedMul(Sin(actor->angle), radius), centre);
		return;
	}
	// Otherwise the actor moves over a sphere, with movedir measured from the top. At 0 the ring
	// is 0 and the actor is straight above the centre; at 90 degrees it is level with it at the
	// full radius. Past 180 degrees the ring turns negative, which carries the actor up the
	// opposite side.
	const fixed16_t ring = FixedMul(Sin(around), radius);
	P_RelinkAt(actor, target->x + FixedMul(Cos(actor->angle), ring), target->y + FixedMul(Sin(actor->angle), ring),
		centre + FixedMul(Cos(around), radius));
}
