// The sky of the legacy OpenGL renderer: the textured dome around the camera
// ("gr_skydome") and the flat background quad drawn in its place.
#pragma once

#include <cstdint>

#include "hardware/hw_defs.h"
#include "math/tables.h"

constexpr int32_t SKYDOME_ROWS = 4;
constexpr int32_t SKYDOME_COLUMNS = 64;
constexpr int32_t SKYDOME_DETAIL = 16;
constexpr uint32_t SKYDOME_VERTICES = 1168;
constexpr int32_t SKYDOME_LOOPS = 10;

// The dome record the driver draws; its texture is -1 when it was built for none.
extern FSkyDome gl_sky;

// Empties the record (texture -1, rebuild on). The driver's buffer name goes too: after a new context an old
// name may belong to another buffer.
void HWR_ClearSkyDome();
// Builds the dome for the current (translated) sky texture.
void HWR_BuildSkyDome();
// The sky texture the level shows now (translated), or -1 when the level's number is out of range.
int32_t HWR_CurrentSkyTexture();
// The dome pass: binds the sky, rebuilds the dome when the sky texture changed,
// and draws it with the dome's transform (built like the view's, at the origin).
void HWR_DrawSkyDome(FViewTransform *transform);
// The flat sky quad behind everything, scrolled by the view angle and pitch.
void HWR_DrawSkyBackground(binangle_t angle, binangle_t pitch, bool flipped);
