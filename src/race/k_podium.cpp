#include "race/k_podium.h"

#include "core/calltrace.h"
#include "playsim/d_player.h"

// Stand-in (race): notes the call; the real one tells whether the podium ceremony runs.
bool K_PodiumSequence()
{
	CallTrace_Note("K_PodiumSequence");
	return false;
}

// Stand-in (podium): until the rank is graded every cup gets E; the real one grades the cup the podium shows.
uint8_t K_PodiumGrade()
{
	return 0;
}

// Stand-in (podium): notes the call and starts nothing; the real one loads the podium map and starts the ceremony.
bool K_StartCeremony()
{
	CallTrace_Note("K_StartCeremony");
	return false;
}

// Stand-in (podium): notes the call; the real one tells whether the podium ceremony shows an emerald.
bool K_PodiumHasEmerald()
{
	CallTrace_Note("K_PodiumHasEmerald");
	return false;
}

// Stand-in (podium): notes the call; the real one runs the podium camera and the ceremony.
void K_CeremonyTicker(bool)
{
	CallTrace_Note("K_CeremonyTicker");
}

// Stand-in (podium): notes the call; the real one draws the ceremony's overlay.
void K_CeremonyDrawer()
{
	CallTrace_Note("K_CeremonyDrawer");
}

// Stand-in (race): follows the race position; the real one reads the player's place of the cup's standings.
uint8_t K_GetPodiumPosition(const player_t *player)
{
	return player->position;
}

// Stand-in (podium): notes the call; the real one moves the player along the podium's waypoints.
void K_UpdatePodiumWaypoints(player_t *)
{
	CallTrace_Note("K_UpdatePodiumWaypoints");
}
