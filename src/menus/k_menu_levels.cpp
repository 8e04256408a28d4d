// Cup select, level select and starting a round: the level filter and its
// walks, the paged cup grid, the screens' key handlers and the round's start.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/m_misc.h"
#include "game/d_main.h"
#include "game/f_wipe.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/m_cond.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "info/info_maincfg.h"
#include "info/info_wipes.h"
#include "menus/k_menu.h"
#include "menus/k_menu_screens.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "race/k_podium.h"
#include "render/r_main.h"
#include "screen/screen.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

const char *M_GametypeName(int16_t gt)
{
	return gt >= 0 && gt < numgametypes && gametypes[gt] && gametypes[gt]->name ? gametypes[gt]->name : "???";
}

namespace
{
constexpr int32_t kSoundBeep = 413, kSoundCheatcheck = 421, kSoundFailure = 515;
// M_LevelSelectHandler ignores input while fewer than this many tics have passed since a slide
// began: after a slide at tic 100, tic 103 is ignored and tic 104 is taken.
constexpr uint32_t kScrollLockTics = 4;
// M_StartCup otherwise reads its argument as an index into the round queue; this value is set
// apart to mean a run from the first round.
constexpr uint8_t kNewRun = 255;
// A cup's level slots the lists read: the levels and bonus rounds, then the special stage.
constexpr uint8_t kCupSlots = 8, kGrandPrixSlots = 7;
constexpr int16_t GT_SPECIAL = 2, GT_VERSUS = 3;

menuitem_t cupSelectRows[] = {{MIK_HANDLER, nullptr, nullptr, nullptr, M_CupSelectHandler, 0, 0}};
menuitem_t levelSelectRows[] = {{MIK_HANDLER, nullptr, nullptr, nullptr, M_LevelSelectHandler, 0, 0}};

bool IsLostAndFound(const cupheader_t *cup)
{
	// The cup is known by its address, not its contents, so a copy of dummy_lostandfound would not
	// count as it.
	return cup == &dummy_lostandfound;
}

// A cup that walks its own level slots (not none, not the lost-and-found cup).
const cupheader_t *SlotCup(const levelsearch_t *search)
{
	return search->cup && !IsLostAndFound(search->cup) ? search->cup : nullptr;
}

// The first shown map at or after the slot (a cup) or map number (no cup).
uint16_t WalkFrom(int32_t from, uint8_t *slot, const levelsearch_t *search)
{
	// With a cup the position is a slot, and the slot found is written back for the next call.
	// Without one the position is the map number itself and *slot is left alone.
	if (const cupheader_t *cup = SlotCup(search))
	{
		// Grand Prix stops one slot short, which keeps the special stage out of its lists and
		// counts.
		const uint8_t slots = search->grandprix ? kGrandPrixSlots : kCupSlots;
		for (int32_t s = from; s < slots; s++)
		{
			const uint16_t map = cup->cachedlevels[s];
			if (M_CanShowLevelInList(static_cast<int16_t>(map), search))
			{
				*slot = static_cast<uint8_t>(s);
				return map;
			}
		}
		*slot = slots;
		return NEXTMAP_INVALID;
	}
	// Stopping below NEXTMAP_INVALID keeps a real map number from being taken for the end marker.
	for (int32_t map = from; map < nummapheaders && map < NEXTMAP_INVALID; map++)
	{
		// The lost-and-found walk passes over the maps of a cup here, before the full check.
		const mapheader_t *header = mapheaderinfo[map];
		if (search->cupmode && header && header->cup)
			continue;
		if (M_CanShowLevelInList(static_cast<int16_t>(map), search))
			return static_cast<uint16_t>(map);
	}
	return NEXTMAP_INVALID;
}

int32_t CursorSlot()
{
	// The grid is one flat array of pages, each stored row by row. PlaceCursor is the inverse, and
	// the two must change together.
	return static_cast<int32_t>(cupgrid.pageno * CUPMENU_PERPAGE) + cupgrid.y * CUPMENU_COLUMNS + cupgrid.x;
}

void PlaceCursor(int32_t slot)
{
	cupgrid.pageno = static_cast<uint64_t>(slot / CUPMENU_PERPAGE);
	cupgrid.y = static_cast<int8_t>(slot % CUPMENU_PERPAGE / CUPMENU_COLUMNS);
	// Taking the column straight from the slot works only while a page is a whole number of rows.
	cupgrid.x = static_cast<int8_t>(slot % CUPMENU_COLUMNS);
}

// The screen fades to black before the round's first frame.
void RoundWipe()
{
	F_WipeStartScreen();
	V_DrawFill(0, 0, 320, 200, 31);
	F_WipeEndScreen();
	F_RunWipe(1, wipedefs[1], false, "FADEMAP0", false, false);
}

} // namespace

