// The legacy OpenGL renderer.
#include "hardware/hw_main.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include "console/console.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "hardware/hw_batching.h"
#include "hardware/hw_bsp.h"
#include "hardware/hw_clip.h"
#include "hardware/hw_drawnodes.h"
#include "hardware/hw_drv.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_light.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "hardware/hw_shaders.h"
#include "hardware/hw_sky.h"
#include "hardware/hw_things.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"

// Draws a view with the legacy OpenGL driver and keeps the state that goes with it.
// HWR_RenderPlayerView runs an optional skybox pass, then the main pass, then the screen effects;
// both passes go through HWR_RenderViewpoint, which copies the view globals into floats, builds
// atransform, walks the level and draws what the walk queued. The pass values are plain globals
// overwritten by the next pass, so views must be drawn one after another. The size from
// HWR_SetViewSize has to be in place before a view is drawn, as the window and clip rectangle
// derive from it.
int32_t gl_init = 0;
int32_t gl_maploaded = 0;
int32_t gl_sessioncommandsadded = 0;
int32_t gl_shadersavailable = 1;
float gl_viewwidth = 0, gl_viewheight = 0;
float gl_baseviewwindowx = 0, gl_baseviewwindowy = 0;
float gl_basewindowcenterx = 0, gl_basewindowcentery = 0;
int32_t patchformat = 2, textureformat = 1;

namespace
{
void CV_glanisotropic_OnChange()
{
	// With no driver ready the new value simply stays in the setting; HWR_Switch sends it later.
	if (HWD_Ready())
		HWD(SetSpecialState)(HWSTATE_ANISOTROPY, cv_glanisotropicmode.value);
}

void CV_glfiltermode_OnChange()
{
	if (HWD_Ready())
		HWD(SetSpecialState)(HWSTATE_TEXTUREFILTER, cv_glfiltermode.value);
}
} // namespace

void HWR_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_glanisotropicmode, CV_glanisotropic_OnChange);
	CV_SetChangeHandler(cv_glfiltermode, CV_glfiltermode_OnChange);
}

// The hook is null until a module above fills it in; HWR_Screenshot then reports failure instead
// of calling it.
hwr_hooks_t hwr_hooks = {};

bool HWR_Screenshot(const char *path)
{
	// The unique_ptr takes over the new[] buffer, so it is released on both ways out.
	const std::unique_ptr<uint8_t[]> frame(HWR_GetScreenshot());
	if (!frame)
	{
		CONS_Debug(DBG_RENDER, "HWR_Screenshot: Failed to allocate memory\n");
		return false;
	}
	return hwr_hooks.save_png && hwr_hooks.save_png(path, frame.get(), vid.width, vid.height);
}

fixed16_t dup_viewx = 0, dup_viewy = 0, dup_viewz = 0;
binangle_t dup_viewangle = 0;
float gl_viewx = 0, gl_viewy = 0, gl_viewz = 0, gl_viewsin = 0, gl_viewcos = 0;
binangle_t gl_aimingangle = 0;
float gl_viewludsin = 0, gl_viewludcos = 0, gl_fovlud = 0;
float gl_viewwindowx = 0, gl_viewwindowy = 0;
FViewTransform atransform{};
int32_t drawsky = 1;
int32_t drawcount = 0;
uint64_t ps_hw_skyboxtime = 0;
double hwr_postprocessphase = 0;

