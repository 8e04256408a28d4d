// The profile screens: the card row that picks a profile on the title or
// chooses one to edit, the editor with its accessibility page, and leaving
// the editor, which saves the profiles file.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/g_game.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "menus/k_menu.h"
#include "menus/k_menu_charsel.h"
#include "menus/k_menu_screens.h"
#include "state/g_state.h"

namespace
{
constexpr int32_t kBeep = 413, kBounce = 445;
constexpr int32_t kCardPitch = 144;
constexpr int32_t kCardsShown = 16;

// A locked row keeps its kind and changes only its display part, from MID_TEXT to MID_HEADER.
// SetEditorRows swaps between the pairs.
constexpr uint16_t kTextRow = MIK_CVAR | MID_TEXT | MCV_TEXT;
constexpr uint16_t kLockedTextRow = MIK_CVAR | MID_HEADER | MCV_TEXT;
constexpr uint16_t kCallRow = MIK_CALL | MID_TEXT;
constexpr uint16_t kLockedCallRow = MIK_CALL | MID_HEADER;
constexpr uint16_t kSettingRow = MIK_CVAR | MID_TEXT;
constexpr uint16_t kTitleRow = MIK_SPACER | MID_HEADER;

// The whole card row is one handler item. The chosen card is therefore optionsmenu.profile_cursor,
// not itemOn, and M_HandleProfileSelect reads the input itself.
const menuitem_t titleProfileRows[] = {
	{MIK_HANDLER, nullptr, "Select a profile to use or create a new Profile.", nullptr, M_HandleProfileSelect, 0, 0}};
const menuitem_t optionsProfileRows[] = {
	{MIK_HANDLER, nullptr, "Select a Profile.", nullptr, M_HandleProfileSelect, 0, 0}};

// Not const, because SetEditorRows rewrites the status and tooltip of some rows. The two text rows
// edit temporary variables, which M_HandleProfileEdit copies into the profile.
menuitem_t editRows[] = {
	{kTextRow, "Profile ID", "6-character long name to display on menus.", nullptr, &cv_dummyprofilename, 0, 41},
	{kTextRow, "Player Tag", "Full name, displayed online and in replays.", nullptr, &cv_dummyprofileplayername, 0, 61},
	{kCallRow, "Controls", "Change the button mappings.", nullptr, M_ProfileDeviceSelect, 0, 91},
	{MIK_SUBMENU | MID_TEXT, "Accessibility", "Acccessibility and quality of life options.", nullptr,
		&OPTIONS_ProfileAccessibilityDef, 0, 111},
	{kCallRow, "Character", "Default character.", nullptr, M_CharacterSelect, 0, 131},
	{kCallRow, "Confirm", "Confirm changes.", nullptr, M_ConfirmProfile, 0, 171},
};
// Indexes editRows, so both must keep the same order.
enum EditRow
{
	kRowID,
	kRowTag,
	kRowControls,
	kRowAccessibility,
	kRowCharacter,
	kRowConfirm,
};

// The first group edits temporary variables that reach the profile through StorePreferences. The
// second group is bound straight to the game's own variables, so those changes do not wait for the
// editor to close.
const menuitem_t accessibilityRows[] = {
	{kTitleRow, "This Profile only:", nullptr, nullptr, {}, 0, 0},
	{kSettingRow, "Rumble", "For gamepad users - should your device rumble?", nullptr, &cv_dummyprofilerumble, 0, 0},
	{kSettingRow, "Auto Roulette", "Item roulette auto-stops on a random result.", nullptr,
		&cv_dummyprofileautoroulette, 0, 0},
	{kSettingRow, "Auto Ring", "Auto-use rings to maintain momentum.", nullptr, &cv_dummyprofileautoring, 0, 0},
	{kSettingRow, "Kickstart Accel", "Hold A to auto-accel. Tap it to cancel.", nullptr, &cv_dummyprofilekickstart, 0,
		0},
	{kSettingRow, "Lite Steer", "Hold DOWN on d-pad/keyboard for shallow turns.", nullptr, &cv_dummyprofilelitesteer, 0,
		0},
	{kSettingRow, "Field of View", "Higher FOV lets you see more.", nullptr, &cv_dummyprofilefov, 0, 0},
	{MIK_SPACER, nullptr, nullptr, nullptr, {}, 0, 0},
	{kTitleRow, "For all Profiles:", nullptr, nullptr, {}, 0, 0},
	{kSettingRow, "Minimum Input Delay", "Practice for online play! 0 = instant response.", nullptr, &cv_mindelay, 0,
		0},
	{kSettingRow, "Screen Tilting", "View rotation on inclines.", nullptr, &cv_tilting, 0, 0},
	{kSettingRow, "Reduce Effects", "If overwhelmed, hide less-important particle cues.", nullptr, &cv_reducevfx, 0, 0},
	{kSettingRow, "Screenshake", "Adjust shake intensity from hazards and offroad.", nullptr, &cv_screenshake, 0, 0},
	{kSettingRow, "Input Display", "Show virtual controller on the HUD.", nullptr, &cv_drawinput, 0, 0},
};

constexpr menudef_t ProfileScreen(const menuitem_t *rows)
{
	return menudef_t{1, nullptr, 0, rows, 32, 80, 80, 0, MENUF_BGINGAME, "FILE", 2, 5, M_DrawProfileSelect,
		M_DrawOptionsCogs, M_OptionsTick, nullptr, nullptr, nullptr};
}

uint32_t Now()
{
	return I_GetTime();
}

void Refuse(const char *text)
{
	S_StartSound(nullptr, kBounce);
	M_StartMessage("Profiles", text);
}

// A negative number means no profile has been picked yet, while 0, the Guest, counts as in use.
// The answer decides whether confirming a card picks it or edits it, and which screen the editor
// returns to.
bool ProfileInUse()
{
	return cv_currprofile.value >= 0;
}

// Player 1 takes the profile and the menu goes on to the screen it came back to.
void UseProfile(int32_t num)
{
	M_ResetOptions();
	optionsmenu.profile = nullptr;
	PR_ApplyProfile(static_cast<uint8_t>(num), 0);
	// restoreMenu is validated, then read to choose the next screen, and cleared only afterwards;
	// clearing it earlier would lose the destination.
	M_ValidateRestoreMenu();
	M_SetupNextMenu(M_SpecificMenuRestore(M_InterruptMenuWithChallenges(restoreMenu)), false);
	restoreMenu = nullptr;
	CV_StealthSetValue(&cv_ttlprofilen, num);
	PR_SaveProfiles();
}

// Cuts the text to fit and still ends it with a zero: a 7-byte buffer takes at most 6 characters.
// Null is copied as an empty string.
void CopyText(char *to, std::size_t size, const char *from)
{
	std::snprintf(to, size, "%s", from ? from : "");
}

// The editing variables that belong to the profile go back into it.
void StorePreferences(profile_t &p)
{
	p.kickstartaccel = cv_dummyprofilekickstart.value;
	p.autoroulette = cv_dummyprofileautoroulette.value;
	p.litesteer = cv_dummyprofilelitesteer.value;
	p.autoring = cv_dummyprofileautoring.value;
	p.rumble = cv_dummyprofilerumble.value;
	// Clamped before the narrowing cast, so 300 is stored as 255 instead of wrapping round to 44.
	p.fov = static_cast<uint8_t>(std::clamp(cv_dummyprofilefov.value, 0, 255));
}

// Version 0 marks a profile just made, which gets starting values instead of its own fields. The
// names have to be loaded before the editor opens, because its tick copies any name it finds in
// these variables into the profile.
void LoadEditingVariables(const profile_t &p)
{
	const bool fresh = p.version == 0;
	CV_StealthSet(&cv_dummyprofilename, fresh ? "" : p.profilename);
	CV_StealthSet(&cv_dummyprofileplayername, fresh ? "" : p.playername);
	CV_StealthSetValue(&cv_dummyprofilekickstart, fresh ? 0 : p.kickstartaccel);
	CV_StealthSetValue(&cv_dummyprofileautoroulette, fresh ? 0 : p.autoroulette);
	CV_StealthSetValue(&cv_dummyprofilelitesteer, fresh ? 1 : p.litesteer);
	CV_StealthSetValue(&cv_dummyprofileautoring, fresh ? 0 : p.autoring);
	CV_StealthSetValue(&cv_dummyprofilerumble, fresh ? 1 : p.rumble);
	CV_StealthSetValue(&cv_dummyprofilefov, fresh ? 90 : p.fov);
}

// The names and the character can be changed only from the title menus; elsewhere their rows are
// locked. The tooltip mentions colour only when both spray can counts are above zero, and a null
// gamedata counts as none.
void SetEditorRows()
{
	const bool title = gamestate == GS_MENU;
	editRows[kRowID].status = title ? kTextRow : kLockedTextRow;
	editRows[kRowTag].status = title ? kTextRow : kLockedTextRow;
	editRows[kRowCharacter].status = title ? kCallRow : kLockedCallRow;
	const bool cans = gamedata && gamedata->spraycancount && gamedata->grabbedcancount;
	editRows[kRowCharacter].tooltip = cans ? "Default character and color." : "Default character.";
}

} // namespace

