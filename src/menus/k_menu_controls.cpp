// The controls screen of the profile editor: every bindable control with its
// inputs, binding by holding inputs together and letting go, clearing, the
// defaults, and trying the buttons out.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "audio/s_sound.h"
#include "console/cvar_table.h"
#include "core/inputevent.h"
#include "core/keys.h"
#include "game/g_input.h"
#include "game/k_profiles.h"
#include "menus/k_menu.h"
#include "menus/k_menu_screens.h"

namespace
{
// Edits a working copy of the bindings, optionsmenu.tempcontrols, which reaches the profile only
// through StoreControls. The rows of the menu start binding, trying out, resetting or leaving.
// bind_timer and try_timer then decide who gets the input: while either is nonzero,
// M_ProfileControlsInputs keeps it from the ordinary menu. M_MapProfileControl collects inputs
// from events, while M_HandleProfileControls counts the binding window down and moves the display.
constexpr int32_t kBindWindow = MENU_BINDWINDOW;
constexpr int32_t kBindDeaf = 175 - 9;    // the first 9 tics hear nothing
constexpr int32_t kPressedStrength = 767; // a key at least this far down counts as held
constexpr int32_t kTryWindow = 175;
constexpr uint8_t kBinCleared = 106;
constexpr int32_t kBeep = 413, kMonch = 1096, kDefaultsSound = 338, kClearedSound = 424;

constexpr uint16_t kControlRow = MIK_CALL | MID_CAPTION;
constexpr uint16_t kTitle = MIK_SPACER | MID_HEADER;
constexpr uint16_t kCallRow = MIK_CALL | MID_TEXT;

const menuitem_t controlRows[] = {
	{kTitle, "MAIN CONTROLS", "That's the stuff on the controller!!", nullptr, {}, 0, 0},
	{kControlRow, "Accel / Confirm", "Accelerate / Confirm", "TLB_A", M_ProfileSetControl, gc_a, 0},
	{kControlRow, "Look back", "Look backwards / Go back", "TLB_B", M_ProfileSetControl, gc_b, 0},
	{kControlRow, "Spin Dash", "Spin Dash / Extra", "TLB_C", M_ProfileSetControl, gc_c, 0},
	{kControlRow, "Brake / Go back", "Brake / Go back", "TLB_D", M_ProfileSetControl, gc_x, 0},
	{kControlRow, "Respawn", "Respawn", "TLB_E", M_ProfileSetControl, gc_y, 0},
	{kControlRow, "Action", "Multiplayer quick-chat / quick-vote", "TLB_F", M_ProfileSetControl, gc_z, 0},
	{kControlRow, "Use Item", "Use item", "TLB_H", M_ProfileSetControl, gc_l, 0},
	{kControlRow, "Drift", "Drift", "TLB_I", M_ProfileSetControl, gc_r, 0},
	{kControlRow, "Turn Left", "Turn left", "TLB_M", M_ProfileSetControl, gc_left, 0},
	{kControlRow, "Turn Right", "Turn right", "TLB_L", M_ProfileSetControl, gc_right, 0},
	{kControlRow, "Aim Forward", "Aim forwards", "TLB_J", M_ProfileSetControl, gc_up, 0},
	{kControlRow, "Aim Backwards", "Aim backwards", "TLB_K", M_ProfileSetControl, gc_down, 0},
	{kControlRow, "Open pause menu", "Open pause menu", "TLB_G", M_ProfileSetControl, gc_start, 0},
	{kTitle, "OPTIONAL CONTROLS", "Take a screenshot, chat...", nullptr, {}, 0, 0},
	{kControlRow, "SCREENSHOT", "Take a high resolution screenshot.", nullptr, M_ProfileSetControl, gc_screenshot, 0},
	{kControlRow, "RECORD VIDEO", "Record a video with sound.", nullptr, M_ProfileSetControl, gc_startmovie, 0},
	{kControlRow, "RECORD GIF", "Record a pixel perfect GIF.", nullptr, M_ProfileSetControl, gc_startlossless, 0},
	{kControlRow, "SHOW RANKINGS", "Display the current rankings mid-game.", nullptr, M_ProfileSetControl, gc_rankings,
		0},
	{kControlRow, "OPEN CHAT", "Opens full keyboard chatting for online games.", nullptr, M_ProfileSetControl, gc_talk,
		0},
	{kControlRow, "OPEN TEAM CHAT", "Opens team-only full chat for online games.", nullptr, M_ProfileSetControl,
		gc_teamtalk, 0},
	{kControlRow, "LUA/A", "May be used by add-ons.", nullptr, M_ProfileSetControl, gc_luaa, 0},
	{kControlRow, "LUA/B", "May be used by add-ons.", nullptr, M_ProfileSetControl, gc_luab, 0},
	{kControlRow, "LUA/C", "May be used by add-ons.", nullptr, M_ProfileSetControl, gc_luac, 0},
	{kControlRow, "OPEN CONSOLE", "Opens the developer options console.", nullptr, M_ProfileSetControl, gc_console, 0},
	{kTitle, "TEST AND CONFIRM", "?", nullptr, {}, 0, 0},
	{kCallRow, "TRY MAPPINGS", "Test your controls.", nullptr, M_ProfileTryController, 0, 0},
	{kCallRow, "RESET TO DEFAULT", "Reset all controls back to default.", nullptr, M_ProfileDefaultControls, 0, 0},
	{kCallRow, "CLEAR ALL", "Unbind all controls.", nullptr, M_ProfileClearControls, 0, 0},
	{kCallRow, "CONFIRM", "Go back to profile setup.", nullptr, M_ProfileControlsConfirm, 0, 0},
};

// Where the input display centres for each control (1 up ... 13 start).
constexpr int16_t kControllerOffsets[][2] = {{0, 0}, {69, 142}, {69, 182}, {49, 162}, {89, 162}, {208, 200}, {237, 181},
	{267, 166}, {191, 164}, {215, 149}, {242, 137}, {55, 102}, {253, 102}, {149, 187}};

// The control of the row under the cursor; 0 for a row that binds none.
int32_t CurrentControl()
{
	// Callers use the result as an index into tempcontrols, so the row's argument is checked
	// against the range of controls and not just the row's kind.
	if (!currentMenu || currentMenu != &OPTIONS_ProfileControlsDef || itemOn < 0 || itemOn >= currentMenu->itemcount)
		return 0;
	const menuitem_t &row = currentMenu->items[itemOn];
	if (row.status != kControlRow || row.argument1 <= gc_null || row.argument1 >= num_gamecontrols)
		return 0;
	return row.argument1;
}

bool ControlsChanged()
{
	const profile_t *p = optionsmenu.profile;
	// The comparison is byte by byte, so the same two inputs recorded in the other order count as
	// a change. Without a profile there is nothing to save and the answer is false.
	return p && std::memcmp(p->controls, optionsmenu.tempcontrols, sizeof optionsmenu.tempcontrols) != 0;
}

void ReapplyPlayerOne()
{
	if (cv_currprofile.value >= 0)
		PR_ApplyProfile(static_cast<uint8_t>(cv_lastprofile[0].value), 0);
}

// The edited bindings go into the profile and to the local player using it.
void StoreControls()
{
	profile_t *p = optionsmenu.profile;
	if (!p)
		return;
	std::memcpy(p->controls, optionsmenu.tempcontrols, sizeof p->controls);
	// Applied after the copy, since the scheme is taken from the profile's own array. A negative
	// user means that no local player needs the update.
	if (const int32_t user = PR_ProfileUsedBy(p); user >= 0 && user < MENUCMD_PLAYERS)
		G_ApplyControlScheme(user, p->controls);
}

void M_ProfileControlSaveResponse(int32_t answer)
{
	// Any answer but 1 puts the profile's bindings back into the working copy, so the discarded
	// edits do not raise the question again. The screen is left either way.
	if (answer == 1)
		StoreControls();
	else if (const profile_t *p = optionsmenu.profile)
		std::memcpy(optionsmenu.tempcontrols, p->controls, sizeof optionsmenu.tempcontrols);
	M_GoBack(0);
}

void M_ProfileDefaultControlsResponse(int32_t answer)
{
	if (answer != 1)
		return;
	// Only the working copy changes here; the profile keeps its old bindings until the edits are
	// confirmed.
	std::memcpy(optionsmenu.tempcontrols, gamecontroldefault, sizeof optionsmenu.tempcontrols);
	S_StartSound(nullptr, kDefaultsSound);
}

void M_ProfileClearControlsResponse(int32_t answer)
{
	if (answer != 1)
		return;
	// Zero marks an empty slot, so this leaves every control unbound in the working copy.
	std::memset(optionsmenu.tempcontrols, 0, sizeof optionsmenu.tempcontrols);
	S_StartSound(nullptr, kClearedSound);
}

// The focus of the input display on the control's place of the controller.
void FocusOn(int32_t control)
{
	// The table ends with control 13. The optional controls lie past it and leave the focus where
	// it was.
	if (control < 1 || control >= static_cast<int32_t>(std::size(kControllerOffsets)))
		return;
	optionsmenu.focus_x = kControllerOffsets[control][0];
	optionsmenu.focus_y = kControllerOffsets[control][1];
}

int16_t HalfWay(int16_t from, int16_t to)
{
	// The division drops the remainder, so a distance of 1 yields no movement: 207 towards 208
	// stays at 207. M_HandleProfileControls closes that last pixel itself.
	return static_cast<int16_t>(from + (to - from) / 2);
}

// Try-out: each new button plays its own sound.
struct TrySound
{
	uint32_t button;
	int32_t sfx;
};
constexpr TrySound kTrySounds[] = {{MENUBTN_L, 746}, {MENUBTN_R, 484}, {MENUBTN_A, 701}, {MENUBTN_B, 590},
	{MENUBTN_C, 273}, {MENUBTN_X, 247}, {MENUBTN_Y, 553}, {MENUBTN_Z, 539}, {MENUBTN_START, 1325}};

void TryButtons()
{
	const menuplayercmd_t &cmd = menucmd[0];
	if (cmd.vertical || cmd.horizontal || cmd.buttons)
	{
		// Any input refills the window, so the try-out ends after 175 passes in a row without one.
		optionsmenu.try_timer = kTryWindow;
		// The beep sounds when the direction changes to a new one, not while it is held or when it
		// is let go.
		if (cmd.vertical != cmd.prevvertical || cmd.horizontal != cmd.prevhorizontal)
			if (cmd.vertical || cmd.horizontal)
				S_StartSound(nullptr, kBeep);
		for (const TrySound &t : kTrySounds)
			if (M_MenuButtonPressed(0, t.button))
				S_StartSound(nullptr, t.sfx);
		return;
	}
	if (--optionsmenu.try_timer > 0)
		return;
	optionsmenu.try_timer = 0;
	// The try-out had put the unsaved bindings on player 0. This puts back those of the current
	// profile, or of profile 0 if there is none.
	const profile_t *own = PR_GetProfile(cv_currprofile.value);
	if (!own)
		own = PR_GetProfile(0);
	if (own)
		G_ApplyControlScheme(0, own->controls);
}
} // namespace

