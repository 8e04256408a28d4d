// Replay recording and playback.
#pragma once

#include <cstdint>

enum : uint8_t
{
	DEMO_ATTRACT_OFF = 0,
	DEMO_ATTRACT_TITLE = 1,
};

struct demovars_t
{
	int32_t recording; // non-zero while a replay is recorded
	int32_t playback;  // non-zero while a replay plays back
	uint8_t attract;   // DEMO_ATTRACT_TITLE for the title screen's attract replay
};

// Stand-in: the replay module fills this record as it records and plays replays.
extern demovars_t demo;

// Per-player bits of extra data a replay records.
constexpr uint8_t DXD_START = 0x40; // the time-attack start of this player
extern uint8_t demo_extradata[16];