// What every start of a round does first: the sound, the wipe, the local party's size.
void PrepareLocalRound(int32_t ssplayers)
{
	// ssplayers counts the local players beyond the first, so the party needs ssplayers + 1
	// connections. With ssplayers 3 and a limit of 3, the limit rises to 4; a higher limit is
	// kept.
	if (cv_maxconnections.value <= ssplayers)
		CV_SetValue(&cv_maxconnections, ssplayers + 1);
	if (splitscreen != ssplayers)
	{
		// The new size is stored before the change handler runs, and an unchanged size skips the
		// handler altogether.
		splitscreen = static_cast<uint8_t>(ssplayers);
		SplitScreen_OnChange();
	}
	S_StartSound(nullptr, kSoundCheatcheck);
	paused = 0;
	S_StopMusicCredit();
	RoundWipe();
}

namespace
{

// True when the walk of the cup under this search finds a map.
bool CupShowsAMap(cupheader_t *cup, const levelsearch_t &search, bool checklocked)
{
	// The search is copied because callers pass levellist.levelsearch itself, whose cup must not
	// change during a probe.
	levelsearch_t probe = search;
	probe.cup = cup;
	probe.checklocked = checklocked;
	uint8_t slot = 0;
	return M_GetFirstLevelInList(&slot, &probe) != NEXTMAP_INVALID;
}

// Builds the pages of the cup grid; the cursor goes to the wanted cup.
void BuildCupGrid(cupheader_t *wanted)
{
	const levelsearch_t &search = levellist.levelsearch;
	// With the second row locked a page takes only one row of cups, yet flush still pads it to
	// CUPMENU_PERPAGE. Slot arithmetic and the page count therefore stay the same in both layouts.
	const int32_t perpage = cupgrid.secondrowlocked ? CUPMENU_COLUMNS : CUPMENU_PERPAGE;
	std::vector<cupheader_t *> &grid = cupgrid.builtgrid;
	grid.clear();
	std::vector<cupheader_t *> page;
	bool pagelive = false;
	int32_t cursorslot = -1;
	// Ends the current page. A page on which no cup has a map open to the player is dropped whole.
	// The cursor slot is worked out here and not in place, since a cup's final slot is known only
	// once its page is kept.
	const auto flush = [&] {
		if (pagelive)
		{
			const int32_t base = static_cast<int32_t>(grid.size());
			for (std::size_t i = 0; i < page.size(); i++)
				if (page[i] == wanted && wanted)
					cursorslot = base + static_cast<int32_t>(i);
			page.resize(CUPMENU_PERPAGE, nullptr);
			grid.insert(grid.end(), page.begin(), page.end());
		}
		page.clear();
		pagelive = false;
	};
	// A cup gets a place if it has any map to show with locks ignored, so locked cups still appear
	// in the grid. The second probe respects the search's lock setting and only decides whether
	// the page is worth keeping.
	const auto place = [&](cupheader_t *cup) {
		if (!CupShowsAMap(cup, search, false))
			return;
		page.push_back(cup);
		pagelive |= CupShowsAMap(cup, search, search.checklocked);
		if (static_cast<int32_t>(page.size()) == perpage)
			flush();
	};
	// The flush runs even when the lost-and-found cup is left out, so cups after the base ones
	// begin on a fresh page.
	const auto lostAndFound = [&] {
		if (!search.grandprix)
			place(&dummy_lostandfound);
		flush();
	};
	int32_t index = 0;
	for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next, index++)
	{
		place(cup);
		if (index + 1 == basenumkartcupheaders)
			lostAndFound();
	}
	// Covers the cases where the test in the loop could not match: fewer cups than the base count,
	// or a base count of zero. The lost-and-found step thus runs once either way.
	if (index < basenumkartcupheaders || basenumkartcupheaders == 0)
		lostAndFound();
	flush();
	// When the wanted cup is not on a kept page the cursor stays where it was; CupListFromGametype
	// then checks what it stands on.
	if (cursorslot >= 0)
		PlaceCursor(cursorslot);
}

// The cup the cursor should go to when the grid is built.
cupheader_t *WantedCup(int16_t gt)
{
	// A gametype of -1 means rebuild the current list, so the cup already searched is kept.
	// Otherwise a running level gives its own map's cup, and outside a level the saved cup data
	// decides.
	if (gt == -1)
		return levellist.levelsearch.cup;
	if (gamestate == GS_LEVEL)
	{
		// gamemap counts from 1 while mapheaderinfo counts from 0.
		const int32_t map = gamemap - 1;
		if (map < 0 || map >= nummapheaders || !mapheaderinfo[map])
			return nullptr;
		return mapheaderinfo[map]->cup ? mapheaderinfo[map]->cup : &dummy_lostandfound;
	}
	return cupsavedata.cup;
}

// The cup, level and time-attack screens take the look of the screen that opened them.
void TakeTheLook(int16_t gt)
{
	const menuitem_t *chosen = currentMenu && currentMenu->items && itemOn >= 0 && itemOn < currentMenu->itemcount
		? &currentMenu->items[itemOn]
		: nullptr;
	for (menudef_t *screen : {&PLAY_CupSelectDef, &PLAY_LevelSelectDef, &PLAY_TimeAttackDef, &PLAY_TAReplayDef})
	{
		screen->music = gt == GT_SPECIAL ? "SSTAR3" : currentMenu->music;
		screen->backgroundroutine = gt == GT_SPECIAL ? M_DrawSealedBack : currentMenu->backgroundroutine;
	}
	if (!chosen)
		return;
	cupSelectRows[0].patchname = levelSelectRows[0].patchname = chosen->patchname;
	M_SetTimeAttackPatch(chosen->patchname);
}

