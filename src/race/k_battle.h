// Battle rules: bumpers, emeralds and the prison capsules.
#pragma once

#include <cstdint>

struct mapthing_t;
struct mobj_t;
struct player_t;

// The battle is a prison break: the map's prison targets are in play.
extern bool battleprisons;

// The emeralds the player holds.
int32_t K_NumEmeralds(const player_t *player);
// The player's bumpers.
int32_t K_Bumpers(const player_t *player);
// Drops one of the player's emeralds; ends the round when one holds them all.
void K_DropEmeraldsFromPlayer(player_t *player);
void K_CheckEmeralds(player_t *player);
// The bumpers each battle player starts with; the round-end check after a player leaves.
int32_t K_StartingBumperCount();
void K_CheckBumpers();
// Sets a prison capsule riding the tube-waypoint sequence its thing names.
void K_SetupMovingCapsule(const mapthing_t *mthing, mobj_t *capsule);
