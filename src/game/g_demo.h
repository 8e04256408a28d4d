// Replay recording and playback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/savebuffer.h"
#include "state/g_demostate.h"

struct mobj_t;
struct ticcmd_t;

// What keeping a replay asks of the menus and the chat above the game flow
// (installed by D_InstallHooks in app/).
struct demo_hooks_t
{
	bool (*menu_or_chat_open)();
	// Opens text entry of up to limit characters; the query gives and takes the text.
	void (*open_keyboard)(uint32_t limit, const char *(*query)(const char *replace));
};
extern demo_hooks_t demo_hooks;

// 0 nothing, 1 a seed check this tic, 2 one when the check timer allows.
extern uint8_t demo_writerng;

// The replay file layout.
constexpr uint8_t DEMOMAGIC[12] = {0xF0, 'D', 'u', 'n', 'v', 'R', 'e', 'p', 'l', 'a', 'y', 0x0F};
constexpr uint16_t DEMOFORMAT = 13, DEMOFORMAT_OLDEST = 9;
constexpr std::size_t DEMO_TITLE_OFFSET = 16, DEMO_MD5_OFFSET = 80, DEMO_BODY_OFFSET = 96;
constexpr std::size_t DEMO_RESERVE = 1024; // kept behind the recorded end for the end marker and standings
constexpr uint8_t DEMOMARKER = 0x80, DW_END = 0xFF, DW_RNG = 0xFE;
enum : uint16_t
{
	DF_ATTACKMASK = 0x0007,
	DF_TIMEATTACK = 0x0001,
	DF_BESTLAP = 0x0002,
	DF_SPBATTACK = 0x0004,
	DF_GHOST = 0x0008,
	DF_SPLITSCREEN = 0x0010,
	DF_LUAVARS = 0x0020,
	DF_ENCORE = 0x0040,
	DF_MULTIPLAYER = 0x0080,
	DF_GRANDPRIX = 0x0100,
};
// Tic-command field bits.
enum : uint16_t
{
	ZT_FWD = 0x0001,
	ZT_TURNING = 0x0004,
	ZT_ANGLE = 0x0008,
	ZT_THROWDIR = 0x0010,
	ZT_BUTTONS = 0x0020,
	ZT_AIMING = 0x0040,
	ZT_LATENCY = 0x0080,
	ZT_FLAGS = 0x0100,
	ZT_BOT = 0x8000,
	ZT_BOT_TURN = 0x0001,
	ZT_BOT_SPINDASH = 0x0002,
	ZT_BOT_ITEM = 0x0004,
};
// Ghost tic bits and their extras.
enum : uint8_t
{
	GZT_XYZ = 0x01,
	GZT_MOMXY = 0x02,
	GZT_MOMZ = 0x04,
	GZT_ANGLE = 0x08,
	GZT_FRAME = 0x10,
	GZT_SPR2 = 0x20,
	GZT_EXTRA = 0x40,
	GZT_FOLLOW = 0x80,
	EZT_COLOR = 0x01,
	EZT_FLIP = 0x02,
	EZT_SCALE = 0x04,
	EZT_HIT = 0x08,
	EZT_SPRITE = 0x10,
	EZT_ITEMDATA = 0x20,
	EZT_STATDATA = 0x40,
	FZT_SPAWNED = 0x01,
	FZT_SKIN = 0x02,
	FZT_LINKDRAW = 0x04,
	FZT_COLORIZED = 0x08,
	FZT_SCALE = 0x10,
};

// Widths of the fixed text fields of a replay format.
struct demobuffersizes_t
{
	std::size_t player_name, skin_name, color_name;
};
demobuffersizes_t DemoBufferSizes(uint16_t format);
extern const demobuffersizes_t g_buffer_sizes;

// The replay being recorded and where it goes.
extern savebuffer_t demobuf;
extern char demoname[256];
// No replay recorded or played, as at start-up.
void G_ResetDemo();
// True while a replay recorded by an older version with that compatibility
// level or below plays back.
bool G_CompatLevel(uint16_t level);

// Writes the replay header at the level's first tic (once).
void G_BeginRecording();
// Arms recording into name + ".lmp" (ending a recording that runs).
void G_RecordDemo(const char *name);
// The per-tic writers, in the level ticker's order.
void G_WriteDemoExtraData();
void G_WriteDemoTiccmd(const ticcmd_t *cmd, int32_t playernum);
void G_WriteAllGhostTics();
// The extra data and every player's command of the tic.
void G_WriteDemoTic();
void G_WriteGhostTic(mobj_t *ghost, int32_t playernum);
// Frees every ghost record.
void G_FreeGhosts();
// Each ghost's object that still lives, in the order the ghosts were added.
void G_ForEachGhostObject(void (*visit)(mobj_t *mo, void *context), void *context);
// Forgets every ghost record once the level's objects are gone (the engine reset).
void G_ResetGhosts();
// Ghost extras of the player: a gravity flip, a scale, a colour code, an object hit.
void G_GhostAddFlip(int32_t playernum);
void G_GhostAddScale(int32_t playernum, int32_t scale);
void G_GhostAddColor(int32_t playernum, uint8_t code);
void G_GhostAddHit(int32_t playernum, mobj_t *victim);
// The extra flags (EZT_) waiting for the player's next ghost tic.
uint8_t G_GhostPendingExtras(int32_t playernum);
// Offers to keep the replay when the first local player asks; true when it did.
bool G_CheckDemoTitleEntry();
// Finishes the replay and writes its file.
void G_SaveDemo();
// Frees the buffer and ends recording without saving.
void G_ResetDemoRecording();
// No replay file named yet (the name outlives G_ResetDemoRecording for the last notices).
void G_ClearDemoName();
// Fills the time slots once: the finishing time and the best lap.
void G_SetDemoTime(uint32_t time, uint32_t lap);

