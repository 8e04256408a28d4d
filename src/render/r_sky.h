// The sky.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

// The level's sky texture number and name, and the name the level started with.
extern int32_t skytexture;
extern char levelskytexture[9];
extern char globallevelskytexture[9];
// The sky texture's vertical and horizontal anchors.
extern fixed16_t skytexturemid, skytextureoffset;
// No sky chosen, as at start-up.
void R_ResetSky();

// Anchors the sky texture (a single-picture texture by its picture's offsets)
// and recomputes the sky scale.
void R_SetupSkyDraw(int32_t texture);
// Recomputes each view's sky scale from its field of view and the screen scale.
void R_SetSkyScale();

struct visplane_t;
struct drawcolumndata_t;
// Draws a sky plane's columns with the column drawer, 8 columns per batch;
// parallel hands the batches to the worker pool.
void R_DrawSkyPlane(visplane_t *plane, void (*drawer)(const drawcolumndata_t *), bool parallel);
