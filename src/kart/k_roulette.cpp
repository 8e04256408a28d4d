#include "kart/k_roulette.h"

#include "core/calltrace.h"
#include "playsim/d_player.h"

// Stand-in (items): notes the call; the item roulette comes with the item odds.
void K_ZudaItemRoulette(player_t *, ticcmd_t *)
{
	CallTrace_Note("K_ZudaItemRoulette");
}

// Stand-in (items): notes the call; the reel and its odds come with the item odds.
void K_StartItemRoulette(player_t *player, bool ringbox)
{
	CallTrace_Note("K_StartItemRoulette", "%d%s", player ? static_cast<int>(player - players) : -1,
		ringbox ? " ringbox" : "");
}

// Stand-in (items): stops the roulette; the real one also resets the roulette's items and sounds.
void K_StopRoulette(player_t *player)
{
	player->rouletteactive = 0;
}

// Stand-in (items): every player stands at 0; the roulette's distance comes with the roulette.
int32_t K_GetItemRouletteDistance(const player_t *)
{
	return 0;
}

// Stand-in (items): every result weighs 0; the odds tables come with the item roulette.
int32_t K_ZudaGetItemOdds(const player_t *, const itemroulette_t *, int32_t, int32_t)
{
	return 0;
}
