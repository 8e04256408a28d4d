// The master-server connection.
#pragma once

// Hands the master-server settings their change handlers (before they register).
void MS_InstallCvarHandlers();
// Keeps a listed server registered; once per network update.
void MasterClient_Ticker();
// Lists this server with the master server, and takes it off the list again.
void RegisterServer();
void UnregisterServer();