namespace
{
// These must match the effect numbers stored in postimgtype.
constexpr int32_t kPostFlip = 3, kPostMirror = 5, kPostWater = 1, kPostHeat = 4;

bool FourWay()
{
	// r_splitscreen counts the views beyond the first: 1 is two stacked halves, 2 and 3 both use
	// the quarter layout.
	return r_splitscreen >= 2;
}

void SetShaderFrameValues()
{
	HWD(SetShaderInfo)(SHADERINFO_LEVELTIME, static_cast<int32_t>(leveltime));
	// The light's direction is taken relative to the view, and binary angles wrap by themselves.
	// With maplighting.angle equal to viewangle the sum is 90 degrees, so X comes out near 0 and Z
	// near -65536 in fixed point.
	const binangle_t light = maplighting.angle - viewangle + ANGLE_90;
	const uint32_t a = light >> ANGLETOFINESHIFT;
	HWD(SetShaderInfo)(SHADERINFO_LIGHT_X, finecosine[a]);
	HWD(SetShaderInfo)(SHADERINFO_LIGHT_Y, 0);
	HWD(SetShaderInfo)(SHADERINFO_LIGHT_Z, -finesine[a]);
	HWD(SetShaderInfo)(SHADERINFO_LIGHT_CONTRAST, maplighting.contrast);
	HWD(SetShaderInfo)(SHADERINFO_LIGHT_BACKLIGHT, maplighting.backlight);
	// A quarter view's centre lies half as far in: its walls darken twice as near.
	const float share = gl_viewwidth > 0 && vid.width > 0 ? gl_viewwidth / static_cast<float>(vid.width) : 1.0f;
	HWD(SetShaderInfo)(SHADERINFO_LIGHT_SCALE, static_cast<int32_t>(static_cast<float>(kFullViewLightScale) * share));
}

void PlaceViewWindow()
{
	// Starts from the base corner and moves by whole views, relying on the size HWR_SetViewSize
	// left. In the quarter layout view 1 moves right, view 2 moves by a height and view 3 by both;
	// with two views, view 1 moves by a height.
	gl_viewwindowx = gl_baseviewwindowx;
	gl_viewwindowy = gl_baseviewwindowy;
	if (FourWay() ? viewssnum > 1 : viewssnum > 0)
		gl_viewwindowy += gl_viewheight;
	if (FourWay() && (viewssnum & 1))
		gl_viewwindowx += gl_viewwidth;
}

bool Shearing(player_t *player)
{
	// Mode 1 shears in any view, mode 2 only while the view counts as third person.
	return cv_glshearing.value == 1 || (cv_glshearing.value == 2 && R_IsViewpointThirdPerson(player, false));
}

void BuildTransform(player_t *player, float fov)
{
	atransform = FViewTransform{};
	atransform.x = gl_viewx;
	atransform.y = gl_viewy;
	atransform.z = gl_viewz;
	if (Shearing(player))
	{
		atransform.shearing = 1;
		// The tangent table runs from straight down to straight up with level at 2048. A pitch one
		// step below level is 8191, and (2048 + 8191) & 4095 gives 2047, the entry just under
		// level.
		const fixed16_t tangent = finetangent[(2048 + (aimingangle >> ANGLETOFINESHIFT)) & 4095];
		// Near the vertical the tangent times 160 no longer fits 32 bits (from a slope of about
		// 205), so it is multiplied in 64 bits and clamped.
		const fixed16_t scaled = static_cast<fixed16_t>(
			std::clamp<int64_t>(int64_t{tangent} * 160, INT32_MIN, INT32_MAX));
		atransform.viewaiming = static_cast<float>(FixedDiv(scaled, fovtan[viewssnum & 3])) / 65536.0f;
		// The shear already carries the pitch. Zeroing the angle keeps it from being applied again
		// in anglex, the lud values and the clipper's frustum angle.
		gl_aimingangle = 0;
	}
	else
		gl_aimingangle = aimingangle;
	// Fine angles have 8192 steps to the circle, so step 2048 becomes 90 degrees.
	atransform.anglex = static_cast<float>(gl_aimingangle >> ANGLETOFINESHIFT) * 360.0f / 8192.0f;
	atransform.angley = static_cast<float>(viewangle >> ANGLETOFINESHIFT) * 360.0f / 8192.0f;
	gl_viewludsin = static_cast<float>(finecosine[gl_aimingangle >> ANGLETOFINESHIFT]) / 65536.0f;
	gl_viewludcos = static_cast<float>(-finesine[gl_aimingangle >> ANGLETOFINESHIFT]) / 65536.0f;
	const int32_t effect = postimgtype[viewssnum & 3];
	atransform.flip = effect == kPostFlip;
	atransform.mirror = effect == kPostMirror;
	atransform.scalex = 1;
	// The aspect ratio, about 1.78 for 1920 by 1080; the max guards against dividing by a zero
	// height.
	atransform.scaley = static_cast<float>(vid.width) / static_cast<float>(std::max(vid.height, 1));
	atransform.scalez = 1;
	atransform.fovx = atransform.fovy = fov;
	if (viewroll)
	{
		atransform.roll = 1;
		// Turns a binary angle into degrees: ANGLE_90 is 1073741824, which gives 90.
		atransform.rollangle = static_cast<float>(viewroll) / 11930465.0f;
		atransform.rollx = 1;
		atransform.rollz = 0;
	}
	atransform.splitprojection = static_cast<uint8_t>(r_splitscreen);
}
} // namespace

