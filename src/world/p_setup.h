// The level's map tables and the loading of a map into them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/z_zone.h"
#include "resources/p_mapheader.h"
#include "world/r_defs.h"

struct mobj_t;
struct precipobj_t;
struct polyobj_t;
struct polymaplink_t;

// The level's tables: contiguous level-tagged zone arrays, freed with the level.
extern std::size_t numvertexes, numsegs, numsectors, numsubsectors, numnodes, numlines, numsides, nummapthings;
extern std::size_t num_orig_vertexes;
extern vertex_t *vertexes;
extern seg_t *segs;
extern sector_t *sectors;
extern subsector_t *subsectors;
extern bspnode_t *nodes;
extern line_t *lines;
extern side_t *sides;
extern mapthing_t *mapthings;

// A zero-filled level-tagged table of count elements; null for none.
template <typename T>
T *P_LevelTable(std::size_t count)
{
	return count ? static_cast<T *>(Z_Calloc(count * sizeof(T), ZT_LEVEL, nullptr)) : nullptr;
}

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
// Puts the map's rings, item patterns and hoops back as at the level start.
void P_ReloadRings();

// Derives a line's geometry from its vertices and ties its sides to it.
void P_InitializeLinedef(line_t *line);
// Store a reference; a number not below the table's count becomes 0.
void P_SetLinedefV1(std::size_t line, uint16_t vertexnum);
void P_SetLinedefV2(std::size_t line, uint16_t vertexnum);
void P_SetSidedefSector(std::size_t side, uint16_t sectornum);

// Loads a UDMF map from its TEXTMAP text: counts the blocks, allocates the
// tables, reads every block, runs the line pass and builds the level-flat
// table. False after the two scan errors (nothing allocated then); bad content
// is fatal. The text must stay valid during the call.
bool P_LoadTextmapMap(const char *text, std::size_t length);
// The same from a lump.
bool P_LoadTextmapLump(int32_t lumpnum);

// ------------------------------------------------------------------ the whole load

// The digest of the current map's data (the MD5 of its TEXTMAP).
extern uint8_t mapmd5[16];

// Loads the map of curmapvirt into the tables, in the fixed order: the map
// text, the line pass, the level flats, the node tree, blockmap and reject,
// linking, tags, spawn copies and the digest. False after the map-text scan
// errors and for maps this build cannot play; corrupt maps are fatal.
bool P_LoadMapFromFile();
// Writes "Map <name> is corrupt: <message>" to the log, then ends the program.
[[noreturn]] void CorruptMapError(const char *message);

// The line pass: each line's sectors and its trip-wire texture.
void P_ProcessLinedefs();
// Ties subsectors to sectors, lists each sector's lines and places its sound origin.
void P_LinkMapData();
// The spawn copies of sectors, lines and sides the network save compares against.
extern sector_t *spawnsectors;
extern line_t *spawnlines;
extern side_t *spawnsides;
void P_MakeSpawnCopies();
// A copy of text under the level tag.
char *P_LevelString(const char *text);
// Fatal when the map lacks vertices, sectors, sides or lines.
void P_CheckMapCounts();
// The level's tables for the counts, and the load-time level-flat table.
void P_AllocateMapData();
// Empties the map's tables and counts, which point into the level's memory.
void P_ResetMapData();
// No map digest: zeros, as before the first map.
void P_ResetMapDigest();

// A side's three textures, in the order of its texture numbers.
enum sidetexture_t : uint8_t
{
	SIDETEX_TOP,
	SIDETEX_BOTTOM,
	SIDETEX_MIDDLE,
};
// The number of the texture a map names for a side (R_TextureNumForName).
// When the table lacks the name the side shows the fallback texture, and the
// name the map gave is kept for the map text writer until the next map loads.
int32_t P_SideTextureNumForName(std::size_t side, sidetexture_t which, const char *name);
// The name the map gave a side texture the table lacks, while the side still
// shows the fallback texture it got for it; null otherwise.
const char *P_SideTextureGivenName(std::size_t side, sidetexture_t which, int32_t texture);

// ------------------------------------------------------------------ map text output

