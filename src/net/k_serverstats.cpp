#include "net/k_serverstats.h"

#include <algorithm>
#include <cstring>

#include "game/k_profiles.h"

// Stand-in (netplay): gives a new record with the default power levels (1000 each, 0 for a guest) and keeps none;
// the real one looks the key up in the statistics file and remembers new keys.
const serverplayer_t &SV_GetStatsByKey(const uint8_t *key)
{
	static serverplayer_t record;
	record = serverplayer_t{};
	if (key)
		std::memcpy(record.key, key, sizeof record.key);
	const uint16_t level = key && PR_IsKeyGuest(key) ? 0 : 1000;
	std::fill(std::begin(record.powerlevels), std::end(record.powerlevels), level);
	return record;
}
