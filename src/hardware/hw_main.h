// The legacy OpenGL renderer's main module.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hardware/hw_defs.h"
#include "math/m_fixed.h"
#include "math/tables.h"

struct patch_t;
struct RGBA_t;
struct v_hw2d_t;
struct customcolormap_t;
struct levelflat_t;
struct planepoly_t;
struct player_t;
struct polyobj_t;
struct sector_t;
struct seg_t;
struct subsector_t;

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
// The background and border pieces around a view narrower than the screen,
// over the top lines base rows (0: all).
void HWR_DrawViewBorder(int32_t lines);
// An automap line between two screen pixels in a palette colour.
void HWR_drawAMline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
// Those calls as the 2D front end takes them.
extern const v_hw2d_t hwr_2d;

// Hands the renderer's settings their change handlers (before they register).
void HWR_InstallCvarHandlers();

// The last presented frame read back as RGB rows, top first (vid's size,
// new[]-allocated; the caller deletes it), or null.
uint8_t *HWR_GetScreenshot();
// Writes the last presented frame as a PNG screenshot through hwr_hooks;
// false when it could not.
bool HWR_Screenshot(const char *path);

// What the legacy renderer reaches in the modules above it.
struct hwr_hooks_t
{
	// Writes packed RGB rows, top first, as a PNG screenshot (the media module's writer).
	bool (*save_png)(const char *path, const uint8_t *rgb, int32_t width, int32_t height);
};
extern hwr_hooks_t hwr_hooks;

// Draws the view viewssnum with the legacy OpenGL renderer: its skybox pass,
// its own pass and the full-screen effects.
void HWR_RenderPlayerView();
// One pass of a view: camera, clipping, the level walk and what it queued.
void HWR_RenderViewpoint(player_t *player, bool drawsky, bool timed);
// The skybox's pass of the view.
void HWR_RenderSkyboxView(player_t *player);
// The flash and the water and heat waves over the finished view.
void HWR_DoPostProcessor(player_t *player);

// The values of the current pass: the view copied at its start, in fixed and
// float map units, the pitch handed to the driver and the view's window.
extern fixed16_t dup_viewx, dup_viewy, dup_viewz;
extern binangle_t dup_viewangle;
extern float gl_viewx, gl_viewy, gl_viewz, gl_viewsin, gl_viewcos;
extern binangle_t gl_aimingangle;
extern float gl_viewludsin, gl_viewludcos, gl_fovlud;
extern float gl_viewwindowx, gl_viewwindowy;
extern FViewTransform atransform;
// The next pass draws a sky (set by a sky plane the walk meets).
extern int32_t drawsky;
// The order number of the next queued translucent surface.
extern int32_t drawcount;
// The skybox pass's time (microseconds).
extern uint64_t ps_hw_skyboxtime;
// The water and heat waves' phase.
extern double hwr_postprocessphase;

// The level walk: the node tree from a node (numnodes - 1 at the top), one
// subsector, and the planes it draws.
void HWR_RenderBSPNode(int32_t bspnum);
void HWR_Subsector(std::size_t num);
void HWR_RenderPlane(subsector_t *sub, const planepoly_t *poly, bool isceiling, fixed16_t fixedheight,
	uint32_t polyflags, int32_t lightlevel, const levelflat_t *levelflat, sector_t *fofsector, uint8_t alpha,
	customcolormap_t *colormap);
void HWR_RenderPolyObjectPlane(polyobj_t *polysector, bool isceiling, fixed16_t fixedheight, uint32_t polyflags,
	int32_t lightlevel, const levelflat_t *levelflat, sector_t *fofsector, uint8_t alpha, customcolormap_t *colormap);
// The walk's current sectors and segment, and its flag for lines that may show nothing.
extern sector_t *gl_frontsector, *gl_backsector;
extern seg_t *gl_curline;
extern int32_t checkforemptylines;
extern fixed16_t hwbbox[4];
// The walk's state as at start-up.
void HWR_ResetWalk();

// What the walk hands on: the current segment's walls (hw_walls), the
// objects of a sector (hw_things) and translucent planes, queued for the
// sorted pass (hw_drawnodes).
void HWR_ProcessSeg();
// The last segment's set-up forgotten (it points into the level's colormaps).
void HWR_ResetWalls();
void HWR_AddSprites(sector_t *sector);
void HWR_AddTransparentFloor(const levelflat_t *flat, const planepoly_t *poly, bool isceiling, fixed16_t height,
	uint32_t flags, int32_t lightlevel, uint8_t alpha, sector_t *fofsector, customcolormap_t *colormap, bool fog);
void HWR_AddTransparentPolyobjectFloor(const levelflat_t *flat, polyobj_t *polysector, bool isceiling, fixed16_t height,
	uint32_t flags, int32_t lightlevel, uint8_t alpha, sector_t *fofsector, customcolormap_t *colormap);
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
