// Menus shown over the title screen and the game.
#pragma once

#include <cstdint>
#include <mutex>

#include "menus/k_menu.h"
#include "state/m_menustate.h"

// Closes the menus at once and puts the framework back as a fresh start leaves it.
void M_ResetMenus();

// Rebuilds the advanced video options after a mode or renderer change.
void M_RefreshAdvancedVideoOptions();

// Hands the menus' settings their change handlers (before they register).
void M_InstallCvarHandlers();

// Held around the menu's responder, ticker and drawer: worker threads open message boxes.
extern std::mutex k_menu_mutex;
// Ends the running time-attack or SPB-attack run.
void M_EndModeAttackRun();
// Opens the hidden warp menu (the argument is ignored).
void M_WrongWarp(int32_t);
// On the first-run screen, once: the short speedrun-event dialogue (two variants).
void M_GonerGDQ(bool opinion);
// Tells the playback menu that a replay given by name runs.
void M_SetPlaybackMenuPointer();
struct cupheader_t;
// The first map the level list shows for the level types, in the cup or over all maps.
uint16_t M_GetFirstLevelInList(uint32_t tol, const cupheader_t *cup);
// The colour local player 0 to 3 has chosen in the settings, or its character's own.
uint16_t M_GetCvPlayerColor(int32_t player);

// Starts the menus.
void M_Init();