menudef_t MAIN_ProfilesDef = ProfileScreen(titleProfileRows);
menudef_t OPTIONS_ProfilesDef = ProfileScreen(optionsProfileRows);
// M_HandleProfileEdit is this screen's tick and M_ProfileEditInputs its input handler. The
// accessibility page uses the plain options tick, so names are copied only while the editor itself
// is open.
menudef_t OPTIONS_EditProfileDef = {static_cast<int16_t>(std::size(editRows)), &OPTIONS_ProfilesDef, 0, editRows, 32,
	80, 0, 0, 0, "FILE", 2, 5, M_DrawEditProfile, M_DrawOptionsCogs, M_HandleProfileEdit, nullptr, nullptr,
	M_ProfileEditInputs};
menudef_t OPTIONS_ProfileAccessibilityDef = {static_cast<int16_t>(std::size(accessibilityRows)),
	&OPTIONS_EditProfileDef, 0, accessibilityRows, 145, 41, 0, 0, 0, "FILE", 2, 5, M_DrawProfileAccessibility,
	M_DrawOptionsCogs, M_OptionsTick, nullptr, nullptr, nullptr};

void M_HandleProfileSelect(int32_t)
{
	const int32_t count = PR_GetNumProfiles();
	// The cursor runs from 0 to this value inclusive, where the card equal to count is the new
	// one. With 3 profiles, cards 0 to 2 are profiles and card 3 makes another.
	const int32_t last = std::min(count, kCardsShown);
	const bool transition = menutransition.tic != menutransition.target;
	// M_ProfileEditExit may leave the profile set and only raise this flag; the pointer is dropped
	// here once the transition has finished.
	if (!transition && optionsmenu.resetprofile)
	{
		optionsmenu.profile = nullptr;
		optionsmenu.resetprofile = false;
	}
	const menuplayercmd_t &cmd = menucmd[0];
	if (cmd.horizontal)
	{
		int32_t card = optionsmenu.profile_cursor + cmd.horizontal;
		// The drawing eases this offset to 0, so it must start the row where it stood before the
		// step. Wrapping from card 3 to card 0 needs -432, the full length of the row.
		optionsmenu.move_offset = kCardPitch * cmd.horizontal;
		if (card > last)
		{
			card = 0;
			optionsmenu.move_offset = -kCardPitch * last;
		}
		else if (card < 0)
		{
			card = last;
			optionsmenu.move_offset = kCardPitch * last;
		}
		optionsmenu.profile_cursor = static_cast<int16_t>(card);
		optionsmenu.move_tic = Now();
		S_StartSound(nullptr, kBeep);
		M_SetMenuDelay(0);
		return;
	}
	const int32_t card = optionsmenu.profile_cursor;
	// The card past the last profile makes a new one, while there is room for it.
	const bool newcard = card >= count;
	if (M_MenuConfirmPressed(0))
	{
		// Before any profile is in use, confirming takes the card, Guest included. Afterwards it
		// opens the editor, and the Guest is refused.
		if (!ProfileInUse())
		{
			if (newcard && count < MAXPROFILES)
				M_StartEditProfile(1);
			else if (!newcard)
				UseProfile(card);
			M_SetMenuDelay(0);
			return;
		}
		if (card == 0)
			Refuse("The Guest profile cannot be edited.\nCreate a new profile instead.");
		else if (newcard && gamestate != GS_MENU)
			Refuse("Cannot create a new profile\nmid-game. Return to the\ntitle screen first.");
		else if (!newcard || count < MAXPROFILES)
		{
			S_StartSound(nullptr, kBeep);
			M_StartEditProfile(1);
			return;
		}
		M_SetMenuDelay(0);
		return;
	}
	if (M_MenuBackPressed(0))
	{
		optionsmenu.resetprofilemenu = true;
		M_GoBack(0);
		M_SetMenuDelay(0);
	}
}

