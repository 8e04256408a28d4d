// The extras menu: a diagonal column of big buttons with locked rows, the
// password field, the online manual and the credits.
#include "menus/k_menu_extras.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "game/m_pw.h"
#include "hud/f_credits.h"
#include "menus/k_menu_addons.h"
#include "menus/k_menu_blztv.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "sdl/i_services.h"
#include "state/g_state.h"

namespace
{
// Runs the extras menu's rows, cursor and flying button. M_InitExtras writes the rows' lock states
// into EXTRAS_Main and opens the menu, and M_ExtrasRowLocked reads a lock back from the status
// bits. M_ExtrasInputs records a cursor move in extrasmenu for the drawer to ease out, and places
// the button when a row is confirmed. M_ExtrasTick then moves that button toward the spot the
// current menu calls for, and hands a finished password to TryPassword.
constexpr uint16_t kCallRow = MIK_CALL | MID_TEXT;
constexpr uint16_t kLockedRow = MIK_CALL | MID_FADEDTEXT;
constexpr int16_t kRowPitch = 48;
constexpr int32_t kSoundBeep = 413;
constexpr int16_t kHomeX = 139, kHomeY = 71, kAwayX = 160, kAwayY = 50, kPressedX = 140, kPressedY = 70;
constexpr uint16_t kNoMap = 32760;

// A row that opens when its unlock kind is unlocked, "???" until then.
void SetLockableRow(menuitem_t &row, bool open, const char *text, const char *tooltip)
{
	row.status = open ? kCallRow : kLockedRow;
	row.text = open ? text : "???";
	row.tooltip = open ? tooltip : "???";
}

// Eases a coordinate halfway to its target, truncating toward zero.
int16_t Ease(int16_t at, int16_t target)
{
	// The halving stalls one step short of the target, since a difference of 1 halves to 0.
	// M_ExtrasTick closes that last step itself.
	return static_cast<int16_t>(at + (target - at) / 2);
}

void TryPassword()
{
	const char *text = cv_dummyextraspassword.string;
	if (!text || !*text)
		return;
	const int32_t result = M_TryPassword(text, true);
	// -1 rewrites the row states and leaves the open menu and its record as they are.
	if (result == 1 && menuactive)
		M_InitExtras(-1);
	else if (result == 2 && M_UpdateUnlockablesAndExtraEmblems(true, true))
		M_Challenges(0);
	CV_StealthSet(&cv_dummyextraspassword, "");
}

void RecordMove()
{
	extrasmenu.move_tic = I_GetTime();
	M_SetMenuDelay(0);
}
} // namespace

const char *const manual_url = "https://quelvarine.example.org/manual";

menuitem_t EXTRAS_Main[EXTRAS_ROWS] = {
	{kLockedRow, "???", "???", nullptr, M_Addons, 0, 0},
	{kCallRow, "Challenges", "View the requirements for some of the secret content you can unlock!", nullptr,
		M_Challenges, 0, 0},
	{kCallRow, "Online Manual", "Learn everything there is to know about handling, items, and strategy.", nullptr,
		M_Manual, 0, 0},
	{kCallRow, "Tutorial", "Help Dr. Tazmerov and Fenro test out their new Quelvarine.", nullptr, M_LevelSelectInit, 0,
		GT_TUTORIAL},
	{kCallRow, "Statistics", "Look back on some of your greatest achievements such as your playtime and wins!", nullptr,
		M_Statistics, 0, 0},
	{kLockedRow, "???", "???", nullptr, M_BlzTV, 0, 0},
	{kLockedRow, "???", "???", nullptr, M_SoundTest, 0, 0},
	{MIK_CVAR | MCV_TEXT | MID_TEXT, "Password", "If you don't know any passwords, come back later!", nullptr,
		&cv_dummyextraspassword, 0, 0},
	{kCallRow, "Credits", "It's important to know who makes the video games you play.", nullptr, M_Credits, 0, 0},
};

menudef_t EXTRAS_MainDef = {EXTRAS_ROWS, &MainDef, 0, EXTRAS_Main, 0, 0, 0, 0, 0, "EXTRAS", 28, 5, M_DrawExtras,
	M_DrawExtrasBack, M_ExtrasTick, nullptr, nullptr, M_ExtrasInputs};

extrasmenu_t extrasmenu;

bool M_ExtrasRowLocked(const menuitem_t &item)
{
	// Masked because the status also carries the action bits.
	return (item.status & MID_MASK) == MID_FADEDTEXT;
}

