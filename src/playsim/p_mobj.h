// Map objects: the object record, its flag words (the first of them comes
// from the object table: info/info_flags.h), precipitation drops and the
// weather kinds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"
#include "info/info_flags.h"
#include "math/tables.h"
#include "playsim/p_inter.h"
#include "playsim/p_tick.h"

struct mobjinfo_t;
struct state_t;
struct skin_t;
struct subsector_t;
struct ffloor_t;
struct pslope_t;
struct mapthing_t;
struct terraindef_t;
struct player_t;
struct msecnode_t;
struct mprecipsecnode_t;
struct sector_t;
struct line_t;

using mobjtype_t = int32_t;

// flags2; bits 1, 3, 30 and 31 carry no flag.
// clang-format off
enum mobjflag2_t : uint32_t
{
	MF2_AXIS = 1u << 0, MF2_DONTRESPAWN = 1u << 2, MF2_AUTOMATIC = 1u << 4, MF2_RAILRING = 1u << 5,
	MF2_BOUNCERING = 1u << 6, MF2_EXPLOSION = 1u << 7, MF2_SCATTER = 1u << 8, MF2_BEYONDTHEGRAVE = 1u << 9,
	MF2_SLIDEPUSH = 1u << 10, MF2_CLASSICPUSH = 1u << 11, MF2_INVERTAIMABLE = 1u << 12, MF2_INFLOAT = 1u << 13,
	MF2_DEBRIS = 1u << 14, MF2_VESPRAPULL = 1u << 15, MF2_JUSTATTACKED = 1u << 16, MF2_FIRING = 1u << 17,
	MF2_SUPERFIRE = 1u << 18, MF2_ALREADYHIT = 1u << 19, MF2_STRONGBOX = 1u << 20, MF2_OBJECTFLIP = 1u << 21,
	MF2_SKULLFLY = 1u << 22, MF2_FRET = 1u << 23, MF2_BOSSNOTRAP = 1u << 24, MF2_BOSSFLEE = 1u << 25,
	MF2_BOSSDEAD = 1u << 26, MF2_AMBUSH = 1u << 27, MF2_LINKDRAW = 1u << 28, MF2_SHIELD = 1u << 29,
};
// clang-format on

// eflags
// clang-format off
enum mobjeflag_t : uint16_t
{
	MFE_ONGROUND = 1u << 0, MFE_JUSTHITFLOOR = 1u << 1, MFE_TOUCHWATER = 1u << 2, MFE_UNDERWATER = 1u << 3,
	MFE_JUSTSTEPPEDDOWN = 1u << 4, MFE_VERTICALFLIP = 1u << 5, MFE_GOOWATER = 1u << 6, MFE_TOUCHLAVA = 1u << 7,
	MFE_PUSHED = 1u << 8, MFE_SPRUNG = 1u << 9, MFE_APPLYPMOMZ = 1u << 10, MFE_TRACERANGLE = 1u << 11,
	MFE_JUSTBOUNCEDWALL = 1u << 12, MFE_DAMAGEHITLAG = 1u << 13, MFE_SLOPELAUNCHED = 1u << 14,
	// Unnamed: set by the object thinker on each tic spent in hit-lag; the object counts as frozen.
	MFE_HITLAGPAUSE = 1u << 15,
};
// clang-format on

// Render flags: drawn only while the reduced-effects option is off.
inline constexpr uint32_t RF_REDUCEVFX = 0x20000;

constexpr int32_t NUM_MOBJ_ARGS = 10, NUM_MOBJ_STRINGARGS = 2;

