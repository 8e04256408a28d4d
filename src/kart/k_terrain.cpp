#include "kart/k_terrain.h"

std::vector<uint16_t> k_initterrain_calls;

// Stand-in: the real one reads the file's TERRAIN lumps into the splash,
// footstep, overlay and terrain tables. This one records the file.
void K_InitTerrain(uint16_t wadnum)
{
	k_initterrain_calls.push_back(wadnum);
}
