/*
 * Holds the global tables of unlockables, medals and condition sets, and releases the zone texts
 * they own. Condition sets grow one entry at a time, while the other two tables have fixed rows
 * that are wiped whole.
 */
#include "info/info_unlocks.h"

#include <cstring>

#include "core/z_zone.h"

unlockdef_t unlockables[MAXUNLOCKABLES];
emblemdef_t emblemlocations[MAXEMBLEMS];

int32_t numemblems = 0;
conditiongroup_t conditionSets[MAXCONDITIONSETS];

void M_AddRawCondition(uint16_t set, uint8_t id, uint32_t type, int32_t requirement, int16_t extra1, int16_t extra2,
	char *text)
{
	conditiongroup_t &group = conditionSets[set];
	// The array may move here, so pointers to the set's earlier conditions must not be kept across
	// an add.
	group.condition = static_cast<condition_t *>(
		Z_Realloc(group.condition, sizeof(condition_t) * (group.numconditions + 1), ZT_STATIC, nullptr));
	group.condition[group.numconditions++] = {id, type, requirement, extra1, extra2, text};
}

void M_FreeConditionSet(uint16_t set)
{
	conditiongroup_t &group = conditionSets[set];
	// Texts go first, because their pointers live in the array freed next.
	for (uint32_t i = 0; i < group.numconditions; i++)
		Z_Free(group.condition[i].text);
	Z_Free(group.condition);
	conditionSets[set] = {};
}

void M_ClearUnlockables()
{
	for (unlockdef_t &row : unlockables)
	{
		Z_Free(row.vartext);
		Z_Free(row.icon);
	}
	std::memset(unlockables, 0, sizeof unlockables);
}

void M_FreeEmblems()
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
