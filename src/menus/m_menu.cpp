#include "menus/m_menu.h"

#include <algorithm>
#include <iterator>

#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "core/inputevent.h"
#include "game/g_game.h"
#include "world/p_mapheader.h"

// Stand-in (menus): no menu opens, and the video options stay as they are; the real menu system opens and closes menus
// and refreshes the video options it shows.
bool menuactive = false;

void M_RefreshAdvancedVideoOptions() {}

void M_ResetMenus()
{
	menuactive = false;
	std::fill(std::begin(menucmd), std::end(menucmd), menucmd_t{});
}

std::mutex k_menu_mutex;

// Stand-in (menus): takes nothing and notes the call; the real responder steers the open menu and opens it on its keys.
bool M_Responder(inputevent_t *ev)
{
	CallTrace_Note("M_Responder", "%d %d", ev->type, ev->data1);
	return false;
}

// Stand-in (menus): notes the call; the real drawer draws the open menu.
void M_Drawer()
{
	CallTrace_Note("M_Drawer");
}

// Stand-in (menus): notes the call; the real ticker runs the menus' animations.
void M_Ticker()
{
	CallTrace_Note("M_Ticker");
}

// Stand-in (menus): notes the call; the real one reads the player's menu buttons.
void M_UpdateMenuCMD(int32_t player, bool)
{
	CallTrace_Note("M_UpdateMenuCMD", "%d", player);
}

// Stand-in (menus): notes the call; the real one opens the main menu.
void M_StartControlPanel()
{
	CallTrace_Note("M_StartControlPanel");
}

// Stand-in (menus): notes the call; the real one closes every menu.
void M_ClearMenus(bool)
{
	CallTrace_Note("M_ClearMenus");
}

// Stand-in (menus): notes the call; the real one ends a time-attack or SPB-attack run and returns to its menu.
void M_EndModeAttackRun()
{
	CallTrace_Note("M_EndModeAttackRun");
}

// Stand-in (menus): notes the call; the playback menu brings the real one.
void M_SetPlaybackMenuPointer()
{
	CallTrace_Note("M_SetPlaybackMenuPointer");
}

// Stand-in (menus): prints the message under its title; the real one opens a message box.
void M_StartMessage(const char *header, const char *text)
{
	CallTrace_Note("M_StartMessage", "%s: %s", header, text);
}

// Stand-in (menus): notes the call; the real one opens the hidden warp menu with its tune.
void M_WrongWarp(int32_t)
{
	CallTrace_Note("M_WrongWarp");
}

// Stand-in (menus): notes the call; the real one swaps the first-run dialogue.
void M_GonerGDQ(bool opinion)
{
	CallTrace_Note("M_GonerGDQ", "%d", opinion);
}

// Stand-in (menus): answers the first shown map of the level types, in the cup's level slots or over all maps; the real
// one builds the level list (locks, visits, time-attack and Grand Prix filters) and answers its first entry.
uint16_t M_GetFirstLevelInList(uint32_t tol, const cupheader_t *cup)
{
	const auto shown = [tol](uint16_t map) {
		const mapheader_t *header = map < nummapheaders ? mapheaderinfo[map] : nullptr;
		return header && header->maplump != -1 && (header->typeoflevel & tol) && !(header->menuflags & LF2_HIDEINMENU);
	};
	if (cup)
	{
		for (uint16_t map : cup->cachedlevels)
			if (shown(map))
				return map;
		return NEXTMAP_INVALID;
	}
	for (int32_t map = 0; map < nummapheaders; map++)
		if (shown(static_cast<uint16_t>(map)))
			return static_cast<uint16_t>(map);
	return NEXTMAP_INVALID;
}

// Stand-in (menus): until menus take text nothing is typed; the real one feeds the open text field.
bool M_MenuTypingInput(int32_t key)
{
	CallTrace_Note("M_MenuTypingInput", "%d", key);
	return false;
}

// Stand-in (menus): notes the call; the real one switches the on-screen keyboard's look.
void M_SwitchVirtualKeyboard(bool gamepad)
{
	CallTrace_Note("M_SwitchVirtualKeyboard", "%d", gamepad ? 1 : 0);
}

// Stand-in (menus): takes its number; the real one reads the colour setting through the colour names.
uint16_t M_GetCvPlayerColor(int32_t player)
{
	return player >= 0 && player < 4 ? static_cast<uint16_t>(cv_playercolor[player].value) : 0;
}

// Stand-in (menus): nothing is pressed; the real one reads the menu command's fresh presses.
bool M_MenuButtonPressed(int32_t, int32_t)
{
	return false;
}

menucmd_t menucmd[MENUCMD_PLAYERS];

bool M_MenuConfirmPressed(int32_t player)
{
	if (player < 0 || player >= MENUCMD_PLAYERS)
		return false;
	const menucmd_t &cmd = menucmd[player];
	return (cmd.buttons & MBT_A) && !(cmd.buttonsheld & MBT_A);
}

// Stand-in (menus): notes the call; the real one registers the menus' commands and builds the menu tree.
void M_Init()
{
	CallTrace_Note("M_Init");
}