namespace
{
// The sky behind the pass: the dome around the eye, turned as the view is but kept at the origin, or the flat
// background quad.
void DrawSky()
{
	if (!cv_glskydome.value)
	{
		HWR_DrawSkyBackground(dup_viewangle, aimingangle, atransform.flip != 0);
		return;
	}
	// Works on a copy, since the level pass still needs atransform with the eye's real position.
	// BuildTransform must have run before this.
	FViewTransform dome = atransform;
	dome.x = dome.y = dome.z = 0;
	// The quarter turn is added while still a binary angle, so it wraps: a viewangle of 270
	// degrees yields 0, not 360.
	dome.angley = static_cast<float>((viewangle + ANGLE_90) >> ANGLETOFINESHIFT) * 360.0f / 8192.0f;
	const int32_t effect = postimgtype[viewcontext & 3];
	dome.flip = effect == kPostFlip;
	dome.mirror = effect == kPostMirror;
	HWR_DrawSkyDome(&dome);
}
} // namespace

void HWR_RenderViewpoint(player_t *player, bool skypass, bool timed)
{
	// The view globals (viewx, viewangle, aimingangle and the rest) must already describe this
	// pass's camera, set by R_SetupFrame or R_SkyboxFrame.
	const float fov = static_cast<float>(R_PlayerFOV(viewssnum, player)) / 65536.0f;
	dup_viewx = viewx;
	dup_viewy = viewy;
	dup_viewz = viewz;
	dup_viewangle = viewangle;
	PlaceViewWindow();
	gl_viewx = static_cast<float>(viewx) / 65536.0f;
	gl_viewy = static_cast<float>(viewy) / 65536.0f;
	gl_viewz = static_cast<float>(viewz) / 65536.0f;
	gl_viewsin = static_cast<float>(viewsin) / 65536.0f;
	gl_viewcos = static_cast<float>(viewcos) / 65536.0f;
	BuildTransform(player, fov);
	// One over the tangent of half the field of view: 90 degrees gives 1, and a wider view gives
	// less.
	gl_fovlud = static_cast<float>(1.0 / std::tan(std::numbers::pi * fov / 360.0));
	HWD(GClipRect)
	(static_cast<int>(gl_viewwindowx), static_cast<int>(gl_viewwindowy),
		static_cast<int>(gl_viewwindowx + gl_viewwidth), static_cast<int>(gl_viewwindowy + gl_viewheight), 4.0f);
	// Clears depth but not colour, so a skybox pass drawn earlier stays as the backdrop while its
	// depths cannot hide the level.
	HWD(ClearBuffer)(false, true, nullptr);
	if (skypass)
	{
		// The sky goes in first and without a depth test, so the level drawn afterwards covers it
		// wherever it has surfaces.
		HWD(SetBlend)(POLY_TRANSLUCENT | POLY_NODEPTHTEST | POLY_MODULATED);
		DrawSky();
		HWD(SetShader)(SHADER_DEFAULT);
	}
	// Starts the answer for the next pass: in a single view it falls to 0 until the walk meets a
	// sky plane. In split screen it stays nonzero, because the next pass may belong to another
	// player whose view does show sky.
	drawsky = r_splitscreen;
	drawcount = 0;
	// The frustum angle depends on gl_aimingangle, so this has to follow BuildTransform. The
	// clipper is emptied first, as ranges left from the previous pass would hide parts of this
	// one.
	const binangle_t a = gld_FrustumAngle(static_cast<int32_t>(gl_aimingangle));
	gld_clipper_Clear();
	gld_clipper_SafeAddClipRange(viewangle + a, viewangle - a);
	HWD(SetTransform)(&atransform);
	HWD(SetSpecialState)(HWSTATE_SHADERS, HWR_ShaderOption());
	HWD(SetShader)(SHADER_DEFAULT);
	uint64_t start = 0;
	if (timed)
	{
		// The counters restart here, so whatever the untimed skybox pass added to them is dropped.
		ps_numbspcalls = ps_numpolyobjects = 0;
		start = I_GetPreciseTime();
	}
	// Makes the marks left on lines and sectors by earlier passes stale; without it this walk
	// would take them as already visited.
	validcount++;
	const bool batching = cv_glbatching.value != 0;
	// Must precede the walk, which fills the batches that HWR_RenderBatches draws afterwards.
	if (batching)
		HWR_StartBatching();
	HWR_RenderBSPNode(static_cast<int32_t>(numnodes) - 1);
	HWR_AddPrecipitationSprites();
	if (timed)
		ps_bsptime = I_GetPreciseTime() - start;
	// Batched walls and planes go first: translucent sprites blend over them,
	// and translucent walls and planes over both.
	if (batching)
		HWR_RenderBatches();
	HWR_DrawSprites(timed);
	HWD(SetBlend)(POLY_MASKED | POLY_TRANSLUCENT | POLY_DEPTHWRITE);
	if (timed)
	{
		ps_numdrawnodes = 0;
		ps_hw_nodesorttime = ps_hw_nodedrawtime = 0;
	}
	HWR_RenderDrawNodes();
	// Puts back the default transform, no shader and a clip rectangle of the whole screen, so that
	// later drawing is not confined to this view's window.
	HWD(SetTransform)(nullptr);
	HWD(UnSetShader)();
	HWD(GClipRect)(0, 0, vid.width, vid.height, 0.9f);
}

