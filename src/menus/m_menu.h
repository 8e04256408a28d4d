// Menus shown over the title screen and the game.
#pragma once

// True while a menu is open.
extern bool menuactive;

// Rebuilds the advanced video options after a mode or renderer change.
void M_RefreshAdvancedVideoOptions();

// Hands the menus' settings their change handlers (before they register).
void M_InstallCvarHandlers();
