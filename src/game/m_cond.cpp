#include "game/m_cond.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "console/console.h"
#include "core/calltrace.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_gamedata.h"
#include "playsim/d_player.h"
#include "kart/k_color.h"
#include "math/m_random.h"
#include "net/d_netxcmd.h"
#include "objects/info.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "world/p_mapheader.h"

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

bool M_NotFreePlay()
{
	if (!gameflowhooks.can_change_rules || !gameflowhooks.can_change_rules(true))
		return true;
	if (gameflowhooks.prison_break && gameflowhooks.prison_break())
		return false;
	int32_t racing = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		racing += playeringame[i] && !players[i].spectator;
	return racing >= 2;
}

// Stand-in: the real check reads the game data (or the network game's unlock
// set); nothing is unlocked until the game data exists.
bool M_SecretUnlocked(int32_t, bool)
{
	return false;
}

// Stand-in: the real one asks the map's unlock conditions; until they exist no map is locked.
bool M_MapLocked(uint16_t)
{
	return false;
}

// Stand-in: the real one asks the cup's unlock conditions; until they exist no cup is locked.
bool M_CupLocked(const cupheader_t *)
{
	return false;
}

progressdata_t *gamedata = nullptr;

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

namespace
{
// Where the walk of one map's medals stands.
int32_t levelemblemmap = -1;
int32_t levelemblemnext = 0;
} // namespace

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
	levelemblemmap = -1;
	levelemblemnext = 0;
}

uint16_t M_EmblemMapNum(emblemdef_t *emblem)
{
	if (emblem->mapcache < nummapheaders)
		return emblem->mapcache;
	const uint16_t map = emblem->mapname ? G_MapNumber(emblem->mapname) : NEXTMAP_INVALID;
	if (map < nummapheaders)
		emblem->mapcache = map;
	return map;
}

int64_t M_TimeMedalTarget(const emblemdef_t &medal, const mapheader_t &header)
{
	if (medal.tag > 0)
	{
		if (medal.tag > header.staffghostcount || !header.staffghosts || !header.staffghosts[medal.tag - 1])
			return -1;
		return header.staffghosts[medal.tag - 1]->time;
	}
	if (medal.tag < 0 && medal.tag >= AUTOMEDAL_BRONZE)
		return header.automedaltimes[-medal.tag - 1];
	return static_cast<uint32_t>(medal.var);
}

namespace
{
template <typename Earned>
int32_t AwardMedals(uint8_t type, Earned earned)
{
	if (!gamedata)
		return 0;
	int32_t awarded = 0;
	for (int32_t i = 0; i < numemblems; i++)
	{
		emblemdef_t &medal = emblemlocations[i];
		if (medal.type != type || gamedata->collected[i])
			continue;
		const uint16_t map = M_EmblemMapNum(&medal);
		if (map >= nummapheaders || !mapheaderinfo[map] || !earned(medal, map, *mapheaderinfo[map]))
			continue;
		gamedata->collected[i] = true;
		awarded++;
	}
	return awarded;
}
} // namespace

emblemdef_t *M_GetLevelEmblems(int32_t mapnumber)
{
	if (mapnumber > 0)
	{
		levelemblemmap = mapnumber - 1;
		levelemblemnext = numemblems - 1;
	}
	for (; levelemblemnext >= 0; levelemblemnext--)
		if (M_EmblemMapNum(&emblemlocations[levelemblemnext]) == levelemblemmap)
			return &emblemlocations[levelemblemnext--];
	return nullptr;
}

int32_t M_CheckLevelEmblems()
{
	return AwardMedals(ET_TIME, [](const emblemdef_t &medal, uint16_t map, const mapheader_t &header) {
		const int64_t target = M_TimeMedalTarget(medal, header);
		const int32_t best = G_GetBestTime(static_cast<int16_t>(map));
		return target >= 0 && best != -1 && static_cast<uint32_t>(best) <= target;
	});
}

int32_t M_CompletionEmblems()
{
	return AwardMedals(ET_MAP, [](const emblemdef_t &medal, uint16_t, const mapheader_t &header) {
		uint8_t needed = MV_BEATEN;
		if (medal.flags & ME_ENCORE)
			needed |= MV_ENCORE;
		if (medal.flags & ME_SPBATTACK)
			needed |= MV_SPBATTACK;
		return (header.records.mapvisited & needed) == needed;
	});
}

bool netUnlocked[MAXUNLOCKABLES];