menudef_t OPTIONS_ProfileControlsDef = {static_cast<int16_t>(std::size(controlRows)), &OPTIONS_EditProfileDef, 0,
	controlRows, 32, 80, 0, 0, 0, "FILE", 3, 5, M_DrawProfileControls, nullptr, M_HandleProfileControls, nullptr,
	nullptr, M_ProfileControlsInputs};

void M_ResetControlsScreen()
{
	M_ResetScreen(OPTIONS_ProfileControlsDef, &OPTIONS_EditProfileDef);
}

void M_ProfileControlsFocus(int32_t control)
{
	FocusOn(control);
}

void M_ProfileDeviceSelect(int32_t)
{
	optionsmenu.controls_scroll = 0;
	optionsmenu.try_timer = 0;
	FocusOn(gc_a);
	// The display starts at its target, so it does not slide in from wherever it was left.
	optionsmenu.input_x_offset = optionsmenu.focus_x;
	optionsmenu.input_y_offset = optionsmenu.focus_y;
	M_SetupNextMenu(&OPTIONS_ProfileControlsDef, false);
}

void M_ProfileSetControl(int32_t)
{
	// Opens the binding window. Recorded inputs and the held state of the devices are both
	// cleared, so that nothing from before can enter the new binding.
	optionsmenu.bind_timer = kBindWindow;
	std::fill(std::begin(optionsmenu.recorded_keys), std::end(optionsmenu.recorded_keys), 0);
	G_ResetAllDeviceGameKeyDown();
}

