// Thinkers: the records that change by themselves during a level, their five
// lists and the counted references between them.
#pragma once

#include <cstdint>
#include <type_traits>

struct thinker_t;
// Every routine stored in a thinker takes the thinker header itself. A record
// whose first member is the header and whose routine takes the record, such as
// void T_Scroll(scroller_t *), stores P_ThinkerFunction<T_Scroll>(): an entry
// that hands the header to the routine as its record. The kind of a thinker is
// told by comparing its routine with that same value.
using actionf_p1 = void (*)(thinker_t *);

// The record type a think routine takes.
template <typename Think>
struct thinkrecord;
template <typename T>
struct thinkrecord<void (*)(T *)>
{
	using type = T;
};
template <auto Think>
using thinkrecord_t = typename thinkrecord<decltype(Think)>::type;

// Runs Think on the record that begins with thinker.
template <auto Think>
void P_ThinkerEntry(thinker_t *thinker)
{
	Think(reinterpret_cast<thinkrecord_t<Think> *>(thinker));
}

// The routine to store for Think; a routine that takes the header is its own.
template <auto Think>
constexpr actionf_p1 P_ThinkerFunction()
{
	if constexpr (std::is_same_v<decltype(Think), actionf_p1>)
		return Think;
	else
		return &P_ThinkerEntry<Think>;
}

// The header at the start of every thinker, and the type of the list heads.
struct thinker_t
{
	thinker_t *prev;
	thinker_t *next;     // none while the thinker is on no list
	actionf_p1 function; // the think routine; also tells the thinker's kind
	int32_t references;  // counted references pointing at this thinker
	int32_t cachable;    // recycled through mobjcache instead of freed (list 2 only)
};
using thinkerhead_t = thinker_t;

enum thinklistnum_t : int32_t
{
	THINK_POLYOBJ = 0,
	THINK_MAIN = 1,
	THINK_MOBJ = 2,
	THINK_DYNSLOPE = 3,
	THINK_PRECIP = 4,
	NUM_THINKERLISTS = 5,
};

// Circular lists with the head as sentinel; an empty list points at itself.
extern thinker_t thlist[NUM_THINKERLISTS];
// The thinker whose routine the list walk is running.
extern thinker_t *currentthinker;
// Raised whenever every thinker becomes invalid (each level start). A holder of
// a counted reference across level changes releases it only in its own era.
extern uint32_t thinker_era;
// False from the start of a level tic until the lists and map scripts have run.
extern int32_t thinkersCompleted;
// Tics since the level began.
extern uint32_t leveltime;

struct mobj_t;
// Object records kept for reuse, linked through hnext.
extern mobj_t *mobjcache;

// Empties the five lists (freeing nothing: the level's memory is gone already)
// and raises the era.
void P_InitThinkers();
// A fresh start's ticker: empty lists, no thinker running, the level's time
// at 0, nothing frozen and the statistics timers at 0.
void P_ResetTicker();
void P_InvalidateThinkersWithoutInit();
// Appends at the tail of the list; references start at 0.
void P_AddThinker(int32_t list, thinker_t *thinker);
// Marks the thinker removed; the list walk unlinks it once nothing refers to it.
void P_RemoveThinker(thinker_t *thinker);
// The think routine of a removed thinker.
void P_RemoveThinkerDelayed(thinker_t *thinker);
// Unlinks at once, ignoring references (precipitation only).
void P_UnlinkThinker(thinker_t *thinker);
// Runs every thinker of one list once. Removing the running thinker, or one
// after it, during the walk is safe; thinkers added run in the same walk.
void P_RunThinkerList(int32_t list);

// The only way to store a counted reference: the old referent loses one, the
// new one gains one. Either may be none. Returns target.
template <typename T>
T *P_SetTarget2(T **slot, T *target)
{
	if (*slot)
		reinterpret_cast<thinker_t *>(*slot)->references--;
	if (target)
		reinterpret_cast<thinker_t *>(target)->references++;
	*slot = target;
	return target;
}