namespace
{

void FreeSprayCans()
{
	for (uint16_t i = 0; i < gamedata->spraycancount; i++)
		Z_Free(gamedata->spraycans[i].unloadedmap);
	Z_Free(gamedata->spraycans);
	gamedata->spraycans = nullptr;
	gamedata->spraycancount = gamedata->grabbedcancount = 0;
}

void FreeProgress()
{
	if (!gamedata)
		return;
	FreeSprayCans();
	Z_Free(gamedata->prisonrewardsets);
	Z_Free(gamedata->challengegrid);
	Z_Free(gamedata);
	gamedata = nullptr;
}

} // namespace

uint8_t M_GameDataGameType(int16_t type, bool prisons)
{
	switch (type)
	{
	case 0: return GDGT_RACE;
	case 1: return prisons ? GDGT_PRISONS : GDGT_BATTLE;
	case 2:
	case 3: return GDGT_SPECIAL;
	default: return GDGT_CUSTOM;
	}
}

void M_NewGameDataStruct()
{
	FreeProgress();
	gamedata = static_cast<progressdata_t *>(Z_Calloc(sizeof(progressdata_t), ZT_STATIC, nullptr));
	M_ClearSecrets();
	G_ClearRecords();
}

void M_ClearSecrets()
{
	std::fill(std::begin(netUnlocked), std::end(netUnlocked), false);
	if (!gamedata)
		return;
	progressdata_t &data = *gamedata;
	std::fill(std::begin(data.collected), std::end(data.collected), 0);
	std::fill(std::begin(data.unlocked), std::end(data.unlocked), 0);
	std::fill(std::begin(data.unlockpending), std::end(data.unlockpending), 0);
	std::fill(std::begin(data.achieved), std::end(data.achieved), 0);

	FreeSprayCans();
	Z_Free(data.prisonrewardsets);
	data.prisonrewardsets = nullptr;
	data.prisonrewardsetcount = 0;
	data.thisprisonblzpickup = MAXCONDITIONSETS;
	data.offeredrewardcondition = nullptr;
	data.offeredrewardgrabbed = 0;

	for (int32_t i = 0; i < nummapheaders; i++)
		if (mapheaderinfo[i])
		{
			mapheaderinfo[i]->records.mapvisited = 0;
			mapheaderinfo[i]->spraycancache = SPRAYCAN_NONE;
			mapheaderinfo[i]->maplockcache = MAXUNLOCKABLES;
			std::fill(std::begin(mapheaderinfo[i]->musiclockcache), std::end(mapheaderinfo[i]->musiclockcache),
				MAXUNLOCKABLES);
		}
	for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
		cup->lockcache = MAXUNLOCKABLES;
	for (int32_t i = 0; i < numskincolors; i++)
		skincolors[i].spraycan = SPRAYCAN_NONE;

	std::fill(std::begin(data.sealedswaps), std::end(data.sealedswaps), nullptr);
	Z_Free(data.challengegrid);
	data.challengegrid = nullptr;
	data.gridwidth = 0;

	data.pendingkeyrounds = 0;
	data.pendingkeyroundoffset = 0;
	data.keyspending = 0;
	data.nubikeys = GDINIT_NUBIKEYS;
	data.prisonblzstothispickup = GDINIT_PRISONSTOPRIZE;
	data.gonerlevel = 0;
}

void M_ClearStats()
{
	if (!gamedata)
		return;
	progressdata_t &data = *gamedata;
	data.timesBeaten = 0;
	data.totalplaytime = data.totalnetgametime = 0;
	data.timeattackingtotaltime = data.spbattackingtotaltime = 0;
	std::fill(std::begin(data.modeplaytime), std::end(data.modeplaytime), 0);
	data.totalmenutime = data.totaltimestaringatstatistics = 0;
	std::fill(std::begin(data.roundsplayed), std::end(data.roundsplayed), 0);
	data.totalrings = data.totaltumbletime = 0;
	for (int32_t *milestone : {&data.everloadedaddon, &data.everfinishcredits, &data.eversavedreplay,
			 &data.everseenspecial, &data.everendedabnormally, &data.nubikeytutorial, &data.majorkeyskipattempted,
			 &data.enteredtutorialchallenge, &data.finishedtutorialchallenge, &data.sealedswapalerted,
			 &data.tutorialdone})
		*milestone = 0;
	data.menumusicstate = 0;

	for (int32_t i = 0; i < numskins; i++)
		skins[i].records = {};
	G_FreeUnloadedSkins();

	for (int32_t i = 0; i < nummapheaders; i++)
		if (mapheaderinfo[i])
			std::fill(std::begin(mapheaderinfo[i]->records.timeplayed), std::end(mapheaderinfo[i]->records.timeplayed),
				0);
	for (unloaded_mapheader_t *map = unloadedmapheaders; map; map = map->next)
		std::fill(std::begin(map->records.timeplayed), std::end(map->records.timeplayed), 0);
}

