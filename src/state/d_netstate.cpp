#include "state/d_netstate.h"

#include <algorithm>
#include <cstring>
#include <iterator>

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

void D_ResetSessionState()
{
	netgame = addedtogame = false;
	server = true;
	consoleplayer = serverplayer = 0;
	std::memset(player_names, 0, sizeof player_names);
	std::fill(std::begin(g_localplayers), std::end(g_localplayers), 0);
	splitscreen = 0;
}
