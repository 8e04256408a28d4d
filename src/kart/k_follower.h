// Followers: the small companions that trail a zuda.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct mobj_t;
struct player_t;
struct skin_t;

constexpr int32_t MAXFOLLOWERS = 1024;
constexpr int32_t MAXFOLLOWERCATEGORIES = 64;
// Follower colours that follow the player's own.
constexpr uint16_t FOLLOWERCOLOR_MATCH = 65535;
constexpr uint16_t FOLLOWERCOLOR_OPPOSITE = 65534;
// A follower without a category.
constexpr uint8_t FOLLOWERCATEGORY_NONE = 255;

enum followermode_t : int32_t
{
	FOLLOWERMODE_FLOAT = 0,
	FOLLOWERMODE_GROUND = 1,
};

// One follower, filled from a FOLLOWER block.
struct followerdef_t
{
	char name[17];
	char icon[9];
	uint8_t category;      // index into followercategories, FOLLOWERCATEGORY_NONE for none
	uint16_t defaultcolor; // a skin colour, FOLLOWERCOLOR_MATCH or FOLLOWERCOLOR_OPPOSITE
	int32_t mode;          // followermode_t
	fixed16_t scale;
	fixed16_t bubblescale; // 0: no bubble
	binangle_t atangle;
	fixed16_t dist;
	fixed16_t height;
	fixed16_t zoffs;
	fixed16_t horzlag;
	fixed16_t vertlag;
	fixed16_t anglelag;
	fixed16_t bobamp;
	int32_t bobspeed;
	int32_t idlestate;
	int32_t followstate;
	int32_t hurtstate;
	int32_t winstate;
	int32_t losestate;
	int32_t hitconfirmstate;
	int32_t hitconfirmtime; // tics
	int32_t ringstate;
	int32_t ringtime; // tics
	int32_t hornsound;
};
extern followerdef_t followers[MAXFOLLOWERS];
extern int32_t numfollowers;

// A group of followers on the character-select menu.
struct followergroup_t
{
	char name[17];
	char icon[9];
	uint8_t numincategory;
};
extern followergroup_t followercategories[MAXFOLLOWERCATEGORIES];
extern int32_t numfollowercategories;

// Number of the follower of that name (any case), or -1.
int32_t K_FollowerAvailable(const char *name);
// Whether the follower may be chosen: its unlockable, when it has one, is unlocked (any follower during replay
// playback; -1, none, always).
bool K_FollowerUsable(int32_t followernum);
// No followers and no follower categories, as at start-up.
void K_ResetFollowers();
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
