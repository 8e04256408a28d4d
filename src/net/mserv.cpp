// The master-server connection.
#include "net/mserv.h"

#include "console/cvar_table.h"
#include "core/calltrace.h"

namespace
{
// Stand-in (master server): does nothing; the real one re-registers the server with the new master server.
void MasterServer_OnChange() {}
// Stand-in (master server): does nothing; the real one switches the logging of master-server requests.
void MasterServer_Debug_OnChange() {}
// Stand-in (master server): does nothing; the real one sends the new server name and contact to the master server.
void Update_parameters() {}
// Stand-in (master server): does nothing; the real one registers or unregisters the server with the master server.
void Advertise_OnChange() {}
} // namespace

// Stand-in (master server): does nothing; the real one re-registers a listed server with the master server at the
// update rate.
void MasterClient_Ticker() {}

void MS_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_masterserver, MasterServer_OnChange);
	CV_SetChangeHandler(cv_masterserver_debug, MasterServer_Debug_OnChange);
	CV_SetChangeHandler(cv_masterserver_update_rate, MasterClient_Ticker);
	CV_SetChangeHandler(cv_server_contact, Update_parameters);
	CV_SetChangeHandler(cv_servername, Update_parameters);
	CV_SetChangeHandler(cv_advertise, Advertise_OnChange);
}

// Stand-in (master server): notes the call; the real one lists the server with the master server on its own thread.
void RegisterServer()
{
	CallTrace_Note("RegisterServer");
}

// Stand-in (master server): notes the call; the real one takes the server off the master server's list.
void UnregisterServer()
{
	CallTrace_Note("UnregisterServer");
}
