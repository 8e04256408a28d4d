// The object state machine: entering states, following zero-tic chains,
// character animation frames and in-state frame animation.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "console/console.h"
#include "math/m_random.h"
#include "info/info.h"
#include "objects/p_enemy.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "resources/r_skins.h"

state_t *astate = nullptr;

namespace
{

// The synchronised stream of animation choices.
constexpr randclass_t kAnimationRandom = 6;

// One recursive setter's nesting depth and a cycle table for each depth it
// has reached. A call records its chain in its depth's table and erases it
// when done, so every table is all zeros between calls at its depth.
struct StateSetter
{
	int32_t nesting = 0;
	std::deque<std::vector<int32_t>> tables;

	std::vector<int32_t> &TableAtDepth()
	{
		while (tables.size() <= static_cast<std::size_t>(nesting))
			tables.emplace_back(NUMSTATES, 0);
		return tables[static_cast<std::size_t>(nesting)];
	}
	void Reset()
	{
		nesting = 0;
		for (std::vector<int32_t> &table : tables)
			std::fill(table.begin(), table.end(), 0);
	}
};
StateSetter mobjSetter, playerSetter;

// The budget of objects state actions create: its number, how deep actions
// run now and whether the acting object was created in it, what all actions
// and what those of such objects created, and whether a limit was reported.
struct ActionSpawnBudget
{
	uint32_t serial = 1;
	int32_t depth = 0;
	bool chained = false;
	int32_t spawned = 0, chainspawned = 0;
	bool reported = false;
};
ActionSpawnBudget actionspawns;

bool CreatedInBudget(const mobj_t *mobj)
{
	return mobj->spawnbudget == actionspawns.serial;
}

// One action running on an object (undone even when the action does not return normally).
class RunningAction
{
public:
	explicit RunningAction(const mobj_t *mobj) : outer_(actionspawns.chained)
	{
		actionspawns.depth++;
		actionspawns.chained = CreatedInBudget(mobj);
	}
	~RunningAction()
	{
		actionspawns.depth--;
		actionspawns.chained = outer_;
	}
	RunningAction(const RunningAction &) = delete;
	RunningAction &operator=(const RunningAction &) = delete;

private:
	bool outer_;
};

// Rows come from add-ons: a state number outside the table is S_NULL.
int32_t CheckedState(int32_t state)
{
	if (state >= 0 && state < NUMSTATES)
		return state;
	CONS_Alert(ALERT_WARNING, "State %d is outside the state table; taken as S_NULL.\n", state);
	return S_NULL;
}

int32_t PlayerAnimationClass(int32_t state)
{
	static constexpr int8_t kClasses[29] = {PA_STILL, PA_STILL, PA_STILL, PA_STILL, PA_STILL, PA_STILL, PA_STILL,
		PA_SLOW, PA_SLOW, PA_SLOW, PA_SLOW, PA_SLOW, PA_SLOW, PA_SLOW, PA_FAST, PA_FAST, PA_FAST, PA_FAST, PA_FAST,
		PA_FAST, PA_FAST, PA_DRIFT, PA_DRIFT, PA_DRIFT, PA_DRIFT, PA_DRIFT, PA_DRIFT, PA_HURT, PA_HURT};
	const int32_t at = state - S_ZUDA_STILL;
	return at >= 0 && at < 29 ? kClasses[at] : static_cast<int32_t>(PA_ETC);
}

uint32_t SkinFrameCount(const skin_t *skin, uint8_t spr2)
{
	return static_cast<uint32_t>(skin->sprites[spr2].numframes);
}

// Picks the frame of the character animation the state names. False when the
// animation is over and the object goes on to the end state *next.
bool ChooseCharacterFrame(mobj_t *mobj, const state_t *st, bool forplayer, int32_t *next)
{
	uint8_t spr2 = 0;
	uint32_t frames = 0, index = 0;
	if (mobj->skin)
	{
		spr2 = P_GetSkinSprite2(mobj->skin, static_cast<uint8_t>(st->frame & FF_FRAMEMASK), mobj->player);
		frames = SkinFrameCount(mobj->skin, spr2);
		index = (mobj->frame & FF_FRAMEMASK) + 1;
	}
	if (mobj->sprite != SPR_PLAY)
	{
		mobj->sprite = SPR_PLAY;
		index = 0;
	}
	else if (mobj->sprite2 != spr2)
	{
		index = 0;
		if ((st->frame & FF_SPR2MIDSTART) && frames > 0 && P_RandomFixed(kAnimationRandom) <= 0x7FFF)
			index = frames / 2;
	}
	if (static_cast<uint16_t>(index) >= static_cast<uint16_t>(frames))
	{
		if (!(st->frame & FF_SPR2ENDSTATE))
			index = 0;
		else if (st->var1 == mobj->state - states)
		{
			if (index > 0)
				index--; // hold the last frame (a set without frames has none to hold)
		}
		else
		{
			if (mobj->frame & FF_FRAMEMASK)
				mobj->frame--;
			*next = st->var1;
			return false;
		}
	}
	mobj->sprite2 = spr2;
	mobj->frame = (st->frame & ~FF_FRAMEMASK) | (index & FF_FRAMEMASK);
	if (forplayer && P_PlayerFullbright(mobj->player))
		mobj->frame |= FF_FULLBRIGHT;
	return true;
}

enum class ChainEnd
{
	removed,
	done,
	restart,
};

// Enters state s and follows its zero-tic successors, recording each
// transition in cycle. On a restart *next holds the end state to enter.
ChainEnd RunStateChain(mobj_t *mobj, int32_t s, int32_t *cycle, bool forplayer, int32_t *next)
{
	for (;;)
	{
		if (s == S_NULL)
		{
			P_RemoveMobj(mobj);
			return ChainEnd::removed;
		}
		state_t *st = &states[s];
		mobj->state = st;
		mobj->tics = st->tics;
		if (st->sprite != SPR_PLAY)
		{
			mobj->sprite = st->sprite;
			mobj->frame = st->frame;
		}
		else if (!ChooseCharacterFrame(mobj, st, forplayer, next))
			return ChainEnd::restart;
		P_SetupStateAnimation(mobj, st);
		if (st->action)
		{
			P_RunStateAction(mobj, st);
			if (P_MobjWasRemoved(mobj))
				return ChainEnd::removed;
		}
		const int32_t following = CheckedState(st->nextstate);
		cycle[s] = following + 1;
		s = following;
		if (mobj->tics != 0)
			return ChainEnd::done;
		if (cycle[s] != 0)
		{
			CONS_Alert(ALERT_WARNING, "State cycle detected, exiting.\n");
			return ChainEnd::done;
		}
	}
}

// Erases the chain an outermost call recorded, starting at the state it was asked for.
void EraseChain(std::vector<int32_t> &cycle, int32_t start)
{
	for (int32_t at = start; cycle[at] != 0;)
	{
		const int32_t value = cycle[at];
		cycle[at] = 0;
		at = value - 1;
	}
}

// One call of a recursive setter, with the cycle table of its depth: a
// nested call detects cycles on its own. Restarts on a character
// animation's end state with a new call.
// States whose actions enter states again (an add-on's row naming its own
// state as the one to attack from) nest at most this deep; a deeper entry
// takes the state without its action, so the stack cannot overflow.
constexpr int32_t kMaxStateNesting = 64;

bool SetState(StateSetter &setter, mobj_t *mobj, int32_t state, bool forplayer)
{
	if (setter.nesting >= kMaxStateNesting)
	{
		CONS_Debug(DBG_GAMELOGIC,
			"P_SetMobjState: states nest deeper than %d; state %d is entered without its action\n", kMaxStateNesting,
			state);
		return P_SetMobjStateNF(mobj, state);
	}
	for (;;)
	{
		std::vector<int32_t> &cycle = setter.TableAtDepth();
		setter.nesting++;
		int32_t next = S_NULL;
		const ChainEnd end = RunStateChain(mobj, state, cycle.data(), forplayer, &next);
		setter.nesting--;
		EraseChain(cycle, state);
		if (end == ChainEnd::removed)
			return false;
		if (end == ChainEnd::done)
			return true;
		state = CheckedState(next);
		if (!forplayer)
			continue;
		if (mobj->player)
			mobj->player->panim = PlayerAnimationClass(state);
		if (state == S_NULL)
		{
			CONS_Alert(ALERT_ERROR, "Cannot remove player mobj by setting its state to S_NULL.\n");
			return false;
		}
	}
}

// Whether the record is a live object (synchronised randomness) rather than a drop.
bool IsObject(const mobj_t *mobj)
{
	return mobj->thinker.function == P_MobjThinker;
}
bool IsObject(const precipobj_t *)
{
	return false;
}
const skin_t *SkinOf(const mobj_t *mobj)
{
	return mobj->skin;
}
const skin_t *SkinOf(const precipobj_t *)
{
	return nullptr;
}

int32_t RandomBelow(bool synced, uint32_t n)
{
	const int32_t bound = n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
	return synced ? P_RandomKey(kAnimationRandom, bound) : M_RandomKey(bound);
}

template <typename Record>
void SetupAnimation(Record *mobj, const state_t *st)
{
	const skin_t *skin = SkinOf(mobj);
	const int32_t length = mobj->sprite == SPR_PLAY && skin
		? static_cast<int32_t>(SkinFrameCount(skin, mobj->sprite2)) - 1
		: st->var1;
	if (!(st->frame & FF_ANIMATE))
		return;
	if (length <= 0 || st->var2 == 0)
	{
		mobj->frame &= ~FF_ANIMATE;
		return;
	}
	const uint32_t duration = static_cast<uint32_t>(st->var2);
	mobj->anim_duration = static_cast<uint16_t>(duration);
	if (st->frame & FF_GLOBALANIM)
	{
		mobj->anim_duration = static_cast<uint16_t>(mobj->anim_duration - leveltime % duration);
		mobj->frame += (leveltime / duration) % (static_cast<uint32_t>(length) + 1);
		if (!thinkersCompleted)
			mobj->anim_duration++;
	}
	else if (st->frame & FF_RANDOMANIM)
	{
		const bool synced = IsObject(mobj);
		mobj->frame += static_cast<uint32_t>(RandomBelow(synced, static_cast<uint32_t>(length) + 1));
		if (st->var2 > 0)
			mobj->anim_duration = static_cast<uint16_t>(mobj->anim_duration - RandomBelow(synced, duration));
	}
}

} // namespace

