// The statistics screen: characters with the engine-class heat map, cups,
// courses and the time tracked, one page at a time.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "audio/s_sound.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "menus/k_menu_extras.h"
#include "menus/k_menu_screens.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

namespace
{
// Builds the list behind one statistics page at a time, scrolls it, and turns tracked time into
// text. Opening the screen or turning a page frees the old list and builds the new one.
// Characters, cups and courses share maplist: each builder ends it with its own mark and sets the
// scroll limit, while a page without a builder leaves it null. This code owns the list and frees
// it again on leaving and on reset.
constexpr int32_t kSoundBeep = 413;
constexpr int32_t kCharRows = 6, kCupRows = 5, kMapRows = 12;

const menuitem_t MISC_ChallengesStatsDummyMenu[] = {
	{MIK_CALL | MID_TEXT, "Back", nullptr, nullptr, M_GoBack, 0, 0},
};

uint16_t *NewList(std::size_t entries)
{
	// The block stays allocated until FreeList releases it, so maplist must be freed before a new
	// list is stored there.
	return static_cast<uint16_t *>(Z_Malloc(entries * sizeof(uint16_t), ZT_STATIC, nullptr));
}

void FreeList()
{
	if (statisticsmenu.maplist)
		Z_Free(statisticsmenu.maplist);
	// Null makes a repeated call harmless and tells M_StatisticsInputs that there is nothing to
	// scroll.
	statisticsmenu.maplist = nullptr;
}

int32_t ScrollLimit(int32_t rows, int32_t inview)
{
	return rows > inview ? rows - inview : 0;
}

// Each non-zero cell becomes its share of the largest one in 16.16, never less than 1.
void NormaliseGrid()
{
	auto &grid = statisticsmenu.statgridplayed;
	uint32_t largest = 0;
	for (const auto &row : grid)
		for (uint32_t cell : row)
			largest = std::max(largest, cell);
	// Without any wins the grid stays zero, which also avoids dividing by zero.
	if (!largest)
		return;
	// With a largest cell of 200000, a cell of 1 gives 65536 / 200000 = 0 and is raised to 1, so
	// it still differs from an empty one; the largest becomes 65536. The product needs 64 bits.
	for (auto &row : grid)
		for (uint32_t &cell : row)
			if (cell)
				cell = static_cast<uint32_t>(std::max<uint64_t>(1, static_cast<uint64_t>(cell) * FRACUNIT / largest));
}

void AddWins(const skin_t &skin)
{
	const uint32_t wins = skin.records.wins;
	// Speed and weight less one index the grid, so values outside its classes must be turned away
	// here.
	if (!wins || (skin.flags & SF_IRONMAN) || skin.kartspeed < 1 || skin.kartspeed > STATS_ENGINE_CLASSES ||
		skin.kartweight < 1 || skin.kartweight > STATS_ENGINE_CLASSES)
		return;
	uint32_t &cell = statisticsmenu.statgridplayed[skin.kartspeed - 1][skin.kartweight - 1];
	// A sum that would overflow 32 bits is not added, and the cell keeps its count.
	if (cell <= std::numeric_limits<uint32_t>::max() - wins)
		cell += wins;
}

void BuildCharacters()
{
	const int32_t count = std::clamp(numskins, 0, static_cast<int32_t>(MAXSKINS));
	// One entry more than the characters, for the end mark.
	statisticsmenu.maplist = NewList(count + 1);
	statisticsmenu.nummaps = 0;
	// AddWins accumulates and NormaliseGrid replaces counts with shares, so each build has to
	// start from zero.
	std::fill(&statisticsmenu.statgridplayed[0][0], &statisticsmenu.statgridplayed[0][0] + 81, 0u);
	bool usable[MAXSKINS];
	R_GetUsableSkins(-1, false, usable);
	for (int32_t j = 0; j < count; j++)
	{
		if (!usable[j])
			continue;
		statisticsmenu.maplist[statisticsmenu.nummaps++] = static_cast<uint16_t>(j);
		AddWins(skins[j]);
	}
	statisticsmenu.maplist[statisticsmenu.nummaps] = STATS_CHARS_END;
	// Most rounds first, and the lower skin number on a tie, which keeps the order the same
	// between builds. The end mark lies outside the sorted range and stays last.
	std::sort(statisticsmenu.maplist, statisticsmenu.maplist + statisticsmenu.nummaps, [](uint16_t a, uint16_t b) {
		const uint32_t ra = skins[a].records.rounds, rb = skins[b].records.rounds;
		return ra != rb ? ra > rb : a < b;
	});
	statisticsmenu.location = 0;
	statisticsmenu.maxscroll = ScrollLimit(statisticsmenu.nummaps, kCharRows);
	NormaliseGrid();
}

void BuildCups()
{
	statisticsmenu.maplist = NewList(numkartcupheaders + 1u);
	statisticsmenu.nummaps = 0;
	// Bounds the walk by the size of the list, even if the chain of cups were longer. Locked cups
	// use up room too.
	int32_t room = numkartcupheaders;
	for (cupheader_t *cup = kartcupheaders; cup && room > 0; cup = cup->next, room--)
		if (!M_CupLocked(cup))
			statisticsmenu.maplist[statisticsmenu.nummaps++] = cup->id;
	statisticsmenu.maplist[statisticsmenu.nummaps] = STATS_CUPS_END;
	statisticsmenu.location = 0;
	statisticsmenu.maxscroll = ScrollLimit(statisticsmenu.nummaps, kCupRows);
}

bool MapShown(int32_t map)
{
	const mapheader_t *header = map >= 0 && map < nummapheaders ? mapheaderinfo[map] : nullptr;
	if (!header || (header->menuflags & LF2_HIDEINMENU))
		return false;
	if (!(header->menuflags & LF2_NOVISITNEEDED) && !(header->records.mapvisited & MV_VISITED))
		return false;
	// The index counts from 0 but the lock test takes a map number, hence the + 1.
	return !M_MapLocked(static_cast<uint16_t>(map + 1));
}

bool Tutorial(int32_t map)
{
	// Reads the header unchecked, so callers must first make sure that the map has one.
	return mapheaderinfo[map]->typeoflevel & TOL_TUTORIAL;
}

// Appends a map, opening its group with a header entry when it is the group's first.
void AppendMap(int32_t map, bool &opened)
{
	// Written only when a map follows, so a group with nothing to show leaves no header behind.
	if (!opened)
		statisticsmenu.maplist[statisticsmenu.nummaps++] = STATS_MAPS_HEADER;
	opened = true;
	statisticsmenu.maplist[statisticsmenu.nummaps++] = static_cast<uint16_t>(map);
}

void AppendCupless(bool tutorial)
{
	bool opened = false;
	// The order of the tests matters: the header must be known to exist before its cup and level
	// type are read.
	for (int32_t map = 0; map < nummapheaders; map++)
		if (mapheaderinfo[map] && !mapheaderinfo[map]->cup && Tutorial(map) == tutorial && MapShown(map))
			AppendMap(map, opened);
}

void BuildMaps()
{
	// Every map once, a header per cup and for the two cupless groups, and the end mark.
	const std::size_t room = static_cast<std::size_t>(std::max(nummapheaders, 0)) + numkartcupheaders + 3;
	statisticsmenu.maplist = NewList(room);
	statisticsmenu.nummaps = 0;
	int32_t cups = numkartcupheaders;
	for (cupheader_t *cup = kartcupheaders; cup && cups > 0; cup = cup->next, cups--)
	{
		if (M_CupLocked(cup))
			continue;
		bool opened = false;
		// A course counts only under the cup its own header names, so one listed by several cups
		// isn't repeated under each. The + 2 keeps space for a group header, the map and the end
		// mark.
		for (uint16_t map : cup->cachedlevels)
			if (map < nummapheaders && mapheaderinfo[map] && mapheaderinfo[map]->cup == cup && !Tutorial(map) &&
				MapShown(map) && static_cast<std::size_t>(statisticsmenu.nummaps) + 2 < room)
				AppendMap(map, opened);
	}
	AppendCupless(false);
	AppendCupless(true);
	statisticsmenu.maplist[statisticsmenu.nummaps] = STATS_MAPS_END;
	int32_t rows = statisticsmenu.nummaps;
	// Extra medals take rows below the courses: 20 entries and 3 medals make 20 + 3 + 2 = 25 rows,
	// and a scroll limit of 13.
	if (statisticsmenu.numextramedals)
		rows += statisticsmenu.numextramedals + 2;
	statisticsmenu.location = 0;
	statisticsmenu.maxscroll = rows > kMapRows - 1 ? rows - kMapRows : 0;
}
} // namespace