cupheader_t *M_UnlockableCup(unlockdef_t *unlock)
{
	if (unlock->type != SECRET_CUP)
		return nullptr;
	if (!unlock->vartext)
	{
		for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
			if (cup->id + 1 == unlock->var)
				return cup;
		return nullptr;
	}
	if (unlock->varcache == -1)
	{
		const uint32_t hash = quickncasehash(unlock->vartext, sizeof cupheader_t::name - 1);
		for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
			if (cup->namehash == hash && !std::strcmp(cup->name, unlock->vartext))
			{
				unlock->varcache = static_cast<int16_t>(cup->id);
				return cup;
			}
		return nullptr;
	}
	for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
		if (cup->id == unlock->varcache)
			return cup;
	return nullptr;
}

uint16_t M_UnlockableMapNum(unlockdef_t *unlock)
{
	if ((unlock->type != SECRET_MAP && unlock->type != SECRET_ALTMUSIC) || !unlock->vartext || !unlock->vartext[0])
		return NEXTMAP_INVALID;
	if (unlock->varcache >= 0)
		return static_cast<uint16_t>(unlock->varcache);
	const uint16_t map = G_MapNumber(unlock->vartext);
	if (map < nummapheaders)
		unlock->varcache = static_cast<int16_t>(map);
	return map;
}

