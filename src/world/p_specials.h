// Level specials: animated textures and flats, sector specials and their set-up,
// and the neighbour queries that movers and lights pick their destinations from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"

struct sector_t;
struct line_t;
struct mobj_t;

// Gives the level flats of the map being loaded their animation words.
void P_SetupLevelFlatAnims();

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