// One map object. The layout is shared by the renderers, the network save and
// scripts; counted references are stored through P_SetTarget2 only.
struct mobj_t
{
	thinker_t thinker;
	fixed16_t x, y, z;
	fixed16_t old_x, old_y, old_z;
	fixed16_t old_x2, old_y2, old_z2;
	mobjtype_t type;
	mobjinfo_t *info;
	mobj_t *bnext;
	mobj_t **bprev;
	binangle_t angle, pitch, roll;
	binangle_t old_angle, old_pitch, old_roll;
	binangle_t old_angle2, old_pitch2, old_roll2;
	binangle_t rollangle;
	int32_t sprite;
	uint32_t frame;
	uint8_t sprite2;
	uint16_t anim_duration;
	uint32_t renderflags;
	fixed16_t spritexscale, spriteyscale;
	fixed16_t spritexoffset, spriteyoffset;
	fixed16_t old_spritexscale, old_spriteyscale, old_spritexoffset, old_spriteyoffset;
	pslope_t *floorspriteslope;
	int16_t lightlevel;
	msecnode_t *touching_sectorlist;
	subsector_t *subsector;
	fixed16_t floorz, ceilingz;
	ffloor_t *floorrover, *ceilingrover;
	fixed16_t floordrop, ceilingdrop;
	fixed16_t radius, height;
	fixed16_t momx, momy, momz;
	fixed16_t pmomz;
	int32_t tics;
	state_t *state;
	uint32_t flags;
	uint32_t flags2;
	uint16_t eflags;
	int16_t tid;
	mobj_t *tidnext;
	mobj_t **tidprev;
	skin_t *skin;
	uint16_t color;
	mobj_t *snext;
	mobj_t **sprev;
	mobj_t *hnext, *hprev; // counted
	mobj_t *trackernext;   // counted
	int32_t health;
	int32_t movedir;
	int32_t movecount;
	mobj_t *target; // counted
	int32_t reactiontime;
	int32_t threshold;
	player_t *player;
	int32_t lastlook;
	mapthing_t *spawnpoint;
	mobj_t *tracer; // counted
	fixed16_t friction;
	fixed16_t movefactor;
	fixed16_t lastmomz;
	int32_t fuse;
	fixed16_t watertop, waterbottom;
	uint32_t mobjnum;
	fixed16_t scale;
	fixed16_t old_scale, old_scale2;
	fixed16_t destscale;
	fixed16_t scalespeed;
	int32_t extravalue1, extravalue2, cusval, cvmem;
	pslope_t *standingslope;
	int32_t resetinterp;
	uint32_t interpindex; // its entry in the renderer's list of interpolated objects
	uint32_t spawnbudget; // the budget of state-action spawns it was created in by an action (0: none)
	int32_t colorized;
	int32_t mirrored;
	fixed16_t shadowscale;
	int32_t whiteshadow;
	uint8_t shadowcolor;
	fixed16_t sprxoff, spryoff, sprzoff;
	terraindef_t *terrain;
	mobj_t *terrainoverlay; // counted
	int32_t hitlag;
	uint8_t waterskip;
	int32_t dispoffset;
	int32_t args[NUM_MOBJ_ARGS];
	char *stringargs[NUM_MOBJ_STRINGARGS];
	int16_t special;
	int32_t script_args[NUM_MOBJ_ARGS];
	char *script_stringargs[NUM_MOBJ_STRINGARGS];
	int32_t frozen;
	int32_t reappear;
	mobj_t *punt_ref; // counted
	mobj_t *owner;    // counted
	uint32_t lastpomovecount;
};

// Precipitation drop flags.
constexpr uint32_t PCF_SPLASH = 0x2, PCF_NOWATER = 0x4, PCF_NOSPLASH = 0x8, PCF_FLIP = 0x10;

// A precipitation drop: the object record's fields from thinker to flags, with
// precipflags in the place of pmomz.
struct precipobj_t
{
	thinker_t thinker;
	fixed16_t x, y, z;
	fixed16_t old_x, old_y, old_z;
	fixed16_t old_x2, old_y2, old_z2;
	mobjtype_t type;
	mobjinfo_t *info;
	precipobj_t *bnext;
	precipobj_t **bprev;
	binangle_t angle, pitch, roll;
	binangle_t old_angle, old_pitch, old_roll;
	binangle_t old_angle2, old_pitch2, old_roll2;
	binangle_t rollangle;
	int32_t sprite;
	uint32_t frame;
	uint8_t sprite2;
	uint16_t anim_duration;
	uint32_t renderflags;
	fixed16_t spritexscale, spriteyscale;
	fixed16_t spritexoffset, spriteyoffset;
	fixed16_t old_spritexscale, old_spriteyscale, old_spritexoffset, old_spriteyoffset;
	pslope_t *floorspriteslope;
	int16_t lightlevel;
	mprecipsecnode_t *touching_sectorlist;
	subsector_t *subsector;
	fixed16_t floorz, ceilingz;
	ffloor_t *floorrover, *ceilingrover;
	fixed16_t floordrop, ceilingdrop;
	fixed16_t radius, height;
	fixed16_t momx, momy, momz;
	uint32_t precipflags;
	int32_t tics;
	state_t *state;
	uint32_t flags;
	int32_t lastThink;
};

