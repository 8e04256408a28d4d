#include "race/k_powerup.h"

#include "core/calltrace.h"
#include "playsim/d_player.h"

// Stand-in (items): none runs yet; the battle power-ups come with the battle rules.
int32_t K_PowerUpRemaining(const player_t *, int32_t)
{
	return 0;
}

// Stand-in (items): notes the call (with the player's number) and gives nothing; the battle power-ups bring the real
// one.
void K_GivePowerUp(player_t *player, int32_t kind, int32_t time)
{
	CallTrace_Note("K_GivePowerUp", "%d %d %d", player ? static_cast<int32_t>(player - players) : -1, kind, time);
}
