#include "state/d_netstate.h"

// The machine's role: the network start sets netgame, the server's start and
// the client reset set server, the join sets addedtogame and the reset serverplayer.
bool netgame = false;
bool server = true;
bool addedtogame = false;
int32_t consoleplayer = 0;
int32_t serverplayer = 0;
char player_names[MAXPLAYERS][MAXPLAYERNAME + 1];
int32_t g_localplayers[4] = {};
uint8_t splitscreen = 0;