// The map's object scale: sizes and distances of objects are multiplied by it.
extern fixed16_t mapobjectscale;

// The think routine of a live object: its whole tic (p_mobj_think.cpp).
void P_MobjThinker(thinker_t *thinker);
// True when mobj is none or no longer alive; test every stored pointer with it.
inline bool P_MobjWasRemoved(const mobj_t *mobj)
{
	return mobj == nullptr || mobj->thinker.function != P_MobjThinker;
}

// Spawn heights: on the floor, or hanging from the ceiling.
constexpr fixed16_t ONFLOORZ = INT32_MIN, ONCEILINGZ = INT32_MAX;
// A new object of the type at the position, set up from its type's row, or
// none when its spawn hook or spawn action removed it, or the type is not in
// the table (a developer warning).
mobj_t *P_SpawnMobj(fixed16_t x, fixed16_t y, fixed16_t z, mobjtype_t type);
// A new object at an offset from source (scaled by the source's scale, or
// not), taking over the source's scale, flip, hit-lag and interpolation.
mobj_t *P_SpawnMobjFromMobj(mobj_t *source, fixed16_t xofs, fixed16_t yofs, fixed16_t zofs, mobjtype_t type);
mobj_t *P_SpawnMobjFromMobjUnscaled(mobj_t *source, fixed16_t xofs, fixed16_t yofs, fixed16_t zofs, mobjtype_t type);
// Missiles: the shooter is their target. Each answers none when the missile
// could not be spawned or burst at once (spawned inside something).
mobj_t *P_SpawnMissile(mobj_t *source, mobj_t *dest, int32_t type);
mobj_t *P_SpawnXYZMissile(mobj_t *source, mobj_t *dest, int32_t type, fixed16_t x, fixed16_t y, fixed16_t z);
mobj_t *P_SpawnPointMissile(mobj_t *source, fixed16_t xa, fixed16_t ya, fixed16_t za, int32_t type, fixed16_t x,
	fixed16_t y, fixed16_t z);
// A split of a flying missile, turned from its course by shiftingangle degrees.
mobj_t *P_SpawnAlteredDirectionMissile(mobj_t *source, int32_t type, fixed16_t x, fixed16_t y, fixed16_t z,
	int32_t shiftingangle);
// A player's shot along angle, aimed up or down by the player's look when allowaim.
mobj_t *P_SPMAngle(mobj_t *source, int32_t type, binangle_t angle, bool allowaim, uint32_t flags2);
// Moves a new missile half a tic; false when it hit something and burst.
bool P_CheckMissileSpawn(mobj_t *missile);
// The team's ring colour in team gametypes.
void P_ColorTeamMissile(mobj_t *missile, const player_t *player);
// Removes a live object: hooks, level lists and chains, references, strings;
// the record goes to the deferred freeing. Nothing for none or a removed one.
void P_RemoveMobj(mobj_t *mobj);
// Loading a network save: a zeroed record on no list; linking a record read
// back into the thing IDs, its sectors, the blockmap and the interpolation;
// and removing an object (or a removed one still listed) without its removal's
// effects (no respawn queued, no hook, no chain touched), freed at once.
mobj_t *P_NewSavegameMobj();
void P_LinkSavegameMobj(mobj_t *mo);
void P_RemoveSavegameMobj(mobj_t *mo);
// Turns a flying missile into its explosion.
void P_ExplodeMissile(mobj_t *mobj);
// Kills every live enemy and boss.
void P_DestroyRobots();
// Defers a spawn action while the level loads.
void P_AddCachedAction(mobj_t *mobj, int32_t statenum);

