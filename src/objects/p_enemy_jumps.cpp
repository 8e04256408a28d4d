// The branching actions of definition files: jumps to a state chosen at
// random, by a range, by the object's angle or map-thing parameter, by a
// repeat counter or a level-wide counter, and jumps taken when a condition
// holds; and actions that send other objects to a state.
#include <cstdlib>

#include "console/console.h"
#include "game/g_game.h"
#include "info/info.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{
// The stream every jump draws from.
constexpr randclass_t kJumpStream = 6;

// Takes the upper half as a signed 16-bit number: the cast to int16_t brings the sign back after
// the unsigned shift. 0xFFFE0003 reads as -2 here and as 3 through Low.
int32_t High(int32_t packed)
{
	return static_cast<int16_t>(static_cast<uint32_t>(packed) >> 16);
}

int32_t Low(int32_t packed)
{
	return static_cast<int16_t>(packed & 0xFFFF);
}

bool Present(const mobj_t *mo)
{
	return mo && !P_MobjWasRemoved(mo);
}

// first + offset modulo the size of first ... last (last at or above first).
int32_t InRange(int32_t first, int32_t last, int64_t offset)
{
	// The size is worked in 64 bits, since a range over most of int32_t would overflow. For 10 ...
	// 14 and offset 47 the size is 5, 47 % 5 is 2 and the result is 12. The offset must not be
	// negative: -1 would land on first - 1.
	const int64_t size = static_cast<int64_t>(last) - first + 1;
	return static_cast<int32_t>(first + offset % size);
}

// Whole units scaled by the object's scale.
fixed16_t ScaledUnits(const mobj_t *actor, int32_t units)
{
	// units has to fit a signed 16-bit half, as the callers' High and Low values do; a larger
	// number could overflow the multiplication by FRACUNIT.
	return FixedMul(units * FRACUNIT, actor->scale);
}

// The target (high half of var1 zero) or the tracer the range checks measure to.
const mobj_t *Measured(const mobj_t *actor, int32_t packed)
{
	const mobj_t *other = High(packed) ? actor->tracer : actor->target;
	return Present(other) ? other : nullptr;
}

int64_t RingSum(int32_t player_t::*field)
{
	// Adds every entry of players, with no test of whether the slot is in use. The sum is 64-bit
	// so that large counts can't wrap before the comparison. The type of the field passed picks
	// between this overload and the int8_t one.
	int64_t sum = 0;
	for (const player_t &player : players)
		sum += player.*field;
	return sum;
}

int64_t RingSum(int8_t player_t::*field)
{
	int64_t sum = 0;
	for (const player_t &player : players)
		sum += player.*field;
	return sum;
}

// The result of the state change is dropped, so a caller can't tell whether the actor still
// exists. Callers therefore make this their last step and don't touch the actor afterwards.
void JumpWhen(const char *action, mobj_t *actor, bool condition, int32_t state)
{
	if (condition)
		P_ActionSetState(action, actor, state);
}

// Calls visit on every live object of the type in thinker order, up to the
// last one there when the walk began (objects its states spawn wait).
template <typename Visit>
void ForEachOfType(int32_t type, Visit visit)
{
	// The list is a ring closed by head, so an empty one ends the loop at once. visit returns
	// false to stop the walk early.
	thinker_t *const head = &thlist[THINK_MOBJ];
	thinker_t *const last = head->prev;
	for (thinker_t *th = head->next; th != head; th = th->next)
	{
		// Only a thinker run by P_MobjThinker is read as an object, so this test has to come
		// before the cast.
		if (th->function == P_MobjThinker)
		{
			mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			if (mo->type == type && !visit(mo))
				return;
		}
		// Tested after the visit, so that the last object itself still takes part.
		if (th == last)
			return;
	}
}
} // namespace

