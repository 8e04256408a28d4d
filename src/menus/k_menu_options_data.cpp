// The data options: replays and presence settings, and the screens that erase
// progress data or a profile. An erase is written at once; one that cannot be
// written keeps the files (and what the game holds) as they were.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "audio/s_sound.h"
#include "console/cvar_table.h"
#include "game/f_finale.h"
#include "game/g_game.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "menus/k_menu.h"
#include "menus/k_menu_screens.h"
#include "menus/s_soundtest.h"
#include "state/g_state.h"

namespace
{
constexpr int32_t kBeep = 413, kErased = 973, kRefused = 445;
// Both answer functions treat anything other than this value as consent, so a new kind of answer
// would need its own test there.
constexpr int32_t kAnswerNo = 2;
constexpr uint16_t kText = MID_TEXT, kAltText = MID_TEXTALT, kSubmenu = MIK_SUBMENU | MID_TEXT;
constexpr uint16_t kSetting = MIK_CVAR | MID_TEXT, kSpacer = MIK_SPACER, kHeader = MIK_SPACER | MID_HEADER;
constexpr uint16_t kHiddenSubmenu = MIK_SPACER | MID_HIDDEN | MID_TEXT, kGap = MIK_SPACER | MID_JUMP;
// The zero-based position of the erase row in dataRows; it has to follow when rows are added above
// it.
constexpr int32_t kDataEraseRow = 12;
constexpr const char *kCareful = "Be careful! What's deleted is gone forever!";

void M_EraseData(int32_t choice);
void M_CheckProfileData(int32_t choice);
void M_HandleProfileErase(int32_t choice);
void OpenData();

// Not const, because OpenData switches the status of the last row.
menuitem_t dataRows[] = {
	{kSubmenu, "Video Recording...", "Options for recording clips.", nullptr, &OPTIONS_DataScreenshotDef, 0, 0},
	{kSubmenu, "Advanced...", "Technical settings that you probably don't want to change.", nullptr,
		&OPTIONS_DataAdvancedDef, 0, 0},
	{kSpacer, nullptr, nullptr, nullptr, menuaction_t{}, 0, 0},
	{kHeader, "Replays...", nullptr, nullptr, menuaction_t{}, 0, 0},
	{kSetting, "Record Replays", "How the save prompt should appear.", nullptr, &cv_recordmultiplayerdemos, 0, 0},
	{kSetting, "Buffer Size (MB)", "Lets replays last longer with more players. Uses more RAM.", nullptr,
		&cv_netdemosize, 0, 0},
	{kHeader, "Discord Rich Presence...", nullptr, nullptr, menuaction_t{}, 0, 0},
	{kSetting, "Rich Presence", "Allow Discord to display game info on your status.", nullptr, &cv_discordrp, 0, 0},
	{kSetting, "Streamer Mode", "Prevents the logging of some account information such as your tag in the console.",
		nullptr, &cv_discordstreamer, 0, 0},
	{kSetting, "Allow Ask to Join", "Allow other people to request joining your game from Discord.", nullptr,
		&cv_discordasks, 0, 0},
	{kSetting, "Allow Invites", "Set who is allowed to generate Discord invites to your game.", nullptr,
		&cv_discordinvites, 0, 0},
	{kGap, nullptr, nullptr, nullptr, menuaction_t{}, 0, 0},
	{kSubmenu,
		"\x85"
		"Erase Data...",
		"Erase save data. Be careful, what's deleted is gone forever!", nullptr, &OPTIONS_DataEraseDef, 0, 0},
};

// The first argument is a set of bits: 1 for challenges, 2 for statistics, 4 for records, and 7
// for the three together. M_EraseData reads it by row number, M_EraseDataResponse tests the bits,
// and EraseName needs a case for each value offered here.
const menuitem_t eraseRows[] = {
	{kText, "Erase Challenges Data", kCareful, nullptr, M_EraseData, 1, 0},
	{kText, "Erase Statistics Data", kCareful, nullptr, M_EraseData, 2, 0},
	{kText, "Erase GP & Record Data", kCareful, nullptr, M_EraseData, 4, 0},
	{kText,
		"\x85"
		"Erase all Game Data",
		kCareful, nullptr, M_EraseData, 7, 0},
	{kSpacer, nullptr, nullptr, nullptr, menuaction_t{}, 0, 0},
	{kAltText, "Erase a Profile...", "Select a Profile to erase.", nullptr, M_CheckProfileData, 0, 0},
};

// A single handler row; the profile under the cursor is kept in optionsmenu.erase_cursor.
const menuitem_t profileEraseRows[] = {
	{MIK_HANDLER, nullptr, nullptr, nullptr, M_HandleProfileErase, 0, 0},
};

// Back at the intro, the menus closed.
void RestartAtIntro()
{
	F_StartIntro();
	M_ClearMenus(true);
}

void M_EraseDataResponse(int32_t answer)
{
	if (answer == kAnswerNo)
		return;
	S_StartSound(nullptr, kErased);
	gamedata->loaded = false;
	// The bits are tested one by one, so a context of 7 runs all three clears and 4 runs just this
	// one. The clears change the game's memory first; the file follows with the save below.
	if (optionsmenu.erasecontext & 4)
		G_ClearRecords();
	if (optionsmenu.erasecontext & 2)
		M_ClearStats();
	if (optionsmenu.erasecontext & 1)
		M_ClearSecrets();
	M_FinaliseGameData();
	if (!G_SaveGameData(false))
	{
		// The file still holds the old progress: so does the game.
		G_LoadGameData();
		M_StartMessage("Data Erase", "The game data could not be written.\nNothing was erased.\n");
		return;
	}
	// Erasing may have taken away the unlock behind the sound test, so music it is still playing
	// is stopped.
	if (S_SoundTestPlaying() && !M_SecretUnlocked(SECRET_SOUNDTEST, true))
		S_SoundTestStop();
	RestartAtIntro();
}

// Knows just the four contexts that the erase table offers. Another mix of bits, such as 3, would
// show the last text in the question.
const char *EraseName(uint8_t context)
{
	switch (context)
	{
	case 1: return "Challenges data";
	case 2: return "Statistics data";
	case 4: return "GP & Record data";
	case 7: return "ALL game data";
	default: return "[misconfigured erasecontext]";
	}
}

void M_EraseData(int32_t choice)
{
	const int32_t row = std::clamp<int32_t>(choice, 0, static_cast<int32_t>(std::size(eraseRows)) - 1);
	// The answer arrives later in a function that is given nothing but the answer, so what to
	// erase has to wait in the shared state.
	optionsmenu.erasecontext = static_cast<uint8_t>(eraseRows[row].argument1);
	char text[96];
	std::snprintf(text, sizeof text, "Are you sure you want\nto erase %s?\n", EraseName(optionsmenu.erasecontext));
	M_StartMessage("Data Erase", text, M_EraseDataResponse, MM_YESNO);
}

void M_CheckProfileData(int32_t)
{
	// Entry 0 is not offered for erasing, so there must be at least two entries before the list
	// has anything to show.
	if (PR_GetNumProfiles() < 2)
	{
		S_StartSound(nullptr, kRefused);
		M_StartMessage("Profile Erase", "There are no custom profiles.\n");
		return;
	}
	// Starts at the first profile that can be erased, whatever the last visit left behind.
	optionsmenu.erase_cursor = 1;
	OPTIONS_DataProfileEraseDef.previous = currentMenu;
	M_SetupNextMenu(&OPTIONS_DataProfileEraseDef, false);
}

void M_EraseProfileResponse(int32_t answer)
{
	if (answer == kAnswerNo)
		return;
	S_StartSound(nullptr, kErased);
	// On failure the function stops before the cursor or the current profile is looked at, since
	// nothing has changed.
	if (!PR_DeleteProfile(optionsmenu.erase_cursor))
	{
		M_StartMessage("Profile Erase", "The profiles file could not be written.\nThe profile was kept.\n");
		return;
	}
	// No profile is in use any more, which fits the warning shown before erasing the current one.
	// The list is left for the intro in that case.
	if (cv_currprofile.value == -1)
	{
		RestartAtIntro();
		return;
	}
	// The count has already gone down here. With 4 profiles, erasing number 3 leaves 3, so the
	// cursor steps back from 3 to 2 and still points at an entry.
	if (optionsmenu.erase_cursor >= PR_GetNumProfiles())
		optionsmenu.erase_cursor--;
}

void M_HandleProfileErase(int32_t)
{
	const menuplayercmd_t &cmd = menucmd[0];
	const int32_t last = PR_GetNumProfiles() - 1;
	if (last < 1)
		return;
	// Holds a cursor left from a longer list within the entries that still exist.
	const int32_t at = std::clamp<int32_t>(optionsmenu.erase_cursor, 1, last);
	if (cmd.vertical)
	{
		S_StartSound(nullptr, kBeep);
		// The cursor runs round from 1 to last and skips 0: with last at 3, down from 3 gives 1
		// and up from 1 gives 3.
		const int32_t to = cmd.vertical > 0 ? (at < last ? at + 1 : 1) : (at > 1 ? at - 1 : last);
		optionsmenu.erase_cursor = static_cast<int16_t>(to);
		M_SetMenuDelay(0);
	}
	else if (M_MenuBackPressed(0))
	{
		M_GoBack(0);
		M_SetMenuDelay(0);
	}
	else if (M_MenuConfirmPressed(0))
	{
		// The held value is stored before the question is asked, because M_EraseProfileResponse
		// deletes whatever erase_cursor names. Without this, the message and the deletion could
		// concern different profiles.
		optionsmenu.erase_cursor = static_cast<int16_t>(at);
		M_StartMessage("Profile Erase",
			at == cv_currprofile.value ? "Your \x85"
										 "current profile\x80 will be erased.\nAre you sure you want to "
										 "proceed?\nDeleting this profile will also\nreturn you to the title screen.\n"
									   : "This profile will be erased.\nAre you sure you want to proceed?\n",
			M_EraseProfileResponse, MM_YESNO);
		M_SetMenuDelay(0);
	}
}

// Erasing is offered only from the menus, never during a game.
void OpenData()
{
	// Decided at every opening, because the same table serves both the menus and a running game.
	dataRows[kDataEraseRow].status = gamestate == GS_MENU ? kSubmenu : kHiddenSubmenu;
}

// The previous screen is passed in because these screens are not entered through
// OpenOptionsScreen, which would set it.
constexpr menudef_t EraseScreen(const menuitem_t *rows, int16_t count, menudef_t *previous, void (*draw)())
{
	return menudef_t{count, previous, 0, rows, 48, 80, 5, 0, 0, "SHWDN2", 2, 5, draw, M_DrawOptionsCogs, M_OptionsTick,
		nullptr, nullptr, nullptr};
}
} // namespace

menudef_t OPTIONS_DataDef = {static_cast<int16_t>(std::size(dataRows)), &OPTIONS_MainDef, 0, dataRows, 48, 80, 84, 0, 0,
	nullptr, 2, 5, M_DrawGenericOptions, M_DrawOptionsCogs, M_OptionsTick, OpenData, nullptr, nullptr};
menudef_t OPTIONS_DataEraseDef = EraseScreen(eraseRows, static_cast<int16_t>(std::size(eraseRows)), &OPTIONS_DataDef,
	M_DrawGenericOptions);
menudef_t OPTIONS_DataProfileEraseDef = EraseScreen(profileEraseRows, 1, &OPTIONS_DataEraseDef, M_DrawProfileErase);

void M_ResetDataScreens()
{
	// Only the resting state; the next opening of the data screen decides again whether the row is
	// shown.
	dataRows[kDataEraseRow].status = kSubmenu;
	M_ResetScreen(OPTIONS_DataDef, &OPTIONS_MainDef);
	M_ResetScreen(OPTIONS_DataEraseDef, &OPTIONS_DataDef);
	M_ResetScreen(OPTIONS_DataProfileEraseDef, &OPTIONS_DataEraseDef);
}
