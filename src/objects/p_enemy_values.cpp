// The general-purpose actions of definition files: arithmetic on an object's
// custom value and its memory, picking targets, hurting, draining rings,
// ending the round and firing line executors.
#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "info/info.h"
#include "kart/k_respawn.h"
#include "math/m_fixed.h"
#include "math/tables.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

// Operations 1 to 5 subtract, add, take the remainder, divide and multiply, and any other number
// sets the value to the operand. For value 7 and operand 3 they give 4, 10, 1, 2 and 21, and
// otherwise 3.
int32_t P_CustomValueOperation(int32_t value, int32_t operand, int32_t operation)
{
	// In 64 bits, cut to 32: the most negative value over -1 wraps instead of trapping.
	const int64_t a = value, b = operand;
	switch (operation)
	{
	case 1: return static_cast<int32_t>(static_cast<uint32_t>(a - b));
	case 2: return static_cast<int32_t>(static_cast<uint32_t>(a + b));
	// A zero operand leaves the value as it was, here and in the division below.
	case 3: return b == 0 ? value : static_cast<int32_t>(static_cast<uint32_t>(a % b));
	case 4: return b == 0 ? value : static_cast<int32_t>(static_cast<uint32_t>(a / b));
	case 5: return static_cast<int32_t>(static_cast<uint32_t>(a * b));
	default: return operand;
	}
}

namespace
{
// Whether a candidate whose larger leg is big can beat the best distance so
// far. The distance is never below the larger leg and, while the legs are
// short enough that it cannot saturate, never above twice it: candidates
// outside those bounds are passed over without the division.
bool MayBeat(uint32_t big, fixed16_t best, bool farthest)
{
	// This is 8192 units in 16.16. From there on the upper bound is not relied on, and the
	// candidate is measured.
	constexpr uint32_t kUnsaturated = 1u << 29;
	if (farthest)
		return big >= kUnsaturated || static_cast<int64_t>(big) * 2 > best;
	// With a best of 100 units, a larger leg of 120 can't be nearer and is skipped. In the
	// farthest search above, a leg of 40 is skipped because its distance is at most 80.
	return big > static_cast<uint32_t>(INT32_MAX) || static_cast<int64_t>(big) <= best;
}
} // namespace

// Walks the object list and returns null when nothing of the type counts. The actor itself is not
// left out, so a nearest search for its own type can return it at distance 0.
mobj_t *P_ActionFindNearest(const mobj_t *actor, int32_t type, bool farthest, bool (*counts)(const mobj_t *))
{
	mobj_t *found = nullptr;
	fixed16_t best = 0;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		// The cast below holds only for thinkers that run P_MobjThinker, so this test has to come
		// first.
		if (th->function != P_MobjThinker)
			continue;
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		if (mo->type != type || (counts && !counts(mo)))
			continue;
		const fixed16_t dx = FixedWrapSub(mo->x, actor->x), dy = FixedWrapSub(mo->y, actor->y);
		if (found && !MayBeat(std::max(FixedAbsU(dx), FixedAbsU(dy)), best, farthest))
			continue;
		const fixed16_t distance = FixedHypot(dx, dy);
		// Both comparisons are strict, so of several candidates at the same distance the first in
		// the list is kept.
		if (!found || (farthest ? distance > best : distance < best))
		{
			found = mo;
			best = distance;
		}
	}
	return found;
}

void A_SetCustomValue(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SetCustomValue)
	actor->cusval = P_CustomValueOperation(actor->cusval, locvar1, locvar2);
}

void A_UseCusValMemo(mobj_t *actor)
{
	// var1 picks which side is written: 1 changes the memory using the custom value, anything else
	// the reverse. With var2 at 0 this is a plain copy, so 1, 0 stores the value and 0, 0 brings
	// it back.
	YRVO_ACTION_ENTRY(UseCusValMemo)
	if (locvar1 == 1)
		actor->cvmem = P_CustomValueOperation(actor->cvmem, actor->cusval, locvar2);
	else
		actor->cusval = P_CustomValueOperation(actor->cusval, actor->cvmem, locvar2);
}

void A_RelayCustomValue(mobj_t *actor)
{
	// var1 holds two things: a nonzero upper half picks the tracer over the target, and the lower
	// half is the operand. For example 0x10005 with var2 at 2 adds 5 to the tracer's custom value.
	YRVO_ACTION_ENTRY(RelayCustomValue)
	mobj_t *other = (locvar1 >> 16) ? actor->tracer : actor->target;
	if (!other || P_MobjWasRemoved(other))
		return;
	// A lower half of 0 means the actor's own custom value, so a literal 0 can't be passed as the
	// operand.
	const int32_t low = locvar1 & 0xFFFF;
	other->cusval = P_CustomValueOperation(other->cusval, low ? low : actor->cusval, locvar2);
}

