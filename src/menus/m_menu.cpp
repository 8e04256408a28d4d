#include "menus/m_menu.h"

#include "core/calltrace.h"
#include "core/inputevent.h"

// Stand-in: the real menu system opens and closes menus and refreshes the
// video options it shows.
bool menuactive = false;

void M_RefreshAdvancedVideoOptions() {}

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
