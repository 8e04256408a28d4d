// The sky.
#pragma once

#include <cstdint>

// The level's sky texture number and name, and the name the level started with.
extern int32_t skytexture;
extern char levelskytexture[9];
extern char globallevelskytexture[9];
// No sky chosen, as at start-up.
void R_ResetSky();

// Sets up the sky's drawing for the texture.
void R_SetupSkyDraw(int32_t texture);
