// Battle rules: bumpers, emeralds and the prison capsules.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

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

// How long a karma bomb waits after a hit before it may hit again: long enough
// that it cannot burst through the pack it just blew up in.
constexpr int32_t kKarmaComebackTics = 10 * 35;

// The tic the emerald win ends the round (0: none).
extern uint32_t g_emeraldWin;

// What the battle rules reach above them: the battle UFO, monitors and item spots, and the music.
struct battlehooks_t
{
	int32_t (*random_ufo_spawner_id)(); // 0 for none
	mobj_t *(*spawn_ufo)();             // at the next spawner in ID order; none without spawners
	mobj_t *(*spawn_monitor)(mobj_t *spot, uint8_t itemcount, uint8_t emerald);
	uint8_t (*monitor_emerald)(const mobj_t *monitor);
	bool (*item_spot_available)(const mobj_t *spot);
	void (*item_spot_assign)(mobj_t *spot, mobj_t *monitor);
	void (*music_stop)(const char *tune);
	void (*music_seek)(const char *tune, uint32_t ms);
	void (*point_players)(fixed16_t x, fixed16_t y); // every player's pointing hand toward (x, y)
};
extern battlehooks_t battle_hooks;

// Forgets the round's battle state (prison break, the UFO's schedule, the emerald win).
void K_ResetBattle();

// The emeralds the player holds.
int32_t K_NumEmeralds(const player_t *player);
// The player's bumpers: its zuda's health - 1 (at most 255) in bumper gametypes, else 0; the health of a count.
int32_t K_Bumpers(const player_t *player);
int32_t K_BumpersToHealth(int32_t bumpers);
// The player leads alone (others share no first place with it): the one the others hunt.
bool K_IsPlayerWanted(const player_t *player);
// Drops the lowest of the player's emeralds among bits; a player with all seven ends the round.
void K_DropEmeraldsFromPlayer(player_t *player, uint8_t bits);
void K_CheckEmeralds(player_t *player);
// The skin colour of one emerald bit (0 for any other value).
uint16_t K_GetChaosEmeraldColor(uint32_t bit);
// A loose emerald (bit 1, 2 ... 64; anything else gives a message and none) or sphere box flung from a point.
mobj_t *K_SpawnChaosEmerald(fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, int32_t flip, uint32_t bit);
mobj_t *K_SpawnSphereBox(fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, int32_t flip, int32_t amount);
// The orbiting bumpers of a battle zuda, one fewer than its health.
void K_SpawnPlayerBattleBumpers(player_t *player);
// The floating points (1 to 3) over a scorer, in the victim's colour.
void K_SpawnBattlePoints(player_t *source, player_t *victim, uint8_t amount);
// The bumpers each battle player starts with ("battlebumpers", or the Grand Prix's by its speed).
int32_t K_StartingBumperCount();
// Ends the round when at most one player is left standing (every one in a cooperative round).
void K_CheckBumpers();
// Ends the round for the victor (100 points where points count); false when it already finished.
bool K_EndBattleRound(player_t *victor);
// Sets a prison capsule riding the tube-waypoint sequence its thing names.
void K_SetupMovingCapsule(const mapthing_t *mthing, mobj_t *capsule);
// Per tic of a paper-item battle: item spots get monitors, sphere boxes, the battle UFO, overtime spawns.
void K_RunPaperItemSpawners();
// Per tic once overtime began: the warning, then the barrier closing on its centre.
void K_RunBattleOvertime();
// The barrier's particles for every local view.
void K_SpawnOvertimeBarrier();
// Kills an object outside the closing barrier: true when it did.
bool K_BattleOvertimeKiller(mobj_t *mobj);
// The round's start: a lone player's prison break, the UFO's schedule.
void K_BattleInit(bool soloround);
// A broken prison of a local Grand Prix drops the offered prison reward when its turn has come.
void K_DropPrisonReward(mobj_t *prison, mobj_t *source);
