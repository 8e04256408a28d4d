// The kart rules shared with the map code.
#pragma once

#include <cstdint>

// True for the object types placed as items in duel maps.
bool K_IsDuelItem(int32_t type);
