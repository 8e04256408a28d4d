#include "race/k_podium.h"

#include "core/calltrace.h"
#include "playsim/d_player.h"
#include "state/g_state.h"

bool K_PodiumSequence()
{
	return gamestate == GS_CEREMONY;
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

namespace
{
// Whether other stands ahead of player on the podium. Equal scores: only a bot counts a human ahead of it, so a human
// beats a bot; between two humans or two bots the lower slot wins.
bool AheadOnPodium(const player_t *other, const player_t *player)
{
	if (other->score != player->score)
		return other->score > player->score;
	if (other->bot != player->bot)
		return player->bot;
	return other < player;
}
} // namespace

uint8_t K_GetPodiumPosition(const player_t *player)
{
	uint8_t position = 1;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t *other = &players[i];
		if (other == player || !playeringame[i] || (other->spectator && !other->bot))
			continue;
		if (AheadOnPodium(other, player))
			position++;
	}
	return position;
}

// Stand-in (podium): notes the call; the real one moves the player along the podium's waypoints.
void K_UpdatePodiumWaypoints(player_t *)
{
	CallTrace_Note("K_UpdatePodiumWaypoints");
}