void A_RandomState(mobj_t *actor)
{
	// The entry macro copies var1 and var2 into locals, so a nested action that changes the
	// globals can't alter this call. It also returns before the draw when a script replaces the
	// action, which leaves the random stream where it was.
	YRVO_ACTION_ENTRY(RandomState)
	P_ActionSetState("A_RandomState", actor, P_RandomFixed(kJumpStream) < FRACUNIT / 2 ? locvar1 : locvar2);
}

void A_RandomStateRange(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(RandomStateRange)
	if (locvar2 < locvar1)
	{
		// A reversed range is refused before the draw, so it uses up no random number.
		CONS_Debug(DBG_GAMELOGIC, "A_RandomStateRange: invalid range %d to %d\n", locvar1, locvar2);
		return;
	}
	P_ActionSetState("A_RandomStateRange", actor, P_RandomRange(kJumpStream, locvar1, locvar2));
}

void A_StateRangeByAngle(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(StateRangeByAngle)
	if (locvar2 < locvar1)
		return;
	// Whole degrees, 0 to 359, index the range and repeat it around the circle instead of
	// splitting the circle into sectors. With states 100 ... 107, 90 degrees gives 90 % 8 = 2,
	// state 102, and 91 degrees already gives 103.
	const int32_t degrees = AngleFixed(actor->angle) >> FRACBITS;
	P_ActionSetState("A_StateRangeByAngle", actor, InRange(locvar1, locvar2, degrees));
}

void A_StateRangeByParameter(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(StateRangeByParameter)
	const int64_t range = static_cast<int64_t>(locvar2) - locvar1;
	if (range < 0)
	{
		CONS_Debug(DBG_GAMELOGIC, "A_StateRangeByParameter: invalid range %d (var1: %d, var2: %d)\n",
			static_cast<int32_t>(range), locvar1, locvar2);
		return;
	}
	// Stays 0 for an object without a map thing outside UDMF maps, which selects the first state
	// of the range. UDMF maps use the low byte of the first argument, so 0 to 255.
	int32_t parameter = 0;
	if (udmf)
		parameter = actor->args[0] & 0xFF;
	else if (actor->spawnpoint)
		parameter = actor->spawnpoint->extrainfo;
	P_ActionSetState("A_StateRangeByParameter", actor, InRange(locvar1, locvar2, parameter));
}

void A_Repeat(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(Repeat)
	int32_t count = actor->extravalue2;
	// extravalue2 holds the passes left. With var1 = 3 and a counter of 0 the calls see 3, 2 and
	// 1, and jump on the first two only; the third leaves 0, so the next call starts over. A
	// leftover above var1 is cut to var1. With var1 = 0 nothing refills the counter, and it runs
	// on what A_PrepareRepeat stored.
	if (locvar1 != 0 && (count == 0 || count > locvar1))
		count = locvar1;
	// Stored before the jump, because the new state's action may use the same counter or remove
	// the actor. The unsigned subtraction wraps instead of overflowing.
	actor->extravalue2 = static_cast<int32_t>(static_cast<uint32_t>(count) - 1u);
	if (count >= 2)
		P_ActionSetState("A_Repeat", actor, locvar2);
}

void A_PrepareRepeat(mobj_t *actor)
{
	// Loads the counter A_Repeat counts down. An A_Repeat with a smaller nonzero var1 cuts this
	// value to its own.
	YRVO_ACTION_ENTRY(PrepareRepeat)
	actor->extravalue2 = locvar1;
}

void A_ModuloToState(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ModuloToState)
	if (locvar1 == 0)
	{
		CONS_Debug(DBG_GAMELOGIC, "A_ModuloToState: divisor 0 counts nothing\n");
		return;
	}
	// The counter is tested before it advances, so with var1 = 3 the calls that find 0, 3 and 6
	// jump. Every object running this action advances the same counter. The 64-bit remainder keeps
	// the lowest int32_t by -1 from overflowing.
	const bool multiple = static_cast<int64_t>(modulothing) % locvar1 == 0;
	modulothing = static_cast<int32_t>(static_cast<uint32_t>(modulothing) + 1u);
	if (multiple)
		P_ActionSetState("A_ModuloToState", actor, locvar2);
}

