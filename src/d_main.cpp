#include "d_main.h"

#include "i_system.h"

// Stand-in: the real start-up reads the command line and response files, finds
// the home and data folders and starts every subsystem in order.
void D_YRVOMain() {}

// Stand-in: the real main loop counts due tics, runs them and draws frames.
void D_YRVOLoop()
{
	I_Quit();
}

char yrvohome[256] = ".";
char yrvopath[256] = ".";