// The gametype's filter; true when the cursor should go back to the top.
bool TakeGametype(int16_t gt)
{
	levelsearch_t &search = levellist.levelsearch;
	levellist.newgametype = static_cast<uint8_t>(gt);
	search.typeoflevel = G_TOLFlag(gt);
	// Special mode in time attack lists versus maps as well. The changed guessgt also makes
	// M_LevelListFromGametype run this function again next time, so the widened filter is not
	// carried over.
	if (gt == GT_SPECIAL && search.timeattack)
	{
		search.typeoflevel |= G_TOLFlag(GT_VERSUS);
		levellist.guessgt = static_cast<uint8_t>(GT_SPECIAL);
	}
	else
		levellist.guessgt = LEVELLIST_GUESSNORMAL;
	search.cupmode = !(gametypes[gt]->rules & GTR_NOCUPSELECT);
	const bool tutorial = gt == GT_TUTORIAL;
	// This must be worked out before search.tutorial is overwritten below, since it compares the
	// old value with the new. Cup mode needs no reset here because the cup handler settles the
	// level cursor itself.
	const bool reset = !search.cupmode && (search.cup || search.tutorial != tutorial);
	search.tutorial = tutorial;
	CV_StealthSetValue(&cv_dummyspbattack, 0);
	return reset;
}

bool CupListFromGametype(int16_t gt)
{
	PLAY_CupSelectDef.transitiongroup = PLAY_LevelSelectDef.transitiongroup;
	const bool locked = M_CupSecondRowLocked();
	// The lock changes how many cups fit on a page, so an old cursor position could point at a
	// different cup or an empty place.
	if (locked != cupgrid.secondrowlocked)
	{
		cupgrid.x = cupgrid.y = 0;
		cupgrid.pageno = 0;
		cupgrid.secondrowlocked = locked;
	}
	G_GetBackupCupData(cv_splitplayers.value <= 1 && levellist.levelsearch.grandprix);
	BuildCupGrid(WantedCup(gt));
	if (cupgrid.builtgrid.empty())
		return false;
	// BuildCupGrid has just tried to place the cursor. The search keeps the wanted cup only if the
	// cursor really landed on it, otherwise it starts with none.
	cupheader_t *under = M_CupUnderCursor();
	cupheader_t *wanted = WantedCup(gt);
	levellist.levelsearch.cup = under && under == wanted ? under : nullptr;
	// The division is exact, because each page in the grid was padded to CUPMENU_PERPAGE.
	cupgrid.numpages = static_cast<uint16_t>(cupgrid.builtgrid.size() / CUPMENU_PERPAGE);
	if (cupgrid.pageno >= cupgrid.numpages)
		cupgrid.pageno = 0;
	PLAY_CupSelectDef.previous = levellist.backMenu;
	PLAY_LevelSelectDef.previous = &PLAY_CupSelectDef;
	// A refresh with -1 rebuilds the data without opening the screen again.
	if (gt != -1)
		M_SetupNextMenu(&PLAY_CupSelectDef, false);
	return true;
}

// The first map of the tutorial list not yet beaten, as a cursor; 0 when all are.
int16_t FirstUnbeatenTutorial()
{
	// Counts places in the list, not map numbers, because the cursor is later turned back into a
	// map by the same walk in M_LevelSelected.
	uint8_t slot = 0;
	int16_t place = 0;
	for (uint16_t map = M_GetFirstLevelInList(&slot, &levellist.levelsearch); map != NEXTMAP_INVALID;
		 map = M_GetNextLevelInList(map, &slot, &levellist.levelsearch), place++)
		if (!(mapheaderinfo[map]->records.mapvisited & MV_BEATEN))
			return place;
	return 0;
}

bool MapListFromGametype(int16_t gt, bool resetcursor)
{
	levelsearch_t &search = levellist.levelsearch;
	// With no cup the walk goes through map numbers instead of cup slots.
	search.cup = nullptr;
	uint8_t slot = 0;
	if (M_GetFirstLevelInList(&slot, &search) == NEXTMAP_INVALID)
		return false;
	levellist.mapcount = static_cast<int16_t>(M_CountLevelsToShowInList(&search));
	if (search.tutorial && search.checklocked)
		levellist.cursor = FirstUnbeatenTutorial();
	else if (resetcursor || levellist.cursor >= levellist.mapcount || levellist.cursor < 0)
		levellist.cursor = 0;
	// Clearing slide_time straight afterwards makes the list open at its place, with no slide to
	// draw and no input lock.
	M_LevelSelectScrollDest();
	levellist.slide_time = 0;
	PLAY_LevelSelectDef.previous = levellist.backMenu;
	if (gt == -1)
		return true;
	// A lone tutorial leaves nothing to choose, so it starts at once and the list is never opened.
	if (search.tutorial && levellist.mapcount == 1)
	{
		M_LevelSelected(0, true);
		return true;
	}
	M_SetupNextMenu(&PLAY_LevelSelectDef, false);
	return true;
}

} // namespace

