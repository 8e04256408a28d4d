/*
 * Advances the level by one tic and keeps the thinker lists that drive it. P_Ticker runs players,
 * thinker lists, map scripts, after-think work and world effects in that order, with optional
 * hooks in between. Each list is a ring closed by its head in thlist; P_RemoveThinker only marks a
 * member, and a later run of the list unlinks it once nothing refers to it. P_RunThinkerList and
 * P_RemoveThinkerDelayed share currentthinker, which lets a member vanish during the walk.
 * Freezes, saved object pointers, counting commands, rumble and flicker helpers complete the code.
 */
#include "playsim/p_tick.h"

#include "core/calltrace.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "core/i_time.h"
#include "core/m_assert.h"
#include "core/z_zone.h"
#include "lua/lua_script.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_behave.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_precip.h"
#include "playsim/p_respawn.h"
#include "playsim/p_sight.h"
#include "playsim/p_user.h"
#include "world/p_interp.h"
#include "world/p_specials.h"

// Zeroed heads are not yet rings: P_InitThinkers must link them before anything is added or
// walked.
thinker_t thlist[NUM_THINKERLISTS];
thinker_t *currentthinker = nullptr;
uint32_t thinker_era = 0;
// 0 from the start of a tic until players, thinkers and map scripts have run, then 1.
int32_t thinkersCompleted = 0;
uint32_t leveltime = 0;
// Head of the chain of released object records, linked through hnext.
mobj_t *mobjcache = nullptr;
// Any value but 0 counts as frozen for P_LevelIsFrozen, but P_MobjIsFrozen reacts only to 1.
int32_t g_freezeCheat = 0, g_freezeLevel = 0;

void P_InitThinkers()
{
	thinker_era++;
	// No thinker of the new level has run yet: what spawns before its first
	// tic takes the same animation phase whatever the last level left.
	thinkersCompleted = 0;
	// An empty list is a head that points at itself. Members of the old lists are dropped without
	// being unlinked or freed.
	for (thinker_t &head : thlist)
		head.prev = head.next = &head;
	// The objects these held went with the level: forgotten, not released.
	P_ResetMapPoints();
	titlemapcam.mobj = nullptr;
	P_ResetMobjLists();
	P_ResetMobjPointers();
}

void P_ResetTicker()
{
	P_InitThinkers();
	currentthinker = nullptr;
	leveltime = 0;
	mobjcache = nullptr; // its records went with the level's memory
	g_freezeCheat = g_freezeLevel = 0;
	ps_playerthink_time = ps_thinkertime = ps_acs_time = ps_lua_thinkframe_time = 0;
	std::fill(std::begin(ps_thlist_times), std::end(ps_thlist_times), uint64_t{0});
	ps_lua_mobjhooks = 0;
	P_ResetSightCounts();
}

// Only the era moves on; the lists keep their links until P_InitThinkers runs.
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
	// The old last member must be linked before head->prev is overwritten, as that is the only way
	// to reach it.
	head->prev->next = thinker;
	head->prev = thinker;
	thinker->references = 0;
	// Members of this list are treated as mobj_t when recycled, so nothing else may be added to
	// it.
	thinker->cachable = list == THINK_MOBJ;
}

void P_RemoveThinker(thinker_t *thinker)
{
	// Script handles die at once, although the record itself stays in the list until its delayed
	// removal.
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
		// This reuses hnext, so the object's own chain is gone from here on.
		mobj->hnext = mobjcache;
		mobjcache = mobj;
	}
	else
		Z_Free(thinker);
}

void P_RemoveThinkerDelayed(thinker_t *thinker)
{
	// Still referred to: the function stays set, so the next run of the list tries again.
	if (thinker->references != 0)
		return;
	levelinterp_hooks.destroy_thinker(thinker);
	// The cursor steps back before the unlinking, while prev can still be read; afterwards the
	// record may be freed.
	currentthinker = thinker->prev;
	UnlinkAndRecycle(thinker);
}

// Unlinks at once, without looking at references or moving currentthinker, so it must not be used
// on the thinker whose function is running.
void P_UnlinkThinker(thinker_t *thinker)
{
	UnlinkAndRecycle(thinker);
}

