#include "race/k_grandprix.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "core/m_misc.h"
#include "game/d_main.h"
#include "math/m_random.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"
#include "playsim/d_player.h"
#include "race/k_bot.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "kart/k_zuda_position.h"
#include "race/k_battle.h"
#include "race/k_boss.h"
#include "race/k_specialstage.h"
#include "race/k_waypoint.h"
#include "race/k_podium.h"
#include "race/k_powerup.h"
#include "race/k_pwrlv.h"

bool K_CanChangeRules(bool allowreplays)
{
	if (grandprixinfo.gp || marathonmode || modeattacking || gametype == GT_TUTORIAL || tutorialchallenge == 2)
		return false;
	return allowreplays || !demo.playback;
}

void K_UpdateMatchRaceBots()
{
	constexpr randclass_t kBotSkinStream = 25;
	constexpr uint8_t kTutorialChallengeRunning = 2;
	const bool tutorial = tutorialchallenge == kTutorialChallengeRunning;

	std::vector<uint8_t> pool(demo.playback ? demo.numskins : static_cast<std::size_t>(std::max(numskins, 0)));
	std::iota(pool.begin(), pool.end(), uint8_t{0});
	std::vector<bool> taken(pool.size());

	int32_t difficulty = 0;
	int32_t limit = dedicated ? MAXPLAYERS - 1 : MAXPLAYERS;
	if (gamestate == GS_TITLESCREEN || (!(gametyperules & GTR_BOTS) && !cv_forcebots.value))
		difficulty = 0;
	else if (tutorial)
	{
		difficulty = 4;
		limit = 8;
	}
	else if (K_CanChangeRules(true))
	{
		if (netgame)
			limit = std::min(limit, cv_maxconnections.value);
		difficulty = cv_kartbot.value;
		if (cv_maxplayers.value > 0)
			limit = std::min(limit, cv_maxplayers.value);
	}

	int32_t waiting = 0, humans = 0, bots = 0;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!playeringame[slot])
			continue;
		player_t &player = players[slot];
		if (player.spectator)
		{
			waiting += (player.pflags & PF_WANTSTOJOIN) != 0;
			continue;
		}
		if (player.skin >= 0 && static_cast<std::size_t>(player.skin) < taken.size())
			taken[player.skin] = true;
		if (player.bot)
		{
			bots++;
			player.botstate.difficulty = static_cast<uint8_t>(difficulty);
			player.botstate.style = 0;
		}
		else
			humans++;
	}
	const int32_t wanted = difficulty == 0 ? 0 : std::max(0, limit - waiting - humans);

	if (tutorial)
	{
		for (int32_t slot = MAXPLAYERS - 1; slot >= 0; slot--)
			if (playeringame[slot] && players[slot].bot)
				CL_RemovePlayer(slot, KR_LEAVE);
		bots = 0;
		pool.clear();
	}

	if (bots < wanted)
	{
		// Skins in use or locked leave the pool, each replaced by the last entry still wanted.
		std::size_t size = pool.size();
		for (std::size_t i = 0; i < size;)
		{
			if (!taken[pool[i]] && R_SkinUsable(-1, pool[i], true))
				i++;
			else
				pool[i] = pool[--size];
		}
		pool.resize(size);

		int32_t candidate = dedicated ? 1 : 0;
		while (bots < wanted)
		{
			uint8_t skin = R_BotDefaultSkin();
			if (!pool.empty())
			{
				const std::size_t index = static_cast<std::size_t>(
					P_RandomKey(kBotSkinStream, static_cast<int32_t>(pool.size())));
				skin = pool[index];
				pool[index] = pool.back();
				pool.pop_back();
			}
			while (candidate < MAXPLAYERS && playeringame[candidate])
				candidate++;
			if (candidate >= MAXPLAYERS)
				break;
			K_SetBot(candidate, skin, static_cast<uint8_t>(difficulty), 0);
			if (debugfile)
				std::fprintf(debugfile, "Everyone added bot %d\n", candidate);
			candidate++;
			bots++;
		}
	}
	for (int32_t slot = MAXPLAYERS - 1; slot >= 0 && bots > wanted; slot--)
	{
		if (playeringame[slot] && players[slot].bot && !players[slot].spectator)
		{
			CL_RemovePlayer(slot, KR_LEAVE);
			bots--;
		}
	}
	DRPC_UpdatePresence();
}

// Stand-in (grand prix): notes the call; the real one scores the position for the rank.
uint32_t K_CalculateGPRankPoints(uint8_t, uint8_t)
{
	CallTrace_Note("K_CalculateGPRankPoints");
	return 0;
}

// Stand-in (grand prix): notes the call; the real one recomputes the rank record.
void K_UpdateGPRank()
{
	CallTrace_Note("K_UpdateGPRank");
}

// Stand-in (grand prix): until the grade exists no rank is good; the real answer compares the cup's grade so far (A or
// better) and, with master bots, the best position.
static bool K_GPGoodRank()
{
	return false;
}

// Stand-in (grand prix): notes the call; the real one takes a life unless the player already lost one.
void K_PlayerLoseLife(player_t *)
{
	CallTrace_Note("K_PlayerLoseLife");
}

void K_InstallGameFlowHooks()
{
	gameflowhooks.ceremony_ticker = K_CeremonyTicker;
	gameflowhooks.ceremony_drawer = K_CeremonyDrawer;
	gameflowhooks.using_power_levels = K_UsingPowerLevels;
	gameflowhooks.set_power_level_scrambles = K_SetPowerLevelScrambles;
	gameflowhooks.gp_rank_points = K_CalculateGPRankPoints;
	gameflowhooks.update_gp_rank = K_UpdateGPRank;
	gameflowhooks.can_change_rules = K_CanChangeRules;
	gameflowhooks.podium_sequence = K_PodiumSequence;
	gameflowhooks.start_ceremony = K_StartCeremony;
	gameflowhooks.gp_good_rank = K_GPGoodRank;
	gameflowhooks.prison_break = [] { return battleprisons; };
	gameflowhooks.podium_position = K_GetPodiumPosition;
	gameflowhooks.podium_grade = K_PodiumGrade;
	gameflowhooks.special_stage_active = [] { return specialstageinfo.valid; };
	gameflowhooks.ufo_smashed = K_SpecialStageUFOSmashed;
	gameflowhooks.lose_life = K_PlayerLoseLife;
	K_InstallWaypointHooks();
	racehooks.podium_waypoints = K_UpdatePodiumWaypoints;
	racehooks.boss_active = K_BossActive;
	racehooks.boss_intro = K_CheckBossIntro;
	racehooks.special_stage = [] { return specialstageinfo.valid; };
	racehooks.init_special_stage = K_InitSpecialStage;
	racehooks.emeralds = K_NumEmeralds;
	racehooks.bumpers = K_Bumpers;
	racehooks.powerup_remaining = K_PowerUpRemaining;
	racehooks.give_powerup = K_GivePowerUp;
	racehooks.drop_emeralds = K_DropEmeraldsFromPlayer;
	racehooks.check_emeralds = K_CheckEmeralds;
	racehooks.starting_bumpers = K_StartingBumperCount;
	racehooks.check_bumpers = K_CheckBumpers;
	racehooks.moving_capsule = K_SetupMovingCapsule;
}
