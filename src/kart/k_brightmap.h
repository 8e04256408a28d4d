// Brightmap definitions: BRIGHT lumps name, for a texture, the texture whose
// pixels mark its parts drawn at full brightness.
#pragma once

#include <cstdint>

// Reads the BRIGHT lumps of every loaded file, in load order.
void K_InitBrightmaps();
// Reads and applies the BRIGHT lumps of one file.
void K_InitBrightmapsPwad(uint16_t wadnum);
