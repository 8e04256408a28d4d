#include "kart/k_roulette.h"

#include "core/calltrace.h"
#include "playsim/d_player.h"

roulettestandin_t roulettestandin;

// Stand-in: the item roulette comes with the item odds; notes the call.
void K_ZudaItemRoulette(player_t *, ticcmd_t *)
{
	CallTrace_Note("K_ZudaItemRoulette");
}

// Stand-in: the reel and its odds come with the item odds; notes the call.
void K_StartItemRoulette(player_t *player, bool ringbox)
{
	CallTrace_Note("K_StartItemRoulette", "%d%s", player ? static_cast<int>(player - players) : -1,
		ringbox ? " ringbox" : "");
}

// Stand-in: the real one also resets the roulette's items and sounds.
void K_StopRoulette(player_t *player)
{
	player->rouletteactive = 0;
}

// Stand-in: the roulette's distance comes with the roulette; every player stands at 0.
int32_t K_GetItemRouletteDistance(const player_t *)
{
	return 0;
}

// Stand-in: the odds tables come with the item roulette; every result weighs
// what the test set (nothing set: 0).
int32_t K_ZudaGetItemOdds(const player_t *, const itemroulette_t *, int32_t column, int32_t result)
{
	return roulettestandin.itemodds ? roulettestandin.itemodds(column, result) : 0;
}
