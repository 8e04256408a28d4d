// Chat-service presence.
#pragma once

#include <cstdint>

// Hands the presence settings their change handler (before they register).
void DRPC_InstallCvarHandlers();

// Refreshes what the chat service shows of the game.
void DRPC_UpdatePresence();

// Runs the chat service's pending callbacks.
void Discord_RunCallbacks();

// Starts the chat-service presence.
void DRPC_Init();
