#include "game/m_cond.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "audio/s_sound.h"
#include "info/info_cups.h"
#include "info/info_followers.h"
#include "info/info_gametypes.h"
#include "resources/sounds.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/d_main.h"
#include "game/g_gamedata.h"
#include "info/info_colors.h"
#include "playsim/d_player.h"
#include "kart/k_follower.h"
#include "math/m_random.h"
#include "net/d_clisrv.h"
#include "playsim/d_player.h"
#include "render/r_draw.h"
#include "info/info.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "state/d_netstate.h"
#include "resources/p_mapheader.h"

void M_ClearConditionSet(uint16_t set)
{
	M_FreeConditionSet(set);
	if (gamedata)
		gamedata->achieved[set] = false;
}

namespace
{
// The unlock table that applies: the server's in a network game or replay.
bool RowUnlocked(uint16_t row)
{
	if (netgame || demo.playback)
		return netUnlocked[row];
	return gamedata && gamedata->unlocked[row];
}
} // namespace

bool M_SecretUnlocked(int32_t type, bool local)
{
	for (uint16_t i = 0; i < MAXUNLOCKABLES; i++)
	{
		const unlockdef_t &row = unlockables[i];
		if (row.type != type)
			continue;
		if (local)
		{
			if (!row.conditionset || !gamedata || !gamedata->unlocked[i])
				return false;
		}
		else if (row.conditionset && !RowUnlocked(i))
			return false;
	}
	return true;
}

bool M_LockRowLocked(uint16_t lock)
{
	return lock < MAXUNLOCKABLES && unlockables[lock].conditionset && !RowUnlocked(lock);
}

bool M_MapLocked(uint16_t map1)
{
	if (marathonmode || !map1 || map1 > nummapheaders || !mapheaderinfo[map1 - 1])
		return false;
	return M_MapHeaderLocked(mapheaderinfo[map1 - 1]);
}

bool M_MapHeaderLocked(const mapheader_t *header)
{
	return !marathonmode && M_LockRowLocked(header->cup ? header->cup->lockcache : header->maplockcache);
}

bool M_CupLocked(const cupheader_t *cup)
{
	return cup && !marathonmode && M_LockRowLocked(cup->lockcache);
}

