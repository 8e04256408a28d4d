// Resource archives and their lumps.
#pragma once

#include <cstddef>
#include <cstdint>

// Lump number of the newest lump of that name, or -1.
int32_t W_CheckNumForName(const char *name);
// The same; a missing name is a fatal error.
int32_t W_GetNumForName(const char *name);
// The lump's size in bytes.
std::size_t W_LumpLength(int32_t lump);
// The lump's whole contents in zone memory, with the given purge tag.
void *W_CacheLumpNum(int32_t lump, int32_t tag);
// Closes every resource file.
void W_Shutdown();