// Writes the loaded map to "<home>/TEXTMAP.<map>.txt" (converted, for a
// binary map); false, with the file removed, when it could not be written.
bool P_WriteTextmap();
// Writes the thing block of things[row], numbered number in its comment line;
// false when a write failed.
bool P_WriteTextmapThing(std::FILE *file, const mapthing_t *things, std::size_t row, std::size_t number);
// Appends the waypoint things of a binary map to the file P_WriteTextmap
// wrote, unless that failed.
void P_AppendTextmapWaypoints();
// Map text files that could not be written (or completed) since the count was cleared.
extern int32_t textmapwritefailures;
// No failure counted and no complete file to append waypoints to.
void P_ResetTextmapWriter();

// ------------------------------------------------------------------ the node tree

// Reads the tree of the current map from curmapvirt: ZNODES for a map text;
// SEGS, SSECTORS and NODES, or an extended lump in one of them, for a binary map.
void P_LoadMapBSP();
// Reads an extended tree (XGLN, XGL3, XNOD) whose signature allowed accepts.
void P_LoadExtendedNodes(const uint8_t *data, std::size_t size, const char *const *allowed);
// Reads the classic SSECTORS, NODES and SEGS lumps.
void P_LoadClassicBSP(const uint8_t *ssectors, std::size_t sssize, const uint8_t *nodedata, std::size_t nodesize,
	const uint8_t *segdata, std::size_t segsize);
// Ties a seg to its side and sectors and computes its light offsets.
void P_InitializeSeg(seg_t *seg);
// The box (top, bottom, left, right, in fixed point) the whole map lies in:
// the root node's two child boxes, or the vertices' box when the tree has no node.
void P_GetMapBounds(fixed16_t *box);

// ------------------------------------------------------------------ blockmap and reject

extern fixed16_t bmaporgx, bmaporgy;
extern int32_t bmapwidth, bmapheight;
// Four header words, one list offset per cell, then the lists (0, lines..., -1).
extern int32_t *blockmaplump;
// The cell words: blockmaplump + 4.
extern int32_t *blockmap;
extern std::size_t blockmaplumpsize; // words in blockmaplump
extern mobj_t **blocklinks;
extern polymaplink_t **polyblocklinks;
extern precipobj_t **precipblocklinks;
extern uint8_t *rejectmatrix;

// Takes the map's BLOCKMAP lump when it fits the map, else builds the
// blockmap; then the three link tables.
void P_LoadBlockMap(const uint8_t *data, std::size_t size);
// False, with a developer message, when the lump does not fit the map.
bool P_ReadBlockMapLump(const uint8_t *data, std::size_t size);
void P_CreateBlockMap();
// The reject bits, a copy at least numsectors squared bits long; null for an empty or missing lump.
void P_LoadReject(const uint8_t *data, std::size_t size);
// No blockmap, reject or link tables: they live in the level's memory.
void P_ResetBlockMap();

// ------------------------------------------------------------------ light offsets

void P_UpdateSegLightOffset(seg_t *seg);
bool P_SectorUsesDirectionalLighting(const sector_t *sector);
bool P_ApplyLightOffset(int32_t lightlevel, const sector_t *sector);
bool P_ApplyLightOffsetFine(int32_t lightlevel, const sector_t *sector);
// Loads the flat-lump level flats into the flat cache; the bytes counted.
extern std::size_t flatmemory;
std::size_t P_PrecacheLevelFlats();

// ------------------------------------------------------------------ add-ons added while the game runs

// The set-up of a batch of added files: -1 none pending, 0 files added, 1 and
// 2 the next stage. partadd_important: a file of the batch holds gameplay
// content (only then do stages 1 and 2 run). The batch's first file is
// partadd_earliestfile (resources/w_wad.h).
extern int8_t partadd_stage;
extern bool partadd_important;
// No staged batch, and no map lump named by the last file added.
void P_ResetAddonStage();

// What an archive added while the game runs means to the modules above the
// map: installed at start-up; each is told the archive's number.
struct addon_hooks_t
{
	void (*file_added)(uint16_t wadnum); // the credits refuse the archive's definitions
};
extern addon_hooks_t addon_hooks;
// The legacy OpenGL renderer's part in an archive added while the game runs,
// called only while that renderer runs (installed at start-up): the models of
// a sprite the archive gave new frames and of a new skin, every model looked
// up again, and its textures freed.
struct addon_legacy_hooks_t
{
	void (*add_sprite_model)(std::size_t sprite);
	void (*add_player_model)(int32_t skin);
	void (*reload_models)();
	void (*clear_textures)();
};
extern addon_legacy_hooks_t addon_legacy_hooks;

