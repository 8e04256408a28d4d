#include "menus/m_menu.h"

#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "core/inputevent.h"
#include "game/g_game.h"
#include "world/p_mapheader.h"

// Stand-in: the real menu system opens and closes menus and refreshes the
// video options it shows.
bool menuactive = false;

void M_RefreshAdvancedVideoOptions() {}

void M_ResetMenus()
{
	menuactive = false;
}

std::mutex k_menu_mutex;

// Stand-in: the real responder steers the open menu and opens it on its keys;
// this one takes nothing and notes the call.
bool M_Responder(inputevent_t *ev)
{
	CallTrace_Note("M_Responder", "%d %d", ev->type, ev->data1);
	return false;
}

// Stand-in: the real drawer draws the open menu; this one only notes the call.
void M_Drawer()
{
	CallTrace_Note("M_Drawer");
}

// Stand-in: the real ticker runs the menus' animations; this one only notes the call.
void M_Ticker()
{
	CallTrace_Note("M_Ticker");
}

// Stand-in: the real one reads the player's menu buttons; this one only notes the call.
void M_UpdateMenuCMD(int32_t player, bool)
{
	CallTrace_Note("M_UpdateMenuCMD", "%d", player);
}

// Stand-in: the real one opens the main menu; this one only notes the call.
void M_StartControlPanel()
{
	CallTrace_Note("M_StartControlPanel");
}

// Stand-in: the real one closes every menu; this one only notes the call.
void M_ClearMenus(bool)
{
	CallTrace_Note("M_ClearMenus");
}

// Stand-in: the real one ends a time-attack or SPB-attack run and returns to its menu; this one only notes the
// call.
void M_EndModeAttackRun()
{
	CallTrace_Note("M_EndModeAttackRun");
}

// Stand-in: the playback menu does not exist yet; this one only notes the call.
void M_SetPlaybackMenuPointer()
{
	CallTrace_Note("M_SetPlaybackMenuPointer");
}

// Stand-in: the real one opens a message box; this one prints the message under its title.
void M_StartMessage(const char *header, const char *text)
{
	CallTrace_Note("M_StartMessage", "%s: %s", header, text);
}

// Stand-in: the real one opens the hidden warp menu with its tune; this one only notes the call.
void M_WrongWarp(int32_t)
{
	CallTrace_Note("M_WrongWarp");
}

// Stand-in: the real one swaps the first-run dialogue; this one only notes the call.
void M_GonerGDQ(bool opinion)
{
	CallTrace_Note("M_GonerGDQ", "%d", opinion);
}

// Stand-in: the real one builds the level list (locks, visits, time-attack and
// Grand Prix filters) and answers its first entry; this one answers the first
// shown map of the level types, in the cup's level slots or over all maps.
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

// Stand-in: the real one feeds the open text field; until menus take text nothing is typed.
bool M_MenuTypingInput(int32_t key)
{
	CallTrace_Note("M_MenuTypingInput", "%d", key);
	return false;
}

// Stand-in: the real one switches the on-screen keyboard's look; this one only notes the call.
void M_SwitchVirtualKeyboard(bool gamepad)
{
	CallTrace_Note("M_SwitchVirtualKeyboard", "%d", gamepad ? 1 : 0);
}

// Stand-in: the real one reads the colour setting through the colour names; this one takes its number.
uint16_t M_GetCvPlayerColor(int32_t player)
{
	return player >= 0 && player < 4 ? static_cast<uint16_t>(cv_playercolor[player].value) : 0;
}

// Stand-in: the real one reads the menu command's fresh presses; until it exists nothing is pressed.
bool M_MenuButtonPressed(int32_t, int32_t)
{
	return false;
}

namespace
{
bool confirmpressed = false;
}

// Stand-in: the real one reads the menu command's fresh confirm presses; this one answers what the tests set.
bool M_MenuConfirmPressed(int32_t)
{
	CallTrace_Note("M_MenuConfirmPressed");
	return confirmpressed;
}

void M_SetConfirmPressedStandIn(bool pressed)
{
	confirmpressed = pressed;
}

// Stand-in: the real one registers the menus' commands and builds the menu tree; this one only notes the call.
void M_Init()
{
	CallTrace_Note("M_Init");
}
