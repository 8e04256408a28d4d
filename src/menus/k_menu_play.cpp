// After "Local Play": the game modes, the race modes and the difficulty screen
// with its rule rows and the two toggle buttons.
#include <iterator>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/m_cond.h"
#include "menus/k_menu.h"
#include "menus/k_menu_screens.h"

namespace
{
constexpr uint16_t kCallRow = MIK_CALL | MID_TEXT;
constexpr uint16_t kCvarRow = MIK_CVAR | MID_TEXT;
constexpr uint16_t kSmallCvarRow = MIK_CVAR | MID_CAPTION;
constexpr uint16_t kButton = MIK_SPACER | MID_PATCH;
constexpr uint16_t kHidden = MIK_SPACER | MID_GRAYPATCH;

// The difficulty screen's rows as the program starts.
constexpr uint16_t kDifficultyStart[] = {kCvarRow, kCvarRow, kSmallCvarRow, kSmallCvarRow, kButton, kButton, kCallRow,
	kCallRow, kCallRow};
constexpr const char *kDifficultyTooltip = "Select the game difficulty.";

constexpr int32_t kSoundBeep = 413, kSoundToggle = 318;
// A pressed button acts only after this many tics; until then M_DifficultyInput() swallows all
// other input.
constexpr uint32_t kToggleFlashTics = 4;

// Indexed by the value of cv_dummygpdifficulty, 0 to 3. The first text is broken after \x83 since
// the e of "enjoy" would otherwise count as a hex digit of the escape.
const char *const kDifficultyTips[] = {
	("Low-stakes racing at \x83Gear 1\x80. Take a drive and \x83"
	 "enjoy the sights!"),
	"Aim for the prize at\x82 Gear 2\x80. Can you \x82surpass your limits?",
	"Challenge fierce competition at\x87 Gear 3\x80. For\x87 thrill-seekers!",
	"Let's go crazy! Take on brutal CPUs at\x87 Gear 3\x80: for\x85 lunatics only!",
};

bool AllUnlocked(int32_t kind)
{
	return M_SecretUnlocked(kind, true);
}

// Opens a mode screen with the current one as its way back, unless only refreshing.
void OpenFrom(menudef_t &screen, int32_t choice)
{
	// With -1 the caller has updated its rows' statuses already, and the screen being shown must
	// not change.
	if (choice == -1)
		return;
	screen.previous = currentMenu;
	M_SetupNextMenu(&screen, false);
}
} // namespace

// M_SetupGametypeMenu() and M_ResetPlayScreens() address rows 1 to 3 by number, so the order here
// must not change without them.
menuitem_t PLAY_GamemodesMenu[] = {
	{kCallRow, "Race", "A contest to see who's the fastest of them all!", "MENUI003", M_SetupRaceMenu, 0, 0},
	{kHidden, "Battle", "It's last zuda standing in this free-for-all!", "MENUI011", M_LevelSelectInit, 0, 1},
	{kHidden, "Prisons", "Bust up all of the Prison Blzs in record time!", "MENUI007", M_LevelSelectInit, 1, 1},
	{kHidden, "Special", "Strike your target and secure the prize!", "MENUI008", M_LevelSelectInit, 1, 2},
	{kCallRow, "Back", nullptr, nullptr, M_GoBack, 0, 0},
};
menudef_t PLAY_GamemodesDef = {static_cast<int16_t>(std::size(PLAY_GamemodesMenu)), &PLAY_MainDef, 0,
	PLAY_GamemodesMenu, 0, 0, 0, 0, 0, nullptr, 1, 5, M_DrawZudaGamemodeMenu, nullptr, nullptr, nullptr, nullptr,
	nullptr};

// The number after the action is argument1, which M_SetupDifficultySelect() reads: 0 on Grand Prix
// brings the cup rows, 1 on Match Race the match rows. Row 2 is shown and hidden by its number.
menuitem_t PLAY_RaceGamemodesMenu[] = {
	{kCallRow, "Grand Prix", "Compete for the best rank over five rounds!", "MENUI004", M_SetupDifficultySelect, 0, 0},
	{kCallRow, "Match Race", "Play by your own rules in a specialized, single race!", "MENUI005",
		M_SetupDifficultySelect, 1, 0},
	{kHidden, "Time Attack", "Race versus your best at \x87Gear 3\x80 - can you handle the heat?", "MENUI006",
		M_LevelSelectInit, 1, 0},
	{kCallRow, "Back", nullptr, nullptr, M_GoBack, 0, 0},
};
menudef_t PLAY_RaceGamemodesDef = {static_cast<int16_t>(std::size(PLAY_RaceGamemodesMenu)), &PLAY_GamemodesDef, 0,
	PLAY_RaceGamemodesMenu, 0, 0, 0, 0, 0, nullptr, 1, 5, M_DrawZudaGamemodeMenu, nullptr, nullptr, nullptr, nullptr,
	nullptr};

