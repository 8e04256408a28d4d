#include "game/m_cond.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/calltrace.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "kart/k_color.h"
#include "net/d_netxcmd.h"
#include "resources/r_skins.h"

unlockdef_t unlockables[MAXUNLOCKABLES];
emblemdef_t emblemlocations[MAXEMBLEMS];

int32_t numemblems = 0;
conditiongroup_t conditionSets[MAXCONDITIONSETS];

void M_AddRawCondition(uint16_t set, uint8_t id, uint32_t type, int32_t requirement, int16_t extra1, int16_t extra2,
	char *text)
{
	conditiongroup_t &group = conditionSets[set];
	group.condition = static_cast<condition_t *>(
		Z_Realloc(group.condition, sizeof(condition_t) * (group.numconditions + 1), ZT_STATIC, nullptr));
	group.condition[group.numconditions++] = {id, type, requirement, extra1, extra2, text};
}

void M_ClearConditionSet(uint16_t set)
{
	conditiongroup_t &group = conditionSets[set];
	for (uint32_t i = 0; i < group.numconditions; i++)
		Z_Free(group.condition[i].text);
	Z_Free(group.condition);
	group = {};
	if (gamedata)
		gamedata->achieved[set] = false;
}

// Stand-in: the real check reads the game data (or the network game's unlock
// set); nothing is unlocked until the game data exists.
bool M_SecretUnlocked(int32_t, bool)
{
	return false;
}

// Stand-in: the real progress record holds unlocks, records, statistics and
// the challenge grid, and is created when the progress file is read. Only the
// add-on flag and the achieved sets exist so far, and nothing creates the record.
gamedata_t *gamedata = nullptr;

// Stand-in: the real one re-evaluates the condition sets and grants their
// unlockables and medals; this one only notes the call.
void M_UpdateUnlockablesAndExtraEmblems(bool, bool)
{
	CallTrace_Note("M_UpdateUnlockablesAndExtraEmblems");
}

uint16_t gamestartchallenge = 600;

void M_ClearUnlockables()
{
	for (unlockdef_t &row : unlockables)
	{
		Z_Free(row.vartext);
		Z_Free(row.icon);
	}
	std::memset(unlockables, 0, sizeof unlockables);
}

void M_ClearConditionSets()
{
	for (uint16_t set = 0; set < MAXCONDITIONSETS; set++)
		M_ClearConditionSet(set);
}

void M_ClearEmblems()
{
	for (emblemdef_t &medal : emblemlocations)
	{
		Z_Free(medal.mapname);
		Z_Free(medal.vartext);
		Z_Free(medal.var2text);
	}
	std::memset(emblemlocations, 0, sizeof emblemlocations);
	numemblems = 0;
}

// Stand-in: the real one resets the statistics of the progress record; this
// one only notes the call.
void M_ClearStats()
{
	CallTrace_Note("M_ClearStats");
}

// Stand-in: the real one forgets the secrets found in the progress record.
void M_ClearSecrets() {}

bool netUnlocked[MAXUNLOCKABLES];

// Stand-in: the progression resolves what every kind of unlockable names;
// only characters so far.
int32_t M_UnlockableSkinNum(unlockdef_t *unlock)
{
	if (unlock->type != SECRET_SKIN)
		return -1;
	if (unlock->vartext)
	{
		if (unlock->varcache >= 0)
			return unlock->varcache;
		const int32_t found = R_SkinAvailableEx(unlock->vartext, false);
		if (found >= 0)
		{
			unlock->varcache = static_cast<int16_t>(found);
			return found;
		}
	}
	return unlock->var >= 0 && unlock->var < numskins ? unlock->var : -1;
}

// Stand-in: the real one resolves the text by colour name first; this one
// takes the number when it is a colour in use.
uint16_t M_UnlockableColorNum(unlockdef_t *unlock)
{
	CallTrace_Note("M_UnlockableColorNum");
	if (unlock->type != SECRET_COLOR || unlock->var < 1 || unlock->var >= numskincolors)
		return 0;
	return static_cast<uint16_t>(unlock->var);
}

// Stand-in: the progression owns the unlock state and fills netUnlocked on the
// server; this one reads the tables as the real one does.
bool M_CheckNetUnlockByID(int32_t id)
{
	if (id < 0 || id >= MAXUNLOCKABLES || !unlockables[id].conditionset)
		return true;
	if (netgame || demo.playback)
		return netUnlocked[id];
	return gamedata && gamedata->unlocked[id];
}

// Stand-in: the real one tells whether the player has gone past the first-run sequence; this one only notes
// the call.
bool M_GameTrulyStarted()
{
	CallTrace_Note("M_GameTrulyStarted");
	return false;
}

void M_ResetProgress()
{
	gamedata = nullptr; // first: the set clears below write into the record; its owner frees it
	M_ClearUnlockables();
	M_ClearConditionSets();
	M_ClearEmblems();
	std::fill(std::begin(netUnlocked), std::end(netUnlocked), false);
	gamestartchallenge = 600;
}
