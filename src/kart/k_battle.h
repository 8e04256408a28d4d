// Battle rules the zuda model and the damage code ask about: power-ups,
// bumpers, emeralds and the moving prison capsules.
#pragma once

#include <cstdint>

struct mapthing_t;
struct mobj_t;
struct player_t;

// The tics left of a battle power-up of the player.
int32_t K_PowerUpRemaining(const player_t *player, int32_t kind);
// Gives a battle power-up for tics.
void K_GivePowerUp(player_t *player, int32_t kind, int32_t time);
// Drops one of the player's emeralds; ends the round when one holds them all.
void K_DropEmeraldsFromPlayer(player_t *player);
void K_CheckEmeralds(player_t *player);
// The bumpers each battle player starts with; the round-end check after a player leaves.
int32_t K_StartingBumperCount();
void K_CheckBumpers();
// Sets a prison capsule riding the tube-waypoint sequence its thing names.
void K_SetupMovingCapsule(const mapthing_t *mthing, mobj_t *capsule);
