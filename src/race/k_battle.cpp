#include "race/k_battle.h"

#include <algorithm>
#include <bit>

#include "core/calltrace.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "kart/k_zuda_position.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "race/k_boss.h"
#include "race/k_grandprix.h"
#include "state/g_state.h"

bool battleprisons = false;
battleufo_t g_battleufo{};
battlehooks_t battle_hooks;

namespace
{
int32_t Num(const player_t *player)
{
	return player ? static_cast<int32_t>(player - players) : -1;
}
} // namespace

int32_t K_NumEmeralds(const player_t *player)
{
	return std::popcount(static_cast<unsigned>(player->emeralds));
}

int32_t K_BumpersToHealth(int32_t bumpers)
{
	return bumpers + 1;
}

int32_t K_Bumpers(const player_t *player)
{
	if (!(gametyperules & GTR_BUMPERS) || !player || !player->mo || P_MobjWasRemoved(player->mo) ||
		player->mo->health < 1)
		return 0;
	return std::min(player->mo->health - 1, 255);
}

bool K_IsPlayerWanted(const player_t *player)
{
	if (!player || player->spectator || player->position != 1)
		return false;
	int32_t counted = 0, first = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i] || players[i].spectator)
			continue;
		counted++;
		first += players[i].position <= 1;
	}
	return first < counted;
}

bool K_EndBattleRound(player_t *victor)
{
	if (victor)
	{
		if (victor->exiting)
			return false;
		if (gametyperules & GTR_POINTLIMIT)
			victor->roundscore += 100;
	}
	P_DoAllPlayersExit(0, false);
	return true;
}

// Stand-in (battle): notes its call (with the player's number) and drops nothing; the emerald objects bring the drop.
void K_DropEmeraldsFromPlayer(player_t *player)
{
	CallTrace_Note("K_DropEmeraldsFromPlayer", "%d", Num(player));
}

int32_t K_StartingBumperCount()
{
	if (tutorialchallenge == 2)
		return 0;
	if (!battleprisons && !K_CheckBossIntro() && K_CanChangeRules(true))
		return std::clamp<int32_t>(cv_kartbumpers.value, 0, 12);
	if (!grandprixinfo.gp)
		return 2;
	if (grandprixinfo.masterbots)
		return 0;
	return grandprixinfo.gamespeed == 0 ? 3 : grandprixinfo.gamespeed == 1 ? 2 : 1;
}

void K_CheckBumpers()
{
	if (!(gametyperules & GTR_BUMPERS) || exitcountdown)
		return;
	int32_t counted = 0, out = 0;
	player_t *survivor = nullptr;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		player_t *p = &players[i];
		if (!playeringame[i] || p->spectator)
			continue;
		if (p->exiting)
			return;
		counted++;
		const bool eliminated = p->pflags & PF_ELIMINATED;
		if (eliminated || !p->mo || p->mo->health <= 0)
			out++;
		if (!eliminated)
			survivor = p;
	}
	// The last two meet inside the closed barrier: its tune gives way.
	if (counted - out == 2 && battleovertime.enabled && battleovertime.radius <= 768 * mapobjectscale)
	{
		if (battle_hooks.stop_tune)
			battle_hooks.stop_tune("battle_overtime");
		// Stand-in (race): the barrier's closing sound is not played here; the overtime timeline names it.
	}
	if (K_Cooperative())
	{
		if (counted && out == counted)
			P_DoAllPlayersExit(PF_NOCONTEST, false);
		return;
	}
	if (counted >= 2)
	{
		if (counted - out <= 1)
			K_EndBattleRound(survivor);
		return;
	}
	// Stand-in (netplay): a lone player's battle does not restart as a prison break; the map-change command brings it.
}

void K_CheckEmeralds(player_t *player)
{
	if (!(gametyperules & GTR_POWERSTONES) || !player || player->exiting || (player->emeralds & 0x7F) != 0x7F)
		return;
	if (gametyperules & GTR_POINTLIMIT)
		player->roundscore += 100;
	P_DoAllPlayersExit(0, false);
	// Stand-in (intermission): the round ends at once, with no emerald-win pause and no round-win camera on the
	// winner; the round-win camera brings both.
}

// Stand-in (battle): the capsule stays put; moving capsules come with the battle capsules.
void K_SetupMovingCapsule(const mapthing_t *, mobj_t *capsule)
{
	CallTrace_Note("K_SetupMovingCapsule", "%d", capsule->type);
}
