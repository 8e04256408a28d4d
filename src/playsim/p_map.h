// Movement and collision against the map: position checks and moves, and
// what objects do when the planes around them move.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct mobj_t;
struct sector_t;

// After a sector's planes moved: re-fits every object touching the sector, the
// sectors carrying its 3D floors and the solid polyobjects it controls,
// carrying those that rest on a moved plane. A test pass first; when every
// object fits, a crushing pass. True when some object does not fit.
bool P_CheckSector(sector_t *sector, bool crush);

// Fits one object to the planes around it after they moved: carried along,
// squeezed, crushed with realcrush. False when it does not fit and may not be
// crushed (a pushable).
bool PIT_ChangeSector(mobj_t *thing, bool realcrush);

// The floor (ceiling) that a body of that height at z meets at (x, y): the
// sector's plane there or a solid or quicksand 3D floor's surface.
fixed16_t P_FloorzAtPos(fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t height);
fixed16_t P_CeilingzAtPos(fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t height);
struct ffloor_t;
struct line_t;
struct mobj_t;
struct pslope_t;

struct precipobj_t;

// The try-move state, overwritten by every position check. Saved and put
// back by value around nested checks (P_RestoreTMStruct).
struct trymove_t
{
	mobj_t *thing; // counted
	fixed16_t x, y;
	fixed16_t bbox[4];
	uint32_t flags;
	precipobj_t *precipthing; // whose sector nodes are being built
	fixed16_t precipbbox[4];
	int32_t floatok; // the gap is tall enough for the object
	fixed16_t floorz, ceilingz;
	fixed16_t dropoffz, ceilingdropoffz;
	mobj_t *floorthing; // counted; no check stores an object here
	mobj_t *hitthing;   // counted; no check stores an object here
	ffloor_t *floorrover, *ceilingrover;
	pslope_t *floorslope, *ceilingslope;
	int32_t floorpic, ceilingpic;
	fixed16_t floorstep, ceilingstep;
	line_t *ceilingline;
	int32_t blocked;
	int32_t sweep; // while set, lines are collected for the swept test
	fixed16_t maxstep;
};
extern trymove_t g_tm;
// No collision check in progress: the try-move state, the lines it crossed and
// the scratch of the camera, slide, sector-change and blast walks.
void P_ResetMoveChecks();

// Bracket every block of map work; no reference of g_tm outlives it.
// P_MapStart with g_tm.thing still set is fatal.
void P_MapStart();
void P_MapEnd();
// Puts a saved try-move state back, keeping the reference counts; references
// to objects removed meanwhile are dropped.
void P_RestoreTMStruct(const trymove_t &saved);
// The try-move state of any collision check in progress, put back however the enclosing call ends: for calls from
// outside the level's tic (scripts' commands) whose moves must not leave it set.
class P_SavedTryMove
{
public:
	P_SavedTryMove() : saved_(g_tm) {}
	~P_SavedTryMove() { P_RestoreTMStruct(saved_); }
	P_SavedTryMove(const P_SavedTryMove &) = delete;
	P_SavedTryMove &operator=(const P_SavedTryMove &) = delete;

private:
	const trymove_t saved_;
};

struct trymoveresult_t
{
	int32_t success;
	line_t *line;
	mobj_t *mo;
	fixed16_t normal[2];
};

// Whether the object could stand at (x, y); fills g_tm with the floor,
// ceiling, surfaces and special lines there. result may be null.
bool P_CheckPosition(mobj_t *thing, fixed16_t x, fixed16_t y, trymoveresult_t *result);
// Moves the object to (x, y) in steps no longer than its radius when every
// step fits, climbing and stepping down within its step-up height; fires the
// special lines it crossed. Whether it moved; result, when given, gets the
// verdict and the line the swept test met first.
bool P_TryMove(mobj_t *thing, fixed16_t x, fixed16_t y, bool allowdropoff, trymoveresult_t *result);
// Whether that move would succeed, tested with a stand-in ray of the same size.
bool P_CheckMove(mobj_t *thing, fixed16_t x, fixed16_t y, bool allowdropoff, trymoveresult_t *result);
// The cheaper move of rings and scenery: steps of 64 units, no slopes or specials.
bool P_SceneryTryMove(mobj_t *thing, fixed16_t x, fixed16_t y, trymoveresult_t *result);
// Places the object without a test and takes the floor and ceiling there.
void P_TeleportMove(mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t z);
// Fires the special lines that a move of (momx, momy) from (x, y) crosses,
// without moving the object.
void P_HitSpecialLines(mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t momx, fixed16_t momy);
// The position check's line callback: blocks or narrows g_tm; always goes on.
int32_t PIT_CheckLine(line_t *line);
// The flag rule of lines: whether the line blocks this object.
bool P_IsLineBlocking(const line_t *line, const mobj_t *thing);
// The very top and bottom of a 3D floor: the highest point of its top and the
// lowest point of its bottom.
fixed16_t P_VeryTopOfFOF(const ffloor_t *rover);
fixed16_t P_VeryBottomOfFOF(const ffloor_t *rover);
// 24 units at the map's object scale.
fixed16_t P_BaseStepUp();
// How high the object may step up moving toward (destx, desty).
fixed16_t P_GetThingStepUp(const mobj_t *thing, fixed16_t destx, fixed16_t desty);