namespace
{
// A player's object counts while its player plays and lives; an enemy while it lives; anything else always.
bool CanBeFound(const mobj_t *mo)
{
	if (mo->player)
		return !mo->player->spectator && mo->health > 0;
	return !(mo->flags & MF_ENEMY) || mo->health > 0;
}

// The member pointer lets the target and tracer actions share this body. When the type is refused
// or nothing is found, the old link stays.
void FindInto(const char *action, mobj_t *actor, mobj_t *mobj_t::*field, int32_t type, bool farthest)
{
	CONS_Debug(DBG_GAMELOGIC, "%s called from object type %d, var1: %d, var2: %d\n", action, actor->type, type,
		farthest ? 1 : 0);
	mobj_t *found = P_ActionType(action, type) ? P_ActionFindNearest(actor, type, farthest, CanBeFound) : nullptr;
	if (!found)
	{
		CONS_Debug(DBG_GAMELOGIC, "%s: Unable to find the specified object to target.\n", action);
		return;
	}
	CONS_Debug(DBG_GAMELOGIC, "%s: Found a target.\n", action);
	P_SetTarget2(&(actor->*field), found);
}

bool Alive(const mobj_t *mo)
{
	return mo && !P_MobjWasRemoved(mo) && mo->health > 0;
}

// The tag of the executors an object fires, cut to the width of a tag.
void RunExecutor(const char *action, mobj_t *actor, int64_t tag)
{
	// Keeps the low 16 bits, so a computed tag of 65541 runs tag 5.
	const mtag_t cut = static_cast<mtag_t>(static_cast<uint16_t>(static_cast<uint64_t>(tag)));
	CONS_Debug(DBG_GAMELOGIC, "%s: Running mobjtype %d's sector with tag %d\n", action, actor->type, cut);
	P_LinedefExecute(cut, actor, actor->subsector ? actor->subsector->sector : nullptr);
}
} // namespace

void A_FindTarget(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(FindTarget)
	FindInto("A_FindTarget", actor, &mobj_t::target, locvar1, locvar2 != 0);
}

void A_FindTracer(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(FindTracer)
	FindInto("A_FindTracer", actor, &mobj_t::tracer, locvar1, locvar2 != 0);
}

void A_SetTargetsTarget(mobj_t *actor)
{
	// Replaces the actor's own link with one of the linked object's links, one step further along.
	// Both objects must be alive, otherwise the link is left alone.
	YRVO_ACTION_ENTRY(SetTargetsTarget)
	mobj_t **mine = locvar1 ? &actor->tracer : &actor->target;
	mobj_t *first = *mine;
	if (!Alive(first))
		return;
	mobj_t *second = locvar2 ? first->tracer : first->target;
	if (Alive(second))
		P_SetTarget2(mine, second);
}

void A_LookForBetter(mobj_t *actor)
{
	// The upper half of var1 is a distance in whole units, scaled by the actor, and the lower half
	// is a yes or no for the search. So 0x01000001 passes 256 units at scale 1, with the flag set.
	YRVO_ACTION_ENTRY(LookForBetter)
	const fixed16_t distance = FixedMul((locvar1 >> 16) * FRACUNIT, actor->scale);
	P_LookForPlayers(actor, (locvar1 & 0xFFFF) != 0, false, distance);
	if (!P_MobjWasRemoved(actor))
		A_FaceTarget(actor);
}

void A_RemoteDamage(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(RemoteDamage)
	mobj_t *victim = locvar1 == 1 ? actor->target : locvar1 == 2 ? actor->tracer : actor;
	if (!victim || P_MobjWasRemoved(victim))
	{
		if (cht_debug)
			CONS_Printf("A_RemoteDamage: No target!\n");
		return;
	}
	// An actor that damages itself is not named as the source; for a target or tracer the actor
	// is.
	mobj_t *source = (locvar1 == 1 || locvar1 == 2) ? actor : nullptr;
	switch (locvar2)
	{
	// With var2 at 1 a player is sent to respawn and not killed. With 2 an object is removed but a
	// player is left alone, and any other number deals 1 damage.
	case 1:
		if (victim->player)
			K_DoIngameRespawn(victim->player);
		else
			P_KillMobj(victim, source, source, DMG_NORMAL);
		break;
	case 2:
		if (!victim->player)
			P_RemoveMobj(victim);
		break;
	default: P_DamageMobj(victim, source, source, 1, DMG_NORMAL); break;
	}
}

void A_RingDrain(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(RingDrain)
	mobj_t *target = actor->target;
	if (!target || P_MobjWasRemoved(target) || !target->player)
	{
		if (cht_debug)
			CONS_Printf("A_RingDrain: No player targeted!\n");
		return;
	}
	player_t *player = target->player;
	// Takes no more than the player holds: a drain of 20 from a player with 5 rings takes 5.
	const int32_t taken = locvar1 < player->rings ? locvar1 : player->rings;
	P_GivePlayerRings(player, -taken);
}

void A_ForceWin(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ForceWin)
	bool anyone = false;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		anyone = anyone || (playeringame[i] && !(players[i].pflags & PF_NOCONTEST));
	if (anyone)
		P_DoAllPlayersExit(0, locvar1 == 1);
}

void A_LinedefExecute(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(LinedefExecute)
	int64_t tag = locvar1;
	// Adds var2 for each whole degree the actor faces: tag 100 with var2 at 2, facing 90 degrees,
	// gives 280. The sum is made in 64 bits, so it can't overflow before it is cut to a tag.
	if (locvar2)
		tag += static_cast<int64_t>(locvar2) * (AngleFixed(actor->angle) >> FRACBITS);
	RunExecutor("A_LinedefExecute", actor, tag);
}

void A_LinedefExecuteFromArg(mobj_t *actor)
{
	// var1 is an index into args and is checked against its bounds before the read.
	YRVO_ACTION_ENTRY(LinedefExecuteFromArg)
	if (locvar1 < 0 || locvar1 >= NUM_MOBJ_ARGS)
	{
		CONS_Debug(DBG_GAMELOGIC, "A_LinedefExecuteFromArg: Invalid mapthing arg %d\n", locvar1);
		return;
	}
	RunExecutor("A_LinedefExecuteFromArg", actor, actor->args[locvar1]);
}
