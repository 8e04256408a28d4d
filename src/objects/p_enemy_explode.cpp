// The actions of scenery and hazards that explode, scatter debris, trail
// smoke or sparks, or shoot lava: the barrel's chain reaction, the dust ring,
// the sea mine, flame particles, the light beam, scenery stacked down to the
// floor, the lava fall and the fire shrink.
#include <cstdint>

#include "console/console.h"
#include "info/info.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_sight.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{
// Random streams: dust and debris, flames and beams, mine pieces, smoke.
constexpr randclass_t kDustStream = 0, kFlameStream = 3, kMineStream = 19, kSmokeStream = 20;

using behave::Cos;
using behave::Sin;

// Null gives false before the removal test runs, so callers can pass a spawn result or an object
// link straight in.
bool Present(const mobj_t *mo)
{
	return mo && !P_MobjWasRemoved(mo);
}

// The shift is made on an unsigned value because older C++ leaves a left shift of a negative
// signed value undefined. Units(-64) still comes out as -64 units; 32768 and above do not fit and
// wrap.
fixed16_t Units(int32_t units)
{
	return static_cast<fixed16_t>(static_cast<uint32_t>(units) << FRACBITS);
}

// flags2 is overwritten, not or-ed, so earlier bits such as MF2_OBJECTFLIP are gone afterwards. A
// caller that needs them must read them first.
void BecomeBlast(mobj_t *mo)
{
	P_ActionStoreFlags(mo, MF_NOCLIP | MF_NOGRAVITY | MF_NOBLOCKMAP);
	mo->flags2 = MF2_EXPLOSION;
}

// The unit vector of (dx, dy, dz) times speed, each division guarded.
void MoveAlong(mobj_t *mo, fixed16_t dx, fixed16_t dy, fixed16_t dz, fixed16_t speed)
{
	fixed16_t length = FixedHypot(FixedHypot(dx, dy), dz);
	// A zero vector would divide by zero; with length 1 it gives zero momentum instead. For (3, 4,
	// 0) units and speed 10 the length is 5 and the momentum (6, 8, 0).
	if (length < 1)
		length = 1;
	mo->momx = FixedMul(FixedDiv(dx, length), speed);
	mo->momy = FixedMul(FixedDiv(dy, length), speed);
	mo->momz = FixedMul(FixedDiv(dz, length), speed);
}

// The two dust rings of a blast: four at the top, six at half height.
void BlastDust(mobj_t *mo, int32_t type, fixed16_t scale)
{
	// The top ring passes radius 0 and the lower one FRACUNIT, so the lower dust is pushed outward
	// one unit a tic harder, before the random part.
	P_DustRing(type, 4, mo->x, mo->y, mo->z + mo->height, 0, FRACUNIT, scale);
	P_DustRing(type, 6, mo->x, mo->y, mo->z + mo->height / 2, FRACUNIT, FRACUNIT, scale);
}

// The first player in the game whose object is horizontally nearer than reach.
const mobj_t *PlayerWithin(const mobj_t *actor, fixed16_t reach)
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const mobj_t *mo = players[i].mo;
		if (playeringame[i] && Present(mo) && R_PointToDist2(actor->x, actor->y, mo->x, mo->y) < reach)
			return mo;
	}
	return nullptr;
}

// The barrel of the chain reaction running now, with its blast's reach and push.
mobj_t *barrel = nullptr;
// The block walk hands TNTExplodeThing nothing but the thing, so A_TNTExplode passes the barrel
// and these two through shared state. Both are multipliers: 1 stands for a reach of 256 units and
// a push of 32.
uint8_t exploderadius = 0, explodethrust = 0;

