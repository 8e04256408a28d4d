#include "net/d_netcmd.h"

#include "console/command.h"
#include "sdl/i_system.h"

static void Command_Quit_f()
{
	I_Quit();
}

// Stand-in: the real registration adds every client command and the player
// variable list; only "quit" exists so far.
void D_RegisterClientCommands()
{
	COM_AddCommand("quit", Command_Quit_f);
}