// Closes the menus on the way into a round: the menu-only state leaves without
// going back to the title, whose reset would end the session just started.
void CloseMenusForRound()
{
	if (gamestate == GS_MENU)
		G_SetGamestate(GS_NULL);
	M_ClearMenus(true);
}

namespace
{

void BackOut()
{
	M_SetMenuDelay(0);
	if (currentMenu->previous)
		M_SetupNextMenu(currentMenu->previous, false);
	else
		M_ClearMenus(true);
}
} // namespace

// Only its address and names matter to the walks: its maps are found by scanning for headers
// without a cup, not read from its slots.
cupheader_t dummy_lostandfound = {};
// restorelevellist is a copy of the list state, taken when a time attack or a round is chosen.
levellist_t levellist, restorelevellist;
cupgrid_t cupgrid;
int16_t menugametype = 0;

menudef_t PLAY_CupSelectDef = {1, &PLAY_RaceGamemodesDef, 0, cupSelectRows, 0, 0, 0, 0, 0, nullptr, 2, 5,
	M_DrawCupSelect, nullptr, M_CupSelectTick, nullptr, nullptr, nullptr};
menudef_t PLAY_LevelSelectDef = {1, &PLAY_CupSelectDef, 0, levelSelectRows, 0, 0, 0, 0, 0, nullptr, 2, 5,
	M_DrawLevelSelect, nullptr, M_LevelSelectTick, nullptr, nullptr, nullptr};

// The one filter behind the lists, counts and previews. It first asks whether the map belongs in
// this search at all, and only with checklocked whether the player may have it yet.
bool M_CanShowLevelInList(int16_t map, const levelsearch_t *search)
{
	if (map < 0 || map >= nummapheaders || !mapheaderinfo[map] || mapheaderinfo[map]->maplump == -1)
		return false;
	const mapheader_t &header = *mapheaderinfo[map];
	// A map with no level type passes an ordinary search, but fails in time attack and tutorials,
	// where some bit must match. Grand Prix skips the test and trusts the cup's slots.
	if (!search->grandprix && (search->timeattack || search->tutorial || header.typeoflevel) &&
		!(header.typeoflevel & search->typeoflevel))
		return false;
	if ((header.menuflags & LF2_HIDEINMENU) || (search->timeattack && (header.menuflags & LF2_NOTIMEATTACK)))
		return false;
	// For the lost-and-found cup, or none, SlotCup is null, so only maps without a cup pass. A
	// real cup's maps are compared with their header's cup only in time attack; elsewhere being in
	// a slot is enough.
	if (search->cupmode && (!SlotCup(search) || search->timeattack) && header.cup != SlotCup(search))
		return false;
	if (!search->checklocked)
		return true;
	// A cup's first map counts as reachable before any visit, so an open cup has somewhere to
	// begin. The finish and lock tests below still apply to it.
	const bool firstOfCup = SlotCup(search) && search->cup->cachedlevels[0] == map;
	const bool reachable = (search->tutorial && M_GameTrulyStarted()) || (header.menuflags & LF2_NOVISITNEEDED) ||
		(header.records.mapvisited & MV_VISITED) || firstOfCup;
	if (!reachable)
		return false;
	if ((header.menuflags & LF2_FINISHNEEDED) && !(header.records.mapvisited & MV_BEATEN))
		return false;
	// M_MapLocked takes map numbers counted from 1.
	return !M_MapLocked(static_cast<uint16_t>(map + 1));
}

uint16_t M_GetFirstLevelInList(uint8_t *slot, const levelsearch_t *search)
{
	*slot = 0;
	// A locked cup ends the walk before it starts, with the slot past the last one. The
	// lost-and-found cup has no such lock.
	if (SlotCup(search) && search->checklocked && M_CupLocked(search->cup))
	{
		*slot = kCupSlots;
		return NEXTMAP_INVALID;
	}
	return WalkFrom(0, slot, search);
}

uint16_t M_GetNextLevelInList(uint16_t map, uint8_t *slot, const levelsearch_t *search)
{
	// In a cup the slot carries the position and map is ignored; in a map-number walk it is the
	// reverse. Callers must hand back the same slot variable and search they began with.
	if (SlotCup(search))
		return WalkFrom(*slot + 1, slot, search);
	return WalkFrom(map + 1, slot, search);
}

uint16_t M_CountLevelsToShowInList(const levelsearch_t *search)
{
	// Uses the same walk as the drawer and M_LevelSelected, so every cursor below this count names
	// a map.
	uint16_t count = 0;
	uint8_t slot = 0;
	for (uint16_t map = M_GetFirstLevelInList(&slot, search); map != NEXTMAP_INVALID;
		 map = M_GetNextLevelInList(map, &slot, search))
		count++;
	return count;
}