// The rows follow the drace_ numbers, and kDifficultyStart lists their statuses in the same order.
// In the two button rows the last value, argument2, is the button that M_DifficultyInput()
// watches.
menuitem_t PLAY_RaceDifficulty[] = {
	{kCvarRow, "Difficulty", kDifficultyTooltip, "MENUI004", &cv_dummygpdifficulty, 0, 0},
	{kCvarRow, "Difficulty", "Select the game speed.", "MENUI005", &cv_dummykartspeed, 0, 0},
	{kSmallCvarRow, "CPU", "Set the difficulty of CPU players.", "MENUI005", &cv_dummymatchbots, 0, 0},
	{kSmallCvarRow, "Racers", "Sets the number of racers, including players and CPU.", "MENUI005", &cv_maxplayers, 0,
		0},
	{kButton, nullptr, nullptr, "ITEMTOGG", {}, 222, MENUBTN_Y},
	{kButton, nullptr, nullptr, "ENCRTOGG", &cv_dummygpencore, 264, MENUBTN_Z},
	{kCallRow, "Cup Select", "Go on and select a cup!", "MENUI004", M_LevelSelectInit, 2, 0},
	{kCallRow, "Map Select", "Go on and select a course!", "MENUI005", M_LevelSelectInit, 0, 0},
	{kCallRow, "Back", nullptr, nullptr, M_GoBack, 0, 0},
};
menudef_t PLAY_RaceDifficultyDef = {static_cast<int16_t>(std::size(PLAY_RaceDifficulty)), &PLAY_RaceGamemodesDef, 0,
	PLAY_RaceDifficulty, 0, 0, 0, 0, 0, nullptr, 1, 5, M_DrawRaceDifficulty, nullptr, M_DifficultyTick, nullptr,
	nullptr, M_DifficultyInput};

// An item of -1 means that no button press is waiting; otherwise it is the pressed button's row,
// with the time of the press.
drace_timer_t g_drace_timer = {0, -1};
bool interceptedDefaultDifficulty = false;

void M_SetupGametypeMenu(int32_t choice)
{
	if (choice != -1)
		PLAY_GamemodesDef.previous = currentMenu;
	// All three are hidden first, as the unlocks and the number of players may differ from the
	// last visit.
	for (int32_t row : {1, 2, 3})
		PLAY_GamemodesMenu[row].status = kHidden;
	bool shown = false;
	// Battle needs at least two local players; Prisons and Special are offered to one player
	// alone.
	if (cv_splitplayers.value >= 2)
	{
		PLAY_GamemodesMenu[1].status = kCallRow;
		shown = true;
	}
	else
	{
		// The comma keeps both assignments under the if, so shown is set only together with the
		// row.
		if (AllUnlocked(SECRET_PRISONBREAK))
			PLAY_GamemodesMenu[2].status = kCallRow, shown = true;
		if (AllUnlocked(SECRET_SPECIALATTACK))
			PLAY_GamemodesMenu[3].status = kCallRow, shown = true;
	}
	// choice is passed on unchanged, so a refresh with -1 updates the race rows too without
	// opening their screen.
	if (!shown)
	{
		// One choice only: the race modes come straight away.
		M_SetupRaceMenu(choice);
		return;
	}
	if (choice != -1)
		M_SetupNextMenu(&PLAY_GamemodesDef, false);
}

void M_SetupRaceMenu(int32_t choice)
{
	PLAY_RaceGamemodesMenu[2].status = cv_splitplayers.value <= 1 && AllUnlocked(SECRET_TIMEATTACK) ? kCallRow
																									: kHidden;
	OpenFrom(PLAY_RaceGamemodesDef, choice);
}

void M_SetupDifficultySelect(int32_t choice)
{
	PLAY_RaceDifficultyDef.previous = currentMenu;
	// A choice outside the table falls back to the row under the cursor. The row's argument is
	// read before the switch below, while currentMenu is still the screen it belongs to.
	const int32_t row = choice >= 0 && choice < currentMenu->itemcount ? choice : itemOn;
	M_SetupDifficultyOptions(currentMenu->items[row].argument1 != 0);
	M_SetupNextMenu(&PLAY_RaceDifficultyDef, false);
}

