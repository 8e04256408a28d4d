// The legacy OpenGL renderer's main module.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct patch_t;
struct RGBA_t;
struct v_hw2d_t;

// Draws a picture as the 2D drawer's V_DrawStretchyFixedPatch does.
void HWR_DrawStretchyFixedPatch(fixed16_t x, fixed16_t y, fixed16_t pscale, fixed16_t vscale, uint32_t flags,
	patch_t *patch, const uint8_t *colormap);
// Hands the driver the 256 colours shown; cached pixels are made again in them on next use.
void HWR_SetPalette(const RGBA_t *palette);

// The 2D fills and screen effects of the drawing front end, one quad each
// (c: colour and drawing flags; 32-bit colours as 0xRRGGBB00).
void HWR_DrawFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c);
void HWR_DrawFadeFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c, uint16_t colour, uint8_t strength);
void HWR_DrawConsoleFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c, uint32_t colour);
void HWR_DrawDiag(int32_t x, int32_t y, int32_t size, int32_t c);
void HWR_FadeScreenMenuBack(uint16_t colour, uint8_t strength);
void HWR_DrawCustomFadeScreen(uint8_t index, int32_t strength);
void HWR_DrawConsoleBack(uint32_t colour, int32_t height);
void HWR_DrawTutorialBack(uint32_t colour, int32_t boxheight);
void HWR_EncoreInvertScreen();
// A flat tiled over a rectangle of base units, in step with the base grid.
void HWR_DrawFlatFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t flatlump);
// Those calls as the 2D front end takes them.
extern const v_hw2d_t hwr_2d;

// Hands the renderer's settings their change handlers (before they register).
void HWR_InstallCvarHandlers();

// The last presented frame read back as RGB rows, top first (vid's size,
// new[]-allocated; the caller deletes it), or null.
uint8_t *HWR_GetScreenshot();
// Writes the last presented frame as a PNG screenshot; false when it could not.
bool HWR_Screenshot(const char *path);

// Draws the view's player with the legacy OpenGL renderer.
void HWR_RenderPlayerView();
// Draws one frame of a wipe: the fade mask "FADEwwss" of that wipe and frame
// between the captured start and end screens.
void HWR_DoWipe(uint8_t wipenum, uint8_t scrnnum);
// The same for the tinted wipes.
void HWR_DoTintedWipe(uint8_t wipenum, uint8_t scrnnum);
// The driver's screen textures: the intermission's background, the frame's
// final copy and its letterboxed draw.
void HWR_DrawIntermissionBG();
void HWR_MakeScreenFinalTexture();
void HWR_DrawScreenFinalTexture(int width, int height);
// The bytes of texture memory in use.
int32_t HWR_GetTextureUsed();
// Captures the wipe's start screen with the legacy OpenGL renderer.
void HWR_StartScreenWipe();
// Captures the wipe's end screen with the legacy OpenGL renderer.
void HWR_EndScreenWipe();

// Registers the legacy OpenGL renderer's settings (before the network settings,
// so one of them keeps its number).
void HWR_AddCommands();
// Notes that the session's commands were asked for (the renderer has none).
void HWR_AddSessionCommands();

// Set by the first start-up; later ones skip the one-time work.
extern int32_t gl_init;
// The current level is prepared for the renderer.
extern int32_t gl_maploaded;
extern int32_t gl_sessioncommandsadded;
// Cleared when the driver could not compile its shader programs at start-up.
extern int32_t gl_shadersavailable;
// The size of one view, and its centre.
extern float gl_viewwidth, gl_viewheight;
extern float gl_baseviewwindowx, gl_baseviewwindowy;
extern float gl_basewindowcenterx, gl_basewindowcentery;
// The texture formats of patches and wall textures.
extern int32_t patchformat, textureformat;

// Starts the renderer once the OpenGL context exists.
void HWR_Startup();
// Frees the renderer's level and texture tables and the screen textures.
void HWR_Shutdown();
// Records the size of one view for the split-screen layout.
void HWR_SetViewSize();
// The name lumps use for a shader program: "Default", a SHADERS name or "Unknown".
const char *HWR_GetShaderName(int32_t number);
// The shader option the driver gets: "gr_shaders", custom programs kept out
// while "gr_allowclientshaders" is off.
int32_t HWR_ShaderOption();
// The renderer's state as a fresh program has it.
void HWR_ResetState();
