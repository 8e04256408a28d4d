// Line special activation: crossing and pushing lines, thing specials, delayed
// executors, and the trigger-line chains of binary-format maps.
#include <cstring>

#include <string>

#include "console/console.h"
#include "game/m_cond.h"
#include "info/info_colors.h"
#include "info/info_maincfg.h"
#include "kart/k_zuda_damage.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "render/r_draw.h"
#include "resources/r_skins.h"
#include "sdl/i_system.h"
#include "core/z_zone.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/taglist.h"

namespace
{

// The kind of object that sets off a special, tested in this order.
enum class ActivatorKind
{
	// None maps to no activation bit, so such an object cannot set off a line by crossing or
	// pushing it.
	None,
	Player,
	Monster,
	Missile,
};

// The order decides mixed cases: a missile that also has MF_BOSS or MF_ENEMY counts as a monster.
ActivatorKind KindOf(const mobj_t *mo)
{
	if (mo->player)
		return ActivatorKind::Player;
	if (mo->flags & (MF_BOSS | MF_ENEMY))
		return ActivatorKind::Monster;
	if (K_IsMissileOrZudaItem(mo))
		return ActivatorKind::Missile;
	return ActivatorKind::None;
}

// The activation bit for a kind: {player, monster, missile}.
uint32_t KindBit(ActivatorKind kind, const uint32_t (&bits)[3])
{
	// The caller's three bits must be in the order player, monster, missile. The 0 for other kinds
	// makes the caller's test against line->activation fail.
	switch (kind)
	{
	case ActivatorKind::Player: return bits[0];
	case ActivatorKind::Monster: return bits[1];
	case ActivatorKind::Missile: return bits[2];
	default: return 0;
	}
}

// A null player gives false, so objects that are not players pass this check.
bool PlayerCannotActivate(const player_t *player)
{
	return player && (player->spectator || (player->pflags & PF_NOCONTEST));
}

// Runs a line's own special for thing from side; clears a once-only line on success.
void RunLineSpecial(line_t *line, int side, mobj_t *thing)
{
	activator_t *activator = P_NewActivator(thing);
	activator->line = line;
	activator->side = static_cast<uint8_t>(side);
	// Side 0 is the front, any other value the back, so specials see the sector on the side the
	// thing acted from.
	activator->sector = side ? line->backsector : line->frontsector;
	const bool done = P_ProcessSpecial(activator, line->special, line->args, line->stringargs);
	P_FreeActivator(activator);
	// A special that returned false stays on the line and can be tried again, even on a line meant
	// to work once.
	if (done && !(line->activation & SPAC_REPEATSPECIAL))
		line->special = 0;
}

} // namespace

// The memory is zeroed, so line, side and sector are empty until the caller fills them in. Each
// activator must be handed to P_FreeActivator after use.
activator_t *P_NewActivator(mobj_t *mo)
{
	auto *activator = static_cast<activator_t *>(Z_Calloc(sizeof(activator_t), ZT_LEVEL, nullptr));
	P_SetTarget2(&activator->mo, mo);
	return activator;
}

void P_FreeActivator(activator_t *activator)
{
	// The reference to the object is given up through P_SetTarget2 before the memory goes,
	// matching how it was taken.
	P_SetTarget2<mobj_t>(&activator->mo, nullptr);
	Z_Free(activator);
}

void P_CrossSpecialLine(line_t *line, int32_t side, mobj_t *thing)
{
	if (P_MobjWasRemoved(thing) || thing->health <= 0)
		return;
	if (player_t *player = thing->player)
	{
		if (PlayerCannotActivate(player))
			return;
		// The trip wire is handled before the special is looked at, so it works on a line whose
		// special cannot be activated.
		if (P_IsLineTripWire(line))
			K_ApplyTripWire(player, 1);
	}
	if (!P_CanActivateSpecial(line->special))
		return;
	const uint32_t bit = KindBit(KindOf(thing), {SPAC_CROSS, SPAC_CROSSMONSTER, SPAC_CROSSMISSILE});
	if (!(line->activation & bit))
		return;
	RunLineSpecial(line, side, thing);
}