void M_SetupDifficultyOptions(bool matchrace)
{
	// Stops short of drace_back, so Back stays while the rows of both modes are hidden; each mode
	// then shows its own.
	for (int32_t row = drace_gpdifficulty; row < drace_back; row++)
		PLAY_RaceDifficulty[row].status = kHidden;
	// Done once until M_ResetPlayScreens() clears the flag, so later visits keep the speed the
	// player has set. The start is 1 with the hard speed unlocked, else 0.
	if (!interceptedDefaultDifficulty)
	{
		const int32_t start = AllUnlocked(SECRET_HARDSPEED) ? 1 : 0;
		CV_SetValue(&cv_dummygpdifficulty, start);
		CV_SetValue(&cv_dummykartspeed, start);
		interceptedDefaultDifficulty = true;
	}
	if (!matchrace)
	{
		PLAY_RaceDifficulty[drace_gpdifficulty].status = kCvarRow;
		PLAY_RaceDifficulty[drace_cupselect].status = kCallRow;
		// Each mode points lastitem at its own way on, because the other mode's row is hidden.
		PLAY_RaceDifficultyDef.lastitem = drace_cupselect;
		return;
	}
	PLAY_RaceDifficulty[drace_mrkartspeed].status = kCvarRow;
	PLAY_RaceDifficulty[drace_mrcpu].status = kSmallCvarRow;
	PLAY_RaceDifficulty[drace_mracepl].status = kSmallCvarRow;
	PLAY_RaceDifficulty[drace_mapselect].status = kCallRow;
	PLAY_RaceDifficultyDef.lastitem = drace_mapselect;
	PLAY_RaceDifficulty[drace_itemtoggle].status = kButton;
	// While locked the row keeps its hidden status, which M_DifficultyInput() passes over, so its
	// button does nothing.
	if (AllUnlocked(SECRET_ENCORE))
		PLAY_RaceDifficulty[drace_encore].status = kButton;
}

bool M_DifficultyInput(int32_t)
{
	if (g_drace_timer.item != -1)
		return true;
	for (int16_t i = 0; i < currentMenu->itemcount; i++)
	{
		const menuitem_t &item = currentMenu->items[i];
		// Only rows with exactly the button look and no action of their own qualify; this also
		// skips the ordinary rows, whose argument2 is not a button.
		if ((item.status & MID_MASK) != MID_PATCH || (item.status & MIK_MASK) != MIK_SPACER)
			continue;
		if (!M_MenuButtonPressed(0, static_cast<uint32_t>(item.argument2)))
			continue;
		// The press is only noted here; M_DifficultyTick() carries it out.
		g_drace_timer = {I_GetTime(), i};
		S_StartSound(nullptr, kSoundBeep);
		return true;
	}
	return false;
}

void M_DifficultyTick()
{
	// A press at tic 100 takes effect at tic 104.
	if (g_drace_timer.item == -1 || I_GetTime() - g_drace_timer.tic < kToggleFlashTics)
		return;
	S_StartSound(nullptr, kSoundToggle);
	if (g_drace_timer.item == drace_encore)
		CV_AddValue(&cv_dummygpencore, 1);
	else if (g_drace_timer.item == drace_itemtoggle)
	{
		M_SetupNextMenu(&OPTIONS_GameplayItemsDef, true);
		M_OptionsTick();
	}
	// Without this the same action would run again on the next tick, and input would stay blocked.
	g_drace_timer = {0, -1};
}

void Dummygpdifficulty_OnChange()
{
	const int32_t value = cv_dummygpdifficulty.value;
	// The range is tested before the index, and a value outside 0 to 3 leaves the row without a
	// tooltip.
	PLAY_RaceDifficulty[drace_gpdifficulty].tooltip =
		value >= 0 && value < static_cast<int32_t>(std::size(kDifficultyTips)) ? kDifficultyTips[value] : nullptr;
}

void M_ResetPlayScreens()
{
	// Opening a screen overwrites its way back with whatever menu was current, so the fixed
	// parents are put back here.
	PLAY_GamemodesDef.previous = &PLAY_MainDef;
	PLAY_RaceGamemodesDef.previous = &PLAY_GamemodesDef;
	PLAY_RaceDifficultyDef.previous = &PLAY_RaceGamemodesDef;
	for (menudef_t *screen : {&PLAY_GamemodesDef, &PLAY_RaceGamemodesDef, &PLAY_RaceDifficultyDef})
		screen->lastitem = 0;
	for (int32_t row : {1, 2, 3})
		PLAY_GamemodesMenu[row].status = kHidden;
	PLAY_RaceGamemodesMenu[2].status = kHidden;
	// Brings back the rows of both modes at once, as at program start; M_SetupDifficultyOptions()
	// narrows them again.
	for (std::size_t row = 0; row < std::size(kDifficultyStart); row++)
		PLAY_RaceDifficulty[row].status = kDifficultyStart[row];
	PLAY_RaceDifficulty[drace_gpdifficulty].tooltip = kDifficultyTooltip;
	g_drace_timer = {0, -1};
	interceptedDefaultDifficulty = false;
}
