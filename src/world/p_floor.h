// Sector movers: the plane step every mover goes through, floor movers,
// elevators and continuously falling sectors.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "playsim/p_tick.h"

struct sector_t;
struct line_t;

// A distance per tic that reaches any destination on the first tic.
inline constexpr fixed16_t INSTANT_SPEED = 0x3FFFFFFF;

// Results of one plane step.
enum result_e : int32_t
{
	MOVEPLANE_OK = 0,       // moved
	MOVEPLANE_BLOCKED = 1,  // an object did not fit: the step was undone
	MOVEPLANE_PASTDEST = 2, // reached the destination
};

// Moves the floor (ceiling false) or the ceiling of a sector one step of speed
// toward dest; direction 1 up, -1 down (anything else moves nothing). Sets the
// sector's moved flag.
result_e T_MovePlane(sector_t *sector, fixed16_t speed, fixed16_t dest, bool crush, bool ceiling, int32_t direction);

// Floor mover kinds: 0 raise to the nearest higher floor, 1 instant lower,
// 2 move to a height, 3 instant move to a height, 4 move by a distance,
// 5 bounce with eased speed, 6 bounce at constant speeds, 7 crush once.

struct floormover_t
{
	thinker_t thinker;
	int32_t type;
	uint8_t crush;
	sector_t *sector;
	int32_t direction;
	int32_t finalflat;
	fixed16_t dest;
	fixed16_t speed;
	fixed16_t startspeed;
	int32_t pause, pausetimer;
	int16_t donetag;
	fixed16_t heightA, speedA, heightB, speedB;
};

// Elevator kinds: 1 up or down one step, 2 continuous, 3 camera scanner,
// 4 up to the highest neighbour, 5 bridge fall.

struct elevator_t
{
	thinker_t thinker;
	int32_t type;
	sector_t *sector;
	sector_t *othersector;
	int32_t direction;
	fixed16_t floordest, ceilingdest;
	fixed16_t speed, startspeed;
	int32_t low, high;
	int32_t crush;
	int32_t pause, pausetimer;
	fixed16_t floorfrom, ceilingfrom;
};

struct continuousfall_t
{
	thinker_t thinker;
	sector_t *sector;
	fixed16_t speed;
	int32_t direction;
	fixed16_t floorstart, ceilingstart;
	fixed16_t dest;
};

void T_MoveFloor(thinker_t *thinker);
void T_MoveElevator(thinker_t *thinker);
void T_ContinuousFalling(thinker_t *thinker);

// Floor starters: every sector of the tag without a floor mover gets one.
void EV_DoRaiseFloorToNearestFast(int16_t tag);
void EV_DoInstantLowerFloor(int16_t tag);
void EV_DoMoveFloorByHeight(int16_t tag, fixed16_t height, fixed16_t speed, int16_t completiontag, int32_t flat);
void EV_DoInstantMoveFloorByHeight(int16_t tag, fixed16_t height, int32_t flat);
void EV_DoMoveFloorByDistance(int16_t tag, fixed16_t distance, fixed16_t speed, bool instant);
void EV_DoBounceFloor(int16_t tag, bool constant, fixed16_t heightA, fixed16_t speedA, fixed16_t heightB,
	fixed16_t speedB, int32_t initialdelay, int32_t delay);
void EV_DoCrushFloorOnce(int16_t tag, fixed16_t speed);
// Dispatches on kind, reading the line's arguments and sides (the line may be
// null for kinds 0 and 1).
void EV_DoFloor(int16_t tag, line_t *line, int32_t kind);

// Elevator starters: every sector of the tag without a floor or ceiling mover.
void EV_DoElevateUp(int16_t tag);
void EV_DoElevateDown(int16_t tag);
void EV_DoElevateHighest(int16_t tag);
void EV_DoBridgeFall(int16_t tag);
void EV_DoContinuousElevator(int16_t tag, fixed16_t speed, int32_t initialdelay, int32_t delay, bool up);
void EV_DoElevator(int16_t tag, line_t *line, int32_t kind);

// One continuous fall for the sector, falling to (or rising from) the heights
// of backsector (null: the sector itself); takes no mover slot.
void EV_DoContinuousFall(sector_t *sector, sector_t *backsector, fixed16_t speed, bool backwards);
