#include "info/info_wipes.h"

#include <cstring>

// clang-format off
const uint8_t wipedefaults[NUMWIPEDEFS] = {
	99, 0, 0, 0, 0, 0, 1, 99, 0, 0, 255, 99, 72, // leaving a state; 12 to invert
	99, 255, 0, 0, 0, 0, 1, 99, 0, 0, 99, 99,    // 13 to white, then entering a state
	0, 0,
};
// clang-format on

// clang-format off
uint8_t wipedefs[NUMWIPEDEFS] = {
	99, 0, 0, 0, 0, 0, 1, 99, 0, 0, 255, 99, 72,
	99, 255, 0, 0, 0, 0, 1, 99, 0, 0, 99, 99,
	0, 0,
};
// clang-format on

void F_ResetWipeDefs()
{
	std::memcpy(wipedefs, wipedefaults, sizeof wipedefs);
}
