#include "resources/dehacked.h"

std::vector<std::pair<uint16_t, uint16_t>> deh_loadlump_calls;
int32_t deh_updatemaxfreeslots_calls = 0;

// Stand-in: the real reader runs the lump's blocks (object types, states,
// levels, cups and the rest) and counts warnings. This one records the lump.
void DEH_LoadDehackedLumpPwad(uint16_t wad, uint16_t lump, bool)
{
	deh_loadlump_calls.emplace_back(wad, lump);
}

// Stand-in: the real one copies the allocated state and object-type slot
// counts. This one counts the calls.
void DEH_UpdateMaxFreeslots()
{
	deh_updatemaxfreeslots_calls++;
}