// Turns the card under the cursor into the profile being edited. Any choice but 1 does nothing.
void M_StartEditProfile(int32_t choice)
{
	if (choice != 1)
		return;
	if (optionsmenu.profile_cursor >= PR_GetNumProfiles())
	{
		// The new profile takes the last number, so the cursor is set to the new count less one.
		PR_InitNewProfile();
		optionsmenu.profile_cursor = static_cast<int16_t>(PR_GetNumProfiles() - 1);
	}
	profile_t *profile = PR_GetProfile(optionsmenu.profile_cursor);
	if (!profile)
		return;
	optionsmenu.profile = profile;
	// The controls screen shows this copy of the bindings, not the profile's own.
	std::memcpy(optionsmenu.tempcontrols, profile->controls, sizeof optionsmenu.tempcontrols);
	optionsmenu.button_x = 160;
	optionsmenu.button_y = 35;
	optionsmenu.button_target_x = 65;
	optionsmenu.button_target_y = 0;
	optionsmenu.button_tic = Now();
	LoadEditingVariables(*profile);
	SetEditorRows();
	// Both card screens share one editor, so the way back is noted here, before M_SetupNextMenu
	// changes the current menu.
	OPTIONS_EditProfileDef.previous = currentMenu;
	M_SetupNextMenu(&OPTIONS_EditProfileDef, false);
}

