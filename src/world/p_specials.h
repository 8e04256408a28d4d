// Level specials: line specials and the one dispatcher that runs them, sector
// specials and actions, the finish line, animated textures and flats, the
// neighbour queries that movers and lights pick their destinations from, 3D
// floors and the specials that change them.
#pragma once

#include <cstddef>
#include <cstdint>

// An ANIMDEFS definition while the lumps are read.
struct animdef_t
{
	uint8_t kind; // 1 texture animation, 255 end of list
	char endname[9];
	char startname[9];
	int32_t speed;      // tics per picture
	uint16_t wad, lump; // where it was defined, for errors in archives added later
};

// A resolved animation: a run of consecutive textures.
struct anim_t
{
	uint8_t kind; // 1 texture animation, 255 end of list
	int32_t endtexture;
	int32_t starttexture;
	int32_t numpics; // at least 2
	int32_t speed;
	uint16_t wad, lump;
};

// The definitions, only while P_InitPicAnims reads them.
extern animdef_t *animdefs;
extern std::size_t maxanims;
// The resolved list; lastanim is its closing entry.
extern anim_t *anims;
extern anim_t *lastanim;
// No animation definitions and no resolved list, as at start-up.
void P_ResetPicAnims();

// Rebuilds the animations from every ANIMDEFS lump, newest file first; the
// first definition of a start name wins. Mistakes are fatal in archives loaded
// at start-up; in one added later they are reported and its lump dropped.
void P_InitPicAnims();
void P_ParseANIMDEFSLump(uint16_t wad, uint16_t lump);
// Reads one definition after its "TEXTURE" keyword from the running tokenizer.
void P_ParseAnimationDefintion();
// Gives the level flats of the map being loaded their animation words.
void P_SetupLevelFlatAnims();
// Shows each animated texture and level flat's picture for this tic.
void P_AnimatePics();

struct mobj_t;
struct vector3_t;

// An earthquake: shakes the local views while time counts down.
struct earthquake_t
{
	int32_t time;      // tics left
	int32_t startTime; // the duration it started with
	int32_t intensity; // shake strength in map units (16.16)
	int32_t radius;    // reach of the epicentre; 0 no distance falloff
	vector3_t *epicenter;
	mobj_t *mobj; // the object the epicentre follows; not a counted reference
	earthquake_t *next, *prev;
};

// The active quakes, newest first.
extern earthquake_t *g_quakes;

void P_StartQuake(int32_t tics, int32_t intensity, int32_t radius, const vector3_t *epicenter);
void P_StartQuakeFromMobj(int32_t tics, int32_t intensity, int32_t radius, mobj_t *mobj);
void P_FreeQuake(earthquake_t *quake);
// Forgets every quake at a level start; their memory goes with the level's.
void P_FreeQuakes();
// The tic step: ends finished quakes, counts the others down and moves
// epicentres with their objects.
void P_RunQuakes();
// Adds the shake of every quake to offset->z for local view view (0-3) seen
// from viewposition.
void P_DoQuakeOffset(uint8_t view, const vector3_t *viewposition, vector3_t *offset);
#include <vector>

#include "playsim/p_tick.h"
#include "world/r_defs.h"

struct mobj_t;
struct player_t;
struct polyobj_t;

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
	fixed16_t dx, dy;      // per tic
	int32_t affectee;      // side (SC_SIDE) or sector
	int32_t control;       // sector whose height changes drive it; -1 for none
	fixed16_t last_height; // control's floor + ceiling at the last tic
	fixed16_t vdx, vdy;    // accumulated speed of an accelerating scroller
	int32_t accel;
	int32_t exclusive;
	int32_t type;
};
void T_Scroll(scroller_t *s);

