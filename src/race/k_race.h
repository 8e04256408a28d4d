// Race laps and the finish-line beam.
#pragma once

#include <cstdint>

#include "math/tables.h"

struct line_t;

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
