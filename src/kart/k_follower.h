// Followers: the small companions that trail a zuda.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct mobj_t;
struct player_t;
struct skin_t;
struct followerdef_t;

// Whether the follower may be chosen: its unlockable, when it has one, is unlocked (any follower during replay
// playback; -1, none, always).
bool K_FollowerUsable(int32_t followernum);
// Chooses the player's follower by name ("None" for none) or number; an unknown one warns and gives none. A new
// choice removes the follower object, which the next tic spawns anew.
bool K_SetFollowerByName(int32_t playernum, const char *name);
void K_SetFollowerByNum(int32_t playernum, int32_t num);
// Removes the player's follower object with its bubbles and horn.
void K_RemoveFollower(player_t *player);
// The colour a follower is drawn in: its own, the definition's, or the player's ("Match", FOLLOWERCOLOR_MATCH) or
// its opposite ("Opposite").
uint16_t K_GetEffectiveFollowerColor(uint16_t followercolor, const followerdef_t *def, uint16_t playercolor,
	const skin_t *skin);
// The follower in effect: the chosen one, or the one a ring-using player without one gets.
int32_t K_GetEffectiveFollowerSkin(const player_t *player);

// Each tic after the player's own after-think: spawns, moves, colours and
// animates the player's follower.
void K_HandleFollower(player_t *player);
// The follower shows state (0: nothing, for good) when its situation kind changes; the state is entered without its
// action.
void K_UpdateFollowerState(mobj_t *follower, int32_t state, int32_t kind);
void K_SetFollowerState(mobj_t *follower, int32_t state);
// The follower's horn as its player looks back, for one viewing player (the player itself included), and its
// reaction when its player hits someone.
void K_FollowerHornTaunt(player_t *taunter, player_t *viewer, bool melody = false);
void K_FollowerHitReaction(player_t *player);
