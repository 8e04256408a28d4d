// Text entry: typed on a physical keyboard, or picked from an on-screen
// keyboard with the D-pad and buttons of player 1's device.
#include <algorithm>
#include <cstring>

#include "audio/s_sound.h"
#include "console/con_input.h"
#include "console/cvar_table.h"
#include "core/keys.h"
#include "core/platform_hooks.h"
#include "core/z_zone.h"
#include "menus/k_menu.h"
#include "menus/m_menu.h"

// One text entry runs at a time. cache is a heap buffer of cachelen + 1 bytes, allocated on
// opening and freed by EndTyping; active and closing mark the phases, and fade decides when input
// is accepted.
menutyping_t menutyping;

// clang-format off
const int16_t virtualKeyboard[VIRTUALKEYBOARD_ROWS][VIRTUALKEYBOARD_COLUMNS] = {
	{'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', KEY_BACKSPACE, 1},
	{'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '-', '='},
	{'a', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', '/', '[', ']'},
	{'z', 'x', 'c', 'v', 'b', 'n', 'm', ',', '.', '\\', ';', '\''},
	{KEY_RSHIFT, 1, 1, ' ', 1, 1, 1, 1, KEY_ENTER, 1, 1, 1},
};
// The value 1 marks a cell that belongs to the key on its left. Movement looks for it in
// virtualKeyboard alone, so both tables must have it in the same cells.
const int16_t shift_virtualKeyboard[VIRTUALKEYBOARD_ROWS][VIRTUALKEYBOARD_COLUMNS] = {
	{'!', '@', '#', '$', '%', '^', '&', '*', '(', ')', KEY_BACKSPACE, 1},
	{'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '_', '+'},
	{'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', '?', '{', '}'},
	{'Z', 'X', 'C', 'V', 'B', 'N', 'M', '<', '>', '|', ':', '"'},
	{KEY_RSHIFT, 1, 1, ' ', 1, 1, 1, 1, KEY_ENTER, 1, 1, 1},
};
// clang-format on

namespace
{
constexpr int32_t kTypeSound = 1361, kEraseSound = 1362, kMenuBeep = 413;
constexpr int32_t KEY_INSERT = 240, KEY_DELETE = 241;
// The levels at which fade settles: 9 for a physical keyboard, 18 for the on-screen one. Typing is
// accepted from 9 on, while the on-screen keys wait for exactly 18.
constexpr int8_t kTypingFade = 9, kKeyboardFade = 18;

void Sound(int32_t sfx)
{
	S_StartSound(nullptr, sfx);
}

std::size_t Length()
{
	return menutyping.cache ? std::strlen(menutyping.cache) : 0;
}

bool Printable(int32_t c)
{
	return c >= 32 && c <= 126;
}

void CopyToClipboard()
{
	if (platform_hooks.clipboard_copy)
		platform_hooks.clipboard_copy(menutyping.cache, Length());
}

void Copy()
{
	if (Length())
	{
		CopyToClipboard();
		Sound(kTypeSound);
	}
}

void Cut()
{
	if (!Length())
		return;
	CopyToClipboard();
	menutyping.cache[0] = '\0';
	Sound(kEraseSound);
}

// Appends the clipboard's printable characters up to the limit; a line break
// or any other control code never reaches the text.
void Paste()
{
	const char *clip = platform_hooks.clipboard_paste ? platform_hooks.clipboard_paste() : nullptr;
	std::size_t length = Length();
	if (!clip || !*clip || length >= menutyping.cachelen)
		return;
	// With a limit of 5 and "abc" present, pasting "1", a line break and "234" gives "abc12". The
	// terminator still fits, as the buffer has one byte beyond the limit.
	for (; *clip && length < menutyping.cachelen; clip++)
		if (Printable(static_cast<unsigned char>(*clip)))
			menutyping.cache[length++] = *clip;
	menutyping.cache[length] = '\0';
	Sound(kTypeSound);
}

// Control and shift chords of the physical keyboard; true when the key was one.
bool EditingChord(int32_t key, bool *used)
{
	// While Control is held the result is true for any key, but used is false for one that is no
	// chord. M_ChangeStringCvar then returns without typing the letter.
	if (platform_hooks.ctrl_down && platform_hooks.ctrl_down())
	{
		*used = true;
		if (key == 'C' || key == 'c' || key == KEY_INSERT)
			Copy();
		else if (key == 'X' || key == 'x')
			Cut();
		else if (key == 'V' || key == 'v')
			Paste();
		else
			*used = false;
		return true;
	}
	if (platform_hooks.shift_down && platform_hooks.shift_down() && (key == KEY_DELETE || key == KEY_INSERT))
	{
		*used = true;
		key == KEY_DELETE ? Cut() : Paste();
		return true;
	}
	return false;
}

// Hands the text to queryroutine but leaves cache allocated; M_MenuTypingInput frees it through
// EndTyping when the fade has run down.
void Finish()
{
	menutyping.closing = true;
	if (menutyping.queryroutine)
		menutyping.queryroutine(menutyping.cache);
	M_SetMenuDelay(0);
	Sound(kMenuBeep);
}

void EndTyping()
{
	menutyping.active = false;
	menutyping.closing = false;
	menutyping.fade = 0;
	if (menutyping.cache)
		Z_Free(menutyping.cache);
	menutyping.cache = nullptr;
}

const int16_t (*Layout())[VIRTUALKEYBOARD_COLUMNS]
{
	// Shift and caps lock cancel each other out, so the shifted table applies when exactly one is
	// on.
	return menutyping.shift != menutyping.capslock ? shift_virtualKeyboard : virtualKeyboard;
}

int32_t KeyStart(int32_t row, int32_t column)
{
	// The space bar covers columns 3 to 7 of the bottom row, so column 5 walks back to 3.
	while (column > 0 && virtualKeyboard[row][column] == 1)
		column--;
	return column;
}

// Extra and the shift key cycle off, shift, caps lock.
void CycleShift()
{
	if (menutyping.capslock)
		menutyping.capslock = false;
	else
	{
		menutyping.shift = !menutyping.shift;
		if (!menutyping.shift)
			menutyping.capslock = true;
	}
}

// One action of the on-screen keyboard; false when nothing was done.
bool KeyboardAction()
{
	const menuplayercmd_t &cmd = menucmd[0];
	int32_t x = menutyping.keyboardx, y = menutyping.keyboardy;
	if (cmd.vertical)
		y = (y + cmd.vertical + VIRTUALKEYBOARD_ROWS) % VIRTUALKEYBOARD_ROWS;
	else if (cmd.horizontal > 0)
	{
		// Moving right from the space bar at column 3 passes 4 to 7 and stops at Enter in column
		// 8. The loop ends because column 0 of each row holds a real key.
		do
			x = (x + 1) % VIRTUALKEYBOARD_COLUMNS;
		while (virtualKeyboard[y][x] == 1);
	}
	else if (cmd.horizontal < 0)
		x = (KeyStart(y, x) - 1 + VIRTUALKEYBOARD_COLUMNS) % VIRTUALKEYBOARD_COLUMNS;
	else if (M_MenuButtonPressed(0, MENUBTN_START))
		Finish();
	else if (M_MenuBackPressed(0))
		M_ChangeStringCvar(KEY_BACKSPACE);
	else if (M_MenuExtraPressed(0))
		CycleShift();
	else if (M_MenuConfirmPressed(0))
	{
		const int32_t start = KeyStart(y, x);
		const int16_t code = Layout()[y][start];
		if (virtualKeyboard[y][start] < 2)
			return false;
		if (code == KEY_ENTER)
			Finish();
		else if (code == KEY_RSHIFT)
			CycleShift();
		else
		{
			// Shift lasts for one character, while caps lock stays on.
			M_ChangeStringCvar(code);
			menutyping.shift = false;
		}
	}
	else
		return false;
	menutyping.keyboardx = static_cast<int8_t>(x);
	menutyping.keyboardy = static_cast<int8_t>(y);
	return true;
}
} // namespace

void M_OpenVirtualKeyboard(uint32_t cachelen, const char *(*queryroutine)(const char *), menudef_t *dummymenu)
{
	if (menutyping.cache)
		Z_Free(menutyping.cache);
	menutyping.active = true;
	menutyping.closing = false;
	menutyping.fade = 0;
	menutyping.queryroutine = queryroutine;
	menutyping.dummymenu = dummymenu;
	menutyping.cachelen = cachelen;
	menutyping.keyboardx = std::clamp<int8_t>(menutyping.keyboardx, 0, VIRTUALKEYBOARD_COLUMNS - 1);
	menutyping.keyboardy = std::clamp<int8_t>(menutyping.keyboardy, 0, VIRTUALKEYBOARD_ROWS - 1);
	menutyping.cache = static_cast<char *>(Z_Malloc(cachelen + 1, ZT_STATIC, nullptr));
	// Called with null, queryroutine supplies the present text; Finish calls it with the new one.
	// Text longer than cachelen is cut to fit.
	const char *current = queryroutine ? queryroutine(nullptr) : nullptr;
	std::size_t length = current ? std::min<std::size_t>(std::strlen(current), cachelen) : 0;
	std::memcpy(menutyping.cache, current ? current : "", length);
	menutyping.cache[length] = '\0';
	if (!dummymenu)
		return;
	if (menuactive)
		dummymenu->previous = currentMenu;
	else
	{
		M_StartControlPanel();
		dummymenu->previous = nullptr;
	}
	M_SetupNextMenu(dummymenu, true);
}

bool M_MenuTypingInput(int32_t key)
{
	// Codes from 1 to 255 select physical typing, unless the debug setting forces the on-screen
	// keyboard. Higher codes select the on-screen keyboard and are passed on with false. A key of
	// 0 or less leaves the mode alone and still advances the fade.
	if (key > 0)
	{
		menutyping.keyboardtyping = key < 256 && !cv_debugvirtualkeyboard.value;
		if (key >= 256)
			return false;
	}
	if (!menutyping.active)
		return false;
	if (menutyping.closing)
	{
		if (--menutyping.fade > 0)
			return true;
		menudef_t *const dummy = menutyping.dummymenu;
		EndTyping();
		// Goes back just when the dummy menu is still the one shown; otherwise it would leave some
		// other screen.
		if (dummy && menuactive && currentMenu == dummy)
			M_GoBack(0);
		return true;
	}
	const int8_t target = menutyping.keyboardtyping ? kTypingFade : kKeyboardFade;
	if (menutyping.fade < target)
		menutyping.fade++;
	else if (menutyping.fade > target)
		menutyping.fade--;
	if (menutyping.fade < kTypingFade)
		return true;
	if (key == KEY_ESCAPE || key == KEY_ENTER)
	{
		Finish();
		return true;
	}
	if (menutyping.keyboardtyping)
	{
		if (key > 0)
			M_ChangeStringCvar(key);
		return true;
	}
	if (menutyping.fade == kKeyboardFade && menucmd[0].delay == 0 && KeyboardAction())
	{
		M_SetMenuDelay(0);
		Sound(kMenuBeep);
	}
	return true;
}

void M_SwitchVirtualKeyboard(bool gamepad)
{
	menutyping.keyboardtyping = !(gamepad || cv_debugvirtualkeyboard.value);
}

bool M_ChangeStringCvar(int32_t key)
{
	if (!menutyping.cache)
		return false;
	// On-screen keys come already shifted from Layout(), so chords and CON_ShiftChar apply to
	// physical typing alone.
	if (menutyping.keyboardtyping)
	{
		bool used = false;
		if (EditingChord(key, &used))
			return used;
		key = CON_ShiftChar(key);
	}
	const std::size_t length = Length();
	// Delete clears the whole text and Backspace its last character. Both count as handled even
	// when the text is empty, as does a printable key at the limit.
	if (key == KEY_DELETE)
	{
		if (length)
		{
			menutyping.cache[0] = '\0';
			Sound(kEraseSound);
		}
		return true;
	}
	if (key == KEY_BACKSPACE)
	{
		if (length)
		{
			menutyping.cache[length - 1] = '\0';
			Sound(kEraseSound);
		}
		return true;
	}
	if (!Printable(key))
		return false;
	if (length < menutyping.cachelen)
	{
		menutyping.cache[length] = static_cast<char>(key);
		menutyping.cache[length + 1] = '\0';
		Sound(kTypeSound);
	}
	return true;
}

// Drops the text without calling queryroutine, unlike Finish.
void M_AbortVirtualKeyboard()
{
	if (menutyping.active || menutyping.cache)
		EndTyping();
}

void M_ResetTyping()
{
	// Has to come before the struct is cleared, which would lose the pointer to cache and leak the
	// buffer.
	M_AbortVirtualKeyboard();
	menutyping = {};
}
