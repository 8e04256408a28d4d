// Menus shown over the title screen and the game.
#pragma once

#include <cstdint>

// True while a menu is open.
extern bool menuactive;

// Closes the menus at once (a new session starts with none open).
void M_ResetMenus();

// Rebuilds the advanced video options after a mode or renderer change.
void M_RefreshAdvancedVideoOptions();

// Hands the menus' settings their change handlers (before they register).
void M_InstallCvarHandlers();

#include <mutex>
struct inputevent_t;
// Held around the menu's responder, ticker and drawer: worker threads open message boxes.
extern std::mutex k_menu_mutex;
// Takes an event for the open menu (or one that opens it); true when taken.
bool M_Responder(inputevent_t *ev);
// Draws the open menu.
void M_Drawer();
// Advances the menus by one clock tic.
void M_Ticker();
// Builds the menu command of local player 0 to 3 from its controls.
void M_UpdateMenuCMD(int32_t player, bool bailrepeat);
// Opens the main menu (pausing a local game).
void M_StartControlPanel();
// Closes every menu.
void M_ClearMenus(bool callexitmenufunc);
// Ends the running time-attack or SPB-attack run.
void M_EndModeAttackRun();
// Shows a message box with its title.
void M_StartMessage(const char *header, const char *text);
// Opens the hidden warp menu (the argument is ignored).
void M_WrongWarp(int32_t);
// On the first-run screen, once: the short speedrun-event dialogue (two variants).
void M_GonerGDQ(bool opinion);
// Tells the playback menu that a replay given by name runs.
void M_SetPlaybackMenuPointer();
struct cupheader_t;
// The first map the level list shows for the level types, in the cup or over all maps.
uint16_t M_GetFirstLevelInList(uint32_t tol, const cupheader_t *cup);
// Hands a pressed key to the menu's text entry; true when it took it.
bool M_MenuTypingInput(int32_t key);
// Switches the on-screen keyboard between its gamepad and keyboard looks.
void M_SwitchVirtualKeyboard(bool gamepad);
// The colour local player 0 to 3 has chosen in the settings.
uint16_t M_GetCvPlayerColor(int32_t player);
// True when the menu button of a control was newly pressed for local player 0 to 3 this tic.
bool M_MenuButtonPressed(int32_t player, int32_t control);
// Each local player's menu buttons of this tic and of the tic before, as
// M_UpdateMenuCMD samples them from the controls.
constexpr uint32_t MBT_A = 0x1; // confirm
struct menucmd_t
{
	uint32_t buttons;
	uint32_t buttonsheld; // the buttons of the tic before
};
constexpr int32_t MENUCMD_PLAYERS = 4;
extern menucmd_t menucmd[MENUCMD_PLAYERS];
// True when local player 0 to 3 newly pressed the confirm button (A) this tic.
bool M_MenuConfirmPressed(int32_t player);

// Starts the menus.
void M_Init();
