// Map things turned into objects: type lookup by editor number, spawn
// heights, the per-type set-up, item patterns and hoops, and what they ask of
// the game above the object code.
#pragma once

#include <cstdint>
#include <string>

#include "math/m_fixed.h"

struct mapthing_t;
struct mobj_t;
struct mapheader_t;

using mobjtype_t = int32_t;

// The first object type whose editor number is editornumber; MT_UNKNOWN when none is.
mobjtype_t P_GetMobjtype(uint16_t editornumber);
// The thing's index in the map as text; "-1" for a thing outside the map's list.
std::string P_MapThingName(const mapthing_t *mthing);
// Whether the number names a row of the object table.
bool P_IsValidMobjtype(mobjtype_t type);
// Forgets the editor-number index: object rows changed their numbers.
void P_InvalidateMobjtypeIndex();
// Drops the index and its memory.
void P_ResetMobjtypeIndex();
// The height an object of the type spawns at for a thing at (x, y): dz plus
// offset (scaled) above the floor or the layer-th 3D floor, or hanging from
// the ceiling when flipped. ONFLOORZ for the axis types.
fixed16_t P_GetMobjSpawnHeight(mobjtype_t type, fixed16_t x, fixed16_t y, fixed16_t dz, fixed16_t offset, uint8_t layer,
	bool flip, fixed16_t scale);
// The spawn height of an object of the type for the map thing at (x, y).
fixed16_t P_GetMapThingSpawnHeight(mobjtype_t type, const mapthing_t *mthing, fixed16_t x, fixed16_t y);
struct mapthing_game_t;
// The type a thing of the type spawns as in this game: MT_NULL when the
// gametype leaves it out, or its replacement.
mobjtype_t P_FilterMapThingType(mobjtype_t type, const mapthing_t *mthing, const mapthing_game_t &game);
// Creates the thing's object at the position and sets it up; none when the
// set-up removed it.
mobj_t *P_SpawnMobjFromMapThing(mapthing_t *mthing, fixed16_t x, fixed16_t y, fixed16_t z, mobjtype_t type);
// The thing's special, arguments and strings copied into the object.
void P_CopyMapThingSpecialFieldsToMobj(const mapthing_t *mthing, mobj_t *mobj);
// The per-type set-up of a fresh object; false when it is missing or was removed.
bool P_SetupSpawnedMapThing(mapthing_t *mthing, mobj_t *mobj);
// Binds a medal object to its medal; false tells the caller to remove it.
bool P_SetupEmblem(mapthing_t *mthing, mobj_t *mobj);
// Gives a spray can its colour and visibility.
void P_SprayCanInit(mobj_t *mobj);
// Registers a skybox view or centre point under the thing's ID (0-15).
void P_InitSkyboxPoint(mobj_t *mobj, const mapthing_t *mthing);
// Whether another live cheat check has the object's number.
bool P_MapAlreadyHasCheatcheck(const mobj_t *mobj);
// Moves the object onto the nearest finish line of its sector.
void P_SnapToFinishLine(mobj_t *mobj);

// At most this many objects come from one pattern or hoop thing.
constexpr int32_t MAXTHINGOBJECTS = 1024;
// Item type lists of patterns: at most 128 types.
constexpr int32_t MAXPATTERNTYPES = 128;
// Fills types from a text of type names or numbers split at spaces; no text
// gives one MT_RING. The number of entries.
uint8_t P_ParseItemTypes(const char *text, mobjtype_t *types);
void P_SpawnItemRow(mapthing_t *mthing, mobjtype_t *types, uint8_t count, int32_t numitems, fixed16_t spacing,
	fixed16_t zspacing, int16_t angle);
void P_SpawnItemCircle(mapthing_t *mthing, mobjtype_t *types, uint8_t count, int32_t numitems, fixed16_t radius);
// A map thing spawned as the level start spawns it: a pattern, a hoop or one object.
void P_SpawnMapThingOfAnyKind(mapthing_t *mthing);
// Places a hoop segment around its centre.
void P_MoveHoop(mobj_t *mobj);

// The rules of the running game a map thing's spawn depends on.
struct mapthing_game_t
{
	bool circuit;     // the gametype races laps (GTR_CIRCUIT)
	bool spheres;     // ... collects spheres instead of rings (GTR_SPHERES)
	bool paperitems;  // ... places paper item spots (GTR_PAPERITEMS)
	bool checkpoints; // GTR_CHECKPOINTS
	bool bosses;      // GTR_BOSS
	bool special;     // the special-stage gametype
	uint8_t modeattacking;
	bool induel;
	bool gpbonus; // a grand prix runs a bonus event
	bool objectplacing;
	uint8_t tutorialchallenge;
	int16_t gamemap;           // 1-based
	const mapheader_t *header; // of gamemap, or none
	bool addedmap;             // the map came from an add-on
	int32_t spraycans;         // spray cans known to the progress record
	int32_t collectedcans;
};
// A map medal found for a thing.
struct mapthing_emblem_t
{
	int32_t index; // in the medal table
	char sprite;
	bool timed;    // GE_TIMED: var is its time limit
	bool follower; // GE_FOLLOWER: textvar names a follower
	int32_t var;
	const char *textvar;
	uint16_t color;
};

// What map-thing spawning asks of the game, the kart model and the progress
// record.
// Every program installs every field first thing (D_InstallHooks in app/);
// one listed there as intentionally empty answers 0, false or none.
struct mapthing_hooks_t
{
	mapthing_game_t (*game)();
	// A start thing (types 1-16, 33-36) recorded in the game's start tables.
	void (*record_start)(mapthing_t *mthing);
	bool (*is_duel_item)(mobjtype_t type);
	bool (*duel_item_always_spawns)(const mapthing_t *mthing);
	// An object of the type spawned: a challenge destructible counts.
	void (*destructible_spawned)(mobjtype_t type);
	// The level's counts of spray cans and prison capsules placed.
	int32_t *(*spray_cans_placed)();
	int32_t *(*capsules_placed)();
	bool (*map_emblem)(int16_t gamemap, int32_t tag, mapthing_emblem_t *out);
	// A follower by name: its number (-1 when unknown) and its mode.
	int32_t (*follower)(const char *name, int32_t *mode);
	bool (*spray_can_color)(int32_t can, uint16_t *color);
	void (*moving_capsule)(const mapthing_t *mthing, mobj_t *capsule);
	// The scripts' MapThingSpawn hooks: true when one took over the set-up.
	bool (*scripts_take_over)(mobj_t *mobj, mapthing_t *mthing);
};
extern mapthing_hooks_t mapthing_hooks;