void P_RunThinkerList(int32_t list)
{
	YRVO_ASSERT(list >= 0 && list < NUM_THINKERLISTS);
	thinker_t *head = &thlist[list];
	// The step is left to the end of the body, because th may be gone by then. With A, B, C in the
	// list, B's removal sets the cursor to A, whose next is now C.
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

namespace
{
bool EndCameraFreezes()
{
	return ticker_hooks.end_camera_freezing && ticker_hooks.end_camera_freezing();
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
	// The cheat spares players, while the level freeze and the end camera below stop them too.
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

void P_ResetMobjPointers()
{
	svg_battleUfoSpawners = svg_checkpoints = svg_rocks = nullptr;
}

// Saving and loading must name the pointers in the same order. Null pointers are passed to write
// as well.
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
	if (ticker_hooks.in_level && ticker_hooks.in_level())
		return true;
	CONS_Printf("You must be in a level to use this.\n");
	return false;
}

int32_t CountThinkers(int32_t first, int32_t last, actionf_p1 function)
{
	int32_t count = 0;
	// last is included in the walk, and each match adds 1.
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
		// The range test guards the index into counts, which has one entry per type from 0 to the
		// last.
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
	// The order matches the numbers in the help text. Removal can be pending in more than one
	// list, so the last kind covers a range of them.
	const Kind kinds[5] = {
		{"P_MobjThinker", P_MobjThinker, THINK_MOBJ, THINK_MOBJ},
		{"P_NullPrecipThinker", P_NullPrecipThinker, THINK_PRECIP, THINK_PRECIP},
		{"T_Friction", P_ThinkerFunction<T_Friction>(), THINK_MAIN, THINK_MAIN},
		{"T_Pusher", P_ThinkerFunction<T_Pusher>(), THINK_MAIN, THINK_MAIN},
		{"P_RemoveThinkerDelayed", P_RemoveThinkerDelayed, THINK_POLYOBJ, THINK_PRECIP},
	};
	// Text that is not a number gives 0 and is turned down by the range test.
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
			// Here text that is not a number also gives 0, which is a valid type, so type 0 is
			// reported.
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

ticker_hooks_t ticker_hooks = {};

uint64_t ps_playerthink_time, ps_thinkertime, ps_acs_time, ps_lua_thinkframe_time;
uint64_t ps_thlist_times[NUM_THINKERLISTS];
uint32_t ps_lua_mobjhooks;

namespace
{

// Runs step and stores its time in the statistics timer.
template <typename Step>
void Timed(uint64_t &timer, Step step)
{
	const uint64_t start = I_GetPreciseTime();
	step();
	// The timer is overwritten, not added to, so it shows the latest run only.
	timer = I_GetPreciseTime() - start;
}

// The length of a sneaker boost in tics.
constexpr uint16_t kSneakerTime = 46;

} // namespace

uint16_t P_RumbleStrength(const player_t *player)
{
	const mobj_t *mo = player->mo;
	if (!mo || P_MobjWasRemoved(mo) || player->exiting)
		return 0;
	// The tests go from strongest to weakest, and the first that fits decides.
	if ((mo->eflags & MFE_DAMAGEHITLAG) && mo->hitlag)
		return 0x8000;
	// True for timer values 30 to 46, the first 17 tics of a full boost. One sneaker gives 65536 /
	// 4 = 16384; the added 3 keeps the result within 16 bits even with none.
	if (player->sneakertimer > kSneakerTime - 17)
		return static_cast<uint16_t>(0x10000 / (player->numsneakers + 3));
	// At full boost power and with little stair shake there is no rumble, so the light one below
	// is for slowed or shaken players.
	if (player->boostpower >= FRACUNIT && player->stairjank < 9)
		return 0;
	return P_IsObjectOnGround(mo) && player->speed != 0 ? 0x800 : 0;
}

void P_DeviceRumbleTick()
{
	if (!ticker_hooks.local_player || !ticker_hooks.device_rumble)
		return;
	for (int32_t i = 0; i < NUMLOCALVIEWS; i++)
	{
		const int32_t slot = ticker_hooks.local_player(i);
		// The first view without a player ends the loop, so local players must fill the views from
		// 0 up.
		if (slot < 0 || slot >= MAXPLAYERS)
			break;
		const uint16_t rumble = P_RumbleStrength(&players[slot]);
		ticker_hooks.device_rumble(i, rumble, rumble);
	}
}

namespace
{

// A hook that is not set is skipped; Ask below takes it as a no.
template <typename... Args>
void Call(void (*hook)(Args...), Args... args)
{
	if (hook)
		hook(args...);
}

bool Ask(bool (*hook)())
{
	return hook && hook();
}

bool Alive(const player_t &player)
{
	return player.mo && !P_MobjWasRemoved(player.mo) && player.mo->health > 0;
}

// Every player slot in game whose object is alive, in slot order.
template <typename Fn>
void ForLivePlayers(Fn fn)
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && Alive(players[i]))
			fn(players[i]);
}

// Paused: only the cameras move (or a rewinding replay steps back); true when paused.
bool Paused()
{
	if (!Ask(ticker_hooks.paused) && !P_AutoPause())
		return false;
	if (Ask(ticker_hooks.rewinding))
	{
		if (leveltime > 0)
		{
			// Taking 1 off first makes each call move back: 10 goes to 8, and 8 goes to 4.
			leveltime = (leveltime - 1) & ~3u; // back to the multiple of 4 below
			Call(ticker_hooks.rewind_step, leveltime);
		}
		return true;
	}
	P_RunChaseCameras();
	return true;
}

void RunPlayers()
{
	Call(ticker_hooks.update_positions);
	// A dead player thinks too: its death think counts it down to its rebirth.
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && players[i].mo && !P_MobjWasRemoved(players[i].mo))
		{
			P_PlayerThink(&players[i]);
			Call(ticker_hooks.player_hud, &players[i]);
		}
}

void RunThinkers()
{
	// The lists run in this fixed order, and THINK_PRECIP is not among them. Their times are also
	// part of ps_thinkertime, which wraps the whole step.
	for (int32_t list : {THINK_POLYOBJ, THINK_MAIN, THINK_MOBJ, THINK_DYNSLOPE})
		Timed(ps_thlist_times[list], [list] { P_RunThinkerList(list); });
	Call(ticker_hooks.gametype_rules);
}

// Winners of this tic: first place just crossed the line, no no-contest.
void ExitSigns()
{
	// Winners are gathered first because each sign must know whether the win is shared, which is
	// clear only after all slots are seen.
	player_t *winners[MAXPLAYERS];
	int32_t count = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		player_t &p = players[i];
		if (playeringame[i] && !p.spectator && p.exiting == 1 && p.position == 1 && (p.pflags & PF_HITFINISHLINE) &&
			!(p.pflags & PF_NOCONTEST))
			winners[count++] = &p;
	}
	for (int32_t i = 0; i < count; i++)
		P_SetupSignExit(winners[i], count >= 2);
}

