// The legacy OpenGL renderer's main module.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct patch_t;
struct RGBA_t;

// Draws a picture as the 2D drawer's V_DrawStretchyFixedPatch does.
void HWR_DrawStretchyFixedPatch(fixed16_t x, fixed16_t y, fixed16_t pscale, fixed16_t vscale, uint32_t flags,
	patch_t *patch, const uint8_t *colormap);
// Hands the driver the 256 colours shown.
void HWR_SetPalette(const RGBA_t *palette);

// Hands the renderer's settings their change handlers (before they register).
void HWR_InstallCvarHandlers();

// The last presented frame read back as RGB rows, top first (vid's size,
// new[]-allocated; the caller deletes it), or null.
uint8_t *HWR_GetScreenshot();
// Writes the last presented frame as a PNG screenshot; false when it could not.
bool HWR_Screenshot(const char *path);

// Draws the view's player with the legacy OpenGL renderer.
void HWR_RenderPlayerView();
// Draws one frame of a wipe with the legacy OpenGL renderer.
void HWR_DoWipe(uint8_t kind, uint8_t frame);
// Captures the wipe's start screen with the legacy OpenGL renderer.
void HWR_StartScreenWipe();
// Captures the wipe's end screen with the legacy OpenGL renderer.
void HWR_EndScreenWipe();

// Registers the legacy OpenGL renderer's settings (before the network settings,
// so one of them keeps its number).
void HWR_AddCommands();