uint16_t M_GetFirstLevelInList(uint32_t tol, const cupheader_t *cup)
{
	// This form ignores locks. A null cup also turns cup mode off, so maps that belong to cups are
	// searched too.
	levelsearch_t search{};
	search.typeoflevel = tol;
	search.cup = const_cast<cupheader_t *>(cup);
	search.cupmode = cup != nullptr;
	uint8_t slot = 0;
	return M_GetFirstLevelInList(&slot, &search);
}

cupheader_t *M_CupUnderCursor()
{
	const int32_t slot = CursorSlot();
	// The result is null on a padded place as well as outside the grid, so callers must test it.
	return slot >= 0 && slot < static_cast<int32_t>(cupgrid.builtgrid.size()) ? cupgrid.builtgrid[slot] : nullptr;
}

void M_LevelSelectInit(int32_t)
{
	const menuitem_t &item = currentMenu->items[itemOn];
	// The row's first argument picks the mode: 0 plain, 1 time attack, 2 Grand Prix. The second is
	// a gametype, or -1 for the one chosen through menugametype.
	const int32_t mode = item.argument1;
	levellist.netgame = false;
	levellist.levelsearch.checklocked = true;
	if (mode < 0 || mode > 2)
	{
		CONS_Alert(ALERT_WARNING, "Bad level select init\n");
		return;
	}
	levellist.levelsearch.grandprix = mode == 2;
	levellist.levelsearch.timeattack = mode == 1;
	const int16_t gt = item.argument2 == -1 ? menugametype : static_cast<int16_t>(item.argument2);
	if (M_LevelListFromGametype(gt))
		return;
	S_StartSound(nullptr, kSoundFailure);
	char text[128];
	std::snprintf(text, sizeof text, "No levels available for\n%s Mode!\n", M_GametypeName(gt));
	M_StartMessage("Offline Play", text);
}

bool M_LevelListFromGametype(int16_t gt)
{
	// Done once, until M_ResetLevelSelect clears the flag along with the rest of the grid.
	if (!cupgrid.prepared)
	{
		cupgrid.builtgrid.clear();
		dummy_lostandfound.cachedlevels[0] = NEXTMAP_INVALID;
		cupgrid.prepared = true;
	}
	if (gt != -1 && (gt < 0 || gt >= numgametypes || !gametypes[gt]))
		return false;
	bool resetcursor = false;
	// The filter is rebuilt only when something differs, which lets the cursor survive leaving and
	// reopening the same list. A zero typeoflevel means no filter has been set yet.
	if (gt != -1 &&
		(gt != levellist.newgametype || levellist.guessgt != LEVELLIST_GUESSNORMAL ||
			levellist.levelsearch.tutorial != (gt == GT_TUTORIAL) || !levellist.levelsearch.typeoflevel))
		resetcursor = TakeGametype(gt);
	if (gt != -1)
	{
		// Recorded before any screen is opened, while currentMenu is still the one to go back to.
		levellist.backMenu = currentMenu;
		if (gamestate == GS_MENU)
			TakeTheLook(gt);
	}
	if (levellist.levelsearch.cupmode)
		return CupListFromGametype(gt);
	return MapListFromGametype(gt, resetcursor);
}

void M_LevelSelectScrollDest()
{
	// Heights are in steps of 12, six steps to a map, held three steps inside both ends. With 5
	// maps, cursor 0 gives 3 and y 36, cursor 2 gives 12 and y 144, and cursor 4 is cut from 24 to
	// 21, y 252.
	int32_t place = std::max(6 * levellist.cursor, 3);
	if (levellist.mapcount > 1)
		place = std::min(place, 6 * (levellist.mapcount - 1) - 3);
	const int32_t y = 12 * place;
	if (y == levellist.y)
		return;
	levellist.slide_time = I_GetTime();
	// The drawer subtracts what is left of this delta from the new y, so the list starts at its
	// old place and eases over.
	levellist.slide_delta = static_cast<int16_t>(y - levellist.y);
	levellist.y = y;
}

void M_CupSelectTick()
{
	cupgrid.previewanim++;
}

void M_LevelSelectTick() {}

