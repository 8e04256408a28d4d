/*
 * Defines the shared game state with its starting values, and a reset that assigns the same values
 * again. A variable added here needs its value in both places, or a new session inherits the last
 * one's.
 */
#include "state/g_state.h"

#include <algorithm>
#include <iterator>

gamestate_t gamestate = GS_NULL;
int16_t gamemap = 1;
uint8_t paused = 0;
uint8_t modeattacking = 0;
uint8_t marathonmode = 0;
bool multiplayer = false;
bool modifiedgame = false;
int32_t displayplayers[4] = {};
uint8_t r_splitscreen = 0;
int16_t gametype = 0;
uint8_t gamespeed = 1;
uint32_t gametyperules;
int32_t nextmapoverride;
int32_t skipstats;
bool stoppedclock;
bool encoremode = false, prevencoremode = false;
bool stagefailed, exitfadestarted, g_endcam, franticitems, spectateGriefed;

void G_ResetGameState()
{
	gamestate = GS_NULL;
	gamemap = 1;
	paused = modeattacking = marathonmode = 0;
	multiplayer = modifiedgame = false;
	std::fill(std::begin(displayplayers), std::end(displayplayers), 0);
	r_splitscreen = 0;
	gametype = 0;
	// Normal speed is 1, so this one can't be cleared to 0 with its neighbours.
	gamespeed = 1;
	gametyperules = 0;
	stoppedclock = false;
	nextmapoverride = skipstats = 0;
	encoremode = prevencoremode = false;
	stagefailed = exitfadestarted = g_endcam = franticitems = spectateGriefed = false;
}
