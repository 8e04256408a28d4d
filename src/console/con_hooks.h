// What the console asks of the modules above it: the scripts, the HUD, the
// resources, the characters and unlocks, the sound, and the game's controls
// and screen. Each module installs its answers at start-up
// (D_InstallHooks in app/); until then every answer is its default, which
// is what a console with no game around it does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct consvar_t;

// The unlockables that limit what console variables may be set to.
enum conunlock_t : int32_t
{
	CON_UNLOCK_HARDSPEED, // the fastest gear
	CON_UNLOCK_MASTER,    // the "Master" difficulty
	CON_UNLOCK_ENCORE,    // encore mode
};

// A name the game registers for itself.
enum congamename_t : int32_t
{
	CON_NAME_NONE,
	CON_NAME_COMMAND,
	CON_NAME_SETTING,
};

struct conhooks_t
{
	// Scripts. Runs a command a script registered; its name is COM_Argv(0). Default: nothing.
	void (*script_command)();
	// The flags a script gave its command (COM_ADMIN, COM_NOSHOWHELP ...). Default: 0.
	int32_t (*script_command_flags)(const char *name);
	// A variable took a new value. Default: nothing.
	void (*var_changed)(consvar_t *var);
	// The game's own names, known before any add-on loads, registered yet or not: its commands, and the settings
	// it declares outside the console's lists. Default: none.
	congamename_t (*game_name)(const char *name);

	// HUD centre messages ("cecho", "cechoflags", "cechoduration"). Defaults: nothing.
	void (*cecho)(const char *text);
	void (*cecho_flags)(int32_t flags);
	void (*cecho_duration)(int32_t seconds);

	// Looks for a file (of "exec") in the game's folders; when found, replaces
	// the name in path (size bytes) by its full path and returns true. Default: false.
	bool (*find_file)(char *path, size_t size);

	// Characters and colours. Defaults: no characters, colour 0 alone.
	int32_t (*skin_count)();
	int32_t (*skin_by_name)(const char *name); // -1 when none has the name
	bool (*skin_usable)(int32_t skin);         // -1 (no character) always is
	const char *(*skin_name)(int32_t skin);
	int32_t (*color_count)(); // colour 0 (none) included
	// True when the unlockable is unlocked. Default: false.
	bool (*unlocked)(conunlock_t unlockable);

	// Cheats turned on: the run is marked as cheated. Default: nothing.
	void (*cheats_on)();
	// Cheats turned off: every player's cheat states are cleared. Default: nothing.
	void (*cheats_off)();

	// The alert sound of a console line starting with character 3 or 4. Default: silence.
	void (*alert_sound)();

	// Key input. The first three default to false.
	bool (*chat_open)();       // another input line holds the keyboard
	bool (*menu_open)();       // bindings do not fire under a menu
	bool (*keys_locked)();     // time attack and marathon play: console keys are ignored
	int32_t (*screen_scale)(); // the screen's integer scale; default 1
	// Key bound to the first local player's console control; default the grave key.
	bool (*is_console_key)(int32_t key);
	// Key bound to any control of the first local player; default as is_console_key.
	bool (*is_control_key)(int32_t key);
	// The name of a key code as bindings show it, and back (0 for no key).
	const char *(*key_name)(int32_t key);
	int32_t (*key_number)(const char *name);
	// The character the same key types with Shift held (below 128); default: letters upper-cased.
	int32_t (*shifted)(int32_t character);

	// The control bindings in the configuration file. Writes their lines
	// (false on a write error; default writes none); sets the default
	// bindings before the first load; clears them to the defaults before
	// another file loads. Defaults: nothing.
	bool (*save_controls)(std::FILE *f);
	void (*default_controls)();
	void (*reset_controls)();

	// The screen in pixels; defaults 320 and 200.
	int32_t (*screen_width)();
	int32_t (*screen_height)();
	// The start-up loading bar: takes the system's events and shows the
	// frame drawn so far. Default: nothing.
	void (*present_loading_frame)();
	// The console closed: the mouse may be captured again. Default: nothing.
	void (*console_closed)();

	// Drawing the console. Whether graphics have started and whether a
	// renderer draws (none on a dedicated server); defaults false and false.
	bool (*graphics_started)();
	bool (*renderer_draws)();
	// The screen's 2D calls: a palette-colour fill, a font character, the
	// translucent background over the top lines, the background picture (the
	// named lump, else "MISSING") with its bottom edge at lines, and a text at
	// (x, y) in 16.16 base units in the HUD font. Defaults draw nothing.
	void (*draw_fill)(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c);
	void (*draw_character)(int32_t x, int32_t y, int32_t c, bool lowercase);
	void (*draw_fade_back)(int32_t lines);
	void (*draw_backpic)(const char *name, int32_t lines);
	void (*draw_string)(int32_t x, int32_t y, uint32_t flags, const char *text);
	// The height in pixels of the font's tallest character at scale 1 (0 when
	// it has none), which sets the distance between text lines. Default 8.
	int32_t (*character_height)();
	// Whether the game state shows the newest lines over the game view. Default false.
	bool (*shows_hud_lines)();
	// The top row of the game view; default 0.
	int32_t (*view_top)();
	// Tics since the last frame, 16.16; default one tic.
	int32_t (*frame_tics)();
};

extern conhooks_t con_hooks;
