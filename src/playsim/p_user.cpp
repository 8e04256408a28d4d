#include "playsim/p_user.h"

#include "playsim/d_player.h"
#include "core/calltrace.h"

// Stand-in: the real one clears each player's cheat states and object scale.
void P_ResetPlayerCheats() {}

player_t players[MAXPLAYERS];
int32_t playeringame[MAXPLAYERS];

// Stand-in: the real one places each local view's chase camera at its player or the first start; this one
// only notes the call.
void P_PlaceChaseCameras()
{
	CallTrace_Note("P_PlaceChaseCameras");
}