namespace
{

// Spray-can colours below this are the built-in ones that conditions may give cans to.
constexpr int32_t SPRAYCAN_COLORLIMIT = 170;
// A colour being given a can during finalising.
constexpr uint16_t SPRAYCAN_ASSIGNING = 0xFFFE;

void NameInvalidMusic(unlockdef_t &unlock, uint16_t number)
{
	std::snprintf(unlock.name, sizeof unlock.name, "INVALID MUSIC UNLOCK %u", number);
}

// The label of alternative music tune (1-based) of map: its cup slot, or its
// place among the maps without a cup.
void NameMusicUnlock(unlockdef_t &unlock, uint16_t map, uint8_t tune)
{
	const mapheader_t *header = mapheaderinfo[map];
	const char letter = static_cast<char>('A' + tune);
	if (const cupheader_t *cup = header->cup)
		for (uint8_t slot = 0; slot < 8; slot++)
			if (cup->cachedlevels[slot] == map)
			{
				const bool bonus = slot >= 5;
				std::snprintf(unlock.name, sizeof unlock.name, "Music: %s CUP %c%u %c", cup->realname,
					bonus ? 'B' : 'R', bonus ? slot - 4u : slot + 1u, letter);
				return;
			}
	const bool tutorial = (header->typeoflevel & TOL_TUTORIAL) != 0;
	uint32_t place = header->cup ? 8 : 0;
	for (uint16_t i = 0; i < map; i++)
	{
		const mapheader_t *other = mapheaderinfo[i];
		if (other && !other->cup && !(other->menuflags & LF2_HIDEINMENU) &&
			((other->typeoflevel & TOL_TUTORIAL) != 0) == tutorial)
			place++;
	}
	std::snprintf(unlock.name, sizeof unlock.name, "Music: %s #%u %c", tutorial ? "Tutorial" : "Lost & Found",
		place + 1, letter);
}

void LinkUnlockable(uint16_t i)
{
	unlockdef_t &unlock = unlockables[i];
	const uint16_t number = i + 1;
	switch (unlock.type)
	{
	case SECRET_CUP:
		if (cupheader_t *cup = M_UnlockableCup(&unlock))
		{
			if (cup->lockcache != MAXUNLOCKABLES)
				CONS_Alert(ALERT_ERROR, "Unlockable %u: Too many SECRET_CUPs associated with Cup %s\n", number,
					cup->name);
			cup->lockcache = i;
		}
		break;
	case SECRET_MAP:
	{
		const uint16_t map = M_UnlockableMapNum(&unlock);
		if (map >= nummapheaders || !mapheaderinfo[map])
			break;
		if (mapheaderinfo[map]->maplockcache != MAXUNLOCKABLES)
			CONS_Alert(ALERT_ERROR, "Unlockable %u: Too many SECRET_MAPs associated with Level %s\n", number,
				mapheaderinfo[map]->lumpname);
		mapheaderinfo[map]->maplockcache = i;
		break;
	}
	case SECRET_ALTMUSIC:
	{
		const uint16_t map = M_UnlockableMapNum(&unlock);
		if (map >= nummapheaders || !mapheaderinfo[map])
		{
			CONS_Alert(ALERT_ERROR, "Unlockable %u: Invalid levelname %s for SECRET_ALTMUSIC\n", number,
				unlock.vartext ? unlock.vartext : "");
			NameInvalidMusic(unlock, number);
			break;
		}
		mapheader_t *header = mapheaderinfo[map];
		const int32_t tunes = std::min<int32_t>(std::max(header->musname_size, header->encoremusname_size) - 1,
			static_cast<int32_t>(std::size(header->musiclockcache)));
		for (int32_t tune = 0; tune < tunes; tune++)
			if (header->musiclockcache[tune] == MAXUNLOCKABLES)
			{
				header->musiclockcache[tune] = i;
				NameMusicUnlock(unlock, map, static_cast<uint8_t>(tune + 1));
				return;
			}
		CONS_Alert(ALERT_ERROR, "Unlockable %u: Too many SECRET_ALTMUSICs associated with Level %s\n", number,
			header->lumpname);
		NameInvalidMusic(unlock, number);
		break;
	}
	default: break;
	}
}

// Shuffles with the local random generator.
void ShuffleColours(std::vector<uint16_t> &colours)
{
	for (std::size_t n = colours.size(); n >= 2; n--)
		std::swap(colours[n - 1], colours[M_RandomKey(static_cast<int32_t>(n))]);
}

// Gives a can to every built-in colour a spray-can condition names that has none yet.
void AddNewSprayCans()
{
	std::vector<uint16_t> leading, shuffled;
	for (const conditiongroup_t &set : conditionSets)
		for (uint32_t c = 0; c < set.numconditions; c++)
		{
			const condition_t &cond = set.condition[c];
			if (cond.type != UC_SPRAYCAN || cond.requirement < 0 || cond.requirement >= SPRAYCAN_COLORLIMIT ||
				cond.requirement >= numskincolors)
				continue;
			skincolor_t &colour = skincolors[cond.requirement];
			if (colour.spraycan != SPRAYCAN_NONE)
				continue;
			colour.spraycan = SPRAYCAN_ASSIGNING;
			(cond.extra1 ? leading : shuffled).push_back(static_cast<uint16_t>(cond.requirement));
		}
	ShuffleColours(leading);
	ShuffleColours(shuffled);
	leading.insert(leading.end(), shuffled.begin(), shuffled.end());
	if (leading.empty())
		return;
	progressdata_t &data = *gamedata;
	data.spraycans = static_cast<spraycan_t *>(
		Z_Realloc(data.spraycans, sizeof(spraycan_t) * (data.spraycancount + leading.size()), ZT_STATIC, nullptr));
	for (uint16_t colour : leading)
	{
		skincolors[colour].spraycan = data.spraycancount;
		data.spraycans[data.spraycancount++] = {colour, NEXTMAP_INVALID, nullptr};
	}
}

bool HasCondition(const conditiongroup_t &set, uint32_t type)
{
	for (uint32_t c = 0; c < set.numconditions; c++)
		if (set.condition[c].type == type)
			return true;
	return false;
}

void RebuildPrisonRewards()
{
	std::vector<uint16_t> sets;
	for (uint16_t i = 0; i < MAXCONDITIONSETS; i++)
		if (!gamedata->achieved[i] && HasCondition(conditionSets[i], UC_PRISONBLZCD))
			sets.push_back(i);
	if (sets.empty())
		return;
	progressdata_t &data = *gamedata;
	data.prisonrewardsets = static_cast<uint16_t *>(
		Z_Realloc(data.prisonrewardsets, sizeof(uint16_t) * sets.size(), ZT_STATIC, nullptr));
	std::copy(sets.begin(), sets.end(), data.prisonrewardsets);
	data.prisonrewardsetcount = static_cast<uint16_t>(sets.size());
	M_UpdateNextPrisonBlzPickup();
}

} // namespace

void M_FinaliseGameData()
{
	for (uint16_t i = 0; i < MAXUNLOCKABLES; i++)
		LinkUnlockable(i);
	AddNewSprayCans();
	RebuildPrisonRewards();
	gamedata->loaded = true;
	M_UpdateUnlockablesAndExtraEmblems(false, true);
}

// Stand-in: the real one chooses the prison reward offered next among
// prisonrewardsets; this one only notes the call.
void M_UpdateNextPrisonBlzPickup()
{
	CallTrace_Note("M_UpdateNextPrisonBlzPickup");
}

// Stand-in: the real one drops a loaded challenge grid that no longer fits the
// unlockables; this one only notes the call.
void M_SanitiseChallengeGrid()
{
	CallTrace_Note("M_SanitiseChallengeGrid");
}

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
	FreeProgress(); // first: the set clears below would write into the record
	M_ClearUnlockables();
	M_ClearConditionSets();
	M_ClearEmblems();
	std::fill(std::begin(netUnlocked), std::end(netUnlocked), false);
	gamestartchallenge = 600;
}

// Stand-in: the real one decodes the built-in password digests into the password table; this one only notes the call.
void M_PasswordInit()
{
	CallTrace_Note("M_PasswordInit");
}
