// The game's part of one level tic: pause and rewind, the map clock, the
// level timers and the music cues of the start countdown.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

// Hands the level ticker the game's steps (ticker_hooks).
void G_InstallLevelTicker();

// The level's music fade: silent from start + length to end − length.
struct musicfade_t
{
	uint32_t start, end;
	int32_t length;    // tics of the fade out and of the fade in (0: 1)
	uint32_t restored; // the full volume was given back after the fade
};
extern musicfade_t g_musicfade;
// No music fade, as at start-up.
void G_ResetLevelTicker();

// The level timers of one tic (run only).
void G_RunLevelTimers();
// The darkness of the level at this tic.
fixed16_t G_DarknessAt(uint32_t start, uint32_t end);
// The music volume of the fade at this tic, or -1 outside the fade.
int32_t G_MusicFadeVolume();
// The griefing check of every racing player, in a network race on a map with waypoints.
void G_CheckRaceGriefing();
// The start countdown's sounds and the level music.
void G_CountdownMusicCues();
