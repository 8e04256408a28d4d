// Who plays on this machine, and in what kind of session: the game state
// that the simulation, the game flow and the platform read. The network layer
// (net/d_netxcmd.h) changes it; D_ResetSessionState, which its D_ResetNetState
// calls, puts it back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/g_state.h"

constexpr size_t MAXPLAYERNAME = 21;

extern bool netgame;
extern bool server;
extern bool addedtogame;
extern int32_t consoleplayer;
// The server's own player.
extern int32_t serverplayer;
extern char player_names[MAXPLAYERS][MAXPLAYERNAME + 1];
// The player of each local split-screen view, and the number of views beyond the first.
extern int32_t g_localplayers[4];
extern uint8_t splitscreen;

// Back to a machine of one player that serves no network session.
void D_ResetSessionState();