void M_CupSelectHandler(int32_t)
{
	const menuplayercmd_t &cmd = menucmd[0];
	if (cmd.delay)
		return;
	const uint32_t now = I_GetTime();
	// At least one page, so the wrap below cannot divide by zero.
	const int32_t pages = std::max<int32_t>(1, cupgrid.numpages);
	if (cmd.horizontal)
	{
		const bool right = cmd.horizontal > 0;
		cupgrid.x = static_cast<int8_t>(cupgrid.x + (right ? 1 : -1));
		if (cupgrid.x > CUPMENU_COLUMNS - 1 || cupgrid.x < 0)
		{
			cupgrid.x = right ? 0 : CUPMENU_COLUMNS - 1;
			// Going left adds pages - 1 instead of subtracting, which keeps the value from going
			// negative: page 0 of 3 gives (0 + 2) % 3 = 2.
			cupgrid.pageno = static_cast<uint64_t>(
				(static_cast<int64_t>(cupgrid.pageno) + (right ? 1 : pages - 1)) % pages);
		}
		cupgrid.xslide_start = now;
		cupgrid.xslide_delta = right ? 42 : -42;
		S_StartSound(nullptr, kSoundBeep);
		M_SetMenuDelay(0);
	}
	else if (cmd.vertical && !cupgrid.secondrowlocked)
	{
		const bool down = cmd.vertical > 0;
		const bool wraps = down ? cupgrid.y >= CUPMENU_ROWS - 1 : cupgrid.y <= 0;
		cupgrid.y = static_cast<int8_t>(wraps ? (down ? 0 : CUPMENU_ROWS - 1) : cupgrid.y + (down ? 1 : -1));
		cupgrid.yslide_start = now;
		// A wrap between the rows gets only a short nudge of 8 instead of the full 44.
		cupgrid.yslide_delta = static_cast<int16_t>(down ? (wraps ? 8 : 44) : (wraps ? -8 : -44));
		S_StartSound(nullptr, kSoundBeep);
		M_SetMenuDelay(0);
	}
	if (M_MenuConfirmPressed(0))
	{
		cupheader_t *cup = M_CupUnderCursor();
		M_SetMenuDelay(0);
		cupheader_t *before = levellist.levelsearch.cup;
		// The cup is tried on a copy, so a refused choice leaves the shared search as it was.
		levelsearch_t probe = levellist.levelsearch;
		probe.cup = cup;
		const uint16_t count = cup ? M_CountLevelsToShowInList(&probe) : 0;
		// A null cup has a count of 0 and is turned away before its slots are read. Grand Prix
		// also insists on a map in the first slot.
		if (!count || (probe.grandprix && cup->cachedlevels[0] == NEXTMAP_INVALID))
		{
			S_StartSound(nullptr, kSoundFailure);
			return;
		}
		levellist.levelsearch.cup = cup;
		if (probe.grandprix)
		{
			// The backup is offered only for the cup it was saved in; M_GPBackup then receives the
			// answer.
			if (cup == cupsavedata.cup && FIL_FileExists(gpbackup))
				M_StartMessage("Grand Prix Backup",
					"A progress backup was found.\nDo you want to resurrect your\nlast Grand Prix session?\n",
					M_GPBackup, MM_YESNO, "Yes, let's try again", "No, start from Round 1");
			else
				M_StartCup(kNewRun);
			return;
		}
		// With a single map to race there is no list to show, so the time attack screen opens
		// directly.
		if (probe.timeattack && count == 1)
		{
			PLAY_CupSelectDef.transitiongroup = static_cast<int16_t>(PLAY_TimeAttackDef.transitiongroup + 1);
			M_LevelSelected(0, true);
			return;
		}
		PLAY_CupSelectDef.transitiongroup = PLAY_LevelSelectDef.transitiongroup;
		// Reopening the same cup keeps the cursor, as long as it still falls inside the list.
		if (cup != before || levellist.cursor >= count)
			levellist.cursor = 0;
		levellist.mapcount = static_cast<int16_t>(count);
		M_LevelSelectScrollDest();
		levellist.slide_time = 0;
		M_SetupNextMenu(&PLAY_LevelSelectDef, false);
		S_StartSound(nullptr, kSoundCheatcheck);
	}
	else if (M_MenuBackPressed(0))
		BackOut();
}

void M_LevelSelectHandler(int32_t)
{
	if (levellist.slide_time && I_GetTime() - levellist.slide_time < kScrollLockTics)
		return;
	const menuplayercmd_t &cmd = menucmd[0];
	if (cmd.delay)
		return;
	const int16_t count = std::max<int16_t>(1, levellist.mapcount);
	if (cmd.vertical)
	{
		// Moving up adds count - 1 to wrap without going negative: from 0 of 5, (0 + 4) % 5 = 4.
		levellist.cursor = static_cast<int16_t>((levellist.cursor + (cmd.vertical > 0 ? 1 : count - 1)) % count);
		S_StartSound(nullptr, kSoundBeep);
		M_SetMenuDelay(0);
	}
	else if (levellist.levelsearch.cup && cmd.horizontal &&
		M_LevelSelectCupSwitch(cmd.horizontal > 0, levellist.levelsearch.timeattack))
	{
		S_StartSound(nullptr, kSoundBeep);
		M_SetMenuDelay(0);
	}
	M_LevelSelectScrollDest();
	if (M_MenuConfirmPressed(0))
	{
		M_SetMenuDelay(0);
		M_LevelSelected(levellist.cursor, true);
	}
	else if (M_MenuBackPressed(0))
		BackOut();
}

