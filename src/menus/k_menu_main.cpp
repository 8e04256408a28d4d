// The main menu, the play menu and quitting.
#include <iterator>

#include "audio/s_sound.h"
#include "game/m_cond.h"
#include "math/m_random.h"
#include "menus/k_menu.h"
#include "menus/k_menu_charsel.h"
#include "menus/k_menu_screens.h"
#include "sdl/i_system.h"

namespace
{
constexpr uint16_t kCallRow = MIK_CALL | MID_TEXT;
// Only the look differs from kCallRow: a locked row keeps MIK_CALL, so choosing it still reaches
// M_MPOptSelectInit, which explains the lock.
constexpr uint16_t kLockedCallRow = MIK_CALL | MID_FADEDTEXT;

constexpr const char *kOnlineOpen = "Connect to other computers over the internet.";
constexpr const char *kOnlineLocked = "You'll need experience to play over the internet!";

// The sounds one of which sees the player off.
constexpr int32_t kQuitSounds[] = {687, 688, 594, 954, 484, 395, 950, 955, 445, 970, 973, 682, 400, 348, 589, 380, 956,
	621, 472, 533, 632, 957, 731, 711, 468, 388, 959, 951};

const menuitem_t mainRows[] = {
	{kCallRow, "Play", "Cut to the chase and start the race!", nullptr, M_CharacterSelect, 0, 0},
	{kCallRow, "Extras", "Check out some bonus features.", "MENUI001", M_InitExtras, 0, 0},
	{kCallRow, "Options", "Configure your controls, settings, and preferences.", "MENUI010", M_InitOptions, 0, 0},
	{kCallRow, "Quit", "Exit \"Quelvarine\".", nullptr, M_QuitYRVO, 0, 0},
};

// Not const, unlike mainRows, because M_SetupPlayMenu and M_ResetMainScreens rewrite the status
// and tooltip of the Online row.
menuitem_t playRows[] = {
	{kCallRow, "Local Play", "Play only on this computer.", "MENUI002", M_SetupGametypeMenu, 0, 0},
	{kLockedCallRow, "Online", kOnlineLocked, "MENUI009", M_MPOptSelectInit, 0, 0},
	{kCallRow, "Back", nullptr, nullptr, M_GoBack, 0, 0},
};
// Index of the Online row in playRows; it has to follow when rows are added or moved above it.
constexpr int32_t kOnlineRow = 1;
} // namespace

menudef_t MainDef = {static_cast<int16_t>(std::size(mainRows)), nullptr, 0, mainRows, 0, 0, 0, 0, 0, nullptr, 1, 5,
	M_DrawZudaGamemodeMenu, nullptr, nullptr, nullptr, nullptr, nullptr};
menudef_t PLAY_MainDef = {static_cast<int16_t>(std::size(playRows)), &PLAY_CharSelectDef, 0, playRows, 0, 0, 0, 0, 0,
	nullptr, 1, 5, M_DrawZudaGamemodeMenu, nullptr, nullptr, nullptr, nullptr, nullptr};

// Matches the Online row to the current unlock state. A choice of -1 stops there, without opening
// the menu or changing where it leads back to.
void M_SetupPlayMenu(int32_t choice)
{
	const bool online = M_SecretUnlocked(SECRET_ONLINE, true);
	playRows[kOnlineRow].status = online ? kCallRow : kLockedCallRow;
	playRows[kOnlineRow].tooltip = online ? kOnlineOpen : kOnlineLocked;
	if (choice == -1)
		return;
	PLAY_MainDef.previous = currentMenu;
	M_SetupNextMenu(&PLAY_MainDef, false);
}

// The message box passes 1 for its confirming button and 2 for backing out, so any answer but 1
// leaves the game running.
void M_QuitResponse(int32_t answer)
{
	if (answer == 1)
		I_Quit();
}

// Both paths only ask; the program ends in M_QuitResponse, after the box has faded out.
void M_QuitYRVO(int32_t)
{
	if (!M_GameTrulyStarted())
	{
		M_StartMessage("Exit Program", "Are you sure you want to quit?\n", M_QuitResponse, MM_YESNO, "Yes", "Cancel");
		return;
	}
	S_StartSound(nullptr, kQuitSounds[M_RandomKey(static_cast<int32_t>(std::size(kQuitSounds)))]);
	M_StartMessage("Quit Game", "Are you sure you want to quit playing?\n", M_QuitResponse, MM_YESNO, "Leave the game",
		"No, I want to go back!");
}

// The Online row goes back to locked whatever the player has unlocked; the next M_SetupPlayMenu
// call corrects it.
void M_ResetMainScreens()
{
	M_ResetScreen(MainDef, nullptr);
	PLAY_MainDef.previous = &PLAY_CharSelectDef;
	playRows[kOnlineRow].status = kLockedCallRow;
	playRows[kOnlineRow].tooltip = kOnlineLocked;
}
