/*
 * Starts battle power-ups, reports the tics they have left and turns them into paper items when
 * the player drops them. K_GivePowerUp plays the pickup show shared by the kinds, then GiveEffect
 * does the work of the one kind. Three kinds keep their time in fields of the player, the swarm
 * keeps its own behind powerup_hooks, and K_PowerUpRemaining gives one reading for both.
 */
#include "race/k_powerup.h"

#include <algorithm>

#include "game/g_game.h"
#include "game/g_level_tic.h"
#include "kart/k_hitlag.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "kart/k_zuda_items.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"

poweruphooks_t powerup_hooks;

namespace
{

constexpr int32_t kDropMinimum = 525;
constexpr uint32_t kDarkTics = 48, kMusicFadeTics = 90;
constexpr int32_t kMusicFadeLength = 20;

// Sums in 64 bits and stops at the field's limit, so stacking never wraps: 65000 + 1000 gives
// 65535, not 464.
uint16_t AddTics(uint16_t timer, int32_t tics)
{
	return static_cast<uint16_t>(std::clamp<int64_t>(static_cast<int64_t>(timer) + tics, 0, UINT16_MAX));
}

// Negative answers become 0, since K_DropPowerUps takes any nonzero time for a running swarm.
int32_t SwarmTime(const player_t *player)
{
	return powerup_hooks.swarm_time ? std::max(powerup_hooks.swarm_time(player), 0) : 0;
}

void Announce(player_t *player, const char *text)
{
	if (zuda_hooks.message)
		zuda_hooks.message(player, text);
}

// A nearly spent power-up is still worth picking up: 10 tics left are dropped as 525.
void DropOne(player_t *player, int32_t kind, int32_t left)
{
	K_DropPaperItem(player, kind, std::max(left, kDropMinimum));
}

void GiveEffect(player_t *player, int32_t kind, int32_t tics)
{
	switch (kind)
	{
	case POWERUP_SMONITOR:
		Announce(player, "Got S MONITOR!");
		// The tics go both into the invincibility and into smonitortics, which remembers the
		// monitor's share so that K_DropPowerUps can take it back out.
		K_DoInvincibility(player, std::min<int32_t>(tics + player->invincibilitytimer, UINT16_MAX));
		player->smonitortics = AddTics(player->smonitortics, tics);
		break;
	case POWERUP_BARRIER:
		Announce(player, "Got MEGA BARRIER!");
		player->barriertics = AddTics(player->barriertics, tics);
		K_ItemHook(powerup_hooks.spawn_barrier, player);
		break;
	case POWERUP_BUMPER:
		Announce(player, "Got BUMPER RESTOCK!");
		K_GiveBumpersToPlayer(player, nullptr, 5);
		break;
	case POWERUP_BADGE:
		Announce(player, "Got RHYTHM BADGE!");
		player->badgetics = AddTics(player->badgetics, tics);
		break;
	case POWERUP_SUPERPIPPIT:
		Announce(player, "Got SUPER PIPPIT!");
		if (SwarmTime(player) > 0)
			K_ItemHook(powerup_hooks.extend_swarm, player, tics);
		else
			K_ItemHook(powerup_hooks.spawn_swarm, player, tics);
		break;
	case POWERUP_POINTS:
		Announce(player, "Got 6 POINTS!");
		K_GivePointsToPlayer(player, nullptr, 6);
		if (!P_MobjWasRemoved(player->mo) && player->mo->health > 0)
			K_ZudaSound(player->mo, "sfx_points", 255);
		break;
	default: break;
	}
}

} // namespace

int32_t K_PowerUpRemaining(const player_t *player, int32_t kind)
{
	switch (kind)
	{
	case POWERUP_SMONITOR: return player->smonitortics;
	case POWERUP_BARRIER: return player->barriertics;
	case POWERUP_BADGE: return player->badgetics;
	case POWERUP_SUPERPIPPIT: return SwarmTime(player);
	default: return 0;
	}
}

uint32_t K_AnyPowerUpRemaining(const player_t *player)
{
	uint32_t bits = 0;
	// Kinds without a timer, such as the bumpers and the points, read 0 and so set no bit.
	for (int32_t kind = FIRSTPOWERUP; kind < ENDOFPOWERUPS; kind++)
		if (K_PowerUpRemaining(player, kind) > 0)
			bits |= 1u << (kind - FIRSTPOWERUP);
	return bits;
}

void K_GivePowerUp(player_t *player, int32_t kind, int32_t tics)
{
	if (kind < FIRSTPOWERUP || kind >= ENDOFPOWERUPS)
		return;
	tics = std::max(tics, 0);
	// Must come before GiveEffect: once the new timer runs, the player would count as powered up
	// already and get no aura.
	if (!K_AnyPowerUpRemaining(player))
		K_ItemHook(powerup_hooks.spawn_aura, player);
	K_ZudaSound(nullptr, "sfx_powerup", 255);
	player->flashing = 70;
	if (!P_MobjWasRemoved(player->mo))
	{
		K_AddHitLag(player->mo, POWERUP_PICKUP_TICS, false);
		K_ItemHook(powerup_hooks.spawn_spinner, player->mo, kind, static_cast<int32_t>(POWERUP_PICKUP_TICS));
	}
	player->clashcooldown = POWERUP_PICKUP_TICS;
	player->powerupvfxtimer = POWERUP_PICKUP_TICS;
	g_darkness.start = leveltime;
	g_darkness.end = leveltime + kDarkTics;
	g_musicfade.start = leveltime;
	g_musicfade.end = leveltime + kMusicFadeTics;
	g_musicfade.length = kMusicFadeLength;
	GiveEffect(player, kind, tics);
}

void K_DropPowerUps(player_t *player)
{
	if (const int32_t left = player->smonitortics)
	{
		DropOne(player, POWERUP_SMONITOR, left);
		const int32_t timer = player->invincibilitytimer;
		// Takes the monitor's share off but leaves at least 1 tic: 300 with 200 left becomes 100,
		// and 200 with 200 left becomes 1.
		player->invincibilitytimer = static_cast<uint16_t>(timer - std::min(timer - 1, left));
		player->smonitortics = 0;
	}
	if (const int32_t left = player->barriertics)
	{
		DropOne(player, POWERUP_BARRIER, left);
		player->barriertics = 0;
	}
	if (const int32_t left = player->badgetics)
	{
		DropOne(player, POWERUP_BADGE, left);
		player->badgetics = 0;
	}
	// The swarm has no field to clear here, so its time is read first and the hook then ends it.
	if (const int32_t left = SwarmTime(player))
	{
		DropOne(player, POWERUP_SUPERPIPPIT, left);
		K_ItemHook(powerup_hooks.end_swarm, player);
	}
}
