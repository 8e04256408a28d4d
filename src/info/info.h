// The built-in tables of states, object types, sprite names, player animation
// sets and skin colours, with their free slots and pristine copies.
#pragma once

#include <cstdint>

#include "info/info_colors.h"
#include "info/info_names.h"

struct mobj_t;

// A state action: runs on the object entering the state.
using actionfn_t = void (*)(mobj_t *actor);

// Sprite names: 566 built in, 1,024 free slots, then an empty end marker.
constexpr int32_t SPR_FIRSTFREESLOT = 566;
constexpr int32_t NUMSPRITEFREESLOTS = 1024;
constexpr int32_t SPR_LASTFREESLOT = SPR_FIRSTFREESLOT + NUMSPRITEFREESLOTS - 1;
constexpr int32_t NUMSPRITES = SPR_LASTFREESLOT + 1;

constexpr int32_t S_FIRSTFREESLOT = 2165;
constexpr int32_t NUMSTATEFREESLOTS = 8192;
constexpr int32_t S_LASTFREESLOT = S_FIRSTFREESLOT + NUMSTATEFREESLOTS - 1;
constexpr int32_t NUMSTATES = S_LASTFREESLOT + 1;

constexpr int32_t MT_FIRSTFREESLOT = 686;
constexpr int32_t NUMMOBJFREESLOTS = 1024;
constexpr int32_t MT_LASTFREESLOT = MT_FIRSTFREESLOT + NUMMOBJFREESLOTS - 1;
constexpr int32_t NUMMOBJTYPES = MT_LASTFREESLOT + 1;

// The built-in object types, states and sprites by name (MT_RING, S_NULL,
// SPR_PLAY ...), numbered in the order of the lists in info/info_names.h.
#define YRVO_NAME_MOBJTYPE(name) MT_##name,
#define YRVO_NAME_STATE(name) S_##name,
#define YRVO_NAME_SPRITE(name) SPR_##name,
enum : int32_t
{
	YRVO_MOBJTYPES(YRVO_NAME_MOBJTYPE) MT_BUILTIN_END
};
enum : int32_t
{
	YRVO_STATES(YRVO_NAME_STATE) S_BUILTIN_END
};
enum : int32_t
{
	YRVO_SPRITES(YRVO_NAME_SPRITE) SPR_BUILTIN_END
};
#undef YRVO_NAME_MOBJTYPE
#undef YRVO_NAME_STATE
#undef YRVO_NAME_SPRITE
static_assert(
	MT_BUILTIN_END == MT_FIRSTFREESLOT && S_BUILTIN_END == S_FIRSTFREESLOT && SPR_BUILTIN_END == SPR_FIRSTFREESLOT);

constexpr int32_t SKINCOLOR_FIRSTFREESLOT = 170;
constexpr int32_t NUMCOLORFREESLOTS = MAXSKINCOLORS - SKINCOLOR_FIRSTFREESLOT;
constexpr int32_t FIRSTSUPERCOLOR = 101;
constexpr uint16_t SKINCOLOR_GOLD = 36;
constexpr uint16_t SKINCOLOR_GREEN = 55;

// Player animation sets: 34 built in, free up to 127.
constexpr int32_t SPR2_FIRSTFREESLOT = 34;
constexpr int32_t NUMPLAYERSPRITES = 128;

// Frame word of a state.
constexpr uint32_t FF_FRAMEMASK = 0xFF;
constexpr uint32_t FF_SPR2ENDSTATE = 0x100, FF_SPR2MIDSTART = 0x200, FF_FULLBRIGHT = 0x100000;
constexpr uint32_t FF_ANIMATE = 0x10000000, FF_GLOBALANIM = 0x20000000, FF_RANDOMANIM = 0x40000000;

struct state_t
{
	int32_t sprite;
	uint32_t frame;
	int32_t tics;
	actionfn_t action;
	int32_t var1;
	int32_t var2;
	int32_t nextstate;
};

struct mobjinfo_t
{
	int32_t doomednum;
	int32_t spawnstate;
	int32_t spawnhealth;
	int32_t seestate;
	int32_t seesound;
	int32_t reactiontime;
	int32_t attacksound;
	int32_t painstate;
	int32_t painchance;
	int32_t painsound;
	int32_t meleestate;
	int32_t missilestate;
	int32_t deathstate;
	int32_t xdeathstate;
	int32_t deathsound;
	int32_t speed;
	int32_t radius;
	int32_t height;
	int32_t dispoffset;
	int32_t mass;
	int32_t damage;
	int32_t activesound;
	int32_t flags;
	int32_t raisestate;
};

// Four letters and a terminator per sprite; the entry after the last sprite is empty.
extern char sprnames[NUMSPRITES + 1][5];
extern state_t states[NUMSTATES];
extern mobjinfo_t mobjinfo[NUMMOBJTYPES];
// Four letters and a fifth byte per animation set.
extern char spr2names[NUMPLAYERSPRITES][5];
// The set a character falls back to when it lacks one.
extern int32_t spr2defaults[NUMPLAYERSPRITES];
// The next free animation-set number.
extern int32_t free_spr2;

// Names the free sprite slots, empties the end marker and clears the free
// states, object types and colours. Once at start-up, before any archive loads.
void P_PatchInfoTables();
// Takes the pristine copies of the four tables. Once, after P_PatchInfoTables.
void P_BackupTables();

// Bits of P_ResetData.
enum resetdata_e : int32_t
{
	RESET_SPRITES = 1,
	RESET_STATES = 2,
	RESET_MOBJINFO = 4,
	RESET_SKINCOLORS = 8,
};
// Restores the chosen tables from their pristine copies; other bits are ignored.
void P_ResetData(int32_t flags);
// What the tables tell the modules above that keep indexes of them; the
// start-up installs the answers (D_InstallHooks in app/).
struct infotable_hooks_t
{
	// The object rows took back their pristine editor numbers: an index by
	// editor number is stale. Default: nothing.
	void (*object_numbers_changed)();
};
extern infotable_hooks_t infotable_hooks;
// True the first time a built-in type with the placeholder row is asked about since the object-type table
// was last reset: a spawn of such a type is reported once.
bool P_FirstPlaceholderSpawn(int32_t type);
// Every table of this module as after start-up: the four tables from their
// pristine copies (once taken), the animation sets and the colour count.
void P_ResetInfo();