// Moves one object by a carrying scroller's step: adds it to the momentum (a
// player's conveyor momentum too), scaled to the object's own friction;
// exclusive marks the object pushed for this tic.
void P_DoScrollMove(mobj_t *mo, fixed16_t dx, fixed16_t dy, int32_t exclusive);
// The scrollers of one sector for a plane-scrolling line: its args[1] picks the
// planes (0 floor, 1 ceiling, else both), args[2] the effects (1 the flat, 2
// carrying objects, else both). dx, dy: the flat's step per tic.
void P_SpawnPlaneScroller(line_t *line, fixed16_t dx, fixed16_t dy, int32_t control, int32_t affectee, bool accel,
	bool exclusive);

// The fixed-point value of a decimal text: held at the ends of the 16.16
// range when it does not fit; *valid false (and 0) for "nan".
fixed16_t P_GravityTextToFixed(const char *text, bool *valid);

// ------------------------------------------------------------------ sectors

// The four-bit field of a sector's legacy special for section (1-4).
int32_t P_SectorSpecialSection(const sector_t *sector, int32_t section);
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
// Starts a zoom tube for a player (end: enters it backwards).
void P_ProcessZoomTube(player_t *player, mtag_t tag, bool end);
// Once per tic after the thinkers: time and point limits, then animations.
void P_UpdateSpecials();
fixed16_t P_GetSectorGravityFactor(const sector_t *sector);
void P_ApplyFlatAlignment(sector_t *sector, binangle_t angle, fixed16_t xoffs, fixed16_t yoffs, bool floor,
	bool ceiling);

// ------------------------------------------------------------------ laps

extern uint8_t numlaps;        // laps of the race
extern int32_t numcheatchecks; // cheat checks in the level
extern uint32_t starttime;     // tic of the start signal
extern uint32_t introtime;     // tic at which the level's intro ends
extern uint32_t linecrossed;   // time attack: tic of the first crossing, 0 before
extern uint8_t lastLowestLap;  // lowest lap of all players at the last counted crossing
extern bool rainbowstartavailable;
extern uint8_t numbulbs;                 // start bulbs the countdown shows
inline constexpr uint32_t bulbtime = 17; // tics per bulb
extern bool inDuel;                      // a race of exactly two players
extern uint32_t timelimitintics;         // 0: no time limit
extern uint32_t extratimeintics;         // time added to the limit
extern uint32_t secretextratime;
extern int32_t g_pointlimit; // 0: no point limit
// The lap counts and times above as at start-up.
void P_ResetLaps();

// What the finish line asks of the race rules and the map scripts above it,
// installed first thing (D_InstallHooks in app/).
struct finishline_hooks_t
{
	void (*lap_increment)(player_t *player);            // crossed forwards
	void (*lap_decrement)(player_t *player);            // crossed backwards
	void (*lap_script)(mobj_t *mo, line_t *finishline); // the map's lap script, after a forward crossing
};
extern finishline_hooks_t finishline_hooks;
// Raises the end-of-race sign for a winner (tie: two or more finished in the same tic).
void P_SetupSignExit(player_t *player, bool tie);
void P_SetupSignObject(mobj_t *sign, mobj_t *playerobject, bool error);

#include "math/m_fixed.h"
#include "math/tables.h"
#include "playsim/p_tick.h"

struct sector_t;
struct line_t;
struct mobj_t;
struct pslope_t;
struct customcolormap_t;
struct fakefloorfade_t;

struct player_t;

#include "world/taglist.h"

struct player_t;

// Gives the level flats of the map being loaded their animation words.
void P_SetupLevelFlatAnims();

// ------------------------------------------------------------------ sector specials

