// The level's map tables and the loading of a map into them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/r_defs.h"

// The level's tables: contiguous level-tagged zone arrays, freed with the level.
extern std::size_t numvertexes, numsegs, numsectors, numsubsectors, numnodes, numlines, numsides,
	nummapthings;
extern std::size_t num_orig_vertexes;
extern vertex_t *vertexes;
extern seg_t *segs;
extern sector_t *sectors;
extern subsector_t *subsectors;
extern bspnode_t *nodes;
extern line_t *lines;
extern side_t *sides;
extern mapthing_t *mapthings;

// True when the map came from a TEXTMAP lump; its version, 0 when it states none.
extern bool udmf;
extern int32_t udmf_version;

// Floor and ceiling pictures, once per name. foundflats collects them while a
// map loads (MAXLEVELFLATS entries); levelflats holds them afterwards.
inline constexpr std::size_t MAXLEVELFLATS = 256;
extern std::size_t numlevelflats;
extern levelflat_t *levelflats;
extern levelflat_t *foundflats;
extern int32_t skyflatnum;

// Finds a level flat by name (8 characters, any case) or adds it: to table
// while loading (fatal beyond MAXLEVELFLATS), to levelflats at run time.
std::size_t Ploadflat(levelflat_t *table, const char *name, bool runtime);
std::size_t P_AddLevelFlat(const char *name, levelflat_t *table);
std::size_t P_AddLevelFlatRuntime(const char *name);
// The index of the flat of that name, or 0 when there is none.
std::size_t P_CheckLevelFlat(const char *name);

// Derives a line's geometry from its vertices and ties its sides to it.
void P_InitializeLinedef(line_t *line);
// Store a reference; a number not below the table's count becomes 0.
void P_SetLinedefV1(std::size_t line, uint16_t vertexnum);
void P_SetLinedefV2(std::size_t line, uint16_t vertexnum);
void P_SetSidedefSector(std::size_t side, uint16_t sectornum);

// Loads a UDMF map from its TEXTMAP text: counts the blocks, allocates the
// tables, reads every block, and builds the level-flat table. False after the
// two scan errors (nothing allocated then); bad content is fatal. The text
// must stay valid during the call.
bool P_LoadTextmapMap(const char *text, std::size_t length);
// The same from a lump.
bool P_LoadTextmapLump(int32_t lumpnum);
