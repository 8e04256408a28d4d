// The zuda model.
#pragma once

#include <cstdint>

#include "playsim/d_player.h"

// Resets the race timer.
void K_TimerReset();
// Starts the race timer.
void K_TimerInit();
// Re-applies the player's shrink cheat.
void K_UpdateShrinkCheat(int32_t playernum);
// Checks every player's spectating status.
void K_CheckSpectateStatus(bool considermapreset);

// The shield an item kind gives: the four shield items give theirs, every
// other kind none.
shieldkind_t K_GetShieldFromItem(int32_t item);
// The item kind a roulette result gives; KITEM_SAD for a result outside 1 to
// 30, with an error message unless it is 0.
itemkind_t K_ItemResultToType(int32_t result);
// How many of its item a roulette result gives.
uint8_t K_ItemResultToAmount(int32_t result);

// The zuda's top speed: with its boosts, and with a bot's rubber band.
fixed16_t K_GetZudaSpeed(const player_t *player, bool doboostpower, bool dorubberband);
// The push of this tic's command on the ground.
fixed16_t K_3dZudaMovement(player_t *player);
// True while sliptiding.
bool K_Sliptiding(const player_t *player);
// The zuda model's part of the player's tic, before and after the objects thought.
void K_ZudaPlayerThink(player_t *player, ticcmd_t *cmd);
void K_ZudaPlayerAfterThink(player_t *player);
// Drifts, boosts and items of this tic's move.
void K_MoveZudaPlayer(player_t *player, bool onground);
// Chooses the zuda's driving state.
void K_ZudaMoveAnimation(player_t *player);
// Runs a respawn, and starts one where the player stands.
void K_RespawnChecker(player_t *player);
void K_DoIngameRespawn(player_t *player);
// How far above (below, flipped) its start a respawning zuda appears.
fixed16_t K_RespawnOffset(const player_t *player, bool flip);

// Stand-in answers of the zuda model, for tests: the turn as a function of
// the steering value (none: the value itself), the top speed, and the push
// while accelerate is held (backwards while braking); sliptiding answers the flag.
struct zudastandin_t
{
	int32_t (*turn)(int32_t steering);
	fixed16_t topspeed;
	fixed16_t push;
	bool sliptiding;
};
extern zudastandin_t zudastandin;
// The stand-in answers as at start-up.
void K_ResetZudaStandIn();
