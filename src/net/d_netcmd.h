// Game-flow console commands and network commands.
#pragma once

#include <cstdint>

// Registers the client-side console commands.
void D_RegisterClientCommands();

// Hands the player and game-rule settings their change handlers (before they register).
void D_InstallNetCmdCvarHandlers();

// Asks every machine to change to the map (1-based).
void D_MapChange(int32_t map, int32_t newgametype, bool encore, bool resetplayers, int32_t delay, bool skipprecutscene,
	bool forcespecialstage);
// Starts the map vote of the gametype.
void D_SetupVote(int16_t newgametype);
// Applies the settings a gametype change touches.
void D_GameTypeChanged(int16_t lastgametype);
// Leaves the game and returns to the title screen.
void Command_ExitGame_f();
// Advances a running mid-game vote.
void K_TickMidVote();