void A_CheckRandom(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CheckRandom)
	const int32_t outof = locvar1 & 0xFFFF;
	// A denominator of 0 returns before both the division and the draw.
	if (outof == 0)
		return;
	const int64_t chances = (locvar1 >> 16) & 0xFFFF;
	// The low half of var1 is the denominator and the high half the numerator, where 0 counts as
	// 1. 0x00010004 gives 65536 / 4 = 16384, one chance in four. The product needs 64 bits, as
	// 65535 * 65536 exceeds int32_t.
	const int64_t limit = (chances ? chances : 1) * FRACUNIT / outof;
	JumpWhen("A_CheckRandom", actor, P_RandomFixed(kJumpStream) < limit, locvar2);
}

void A_CheckTargetRings(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CheckTargetRings)
	const mobj_t *target = actor->target;
	// A target that is gone or isn't a player never jumps; the order of the tests guards each
	// pointer before it is read.
	JumpWhen("A_CheckTargetRings", actor, Present(target) && target->player && target->player->rings >= locvar1,
		locvar2);
}

void A_CheckRings(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CheckRings)
	JumpWhen("A_CheckRings", actor, RingSum(&player_t::rings) >= locvar1, locvar2);
}

void A_CheckTotalRings(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CheckTotalRings)
	JumpWhen("A_CheckTotalRings", actor, RingSum(&player_t::totalring) >= locvar1, locvar2);
}

void A_CheckHealth(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CheckHealth)
	JumpWhen("A_CheckHealth", actor, actor->health <= locvar1, locvar2);
}

void A_CheckRange(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CheckRange)
	const mobj_t *other = Measured(actor, locvar1);
	// Height plays no part here: an object far overhead still counts as near. The limit grows with
	// the actor, so 100 units reach 200 at double scale.
	JumpWhen("A_CheckRange", actor,
		other && R_PointToDist2(actor->x, actor->y, other->x, other->y) <= ScaledUnits(actor, Low(locvar1)), locvar2);
}

void A_CheckHeight(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CheckHeight)
	const mobj_t *other = Measured(actor, locvar1);
	// Compares the two z positions, not the gap between the bodies. The subtraction is widened to
	// 64 bits so that distant heights can't overflow.
	JumpWhen("A_CheckHeight", actor,
		other && std::llabs(static_cast<int64_t>(actor->z) - other->z) <= ScaledUnits(actor, Low(locvar1)), locvar2);
}

void A_CheckTrueRange(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CheckTrueRange)
	const mobj_t *other = Measured(actor, locvar1);
	if (!other)
		return;
	const fixed16_t flat = R_PointToDist2(actor->x, actor->y, other->x, other->y);
	const fixed16_t dz = static_cast<fixed16_t>(static_cast<uint32_t>(other->z) - static_cast<uint32_t>(actor->z));
	// Joins the flat distance and the height difference into a straight line: 30 across and 40 up
	// measure 50.
	JumpWhen("A_CheckTrueRange", actor, FixedHypot(flat, dz) <= ScaledUnits(actor, Low(locvar1)), locvar2);
}

void A_CheckThingCount(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CheckThingCount)
	const int32_t type = (locvar1 >> 16) & 0xFFFF;
	if (!P_ActionType("A_CheckThingCount", type))
		return;
	// var1 packs the type above the wanted count, and var2 packs the radius above the state. The
	// type is read unsigned, the other three signed.
	const int32_t wanted = Low(locvar1);
	const int32_t within = High(locvar2);
	const fixed16_t reach = ScaledUnits(actor, within);
	int32_t count = 0;
	ForEachOfType(type, [&](const mobj_t *mo) {
		// A radius of 0 counts over the whole map. The actor counts itself when it is of the type.
		if (!within || R_PointToDist2(actor->x, actor->y, mo->x, mo->y) <= reach)
			count++;
		// Ends the walk once enough are found. A wanted count of 0 or less is met even with no
		// object at all.
		return count < wanted;
	});
	JumpWhen("A_CheckThingCount", actor, count >= wanted, Low(locvar2));
}