statisticsmenu_t statisticsmenu;

menudef_t MISC_StatisticsDef = {1, &MainDef, 0, MISC_ChallengesStatsDummyMenu, 280, 185, 0, 0, 0, "EXSTAT", 98, 0,
	M_DrawStatistics, M_DrawExtrasBack, M_StatisticsTicker, nullptr, nullptr, M_StatisticsInputs};

void M_StatisticsPageInit()
{
	FreeList();
	switch (statisticsmenu.page)
	{
	case statisticspage_chars: BuildCharacters(); break;
	case statisticspage_gp: BuildCups(); break;
	case statisticspage_maps: BuildMaps(); break;
	default: break;
	}
}

void M_Statistics(int32_t)
{
	statisticsmenu.gotmedals = M_CountMedals(false, false);
	statisticsmenu.nummedals = M_CountMedals(true, false);
	statisticsmenu.numextramedals = M_CountMedals(true, true);
	// Must follow the medal counts, because the course page works out its scroll limit from
	// numextramedals.
	M_StatisticsPageInit();
	MISC_StatisticsDef.previous = currentMenu;
	M_SetupNextMenu(&MISC_StatisticsDef, false);
}

bool M_StatisticsInputs(int32_t)
{
	const menuplayercmd_t &cmd = menucmd[0];
	if (M_MenuBackPressed(0))
	{
		// The page number is kept on leaving, so the next visit opens on the same page with a
		// rebuilt list.
		M_GoBack(0);
		M_SetMenuDelay(0);
		FreeList();
		return true;
	}
	if (cmd.horizontal)
	{
		// Left adds the page count less one instead of subtracting, so page 0 wraps to the last
		// page and never turns negative.
		statisticsmenu.page = (statisticsmenu.page + (cmd.horizontal > 0 ? 1 : statisticspage_max - 1)) %
			statisticspage_max;
		M_StatisticsPageInit();
		S_StartSound(nullptr, kSoundBeep);
		M_SetMenuDelay(0);
		return true;
	}
	if (!statisticsmenu.maplist)
		return true;
	int32_t to = statisticsmenu.location;
	// The extra button jumps to the top and takes precedence over up and down.
	if (M_MenuExtraPressed(0))
		to = 0;
	else if (cmd.vertical > 0 && to < statisticsmenu.maxscroll)
		to++;
	else if (cmd.vertical < 0 && to > 0)
		to--;
	if (to != statisticsmenu.location)
	{
		statisticsmenu.location = to;
		S_StartSound(nullptr, kSoundBeep);
		M_SetMenuDelay(0);
	}
	return true;
}