void AfterThink()
{
	ForLivePlayers([](player_t &player) { P_PlayerAfterThink(&player); });
	if (!Ask(ticker_hooks.replay_playback))
		P_DeviceRumbleTick();
	ExitSigns();
}

void WorldAfterThinkers()
{
	P_RunOverlays();
	P_UpdateSpecials();
	P_RespawnSpecials();
	P_PrecipitationEffects();
}

} // namespace

void P_Ticker(bool run)
{
	thinkersCompleted = 0;
	// This counts even in tics that end early below, such as paused ones.
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i])
			players[i].jointime++;
	if (Ask(ticker_hooks.objectplace))
		return;
	if (Paused())
		return;
	std::fill(std::begin(postimgtype), std::end(postimgtype), 0);
	// Paired with P_MapEnd; the early returns stay above it so that the pair is never split.
	P_MapStart();
	P_StartActionSpawnBudget();
	if (run)
	{
		// Comes before anything moves, so the positions noted for interpolation are those of the
		// last tic.
		levelinterp_hooks.update_mobjs();
		Call(ticker_hooks.demo_tic);
		ps_lua_mobjhooks = 0;
		Call(ticker_hooks.pre_think);
		Timed(ps_playerthink_time, RunPlayers);
		Call(ticker_hooks.statistics);
		Timed(ps_thinkertime, RunThinkers);
		Timed(ps_acs_time, [] { Call(ticker_hooks.map_scripts); });
		thinkersCompleted = 1;
		AfterThink();
		Call(ticker_hooks.after_think);
		Timed(ps_lua_thinkframe_time, [] { Call(ticker_hooks.frame); });
		WorldAfterThinkers();
		Call(ticker_hooks.post_frame);
		// Raised only after the steps above, so they all see the same value; the clock hook is the
		// first to see the new one.
		leveltime++;
		Call(ticker_hooks.clock);
	}
	else
		WorldAfterThinkers();
	Call(ticker_hooks.level_clock, run);
	if (run)
	{
		P_RunQuakes();
		Call(ticker_hooks.ghost_tic);
		Call(ticker_hooks.map_reset);
	}
	Call(ticker_hooks.views, run);
	if (run)
		levelinterp_hooks.update_level();
	P_MapEnd();
	Call(ticker_hooks.end);
	// Done last, so that during a tic oldcmd still holds the command of the previous completed
	// one.
	for (player_t &player : players)
		player.oldcmd = player.cmd;
}

namespace
{
// The period must not be 0, as it is part of the divisor.
uint32_t FlipPhase(uint32_t period, uint32_t scale)
{
	return leveltime % (scale * period);
}
} // namespace

// With period 3, leveltime 0 to 2 gives value and 3 to 5 gives its negative.
int32_t P_AltFlip(int32_t value, uint32_t period)
{
	return FlipPhase(period, 2) < period ? value : -value;
}

// A triangle wave of four periods, reaching period times value on both sides. With value 10 and
// period 2 it runs -20, -10, 0, 10, 20, 10, 0, -10 and starts over.
int32_t P_LerpFlip(int32_t value, uint32_t period)
{
	const int32_t f = static_cast<int32_t>(FlipPhase(period, 2)), p = static_cast<int32_t>(period);
	return FlipPhase(period, 4) < 2 * period ? (f - p) * value : value * (p - f);
}
