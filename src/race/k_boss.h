// The boss fight's state: its name and title card, the health bar the HUD draws and the weak spots it points out.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct mobj_t;

// The bar's full length, in units the HUD scales.
constexpr uint8_t BOSSHEALTHBARLEN = 110;
// Weak spots the HUD can point out at once.
constexpr int32_t NUMWEAKSPOTS = 8;
// Tics a weak spot is shown after it is declared.
constexpr int32_t WEAKSPOTANIMTIME = 105;
// Longest boss name or subtitle kept, in bytes without the terminator.
constexpr int32_t BOSSTEXTLEN = 63;

struct weakspot_t
{
	mobj_t *spot;   // counted
	int32_t type;   // the kind of spot; 0 plays no sound
	int32_t time;   // tics it is still pointed out
	uint16_t color; // skin colour of the pointer
	bool minimap;   // stays on the minimap after its time has run out
};

struct bossstate_t
{
	bool active;             // a boss fight is set up
	uint8_t targetbar;       // the bar's length to reach, 0 to BOSSHEALTHBARLEN
	uint8_t shownbar;        // the bar's length shown; moves toward targetbar one unit a tic
	fixed16_t segmentlength; // one segment's length; 0 for an undivided bar
	int32_t shaketics;       // tics the bar still shakes after a hit
	uint8_t pinchpoint;      // bar length at which the pinch phase starts
	uint8_t framelength;     // the frame's length; closes by 2 a tic once the bar has emptied
	char *bossname;          // zone copy, or none
	weakspot_t spots[NUMWEAKSPOTS];
	bool intro;               // the boss's introduction runs
	int32_t spotsoundpending; // kind of the weak spot whose sound the ticker still plays
	int32_t titlecardsound;   // the title card's sound
	char *bosssubtitle;       // zone copy, or none
};
extern bossstate_t bossinfo;

// Frees the names and puts the record back to no fight.
void K_ResetBossInfo();
// Sets a fight up in a boss gametype: name and subtitle (empty keeps the stored one), title sound (0 keeps it),
// the pinch phase's start as a fraction of the bar and the number of segments (0 none).
void K_InitBossHealthBar(const char *enemyname, const char *subtitle, int32_t titlesound, fixed16_t pinchmagnitude,
	uint8_t divisions);
// Sets the boss's health as a fraction of the bar and shakes the bar for at least jitterlen tics.
void K_UpdateBossHealthBar(fixed16_t magnitude, int32_t jitterlen);
// Registers a weak spot, or refreshes the one the object already holds.
void K_DeclareWeakspot(mobj_t *spot, int32_t type, uint16_t color, bool minimap);
// Moves the bar, the frame and the weak spots' times by one tic.
void K_BossInfoTicker();
// A boss fight is set up.
bool K_BossActive();
// The boss's introduction runs (its title card replaces the level's).
bool K_CheckBossIntro();
