#include "d_main.h"

#include <string>

#include "command.h"
#include "i_system.h"
#include "m_argv.h"

bool dedicated = false;

// Stand-in: the real start-up reads the command line and response files, finds
// the home and data folders and starts every subsystem in order. This starts
// the console language and runs the "+" commands of the command line.
void D_YRVOMain()
{
	dedicated = M_CheckParm("-dedicated") != 0;
	COM_Init();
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

char yrvohome[256] = ".";
char yrvopath[256] = ".";
