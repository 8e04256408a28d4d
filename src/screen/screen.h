// The screen: video state, pending mode and renderer changes, frame presentation.
#pragma once

#include <cstddef>
#include <cstdint>

struct viddef_t
{
	int32_t modenum = 0;
	uint8_t *buffer = nullptr; // five screen planes in one block
	size_t rowbytes = 0;
	int32_t width = 320, height = 200;         // software screen in pixels
	int32_t realwidth = 320, realheight = 200; // the window, target of the final blit
	int32_t recalc = 0;
	uint8_t *direct = nullptr;
	int32_t bpp = 1;
	int32_t dup = 1;     // integer scale: the smaller of width / 320 and height / 200
	int32_t glstate = 0; // legacy OpenGL: -1 disabled or failed, 1 started
};

enum
{
	VID_GL_LIBRARY_NOTLOADED = 0,
	VID_GL_LIBRARY_LOADED = 1,
	VID_GL_LIBRARY_ERROR = -1,
};

extern viddef_t vid;
extern uint8_t *screens[5];
// Pending mode as mode number + 1, 0 when none.
extern int32_t setmodeneeded;
// Pending render mode (1 software, 2 legacy OpenGL), 0 when none.
extern uint8_t setrenderneeded;

void SCR_SetDrawFuncs();
// Ends a frame and presents it.
void I_FinishUpdate();
void V_SetPalette(int32_t palettenum);
void VID_BlitLinearScreen(const uint8_t *src, uint8_t *dest, size_t width, size_t height, size_t srcrowbytes,
	size_t destrowbytes);

// Sets the palette lump the screen uses.
void V_SetPaletteLump(const char *name);
// Reloads the palette from its lump.
void V_ReloadPalette();
// Inverts the colours of the screen for the encore wipe.
void V_EncoreInvertScreen();
// Fills a rectangle of the screen.
void V_DrawFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);

// Hands the screen-mode settings their change handlers (before they register).
void SCR_InstallCvarHandlers();

// Sets the pending screen mode or renderer.
void SCR_SetMode();
// Recomputes the screen sizes and scales.
void SCR_Recalc();
// Copies the frame into the wipe's start or end texture.
void SCR_CaptureWipeScreen(bool endscreen);
// Draws the wipe frame of g_wipe* from the two captures (swapped when reversed).
void SCR_DrawWipe(bool reverse);
