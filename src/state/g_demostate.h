// The replay in progress: whether one is recorded or played back, the skins
// of the one playing, and what each player changed for the recording. Every
// layer reads it; the replay code (game/g_demo.h) changes it and puts it back
// in G_ResetDemo.
#pragma once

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
	char title[65];        // goes into the header when the replay is saved
	uint32_t finishtic;    // leveltime when this machine's players finished; 0 before
	uint8_t keeprequest;   // 1: keep the replay at the end of the round
	bool named;            // the user asked for this recording by name: kept under it at the round's end and at quit
	uint16_t format;       // format number of the replay playing
	bool timedrun;         // the replay plays as a timed run
	bool addmissingfiles;  // "-addfiles": add the replay's missing add-ons
	bool forceplay;        // "-force": skip the add-on check
	bool started;          // the replay's round is set up and its tics are read
	bool holdfortally;     // an attack replay ended and waits for its tally
};
extern demovars_t demo;

// Per player, what changed and must go into the replay being recorded.
enum : uint8_t
{
	DXD_JOINDATA = 0x01,
	DXD_PLAYSTATE = 0x02,
	DXD_SKIN = 0x04,
	DXD_NAME = 0x08,
	DXD_COLOR = 0x10,
	DXD_FOLLOWER = 0x20,
	DXD_START = 0x40, // the time-attack start of this player
	DXD_WEAPONPREF = 0x80,
	DXD_ADDPLAYER = DXD_JOINDATA | DXD_PLAYSTATE | DXD_SKIN | DXD_NAME | DXD_COLOR | DXD_FOLLOWER,
};
extern uint8_t demo_extradata[16];

// No replay in progress, and nothing marked for one.
void G_ResetDemoState();
