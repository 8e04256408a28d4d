#include "objects/p_enemy.h"

#include <algorithm>
#include "objects/p_enemy_local.h"
#include "objects/versus/vs_boss.h"

#include "console/console.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/r_geometry.h"

int32_t var1 = 0;
int32_t var2 = 0;
int32_t actionnesting = 0;
action_hooks_t action_hooks{};

namespace
{
// Levels entered under the outermost action that runs other actions.
int32_t nestedruns = 0;
} // namespace

void P_ResetActions()
{
	var1 = var2 = 0;
	actionnesting = nestedruns = 0;
	P_ResetCrabWalks();
	P_ResetExplosionWalk();
	VS_ResetBlubboWalk();
}

bool P_ActionReplaced(int32_t number, mobj_t *actor)
{
	return action_hooks.call_action && action_hooks.call_action(number, actor);
}

bool P_ActionState(const char *action, int32_t state)
{
	if (state >= 0 && state < NUMSTATES)
		return true;
	CONS_Debug(DBG_GAMELOGIC, "%s: state %d is outside the state table\n", action, state);
	return false;
}

bool P_ActionType(const char *action, int32_t type)
{
	if (type >= 1 && type < NUMMOBJTYPES)
		return true;
	CONS_Debug(DBG_GAMELOGIC, "%s: object type %d is outside the type table\n", action, type);
	return false;
}

bool P_ActionSound(const char *action, int32_t sound)
{
	if (sound == 0)
		return false;
	if (sound > 0 && action_hooks.sound_exists && action_hooks.sound_exists(sound))
		return true;
	CONS_Debug(DBG_GAMELOGIC, "%s: sound %d is outside the sound table\n", action, sound);
	return false;
}

bool P_ActionColor(const char *action, int32_t color)
{
	if (color >= 0 && color < numskincolors)
		return true;
	CONS_Debug(DBG_GAMELOGIC, "%s: colour %d is not in use\n", action, color);
	return false;
}

int32_t P_ActionLoopCount(const char *action, int32_t count, int32_t cap)
{
	if (count <= cap)
		return count < 0 ? 0 : count;
	CONS_Debug(DBG_GAMELOGIC, "%s: count %d is above its cap of %d\n", action, count, cap);
	return cap;
}

void P_ActionPlaySound(const char *action, const mobj_t *origin, int32_t sound)
{
	if (P_ActionSound(action, sound))
		P_StartMobjSound(origin, sound);
}

bool P_ActionSetState(const char *action, mobj_t *actor, int32_t state)
{
	return P_ActionState(action, state) && P_SetMobjState(actor, state);
}

bool P_ActionSetStateNF(const char *action, mobj_t *actor, int32_t state)
{
	return P_ActionState(action, state) && P_SetMobjStateNF(actor, state);
}

void P_ActionStoreFlags(mobj_t *mo, uint32_t flags)
{
	if (((mo->flags ^ flags) & (MF_NOSECTOR | MF_NOBLOCKMAP)) == 0)
	{
		mo->flags = flags;
		return;
	}
	P_UnsetThingPosition(mo);
	if (sector_list)
		sector_list = P_DelSeclist(sector_list);
	mo->flags = flags;
	P_SetThingPosition(mo);
}

fixed16_t P_ActionFlatDistance(const mobj_t *a, const mobj_t *b)
{
	return R_PointToDist2(a->x, a->y, b->x, b->y);
}

bool P_ActionFaceTarget(mobj_t *actor)
{
	A_FaceTarget(actor);
	return P_ActionLive(actor) && P_ActionLive(actor->target);
}

void P_ActionStopSounds(const mobj_t *mo)
{
	if (mobj_hooks.stop_sound)
		mobj_hooks.stop_sound(mo);
}

void P_ActionThingsAround(const mobj_t *mo, fixed16_t reach, int32_t (*func)(mobj_t *))
{
	if (bmapwidth <= 0 || bmapheight <= 0)
		return;
	const auto block = [](fixed16_t offset, int32_t count) {
		const int64_t b = static_cast<int64_t>(offset) >> (FRACBITS + 7);
		return static_cast<int32_t>(std::clamp<int64_t>(b, 0, count - 1));
	};
	const int32_t xl = block(FixedWrapSub(FixedWrapSub(mo->x, reach), bmaporgx), bmapwidth);
	const int32_t xh = block(FixedWrapSub(FixedWrapAdd(mo->x, reach), bmaporgx), bmapwidth);
	const int32_t yl = block(FixedWrapSub(FixedWrapSub(mo->y, reach), bmaporgy), bmapheight);
	const int32_t yh = block(FixedWrapSub(FixedWrapAdd(mo->y, reach), bmaporgy), bmapheight);
	for (int32_t by = yl; by <= yh; by++)
		for (int32_t bx = xl; bx <= xh; bx++)
			P_BlockThingsIterator(bx, by, func);
}

mobj_t *P_ActionSpawn(const char *action, mobj_t *source, int32_t x, int32_t y, int32_t z, int32_t type)
{
	if (!P_ActionType(action, type))
		return nullptr;
	return P_SpawnMobjFromMobj(source, x, y, z, static_cast<mobjtype_t>(type));
}

