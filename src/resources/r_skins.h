// Character skins.
#pragma once

#include <cstdint>

constexpr int32_t SKINNAMESIZE = 16;

extern int32_t numskins;

// Number of the loaded character with this name (ignoring case), or -1.
int32_t R_SkinAvailable(const char *name);
// Non-zero when the character may be used; -1 (no character) always may.
bool R_SkinUsable(int32_t playernum, int32_t skinnum, bool demoskins);
// The name of a loaded character.
const char *R_SkinName(int32_t skinnum);

// Creates a skin from every S_SKIN lump of one file; applies its P_SKIN lumps.
void R_AddSkins(uint16_t wadnum, bool quiet);
void R_PatchSkins(uint16_t wadnum, bool quiet);
