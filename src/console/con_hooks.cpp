/*
 * Gives the console a working answer for each hook before the game installs its own. The defaults
 * describe a 320x200 screen on which nothing is drawn, and graphics_started answers false, so
 * CON_Drawer returns at once.
 */
#include "console/con_hooks.h"

#include <cstdio>

#include "core/keys.h"

namespace
{
// Names a key by its code, as in "KEY97". The text sits in one static buffer that the next call
// overwrites, so use or copy it before asking for another name.
const char *key_number_text(int32_t key)
{
	static char text[16];
	std::snprintf(text, sizeof text, "KEY%d", key);
	return text;
}
} // namespace

// Callers use these pointers without a null test, so a new member of conhooks_t needs a default
// here. Designated initialisers must keep the order of the struct's members.
conhooks_t con_hooks = {
	.script_command = [] {},
	.script_command_flags = [](const char *) { return int32_t{0}; },
	.var_changed = [](consvar_t *) {},
	.game_name = [](const char *) { return CON_NAME_NONE; },
	.cecho = [](const char *) {},
	.cecho_flags = [](int32_t) {},
	.cecho_duration = [](int32_t) {},
	.find_file = [](char *, size_t) { return false; },
	.skin_count = [] { return int32_t{0}; },
	.skin_by_name = [](const char *) { return int32_t{-1}; },
	.skin_usable = [](int32_t skin) { return skin == -1; },
	.skin_name = [](int32_t) { return "None"; },
	.color_count = [] { return int32_t{1}; },
	.unlocked = [](conunlock_t) { return false; },
	.cheats_on = [] {},
	.cheats_off = [] {},
	.alert_sound = [] {},
	.chat_open = [] { return false; },
	.menu_open = [] { return false; },
	.keys_locked = [] { return false; },
	.screen_scale = [] { return int32_t{1}; },
	.is_console_key = [](int32_t key) { return key == KEY_CONSOLE; },
	.is_control_key = [](int32_t key) { return key == KEY_CONSOLE; },
	.key_name = key_number_text,
	.key_number = [](const char *) { return int32_t{0}; },
	.shifted = [](int32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; },
	.save_controls = [](std::FILE *) { return true; },
	.default_controls = [] {},
	.reset_controls = [] {},
	.screen_width = [] { return int32_t{320}; },
	.screen_height = [] { return int32_t{200}; },
	.present_loading_frame = [] {},
	.console_closed = [] {},
	.graphics_started = [] { return false; },
	.renderer_draws = [] { return false; },
	.draw_fill = [](int32_t, int32_t, int32_t, int32_t, int32_t) {},
	.draw_character = [](int32_t, int32_t, int32_t, bool) {},
	.draw_fade_back = [](int32_t) {},
	.draw_backpic = [](const char *, int32_t) {},
	.draw_string = [](int32_t, int32_t, uint32_t, const char *) {},
	.character_height = [] { return int32_t{8}; },
	.shows_hud_lines = [] { return false; },
	.view_top = [] { return int32_t{0}; },
	.frame_tics = [] { return int32_t{1} << 16; },
};