// Objects of the tracked types, in spawn order, linked through trackernext
// (counted); the overlay objects, linked through hnext (counted).
extern mobj_t *trackercap;
extern mobj_t *overlaycap;
// True for the types kept on trackercap.
bool P_IsTrackerType(mobjtype_t type);
// Map things of collected rings and spheres waiting to come back, with the
// level time each was taken; a ring of ITEMQUESIZE entries.
constexpr int32_t ITEMQUESIZE = 1024;
extern mapthing_t *itemrespawnque[ITEMQUESIZE];
extern uint32_t itemrespawntime[ITEMQUESIZE];
extern int32_t iquehead, iquetail;
// Empties the respawn queue and the tracked lists (the level start).
void P_ResetMobjLists();

// What the object code asks of the game, the kart model, replays and sound.
// Every program installs every field first thing (D_InstallHooks in app/);
// one listed there as intentionally empty does nothing and answers false or 0.
struct mobj_hooks_t
{
	void (*map_ring_spawned)();                 // a ring counts toward the map's rings
	void (*destructible_removed)(int32_t type); // a challenge destructible may have gone
	void (*spb_removed)();                      // no SPB in play any more
	bool (*encore)();                           // the map runs in encore mode
	void (*ghost_flip)(int32_t playernum);
	void (*ghost_scale)(int32_t playernum, fixed16_t scale);
	bool (*water_run)(const mobj_t *mo); // fast enough to skim water
	bool (*holding_down_top)(const player_t *player);
	binangle_t (*momentum_angle)(const mobj_t *mo, fixed16_t threshold);
	bool (*ebrake)(const player_t *player);
	void (*start_sound)(const mobj_t *origin, int32_t sfx);
	void (*stop_sound)(const mobj_t *origin);
};
extern mobj_hooks_t mobj_hooks;

// Places an object at once, its interpolation starting over there.
bool P_SetOrigin(mobj_t *mobj, fixed16_t x, fixed16_t y, fixed16_t z);

// ------------------------------------------------------------------ states

// The state whose action is running (with var1 and var2 its arguments).
extern state_t *astate;
// Enters the state: runs its action and follows zero-tic states, refusing
// endless chains; state 0 removes the object. False when the object was
// removed. A number outside the state table counts as state 0, with a warning.
bool P_SetMobjState(mobj_t *mobj, int32_t state);
// The same for an object that has a player; state 0 is refused.
bool P_SetPlayerMobjState(mobj_t *mobj, int32_t state);
// Enters the state without its action and without following zero-tic states.
bool P_SetMobjStateNF(mobj_t *mobj, int32_t state);
// Forgets the state setters' nesting and cycle records (a chain cut short by
// an error leaves them behind).
void P_ResetStateSetters();
// State actions may create at most MAXACTIONSPAWNSPERTIC objects in one tic,
// and those of objects that state actions created in the tic at most
// MAXCHAINEDSPAWNSPERTIC: past either, the actions the limit covers are
// skipped for the rest of the tic, with a debug line. A new object thinks in
// the tic it appears, so objects that copy themselves on entering a state (an
// add-on's) would otherwise keep one tic's thinker walk running forever; the
// first limit holds a population that doubles every few tics to a steady growth.
constexpr int32_t MAXACTIONSPAWNSPERTIC = 4096;
constexpr int32_t MAXCHAINEDSPAWNSPERTIC = 256;
// Starts a budget (each tic, and each deferred spawn action of a level being loaded).
void P_StartActionSpawnBudget();
// Marks and counts an object being created while a state action runs.
void P_CountActionSpawn(mobj_t *mobj);
// True when the object's actions are past a limit; the first call to find a
// limit reached prints the debug line.
bool P_ActionSpawnsSpent(const mobj_t *mobj);
// Runs the state's action on the object with the state's arguments, counting
// what it creates, unless the object's budget is spent.
void P_RunStateAction(mobj_t *mobj, state_t *st);
// Prepares frame animation within the state (FF_ANIMATE and its kinds).
void P_SetupStateAnimation(mobj_t *mobj, const state_t *st);
void P_SetupStateAnimation(precipobj_t *mobj, const state_t *st);

// The weather being shown, and the level's weather a new view starts with.
extern int32_t curWeather;
extern uint8_t globalweather;

