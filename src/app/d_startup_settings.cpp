#include "app/d_startup_settings.h"

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/cvars.h"
#include "game/d_main.h"
#include "hardware/hw_main.h"
#include "media/m_screenshot.h"
#include "net/d_netcmd.h"
#include "render/r_main.h"
#include "sdl/i_services.h"

void D_RegisterStartupSettings()
{
	D_RegisterServerCommands();
	D_RegisterClientCommands();
	M_RegisterMediaCommands();
	R_RegisterEngineStuff();
	S_RegisterSoundStuff();
	I_RegisterSysCommands();
}

// Start-up registers the first lists with the modules that start before
// this step (clock, graphics driver, legacy renderer, screen, console); a
// dedicated server has neither a graphics driver nor a console of its own.
// Each registration happens once, so the network numbers come out as there.
void D_RegisterBuiltinSettings()
{
	COM_Init();
	CV_RegisterList(cvlist_timer);
	if (!dedicated)
		CV_RegisterList(cvlist_graphics_driver);
	HWR_AddCommands();
	CV_RegisterList(cvlist_screen);
	if (!dedicated)
		CV_RegisterList(cvlist_console);
	D_RegisterStartupSettings();
}