// Applies the specials of sector to a player touching it; roversector is the
// sector holding the 3D floor or polyobject through which sector was reached
// (null for a plain sector), and counts as touched.
void P_ProcessSpecialSector(player_t *player, sector_t *sector, sector_t *roversector);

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
fixed16_t P_FindLowestFloorSurrounding(const sector_t *sector);             // own floor included
fixed16_t P_FindHighestFloorSurrounding(const sector_t *sector);            // -500 units without neighbours
fixed16_t P_FindNextHighestFloor(const sector_t *sector, fixed16_t height); // height when none
fixed16_t P_FindNextLowestFloor(const sector_t *sector, fixed16_t height);  // height when none
fixed16_t P_FindLowestCeilingSurrounding(const sector_t *sector);           // 32000 units without neighbours
fixed16_t P_FindHighestCeilingSurrounding(const sector_t *sector);          // 0 without neighbours
int16_t P_FindMinSurroundingLight(const sector_t *sector, int16_t max);

// The level's gravity (16.16), set from the map header when the level starts.
extern fixed16_t gravity;

// ------------------------------------------------------------------ 3D floors

// 3D-floor flags (fofflags), as scripts name them.
enum : uint32_t
{
	FOF_EXISTS = 0x1,
	FOF_BLOCKPLAYER = 0x2,
	FOF_BLOCKOTHERS = 0x4,
	FOF_SOLID = 0x6,
	FOF_RENDERSIDES = 0x8,
	FOF_RENDERPLANES = 0x10,
	FOF_RENDERALL = 0x18,
	FOF_SWIMMABLE = 0x20,
	FOF_NOSHADE = 0x40,
	FOF_CUTSOLIDS = 0x80,
	FOF_CUTEXTRA = 0x100,
	FOF_CUTLEVEL = 0x180,
	FOF_CUTSPRITES = 0x200,
	FOF_BOTHPLANES = 0x400,
	FOF_EXTRA = 0x800,
	FOF_TRANSLUCENT = 0x1000,
	FOF_FOG = 0x2000,
	FOF_INVERTPLANES = 0x4000,
	FOF_ALLSIDES = 0x8000,
	FOF_INVERTSIDES = 0x10000,
	FOF_DOUBLESHADOW = 0x20000,
	FOF_FLOATBOB = 0x40000,
	FOF_NORETURN = 0x80000,
	FOF_CRUMBLE = 0x100000,
	FOF_GOOWATER = 0x200000, // with FOF_MARIO: a block without an item checker
	FOF_MARIO = 0x400000,
	FOF_BUSTUP = 0x800000,
	FOF_QUICKSAND = 0x1000000,
	FOF_PLATFORM = 0x2000000,
	FOF_REVERSEPLATFORM = 0x4000000,
	FOF_INTANGIBLEFLATS = 0x6000000,
	FOF_RIPPLE = 0x8000000,
	FOF_COLORMAPONLY = 0x10000000,
	FOF_BOUNCY = 0x20000000,
	FOF_SPLAT = 0x40000000,
};

// Bust flags and kinds of a bustable 3D floor.
enum : uint32_t
{
	FB_PUSHABLES = 0x1,
	FB_EXECUTOR = 0x2,
	FB_ONLYBOTTOM = 0x4,
};
enum busttype_t : uint8_t
{
	BT_TOUCH = 0,
	BT_SPINBUST = 1,
	BT_REGULAR = 2,
	BT_STRONG = 3,
};

// A slab shown inside a target sector, made from a control sector's planes.
// The plane fields point into the control sector, so changing it changes
// every 3D floor made from it.
struct ffloor_t
{
	fixed16_t *topheight;
	int32_t *toppic;
	int16_t *toplightlevel;
	fixed16_t *topxoffs, *topyoffs;
	binangle_t *topangle;

	fixed16_t *bottomheight;
	int32_t *bottompic;
	fixed16_t *bottomxoffs, *bottomyoffs;
	binangle_t *bottomangle;

	pslope_t **t_slope, **b_slope;

	std::size_t secnum; // the control sector's index
	uint32_t fofflags;
	line_t *master;
	sector_t *target;
	ffloor_t *next, *prev; // the target's list, in creation order

	int32_t lastdrawn; // tic the renderers last drew the planes, -1 at creation
	int32_t lastlight; // the light-list entry above its top, for a double shadow
	uint32_t norender; // the tic it is culled in
	int32_t rendererwords[4];