// Each path returns BMIT_CONTINUE, so one hit does not end the walk over a block. Things of
// another type take damage; barrels of the same type are thrown and put in their missile state,
// which carries the reaction on.
int32_t TNTExplodeThing(mobj_t *thing)
{
	// Damage dealt earlier in the walk can have removed the barrel. The things still to come are
	// then passed over.
	if (thing == barrel || !Present(barrel))
		return BMIT_CONTINUE;
	const fixed16_t dx = FixedWrapSub(thing->x, barrel->x);
	const fixed16_t dy = FixedWrapSub(thing->y, barrel->y);
	const fixed16_t dz = FixedWrapSub(thing->z, barrel->z) + (thing->height - barrel->height / 2) / 2;
	const fixed16_t distance = FixedHypot(FixedHypot(dx, dy), dz);
	// The distance test comes first, so sight is checked just for things nearer than 256 units.
	// One at exactly 256 escapes.
	if (distance >= Units(exploderadius * 256) || !P_CheckSight(barrel, thing))
		return BMIT_CONTINUE;
	if (thing->type != barrel->type)
	{
		// The barrel's own target is hurt while the link to it is cut, and the link is put back
		// only if both outlive the damage. The local pointer keeps naming this barrel even if the
		// call changes the shared one.
		if (barrel->target == thing)
		{
			mobj_t *const blaster = barrel;
			P_SetTarget2(&blaster->target, static_cast<mobj_t *>(nullptr));
			P_DamageMobj(thing, blaster, nullptr, 1, DMG_NORMAL);
			if (Present(blaster) && Present(thing))
				P_SetTarget2(&blaster->target, thing);
			return BMIT_CONTINUE;
		}
		// The damage is credited to the barrel's target while that still exists, otherwise to the
		// barrel itself, so the source is not a removed object.
		mobj_t *source = Present(barrel->target) ? barrel->target : barrel;
		P_DamageMobj(thing, source, source, 1, DMG_NORMAL);
		return BMIT_CONTINUE;
	}
	// A barrel that has left its spawn state is already part of the reaction. Without this test,
	// overlapping blasts would throw it again and restart its missile state.
	if (thing->state != &states[thing->info->spawnstate])
		return BMIT_CONTINUE;
	P_ActionPlaySound("A_TNTExplode", thing, mobjinfo[barrel->type].attacksound);
	// The vector from the barrel to the thing is reused as the direction of the push, at 32 units
	// a tic in total.
	MoveAlong(thing, dx, dy, dz, Units(explodethrust * 32));
	P_ActionStoreFlags(thing, MF_MISSILE | MF_NOBLOCKMAP);
	P_ActionSetState("A_TNTExplode", thing, thing->info->missilestate);
	return BMIT_CONTINUE;
}

// The blockmap column or row of a coordinate, held inside the map.
int32_t BlockIndex(fixed16_t coordinate, fixed16_t origin, int32_t cells)
{
	// Shifting by 23 drops the 16 fraction bits and divides by 128 units, the width of a block:
	// 300 units past the origin gives 2. The subtraction is done in 64 bits so that far
	// coordinates cannot overflow. The number of cells must be above zero, or the upper bound
	// becomes -1.
	const int64_t index = (static_cast<int64_t>(coordinate) - origin) >> 23;
	return static_cast<int32_t>(index < 0 ? 0 : index >= cells ? cells - 1 : index);
}
} // namespace

