// Change handlers of the connection settings.
#include "net/d_clisrv.h"

#include <algorithm>

#include "console/cvar_table.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"
#include "state/g_state.h"

namespace
{
// The server tells every machine its joining rules, for the chat service.
void Joinable_OnChange()
{
	if (!server || !Playing())
		return;
	uint8_t payload[3];
	D_BuildDiscordInfo(payload);
	SendNetXCmd(XD_DISCORD, payload, sizeof payload);
}
// The time-outs apply to the next wait of every connection.
void JoinTimeout_OnChange()
{
	jointimeout = static_cast<uint32_t>(std::max(cv_jointimeout.value, 0));
}
void NetTimeout_OnChange()
{
	connectiontimeout = static_cast<uint32_t>(std::max(cv_nettimeout.value, 0));
}
// Switched on in a level it applies at once; switched off, through the server's next configuration.
void Lagless_OnChange()
{
	if (cv_lagless.value && gamestate == GS_LEVEL)
		server_lagless = true;
}
} // namespace

void CL_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_allownewplayer, Joinable_OnChange);
	CV_SetChangeHandler(cv_maxconnections, Joinable_OnChange);
	CV_SetChangeHandler(cv_discordinvites, Joinable_OnChange);
	CV_SetChangeHandler(cv_jointimeout, JoinTimeout_OnChange);
	CV_SetChangeHandler(cv_nettimeout, NetTimeout_OnChange);
	CV_SetChangeHandler(cv_lagless, Lagless_OnChange);
}
