// Sector movers: the plane step every mover goes through, floor movers,
// elevators and continuously falling sectors; and the sector thinkers built
// on them: water-bobbing and bouncing 3D floors, crumbling floors and their
// debris, item blocks, thwomps, rising platforms, the camera scanner, plane
// displacement and the binary-format trigger thinkers.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "playsim/p_tick.h"

struct sector_t;
struct line_t;
struct mobj_t;
struct player_t;
struct ffloor_t;
struct msecnode_t;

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

// ------------------------------------------------------------------ sector thinkers

// The crumble state of a control sector (crumblestate).
enum : int32_t
{
	CRUMBLE_NONE = 0,
	CRUMBLE_READY = 1,
	CRUMBLE_ACTIVATED = 2,
	CRUMBLE_FALL = 3,
	CRUMBLE_RESTORE = 4,
};

// Crumbler flags.
enum : uint8_t
{
	CF_RETURN = 1,
	CF_FLOATBOB = 2,
	CF_REVERSE = 4,
};

// Rising-platform flags.
enum : uint8_t
{
	RF_REVERSE = 1,
	RF_SPINDASH = 2,
	RF_DYNAMIC = 4,
};

struct floatsector_t
{
	thinker_t thinker;
	line_t *sourceline; // the 3D floor's master line
	sector_t *sector;   // the control sector
	int16_t tag;        // the target sectors
};

struct bouncingsector_t
{
	thinker_t thinker;
	line_t *sourceline;
	sector_t *sector;
	fixed16_t momz; // positive downward
	fixed16_t distance;
	fixed16_t floorrest, ceilingrest;
	int32_t low;
};

struct crumbler_t
{
	thinker_t thinker;
	line_t *sourceline;
	sector_t *sector;
	player_t *player;
	int32_t direction;
	int32_t origalpha;
	int32_t timer;
	fixed16_t speed;
	fixed16_t floorstart, ceilingstart;
	uint8_t flags;
};

struct marioblock_t
{
	thinker_t thinker;
	sector_t *sector;
	fixed16_t speed;
	int32_t direction;
	fixed16_t floorstart, ceilingstart;
	int16_t tag;
};

struct mariocheck_t
{
	thinker_t thinker;
	line_t *sourceline;
	sector_t *sector;
};

struct thwompsector_t
{
	thinker_t thinker;
	line_t *sourceline;
	sector_t *sector;
	fixed16_t crushspeed, retractspeed;
	int32_t direction; // 0 armed, -1 falling, 1 rising
	fixed16_t floorstart, ceilingstart;
	int32_t delay;
	int16_t tag;
	int16_t sound;
	int32_t initdelay;
};

struct risingplatform_t
{
	thinker_t thinker;
	int16_t tag;
	sector_t *sector;
	fixed16_t bottom, top; // bounds of the ceiling
	fixed16_t basespeed, extraspeed;
	uint8_t shaketimer;
	uint8_t flags;
};

struct noenemies_t
{
	thinker_t thinker;
	line_t *sourceline;
};

struct eachtime_t
{
	thinker_t thinker;
	line_t *sourceline;
	int32_t playersinarea[16];
	int32_t triggeronexit;
};

struct planedisplace_t
{
	thinker_t thinker;
	int32_t affectee, control;
	fixed16_t lastheight;
	fixed16_t speed;
	uint8_t reverse;
	int32_t type; // 0 floor, 1 ceiling, 2 both
};

// The camera scanner uses the elevator record (kind 3); its crush field holds
// the angle in whole degrees.

// While false thwomps wait; set when the race starts.
extern bool thwompsactive;

// A player landing on a water-bobbing 3D floor sets it bouncing.
void EV_BounceSector(sector_t *control, fixed16_t momz, line_t *sourceline);
// Starts a crumbling 3D floor; false when its control sector is busy.
bool EV_StartCrumble(sector_t *control, ffloor_t *rover, bool floating, player_t *player, int32_t origalpha,
	bool crumblereturn);
// Shatters a 3D floor into debris: in sector, or with sector null in every
// sector the control sector is attached to.
void EV_CrumbleChain(sector_t *sector, ffloor_t *rover);
// A block 3D floor hit from below by puncher in sector.
void EV_MarioBlock(ffloor_t *rover, sector_t *sector, mobj_t *puncher);
// The item inside a block: from a sector's touching list, or null.
mobj_t *SearchMarioNode(msecnode_t *node);

// Makers of the records the 3D-floor and special set-up create.
floatsector_t *P_SpawnFloatSector(line_t *sourceline, sector_t *control, int16_t tag);
mariocheck_t *P_SpawnMarioBlockChecker(line_t *sourceline, sector_t *control);
thwompsector_t *P_SpawnThwomp(line_t *sourceline, sector_t *control, fixed16_t crushspeed, fixed16_t retractspeed,
	int16_t tag, int16_t sound, int32_t initdelay);
risingplatform_t *P_SpawnRisingPlatform(int16_t tag, sector_t *control, fixed16_t bottom, fixed16_t top,
	fixed16_t speed, uint8_t flags);
elevator_t *P_SpawnCameraScanner(sector_t *source, sector_t *watched, int32_t angle);
// Forgets the camera settings the scanners saved and the thwomps' activation
// (at a level start).
void P_ResetFloorThinkers();
// Plane displacement (special 65): one for every sector tagged args[0].
void P_SpawnPlaneDisplacement(line_t *line);
noenemies_t *P_SpawnNoEnemiesCheck(line_t *sourceline);
eachtime_t *P_SpawnEachTimeThinker(line_t *sourceline, bool triggeronexit);

void T_FloatSector(floatsector_t *floater);
void T_BounceCheese(bouncingsector_t *bouncer);
void T_StartCrumble(crumbler_t *crumble);
void T_MarioBlock(marioblock_t *block);
void T_MarioBlockChecker(mariocheck_t *block);
void T_ThwompSector(thwompsector_t *thwomp);
void T_RaiseSector(risingplatform_t *raise);
void T_CameraScanner(elevator_t *elevator);
void T_PlaneDisplace(planedisplace_t *pd);
void T_NoEnemiesSector(noenemies_t *nobaddies);
void T_EachTimeThinker(eachtime_t *eachtime);
