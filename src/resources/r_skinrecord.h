// The statistics a character's skin carries and the progress record saves.
#pragma once

#include <cstdint>

// Play-time counters of a character's record, in tics: total, then the five
// statistics categories from race on, then tumbling.
constexpr uint8_t SKINTIME_TOTAL = 0, SKINTIME_RACE = 1, SKINTIME_TUMBLE = 6, SKINTIME_MAX = 7;

// Saved statistics of a character.
struct skinrecord_t
{
	uint32_t wins;
	uint32_t rounds;
	uint32_t timeplayed[SKINTIME_MAX];
};
