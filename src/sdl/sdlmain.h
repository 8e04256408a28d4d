// State the SDL window and event modules share.
#pragma once

#include <SDL.h>

// The game's one window, or nullptr.
extern SDL_Window *window;

// Hides the cursor, grabs the window and enters relative mouse mode.
void SDLdoGrabMouse();
// Shows the cursor, releases the grab and leaves relative mouse mode.
void SDLdoUngrabMouse();
// Whether the rules let the game hold the mouse now.
bool I_MouseCaptureAllowed();
// Creates the debug interface's context for the window once.
void I_CreateDebugInterface(SDL_GLContext context);

// Width and height of every video mode; the position is the mode number.
extern const int32_t windowedModes[18][2];