void P_DustRing(int32_t type, uint32_t count, fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t radius,
	fixed16_t initscale, fixed16_t scale)
{
	// A count of zero would divide by zero in the step below.
	if (count == 0 || !P_ActionType("P_DustRing", type))
		return;
	// A full turn is 2 to the 32nd, which needs 64 bits before the division. Four pieces give a
	// step of 0x40000000, or 90 degrees; six give about 60.
	const binangle_t step = static_cast<binangle_t>((uint64_t{1} << 32) / count);
	for (uint32_t i = 0; i < count; i++)
	{
		const binangle_t a = i * step;
		mobj_t *dust = P_SpawnMobj(x, y, z, static_cast<mobjtype_t>(type));
		if (!Present(dust))
			continue;
		dust->angle = a + ANGLE_90;
		// The dust starts at initscale times scale and grows toward four times scale or more, by a
		// 24th of scale a tic. From 1 to 4 that takes 72 tics.
		P_SetScale(dust, FixedMul(initscale, scale));
		dust->destscale = FixedMul(P_RandomFixed(kDustStream) + 4 * FRACUNIT, scale);
		dust->scalespeed = scale / 24;
		// The radius adds to the thrust, not to the position: the whole ring starts at one point
		// and opens as it moves.
		P_Thrust(dust, a, radius + FixedMul(P_RandomFixed(kDustStream), scale));
		// The byte less 128 runs from -128 to 127, so at scale 1 the vertical speed lies between
		// -2 and just under 2 units a tic.
		dust->momz = (static_cast<int32_t>(P_RandomByte(kDustStream)) - 128) * (scale / 64);
	}
}

// With barrel null, TNTExplodeThing ignores whatever it is given until A_TNTExplode sets the state
// again.
void P_ResetExplosionWalk()
{
	barrel = nullptr;
	exploderadius = explodethrust = 0;
}

// The actor becomes the blast, then visits each block within reach and lets TNTExplodeThing act on
// what is there. locvar1 is the dust type, with 0 for none.
void A_TNTExplode(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(TNTExplode)
	if (Present(actor->tracer))
	{
		// The partner's link back is cleared first, because it is reached through the actor's own
		// tracer.
		P_SetTarget2(&actor->tracer->tracer, static_cast<mobj_t *>(nullptr));
		P_SetTarget2(&actor->tracer, static_cast<mobj_t *>(nullptr));
	}
	BecomeBlast(actor);
	P_ActionPlaySound("A_TNTExplode", actor, actor->info->deathsound);

	// A thing met in the walk may run this action itself before the walk ends. Saving the outer
	// barrel lets the interrupted walk go on with its own. The two multipliers need no saving,
	// since each explosion sets them to 1.
	mobj_t *const outer = barrel;
	barrel = actor;
	explodethrust = exploderadius = 1;
	const fixed16_t reach = Units(exploderadius * 256);
	if (bmapwidth > 0 && bmapheight > 0)
	{
		// Both ends are held inside the map, so a blast near the edge visits fewer blocks. An
		// actor 300 units past the origin reaches from 44 to 556, which is columns 0 to 4.
		const int32_t x0 = BlockIndex(FixedWrapSub(actor->x, reach), bmaporgx, bmapwidth);
		const int32_t x1 = BlockIndex(FixedWrapAdd(actor->x, reach), bmaporgx, bmapwidth);
		const int32_t y0 = BlockIndex(FixedWrapSub(actor->y, reach), bmaporgy, bmapheight);
		const int32_t y1 = BlockIndex(FixedWrapAdd(actor->y, reach), bmaporgy, bmapheight);
		for (int32_t bx = x0; bx <= x1; bx++)
			for (int32_t by = y0; by <= y1; by++)
				P_BlockThingsIterator(bx, by, TNTExplodeThing);
	}
	// The shared pointer is restored before the removal test, so the early return cannot leave it
	// on a removed actor.
	barrel = outer;
	if (P_MobjWasRemoved(actor))
		return;
	P_StartQuakeFromMobj(5, 9 * actor->scale, 512 * actor->scale, actor);
	if (locvar1)
		BlastDust(actor, locvar1, actor->scale);
	actor->destscale = FixedMul(actor->destscale, 4 * FRACUNIT);
}

void A_Boss5BombExplode(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Boss5BombExplode)
	BecomeBlast(actor);
	// Without a target there is nobody to credit, so the radius attack is skipped while dust and
	// quake still follow. Both reaches grow with the radius: 16 units give 112 for damage and 320
	// for the quake.
	if (Present(actor->target))
		P_RadiusAttack(actor, actor->target, 7 * actor->radius, DMG_NORMAL, true);
	if (P_MobjWasRemoved(actor))
		return;
	BlastDust(actor, locvar1, actor->scale);
	P_StartQuakeFromMobj(5, 9 * actor->scale, 20 * actor->radius, actor);
}

