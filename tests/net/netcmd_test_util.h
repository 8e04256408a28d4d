// The client commands are registered once per process: registering a name twice is fatal.
#pragma once

#include "net/d_netcmd.h"

inline void RegisterClientCommandsOnce()
{
	static const bool registered = (D_RegisterClientCommands(), true);
	(void)registered;
}