// The think routine of precipitation drops (list 4); the drops are moved by
// the level ticker's own pass.
void P_NullPrecipThinker(thinker_t *thinker);
// Fills the map with drops of curWeather.
void P_SpawnPrecipitation();
// Unlinks one drop from its sector and the thinker list and frees it.
void P_FreePrecipMobj(precipobj_t *mobj);
// Recomputes one drop's fall range.
void P_CalculatePrecipFloor(precipobj_t *mobj);

// The level's waypoint objects, linked through tracer (newest first).
extern mobj_t *waypointcap;
// Skybox view and centre points by skybox ID 0-15 (counted references).
constexpr int32_t NUMSKYBOXPOINTS = 16;
extern mobj_t *skyboxviewpnts[NUMSKYBOXPOINTS];
extern mobj_t *skyboxcenterpnts[NUMSKYBOXPOINTS];
// Bit n set: boss n does not think.
extern uint16_t bossdisabled;
// Forgets the waypoint chain and the skybox points: their objects went with
// the level (the thinker lists' start).
void P_ResetMapPoints();
// The object scale, the weather and the bosses as before a map's header set them.
void P_ResetMapObjectSettings();

// ------------------------------------------------------------------ thing IDs

// Objects with a positive thing ID, by ID mod 131, newest first, linked through
// tidnext and tidprev (the link that points at the object).
constexpr int32_t NUM_TID_HASH = 131;
extern mobj_t *TID_Hash[NUM_TID_HASH];
// Empties the hash (the level start, before things spawn).
void P_InitTIDHash();
// Forgets the thing-ID hash and the sector nodes when the level's memory goes.
void P_ResetLevelObjects();
// Links the object under its tid; an ID below 1 is stored as 0 and not linked.
void P_AddThingTID(mobj_t *mo);
// Changes the object's ID; a removed object keeps 0.
void P_SetThingTID(mobj_t *mo, int16_t tid);
// Unlinks the object; its ID becomes 0.
void P_RemoveThingTID(mobj_t *mo);
// The next object after previous (null: the first) whose thing ID is tid;
// tid 0 is the activator itself, once; -1 to -16 the object of player 1 to 16,
// once; below -16 none.
mobj_t *P_FindMobjFromTID(int16_t tid, mobj_t *previous, mobj_t *activator);
// Whether a 3D floor carries the object by its surface: lava under a player,
// or water the object runs on.
bool P_CheckSolidLava(const mobj_t *mobj, const ffloor_t *rover);
bool P_CheckSolidFFloorSurface(const mobj_t *mobj, const ffloor_t *rover);
// Whether the object may change its gravity direction.
bool P_MobjCanChangeFlip(const mobj_t *mo);
// Whether the 3D floor exists, does not block the object and overlaps it.
bool P_InsideANonSolidFFloor(const mobj_t *mobj, const ffloor_t *rover);
// Whether the object skims along this water surface.
bool P_CanRunOnWater(const mobj_t *mobj, const ffloor_t *rover);
// Raises floorz and lowers ceilingz for the sector's 3D floors (motype: 0
// objects, 1 rings, 2 scenery) and the subsector's polyobjects around z.
void P_AdjustMobjFloorZ_FFloors(mobj_t *mobj, const sector_t *sector, uint8_t motype);
void P_AdjustMobjFloorZ_PolyObjs(mobj_t *mobj, const subsector_t *subsector);
// Whether the object touches its sector's death pit.
bool P_CheckDeathPitCollide(const mobj_t *mobj);
// The slope height on the part of the line inside the box of radius at (x, y).
fixed16_t HighestOnLine(fixed16_t radius, fixed16_t x, fixed16_t y, const line_t *line, const pslope_t *slope,
	bool lowest);
struct camera_t;
// P_MobjFloorZ and P_MobjCeilingZ for a chase camera's box.
fixed16_t P_CameraFloorZ(const camera_t *camera, const sector_t *sector, const sector_t *boundsec, fixed16_t x,
	fixed16_t y, const line_t *line, bool lowest, bool perfect);
