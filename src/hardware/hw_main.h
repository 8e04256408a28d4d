// The legacy OpenGL renderer's main module.
#pragma once

#include <cstdint>

// Hands the renderer's settings their change handlers (before they register).
void HWR_InstallCvarHandlers();

// Draws the view's player with the legacy OpenGL renderer.
void HWR_RenderPlayerView();
// Draws one frame of a wipe with the legacy OpenGL renderer.
void HWR_DoWipe(uint8_t kind, uint8_t frame);
// Captures the wipe's start screen with the legacy OpenGL renderer.
void HWR_StartScreenWipe();
// Captures the wipe's end screen with the legacy OpenGL renderer.
void HWR_EndScreenWipe();
