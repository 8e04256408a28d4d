// Map records of time-attack runs and the time conversions every clock shows.
#pragma once

#include <cstdint>
#include <string>

// Stores the console player's attack-run time and best lap as the map's records when better.
void G_UpdateRecords();

// Parts of a tic count at 35 tics per second.
uint32_t G_TicsToHours(uint32_t tics);
uint32_t G_TicsToMinutes(uint32_t tics, bool full);
uint32_t G_TicsToSeconds(uint32_t tics);
uint32_t G_TicsToCentiseconds(uint32_t tics);
uint32_t G_TicsToMilliseconds(uint32_t tics);

// The record-replay path of the current map and the first player's character,
// e.g. "<home>/media/replay/quelvarine/MAP01-bolzan-time-best.lmp"; empty (and
// an error printed) when a name may not be part of a path.
std::string G_RecordReplayPath(const char *kind);