// The time slots of a time-attack replay; 0xFFFFFFFF where absent.
struct demotimes_t
{
	uint16_t flags;
	uint32_t time, lap;
};
enum class demotimes_status_t
{
	ok,
	invalid,   // wrong magic, format or no "PLAY"
	truncated, // ends before the time slots
};
// Reads the header of a replay in memory up to its time slots, with bounds.
demotimes_status_t G_ReadDemoTimes(const uint8_t *data, std::size_t size, demotimes_t *out);
// Compares two time-attack replay files: bit 1 when the new time is better,
// bit 2 when the new lap is; 0xFF when the old file is unreadable or unlike.
uint8_t G_CmpDemoTime(const char *oldname, const char *newname);

namespace yrvo
{
struct StandingJson
{
	uint8_t ranking = 0;
	std::string name;
	uint8_t demoskin = 0;
	std::string skincolor;
	uint32_t timeorscore = 0;
};
struct StandingsJson
{
	std::vector<StandingJson> standings;
};
// The end marker after the last tic, then the round's standings.
void write_current_demo_end_marker();
void write_current_demo_standings(const StandingsJson &standings);
} // namespace yrvo

struct staffbrief_t;
// Summarises a staff-ghost replay held in memory (its time); null when the
// data is not a replay. The caller owns the zone block returned.
staffbrief_t *G_GetStaffGhostBrief(const uint8_t *data, std::size_t size);
// Plays the replay in buffer (a zone block of size bytes, taken over) as a
// ghost; name is for messages.
void G_AddGhost(void *buffer, std::size_t size, const char *name);

// Desync warnings are still printed (a replay file in sync so far).
extern bool demosynced;
// The record time and lap the replay playing shows; 0xFFFFFFFF when absent.
extern uint32_t hu_demotime, hu_demolap;
using lumpnum_t = uint32_t;
// Plays the replay lump (not LUMPERROR), else the file or lump name; with
// neither, restarts the replay already loaded.
void G_DoPlayDemoEx(const char *name, lumpnum_t lumpnum);
void G_DoPlayDemo(const char *name);
// The per-tic readers, in the writers' order.
void G_ReadDemoExtraData();
void G_ReadDemoTiccmd(ticcmd_t *cmd, int32_t playernum);
void G_ReadDemoTic();
void G_ConsAllGhostTics();
void G_ConsGhostTic(int32_t playernum);
// The level ticker's replay hooks: the readers during playback, else the writers.
void G_DemoTicHook();
void G_GhostTicHook();
// The data of the replay playing has a next tic record.
bool G_DemoReadable();
// A join record's play state (1 plays, 2 spectates, 3 leaves) and preferences byte.
void G_DemoPlayState(int32_t playernum, uint8_t state);
void G_DemoWeaponPref(int32_t playernum, uint8_t prefs);
// Stops the replay playing back.
void G_StopDemo();
// No replay playing, as at start-up.
void G_ResetDemoPlayback();
// A replay name a console command can quote: no '"', ';' or control byte.
bool G_IsPlainReplayName(const char *name);
// Queues "playdemo" with the quoted name and "-addfiles"; false (and an error) for a name it can't quote.
bool G_QueuePlayDemo(const char *name);
// Advances every ghost by one tic.
void G_GhostTicker();
// Rewind: a snapshot every 9 tics, the preview while scrubbing, and dropping them all.
void G_StoreRewindInfo();
void G_PreviewRewind(uint32_t tic);
void G_InitDemoRewind();
// No snapshot and the snapshot countdown at its start, as at start-up.
void G_ResetDemoRewind();
// Frees the snapshots and the memory kept for them, when a playback stops.
void G_FreeDemoRewind();
// The snapshots kept.
std::size_t G_RewindSnapshotCount();
// Timed runs: the level loaded (the clock restarts), the run's end and whether it quits after.
void G_DoneLevelLoad();
bool G_EndTimedRun();
bool G_TimedRunQuits();
// A timed run whose replay was refused: the tic pacing and the screen's wait as before it.
void G_CancelTimedRun();
// Confirms a replay rewind at that level time.
void G_ConfirmRewind(uint32_t rewindtime);
// Restores the playing replay's newest rewind point not later than tic, with
// the reader where the point was taken; false when there is none.
bool G_RewindToPoint(uint32_t tic);
// A replay refused: what it was asked to do after it (quit, be timed) is dropped, and a
// replay the start-up asked for goes on to the title screen instead of the intro.
void G_ReplayRefused();
// A replay file that could not be opened or read as a replay: the error line (the text), then, as a
// refusal does, the title when the start-up asked for it and a message box that names the file.
void G_ReplayFileRefused(const char *text, const char *path);
// Plays the named replay once the current tic is done (the "-playdemo" option and "playdemo").
void G_DeferedPlayDemo(const char *name);
// Plays the named replay as fast as it can and reports the frame rate (the "-timedemo" option and "timedemo").
void G_TimeDemo(const char *name);
