// The followers and follower categories definition files describe.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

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
// No followers and no follower categories, as at start-up.
void K_ResetFollowers();
