// Race laps and the finish-line beam.
#pragma once

#include <cstdint>

#include "math/tables.h"

struct line_t;

struct player_t;

// A player crossed the finish line forwards: the lap counted, or a fault
// before the start, a missed cheat check, the finish of the race.
void K_HandleLapIncrement(player_t *player);
// Crossed backwards: the lap taken back.
void K_HandleLapDecrement(player_t *player);
// What the lap counting asks of the HUD and the objects above it, installed
// first thing (D_InstallHooks in app/).
struct lap_hooks_t
{
	void (*title_echo)(player_t *player, const char *text, bool interrupt); // a title-card line for the player
	void (*lowest_lap_rose)(); // the objects that follow the field's last lap (the rocks)
};
extern lap_hooks_t lap_hooks;

// Builds the beam line from the map's two beam points, else across its
// finish-line pieces; false when the map offers none (pieces at different
// angles included).
bool K_GenerateFinishBeamLine();
// Forgets the beam line and the beam points.
void K_ClearFinishBeamLine();
// The beam line, or null.
const line_t *K_GetFinishBeamLine();
// Spawns this tic's beam, before the start and while the rainbow start lasts.
void K_RunFinishLineBeam();
// Spawns one row of beam pieces along the line, and its end posts, for every
// local view.
void K_DrawFinishLineBeamForLine(fixed16_t offset, binangle_t aiming, const line_t *line, bool reverse);
// The laps of the map's race.
uint8_t K_RaceLapCount(int16_t map);
