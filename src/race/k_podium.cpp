#include "race/k_podium.h"

#include "core/calltrace.h"
#include "playsim/d_player.h"

// Stand-in: the real one tells whether the podium ceremony runs; this one only notes the call.
bool K_PodiumSequence()
{
	CallTrace_Note("K_PodiumSequence");
	return false;
}

// Stand-in: the real one grades the cup the podium shows; until the rank is graded every cup gets E.
uint8_t K_PodiumGrade()
{
	return 0;
}

// Stand-in: the real one loads the podium map and starts the ceremony; this one notes the call and starts
// nothing.
bool K_StartCeremony()
{
	CallTrace_Note("K_StartCeremony");
	return false;
}

// Stand-in: the real one tells whether the podium ceremony shows an emerald; this one only notes the call.
bool K_PodiumHasEmerald()
{
	CallTrace_Note("K_PodiumHasEmerald");
	return false;
}

// Stand-in: the real one runs the podium camera and the ceremony; this one only notes the call.
void K_CeremonyTicker(bool)
{
	CallTrace_Note("K_CeremonyTicker");
}

// Stand-in: the real one draws the ceremony's overlay; this one only notes the call.
void K_CeremonyDrawer()
{
	CallTrace_Note("K_CeremonyDrawer");
}

// Stand-in: the real one reads the player's place of the cup's standings; this one follows the race position.
uint8_t K_GetPodiumPosition(const player_t *player)
{
	return player->position;
}

// Stand-in: the real one moves the player along the podium's waypoints; this one only notes the call.
void K_UpdatePodiumWaypoints(player_t *)
{
	CallTrace_Note("K_UpdatePodiumWaypoints");
}
