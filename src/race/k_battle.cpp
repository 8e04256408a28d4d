#include "race/k_battle.h"

#include <bit>

#include "playsim/d_player.h"

bool battleprisons = false;

int32_t K_NumEmeralds(const player_t *player)
{
	return std::popcount(static_cast<unsigned>(player->emeralds));
}

// Stand-in: bumpers come with the battle rules; nobody has any.
int32_t K_Bumpers(const player_t *)
{
	return 0;
}