// Runs each tic and keeps the profile's names in step with the text rows, but waits while typing
// is active so that half a word is not taken over. An empty field leaves the old name in place.
void M_HandleProfileEdit()
{
	if (profile_t *p = optionsmenu.profile; p && !menutyping.active)
	{
		if (cv_dummyprofilename.string && *cv_dummyprofilename.string)
		{
			CopyText(p->profilename, sizeof p->profilename, cv_dummyprofilename.string);
			// toupper is undefined for negative values, hence the cast to unsigned char. Only the
			// profile name is upper-cased; the player tag keeps its case.
			for (char *c = p->profilename; *c; c++)
				*c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
		}
		if (cv_dummyprofileplayername.string && *cv_dummyprofileplayername.string)
			CopyText(p->playername, sizeof p->playername, cv_dummyprofileplayername.string);
	}
	M_OptionsTick();
}

// Tells whether the editor may close and changes nothing in the profile. On a refusal it has
// already shown the message, so callers just stay on the screen.
bool M_ProfileEditEnd(bool)
{
	const profile_t *edited = optionsmenu.profile;
	if (!edited)
		return true;
	const uint8_t num = PR_GetProfileNum(edited);
	if (num == 0)
	{
		Refuse("Guest profile cannot be edited.\nCreate a new profile instead.");
		M_SetMenuDelay(0);
		return false;
	}
	// The comparison is exact, but the edited name is already upper-cased, so typing "bob" clashes
	// with a stored "BOB". The profile's own number is skipped, or it would clash with itself.
	for (uint8_t i = 0; i < PR_GetNumProfiles(); i++)
	{
		const profile_t *other = PR_GetProfile(i);
		if (i == num || !other || std::strcmp(other->profilename, edited->profilename))
			continue;
		Refuse("Another profile uses the same name.\nThis must be changed to be able to save.");
		M_SetMenuDelay(0);
		return false;
	}
	return true;
}