void P_PushSpecialLine(line_t *line, mobj_t *thing)
{
	if (!line || P_MobjWasRemoved(thing) || thing->health <= 0)
		return;
	if (PlayerCannotActivate(thing->player))
		return;
	if (!P_CanActivateSpecial(line->special))
		return;
	// Missiles use the impact bit here, while players and monsters have push bits of their own.
	const uint32_t bit = KindBit(KindOf(thing), {SPAC_PUSH, SPAC_PUSHMONSTER, SPAC_IMPACT});
	if (!(line->activation & bit))
		return;
	// The caller passes no side, so it is worked out from where the thing stands.
	RunLineSpecial(line, P_PointOnLineSide(thing->x, thing->y, line), thing);
}

// Runs the special stored on mo, with source as the activating object. The checks apply to mo;
// source may be null, which leaves the activator's sector empty.
void P_ActivateThingSpecial(mobj_t *mo, mobj_t *source)
{
	if (P_MobjWasRemoved(mo) || PlayerCannotActivate(mo->player))
		return;
	if (!P_CanActivateSpecial(mo->special))
		return;
	activator_t *activator = P_NewActivator(source);
	if (source && source->subsector)
		activator->sector = source->subsector->sector;
	// The result is ignored and mo->special is kept, so the thing can be activated again.
	P_ProcessSpecial(activator, mo->special, mo->args, mo->stringargs);
	P_FreeActivator(activator);
}

// ------------------------------------------------------------------ delayed executors

namespace
{

int32_t ExecutorDelayOf(const line_t *line)
{
	int32_t delay = line->executordelay;
	// In binary-format maps a nonzero executordelay just says that there is a delay. Its length is
	// the sum of the back sector's heights in whole units: floor 16 and ceiling 35 give 51.
	if (!udmf && delay != 0)
	{
		const sector_t *back = line->backsector;
		if (!back)
			I_Error("P_AddExecutorDelay: Line has no backsector!\n");
		delay = (back->floorheight / FRACUNIT) + (back->ceilingheight / FRACUNIT);
	}
	return delay;
}

// Unlike RunLineSpecial, this ignores the result and never clears the line's special, so executors
// can be run repeatedly.
void RunExecutor(line_t *line, mobj_t *actor, sector_t *caller)
{
	activator_t *activator = P_NewActivator(actor);
	activator->line = line;
	activator->sector = caller;
	P_ProcessSpecial(activator, line->special, line->args, line->stringargs);
	P_FreeActivator(activator);
}

} // namespace

void P_ActivateLinedefExecutor(line_t *line, mobj_t *actor, sector_t *caller)
{
	if (!P_CanActivateSpecial(line->special))
		return;
	const int32_t delay = ExecutorDelayOf(line);
	// Without a delay the executor runs inside this call, so its effects are in place before the
	// caller goes on.
	if (delay == 0)
	{
		RunExecutor(line, actor, caller);
		return;
	}
	auto *e = static_cast<executordelay_t *>(Z_Calloc(sizeof(executordelay_t), ZT_LEVSPEC, nullptr));
	e->thinker.function = P_ThinkerFunction<T_ExecutorDelay>();
	e->line = line;
	// Taken through P_SetTarget2 because the actor may be removed while the delay runs;
	// T_ExecutorDelay checks for that and releases it.
	P_SetTarget2(&e->caller, actor);
	e->sector = caller;
	e->timer = delay;
	P_AddThinker(THINK_MAIN, &e->thinker);
}

void T_ExecutorDelay(executordelay_t *e)
{
	// With a delay of 3 the first two runs return here and the third carries out the special; a
	// delay of 1 fires on the first run.
	if (e->timer-- > 1)
		return;
	// If the actor was removed in the meantime, the executor still runs, but without an actor.
	if (e->caller && P_MobjWasRemoved(e->caller))
		P_SetTarget2<mobj_t>(&e->caller, nullptr);
	if (e->line)
		RunExecutor(e->line, e->caller, e->sector);
	P_SetTarget2<mobj_t>(&e->caller, nullptr);
	P_RemoveThinker(&e->thinker);
}

// ------------------------------------------------------------------ trigger chains

namespace
{

// For these triggers args[0] is a mode: 1 makes ClearSpentTrigger remove the special after a
// successful run, and values above 1 keep P_LinedefExecute from running them by tag.
bool IsOnceModeTrigger(int16_t special)
{
	switch (special)
	{
	case 300:
	case 303:
	case 305:
	case 308:
	case 309:
	case 314:
	case 317:
	case 319:
	case 331:
	case 334:
	case 337: return true;
	default: return false;
	}
}

} // namespace

