#include "playsim/p_tick.h"

#include "core/calltrace.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "core/m_assert.h"
#include "core/z_zone.h"
#include "lua/lua_script.h"
#include "objects/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "render/r_fps.h"
#include "world/p_specials.h"

thinker_t thlist[NUM_THINKERLISTS];
thinker_t *currentthinker = nullptr;
uint32_t thinker_era = 0;
int32_t thinkersCompleted = 0;
uint32_t leveltime = 0;
mobj_t *mobjcache = nullptr;
int32_t g_freezeCheat = 0, g_freezeLevel = 0;

void P_InitThinkers()
{
	thinker_era++;
	for (thinker_t &head : thlist)
		head.prev = head.next = &head;
	// The objects these held went with the level: forgotten, not released.
	waypointcap = nullptr;
	titlemapcam.mobj = nullptr;
	std::fill(std::begin(skyboxviewpnts), std::end(skyboxviewpnts), nullptr);
	std::fill(std::begin(skyboxcenterpnts), std::end(skyboxcenterpnts), nullptr);
	P_InitMobjLists();
	P_InitMobjPointers();
}

void P_InvalidateThinkersWithoutInit()
{
	thinker_era++;
}

void P_AddThinker(int32_t list, thinker_t *thinker)
{
	YRVO_ASSERT(list >= 0 && list < NUM_THINKERLISTS);
	thinker_t *head = &thlist[list];
	YRVO_ASSERT(head->prev->next == head);
	thinker->next = head;
	thinker->prev = head->prev;
	head->prev->next = thinker;
	head->prev = thinker;
	thinker->references = 0;
	thinker->cachable = list == THINK_MOBJ;
}

void P_RemoveThinker(thinker_t *thinker)
{
	LUA_InvalidateUserdata(thinker);
	thinker->function = P_RemoveThinkerDelayed;
}

static void UnlinkAndRecycle(thinker_t *thinker)
{
	YRVO_ASSERT(thinker->next->prev == thinker && thinker->prev->next == thinker);
	thinker->next->prev = thinker->prev;
	thinker->prev->next = thinker->next;
	if (thinker->cachable)
	{
		mobj_t *mobj = reinterpret_cast<mobj_t *>(thinker);
		mobj->hnext = mobjcache;
		mobjcache = mobj;
	}
	else
		Z_Free(thinker);
}

void P_RemoveThinkerDelayed(thinker_t *thinker)
{
	if (thinker->references != 0)
		return;
	R_DestroyLevelInterpolators(thinker);
	currentthinker = thinker->prev;
	UnlinkAndRecycle(thinker);
}

void P_UnlinkThinker(thinker_t *thinker)
{
	UnlinkAndRecycle(thinker);
}

void P_RunThinkerList(int32_t list)
{
	YRVO_ASSERT(list >= 0 && list < NUM_THINKERLISTS);
	thinker_t *head = &thlist[list];
	for (thinker_t *th = head->next; th != head;)
	{
		currentthinker = th;
		// The records lie apart in memory: fetch the next one while this one thinks.
		__builtin_prefetch(th->next);
		th->function(th);
		// A removed thinker moved the cursor back to its predecessor; otherwise
		// the cursor is still th, whose next link is read afresh (a thinker
		// added meanwhile may follow it now).
		th = currentthinker == th ? th->next : currentthinker->next;
	}
	currentthinker = head;
}

bool (*P_InLevelHook)() = nullptr;
bool (*P_EndCameraFreezingHook)() = nullptr;
void (*P_DemoTicHook)() = nullptr;
void (*P_GhostTicHook)() = nullptr;

namespace
{
bool EndCameraFreezes()
{
	return P_EndCameraFreezingHook && P_EndCameraFreezingHook();
}
} // namespace

bool P_LevelIsFrozen()
{
	return g_freezeLevel != 0 || g_freezeCheat != 0 || EndCameraFreezes();
}

bool P_FreezeCheat()
{
	return P_LevelIsFrozen();
}

void P_SetFreezeCheat(int32_t value)
{
	g_freezeCheat = value;
}

void P_SetFreezeLevel(int32_t value)
{
	g_freezeLevel = value;
}

bool P_MobjIsFrozen(const mobj_t *mobj)
{
	if (g_freezeCheat == 1 && mobj->type != MT_PLAYER)
		return true;
	if (g_freezeLevel == 1 || EndCameraFreezes())
		return true;
	if (mobj->eflags & MFE_HITLAGPAUSE)
		return true;
	return mobj->frozen != 0;
}

// ------------------------------------------------------------------ saved object lists

mobj_t *svg_battleUfoSpawners = nullptr, *svg_checkpoints = nullptr, *svg_rocks = nullptr;

