// Level specials: animated textures and flats, sector specials and their set-up,
// and the neighbour queries that movers and lights pick their destinations from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"

struct sector_t;
struct line_t;
struct mobj_t;

#include "world/taglist.h"

struct player_t;

// Gives the level flats of the map being loaded their animation words.
void P_SetupLevelFlatAnims();

// ------------------------------------------------------------------ sector specials

// Runs the sector special of sector (or of the 3D floor's control sector
// roversector) for a player touching it.
void P_ProcessSpecialSector(player_t *player, sector_t *sector, sector_t *roversector);
// Stand-in: the last call and the number of calls so far.
struct specialsectorcall_t
{
	player_t *player;
	sector_t *sector, *roversector;
};
extern specialsectorcall_t lastspecialsectorcall;
extern int32_t specialsectorcalls;

// ------------------------------------------------------------------ polyobject specials

// Branches of the line special dispatcher for 480 to 492; each takes the
// special's arguments and succeeds whatever happens.
bool PolyDoor(const int32_t *args);                     // 480: sliding door
bool PolyDoorSwing(const int32_t *args);                // 481: swinging door
bool PolyMove(const int32_t *args);                     // 482: move
bool PolyRotate(const int32_t *args);                   // 484: rotate
bool PolyWaypoint(const int32_t *args);                 // 488: follow waypoints
bool PolySetVisibilityTangibility(const int32_t *args); // 489
bool PolyTranslucency(const int32_t *args);             // 491
bool PolyFade(const int32_t *args);                     // 492

// ------------------------------------------------------------------ tube waypoints

inline constexpr int32_t NUMTUBEWAYPOINTSEQUENCES = 256;
inline constexpr int32_t TUBEWAYPOINTSPERSEQUENCE = 256;
// Waypoint objects by sequence and number (counted references), and per
// sequence one more than the highest number added.
extern mobj_t *tubewaypoints[NUMTUBEWAYPOINTSEQUENCES][TUBEWAYPOINTSPERSEQUENCE];
extern uint16_t numtubewaypoints[NUMTUBEWAYPOINTSEQUENCES];

// Empties every sequence (the references are dropped without counting); at level start.
void P_ClearTubeWaypoints();
void P_AddTubeWaypoint(uint8_t sequence, uint8_t number, mobj_t *waypoint);
// The entry, or null; any numbers are safe.
mobj_t *P_GetTubeWaypoint(int32_t sequence, int32_t number);
mobj_t *P_GetFirstTubeWaypoint(int32_t sequence);
mobj_t *P_GetLastTubeWaypoint(int32_t sequence);
mobj_t *P_GetPreviousTubeWaypoint(const mobj_t *waypoint, bool wrap);
mobj_t *P_GetNextTubeWaypoint(const mobj_t *waypoint, bool wrap);
mobj_t *P_GetClosestTubeWaypoint(int32_t sequence, const mobj_t *mo);
// True when the sequence cannot form a path: fewer than two entries, or all at one place.
bool P_IsDegeneratedTubeWaypointSequence(int32_t sequence);
// A player touching a zoom-tube sector of that tag: the start (end false) or the end.
void P_ProcessZoomTube(player_t *player, mtag_t tag, bool end);

// ------------------------------------------------------------------ neighbour queries
// The neighbours of a sector are the sectors across its two-sided lines.
fixed16_t P_FindLowestFloorSurrounding(const sector_t *sector);  // own floor included
fixed16_t P_FindHighestFloorSurrounding(const sector_t *sector); // -500 units without neighbours
fixed16_t P_FindNextHighestFloor(const sector_t *sector, fixed16_t height); // height when none
fixed16_t P_FindNextLowestFloor(const sector_t *sector, fixed16_t height);  // height when none
fixed16_t P_FindLowestCeilingSurrounding(const sector_t *sector);  // 32000 units without neighbours
fixed16_t P_FindHighestCeilingSurrounding(const sector_t *sector); // 0 without neighbours
int16_t P_FindMinSurroundingLight(const sector_t *sector, int16_t max);

// ------------------------------------------------------------------ executors
// Runs the linedef executors tagged tag.
void P_LinedefExecute(int16_t tag, mobj_t *actor, sector_t *caller);
// Stand-in record of the executor runs, for tests.
struct linedefexecute_record_t
{
	int16_t tag;
	mobj_t *actor;
	sector_t *caller;
};
const linedefexecute_record_t *P_LinedefExecuteRecords(std::size_t *count);
void P_ClearLinedefExecuteRecords();
