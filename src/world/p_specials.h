// Level specials: line specials and the one dispatcher that runs them, sector
// specials and actions, the finish line, animated textures and flats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "playsim/p_tick.h"
#include "world/r_defs.h"

struct mobj_t;
struct player_t;
struct polyobj_t;

// Gives the level flats of the map being loaded their animation words.
void P_SetupLevelFlatAnims();

// ------------------------------------------------------------------ 3D floors

// 3D-floor flags (fofflags) that the specials read.
// Stand-in: the 3D-floor module names every flag; these are the values it uses.
enum : uint32_t
{
	FOF_EXISTS = 0x1,
	FOF_BLOCKPLAYER = 0x2,
	FOF_BLOCKOTHERS = 0x4,
	FOF_SOLID = 0x6,
};

// Stand-in: the 3D-floor record, with the fields the specials read; the
// 3D-floor module gives it the plane references, rendering and bust fields.
struct ffloor_t
{
	std::size_t secnum; // the control sector's index
	uint32_t fofflags;
	line_t *master;
	sector_t *target;
	ffloor_t *next, *prev; // the target's list, in creation order
};

// ------------------------------------------------------------------ activation

// Who runs a special, and on whose behalf. Scripts see these field names.
struct activator_t
{
	mobj_t *mo;       // counted reference; may be null
	line_t *line;     // the line whose special runs, or null
	uint8_t side;     // 0: the object came from the line's front, 1: from its back
	sector_t *sector; // the sector the special runs for; may be null
	polyobj_t *po;    // set by scripts only
};

// True for the numbers that crossing, pushing, things and sector actions may
// run: 400-499, 2001 and 2003-2005.
inline bool P_CanActivateSpecial(int16_t special)
{
	return (special >= 400 && special <= 499) || special == 2001 || (special >= 2003 && special <= 2005);
}

// A zero-filled activator (level memory) holding a reference to mo; and its
// release: the reference is dropped before the record is freed.
activator_t *P_NewActivator(mobj_t *mo);
void P_FreeActivator(activator_t *activator);

// An object crossed a special line from side (0 front, 1 back).
void P_CrossSpecialLine(line_t *line, int32_t side, mobj_t *thing);
// A move of thing was blocked by line.
void P_PushSpecialLine(line_t *line, mobj_t *thing);
// Runs mo's own special with source as the activator (a death, a switch).
void P_ActivateThingSpecial(mobj_t *mo, mobj_t *source);

// A line special that runs after a number of tics (special thinker list).
struct executordelay_t
{
	thinker_t thinker;
	line_t *line;
	mobj_t *caller; // counted reference
	sector_t *sector;
	int32_t timer;
};
void T_ExecutorDelay(executordelay_t *e);

// Runs a line's special now, or after its delay.
void P_ActivateLinedefExecutor(line_t *line, mobj_t *actor, sector_t *caller);
// Fires the trigger lines of tag (binary-format maps; nothing runs on map text).
void P_LinedefExecute(mtag_t tag, mobj_t *actor, sector_t *caller);
// Tests one trigger line's condition and runs its chain; false when the
// condition failed, the chain could not be walked, or the map is map text.
bool P_RunTriggerLinedef(line_t *triggerline, mobj_t *actor, sector_t *caller);
// After a move: runs the sector actions when the sector or the on-ground state changed.
void P_CheckSectorTransitionalEffects(mobj_t *thing, sector_t *oldsector, bool wasgrounded);

// Runs one special. args holds NUM_SCRIPT_ARGS numbers (never null);
// stringargs NUM_SCRIPT_STRINGARGS texts or null. True when the special did
// its work or is not known; false when it failed (with a game-logic debug line).
bool P_ProcessSpecial(activator_t *activator, int16_t special, int32_t *args, char **stringargs);

// ------------------------------------------------------------------ helpers of the special branches

// A tag argument: its low 16 bits, signed.
inline mtag_t P_SpecialTag(int32_t arg)
{
	return static_cast<mtag_t>(static_cast<uint16_t>(arg));
}

// The first sector carrying tag, or null.
sector_t *P_FirstSectorOfTag(mtag_t tag);
// The first line carrying tag, or null.
line_t *P_FirstLineOfTag(mtag_t tag);

// The source sector of a special: the first sector of tag when tag is not 0,
// else the front sector of the activating line. Null when there is none; the
// caller reports which of the two was missing (tag != 0 tells).
sector_t *P_SpecialSourceSector(const activator_t *activator, mtag_t tag);

// ------------------------------------------------------------------ scrollers

