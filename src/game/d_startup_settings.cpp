#include "game/d_startup_settings.h"

#include "console/command.h"
#include "console/cvars.h"
#include "game/g_input.h"
#include "console/m_config.h"
#include "game/d_main.h"

// Stand-in: the real start-up registers each list from the module that owns it
// (clock, graphics driver, legacy renderer, screen, console, server and client
// commands); this registers them in that same order, so that the network
// numbers come out as they will. A dedicated server has neither a graphics
// driver nor a console of its own: those two lists (which hold no network
// variables) stay unregistered there.
void D_RegisterBuiltinSettings()
{
	static bool registered = false;
	if (registered)
		return;
	registered = true;
	COM_Init();
	CV_RegisterList(cvlist_timer);
	if (!dedicated)
		CV_RegisterList(cvlist_graphics_driver);
	CV_RegisterList(cvlist_opengl);
	CV_RegisterList(cvlist_screen);
	if (!dedicated)
		CV_RegisterList(cvlist_console);

	COM_AddCommand("saveconfig", Command_SaveConfig_f);
	COM_AddCommand("loadconfig", Command_LoadConfig_f);
	COM_AddCommand("changeconfig", Command_ChangeConfig_f);
	CV_RegisterList(cvlist_server);

	G_RegisterControlCommands();
	CV_RegisterList(cvlist_player);
}