	int32_t alpha; // opacity 0-255 at set-up; fades use 256 as opaque
	uint8_t blend; // 0 or a blend style
	uint32_t bustflags;
	uint8_t busttype;
	int16_t busttag;
	fixed16_t sinkspeed, friction;
	fixed16_t bouncestrength;
	uint32_t spawnflags;
	int32_t spawnalpha;
	fakefloorfade_t *fadingdata;
};

// Level-wide flags that tell movement to look for such 3D floors at all.
// P_InitSpecials clears them; the 3D-floor set-up raises them.
extern bool CheckForReverseGravity;
extern bool CheckForFloatBob;
extern bool CheckForMarioBlocks;
extern bool CheckForQuicksand;
extern bool CheckForBouncySector;
extern bool CheckForBustableBlocks;

// The friction and pusher thinkers acting on one sector, gathered while the
// level's specials spawn so 3D floors can copy those of their control sector.
struct secthinkerlist_t
{
	std::size_t count;
	thinker_t **thinkers;
};

// Makes a 3D floor of control in target, or answers the one it already has;
// null when target is control or the attachment exists through another route.
// secthinkers: one entry per sector, or null to search every special thinker.
ffloor_t *P_AddFakeFloor(sector_t *target, sector_t *control, line_t *master, int32_t alpha, uint8_t blendmode,
	uint32_t flags, secthinkerlist_t *secthinkers);

// The position of the 3D floor in its target's list (0 first); 0xFFFF for
// null or not found. Saves store a 3D floor as its target and this number.
uint16_t P_GetFFloorID(const ffloor_t *rover);
// The 3D floor at that position of the sector's list; null past the end.
ffloor_t *P_GetFFloorByID(const sector_t *sector, uint16_t id);

// The control sector of a 3D floor.
sector_t *P_FFloorControl(const ffloor_t *rover);

// A 3D floor that appears and disappears on a timer.
struct disappear_t
{
	thinker_t thinker;
	int32_t appeartime;    // tics present
	int32_t disappeartime; // tics absent
	int32_t offset;        // extra tics of the first absence
	int32_t timer;
	int32_t affectee;   // index of the master line
	int32_t sourceline; // index of the line that made the timer
	int32_t exists;
};

// A laser 3D floor: flashes, hums and hurts what stands inside it.
struct laserthink_t
{
	thinker_t thinker;
	int16_t tag;        // the target sectors
	line_t *sourceline; // the master line
	uint8_t nobosses;
};

void T_Disappear(disappear_t *d);
void T_LaserFlash(laserthink_t *laser);

// ------------------------------------------------------------------ 3D-floor fades

// A running fade of one 3D floor's opacity, maybe with its light and colormap.
struct fakefloorfade_t
{
	thinker_t thinker;
	ffloor_t *rover;
	customcolormap_t *dest_exc;
	uint32_t sectornum; // the target sector
	uint32_t ffloornum; // the position in its list
	int32_t alpha;      // working opacity
	int16_t sourcevalue, destvalue;
	int16_t destlightlevel; // -1: no light change
	int16_t speed;          // tics when tic-based, else opacity per tic
	bool ticbased;
	int32_t timer; // -1 when not tic-based
	int32_t doexists, dotranslucent, dolighting, docolormap, docollision, doghostfade, exactalpha;
};

void T_Fade(fakefloorfade_t *fade);

// Advances one 3D floor's opacity by one step; true while the fade goes on.
// timer points at the fade's timer (read only when ticbased).
bool P_FadeFakeFloor(ffloor_t *rover, int16_t sourcevalue, int16_t destvalue, int16_t speed, bool ticbased,
	int32_t *timer, bool doexists, bool dotranslucent, bool dolighting, bool docollision, bool doghostfade,
	bool exactalpha);

