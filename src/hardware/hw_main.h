// The legacy OpenGL renderer's main module.
#pragma once

// Hands the renderer's settings their change handlers (before they register).
void HWR_InstallCvarHandlers();