// Call only after M_ProfileEditEnd has returned true. The preferences are stored first, then
// applied to players, and the file is written last so that it holds the new values.
void M_ProfileEditExit()
{
	if (profile_t *p = optionsmenu.profile)
	{
		StorePreferences(*p);
		// A number outside the menu's players means nobody there uses this profile, and there is
		// nothing to apply.
		if (const int32_t user = PR_ProfileUsedBy(p); user >= 0 && user < MENUCMD_PLAYERS)
			PR_ApplyProfilePreferences(*p, static_cast<uint8_t>(user));
	}
	if (ProfileInUse())
		PR_ApplyProfile(static_cast<uint8_t>(cv_lastprofile[0].value), 0);
	// Once the game has truly started, the profile stays set so its card can travel back, and
	// M_HandleProfileSelect drops it later. Otherwise it is dropped at once.
	if (M_GameTrulyStarted())
	{
		optionsmenu.button_target_x = 160;
		optionsmenu.button_target_y = 35;
		optionsmenu.resetprofile = true;
	}
	else
	{
		M_ResetOptions();
		optionsmenu.profile = nullptr;
	}
	PR_SaveProfiles();
}

// Returning true means the press has been dealt with here; false leaves it to the menu's normal
// handling.
bool M_ProfileEditInputs(int32_t)
{
	if (M_MenuBackPressed(0))
	{
		// A refused exit still counts as handled, so the back press does not close the editor past
		// the check.
		if (M_ProfileEditEnd(true))
		{
			M_ProfileEditExit();
			if (ProfileInUse())
				M_GoBack(0);
			else
				M_SetupNextMenu(&MAIN_ProfilesDef, false);
		}
		M_SetMenuDelay(0);
		return true;
	}
	// Swallows a confirm on a row carrying either of these status bits, the same two that make
	// M_DrawEditProfile draw it translucent. The cursor is checked against the item count before
	// it is used as an index.
	if (M_MenuConfirmPressed(0) && currentMenu && itemOn >= 0 && itemOn < currentMenu->itemcount &&
		(currentMenu->items[itemOn].status & (0x80 | 0x10)))
		return true;
	// Restarts the small sideways slide of the newly selected row.
	if (menucmd[0].vertical)
		optionsmenu.move_tic = Now();
	return false;
}

// With a profile in use, this saves and goes back. On the first pick it asks instead, and
// M_FirstPickProfile receives the answer.
void M_ConfirmProfile(int32_t)
{
	if (!M_ProfileEditEnd(true))
		return;
	if (ProfileInUse())
	{
		M_ProfileEditExit();
		M_GoBack(0);
	}
	else
		M_StartMessage("Profiles", "Are you sure you wish to\nselect this profile?\n", M_FirstPickProfile, MM_YESNO);
	M_SetMenuDelay(0);
}

void M_FirstPickProfile(int32_t answer)
{
	if (answer != 1 || !optionsmenu.profile)
		return;
	// The accessibility page's values belong to the profile too, as leaving the editor keeps them.
	StorePreferences(*optionsmenu.profile);
	// UseProfile clears optionsmenu.profile and writes the file, so the preferences must already
	// be stored and the number read before it runs.
	UseProfile(PR_GetProfileNum(optionsmenu.profile));
}

// Puts back the link that M_StartEditProfile redirected and the rows that SetEditorRows may have
// locked.
void M_ResetProfileScreens()
{
	OPTIONS_EditProfileDef.previous = &OPTIONS_ProfilesDef;
	OPTIONS_ProfileAccessibilityDef.previous = &OPTIONS_EditProfileDef;
	M_ResetScreen(MAIN_ProfilesDef, nullptr);
	M_ResetScreen(OPTIONS_ProfilesDef, nullptr);
	editRows[kRowID].status = editRows[kRowTag].status = kTextRow;
	editRows[kRowCharacter].status = kCallRow;
	editRows[kRowCharacter].tooltip = "Default character.";
}