void P_LinedefExecute(mtag_t tag, mobj_t *actor, sector_t *caller)
{
	CONS_Debug(DBG_GAMELOGIC, "P_LinedefExecute: Executing trigger linedefs of tag %d\n", tag);
	for (std::size_t n = 0;; n++)
	{
		const int32_t index = Tag_Iterate_Lines(tag, n);
		if (index < 0)
			return;
		line_t *line = &lines[index];
		// Running by tag covers 300 through 398 except 313.
		if (line->special < 300 || line->special > 398 || line->special == 313)
			continue;
		if (IsOnceModeTrigger(line->special) && line->args[0] > 1)
			continue;
		if (line->special == 321 && line->args[0] > 0)
			continue;
		// A trigger that fails ends the whole walk, so later lines with the same tag are not run.
		// The order of the lines therefore matters.
		if (!P_RunTriggerLinedef(line, actor, caller))
			return;
	}
}

namespace
{

// 1: count <= value, 2: count >= value, else equal.
bool CompareCount(int32_t count, int32_t value, int32_t how)
{
	switch (how)
	{
	case 1: return count <= value;
	case 2: return count >= value;
	default: return count == value;
	}
}

player_t *PlayerOf(mobj_t *actor)
{
	return actor ? actor->player : nullptr;
}

int32_t RingsOfEveryone()
{
	int32_t total = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t &player = players[i];
		if (!playeringame[i] || player.spectator || !player.mo)
			continue;
		// Negative counts are left out instead of lowering the total: 10, -5 and 3 add up to 13.
		const int32_t count = (gametyperules & GTR_SPHERES) ? player.spheres : player.rings;
		if (count > 0)
			total += count;
	}
	return total;
}

bool IsPushableNow(const mobj_t *mo)
{
	// A thing that has lost the flag still counts while its fuse runs, if its type is pushable by
	// definition.
	return (mo->flags & MF_PUSHABLE) || ((mobjinfo[mo->type].flags & MF_PUSHABLE) && mo->fuse);
}

int32_t PushablesTouching(const sector_t *sector)
{
	int32_t count = 0;
	for (const msecnode_t *node = sector->touching_thinglist; node; node = node->m_thinglist_next)
		if (node->m_thing && IsPushableNow(node->m_thing))
			count++;
	return count;
}

uint16_t FrontSideNumber(const line_t *line)
{
	return line->sidenum[0];
}

// Whether trigger line L's own condition holds for actor and caller.
bool TriggerConditionHolds(line_t *L, mobj_t *actor, sector_t *caller)
{
	const int32_t *args = L->args;
	player_t *player = PlayerOf(actor);
	switch (L->special)
	{
	case 303:
		if (args[3])
			return CompareCount(RingsOfEveryone(), args[1], args[2]);
		return player && CompareCount(player->rings, args[1], args[2]);
	case 309: return player && player->ctfteam == (args[1] == 0 ? 1 : 2);
	case 314: return caller && CompareCount(PushablesTouching(caller), args[1], args[2]);
	case 317:
		// The number is a bit position in a 32-bit mask, so it must be 0 through 31 before the
		// shift.
		if (args[1] < 0 || args[1] > 31)
		{
			CONS_Debug(DBG_GAMELOGIC, "Unlockable trigger (sidedef %hu): bad trigger ID %d\n", FrontSideNumber(L),
				args[1]);
			return false;
		}
		// Without a player the trigger passes.
		return !player || (player->roundconditions.triggers & (1u << args[1]));
	case 319:
		if (args[1] < 1 || args[1] > MAXUNLOCKABLES)
		{
			CONS_Debug(DBG_GAMELOGIC, "Unlockable check (sidedef %hu): bad unlockable ID %d\n", FrontSideNumber(L),
				args[1]);
			return false;
		}
		if (modifiedgame && !savemoddata)
			return false;
		return M_CheckNetUnlockByID(args[1]);
	case 321:
		// Counts calls down and passes on the one that reaches zero: from 3, two calls fail and
		// the third succeeds. A count of 0 passes at once.
		if (L->callcount > 0)
			return --L->callcount == 0;
		return true;
	case 331:
	{
		if (!player || !L->stringargs[0])
			return false;
		const bool match = strcasecmp(R_SkinName(player->skin), L->stringargs[0]) == 0;
		// args[1] turns the test around, so the trigger fires for every skin but the named one.
		return args[1] ? !match : match;
	}
	case 334:
	{
		if (!actor)
			return false;
		const uint16_t color = player ? player->dye : actor->color;
		// Without a name the wanted colour is 0.
		const uint16_t wanted = L->stringargs[0] ? R_GetColorByName(L->stringargs[0]) : 0;
		return args[1] ? color != wanted : color == wanted;
	}
	default: return true;
	}
}