void M_MapProfileControl(inputevent_t *ev)
{
	if (ev->type == ev_keydown && ev->data2)
		return;
	// Listening starts once the countdown has reached kBindDeaf, which gives the press that chose
	// the row time to come up.
	if (optionsmenu.bind_timer > kBindDeaf)
		return;
	const int32_t *down = G_GetDeviceGameKeyDownArray(ev->device);
	if (!down)
		return;
	int32_t *recorded = optionsmenu.recorded_keys;
	bool held = false;
	// Input 0 stands for an empty slot, so the scan starts at 1. An input already recorded is
	// skipped, and once the slots are full further ones are ignored.
	for (int32_t key = 1; key < NUMINPUTS; key++)
	{
		if (down[key] < kPressedStrength)
			continue;
		held = true;
		int32_t *end = recorded + MAXINPUTMAPPING;
		if (std::find(recorded, end, key) != end)
			continue;
		if (int32_t *slot = std::find(recorded, end, 0); slot != end)
			*slot = key;
	}
	if (held)
	{
		// A negative timer stops the countdown, so the window cannot run out while something is
		// held. Holding input 97 and then adding 98 records both, and letting go of 97 alone does
		// not end the binding.
		optionsmenu.bind_timer = -1;
		return;
	}
	if (!recorded[0])
		return;
	// Everything is up again, so the recorded set replaces the old binding as a whole; slots left
	// at 0 also overwrite what was there.
	if (const int32_t control = CurrentControl())
		std::copy(recorded, recorded + MAXINPUTMAPPING, optionsmenu.tempcontrols[control]);
	optionsmenu.bind_timer = 0;
	// The delay keeps the menu from acting at once on the inputs just used for binding.
	M_SetMenuDelay(0);
}