void M_StatisticsTicker()
{
	if (gamedata)
		gamedata->totaltimestaringatstatistics++;
}

const char *M_GetStatsTime(char *dst, std::size_t size, uint32_t tics)
{
	auto plural = [](uint32_t n) { return n == 1 ? "" : "s"; };
	// 100000 seconds are 27 hours, 46 minutes and 40 seconds, written "1 day, 3 hours, 46 minutes,
	// 40 seconds". Once a larger unit appears the smaller ones follow even at zero, as in "1 hour,
	// 0 minutes, 0 seconds".
	uint32_t hours = tics / (3600 * TICRATE);
	const uint32_t minutes = tics / (60 * TICRATE) % 60, seconds = tics / TICRATE % 60;
	std::string text;
	char part[64];
	if (hours)
	{
		if (hours >= 24)
		{
			std::snprintf(part, sizeof part, "%u day%s, ", hours / 24, hours < 48 ? "" : "s");
			text += part;
		}
		const uint32_t left = hours % 24;
		std::snprintf(part, sizeof part, "%u hour%s, ", left, plural(left));
		text += part;
	}
	if (hours || minutes)
	{
		std::snprintf(part, sizeof part, "%u minute%s, ", minutes, plural(minutes));
		text += part;
	}
	std::snprintf(part, sizeof part, "%u second%s", seconds, plural(seconds));
	text += part;
	// Text longer than the caller's buffer is cut to fit and still terminated, provided size isn't
	// 0.
	std::snprintf(dst, size, "%s", text.c_str());
	return dst;
}

void M_ResetStatistics()
{
	// Has to come before the record is cleared, or the pointer would be lost and the list leaked.
	FreeList();
	statisticsmenu = {};
	MISC_StatisticsDef.previous = &MainDef;
}
