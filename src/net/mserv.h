// The master-server connection.
#pragma once

// Hands the master-server settings their change handlers (before they register).
void MS_InstallCvarHandlers();