bool M_CupSecondRowLocked()
{
	if (!kartcupheaders)
		return true;
	for (const cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
	{
		if (cup->id % 14 < 7 || cup->lockcache == MAXUNLOCKABLES)
			continue;
		if (!M_LockRowLocked(cup->lockcache))
			return false;
	}
	return true;
}

progressdata_t *gamedata = nullptr;

namespace
{

// Keys earned by rounds: one per five, while the total stays below the most.
bool AddPendingKeys()
{
	progressdata_t &data = *gamedata;
	bool added = false;
	if (data.pendingkeyrounds && data.nubikeys < GDMAX_NUBIKEYS)
	{
		while (data.keyspending < (data.pendingkeyrounds + data.pendingkeyroundoffset) / 5 &&
			data.nubikeys + data.keyspending < GDMAX_NUBIKEYS)
		{
			data.keyspending++;
			added = true;
		}
	}
	else
		data.keyspending = 0;
	return added;
}

void EvaluateSets(player_t *player)
{
	for (uint16_t set = 0; set < MAXCONDITIONSETS; set++)
		if (conditionSets[set].numconditions && !gamedata->achieved[set])
			gamedata->achieved[set] = M_CheckConditionSet(set, player);
}

// The round pass: the local players still in the round.
bool PlayerPass(bool fullpass)
{
	if (demo.playback || !Playing() || (gamestate != GS_LEVEL && gamestate != GS_CEREMONY))
		return false;
	bool ran = false;
	for (int32_t view = 0; view <= splitscreen && view < 4; view++)
	{
		const int32_t num = g_localplayers[view];
		if (num < 0 || num >= MAXPLAYERS || !playeringame[num] || players[num].spectator)
			continue;
		player_t &player = players[num];
		if (!fullpass && !player.roundconditions.recheck)
			continue;
		EvaluateSets(&player);
		player.roundconditions.recheck = false;
		ran = true;
	}
	return ran;
}

bool MarkPending()
{
	bool added = false;
	for (uint16_t i = 0; i < MAXUNLOCKABLES; i++)
	{
		const uint16_t set = unlockables[i].conditionset;
		if (!set || gamedata->unlocked[i] || gamedata->unlockpending[i])
			continue;
		if (set > MAXCONDITIONSETS || gamedata->achieved[set - 1])
		{
			gamedata->unlockpending[i] = true;
			added = true;
		}
	}
	return added;
}

} // namespace

bool M_UpdateUnlockablesAndExtraEmblems(bool loud, bool doall)
{
	if (!gamedata)
		return false;
	bool fullpass = true;
	if (!loud)
	{
		M_CheckLevelEmblems();
		M_CompletionEmblems();
		gamedata->recheckall = false;
	}
	else
	{
		fullpass = gamedata->recheckall || doall;
		gamedata->recheckall = false;
	}
	bool newkeys = false;
	if (fullpass)
	{
		EvaluateSets(nullptr);
		M_UpdateNextPrisonBlzPickup();
		newkeys = AddPendingKeys();
	}
	const bool playerpass = PlayerPass(fullpass);
	if (loud && !fullpass && !playerpass)
		return false;
	if (MarkPending())
	{
		if (loud)
			S_StartSound(nullptr, sfx_achiev);
		return true;
	}
	if (newkeys)
	{
		if (loud)
			S_StartSound(nullptr, sfx_keygen);
		return true;
	}
	return false;
}

uint16_t M_GetNextAchievedUnlock(bool convertkeys)
{
	if (!gamedata)
		return MAXUNLOCKABLES;
	bool anylocked = false;
	for (uint16_t i = 0; i < MAXUNLOCKABLES; i++)
	{
		if (!unlockables[i].conditionset || gamedata->unlocked[i])
			continue;
		anylocked = true;
		if (gamedata->unlockpending[i])
			return i;
	}
	progressdata_t &data = *gamedata;
	if (convertkeys && !anylocked)
	{
		if (data.nubikeys + data.keyspending < GDMAX_NUBIKEYS)
		{
			data.nubikeys = static_cast<uint16_t>(data.nubikeys + data.keyspending);
			data.pendingkeyroundoffset = static_cast<uint8_t>((data.pendingkeyroundoffset + data.pendingkeyrounds) % 5);
		}
		else
		{
			data.nubikeys = GDMAX_NUBIKEYS;
			data.pendingkeyroundoffset = 0;
		}
		data.keyspending = 0;
		data.pendingkeyrounds = 0;
		return MAXUNLOCKABLES;
	}
	return data.keyspending ? NEXTUNLOCK_KEYS : MAXUNLOCKABLES;
}

void M_SetNetUnlocked()
{
	for (uint16_t i = 0; i < MAXUNLOCKABLES; i++)
		netUnlocked[i] = gamedata && gamedata->unlocked[i];
	if (!dedicated)
		return;
	for (uint16_t i = 0; i < MAXUNLOCKABLES; i++)
	{
		unlockdef_t &row = unlockables[i];
		if (usedTourney)
		{
			if (row.conditionset != CONDITIONSET_SHROUDED)
				netUnlocked[i] = true;
			continue;
		}
		if (row.type == SECRET_ADDONS)
			netUnlocked[i] = true;
		else if (row.type == SECRET_CUP)
			if (const cupheader_t *cup = M_UnlockableCup(&row); cup && cup->id < 7)
				netUnlocked[i] = true;
	}
}

bool M_UseAlternateTitleScreen()
{
	return cv_alttitle.value && M_SecretUnlocked(SECRET_ALTTITLE, true);
}

bool usedTourney = false;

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
	M_FreeEmblems();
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

namespace
{

// A map the prison reward may send the player to: not a map, or not locked.
bool PrisonMapOpen(int32_t map)
{
	if (map < 0 || map >= nummapheaders || !mapheaderinfo[map])
		return true;
	const mapheader_t *header = mapheaderinfo[map];
	return !M_LockRowLocked(header->cup ? header->cup->lockcache : header->maplockcache);
}

// The set's first prison-reward condition, when its map is open.
condition_t *OpenPrisonReward(uint16_t set)
{
	const conditiongroup_t &group = conditionSets[set];
	if (gamedata->achieved[set] || !group.numconditions)
		return nullptr;
	for (uint32_t i = 0; i < group.numconditions; i++)
	{
		condition_t &cn = group.condition[i];
		if (cn.type != UC_PRISONBLZCD)
			continue;
		return marathonmode || PrisonMapOpen(cn.requirement) ? &cn : nullptr;
	}
	return nullptr;
}

bool OfferPrisonReward()
{
	progressdata_t &data = *gamedata;
	if (data.thisprisonblzpickup >= MAXCONDITIONSETS)
		return false;
	if (condition_t *cn = OpenPrisonReward(data.thisprisonblzpickup))
	{
		data.offeredrewardcondition = cn;
		return true;
	}
	data.thisprisonblzpickup = MAXCONDITIONSETS;
	data.offeredrewardgrabbed = false;
	return false;
}

} // namespace

void M_UpdateNextPrisonBlzPickup()
{
	if (!gamedata)
		return;
	progressdata_t &data = *gamedata;
	data.offeredrewardcondition = nullptr;
	if (OfferPrisonReward() || !data.prisonrewardsetcount)
		return;
	uint16_t qualifying = 0;
	for (uint16_t i = 0; i < data.prisonrewardsetcount; i++)
		if (data.prisonrewardsets[i] < MAXCONDITIONSETS && OpenPrisonReward(data.prisonrewardsets[i]))
			std::swap(data.prisonrewardsets[i], data.prisonrewardsets[qualifying++]);
	if (!qualifying)
		return;
	data.thisprisonblzpickup = data.prisonrewardsets[M_RandomKey(qualifying)];
	OfferPrisonReward();
}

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

int32_t M_UnlockableFollowerNum(unlockdef_t *unlock)
{
	if (unlock->type != SECRET_FOLLOWER)
		return -1;
	if (unlock->vartext)
	{
		if (unlock->varcache >= 0)
			return unlock->varcache;
		char name[32];
		std::snprintf(name, sizeof name, "%s", unlock->vartext);
		std::replace(std::begin(name), std::end(name), '_', ' ');
		const int32_t found = K_FollowerAvailable(name);
		if (found >= 0)
		{
			unlock->varcache = static_cast<int16_t>(found);
			return found;
		}
	}
	return unlock->var >= 0 && unlock->var < numfollowers ? unlock->var : -1;
}

uint16_t M_UnlockableColorNum(unlockdef_t *unlock)
{
	if (unlock->type != SECRET_COLOR)
		return 0;
	if (unlock->vartext)
	{
		if (unlock->varcache > 0)
			return static_cast<uint16_t>(unlock->varcache);
		const uint16_t found = R_GetColorByName(unlock->vartext);
		if (found)
		{
			unlock->varcache = static_cast<int16_t>(found);
			return found;
		}
	}
	return unlock->var >= 1 && unlock->var < numskincolors ? static_cast<uint16_t>(unlock->var) : 0;
}

bool M_CheckNetUnlockByID(int32_t id)
{
	if (id < 0 || id >= MAXUNLOCKABLES || !unlockables[id].conditionset)
		return true;
	return RowUnlocked(static_cast<uint16_t>(id));
}

int32_t M_CountMedals(bool all, bool extraonly)
{
	int32_t count = 0;
	if (!extraonly)
		for (int32_t i = 0; i < numemblems; i++)
		{
			const emblemdef_t &medal = emblemlocations[i];
			if (!medal.type || (medal.type == ET_GLOBAL && (medal.flags & GE_NOTMEDAL)))
				continue;
			if (all ? !(medal.type == ET_TIME && medal.tag == AUTOMEDAL_PLATINUM) : gamedata && gamedata->collected[i])
				count++;
		}
	for (uint16_t i = 0; i < MAXUNLOCKABLES; i++)
		if (unlockables[i].type == SECRET_EXTRAMEDAL && (all || (gamedata && gamedata->unlocked[i])))
			count++;
	return count;
}

uint16_t M_GetEmblemColor(const emblemdef_t *emblem)
{
	if (!emblem || emblem->color < 1 || emblem->color >= numskincolors)
		return SKINCOLOR_GOLD;
	return emblem->color;
}

const char *M_GetEmblemPatch(const emblemdef_t *emblem, bool big)
{
	static char name[9];
	const char letter = emblem ? emblem->sprite : 'A';
	if (big)
		std::snprintf(name, sizeof name, "EMBM%c0", letter);
	else
		std::snprintf(name, sizeof name, "GOTIT%c", letter);
	return name;
}

void M_ForgetSprayCanMaps()
{
	if (!gamedata)
		return;
	for (uint16_t i = 0; i < gamedata->spraycancount; i++)
	{
		spraycan_t &can = gamedata->spraycans[i];
		if (can.map == NEXTMAP_INVALID)
			continue;
		if (!can.unloadedmap && can.map < nummapheaders && mapheaderinfo[can.map] && mapheaderinfo[can.map]->lumpname)
			can.unloadedmap = Z_StrDup(mapheaderinfo[can.map]->lumpname);
		can.map = NEXTMAP_INVALID;
	}
}

void M_ResetProgress()
{
	FreeProgress(); // first: the set clears below would write into the record
	M_ClearUnlockables();
	M_ClearConditionSets();
	M_ClearEmblems();
	std::fill(std::begin(netUnlocked), std::end(netUnlocked), false);
	usedTourney = false;
}