void M_ProfileTryController(int32_t)
{
	optionsmenu.try_timer = kTryWindow;
	// Puts the unsaved bindings on player 0 for the test only. TryButtons restores the profile's
	// scheme when the window runs out.
	G_ApplyControlScheme(0, optionsmenu.tempcontrols);
}

void M_ProfileDefaultControls(int32_t)
{
	M_StartMessage("Profiles", "Reset all controls to the default mappings?", M_ProfileDefaultControlsResponse,
		MM_YESNO);
}

void M_ProfileClearControls(int32_t)
{
	M_StartMessage("Profiles", "Clear all control bindings?", M_ProfileClearControlsResponse, MM_YESNO);
}

void M_ProfileControlsConfirm(int32_t choice)
{
	// Choice 0 asks before saving. Other choices save changed bindings without a question and
	// leave.
	if (choice == 0 && ControlsChanged())
		M_StartMessage("Profiles",
			"You have unsaved changes to your controls.\nPlease confirm if you wish to save them.\n",
			M_ProfileControlSaveResponse, MM_YESNO);
	else
	{
		if (ControlsChanged())
			StoreControls();
		M_GoBack(0);
	}
	ReapplyPlayerOne();
}

void M_ClearCurrentControl()
{
	if (const int32_t control = CurrentControl())
		std::fill(std::begin(optionsmenu.tempcontrols[control]), std::end(optionsmenu.tempcontrols[control]), 0);
}

