#include "playsim/p_tick.h"

#include "core/calltrace.h"

#include <algorithm>
#include <iterator>

#include "core/m_assert.h"
#include "core/z_zone.h"
#include "lua/lua_script.h"
#include "objects/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "render/r_fps.h"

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
	// Stand-in: the real start also empties the item respawn queue, forgets the
	// tracker objects and the saved object lists; none of them exist yet.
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
	for (currentthinker = head->next; currentthinker != head; currentthinker = currentthinker->next)
		currentthinker->function(currentthinker);
}

// Stand-in: the round-win camera that freezes play belongs to the round end;
// until it exists it never freezes.
static bool K_EndCameraIsFreezing()
{
	return false;
}

bool P_LevelIsFrozen()
{
	return g_freezeLevel != 0 || g_freezeCheat != 0 || K_EndCameraIsFreezing();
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
	if (g_freezeLevel == 1 || K_EndCameraIsFreezing())
		return true;
	if (mobj->eflags & MFE_HITLAGPAUSE)
		return true;
	return mobj->frozen != 0;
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
}

// Stand-in: the real one runs players, objects, scripts and the level's clocks; this one runs the world's thinkers.
void P_Ticker(bool run)
{
	CallTrace_Note("P_Ticker");
	if (run)
		P_RunWorldTic();
}
