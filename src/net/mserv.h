// The master-server connection: listing this server, and the server browser's questions.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "net/http_mserv.h"

// Hands the master-server settings their change handlers (before they register).
void MS_InstallCvarHandlers();
// Registers "listserv" and "masterserver_update".
void AddMServCommands();
// Keeps a listed server registered; once per network update.
void MasterClient_Ticker();
// Lists this server with the master server, and takes it off the list again.
void RegisterServer();
void UnregisterServer();

// Copies the settings the requests read; main thread, before a menu's worker asks.
void MS_RefreshParams();
// Fetches the master server's rules on a worker thread, unless they are known.
void Get_rules();
// The rules text, or empty while none is known.
std::string GetMasterServerRules();

// The server browser's current query; a fetch for an older one stops.
extern std::mutex ms_QueryId_mutex;
extern int32_t ms_QueryId;
// Called on the menus' worker threads, without the menu lock (a failure opens
// a message box, which takes it). The servers (MS_MAXSERVERS + 1 entries, the
// caller deletes them with delete[]), or null.
msg_server_t *GetShortServersList(int32_t query);
// Another version's text (the caller frees it with delete[]), or null for this version or a failure.
char *GetMODVersion(int32_t query);

// The listing as the worker threads left it, for diagnostics and tests.
struct ms_listing_t
{
	int32_t id;
	int32_t registeredid;
	bool registered;
	bool inprogress;
};
ms_listing_t MS_Listing();
// Waits until every master-server request has finished.
void MS_WaitForRequests();
// The seconds clock of the listing's refresh (its last successful request, and the ticker's test
// against "masterserver_update_rate"); read by the worker threads, so replaced only while no request
// runs. Tests replace it; the reset puts the wall clock back.
extern int64_t (*msclock)();
// Waits for the requests, then forgets the listing, the rules and the address, and puts the clock back (the
// engine's reset).
void MS_Reset();