void A_CanarivoreGas(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CanarivoreGas)
	const fixed16_t z = actor->z + actor->height / 5;
	// An initscale of 0x1999 is about a tenth, so the puffs start small and swell. Both rings
	// start at one height and differ in their outward push.
	P_DustRing(locvar1, 4, actor->x, actor->y, z, 0, 0x1999, actor->scale);
	P_DustRing(locvar1, 6, actor->x, actor->y, z, FRACUNIT, 0x1999, actor->scale);
}

void A_MineExplode(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(MineExplode)
	A_Scream(actor);
	if (P_MobjWasRemoved(actor))
		return;
	P_ActionStoreFlags(actor, MF_NOGRAVITY | MF_NOCLIP);
	P_StartQuakeFromMobj(11, 8 * actor->scale, 512 * actor->scale, actor);
	P_RadiusAttack(actor, actor->tracer, Units(192), DMG_NORMAL, true);
	if (P_MobjWasRemoved(actor))
		return;
	// The water flags and watertop are refreshed here, before the code below picks the sound, the
	// pieces and the splash from them.
	P_MobjCheckWater(actor);
	const bool under = (actor->eflags & MFE_UNDERWATER) != 0;
	P_StartMobjSound(actor, under ? sfx_v3u57 : sfx_v3u4e);
	const mobjtype_t piece = under ? MT_UWEXPLODE : MT_VELKO3KBOSSEXPLODE;
	// Only water the mine touches has a surface for the pieces and the splash.
	const bool water = (actor->eflags & (MFE_TOUCHWATER | MFE_UNDERWATER)) != 0;
	const fixed16_t centre = actor->z + actor->height / 2;
	// The first of the 17 pieces stays at the mine's own position without a push. The other 16
	// start up to 64 units away on each axis, and below the mine only when it is under water.
	for (int32_t i = 0; i <= 16; i++)
	{
		fixed16_t x = actor->x, y = actor->y, z = actor->z;
		if (i > 0)
		{
			x += Units(P_RandomRange(kMineStream, -64, 64));
			y += Units(P_RandomRange(kMineStream, -64, 64));
			z += Units(P_RandomRange(kMineStream, under ? -64 : 0, 64));
		}
		mobj_t *mo = P_SpawnMobj(x, y, z, piece);
		if (!Present(mo))
			continue;
		// The direction is taken from half the mine's height, so pieces that start lower than that
		// fly downward. One offset by (30, 40, 0) from the centre gets momentum (1.8, 2.4, 0).
		if (i > 0)
			MoveAlong(mo, x - actor->x, y - actor->y, z - centre, 3 * FRACUNIT);
		// Pieces in the open, or poking out of the surface, are made to fall; those wholly under
		// water keep the setting of their type.
		if (!water || mo->z + mo->height > actor->watertop)
			mo->flags &= ~MF_NOGRAVITY;
	}
	if (water)
		P_SpawnMobj(actor->x, actor->y, actor->watertop, (actor->eflags & MFE_TOUCHLAVA) ? MT_LAVASPLISH : MT_SPLISH);
}

void A_MineRange(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(MineRange)
	const mobj_t *target = actor->target;
	if (!Present(target))
		return;
	const fixed16_t flat = R_PointToDist2(actor->x, actor->y, target->x, target->y);
	// The distance includes height and is cut to whole units to match locvar1. With 300 across and
	// 400 up it is 500, which sets the mine off for a locvar1 of 501 but not 500.
	const fixed16_t distance = FixedHypot(flat, FixedWrapSub(target->z, actor->z)) >> FRACBITS;
	if (distance < locvar1)
		P_ActionSetState("A_MineRange", actor, actor->info->meleestate);
}

