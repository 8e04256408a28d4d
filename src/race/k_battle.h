// Battle rules: bumpers, emeralds and the prison capsules.
#pragma once

#include <cstdint>

struct mapthing_t;
struct mobj_t;
struct player_t;

// The battle is a prison break: the map's prison targets are in play.
extern bool battleprisons;
// The battle UFO's round: the ID of the spawner of the last one, the tic the next one is due, and whether a map
// without spawners was already reported.
struct battleufo_t
{
	int32_t lastspawnerid;
	uint32_t nexttic;
	bool toldnospawner;
};
extern battleufo_t g_battleufo;

// What the battle rules call in the audio system above them.
struct battlehooks_t
{
	void (*stop_tune)(const char *tune);
};
extern battlehooks_t battle_hooks;

// The emeralds the player holds.
int32_t K_NumEmeralds(const player_t *player);
// The player's bumpers: its zuda's health - 1 (at most 255) in bumper gametypes, else 0; the health of a count.
int32_t K_Bumpers(const player_t *player);
int32_t K_BumpersToHealth(int32_t bumpers);
// The player leads alone (others share no first place with it): the one the others hunt.
bool K_IsPlayerWanted(const player_t *player);
// Drops one of the player's emeralds; a player with all seven ends the round.
void K_DropEmeraldsFromPlayer(player_t *player);
void K_CheckEmeralds(player_t *player);
// The bumpers each battle player starts with ("battlebumpers", or the Grand Prix's by its speed).
int32_t K_StartingBumperCount();
// Ends the round when at most one player is left standing (every one in a cooperative round).
void K_CheckBumpers();
// Ends the round for the victor (100 points where points count); false when it already finished.
bool K_EndBattleRound(player_t *victor);
// Sets a prison capsule riding the tube-waypoint sequence its thing names.
void K_SetupMovingCapsule(const mapthing_t *mthing, mobj_t *capsule);