namespace
{
// One level of the nesting shared by the actions that run other actions;
// entered() is false once MAXACTIONNESTING levels run, or once
// MAXNESTEDACTIONRUNS levels were entered under one outermost action (two
// self-naming states would otherwise double the work at every level).
class nesting_level
{
public:
	explicit nesting_level(const char *action)
	{
		if (actionnesting == 0)
			nestedruns = 0;
		entered_ = actionnesting < MAXACTIONNESTING && nestedruns < MAXNESTEDACTIONRUNS;
		if (entered_)
		{
			actionnesting++;
			nestedruns++;
		}
		else
			CONS_Debug(DBG_GAMELOGIC, "%s: actions nest deeper than %d or more than %d times\n", action,
				MAXACTIONNESTING, MAXNESTEDACTIONRUNS);
	}
	~nesting_level()
	{
		if (entered_)
			actionnesting--;
	}
	nesting_level(const nesting_level &) = delete;
	nesting_level &operator=(const nesting_level &) = delete;
	bool entered() const { return entered_; }

private:
	bool entered_;
};

// Runs state's action on the object with the two arguments, as entering it would.
void RunStateAction(mobj_t *actor, int32_t state, int32_t arg1, int32_t arg2)
{
	state_t &row = states[state];
	if (!row.action || P_ActionSpawnsSpent(actor))
		return;
	var1 = arg1;
	var2 = arg2;
	astate = &row;
	row.action(actor);
}
} // namespace

// Enters one of the standard states of the object's type (var1: 0 spawn, 1 see,
// 2 melee, 3 missile, 4 death, 5 extra death, 6 raise) unless it is in it already.
void A_InfoState(mobj_t *actor)
{
	const int32_t locvar1 = var1;
	const nesting_level level("A_InfoState");
	if (!level.entered() || P_MobjWasRemoved(actor))
		return;
	const mobjinfo_t &info = *actor->info;
	const int32_t choices[] = {info.spawnstate, info.seestate, info.meleestate, info.missilestate, info.deathstate,
		info.xdeathstate, info.raisestate};
	if (locvar1 < 0 || locvar1 >= static_cast<int32_t>(std::size(choices)))
		return;
	const int32_t state = choices[locvar1];
	if (!P_ActionState("A_InfoState", state) || actor->state == &states[state])
		return;
	P_SetMobjState(actor, state);
}

// Runs the actions of the states var1 and then var2 on the object, each with its own arguments.
void A_DualAction(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(DualAction)
	const nesting_level level("A_DualAction");
	if (!level.entered())
		return;
	CONS_Debug(DBG_GAMELOGIC, "A_DualAction called from object type %d, var1: %d, var2: %d\n", actor->type, locvar1,
		locvar2);
	const char *const calls[] = {"A_DualAction: Calling First Action (state %d)...\n",
		"A_DualAction: Calling Second Action (state %d)...\n"};
	const int32_t chosen[] = {locvar1, locvar2};
	for (int32_t i = 0; i < 2; i++)
	{
		if (P_MobjWasRemoved(actor) || !P_ActionState("A_DualAction", chosen[i]))
			return;
		CONS_Debug(DBG_GAMELOGIC, calls[i], chosen[i]);
		RunStateAction(actor, chosen[i], states[chosen[i]].var1, states[chosen[i]].var2);
	}
}

// Runs state var1's action with arguments taken from the object's custom
// values as var2 (the mode, 1-5) says.
void A_CusValAction(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CusValAction)
	const nesting_level level("A_CusValAction");
	if (!level.entered() || P_MobjWasRemoved(actor) || !P_ActionState("A_CusValAction", locvar1))
		return;
	const state_t &row = states[locvar1];
	int32_t arg1 = actor->cusval, arg2 = row.var2;
	switch (locvar2)
	{
	case 1: arg1 = row.var1, arg2 = actor->cusval; break;
	case 2: arg1 = actor->cusval, arg2 = actor->cvmem; break;
	case 3: arg1 = actor->cvmem, arg2 = actor->cusval; break;
	case 4: arg1 = actor->cvmem, arg2 = row.var2; break;
	case 5: arg1 = row.var1, arg2 = actor->cvmem; break;
	default: break;
	}
	RunStateAction(actor, locvar1, arg1, arg2);
}

namespace
{
// Finds the object A_RemoteAction works on and makes it the actor's target; false when there is none.
bool ChooseRemote(mobj_t *actor, int32_t which, int32_t state)
{
	if (which >= 0)
	{
		mobj_t *found = P_ActionType("A_RemoteAction", which) ? P_ActionFindNearest(actor, which, state == 0, nullptr)
															  : nullptr;
		if (!found)
		{
			CONS_Debug(DBG_GAMELOGIC, "A_RemoteAction: Unable to find the specified object to target.\n");
			return false;
		}
		CONS_Debug(DBG_GAMELOGIC, "A_RemoteAction: Found a target.\n");
		P_SetTarget2(&actor->target, found);
	}
	else if (which == -2)
		P_SetTarget2(&actor->target, actor->tracer);
	return actor->target && !P_MobjWasRemoved(actor->target);
}
} // namespace

// Runs state var2's action on another object: the nearest of type var1 (the
// farthest when var2 is 0), the target (-1) or the tracer (-2). The actor's
// target is the same afterwards.
void A_RemoteAction(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(RemoteAction)
	const nesting_level level("A_RemoteAction");
	if (!level.entered() || P_MobjWasRemoved(actor) || !P_ActionState("A_RemoteAction", locvar2))
		return;
	mobj_t *original = nullptr;
	P_SetTarget2(&original, actor->target);
	if (ChooseRemote(actor, locvar1, locvar2))
	{
		mobj_t *const remote = actor->target;
		const state_t &row = states[locvar2];
		CONS_Debug(DBG_GAMELOGIC,
			"A_RemoteAction: Calling action on object type %d at (%d, %d, %d)\nvar1 is %d\nvar2 is %d\n", remote->type,
			remote->x >> FRACBITS, remote->y >> FRACBITS, remote->z >> FRACBITS, row.var1, row.var2);
		RunStateAction(remote, locvar2, row.var1, row.var2);
	}
	if (!P_MobjWasRemoved(actor))
		P_SetTarget2(&actor->target, original);
	P_SetTarget2(&original, static_cast<mobj_t *>(nullptr));
}