// Freezing.
extern int32_t g_freezeCheat, g_freezeLevel;
bool P_LevelIsFrozen();
bool P_FreezeCheat();
void P_SetFreezeCheat(int32_t value);
void P_SetFreezeLevel(int32_t value);
bool P_MobjIsFrozen(const mobj_t *mobj);

// Level-wide chains of battle UFO spawners, checkpoint markers and rock
// emitters (counted references); the object behaviours keep them, the network
// save carries them.
extern mobj_t *svg_battleUfoSpawners, *svg_checkpoints, *svg_rocks;
// Forgets the three lists (P_InitThinkers calls it).
void P_ResetMobjPointers();
// Hands the three lists to write, then their slots to relink, in the order above.
void P_SaveMobjPointers(void (*write)(mobj_t *mobj));
void P_LoadMobjPointers(void (*relink)(mobj_t **slot));

// The debug commands "numthinkers" and "countmobjs".
void Command_Numthinkers_f();
void Command_CountMobjs_f();

// The level ticker: one tic of the level in its fixed order. Without run only
// the overlays, specials, respawns, weather and views move.
void P_Ticker(bool run);

struct player_t;
// What the level ticker asks of the game, the race, scripts, the HUD and
// replays at their places in the tic.
// Every program installs every field first thing (D_InstallHooks in app/);
// one listed there as intentionally empty does nothing and answers false.
struct ticker_hooks_t
{
	bool (*objectplace)();              // object placement ran this tic instead
	bool (*paused)();                   // the game is paused
	bool (*rewinding)();                // a replay rewinds while paused
	void (*rewind_step)(uint32_t);      // the map clock steps back and the rewind shows the tic
	void (*pre_think)();                // script timers and the pre-frame hook
	void (*update_positions)();         // race positions
	void (*player_hud)(player_t *);     // a live player's HUD counters
	void (*statistics)();               // play statistics and progress
	void (*gametype_rules)();           // finish-line beam, item spawners, overtime
	void (*map_scripts)();              // the map scripts' tic
	void (*after_think)();              // griefing checks, music cues of the countdown
	void (*frame)();                    // the frame hook and the net signature round
	void (*post_frame)();               // the post-frame hook, once the world has moved
	void (*clock)();                    // position and overtime scripts at their tics
	void (*level_clock)(bool run);      // map time, teams and (run) the level timers
	void (*map_reset)();                // the countdown to restarting the map
	void (*views)(bool run);            // director, chase cameras, dialogue, view set-up
	void (*end)();                      // rewind record, deferred title screen
	bool (*replay_playback)();          // a replay plays back (no rumble)
	int32_t (*local_player)(int32_t i); // the slot of local player i, or -1 past the split screen
	void (*device_rumble)(int32_t i, uint16_t low, uint16_t high); // local player i's gamepad
	bool (*in_level)();                                            // a level is being played; none: not in a level
	bool (*end_camera_freezing)();                                 // the round-win camera freezes play; none: never
	void (*demo_tic)();  // the replay's extra data and commands, before anything runs
	void (*ghost_tic)(); // the replay's ghosts, after the objects moved
};
extern ticker_hooks_t ticker_hooks;

// Sets the gamepad rumble of each local player from its kart's state.
void P_DeviceRumbleTick();
// The rumble a player's kart gives this tic: hit-lag, the start of a sneaker
// boost, or driving on the ground.
uint16_t P_RumbleStrength(const player_t *player);

// The performance display's timings of the last tic (precise-counter units)
// and its per-tic counts.
extern uint64_t ps_playerthink_time, ps_thinkertime, ps_acs_time, ps_lua_thinkframe_time;
extern uint64_t ps_thlist_times[NUM_THINKERLISTS];
extern uint32_t ps_lua_mobjhooks;

// value while leveltime mod (2 period) < period, else -value.
int32_t P_AltFlip(int32_t value, uint32_t period);
// A triangle wave of leveltime over 4 periods.
int32_t P_LerpFlip(int32_t value, uint32_t period);