void HWR_RenderSkyboxView(player_t *player)
{
	// Moves the view globals to the skybox's camera and leaves them there; the caller has to run
	// R_SetupFrame before the main pass.
	R_SkyboxFrame(viewssnum);
	HWR_RenderViewpoint(player, drawsky != 0, false);
}

void HWR_DoPostProcessor(player_t *player)
{
	HWD(UnSetShader)();
	if (player->flashcount)
	{
		FSurfaceInfo surface{};
		// Flash palette 4 adds a light red (255, 127, 127), any other adds white, both with alpha
		// 192.
		const uint8_t other = player->flashpal == 4 ? 127 : 255;
		surface.poly_color[0] = 255;
		surface.poly_color[1] = surface.poly_color[2] = other;
		surface.poly_color[3] = 192;
		FPolyVertex quad[4] = {{-4, 4, 4, 0, 0}, {4, 4, 4, 0, 0}, {4, -4, 4, 0, 0}, {-4, -4, 4, 0, 0}};
		HWD(DrawPolygon)(&surface, quad, 4, POLY_ADD | POLY_NODEPTHTEST | POLY_MODULATED | POLY_NOTEXTURE);
	}
	// Only the wave grid below reads the screen texture: a frame without waves
	// is not copied into it, a whole-frame copy costing as much as the view.
	const int32_t effect = postimgtype[viewcontext & 3];
	if (r_splitscreen || (effect != kPostWater && effect != kPostHeat))
		return;
	// The wave grid samples this copy, so it must be taken before PostImgRedraw. In the
	// intermission no new copy is made and the grid uses the texture already there.
	if (gamestate != GS_INTERMISSION)
		HWD(MakeScreenTexture)();
	const bool water = effect == kPostWater;
	const double w = water ? 20 : 60, f = water ? 8 : 4, step = water ? 5 : 10;
	float points[10][10][2];
	for (int y = 0; y < 10; y++)
	{
		// The shift depends on the row alone, so whole rows slide sideways. For water at phase 0,
		// row 0 stays put and row 1 moves by sin(5 / 8) / 20, about 0.029; the limits are 1/20 for
		// water and 1/60 for heat.
		const double offset = std::sin((hwr_postprocessphase + step * y) / f) / w;
		for (int x = 0; x < 10; x++)
		{
			points[x][y][0] = static_cast<float>(x - 4.5 + offset);
			points[x][y][1] = static_cast<float>(y - 4.5);
		}
	}
	HWD(PostImgRedraw)(points);
	// The phase grows by the tics this frame covers, a fixed-point fraction (32768 adds 0.5), so
	// wave speed does not depend on frame rate, and a pause freezes it.
	if (!paused && !P_AutoPause())
		hwr_postprocessphase += static_cast<double>(renderdeltatics) / 65536.0;
	// Copies again so the screen texture holds the waved picture rather than the one from before
	// the redraw.
	if (gamestate != GS_INTERMISSION)
		HWD(MakeScreenTexture)();
}

