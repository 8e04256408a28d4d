// Spectators who want to play join a running level: who may, in which order,
// who makes room for them, and the restart a bigger field asks for.
#include <algorithm>
#include <vector>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "world/p_specials.h"

namespace
{

constexpr uint32_t kLateJoinTics = 700; // 20 seconds after the start
constexpr uint32_t kNewChallengerTics = 105;

struct Field
{
	int32_t players = 0, humans = 0;
	bool finished = false, pastfirstlap = false;
};

// Counts the field and moves every slot's waiting counters on by a tic.
Field CountField(bool considermapreset)
{
	Field field;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		player_t &player = players[i];
		if (!player.spectator)
		{
			field.players++;
			field.humans += !player.bot;
			field.finished |= player.exiting != 0;
			field.pastfirstlap |= player.laps > 1;
			player.spectatewait = player.spectatorreentry = 0;
			continue;
		}
		player.spectatewait = (player.pflags & PF_WANTSTOJOIN) ? player.spectatewait + 1 : 0;
		if (gamestate == GS_LEVEL && considermapreset)
			player.spectatorreentry -= player.spectatorreentry > 0;
		else
			player.spectatorreentry = 0;
	}
	return field;
}

// The race has gone too far for a newcomer.
bool TooLateToJoin(const Field &field)
{
	if (gamestate != GS_LEVEL)
		return false;
	if (field.finished)
		return true;
	if (field.players < 2 || mapreset || leveltime < starttime)
		return false;
	return leveltime > starttime + kLateJoinTics || ((gametyperules & GTR_CIRCUIT) && field.pastfirstlap);
}

std::vector<int32_t> Candidates(const Field &field)
{
	const bool anyone = field.players == 0 || !netgame;
	std::vector<int32_t> slots;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t &player = players[i];
		if (playeringame[i] && player.spectator && !player.bot && (player.pflags & PF_WANTSTOJOIN) &&
			(anyone || player.spectatorreentry == 0))
			slots.push_back(i);
	}
	return slots;
}

// Removes the bot in the highest slot; false when no bot plays.
bool RemoveLastBot()
{
	for (int32_t i = MAXPLAYERS - 1; i >= 0; i--)
		if (playeringame[i] && players[i].bot && !players[i].spectator)
		{
			CL_RemovePlayer(i, KR_LEAVE);
			return true;
		}
	return false;
}

} // namespace

void K_CheckSpectateStatus(bool considermapreset)
{
	Field field = CountField(considermapreset);
	const int32_t maxplayers = cv_maxplayers.value;
	if (!cv_allowteamchange.value || (maxplayers > 0 && field.humans >= maxplayers) || TooLateToJoin(field))
		return;
	std::vector<int32_t> candidates = Candidates(field);
	if (candidates.empty())
		return;
	if (maxplayers > 0)
		std::stable_sort(candidates.begin(), candidates.end(),
			[](int32_t a, int32_t b) { return players[a].spectatewait > players[b].spectatewait; });

	const int32_t before = field.players;
	int32_t joined = 0;
	for (int32_t slot : candidates)
	{
		if (maxplayers > 0 && field.players >= maxplayers)
		{
			if (!RemoveLastBot())
				break;
			field.players--;
		}
		if (P_SpectatorJoinGame(&players[slot]))
		{
			field.players++;
			joined++;
		}
	}

	if (considermapreset && joined > 0 && gamestate == GS_LEVEL && !mapreset && before <= 2 && field.players > 1 &&
		!cv_debugnewchallenger.value)
	{
		if (round_hooks.music_play)
			round_hooks.music_play("comeon");
		mapreset = kNewChallengerTics;
	}
}