// Contact between objects (p_map_thing.cpp).

// Tests one object of the blockmap walk against the mover in g_tm: runs the
// contact routines of the pair; false when it blocks the mover. Either object
// may be removed by the time it returns.
bool PIT_CheckThing(mobj_t *thing);

// Launches the object off the spring; true when it was launched.
bool P_DoSpring(mobj_t *spring, mobj_t *object);
// Launches the object with explicit strengths (vertispeed doubled toward the
// floor; a negative horizspeed throws it backwards), stars of starcolor.
void P_DoSpringEx(mobj_t *object, fixed16_t scale, fixed16_t vertispeed, fixed16_t horizspeed, binangle_t angle,
	uint16_t starcolor);
// A player's jolt on stairs or bumpy ground: a sound, and a spark when the
// last jolt has worn off.
void P_JoltOnStairs(mobj_t *thing);
// A steam jet pushes the object up (down for a reversed jet).
void P_DoFanAndGasJet(mobj_t *jet, mobj_t *object);
// Damages every shootable object within distance (scaled by the spot) of the
// spot, never the spot itself; with DMG_CANTHURTSELF in damagetype it spares
// the source's type, with sightcheck the objects the spot cannot see.
void P_RadiusAttack(mobj_t *spot, mobj_t *source, fixed16_t distance, uint8_t damagetype, bool sightcheck);

// The pushable whose riders a move carries (counted; set with P_SetTarget2
// around the walk of PIT_PushableMoved and cleared after it).
extern mobj_t *stand;
// Carries one object standing on stand along with its move; always goes on.
int32_t PIT_PushableMoved(mobj_t *thing);

struct player_t;

// What contact and moves ask of the kart model, the game and sound, which sit
// above the object code. Every program installs every field first thing (D_InstallHooks in app/);
// the callers' fallbacks (nothing, false, the check going on, the angle
// handed back) serve only a field listed there as intentionally empty.
struct contact_hooks_t
{
	// The moves.
	binangle_t (*stair_jank_flip)(binangle_t angle);
	void (*update_terrain)(mobj_t *mo, int32_t flatnum);
	bool (*tripwire_pass)(const player_t *player);
	bool (*riding_floating_top)(const player_t *player);
	void (*reduced_vfx_sound)(const mobj_t *origin, int32_t sfx, int32_t volume, const player_t *player);
	// A player moved from (oldx, oldy): the checkpoints the move crossed.
	void (*cross_checkpoints)(player_t *player, fixed16_t oldx, fixed16_t oldy);
	// Karts meeting objects.
	bool (*zuda_bouncing)(mobj_t *a, mobj_t *b);
	bool (*pvp_touch_damage)(mobj_t *a, mobj_t *b);
	bool (*punt_collide)(mobj_t *hazard, mobj_t *player);
	bool (*solid_bounce)(mobj_t *mo, mobj_t *solid);
	bool (*player_can_punt)(const player_t *player);
	bool (*is_bigger)(const mobj_t *a, const mobj_t *b);
	bool (*player_guard)(const player_t *player);
	void (*bolzan_transfer)(player_t *from, player_t *to);
	bool (*bubble_can_reflect)(mobj_t *owner, mobj_t *other);
	// Item and hazard collisions: true lets the check go on.
	bool (*bubble_reflect)(mobj_t *owner, mobj_t *other);
	bool (*bubble_collide)(mobj_t *shield, mobj_t *other);
	bool (*instawhip_collide)(mobj_t *whip, mobj_t *other);
	bool (*blz_item_collide)(mobj_t *item, mobj_t *other);
	bool (*drop_target_collide)(mobj_t *item, mobj_t *other);
	bool (*banana_collide)(mobj_t *item, mobj_t *other);
	bool (*mine_collide)(mobj_t *item, mobj_t *other);
	bool (*landmine_collide)(mobj_t *item, mobj_t *other);
	bool (*sink_collide)(mobj_t *item, mobj_t *other);
	bool (*falling_rock_collide)(mobj_t *item, mobj_t *other);
	// Springs and jets.
	void (*pogo_spring)(mobj_t *mo, fixed16_t vertispeed, uint8_t sound);
	binangle_t (*reflect_angle)(binangle_t moving, binangle_t angle, fixed16_t speed, fixed16_t springspeed);
	fixed16_t (*game_speed_scalar)(); // of the game's speed setting; unset: 1.0
	void (*tumble_interrupt)(player_t *player);
	void (*set_tire_grease)(player_t *player, int32_t tics);
};
extern contact_hooks_t contact_hooks;

// After a failed move: slides the object along the wall the
// result names, or bounces it off (players by their rolling momentum, other
// objects reflected and slowed).
void P_SlideMove(mobj_t *mo, trymoveresult_t *result);
void P_BounceMove(mobj_t *mo, trymoveresult_t *result);
