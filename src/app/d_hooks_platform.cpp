// What the foundation and the platform layer ask of the console and of the
// game above them.
#include "app/d_hooks.h"

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "console/m_argv.h"
#include "core/console_hooks.h"

void D_InstallPlatformHooks()
{
	core_console_hooks = {.print = CONS_Printf,
		.alert = CONS_Alert,
		.debug = CONS_Debug,
		.debug_categories = &cht_debug,
		.add_debug_command = COM_AddDebugCommand,
		.command_parm = COM_CheckParm,
		.command_argv = COM_Argv,
		.program_parm = [](const char *option) { return M_CheckParm(option) != 0; },
		.register_timer_settings = [] { CV_RegisterList(cvlist_timer); },
		.time_scale = [] { return cv_timescale.value; },
		.sleep_step = [] { return cv_sleep.value; }};
}
