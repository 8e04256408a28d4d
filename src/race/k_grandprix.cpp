#include "race/k_grandprix.h"
#include "core/calltrace.h"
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

// Stand-in (bots): notes the call; the real one updates the bots of a match race.
void K_UpdateMatchRaceBots()
{
	CallTrace_Note("K_UpdateMatchRaceBots");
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
