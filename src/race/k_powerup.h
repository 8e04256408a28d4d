// Battle power-ups: the timed boons a player collects from battle monitors and
// dropped paper items, and the hand-over of the time left when a player is hit.
#pragma once

#include <cstdint>

#include "kart/k_zuda.h"

struct mobj_t;
struct player_t;

// Tics of the pickup flash, the freeze and the spinning icon of a new power-up.
inline constexpr uint8_t POWERUP_PICKUP_TICS = 40;

// What the power-ups ask of the objects above: the aura, icon and barrier
// shell they show and the Super Pippit swarm. Every program installs every
// field first thing (D_InstallHooks in app/); one listed there as
// intentionally empty shows nothing, and a swarm that never starts has no time.
struct poweruphooks_t
{
	void (*spawn_aura)(player_t *player);
	void (*spawn_spinner)(mobj_t *zuda, int32_t kind, int32_t tics);
	void (*spawn_barrier)(player_t *player);
	int32_t (*swarm_time)(const player_t *player);
	void (*spawn_swarm)(player_t *player, int32_t tics);
	void (*extend_swarm)(player_t *player, int32_t tics);
	void (*end_swarm)(player_t *player);
};
extern poweruphooks_t powerup_hooks;

// The tics left of one power-up of the player; 0 for the others.
int32_t K_PowerUpRemaining(const player_t *player, int32_t kind);
// One bit (kind - 32) for each power-up the player has running.
uint32_t K_AnyPowerUpRemaining(const player_t *player);
// Gives a power-up for tics: its announcement, the freeze and darkness, then its effect.
void K_GivePowerUp(player_t *player, int32_t kind, int32_t tics);
// Drops every running power-up as a paper item carrying its time left.
void K_DropPowerUps(player_t *player);
