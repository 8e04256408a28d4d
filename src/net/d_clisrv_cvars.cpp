// Change handlers of the connection settings.
#include "net/d_clisrv.h"

#include "console/cvar_table.h"

namespace
{
// Stand-in (netplay): does nothing; the real one tells the master server and the chat service whether the game can be
// joined.
void Joinable_OnChange() {}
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
