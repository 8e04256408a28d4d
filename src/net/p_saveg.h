// The network save: the whole shared state of a running game, written by the
// server for a joining client and for rewind points, in a fixed order of
// blocks that each open with a 32-bit code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/g_grandprix.h"

struct savebuffer_t;
struct waypoint_t;
struct mobj_t;
struct customcolormap_t;
struct terraindef_t;

// The values of an extra colormap as the network save carries them.
struct netcolormap_t
{
	uint8_t fadestart, fadeend, flags;
	uint32_t rgba, fadergba;
	bool operator==(const netcolormap_t &) const = default;
};

// The room a network save is written into.
inline constexpr std::size_t NETSAVEGAMESIZE = 786432;
inline constexpr int32_t NUM_LUABANKS = 16;
// The scripts' reserved number banks, carried by both save files.
extern int32_t luabanks[NUM_LUABANKS];

// Writes the whole game at the cursor; resending adds the game tic. False when
// it did not fit before the buffer's end (nothing is written past it).
bool P_SaveNetGame(savebuffer_t *save, bool resending);
// Reads a save P_SaveNetGame wrote (reloading as its resending) and installs
// it; false, with the reason printed, for a save that is short, out of range
// or damaged.
bool P_LoadNetGame(savebuffer_t *save, bool reloading);

// Block 16 of the network save, also closing the Grand Prix save: the banks
// in use, then the consistency mark. The reader prints what it found wrong.
void P_ArchiveLuabanksAndConsistency(savebuffer_t *save);
bool P_UnArchiveLuabanksAndConsistency(savebuffer_t *save);

// The Players block: its code and every slot (the slots in game are those the
// Misc block set). The reader leaves object references empty; the whole load
// relinks them.
void P_NetArchivePlayers(savebuffer_t *save);
bool P_NetUnArchivePlayers(savebuffer_t *save);

// What the save asks of the modules above it; installed by D_InstallHooks.
struct netsavehooks_t
{
	void (*save_end_camera)(savebuffer_t *save);
	void (*load_end_camera)(savebuffer_t *save);
	void (*acs_archive)(savebuffer_t *save);
	void (*acs_unarchive)(savebuffer_t *save);
	void (*lua_archive)(savebuffer_t *save, bool network);
	void (*lua_unarchive)(savebuffer_t *save, bool network);
	// The waypoint's index in the track's table; SIZE_MAX for none.
	std::size_t (*waypoint_index)(const waypoint_t *waypoint);
	// The waypoint at an index, none past the table.
	waypoint_t *(*waypoint_at)(std::size_t index);
	int32_t (*follower_count)();
	const char *(*follower_name)(int32_t follower);
	int32_t (*follower_available)(const char *name); // -1 for none
	// The waypoint's object slot (counted).
	mobj_t **(*waypoint_mobj)(waypoint_t *waypoint);
	// The TERRAIN definition's index, SIZE_MAX for none; the definition at an index, none past the table.
	std::size_t (*terrain_index)(const terraindef_t *terrain);
	terraindef_t *(*terrain_at)(std::size_t index);
	// A colormap's values (none: the default's), and the level's colormap with those values, made when needed
	// (none for the default values).
	netcolormap_t (*colormap_values)(const customcolormap_t *colormap);
	customcolormap_t *(*colormap_with)(const netcolormap_t &values);
	// The level's sky texture name.
	const char *(*level_sky)();
	// The slot of the object the round-win camera follows after its swirl (counted).
	mobj_t **(*end_camera_pan)();
};
extern netsavehooks_t netsavehooks;

// No banks set, as at start-up.
void P_ResetNetSave();
