// The screen: carrying out mode and renderer changes, frame presentation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"
#include "screen/v_video.h"
#include "sdl/i_video_modes.h"

// Mirrors vid's bytes per pixel.
extern int32_t scr_bpp;

// Starts the screen module: the screens, the scale factors, the first palette.
void SCR_Startup();
// Chooses the start-up resolution ("-width" and "-height", else the settings)
// and renderer.
void SCR_CheckDefaultMode();
// Carries out pending mode and renderer changes, outside screen wipes.
void SCR_SetMode();
// After a mode change: scale factors, screens and the view size again.
void SCR_Recalc();
// Stores the current size into "scr_width" and "scr_height".
void SCR_SetDefaultMode();
// Whether the size is a whole multiple of 320 x 200.
bool SCR_IsAspectCorrect(int32_t width, int32_t height);
// Change handlers of "renderer" and "fullscreen".
void SCR_ChangeRenderer();
void SCR_ChangeFullscreen();
// No pending mode or renderer change, as at start-up.
void SCR_ResetRequests();
// Sizes the software screen: vid's size and its five planes in one block (the
// mode change and the window-less render shot both come here).
void SCR_SetScreenSize(int32_t width, int32_t height);
// The video record, its buffer and the requests as at start-up; graphics shut down.
void SCR_ResetScreen();

// Fills the software renderer's drawer tables for the new mode (R_SetDrawFuncs).
void SCR_SetDrawFuncs();

// The overlays every finished frame carries: the frame-rate measurement, the
// tic-rate counter, the local player's connection figures, the marathon
// information and the closed captions.
void SCR_CalculateFPS();
void SCR_DisplayTicRate();
void SCR_DisplayLocalPing();
void SCR_DisplayMarathonInfo();
void SCR_ClosedCaptions();
// The last measured frame rate.
double SCR_AverageFPS();
// No frame measured and the marathon clock's marks at their start.
void SCR_ResetOverlays();

// Shows sub-palette n of the loaded palette (0: the one "palettenum" names).
void V_SetPalette(int32_t palettenum);
// Loads the named palette lump and shows its default sub-palette.
void V_SetPaletteLump(const char *name);
// Loads the palette lump the game state asks for (GetPalette).
void V_ReloadPalette();
// Inverts the colours of the screen for the encore wipe.
void V_EncoreInvertScreen();
// Fills a rectangle of the screen.
void V_DrawFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);

// Hands the screen-mode settings their change handlers (before they register).
void SCR_InstallCvarHandlers();
// Gives the console the screen's size and its drawing calls.
void SCR_InstallConsoleHooks();