// The line specials that change 3D floors. Each takes its target sectors from
// tag args[0] and matches the 3D floors whose control sector carries tag
// args[1]; false, with a debug message, when there is nothing to act on.
// activator: the activating object, or null.
bool P_ShatterFakeFloors(const int32_t *args);                    // 436
bool P_SetFakeFloorsExist(const int32_t *args);                   // 445
bool P_CrumbleFakeFloors(const int32_t *args, mobj_t *activator); // 446
bool P_SetFakeFloorsAlpha(const int32_t *args);                   // 452
bool P_StartFakeFloorFades(const int32_t *args);                  // 453
bool P_StopFakeFloorFades(const int32_t *args);                   // 454

// ------------------------------------------------------------------ friction and pushers

// A floor's own grip.
struct friction_t
{
	thinker_t thinker;
	fixed16_t friction;   // what objects on the floor take, 0 to 1.0
	fixed16_t movefactor; // the acceleration factor players take
	int32_t affectee;     // the sector whose floor it acts on
	int32_t referrer;     // the control sector, when it acts on a 3D floor's top
	uint8_t roverfriction;
};

// Wind or a current.
struct pusher_t
{
	thinker_t thinker;
	int32_t type; // 0 wind, 1 current
	fixed16_t x_mag, y_mag, z_mag;
	int32_t affectee;
	uint8_t roverpusher;
	int32_t referrer;
	int32_t exclusive;
	int32_t slider;
};

void T_Friction(friction_t *friction);
void T_Pusher(pusher_t *pusher);

// The current level's wall lighting, from its map header (P_InitSpecials).
struct maplighting_t;
extern maplighting_t maplighting;

// Before the map loads: the map header's lighting, object scale, gravity and
// weather; clears the check flags.
void P_InitSpecials();
// The check flags cleared and the lighting, object scale, gravity and weather
// as at start-up.
void P_ResetSpecials();
// After the map, its tags and slopes: the sector specials, scrollers,
// friction and pushers, then every line's load-time special (3D floors,
// movers, lights, links between sectors) and the changes to 3D floors.
// Lines meant for the other kind of game (network or local) are skipped,
// except flat alignment.
void P_SpawnSpecials(bool fromnetsave);
// After the map things: the polyobjects and their spawn-time movers, objects
// moved onto 3D floors, the skipped lines' specials cleared, and (unless the
// level comes from a network save) the level-load triggers of binary maps.
void P_SpawnSpecialsThatRequireObjects(bool fromnetsave);

// The level-start passes of P_SpawnSpecials that make the scrollers (500,
// 502, 510), the friction thinkers (sector friction values) and the pushers
// (541), each over every line or sector in order. P_SpawnSpecials runs them in
// this order after its sector pass and before it gathers each sector's
// friction and pusher thinkers for the 3D floors; the network flags of lines
// do not apply to them.
void P_SpawnScrollers();
void P_SpawnFriction();
void P_SpawnPushers();

// ------------------------------------------------------------------ objects, players, level state

// The object of type placed by map things of thing ID tag (map text), or the
// first of that type in the first sector of tag (binary maps); null for none.
mobj_t *P_FindObjectTypeFromTag(int32_t type, mtag_t tag);
// Changes the shown weather; a number outside the weather kinds becomes 0.
void P_SwitchWeather(int32_t weather);
// Mode 0: the player's skybox viewpoint changes, 1: its centre, 2: both;
// nothing for a player who has exited.
void P_SwitchSkybox(int32_t mode, player_t *player, mobj_t *viewpoint, mobj_t *centre);
// Plays sound sfx for special 414 from source (0 mo, 1 the calling sector or
// mo's, 2 everywhere, 3 every sector of tag) to listener (1 mo's player when
// it is shown, 2 views inside sectors or 3D floors of tag, other: everyone).
void P_PlaySFX(int32_t sfx, mobj_t *mo, sector_t *callsector, mtag_t tag, int32_t source, int32_t listener);
