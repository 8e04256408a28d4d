// The video mode the window shows: its record, which the screen fills in with
// its buffers and scales, and the mode and renderer changes asked for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"

struct viddef_t
{
	int32_t mode = 0;                          // video mode number
	uint8_t *screenbuf = nullptr;              // five screen planes in one block
	size_t pitch = 0;                          // bytes per row
	int32_t width = 320, height = 200;         // software screen in pixels
	int32_t realwidth = 320, realheight = 200; // the window, target of the final blit
	int32_t rebuild = 0;                       // set on a mode or renderer change: the sizes are recomputed
	uint8_t *framebuf = nullptr;               // a direct frame buffer, when the platform offers one
	// 2D scale factors (V_Recalc): whole, exact, small and medium.
	int32_t dupx = 1, dupy = 1;
	fixed16_t fscalex = FRACUNIT, fscaley = FRACUNIT;
	uint8_t smallscalex = 1, smallscaley = 1;
	uint8_t medscalex = 1, medscaley = 1;
	fixed16_t fsmallscalex = FRACUNIT, fsmallscaley = FRACUNIT;
	fixed16_t fmedscalex = FRACUNIT, fmedscaley = FRACUNIT;
	int32_t bytesperpixel = 1;
	int32_t glavailable = 0; // legacy OpenGL: -1 disabled or failed, 1 loaded
};

enum
{
	VID_GL_LIBRARY_NOTLOADED = 0,
	VID_GL_LIBRARY_LOADED = 1,
	VID_GL_LIBRARY_ERROR = -1,
};

extern viddef_t vid;
// Pending mode as mode number + 1, 0 when none.
extern int32_t setmodeneeded;
// Pending render mode (1 software, 2 legacy OpenGL), 0 when none.
extern uint8_t setrenderneeded;

// No mode or render change pending.
void VID_ResetRequests();
// The video record as before the first mode was set; its software buffer freed.
void VID_ResetRecord();

// Copies height rows of width bytes from src to dest, each with its own row length.
void VID_BlitLinearScreen(const uint8_t *src, uint8_t *dest, size_t width, size_t height, size_t srcrowbytes,
	size_t destrowbytes);