void M_HandleProfileControls()
{
	M_OptionsTick();
	optionsmenu.input_x_offset = HalfWay(optionsmenu.input_x_offset, optionsmenu.focus_x);
	optionsmenu.input_y_offset = HalfWay(optionsmenu.input_y_offset, optionsmenu.focus_y);
	// Snaps to the target within one pixel. From 69 to 208 the steps run 138, 173, 190 and so on
	// to 207, where halving alone would stall.
	if (std::abs(optionsmenu.focus_x - optionsmenu.input_x_offset) <= 1 &&
		std::abs(optionsmenu.focus_y - optionsmenu.input_y_offset) <= 1)
	{
		optionsmenu.input_x_offset = optionsmenu.focus_x;
		optionsmenu.input_y_offset = optionsmenu.focus_y;
	}
	// Keeps three rows above the cursor where it can. With 30 rows, row 10 gives 7, and the last
	// row gives 25 rather than 26.
	optionsmenu.controls_scroll = static_cast<int16_t>(
		std::clamp<int32_t>(itemOn - 3, 0, std::max(0, OPTIONS_ProfileControlsDef.itemcount - 5)));
	if (optionsmenu.bind_timer > 0)
	{
		optionsmenu.bind_timer--;
		return;
	}
	// A negative timer means inputs are being held for a binding, so neither the hold count nor
	// the bin may move.
	if (optionsmenu.bind_timer)
		return;
	if (!CurrentControl())
		return;
	// Holding right can start the count only while the bin is idle, but a count already begun goes
	// on.
	if (menucmd[0].horizontal > 0 && (optionsmenu.bind_hold || !optionsmenu.bin_timer))
	{
		optionsmenu.bind_hold++;
		return;
	}
	optionsmenu.bind_hold = 0;
	if (!optionsmenu.bin_timer)
		return;
	// A count that runs down to 1 clears the binding. The 106 set by the C button stops at 101
	// instead, after six passes, because that press has already cleared it.
	const uint8_t was = optionsmenu.bin_timer--;
	if (was == 1)
		M_ClearCurrentControl();
	else if (was == 101)
		optionsmenu.bin_timer = 0;
}

bool M_ProfileControlsInputs(int32_t)
{
	// The order matters: a try-out or a binding must see the inputs first, or the button being
	// tested or bound would also clear a row or leave the screen.
	if (optionsmenu.try_timer)
	{
		TryButtons();
		return true;
	}
	if (optionsmenu.bind_timer)
		return true;
	if (M_MenuExtraPressed(0))
	{
		if (CurrentControl())
		{
			M_ClearCurrentControl();
			S_StartSound(nullptr, kMonch);
		}
		optionsmenu.bind_hold = 0;
		optionsmenu.bin_timer = kBinCleared;
		M_SetMenuDelay(0);
		return true;
	}
	if (M_MenuBackPressed(0))
	{
		if (ControlsChanged())
			M_StartMessage("Profiles",
				"You have unsaved changes to your controls.\nPlease confirm if you wish to save them.\n",
				M_ProfileControlSaveResponse, MM_YESNO);
		else
			M_GoBack(0);
		ReapplyPlayerOne();
		M_SetMenuDelay(0);
		return true;
	}
	if (menucmd[0].vertical)
	{
		// Clears before the cursor moves, while the row under it is still the one the bin was
		// started on.
		if (optionsmenu.bin_timer)
			M_ClearCurrentControl();
		optionsmenu.bind_hold = 0;
		optionsmenu.bin_timer = 0;
	}
	return false;
}
