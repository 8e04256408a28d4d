// Ceiling movers and crushers.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "playsim/p_tick.h"

struct sector_t;
struct line_t;

// Kinds: 0 raise to the highest neighbour ceiling, 1 lower to the lowest
// neighbour ceiling, 2 instant raise, 4 raise and crush (cycling), 5 crush the
// ceiling once, 6 crush both planes once, 7 move to a height, 8 instant move
// to a height, 9 move by a distance, 10 bounce with eased speed, 11 bounce at
// constant speeds.
struct ceiling_t
{
	thinker_t thinker;
	int32_t type;
	sector_t *sector;
	fixed16_t bottom, top;
	fixed16_t speed;
	int32_t pause, pausetimer;
	uint8_t crush;
	int32_t finalflat;
	int32_t direction;
	int16_t donetag;
	fixed16_t startspeed;
	// Bouncing: the two ends and the speed toward each. Crushers: speedA
	// crushes, speedB returns.
	fixed16_t heightA, speedA, heightB, speedB;
};

void T_MoveCeiling(thinker_t *thinker);
void T_CrushCeiling(thinker_t *thinker);

// Starters: every sector of the tag without a ceiling mover gets one; 1 when
// at least one was made.
int32_t EV_DoRaiseCeilingToHighest(int16_t tag);
int32_t EV_DoLowerCeilingToLowestFast(int16_t tag);
int32_t EV_DoInstantRaiseCeiling(int16_t tag);
int32_t EV_DoMoveCeilingByHeight(int16_t tag, fixed16_t height, fixed16_t speed, int16_t completiontag, int32_t flat);
int32_t EV_DoInstantMoveCeilingByHeight(int16_t tag, fixed16_t height, int32_t flat);
int32_t EV_DoMoveCeilingByDistance(int16_t tag, fixed16_t distance, fixed16_t speed, bool instant);
int32_t EV_DoBounceCeiling(int16_t tag, bool constant, fixed16_t heightA, fixed16_t speedA, fixed16_t heightB,
	fixed16_t speedB, int32_t initialdelay, int32_t delay);
// Dispatches on kind, reading the line's arguments and sides (the line may be
// null for kinds 0 to 2).
int32_t EV_DoCeiling(int16_t tag, line_t *line, int32_t kind);

// Crushers, driven by T_CrushCeiling.
int32_t EV_DoRaiseAndCrushCeiling(int16_t tag, fixed16_t speed, fixed16_t upspeed);
int32_t EV_DoCrushCeilingOnce(int16_t tag, fixed16_t speed);
int32_t EV_DoCrushBothOnce(int16_t tag, fixed16_t speed);
int32_t EV_DoCrush(int16_t tag, line_t *line, int32_t kind);
