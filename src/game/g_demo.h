// Replay recording and playback.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint8_t
{
	DEMO_ATTRACT_OFF = 0,
	DEMO_ATTRACT_TITLE = 1,
	DEMO_ATTRACT_CREDITS = 2,
};

// One skin a replay was recorded with.
struct demoskin_t
{
	char name[17];
	uint32_t namehash; // quickncasehash of name
	uint8_t mapping;   // the local skin it plays as; 255 when none matched
	uint8_t kartspeed, kartweight;
	uint32_t flags;
	bool unlockrequired; // the skin needed an unlock when recorded
};

struct demovars_t
{
	int32_t recording; // non-zero while a replay is recorded
	int32_t playback;  // non-zero while a replay plays back
	uint8_t attract;   // DEMO_ATTRACT_TITLE for the title screen's attract replay
	// The skins of the replay playing, in recorded order, and each player's
	// entry in it.
	demoskin_t *skinlist;
	uint8_t numskins;
	uint8_t currentskinid[16];
	bool rewinding;        // a playing replay is being rewound
	bool netgame;          // the replay playing was recorded in a network game
	bool quitafterplaying; // the program quits when the replay ends
};

// Per player, what changed this tic and must go into the replay being recorded.
constexpr uint8_t DXD_SKIN = 4;
extern uint8_t demo_extradata[16];

// Stand-in: the replay module fills this record as it records and plays replays.
extern demovars_t demo;

// Per-player bits of extra data a replay records.
constexpr uint8_t DXD_START = 0x40; // the time-attack start of this player
extern uint8_t demo_extradata[16];
// No replay recorded or played, as at start-up.
void G_ResetDemo();
// True while a replay recorded by an older version with that compatibility
// level or below plays back.
bool G_CompatLevel(uint16_t level);

// Writes the replay header and starts recording.
void G_BeginRecording();
// Opens a replay to record under the path.
void G_RecordDemo(const char *name);
// Frees every ghost record.
void G_FreeGhosts();
// Records a gravity flip or a scale change of the player for the ghost.
void G_GhostAddFlip(int32_t playernum);
void G_GhostAddScale(int32_t playernum, int32_t scale);

struct staffbrief_t;
// Summarises a staff-ghost replay held in memory (its time); null when the
// data is not a replay. The caller owns the zone block returned.
staffbrief_t *G_GetStaffGhostBrief(const uint8_t *data, std::size_t size);
// Plays the replay in buffer (a zone block, taken over) as a ghost; name is for messages.
void G_AddGhost(void *buffer, const char *name);
// The stand-in replay format G_GetStaffGhostBrief reads: "GHST" and the
// finishing time as 32 bits, least significant byte first.
constexpr char STANDIN_GHOST_MAGIC[] = "GHST";

// Stops the replay playing back.
void G_StopDemo();
// Confirms a replay rewind at that level time.
void G_ConfirmRewind(uint32_t rewindtime);