bool M_LevelSelectCupSwitch(bool next, bool timeattack)
{
	const int32_t total = static_cast<int32_t>(cupgrid.builtgrid.size());
	if (!total)
		return false;
	const int32_t start = std::clamp(CursorSlot(), 0, total - 1);
	levelsearch_t probe = levellist.levelsearch;
	// Walks the grid as a ring in either direction, across pages, until it is back at the start.
	for (int32_t slot = (start + (next ? 1 : total - 1)) % total; slot != start;
		 slot = (slot + (next ? 1 : total - 1)) % total)
	{
		cupheader_t *cup = cupgrid.builtgrid[slot];
		if (!cup || cup == levellist.levelsearch.cup)
		{
			// Empty places are skipped, but meeting the current cup again means there is no other
			// to switch to.
			if (cup)
				return false;
			continue;
		}
		probe.cup = cup;
		const uint16_t count = M_CountLevelsToShowInList(&probe);
		// Time attack asks for two maps, because a cup with one has no level list.
		if (count < (timeattack ? 2 : 1))
			continue;
		PlaceCursor(slot);
		levellist.levelsearch.cup = cup;
		levellist.mapcount = static_cast<int16_t>(count);
		// The cursor keeps its row where it can: row 4 moved to a cup of 3 maps becomes row 2.
		levellist.cursor = std::min<int16_t>(levellist.cursor, static_cast<int16_t>(count - 1));
		M_LevelSelectScrollDest();
		levellist.slide_time = 0;
		return true;
	}
	return false;
}

void M_LevelSelected(int16_t add, bool menuupdate)
{
	const levelsearch_t &search = levellist.levelsearch;
	// add is a place in the list, so the walk is repeated to find the map. A place past the end
	// does nothing.
	uint8_t slot = 0;
	uint16_t map = M_GetFirstLevelInList(&slot, &search);
	for (int16_t i = 0; i < add && map != NEXTMAP_INVALID; i++)
		map = M_GetNextLevelInList(map, &slot, &search);
	if (map == NEXTMAP_INVALID)
		return;
	levellist.choosemap = static_cast<int16_t>(map);
	if (search.timeattack)
	{
		// Copied after choosemap is set, so the saved state includes the chosen map.
		restorelevellist = levellist;
		M_PrepareTimeAttack(menuupdate);
		if (menuupdate)
		{
			S_StartSound(nullptr, kSoundCheatcheck);
			PLAY_TimeAttackDef.lastitem = 4;
			PLAY_TimeAttackDef.previous = currentMenu;
			M_SetupNextMenu(&PLAY_TimeAttackDef, false);
		}
		return;
	}
	// From the menus a new local session has to be set up first. From inside a running game only
	// the map changes.
	if (gamestate == GS_MENU)
	{
		const int32_t ssplayers = search.tutorial ? 0 : std::max(0, cv_splitplayers.value - 1);
		netgame = false;
		multiplayer = true;
		std::snprintf(connectedservername, sizeof connectedservername, "%s",
			cv_servername.string ? cv_servername.string : "");
		cht_debug = 0;
		if (demo.playback)
			G_StopDemo();
		PrepareLocalRound(ssplayers);
		K_ResetGrandPrix();
		SV_StartSinglePlayerServer(levellist.newgametype, levellist.netgame);
		if (!levellist.netgame)
			CV_StealthSet(&cv_kartbot, cv_dummymatchbots.string);
		// Set before D_MapChange, which is passed the value of cv_kartencore.
		CV_StealthSet(&cv_kartencore, cv_dummygpencore.value == 1 ? "On" : "Auto");
		CV_StealthSet(&cv_kartspeed, cv_dummykartspeed.value == 1 ? "Auto Gear" : cv_dummykartspeed.string);
		D_MapChange(map + 1, levellist.newgametype, cv_kartencore.value == 1, true, 1, false, false);
		// Must be noted before CloseMenusForRound clears the menus.
		restoreMenu = levellist.netgame ? &PLAY_MP_OptSelectDef : currentMenu;
		restorelevellist = levellist;
	}
	else
		D_MapChange(map + 1, levellist.newgametype, cv_kartencore.value == 1, true, 1, false, false);
	CloseMenusForRound();
}

