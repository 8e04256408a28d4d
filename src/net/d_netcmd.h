// Game-flow console commands and network commands.
#pragma once

// Registers the client-side console commands.
void D_RegisterClientCommands();

// Hands the player and game-rule settings their change handlers (before they register).
void D_InstallNetCmdCvarHandlers();
