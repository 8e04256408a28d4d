// Chat-service presence.
#include "net/discord.h"

#include "console/cvar_table.h"

namespace
{
// Stand-in: the real one sends the current game's presence to the chat service.
void DRPC_UpdatePresence() {}
} // namespace

void DRPC_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_discordasks, DRPC_UpdatePresence);
	CV_SetChangeHandler(cv_discordrp, DRPC_UpdatePresence);
}
