// Polyobject movers: the thinkers that turn, slide, open, wave and fade
// polyobjects, and the starters that create them.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"
#include "playsim/p_tick.h"

struct sector_t;

// Turns the polyobject by speed per tic until distance is used up
// (POLYROTATE_FOREVER: never stops).
struct polyrotate_t
{
	thinker_t thinker;
	int32_t polyid;
	int32_t speed; // binangle_t per tic, signed: positive is counter-clockwise
	uint32_t distance;
	uint8_t turnflags; // 0x1 riding players, 0x2 other riding objects
};
inline constexpr uint32_t POLYROTATE_FOREVER = 0xFFFFFFFF;

// Straight movement; a waving flag keeps its phase step, amplitude, phase and
// wave direction in speed, dx, distance and angle.
struct polymove_t
{
	thinker_t thinker;
	int32_t polyid;
	fixed16_t speed;
	fixed16_t dx, dy;
	fixed16_t distance;
	uint32_t angle; // fine angle
};

struct polywaypoint_t
{
	thinker_t thinker;
	int32_t polyid;
	fixed16_t speed;
	int32_t sequence;
	int32_t waypointnum;
	int32_t direction;  // 1 forwards, -1 backwards
	uint8_t returnmode; // 0 stop, 1 wrap to the other end, 2 come back
	uint8_t repeat;
	uint8_t stopafter;
};

struct polyslidedoor_t
{
	thinker_t thinker;
	int32_t polyid;
	int32_t opendelay;
	int32_t delaytimer;
	fixed16_t startspeed, speed;
	fixed16_t startdistance, distance;
	uint32_t startangle, angle, backangle; // fine angles
	fixed16_t dx, dy;
	uint8_t returning;
};

struct polyswingdoor_t
{
	thinker_t thinker;
	int32_t polyid;
	int32_t opendelay;
	int32_t delaytimer;
	int32_t startspeed, speed;       // binangle_t per tic
	int32_t startdistance, distance; // binangle_t amounts
	uint8_t returning;
};

struct polydisplace_t
{
	thinker_t thinker;
	int32_t polyid;
	sector_t *control;
	fixed16_t dx, dy; // movement per unit of height change
	fixed16_t lastheights;
};

struct polyrotdisplace_t
{
	thinker_t thinker;
	int32_t polyid;
	sector_t *control;
	fixed16_t rotscale; // degrees per unit of height change
	uint8_t turnflags;
	fixed16_t lastheights;
};

struct polyfade_t
{
	thinker_t thinker;
	int32_t polyid;
	int32_t sourcevalue;
	int32_t destvalue;
	uint8_t docollision;
	uint8_t doghostfade;
	uint8_t ticbased;
	int32_t duration; // tics, or the speed per tic when not tic-based
	int32_t timer;
};

void T_PolyObjRotate(thinker_t *thinker);
void T_PolyObjMove(thinker_t *thinker);
void T_PolyObjWaypoint(thinker_t *thinker);
void T_PolyDoorSlide(thinker_t *thinker);
void T_PolyDoorSwing(thinker_t *thinker);
void T_PolyObjDisplace(thinker_t *thinker);
void T_PolyObjRotDisplace(thinker_t *thinker);
void T_PolyObjFlag(thinker_t *thinker);
void T_PolyObjFade(thinker_t *thinker);

enum : int32_t
{
	POLY_DOOR_SLIDE = 0,
	POLY_DOOR_SWING = 1,
};

// Starters: true when a mover was started. All but the waypoint starter also
// start the same mover on the polyobject's children, each polyobject once.
bool EV_DoPolyObjRotate(int32_t id, int32_t direction, int32_t speed, int32_t distance, int32_t flags);
bool EV_DoPolyObjMove(int32_t id, fixed16_t distance, fixed16_t speed, binangle_t angle, bool override);
bool EV_DoPolyObjWaypoint(int32_t id, int32_t sequence, fixed16_t speed, int32_t returnmode, int32_t flags);
// Sliding doors take speed and distance in fixed point and a direction; swinging
// doors take speed in eighths of a degree and distance in degrees.
bool EV_DoPolyDoor(int32_t id, int32_t type, fixed16_t speed, binangle_t angle, fixed16_t distance, int32_t delay);
bool EV_DoPolyObjDisplace(int32_t id, sector_t *control, fixed16_t dx, fixed16_t dy);
bool EV_DoPolyObjRotDisplace(int32_t id, sector_t *control, fixed16_t rotscale, uint8_t turnflags);
bool EV_DoPolyObjFlag(int32_t id, int32_t speed, binangle_t angle, int32_t amplitude);
bool EV_DoPolyObjFade(int32_t id, int32_t destvalue, bool docollision, bool doghostfade, bool ticbased, int32_t speed);