fixed16_t P_CameraCeilingZ(const camera_t *camera, const sector_t *sector, const sector_t *boundsec, fixed16_t x,
	fixed16_t y, const line_t *line, bool lowest, bool perfect);
// Adds this tic's gravity to momz when affect is set (twice from a standstill).
void P_CheckGravity(mobj_t *mo, bool affect);
// Level tilt of the sprite; a tilt of amount toward yaw.
void P_ResetPitchRoll(mobj_t *mo);
void P_SetPitchRoll(mobj_t *mo, fixed16_t amount, binangle_t yaw);
// Resizing: radius, height and a player's view follow; P_InstaScale also
// stops any growing or shrinking toward destscale.
void P_InstaScale(mobj_t *mo, fixed16_t scale);
// value * scale / mapobjectscale.
fixed16_t P_ScaleFromMap(fixed16_t value, fixed16_t scale);
// The scale factor of the object's type (1.0 for most).
fixed16_t P_GetMobjDefaultScale(const mobj_t *mo);
// The object's own floor-sprite slope: a fresh flat one, or none.
void P_CreateFloorSpriteSlope(mobj_t *mo);
void P_RemoveFloorSpriteSlope(mobj_t *mo);
// Frees and clears the object's four strings.
void P_DeleteMobjStringArgs(mobj_t *mo);
// Tics until a collected object comes back (its punt_ref's, when alive); 0 when present.
uint32_t P_MobjIsReappearing(const mobj_t *mo);
// Standing on the sector's floor (or a solid 3D floor's top), mirrored under
// reversed gravity; the real ground only; inside quicksand.
bool P_IsObjectOnGroundIn(const mobj_t *mo, const sector_t *sector);
bool P_IsObjectOnRealGround(const mobj_t *mo, const sector_t *sector);
bool P_InQuicksand(const mobj_t *mo);
// Where the object stands in its gravity's terms; its vertical speed along
// the ground it stands on.
fixed16_t P_GetMobjGround(const mobj_t *mo);
fixed16_t P_GetMobjZMovement(const mobj_t *mo);

// ------------------------------------------------------------------ services the level code calls

struct sector_t;
struct line_t;

// True for missiles and item objects.
bool K_IsMissileOrZudaItem(const mobj_t *mo);
// The bottom and top of an object in its own gravity's terms.
inline fixed16_t P_GetMobjFeet(const mobj_t *mo)
{
	return (mo->eflags & MFE_VERTICALFLIP) ? mo->z + mo->height : mo->z;
}
inline fixed16_t P_GetMobjHead(const mobj_t *mo)
{
	return (mo->eflags & MFE_VERTICALFLIP) ? mo->z : mo->z + mo->height;
}
// The floor or ceiling height of sector at (x, y) for the object, bounded by
// boundsector (a 3D floor's target).
fixed16_t P_MobjFloorZ(const mobj_t *mo, const sector_t *sector, const sector_t *boundsector, fixed16_t x, fixed16_t y,
	const line_t *line, bool lowest, bool perfect);
fixed16_t P_MobjCeilingZ(const mobj_t *mo, const sector_t *sector, const sector_t *boundsector, fixed16_t x,
	fixed16_t y, const line_t *line, bool lowest, bool perfect);

// Resizes the object: radius, height and a player's view height follow;
// destscale is kept, so the object goes on growing or shrinking toward it.
void P_SetScale(mobj_t *mo, fixed16_t scale);
// Places an object at once, keeping the interpolation from its old place.
bool P_MoveOrigin(mobj_t *mo, fixed16_t x, fixed16_t y, fixed16_t z);

