// Client/server game state and its connections.
#pragma once

// Leaves a network game when one is running.
void D_QuitNetGame();
// Forgets a paused file download.
void CL_AbortDownloadResume();
// True while a game is being played.
bool Playing();

// Keeps the network connection alive during a long wait.
void NetKeepAlive();

// Hands the connection settings their change handlers (before they register).
void CL_InstallCvarHandlers();
