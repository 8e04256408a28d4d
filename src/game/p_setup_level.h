// The level start: from the current map number to a running level, in a fixed
// order that a network save's rebuild follows as well, and the reset of every
// level setting and counter.
#pragma once

#include <cstdint>

// What the level start asks of the map scripts, the game's scripts and the
// legacy OpenGL renderer above it, installed first thing (D_InstallHooks in app/).
struct levelstart_hooks_t
{
	void (*clear_legacy_textures)();        // the legacy renderer's textures freed, when it runs
	void (*load_map_scripts)(uint16_t map); // the map's ACS scripts, by map slot
	void (*forget_level_scripts)();         // the map and game scripts' hold on the old level dropped
	void (*free_legacy_subsectors)();       // the legacy renderer's extra subsectors of the old level
	void (*load_legacy_level)();            // the legacy renderer's tables for the new level
};
extern levelstart_hooks_t levelstart_hooks;

// Turns gamemap into a running level; false when the map data could not be
// loaded. A map without a lump, bad colour remaps and bad minimap bounds are fatal.
bool P_LoadLevel(bool fromnetsave, bool reloadinggamestate);
// The level unloaded and every level setting and counter as at start-up.
void P_ResetLevelState();