// The first line of sector after the vertex v that continues the loop: one
// that starts at v (walk on forwards) or ends at it (walk on backwards).
line_t *NextLineAt(const sector_t *sector, const line_t *from, const vertex_t *v, bool &forwards)
{
	for (std::size_t i = 0; i < sector->linecount; i++)
	{
		line_t *line = sector->lines[i];
		// The line just walked also touches v and would otherwise be found again.
		if (line == from)
			continue;
		if (line->v1 == v)
		{
			forwards = true;
			return line;
		}
		if (line->v2 == v)
		{
			forwards = false;
			return line;
		}
	}
	return nullptr;
}

// Runs the executors on the loop of lines around sector, starting at L. A
// sector that never closes, or that circles without coming back to L, stops
// after as many steps as it has lines.
bool RunChainLoop(line_t *L, sector_t *sector, mobj_t *actor, sector_t *caller)
{
	line_t *current = L;
	bool forwards = true;
	for (std::size_t steps = 0; steps <= sector->linecount; steps++)
	{
		// The end vertex is read before NextLineAt updates forwards for the following line. In a
		// square of lines L, B, C, D the walk runs B, C and D, then meets L and returns true; L
		// itself is not run as an executor.
		vertex_t *end = forwards ? current->v2 : current->v1;
		line_t *next = steps < sector->linecount ? NextLineAt(sector, current, end, forwards) : nullptr;
		if (!next)
		{
			CONS_Debug(DBG_GAMELOGIC, "Warning: Sector %s is not closed at vertex %s (%d, %d)\n",
				std::to_string(sector - sectors).c_str(), std::to_string(end - vertexes).c_str(), end->x, end->y);
			// Executors passed before the gap have already run. Returning false keeps the trigger
			// from being cleared.
			return false;
		}
		if (next == L)
			return true;
		P_ActivateLinedefExecutor(next, actor, caller);
		current = next;
	}
	return false;
}

void ClearSpentTrigger(line_t *L)
{
	const int16_t special = L->special;
	if (IsOnceModeTrigger(special) && L->args[0] == 1)
		L->special = 0;
	else if ((special == 323 || special == 325 || special == 327 || special == 329) && L->args[0] != 0)
		L->special = 0;
	else if (special == 313 || special == 399)
		L->special = 0;
	else if (special == 321)
	{
		// With args[2] at 0 the counting trigger is used up; otherwise the count is reloaded from
		// args[1] for another round.
		if (L->args[2] == 0)
			L->special = 0;
		else
			L->callcount = static_cast<int16_t>(L->args[1]);
	}
}

} // namespace

bool P_RunTriggerLinedef(line_t *triggerline, mobj_t *actor, sector_t *caller)
{
	if (udmf)
		return false;
	if (!TriggerConditionHolds(triggerline, actor, caller))
		return false;
	sector_t *control = triggerline->frontsector;
	if (control)
	{
		// With this flag the lines run in the sector's own list order, with no need for a closed
		// loop, and the trigger line is among those offered.
		if (triggerline->flags & ML_WRAPMIDTEX)
		{
			for (std::size_t i = 0; i < control->linecount; i++)
				P_ActivateLinedefExecutor(control->lines[i], actor, caller);
		}
		else if (!RunChainLoop(triggerline, control, actor, caller))
			return false;
	}
	// Done last, because a failed condition or an open loop must leave the trigger as it was. A
	// trigger without a front sector still gets here.
	ClearSpentTrigger(triggerline);
	return true;
}

// The caller must note the old sector and ground state before the move, because they are compared
// with the thing's state now.
void P_CheckSectorTransitionalEffects(mobj_t *thing, sector_t *oldsector, bool wasgrounded)
{
	if (!udmf || !thing->subsector)
		return;
	// A change of sector takes precedence; landing or leaving the ground is looked at when the
	// sector stayed the same.
	if (thing->subsector->sector != oldsector)
		P_CheckMobjTouchingSectorActions(thing, false, true);
	else if (P_IsObjectOnGround(thing) != wasgrounded)
		P_CheckMobjTouchingSectorActions(thing, false, false);
}
