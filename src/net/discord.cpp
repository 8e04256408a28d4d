// Chat-service presence.
#include "net/discord.h"

#include "core/calltrace.h"

#include "console/cvar_table.h"

// Stand-in: the real one sends the current game's presence to the chat service.
void DRPC_UpdatePresence() {}

void DRPC_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_discordasks, DRPC_UpdatePresence);
	CV_SetChangeHandler(cv_discordrp, DRPC_UpdatePresence);
}

// Stand-in: the real one answers the chat service; this one only notes the call.
void Discord_RunCallbacks()
{
	CallTrace_Note("Discord_RunCallbacks");
}

// Stand-in: the real one connects to the chat service and shows the game there; this one only notes the call.
void DRPC_Init()
{
	CallTrace_Note("DRPC_Init");
}