// -1 under reversed gravity, else 1.
inline int32_t P_MobjFlip(const mobj_t *mo)
{
	return (mo->eflags & MFE_VERTICALFLIP) ? -1 : 1;
}
// Adds move along angle to the horizontal momentum.
void P_Thrust(mobj_t *mo, binangle_t angle, fixed16_t move);
// Sets the horizontal momentum to move along angle.
void P_InstaThrust(mobj_t *mo, binangle_t angle, fixed16_t move);
// Sets (relative: adds to) the vertical momentum: value scaled by the object
// and turned with its gravity.
void P_SetObjectMomZ(mobj_t *mo, fixed16_t value, bool relative);
// The signed gravity added to the object's vertical momentum this tic; sets
// or clears MFE_VERTICALFLIP as the sectors and the object's state decide.
fixed16_t P_GetMobjGravity(mobj_t *mo);
// The two products of a thrust along angle.
fixed16_t P_ReturnThrustX(const mobj_t *mo, binangle_t angle, fixed16_t move);
fixed16_t P_ReturnThrustY(const mobj_t *mo, binangle_t angle, fixed16_t move);
// Tilts an MF_SLOPE object into the slope's plane (level for none).
void P_SetPitchRollFromSlope(mobj_t *mo, const pslope_t *slope);

struct sector_t;
// Flags the sector as moved and recomputes the fall ranges of its precipitation.
void P_RecalcPrecipInSector(sector_t *sector);

// Spawns the map thing's object.
mobj_t *P_SpawnMapThing(mapthing_t *mthing);
// Spawns the ring and item pattern of a map thing.
void P_SpawnItemPattern(mapthing_t *mthing);
// Spawns a hoop.
void P_SpawnHoop(mapthing_t *mthing);
// Spawns the items along a line between two map things.
void P_SpawnItemLine(mapthing_t *mt1, mapthing_t *mt2);
// Spawns the level's weather.
void P_SpawnPrecipitation();
// Empties the cached-action list (the level start).
void P_InitCachedActions();
// Runs and frees the spawn actions deferred while the level loaded.
void P_RunCachedActions();
// Forgets the deferred actions without running them (their memory went with the level).
void P_ResetCachedActions();

// ------------------------------------------------------------------ movement (p_mobj_move.cpp)
// One tic of horizontal movement: ordinary objects and players, rings, scenery.
void P_XYMovement(mobj_t *mo);
void P_RingXYMovement(mobj_t *mo);
void P_SceneryXYMovement(mobj_t *mo);
// One tic of vertical movement; the boolean movers answer false when the object was removed.
bool P_ZMovement(mobj_t *mo);
void P_PlayerZMovement(mobj_t *mo);
bool P_SceneryZMovement(mobj_t *mo);
void P_RingZMovement(mobj_t *mo);
// Updates the object's water flags, splashes and bubbles.
void P_MobjCheckWater(mobj_t *mo);
// Carries a player round a loop; true while the orbit goes on this tic.
bool P_PlayerOrbit(player_t *player);
// Leaves the loop at its far end with momentum along the circle.
void P_ExitPlayerOrbit(player_t *player);
// Ends the orbit where the player is.
void P_HaltPlayerOrbit(player_t *player);
// Friction after a move from (oldx, oldy).
void P_XYFriction(mobj_t *mo, fixed16_t oldx, fixed16_t oldy);
// Whether the last position check stopped the object under a sky ceiling.
bool P_CheckSkyHit(const mobj_t *mo);
// The dropped item types that the object thinker may delete.
bool P_CanDeleteZudaItem(mobjtype_t type);

// Starts the sound (0: none) from the object.
void P_StartMobjSound(const mobj_t *origin, int32_t sfx);

// What the movers ask of the kart model, which sits above the object code.
// Every program installs every field first thing (D_InstallHooks in app/);
// one listed there as intentionally empty does nothing and answers false or 0.
struct move_hooks_t
{
	void (*spawn_splash)(mobj_t *mo, fixed16_t impact);
	bool (*water_skip)(mobj_t *mo);
	void (*water_run_particles)(mobj_t *mo);
	void (*footstep_particles)(mobj_t *mo);
	void (*bump_effect)(mobj_t *mo);
	void (*stumble)(player_t *player);
	void (*bumper_inflate)(player_t *player);
	void (*apply_tripwire)(player_t *player, int32_t state);
	int32_t (*forward_move)(const player_t *player);
	void (*default_friction)(mobj_t *mo);
	void (*pain_sound)(mobj_t *mo, mobj_t *other);
	void (*drift_clip_spark)(mobj_t *mo);
	bool (*bumpers)();                        // the game type has the bumper rule
	bool (*liquid_terrain)(const mobj_t *mo); // the object's terrain is a liquid
};
extern move_hooks_t move_hooks;
