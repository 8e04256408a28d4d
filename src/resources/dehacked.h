// Definition files (VDL): reading a lump's blocks into the game's tables.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Reads lump lump of file wad as a definition file; mainfile for base archives.
void DEH_LoadDehackedLumpPwad(uint16_t wad, uint16_t lump, bool mainfile);
// Counts the state and object-type slots allocated so far as allocated before
// the next file.
void DEH_UpdateMaxFreeslots();
// The lumps DEH_LoadDehackedLumpPwad read: (file, lump), and how often the
// free-slot counts were updated.
extern std::vector<std::pair<uint16_t, uint16_t>> deh_loadlump_calls;
extern int32_t deh_updatemaxfreeslots_calls;