void HWR_RenderPlayerView()
{
	if (!HWD_Ready())
		return;
	player_t *player = &players[displayplayers[viewssnum & 3]];
	const bool skybox = player->skyboxviewpoint && cv_skybox.value;
	if (cv_glshaders.value)
		SetShaderFrameValues();
	// View 0 clears colour for the whole frame and so must be drawn first; clearing in a later
	// view would wipe those already finished.
	if (viewssnum == 0)
	{
		FColorFloat black{0, 0, 0, 1};
		HWD(ClearBuffer)(true, false, &black);
	}
	const uint64_t start = I_GetPreciseTime();
	// drawsky still holds what the previous pass found, so the sky follows the level by one pass.
	// Its starting value of 1 makes the first frame draw one.
	if (skybox && drawsky)
		HWR_RenderSkyboxView(player);
	ps_hw_skyboxtime = I_GetPreciseTime() - start;
	// Has to come after the skybox pass, which left the view globals on the skybox's camera.
	R_SetupFrame(viewssnum);
	framecount++;
	// With a skybox in use the main pass leaves out the ordinary sky, which would paint over the
	// skybox's picture.
	HWR_RenderViewpoint(player, !skybox && drawsky, true);
	HWR_DoPostProcessor(player);
}

void HWR_DoWipe(uint8_t wipenum, uint8_t scrnnum)
{
	if (wipenum > 99 || scrnnum > 99 || !HWD_Ready())
		return;
	char name[12]; // both numbers are below 100: 8 letters
	// Wipe 3, frame 7 gives FADE0307. The check for 99 above keeps the name within the eight
	// letters of a lump name.
	std::snprintf(name, sizeof name, "FADE%02u%02u", unsigned{wipenum}, unsigned{scrnnum});
	const lumpnum_t lump = W_CheckNumForName(name);
	// A missing mask ends the frame quietly; one of a wrong length gets a warning below. Neither
	// draws anything.
	if (lump == LUMPERROR)
		return;
	switch (W_LumpLength(lump))
	{
	case 4000:
	case 16000:
	case 64000:
	case 256000:
		HWR_GetFadeMask(static_cast<int32_t>(lump));
		HWD(DoScreenWipe)();
		break;
	default: CONS_Alert(ALERT_WARNING, "Fade mask lump %s of incorrect size, ignored\n", name); break;
	}
}

void HWR_DoTintedWipe(uint8_t wipenum, uint8_t scrnnum)
{
	HWR_DoWipe(wipenum, scrnnum);
}

void HWR_StartScreenWipe()
{
	if (HWD_Ready())
		HWD(StartScreenWipe)();
}

void HWR_EndScreenWipe()
{
	if (HWD_Ready())
		HWD(EndScreenWipe)();
}

void HWR_DrawIntermissionBG()
{
	if (HWD_Ready())
		HWD(DrawIntermissionBG)();
}

void HWR_MakeScreenFinalTexture()
{
	if (HWD_Ready())
		HWD(MakeScreenFinalTexture)();
}

void HWR_DrawScreenFinalTexture(int width, int height)
{
	if (HWD_Ready())
		HWD(DrawScreenFinalTexture)(width, height);
}

int32_t HWR_GetTextureUsed()
{
	return HWD_Ready() ? HWD(GetTextureUsed)() : 0;
}

void HWR_AddCommands()
{
	CV_RegisterList(cvlist_opengl);
}

void HWR_AddSessionCommands()
{
	if (!gl_sessioncommandsadded)
		gl_sessioncommandsadded = 1;
}

int32_t HWR_ShaderOption()
{
	// Only SHADERS_ON is lowered to the built-in programs; other values go through unchanged.
	if (cv_glshaders.value == SHADERS_ON && !cv_glallowshaders.value)
		return SHADERS_BUILTINONLY;
	return cv_glshaders.value;
}