enum scrolltype_t : int32_t
{
	SC_SIDE = 0,          // a side's textures
	SC_FLOOR = 1,         // a floor flat
	SC_CEILING = 2,       // a ceiling flat
	SC_CARRY = 3,         // objects on the floor
	SC_CARRY_CEILING = 4, // objects at the ceiling
};

struct scroller_t
{
	thinker_t thinker;
	fixed16_t dx, dy;     // per tic
	int32_t affectee;     // side (SC_SIDE) or sector
	int32_t control;      // sector whose height changes drive it; -1 for none
	fixed16_t last_height; // control's floor + ceiling at the last tic
	fixed16_t vdx, vdy;   // accumulated speed of an accelerating scroller
	int32_t accel;
	int32_t exclusive;
	int32_t type;
};
void T_Scroll(scroller_t *s);

// Moves one object by a carrying scroller's step.
void P_DoScrollMove(mobj_t *mo, fixed16_t dx, fixed16_t dy, int32_t exclusive);
// Stand-in record: the objects P_DoScrollMove was asked to move and by how much.
struct scrollmove_t
{
	mobj_t *mo;
	fixed16_t dx, dy;
};
extern std::vector<scrollmove_t> p_doscrollmove_calls;

// The fixed-point value of a decimal text: held at the ends of the 16.16
// range when it does not fit; *valid false (and 0) for "nan".
fixed16_t P_GravityTextToFixed(const char *text, bool *valid);

// ------------------------------------------------------------------ sectors

bool P_IsMobjTouchingSectorPlane(const mobj_t *mo, const sector_t *sector);
bool P_IsMobjTouching3DFloor(const mobj_t *mo, const ffloor_t *rover, sector_t *sector);
bool P_IsMobjTouchingPolyobj(const mobj_t *mo, const polyobj_t *po, const sector_t *polysector);
// The first sector an object touches whose legacy special has number in
// section (1-4), or whose special flags share a bit with flags; null for none.
sector_t *P_MobjTouchingSectorSpecial(mobj_t *mo, int32_t section, int32_t number);
sector_t *P_MobjTouchingSectorSpecialFlag(mobj_t *mo, uint32_t flags);
sector_t *P_PlayerTouchingSectorSpecial(player_t *player, int32_t section, int32_t number);
sector_t *P_PlayerTouchingSectorSpecialFlag(player_t *player, uint32_t flags);
// Binary maps: the first touched sector whose player trigger tag is one of line's tags.
sector_t *P_FindPlayerTrigger(player_t *player, line_t *line);
bool P_CanPlayerTrigger(std::size_t playernum);
bool P_IsPlayerValid(std::size_t playernum);

void P_ProcessSpecialSector(player_t *player, sector_t *sector, sector_t *roversector);
void P_EvaluateSpecialFlags(player_t *player, sector_t *sector);
void P_PlayerInSpecialSector(player_t *player);
void P_PlayerOnSpecial3DFloor(player_t *player, sector_t *sector);
void P_CheckMobjTrigger(mobj_t *mo, bool pushable);
void P_CheckMobjTouchingSectorActions(mobj_t *mo, bool continuous, bool sectorchanged);
// The per-tic advance of animated textures and level flats.
void P_AnimateLevelSpecials();
// Starts a zoom tube for a player (end: enters it backwards).
void P_ProcessZoomTube(player_t *player, mtag_t tag, bool end);
// Once per tic after the thinkers: time and point limits, then animations.
void P_UpdateSpecials();
fixed16_t P_GetSectorGravityFactor(const sector_t *sector);
void P_ApplyFlatAlignment(sector_t *sector, binangle_t angle, fixed16_t xoffs, fixed16_t yoffs, bool floor,
	bool ceiling);

// ------------------------------------------------------------------ laps

extern uint8_t numlaps;          // laps of the race
extern int32_t numcheatchecks;   // cheat checks in the level
extern uint32_t starttime;       // tic of the start signal
extern uint32_t linecrossed;     // time attack: tic of the first crossing, 0 before
extern uint8_t lastLowestLap;    // lowest lap of all players at the last counted crossing
extern bool thwompsactive;
extern bool rainbowstartavailable;

void K_HandleLapIncrement(player_t *player);
void K_HandleLapDecrement(player_t *player);
// Raises the end-of-race sign for a winner (tie: two or more finished in the same tic).
void P_SetupSignExit(player_t *player, bool tie);
void P_SetupSignObject(mobj_t *sign, mobj_t *playerobject, bool error);
