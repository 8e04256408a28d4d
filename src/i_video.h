// The window, its graphics context and the mouse grab.
#pragma once

// Tears the video side down; safe when graphics never started.
void I_ShutdownGraphics();
// Releases the mouse when a window exists.
void SDLforceUngrabMouse();
