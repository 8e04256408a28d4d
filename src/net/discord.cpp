// Chat-service presence.
#include "net/discord.h"

#include "core/calltrace.h"

#include "console/cvar_table.h"

// Stand-in (master server): does nothing; the real one sends the current game's presence to the chat service.
void DRPC_UpdatePresence() {}

void DRPC_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_discordasks, DRPC_UpdatePresence);
	CV_SetChangeHandler(cv_discordrp, DRPC_UpdatePresence);
}

// Stand-in (master server): notes the call; the real one answers the chat service.
void Discord_RunCallbacks()
{
	CallTrace_Note("Discord_RunCallbacks");
}

// Stand-in (master server): notes the call; the real one connects to the chat service and shows the game there.
void DRPC_Init()
{
	CallTrace_Note("DRPC_Init");
}