void M_StartCup(uint8_t entry)
{
	const int32_t ssplayers = std::max(0, cv_splitplayers.value - 1);
	// More than one local player always means a new run, whatever entry was asked for.
	const bool newrun = ssplayers > 0 || entry == kNewRun;
	if (newrun)
	{
		K_ResetGrandPrix();
		grandprixinfo.gp = true;
		grandprixinfo.cup = levellist.levelsearch.cup;
		// Difficulty 3 is not a faster speed: it runs at speed 2 with masterbots set.
		grandprixinfo.gamespeed = static_cast<uint8_t>(std::min(cv_dummygpdifficulty.value, 2));
		grandprixinfo.masterbots = cv_dummygpdifficulty.value == 3;
		grandprixinfo.initialize = true;
		// Emptied before filling, so a size of zero afterwards can only mean that the cup supplied
		// no rounds.
		roundqueue = roundqueue_t{};
		if (grandprixinfo.cup)
			G_GPCupIntoRoundQueue(grandprixinfo.cup, levellist.newgametype, false);
		if (!roundqueue.size)
		{
			// An add-on cup whose maps all dropped out: told, not fatal.
			K_ResetGrandPrix();
			S_StartSound(nullptr, kSoundFailure);
			char text[128];
			std::snprintf(text, sizeof text, "No levels available for\n%s Mode!\n",
				M_GametypeName(levellist.newgametype));
			M_StartMessage("Offline Play", text);
			return;
		}
		// position and roundnum count from 1, while entry indexes the queue from 0.
		roundqueue.position = roundqueue.roundnum = 1;
		roundqueue.sendpending = 1;
		entry = 0;
	}
	PrepareLocalRound(ssplayers);
	paused = 0;
	SV_StartSinglePlayerServer(levellist.newgametype, levellist.netgame);
	CloseMenusForRound();
	restoreMenu = &PLAY_CupSelectDef;
	restorelevellist = levellist;
	// A resumed run can lie past the end: a saved roundnum of 6 gives entry 5, which a queue of 5
	// rounds does not have.
	if (entry < roundqueue.size)
	{
		const roundentry_t &round = roundqueue.entries[entry];
		D_MapChange(round.mapnum + 1, round.gametype, round.encore, true, 1, false, round.rankgated);
		return;
	}
	// The saved run was past its last round: the ceremony, or the end of the session.
	if (K_StartCeremony())
		return;
	D_ClearState();
	M_StartControlPanel();
	M_StartMessage("Grand Prix Backup",
		"The session is concluded!\nYou exited a final Bonus Round,\nand the Podium failed to load.\n");
	// With the file gone, the cup screen no longer offers to resume this finished run.
	if (FIL_FileExists(gpbackup))
		std::remove(gpbackup);
}

void M_GPBackup(int32_t answer)
{
	if (answer != 1)
	{
		M_StartCup(kNewRun);
		return;
	}
	// Cleared first, so a nonzero roundnum after loading shows that the load filled the queue. If
	// it stays zero, no round is started.
	roundqueue = roundqueue_t{};
	G_LoadGame();
	if (roundqueue.roundnum)
		M_StartCup(static_cast<uint8_t>(roundqueue.roundnum - 1));
}

// ---------------------------------------------------------------- the game type and the gear

namespace
{
// Steps from the menu's game type by step (+1 or -1) to one whose rules share no bit with the mask.
void StepMenuGametype(uint32_t mask, int32_t step)
{
	if (numgametypes <= 0)
		return;
	const int32_t start = std::clamp<int32_t>(menugametype, 0, numgametypes - 1);
	// Adding numgametypes keeps a backward step positive: from 0 of 4, (0 - 1 + 4) % 4 = 3. If no
	// other type fits, the loop ends on the starting one, even when that one matches the mask.
	int32_t gt = start;
	do
		gt = (gt + step + numgametypes) % numgametypes;
	while (gt != start && (!gametypes[gt] || (gametypes[gt]->rules & mask)));
	menugametype = static_cast<int16_t>(gt);
}
} // namespace

void M_NextMenuGametype(uint32_t mask)
{
	StepMenuGametype(mask, 1);
}

void M_PrevMenuGametype(uint32_t mask)
{
	StepMenuGametype(mask, -1);
}

const char *M_GetGameplayMode()
{
	// The gear text lives in one static buffer, so a later call overwrites what an earlier caller
	// still holds.
	static char text[16];
	if (!grandprixinfo.gp)
	{
		if (cv_4thgear.value)
			return "4th Gear!";
		std::snprintf(text, sizeof text, "Gear %d", gamespeed + 1);
		return text;
	}
	// Tested before the speed, because a Master run also has gamespeed 2 and would otherwise read
	// "Vicious".
	if (grandprixinfo.masterbots)
		return "Master";
	switch (grandprixinfo.gamespeed)
	{
	case 1: return "Intense";
	case 2: return "Vicious";
	default: return "Relaxed";
	}
}

void M_ResetLevelSelect()
{
	levellist = restorelevellist = {};
	// This also drops the prepared flag, so the next M_LevelListFromGametype sets the grid up
	// again.
	cupgrid = {};
	dummy_lostandfound = {};
	// The names have to be written again because the line above wiped the whole cup.
	std::snprintf(dummy_lostandfound.realname, sizeof dummy_lostandfound.realname, "%s", "Lost and Found");
	std::snprintf(dummy_lostandfound.name, sizeof dummy_lostandfound.name, "%s", "LOSTANDFOUND");
	menugametype = 0;
	PLAY_CupSelectDef.previous = &PLAY_RaceGamemodesDef;
	PLAY_LevelSelectDef.previous = &PLAY_CupSelectDef;
	PLAY_CupSelectDef.transitiongroup = PLAY_LevelSelectDef.transitiongroup = 2;
	PLAY_CupSelectDef.lastitem = PLAY_LevelSelectDef.lastitem = 0;
	for (menudef_t *screen : {&PLAY_CupSelectDef, &PLAY_LevelSelectDef})
	{
		// Drops the music and background that TakeTheLook copied from an earlier menu.
		screen->music = nullptr;
		screen->backgroundroutine = nullptr;
	}
	cupSelectRows[0].patchname = levelSelectRows[0].patchname = nullptr;
}
