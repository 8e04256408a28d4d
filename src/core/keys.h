// Key codes of input events, shared by the platform layer, the console and the
// game's controls: printable keys by their lower-case ASCII code, other
// keyboard keys from 157 to 255, gamepad buttons, mouse buttons and wheel.
#pragma once

enum key_input_e
{
	KEY_NULL = 0,
	KEY_BACKSPACE = 8,
	KEY_TAB = 9,
	KEY_ENTER = 13,
	KEY_ESCAPE = 27,
	KEY_SPACE = 32,
	KEY_MINUS = 45,
	KEY_EQUALS = 61,
	KEY_CONSOLE = 96, // the grave key, named "TILDE"

	KEY_LCTRL = 157,
	KEY_RCTRL = 158,
	KEY_LSHIFT = 182,
	KEY_RSHIFT = 183,
	KEY_LALT = 184,
	KEY_RALT = 185,
	KEY_CAPSLOCK = 186,
	KEY_F1 = 187, // F1 to F10 are 187 to 196
	KEY_F10 = 196,
	KEY_NUMLOCK = 197,
	KEY_SCROLLLOCK = 198,
	KEY_KEYPAD7 = 199,
	KEY_KEYPAD8 = 200,
	KEY_KEYPAD9 = 201,
	KEY_MINUSPAD = 202,
	KEY_KEYPAD4 = 203,
	KEY_KEYPAD5 = 204,
	KEY_KEYPAD6 = 205,
	KEY_PLUSPAD = 206,
	KEY_KEYPAD1 = 207,
	KEY_KEYPAD2 = 208,
	KEY_KEYPAD3 = 209,
	KEY_KEYPAD0 = 210,
	KEY_KPADDEL = 211,
	KEY_F11 = 215,
	KEY_F12 = 216,
	KEY_LEFTWIN = 219,
	KEY_RIGHTWIN = 220,
	KEY_MENU = 221,
	KEY_KPADSLASH = 228,
	KEY_HOME = 229,
	KEY_UPARROW = 230,
	KEY_PGUP = 231,
	KEY_LEFTARROW = 233,
	KEY_RIGHTARROW = 235,
	KEY_END = 237,
	KEY_DOWNARROW = 238,
	KEY_PGDN = 239,
	KEY_INS = 240,
	KEY_DEL = 241,
	KEY_PAUSE = 255,

	KEY_JOY1 = 256, // gamepad button n is KEY_JOY1 + n, n = 0..20
	NUM_GAMEPAD_BUTTONS = 21,
	KEY_AXIS1 = 277,     // stick directions and triggers, 277 to 286
	KEY_MOUSE1 = 287,    // MOUSE1 to MOUSE8 are 287 to 294
	KEY_MOUSEMOVE = 295, // mouse up, down, left, right: 295 to 298
	KEY_MOUSEWHEELUP = 299,
	KEY_MOUSEWHEELDOWN = 300,

	NUMINPUTS = 301,
};
