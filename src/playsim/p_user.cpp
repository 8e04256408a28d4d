#include "playsim/p_user.h"

// Stand-in: the real one clears each player's cheat states and object scale.
void P_ResetPlayerCheats() {}