// The particle type is read from the painchance field, where 0 means none. It appears anywhere
// over the actor's square base and in the upper half of its height: for radius 16 and height 40,
// within 16 units sideways and 20 to 40 up.
void A_FlameParticle(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(FlameParticle)
	const int32_t type = actor->info->painchance;
	if (type == 0 || !P_ActionType("A_FlameParticle", type))
		return;
	const int32_t r = static_cast<int16_t>(actor->radius >> FRACBITS);
	const int32_t h = static_cast<int16_t>(actor->height >> FRACBITS);
	const int32_t a = P_RandomRange(kFlameStream, -r, r);
	const int32_t b = P_RandomRange(kFlameStream, -r, r);
	const int32_t c = P_RandomRange(kFlameStream, h / 2, h);
	mobj_t *particle = P_SpawnMobjFromMobj(actor, Units(a), Units(b), Units(c), static_cast<mobjtype_t>(type));
	if (Present(particle))
		P_SetObjectMomZ(particle, 2 * FRACUNIT, false);
}

void A_LightBeamReset(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(LightBeamReset)
	int32_t b[7];
	// The seven numbers are drawn before use, which fixes which draw feeds which value. Each lies
	// between 0 and 254.
	for (int32_t &byte : b)
		byte = P_RandomKey(kFlameStream, 255);
	// The new scale lies between 0.5 and just under 1.5. Setting the scale and destscale alike
	// leaves nothing to grow or shrink afterwards.
	actor->destscale = FRACUNIT + (b[0] - 128) * FRACUNIT / 256;
	P_SetScale(actor, actor->destscale);
	const mapthing_t *thing = actor->spawnpoint;
	if (!thing)
		return;
	const binangle_t a = FixedAngle(Units(thing->angle));
	actor->momx = (128 - b[1]) * Sin(a) / 128;
	actor->momy = (b[2] - 128) * Cos(a) / 128;
	actor->momz = Units(b[3] - 128) / 128;
	// The beam is placed from its map thing and not from where it is now, so repeated resets do
	// not drift. At angle 0 the sine is 0 and the cosine 1: x stays put and y shifts by up to 64
	// units.
	P_SetOrigin(actor, Units(thing->x) - (b[4] - 128) * Sin(a) / 2, Units(thing->y) + (b[5] - 128) * Cos(a) / 2,
		Units(thing->z) + Units(b[6] - 128) / 2);
}

void A_ConnectToGround(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ConnectToGround)
	if (actor->subsector && actor->subsector->sector && actor->subsector->sector->ffloors)
		P_AdjustMobjFloorZ_FFloors(actor, actor->subsector->sector, 2);
	const bool flip = (actor->flags2 & MF2_OBJECTFLIP) != 0;
	// The gap is negative while there is room to fill, for flipped actors too. At z 100 over floor
	// 0 it starts at -100; a base 16 high leaves -84, and three pieces of 32 bring it to 12. The
	// actor then moves up those 12 to stand on the stack.
	int64_t gap = flip ? static_cast<int64_t>(actor->z) + actor->height - actor->ceilingz
					   : static_cast<int64_t>(actor->floorz) - actor->z;
	if (locvar2 && P_ActionType("A_ConnectToGround", locvar2))
	{
		const fixed16_t base = FixedMul(mobjinfo[locvar2].height, actor->scale);
		if (flip)
			gap += base;
		P_SpawnMobjFromMobj(actor, 0, 0, static_cast<fixed16_t>(gap), static_cast<mobjtype_t>(locvar2));
		gap += base;
	}
	if (locvar1 && P_ActionType("A_ConnectToGround", locvar1))
	{
		const fixed16_t piece = FixedMul(mobjinfo[locvar1].height, actor->scale);
		// A piece without height would leave the gap unchanged, so the loop also requires a
		// positive height.
		if (piece <= 0)
			CONS_Debug(DBG_GAMELOGIC, "A_ConnectToGround: type %d has no height to stack\n", locvar1);
		for (int32_t k = 0; piece > 0 && gap < 0; k++)
		{
			if (k == MAXCONNECTEDPIECES || P_MobjWasRemoved(actor))
			{
				CONS_Debug(DBG_GAMELOGIC, "A_ConnectToGround: stopped at %d pieces\n", MAXCONNECTEDPIECES);
				break;
			}
			mobj_t *mo = P_SpawnMobjFromMobj(actor, 0, 0, static_cast<fixed16_t>(gap),
				static_cast<mobjtype_t>(locvar1));
			// Each piece is turned a quarter further than the last: 45, 135, 225, 315 degrees,
			// then round again.
			if (Present(mo))
				mo->angle = actor->angle + ANGLE_45 + static_cast<binangle_t>(k) * ANGLE_90;
			gap += piece;
		}
	}
	if (gap != 0 && !P_MobjWasRemoved(actor))
		actor->z += static_cast<fixed16_t>((actor->eflags & MFE_VERTICALFLIP) ? -gap : gap);
}