void P_InitMobjPointers()
{
	svg_battleUfoSpawners = svg_checkpoints = svg_rocks = nullptr;
}

void P_SaveMobjPointers(void (*write)(mobj_t *mobj))
{
	write(svg_battleUfoSpawners);
	write(svg_checkpoints);
	write(svg_rocks);
}

void P_LoadMobjPointers(void (*relink)(mobj_t **slot))
{
	relink(&svg_battleUfoSpawners);
	relink(&svg_checkpoints);
	relink(&svg_rocks);
}

// ------------------------------------------------------------------ debug commands

namespace
{

bool InLevel()
{
	if (P_InLevelHook && P_InLevelHook())
		return true;
	CONS_Printf("You must be in a level to use this.\n");
	return false;
}

int32_t CountThinkers(int32_t first, int32_t last, actionf_p1 function)
{
	int32_t count = 0;
	for (int32_t list = first; list <= last; list++)
		for (thinker_t *th = thlist[list].next; th != &thlist[list]; th = th->next)
			count += th->function == function;
	return count;
}

constexpr int32_t kLastCountableType = MT_LASTFREESLOT;

// Live objects of list 2 by type; removed ones that still wait are not counted.
std::vector<int32_t> CountLiveObjects()
{
	std::vector<int32_t> counts(kLastCountableType + 1, 0);
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		const mobjtype_t type = reinterpret_cast<mobj_t *>(th)->type;
		if (th->function != P_RemoveThinkerDelayed && type >= 0 && type <= kLastCountableType)
			counts[type]++;
	}
	return counts;
}

} // namespace

void Command_Numthinkers_f()
{
	if (!InLevel())
		return;
	if (COM_Argc() < 2)
	{
		CONS_Printf("numthinkers <#>: Count number of thinkers\n");
		CONS_Printf("\t1: P_MobjThinker\n\t2: P_NullPrecipThinker\n\t3: T_Friction\n\t4: T_Pusher\n\t5: "
					"P_RemoveThinkerDelayed\n");
		return;
	}
	struct Kind
	{
		const char *name;
		actionf_p1 function;
		int32_t first, last;
	};
	const Kind kinds[5] = {
		{"P_MobjThinker", P_MobjThinker, THINK_MOBJ, THINK_MOBJ},
		{"P_NullPrecipThinker", P_NullPrecipThinker, THINK_PRECIP, THINK_PRECIP},
		{"T_Friction", P_ThinkerFunction<T_Friction>(), THINK_MAIN, THINK_MAIN},
		{"T_Pusher", P_ThinkerFunction<T_Pusher>(), THINK_MAIN, THINK_MAIN},
		{"P_RemoveThinkerDelayed", P_RemoveThinkerDelayed, THINK_POLYOBJ, THINK_PRECIP},
	};
	const int32_t n = std::atoi(COM_Argv(1));
	if (n < 1 || n > 5)
	{
		CONS_Printf("That is not a valid number.\n");
		return;
	}
	const Kind &kind = kinds[n - 1];
	CONS_Printf("Number of %s: ", kind.name);
	CONS_Printf("%d\n", CountThinkers(kind.first, kind.last, kind.function));
}

void Command_CountMobjs_f()
{
	if (!InLevel())
		return;
	const std::vector<int32_t> counts = CountLiveObjects();
	if (COM_Argc() >= 2)
	{
		for (std::size_t i = 1; i < COM_Argc(); i++)
		{
			const int32_t type = std::atoi(COM_Argv(i));
			if (type < 0 || type > kLastCountableType)
				CONS_Printf("Object number %d out of range (max %d).\n", type, kLastCountableType);
			else
				CONS_Printf("There are %d objects of type %d currently in the level.\n", counts[type], type);
		}
		return;
	}
	CONS_Printf("Count of active objects in level:\n");
	for (int32_t type = 0; type <= kLastCountableType; type++)
		if (counts[type])
			CONS_Printf(" * %d: %d\n", type, counts[type]);
}

// Stand-in: the real level ticker (P_Ticker) runs the players, all four lists,
// scripts and the level's specials in its fixed order; this one runs only the
// world's own thinkers (polyobject movers, specials, dynamic slopes).
void P_RunWorldTic()
{
	P_RunThinkerList(THINK_POLYOBJ);
	P_RunThinkerList(THINK_MAIN);
	P_RunThinkerList(THINK_DYNSLOPE);
	leveltime++;
	R_UpdateLevelInterpolators();
}

// Stand-in: the real one runs players, objects, scripts and the level's clocks; this one runs the world's thinkers.
void P_Ticker(bool run)
{
	CallTrace_Note("P_Ticker");
	if (!run)
		return;
	if (P_DemoTicHook)
		P_DemoTicHook();
	P_RunWorldTic();
	if (P_GhostTicHook)
		P_GhostTicHook();
}
