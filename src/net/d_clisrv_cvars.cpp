// Change handlers of the connection settings.
#include "net/d_clisrv.h"

#include "console/cvar_table.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"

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
// Stand-in (netplay): does nothing; the real one applies the new join time-out to waiting connections.
void JoinTimeout_OnChange() {}
// Stand-in (netplay): does nothing; the real one applies the new time-out to every connection.
void NetTimeout_OnChange() {}
// Stand-in (netplay): does nothing; the real one switches the lag-compensated input mode.
void Lagless_OnChange() {}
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