// Registers one file and what can be registered per file: its sounds and
// music, sprites, textures, brightmaps, skins, music definitions and sprite
// information. False when the file could not be loaded.
bool P_PartialAddWadFile(const char *name);
// The partial add, then every pending stage at once; false when the file
// could not be loaded.
bool P_AddWadFile(const char *name);
// A name holding ".vdl" (any case) is added as a file; any other names a lump, run as a
// definition file when it exists. False when nothing was found to run.
bool P_RunVDL(const char *name);
int8_t P_PartialAddGetStage();
// Runs the next stage of the pending set-up, or all of them with fullsetup;
// true when the set-up is complete. Fatal with nothing pending.
bool P_MultiSetupWadFiles(bool fullsetup);

// The map number (1-based) whose lump is the newest WADNAME lump, 0 for none.
extern int32_t wadnamemap;

// Connects every map header with its lump, pictures, cup and staff ghosts.
// Result bits: 1 a header got a new lump, 2 the current map's header did.
constexpr uint8_t MAPDATA_CHANGED = 1, MAPDATA_CURRENTMAP = 2;
uint8_t P_InitMapData();
// Medal times from the staff ghosts' times (ghosts without a time, 0 or all
// bits set, are left out): platinum, gold, silver, bronze, each slower than
// the one before until the 32-bit range ends; 1, 2, 3, 4 without a time.
void P_SetMedalTimes(mapheader_t *header);

// ------------------------------------------------------------------ the level start

// Set while a level starts, until its first tic has run (or at the end of the
// start when it rebuilds a network save).
extern bool levelloading;
extern bool g_reloadinggamestate;
extern uint32_t maptol;
extern char *maplumpname;
extern int32_t numcoopstarts;
extern uint8_t numlaps;
extern int32_t oldbest;
// Which of the map's tunes plays.
extern uint8_t mapmusrng;

// The frame the HUD draws the minimap in.
struct minimapinfo_t
{
	patch_t *minimap_pic;
	int32_t min_x, min_y, max_x, max_y; // map units
	int32_t map_w, map_h;
	int32_t minimap_w, minimap_h; // pixels
	fixed16_t offs_x, offs_y;
	fixed16_t zoom;
};
extern minimapinfo_t minimapinfo;

// Map-thing type numbers the level start treats apart.
constexpr uint16_t MT_AXIS_NUM = 1700, MT_AXISTRANSFER_NUM = 1701, MT_AXISTRANSFERLINE_NUM = 1702,
				   MT_LOOPENDPOINT_NUM = 2020, MT_LOOPCENTERPOINT_NUM = 2021, MT_HOOP_NUM = 1713;

// The frame interpolators a mover or effect read from a network save makes,
// as its start would have made them.
void P_CreateLoadedThinkerInterpolators(thinker_t *th);
// Spawns the players and starts the level's scripts, before its first tic.
void P_PostLoadLevel();
// Frees the level's zone memory and empties every table that points into it:
// the map, its tags, slopes, polyobjects, thinker lists and player starts.
void P_UnloadLevel();
// No level loading or loaded: the start's flags, the map's name and kinds,
// its start count, best time and minimap frame.
void P_ResetSetupState();
// No player, team, deathmatch or fault start, and no tube waypoint.
void P_ClearPlayerStarts();
// The minimap frame from the bound things of the map, or the map's bounds.
void P_InitMinimapInfo(const mapheader_t *header);
// The number of leading player starts that are set.
int32_t P_CountCoopStarts();

// The sky texture (at most 8 characters); with global also the level's default sky.
void P_SetupLevelSky(const char *name, bool global);
// Chooses mapmusrng and starts its tune.
void P_ResetLevelMusic();
void P_LoadLevelMusic();
bool P_UseContinuousLevelMusic();
// Loads the time-attack ghosts: records, guest and staff ghosts.
void P_LoadRecordGhosts();