bool P_SetMobjState(mobj_t *mobj, int32_t state)
{
	const bool kept = SetState(mobjSetter, mobj, CheckedState(state), false);
	if (kept && mobj->type == MT_RANDOMAUDIENCE)
		mobj->whiteshadow = (mobj->frame & FF_FULLBRIGHT) != 0;
	return kept;
}

bool P_SetPlayerMobjState(mobj_t *mobj, int32_t state)
{
	state = CheckedState(state);
	if (mobj->player)
		mobj->player->panim = PlayerAnimationClass(state);
	if (state == S_NULL)
	{
		CONS_Alert(ALERT_ERROR, "Cannot remove player mobj by setting its state to S_NULL.\n");
		return false;
	}
	return SetState(playerSetter, mobj, state, true);
}

bool P_SetMobjStateNF(mobj_t *mobj, int32_t state)
{
	state = CheckedState(state);
	if (state == S_NULL)
	{
		P_RemoveMobj(mobj);
		return false;
	}
	state_t *st = &states[state];
	mobj->state = st;
	mobj->tics = st->tics;
	mobj->sprite = st->sprite;
	mobj->frame = st->frame;
	P_SetupStateAnimation(mobj, st);
	return true;
}

void P_ResetStateSetters()
{
	astate = nullptr;
	mobjSetter.Reset();
	playerSetter.Reset();
	actionspawns.depth = 0;
	actionspawns.chained = false;
	P_StartActionSpawnBudget();
}

