// Level specials: animated textures and flats, sector specials and their set-up,
// the neighbour queries that movers and lights pick their destinations from,
// 3D floors and the specials that change them.
#pragma once

#include <cstddef>
#include <cstdint>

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

// The level's gravity (16.16), set from the map header when the level starts.
extern fixed16_t gravity;

// ------------------------------------------------------------------ trigger lines

// Tests a binary-format trigger line's condition and runs its chain when it
// holds. Stand-in: the real one belongs to line activation; this one records
// the call in runtriggerlog and answers true.
bool P_RunTriggerLinedef(line_t *triggerline, mobj_t *actor, sector_t *caller);
struct runtriggerlog_t
{
	int32_t calls;
	line_t *line;
	mobj_t *actor;
	sector_t *caller;
};
extern runtriggerlog_t runtriggerlog;
// The player is in the game, has a live object and is not a spectator.
bool P_CanPlayerTrigger(int32_t playernum);
// The first sector the player's object touches whose trigger tag is among the
// line's tags and that players may trigger; null on UDMF maps.
sector_t *P_FindPlayerTrigger(player_t *player, line_t *line);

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
	int16_t tag; // the target sectors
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
bool P_ShatterFakeFloors(const int32_t *args);                            // 436
bool P_SetFakeFloorsExist(const int32_t *args);                           // 445
bool P_CrumbleFakeFloors(const int32_t *args, mobj_t *activator);         // 446
bool P_SetFakeFloorsAlpha(const int32_t *args);                           // 452
bool P_StartFakeFloorFades(const int32_t *args);                          // 453
bool P_StopFakeFloorFades(const int32_t *args);                           // 454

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