// The random frame is or-ed into the current one, so a state with frame 0 and a locvar1 of 3 shows
// frames 0 to 3. A negative locvar1 counts as 0.
void A_DebrisRandom(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(DebrisRandom)
	actor->frame |= static_cast<uint32_t>(P_RandomRange(kDustStream, 0, locvar1 < 0 ? 0 : locvar1));
	// A_ChangeAngleAbsolute takes its range from var1 and var2, here 0 to 359 degrees. They are
	// set after locvar1 has been used.
	var1 = 0;
	var2 = 359;
	A_ChangeAngleAbsolute(actor);
	if (!P_MobjWasRemoved(actor))
		P_Thrust(actor, actor->angle, 2 * FRACUNIT);
}

void A_SmokeTrailer(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SmokeTrailer)
	if (leveltime % 4 != 0 || !P_ActionType("A_SmokeTrailer", locvar1))
		return;
	const bool flip = (actor->eflags & MFE_VERTICALFLIP) != 0;
	// For a flipped actor the smoke's own scaled height is taken off, so that its top meets the
	// actor's top.
	const fixed16_t z = flip ? actor->z + actor->height - FixedMul(mobjinfo[locvar1].height, actor->scale) : actor->z;
	mobj_t *smoke = P_SpawnMobj(actor->x - actor->momx, actor->y - actor->momy, z, static_cast<mobjtype_t>(locvar1));
	if (!Present(smoke))
		return;
	if (flip)
		smoke->flags2 |= MF2_OBJECTFLIP;
	P_SetObjectMomZ(smoke, FRACUNIT, false);
	smoke->destscale = actor->scale;
	P_SetScale(smoke, actor->scale);
	// Up to three tics are taken off so that puffs do not vanish in step. The lower bound matters:
	// 2 less 3 is -1, which the engine reads as a state without end.
	smoke->tics -= P_RandomByte(kSmokeStream) & 3;
	if (smoke->tics < 1)
		smoke->tics = 1;
}

void A_SpawnFreshCopy(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SpawnFreshCopy)
	mobj_t *copy = P_SpawnMobjFromMobj(actor, 0, 0, 0, actor->type);
	if (!Present(copy))
		return;
	// The copy keeps no flags2 bit but MF2_AMBUSH, and drops whatever its spawning set there.
	copy->flags2 = actor->flags2 & MF2_AMBUSH;
	copy->angle = actor->angle;
	copy->color = actor->color;
	// A balloon bobs round the height it was first put at, not the one it popped at: a copy that took the latter
	// would sink a little with every pop.
	if (actor->type == MT_BALLOON)
		copy->extravalue1 = actor->extravalue1;
	P_SetTarget2(&copy->target, actor->target);
	P_SetTarget2(&copy->tracer, actor->tracer);
	P_ActionPlaySound("A_SpawnFreshCopy", copy, copy->info->seesound);
}