void M_InitExtras(int32_t choice)
{
	const bool addons = M_SecretUnlocked(SECRET_ADDONS, true);
	SetLockableRow(EXTRAS_Main[EXTRAS_ADDONS], addons, "Addons", "Add files to customize your experience.");
	// A locked Addons row can't stay the remembered one, so the menu's last row becomes
	// Challenges, which has no lock.
	if (!addons && EXTRAS_MainDef.lastitem == EXTRAS_ADDONS)
		EXTRAS_MainDef.lastitem = EXTRAS_CHALLENGES;
	// Only the status changes here: a tutorial row without a map fades but keeps its name and
	// tooltip, unlike the rows that go through SetLockableRow.
	EXTRAS_Main[EXTRAS_TUTORIAL].status = G_GetFirstMapOfGametype(GT_TUTORIAL) == kNoMap ? kLockedRow : kCallRow;
	SetLockableRow(EXTRAS_Main[EXTRAS_BLZTV], M_SecretUnlocked(SECRET_BLZTV, true), "Blz TV",
		"Watch the replays you've saved throughout your many races & battles!");
	SetLockableRow(EXTRAS_Main[EXTRAS_SOUNDTEST], M_SecretUnlocked(SECRET_SOUNDTEST, true), "Stereo Mode",
		"You can listen to your favourite tunes here!");
	if (choice == -1)
		return;
	// A real opening starts from a zeroed record, so no old cursor move is left to ease out. A
	// refresh has returned above and doesn't disturb a button in flight.
	extrasmenu = {};
	M_SetupNextMenu(&EXTRAS_MainDef, false);
}

void M_ExtrasTick()
{
	extrasmenu.ticker++;
	const bool home = currentMenu == &EXTRAS_MainDef;
	extrasmenu.target_x = home ? kHomeX : kAwayX;
	extrasmenu.target_y = home ? kHomeY : kAwayY;
	extrasmenu.button_x = Ease(extrasmenu.button_x, extrasmenu.target_x);
	extrasmenu.button_y = Ease(extrasmenu.button_y, extrasmenu.target_y);
	// From 160 toward 139 the steps give 150, 145, 142, 141, 140, while y goes 60, 65, 68, 69, 70
	// toward 71. Both are then 1 away and snap into place together.
	if (std::abs(extrasmenu.button_x - extrasmenu.target_x) <= 1 &&
		std::abs(extrasmenu.button_y - extrasmenu.target_y) <= 1)
	{
		extrasmenu.button_x = extrasmenu.target_x;
		extrasmenu.button_y = extrasmenu.target_y;
	}
	// Text still being typed is unfinished and isn't tried.
	if (menutyping.active)
		return;
	TryPassword();
}

bool M_ExtrasInputs(int32_t)
{
	const menuplayercmd_t &cmd = menucmd[0];
	const int16_t wrap = static_cast<int16_t>(kRowPitch * currentMenu->itemcount);
	if (cmd.vertical > 0)
	{
		// Once the cursor moves, the rows are laid out around the new one, so the offset puts them
		// back where they were and the drawer eases it to 0. Going past the last of 9 rows, 48 -
		// 432 = -384 is where the first row stood, 8 rows up.
		extrasmenu.move_offset = kRowPitch;
		M_NextOpt();
		S_StartSound(nullptr, kSoundBeep);
		if (itemOn == 0)
			extrasmenu.move_offset = static_cast<int16_t>(extrasmenu.move_offset - wrap);
		RecordMove();
		return true;
	}
	if (cmd.vertical < 0)
	{
		extrasmenu.move_offset = -kRowPitch;
		M_PrevOpt();
		S_StartSound(nullptr, kSoundBeep);
		if (itemOn == currentMenu->itemcount - 1)
			extrasmenu.move_offset = static_cast<int16_t>(extrasmenu.move_offset + wrap);
		RecordMove();
		return true;
	}
	if (!M_MenuConfirmPressed(0))
		return false;
	// The press on a locked row is used up here, so the row's action isn't reached.
	if (M_ExtrasRowLocked(currentMenu->items[itemOn]))
		return true;
	// The flight starts where M_DrawExtras shows the selected row at rest. Returning false leaves
	// the press itself to the caller.
	extrasmenu.button_x = kPressedX;
	extrasmenu.button_y = kPressedY;
	M_SetMenuDelay(0);
	return false;
}

bool M_ExtrasQuit()
{
	extrasmenu.target_x = kHomeX;
	extrasmenu.target_y = kHomeY;
	return true;
}

void M_ManualSelect(int32_t answer)
{
	if (answer == 1)
		I_OpenURL(manual_url);
}

void M_Manual(int32_t)
{
	restoreMenu = currentMenu;
	char text[256];
	if (I_HasOpenURL())
	{
		std::snprintf(text, sizeof text, "This will open a page in your default browser:\n\x86%s", manual_url);
		M_StartMessage("Online Manual", text, M_ManualSelect, MM_YESNO, "Let's go!", "Not now...");
		return;
	}
	// With no way to open a page, the address goes to the clipboard and the message asks nothing.
	I_ClipboardCopy(manual_url, std::strlen(manual_url));
	std::snprintf(text, sizeof text, "A URL has been copied to your clipboard:\n\x86%s", manual_url);
	M_StartMessage("Online Manual", text);
}

void M_Credits(int32_t)
{
	// The menu to come back to is noted before the menus are closed.
	restoreMenu = currentMenu;
	M_ClearMenus(true);
	F_StartCredits();
}

void M_ResetExtrasMenu()
{
	extrasmenu = {};
	M_ResetScreen(EXTRAS_MainDef, &MainDef);
	for (int32_t row : {EXTRAS_ADDONS, EXTRAS_BLZTV, EXTRAS_SOUNDTEST})
		SetLockableRow(EXTRAS_Main[row], false, "", "");
	// The table starts this row unlocked, so the reset does too; M_InitExtras decides it anew.
	EXTRAS_Main[EXTRAS_TUTORIAL].status = kCallRow;
}
