// Per-player menu commands: each local player's controls sampled once a tic,
// with the previous tic kept for fresh presses and a repeat delay for held ones.
#include <algorithm>
#include <tuple>

#include "core/keys.h"
#include "game/g_input.h"
#include "menus/k_menu.h"
#include "menus/k_menu_screens.h"

// Turns raw input state into one record per local player, which the query functions then read
// without going back to the devices. M_UpdateMenuCMD moves the last sample into the prev fields
// and buttonsheld before taking a new one, so a second call within a tic would make fresh presses
// look held. M_SetMenuDelay keeps the repeat wait in the same record. Player numbers outside the
// array read as nothing pressed.
menuplayercmd_t menucmd[MENUCMD_PLAYERS];

void M_ResetMenuCommands()
{
	std::fill(std::begin(menucmd), std::end(menucmd), menuplayercmd_t{});
}

namespace
{
bool ValidPlayer(int32_t player)
{
	return player >= 0 && player < MENUCMD_PLAYERS;
}

struct ButtonControl
{
	int32_t control;
	uint32_t button;
};
constexpr ButtonControl kButtons[] = {
	{gc_a, MENUBTN_A},
	{gc_b, MENUBTN_B},
	{gc_c, MENUBTN_C},
	{gc_x, MENUBTN_X},
	{gc_y, MENUBTN_Y},
	{gc_z, MENUBTN_Z},
	{gc_l, MENUBTN_L},
	{gc_r, MENUBTN_R},
	{gc_start, MENUBTN_START},
};
constexpr ButtonControl kCaptureButtons[] = {
	{gc_screenshot, MENUBTN_SCREENSHOT},
	{gc_startmovie, MENUBTN_STARTMOVIE},
	{gc_startlossless, MENUBTN_STARTLOSSLESS},
};
} // namespace

void M_UpdateMenuCMD(int32_t player, bool allowescape)
{
	if (!ValidPlayer(player))
		return;
	const uint8_t menuplayers = setup_numplayers ? setup_numplayers : 1;
	const auto down = [player, menuplayers](
						  int32_t control) { return G_PlayerInputDown(player, control, menuplayers); };
	menuplayercmd_t &cmd = menucmd[player];
	cmd.prevvertical = cmd.vertical;
	cmd.prevhorizontal = cmd.horizontal;
	cmd.vertical = cmd.horizontal = 0;
	cmd.buttonsheld = cmd.buttons;
	cmd.buttons = 0;

	// Taking a picture or a movie hides every other input of the tic.
	for (const ButtonControl &b : kCaptureButtons)
		if (down(b.control))
			cmd.buttons |= b.button;
	// The return also leaves delay and delaycount as they were, so a capture does not disturb the
	// key repeat.
	if (cmd.buttons)
		return;

	bool anydirection = false;
	for (const auto &[control, axis, step] :
		{std::tuple{gc_up, &cmd.vertical, -1}, std::tuple{gc_down, &cmd.vertical, 1},
			std::tuple{gc_left, &cmd.horizontal, -1}, std::tuple{gc_right, &cmd.horizontal, 1}})
		if (down(control))
		{
			*axis = static_cast<int8_t>(*axis + step);
			// Left and right together cancel to 0 on the axis, yet still count as input here and
			// keep the repeat series going.
			anydirection = true;
		}
	for (const ButtonControl &b : kButtons)
		if (down(b.control))
			cmd.buttons |= b.button;
	if (player == 0 && allowescape)
		if (const int32_t *keys = G_GetDeviceGameKeyDownArray(0); keys && keys[KEY_ESCAPE])
			cmd.buttons |= MENUBTN_B;

	if (!anydirection && !cmd.buttons)
	{
		// With nothing down, a remaining wait is cut to 2 at most and the next repeat series
		// starts from its longest delay.
		cmd.delay = std::min<int16_t>(cmd.delay, 2);
		cmd.delaycount = 0;
	}
}

void M_SetMenuDelay(int32_t player)
{
	if (!ValidPlayer(player))
		return;
	menuplayercmd_t &cmd = menucmd[player];
	if (++cmd.delaycount == 0)
		cmd.delaycount = 1;
	// Repeated calls while input stays down shorten the wait: counts 1 to 5 give 6, 5, 4, 3 and 2,
	// and higher counts give 2.
	const int32_t delay = 7 - static_cast<int32_t>(cmd.delaycount);
	cmd.delay = static_cast<int16_t>(cmd.delaycount <= 6 && delay >= 2 ? delay : 2);
}

bool M_MenuButtonPressed(int32_t player, uint32_t mask)
{
	// One bit of the mask that was already down last tic blocks the whole mask, so alternatives
	// need a call apiece.
	return ValidPlayer(player) && (menucmd[player].buttons & mask) && !(menucmd[player].buttonsheld & mask);
}

bool M_MenuButtonHeld(int32_t player, uint32_t mask)
{
	return ValidPlayer(player) && (menucmd[player].buttons & mask);
}

bool M_MenuConfirmPressed(int32_t player)
{
	return M_MenuButtonPressed(player, MENUBTN_A);
}

bool M_MenuConfirmHeld(int32_t player)
{
	return M_MenuButtonHeld(player, MENUBTN_A);
}

bool M_MenuBackPressed(int32_t player)
{
	// Tested apart so that a new X still counts while B is held.
	return M_MenuButtonPressed(player, MENUBTN_B) || M_MenuButtonPressed(player, MENUBTN_X);
}

bool M_MenuBackHeld(int32_t player)
{
	return M_MenuButtonHeld(player, MENUBTN_B | MENUBTN_X);
}

bool M_MenuExtraPressed(int32_t player)
{
	return M_MenuButtonPressed(player, MENUBTN_C);
}

bool M_MenuExtraHeld(int32_t player)
{
	return M_MenuButtonHeld(player, MENUBTN_C);
}