void A_MinecartSparkThink(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(MinecartSparkThink)
	if (actor->momz == 0 && P_IsObjectOnGround(actor))
		actor->momz = Units(P_RandomRange(kDustStream, 2, 4));
	fixed16_t speed = FixedHypot(FixedHypot(actor->momx, actor->momy), actor->momz);
	if (speed < 1)
		speed = 1;
	// This is the direction of travel at length one, so the eight particles sit one unit apart
	// behind the spark whatever its speed. A spark at rest puts them all on its own position.
	const fixed16_t ux = FixedDiv(actor->momx, speed), uy = FixedDiv(actor->momy, speed),
					uz = FixedDiv(actor->momz, speed);
	for (int32_t k = 1; k <= 8; k++)
	{
		mobj_t *spark = P_SpawnMobj(actor->x - k * ux, actor->y - k * uy, actor->z - k * uz, MT_PARTICLE);
		if (!Present(spark))
			continue;
		spark->tics = 2;
		spark->sprite = actor->sprite;
		P_SetScale(spark, spark->scale / 4);
		// destscale follows the quartered scale, or the particle would start growing back.
		spark->destscale = spark->scale;
	}
}

void A_LavafallRocks(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(LavafallRocks)
	if (!PlayerWithin(actor, actor->info->speed / 2))
		return;
	const binangle_t a = FixedAngle(Units(P_RandomKey(kDustStream, 360)));
	// Rocks appear in a ring 4 to 12 units outside the actor's radius, at a random whole degree.
	const fixed16_t reach = Units(P_RandomRange(kDustStream, 4, 12)) + actor->radius;
	P_SpawnMobjFromMobj(actor, FixedMul(Cos(a), reach), FixedMul(Sin(a), reach), 0, MT_LAVAFALLROCK);
}

void A_LavafallLava(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(LavafallLava)
	const int32_t period = 2 * (actor->scale >> FRACBITS);
	if (period == 0)
	{
		CONS_Debug(DBG_GAMELOGIC, "A_LavafallLava: a scale below 1 gives no period\n");
		return;
	}
	// The count runs from a fuse of 40, so a period of 2 matches fuses 40, 38, 36 and so on.
	if ((40 - actor->fuse) % period != 0 || !PlayerWithin(actor, actor->info->speed))
		return;
	mobj_t *lava = P_SpawnMobjFromMobj(actor, 0, 0, -8 * FRACUNIT, MT_LAVAFALL_LAVA);
	if (Present(lava))
		lava->momz = (actor->eflags & MFE_VERTICALFLIP) ? 25 * FRACUNIT : -25 * FRACUNIT;
}

void A_FallingLavaCheck(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(FallingLavaCheck)
	const bool water = (actor->eflags & MFE_TOUCHWATER) != 0;
	if (!water && !P_IsObjectOnGround(actor))
		return;
	// Gravity is turned off and momentum cleared together, so the lava stays where it landed. In
	// water it is first moved to the surface on its own side.
	P_ActionStoreFlags(actor, MF_NOCLIPTHING | MF_NOGRAVITY);
	actor->momz = 0;
	if (water)
		actor->z = (actor->eflags & MFE_VERTICALFLIP) ? actor->waterbottom : actor->watertop;
	P_ActionSetState("A_FallingLavaCheck", actor, actor->info->deathstate);
}

void A_FireShrink(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(FireShrink)
	if (locvar2 == 0)
		return;
	actor->destscale = locvar1;
	// locvar2 is the number of tics needed to lose one mapobjectscale: at a map scale of 1, 32
	// gives 2048 a tic. Zero leaves earlier, before this division.
	actor->scalespeed = mapobjectscale / locvar2;
}