void P_StartActionSpawnBudget()
{
	actionspawns.serial = actionspawns.serial == UINT32_MAX ? 1 : actionspawns.serial + 1;
	actionspawns.spawned = actionspawns.chainspawned = 0;
	actionspawns.reported = false;
}

void P_CountActionSpawn(mobj_t *mobj)
{
	if (actionspawns.depth == 0)
		return;
	mobj->spawnbudget = actionspawns.serial;
	actionspawns.spawned++;
	if (actionspawns.chained)
		actionspawns.chainspawned++;
}

bool P_ActionSpawnsSpent(const mobj_t *mobj)
{
	const bool chainspent = actionspawns.chainspawned >= MAXCHAINEDSPAWNSPERTIC && CreatedInBudget(mobj);
	if (actionspawns.spawned < MAXACTIONSPAWNSPERTIC && !chainspent)
		return false;
	if (!actionspawns.reported)
	{
		actionspawns.reported = true;
		CONS_Debug(DBG_GAMELOGIC,
			"State actions made %d objects this tic, %d of them by objects made so; further actions are "
			"skipped\n",
			actionspawns.spawned, actionspawns.chainspawned);
	}
	return true;
}

void P_RunStateAction(mobj_t *mobj, state_t *st)
{
	if (P_ActionSpawnsSpent(mobj))
		return;
	var1 = st->var1;
	var2 = st->var2;
	astate = st;
	const RunningAction running(mobj);
	st->action(mobj);
}

void P_SetupStateAnimation(mobj_t *mobj, const state_t *st)
{
	SetupAnimation(mobj, st);
}

void P_SetupStateAnimation(precipobj_t *mobj, const state_t *st)
{
	SetupAnimation(mobj, st);
}