void A_CheckAmbush(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CheckAmbush)
	const mobj_t *other = locvar1 ? actor->tracer : actor->target;
	if (!Present(other))
		return;
	const binangle_t toward = R_PointToAngle2(actor->x, actor->y, other->x, other->y);
	// The wrapped difference read as signed gives the shorter way round, up to 180 degrees either
	// way. It is near 0 when the other object looks straight away from the actor.
	const int32_t apart = static_cast<int32_t>(toward - other->angle);
	const uint32_t spread = apart < 0 ? 0u - static_cast<uint32_t>(apart) : static_cast<uint32_t>(apart);
	// A full turn is 2^32, so the limit is just under 112.5 degrees: the jump is taken when the
	// actor is behind the other object or somewhat to its side.
	JumpWhen("A_CheckAmbush", actor, spread <= 0x4FFFFFFFu, locvar2);
}

void A_CheckCustomValue(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CheckCustomValue)
	JumpWhen("A_CheckCustomValue", actor, actor->cusval >= locvar1, locvar2);
}

void A_CheckCusValMemo(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CheckCusValMemo)
	JumpWhen("A_CheckCusValMemo", actor, actor->cvmem >= locvar1, locvar2);
}

void A_CheckFlags2(mobj_t *actor)
{
	// One shared bit is enough; the flags in var1 need not all be set.
	YRVO_ACTION_ENTRY(CheckFlags2)
	JumpWhen("A_CheckFlags2", actor, (actor->flags2 & static_cast<uint32_t>(locvar1)) != 0, locvar2);
}

void A_SearchForPlayers(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SearchForPlayers)
	if (Present(actor->target) && (actor->target->flags & MF_SHOOTABLE))
		return;
	// The jump is for a search that found nobody; a nonzero var1 searches without jumping. The
	// actor is checked again after the search before its state is changed, and the new state's
	// action doesn't run.
	if (!P_LookForPlayers(actor, true, false, 0) && locvar1 == 0 && !P_MobjWasRemoved(actor))
		P_ActionSetStateNF("A_SearchForPlayers", actor, locvar2);
}

void A_SetObjectState(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SetObjectState)
	mobj_t *other = locvar2 ? actor->tracer : actor->target;
	if (!Present(other))
	{
		if (cht_debug)
			CONS_Printf("A_SetObjectState: No target to change state!\n");
		return;
	}
	// Dead objects keep their state, and the state number is checked before either setter gets it.
	if (other->health <= 0 || !P_ActionState("A_SetObjectState", locvar1))
		return;
	if (other->player)
		P_SetPlayerMobjState(other, locvar1);
	else
		P_SetMobjState(other, locvar1);
}

void A_SetObjectTypeState(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SetObjectTypeState)
	const int32_t type = locvar2 & 0xFFFF;
	if (!P_ActionType("A_SetObjectTypeState", type) || !P_ActionState("A_SetObjectTypeState", locvar1))
		return;
	const int32_t within = High(locvar2);
	const fixed16_t reach = ScaledUnits(actor, within);
	// Copied before the walk, since a state entered on the way may move or remove the actor.
	// Distances stay measured from where it stood at the start.
	const fixed16_t x = actor->x, y = actor->y;
	ForEachOfType(type, [&](mobj_t *mo) {
		if (mo->health > 0 && (!within || R_PointToDist2(x, y, mo->x, mo->y) <= reach))
			P_SetMobjState(mo, locvar1);
		return true;
	});
}
