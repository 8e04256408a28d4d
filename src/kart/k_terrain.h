// Surface definitions (TERRAIN lumps).
#pragma once

#include <cstdint>
#include <vector>

// Reads the TERRAIN definitions of one resource file.
void K_InitTerrain(uint16_t wadnum);
// The files K_InitTerrain was called for, in order.
extern std::vector<uint16_t> k_initterrain_calls;