void HWR_Startup()
{
	if (!gl_init)
	{
		CONS_Printf("HWR_Startup()...\n");
		HWR_InitPolyPool();
		HWR_AddSessionCommands();
		HWR_InitMapTextures();
		HWR_InitModels();
		HWR_LoadAllCustomShaders();
		// Failure is not fatal: the flag is cleared and start-up goes on. The custom shaders are
		// loaded before this so that they can take part.
		if (!HWD(CompileShaders)())
			gl_shadersavailable = 0;
	}
	// Lies outside the one-time block, so a later start-up in OpenGL mode sets the formats too.
	if (rendermode == render_opengl)
		patchformat = textureformat = GLTEX_RGBA;
	gl_init = 1;
}

void HWR_Switch()
{
	HWR_AddSessionCommands();
	// The settings are sent again because their change handlers do nothing while the driver is not
	// ready, so a change made then would be lost.
	HWD(SetSpecialState)(HWSTATE_TEXTUREFILTER, cv_glfiltermode.value);
	HWD(SetSpecialState)(HWSTATE_ANISOTROPY, cv_glanisotropicmode.value);
	HWD(SetSpecialState)(HWSTATE_SHADERS, HWR_ShaderOption());
	if (!gl_maptexturesloaded)
		HWR_LoadMapTextures(numtextures);
	// Covers a switch of renderer in the middle of a level or of a title map, where the level was
	// loaded without being prepared for this renderer.
	if (!gl_maploaded && (gamestate == GS_LEVEL || (gamestate == GS_TITLESCREEN && titlemapinaction)))
	{
		HWR_ClearAllTextures();
		HWR_LoadLevel();
	}
}

void HWR_SetViewSize()
{
	gl_viewwidth = static_cast<float>(vid.width);
	gl_viewheight = static_cast<float>(vid.height);
	// At 1920 by 1080 two views get 1920 by 540 each, and three or four get 960 by 540.
	if (r_splitscreen > 0)
		gl_viewheight /= 2;
	if (r_splitscreen > 1)
		gl_viewwidth /= 2;
	gl_baseviewwindowx = gl_baseviewwindowy = 0;
	gl_basewindowcenterx = gl_viewwidth / 2;
	gl_basewindowcentery = gl_viewheight / 2;
	HWD(FlushScreenTextures)();
}

void HWR_Shutdown()
{
	CONS_Printf("HWR_Shutdown()\n");
	HWR_FreeExtraSubsectors();
	HWR_FreePolyPool();
	HWR_FreeMapTextures();
	HWD(FlushScreenTextures)();
}

const char *HWR_GetShaderName(int32_t number)
{
	// Number 0 is answered before the table search, so it gives "Default" whatever the table
	// holds.
	if (number == 0)
		return "Default";
	for (const shaderxlat_t &row : shaderxlat)
		if (row.number == number)
			return row.name;
	return "Unknown";
}

void HWR_ResetState()
{
	// The values repeat the initialisers at the top of the file, so a change there must be made
	// here as well. The other modules reset their own state through the calls in between;
	// hwr_hooks is left as it is.
	gl_init = 0;
	gl_maploaded = 0;
	gl_sessioncommandsadded = 0;
	gl_shadersavailable = 1;
	gl_viewwidth = gl_viewheight = 0;
	gl_baseviewwindowx = gl_baseviewwindowy = 0;
	gl_basewindowcenterx = gl_basewindowcentery = 0;
	HWR_ResetCache();
	HWR_ResetPlanePolygons();
	HWR_ResetClipper();
	HWR_ResetBatching();
	HWR_ResetWalk();
	HWR_ResetDrawNodes();
	dup_viewx = dup_viewy = dup_viewz = 0;
	dup_viewangle = 0;
	gl_viewx = gl_viewy = gl_viewz = gl_viewsin = gl_viewcos = 0;
	gl_aimingangle = 0;
	gl_viewludsin = gl_viewludcos = gl_fovlud = 0;
	gl_viewwindowx = gl_viewwindowy = 0;
	atransform = FViewTransform{};
	drawsky = 1;
	drawcount = 0;
	ps_hw_skyboxtime = 0;
	hwr_postprocessphase = 0;
	patchformat = 2;
	textureformat = 1;
}
