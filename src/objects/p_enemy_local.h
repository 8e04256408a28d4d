// What the action modules share: the entry every action makes, and the
// checked ways of reading the numbers an object type's row gives an action
// (rows are add-on data).
#pragma once

#include <cstdint>

#include "info/sfx_numbers.h"
#include "math/tables.h"
#include "objects/p_enemy.h"
#include "playsim/p_mobj.h"

struct mobj_t;

// Every action copies its arguments and consults its script replacement before anything else.
#define YRVO_ACTION_ENTRY(routine) \
	const int32_t locvar1 = var1; \
	const int32_t locvar2 = var2; \
	static_cast<void>(locvar1); \
	static_cast<void>(locvar2); \
	if (P_ActionReplaced(ACTION_##routine, actor)) \
		return;

// Plays sound at the object when it names an entry of the sound table (0 plays nothing quietly).
void P_ActionPlaySound(const char *action, const mobj_t *origin, int32_t sound);
// Enters state when it is inside the state table; false when the object is gone afterwards or the state was refused.
bool P_ActionSetState(const char *action, mobj_t *actor, int32_t state);
// The same without the state's action.
bool P_ActionSetStateNF(const char *action, mobj_t *actor, int32_t state);
// Spawns type at the object's place offset by (x, y, z) when the type can spawn; null otherwise.
mobj_t *P_ActionSpawn(const char *action, mobj_t *source, int32_t x, int32_t y, int32_t z, int32_t type);

// value OP operand for the custom-value actions (1 subtract, 2 add, 3 remainder, 4 divide, 5 multiply, other: the
// operand), worked in 64 bits and cut to 32; remainder and divide by 0 keep the value.
int32_t P_CustomValueOperation(int32_t value, int32_t operand, int32_t operation);
// The live object of the type nearest to the actor across the map (the farthest), horizontally; counts, when given,
// says which objects take part. Ties keep the first in thinker order.
mobj_t *P_ActionFindNearest(const mobj_t *actor, int32_t type, bool farthest, bool (*counts)(const mobj_t *));
// Stores new object flags; a change of MF_NOSECTOR or MF_NOBLOCKMAP takes the object out of the map's lists first
// and puts it back after.
void P_ActionStoreFlags(mobj_t *mo, uint32_t flags);
// Turns the actor 45 degrees toward its movedir, as every chase does first.
void P_FaceMoveDirection(mobj_t *actor);
// The compass diagonal from the actor toward the target.
int32_t P_DiagonalToward(const mobj_t *actor, const mobj_t *target);
// Runs func over the objects of the blockmap cells within reach of the object's centre.
void P_ActionThingsAround(const mobj_t *mo, fixed16_t reach, int32_t (*func)(mobj_t *));

// Small readings the enemy actions share: an object that is there, reversed
// gravity, and the fine sine and cosine of a binary angle.
inline bool P_ActionLive(const mobj_t *mo)
{
	return mo && !P_MobjWasRemoved(mo);
}
inline bool P_ActionFlipped(const mobj_t *mo)
{
	return (mo->eflags & MFE_VERTICALFLIP) != 0;
}
inline fixed16_t P_ActionCos(binangle_t a)
{
	return finecosine[a >> ANGLETOFINESHIFT];
}
inline fixed16_t P_ActionSin(binangle_t a)
{
	return finesine[a >> ANGLETOFINESHIFT];
}
// Stops the object's sounds.
void P_ActionStopSounds(const mobj_t *mo);
inline bool P_ActionShootableTarget(const mobj_t *actor)
{
	return P_ActionLive(actor->target) && (actor->target->flags & MF_SHOOTABLE);
}
// The horizontal distance between two objects.
fixed16_t P_ActionFlatDistance(const mobj_t *a, const mobj_t *b);
// Faces the target through A_FaceTarget, so that a script's replacement of it
// counts; false when the actor or its target is gone afterwards.
bool P_ActionFaceTarget(mobj_t *actor);
