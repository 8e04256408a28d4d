#include "d_main.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "command.h"
#include "d_startup_settings.h"
#include "i_system.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_joinedips.h"

char yrvohome[256] = ".";
bool dedicated = false;

// Stand-in: the real start-up reads the command line and response files, finds
// the home and data folders and starts every subsystem in order. This sets the
// home folder, starts the console language with the built-in settings, loads
// the configuration and runs the "+" commands of the command line.
void D_YRVOMain()
{
	dedicated = M_CheckParm("-dedicated") != 0;
	M_InitJoinedIPArray();
	const char *base = M_CheckParm("-home") && M_IsNextParm() ? M_GetNextParm() : std::getenv("HOME");
	if (base && std::snprintf(yrvohome, sizeof yrvohome, "%s/quelvarine", base) < static_cast<int>(sizeof yrvohome))
		mkdir(yrvohome, 0755);
	M_SetDefaultConfigFile();
	M_LoadJoinedIPs();
	COM_Init();
	D_RegisterBuiltinSettings();
	M_FirstLoadConfig();
	for (int i = 1; i < myargc; i++)
	{
		if (myargv[i][0] != '+')
			continue;
		std::string line = myargv[i] + 1;
		for (; i + 1 < myargc && myargv[i + 1][0] != '+' && myargv[i + 1][0] != '-'; i++)
			line += std::string(" \"") + myargv[i + 1] + "\"";
		COM_BufAddText((line + "\n").c_str());
	}
	COM_BufExecute();
}

// Stand-in: the real main loop counts due tics, runs them and draws frames.
void D_YRVOLoop()
{
	I_Quit();
}
