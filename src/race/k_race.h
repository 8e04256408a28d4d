// Race laps and the finish line.
#pragma once

#include <cstdint>

// Makes the finish-line beams; false when no line fits.
bool K_GenerateFinishBeamLine();
// Drops the finish-line beams.
void K_ClearFinishBeamLine();
// The laps of the map's race.
uint8_t K_RaceLapCount(int16_t map);
