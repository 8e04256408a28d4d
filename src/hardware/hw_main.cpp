// The legacy OpenGL renderer.
#include "hardware/hw_main.h"

#include <strings.h>

#include "console/console.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/calltrace.h"
#include "game/g_game.h"
#include "hardware/hw_drv.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_shaders.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "state/g_state.h"

int32_t gl_init = 0;
int32_t gl_maploaded = 0;
int32_t gl_sessioncommandsadded = 0;
int32_t gl_shadersavailable = 1;
float gl_viewwidth = 0, gl_viewheight = 0;
float gl_baseviewwindowx = 0, gl_baseviewwindowy = 0;
float gl_basewindowcenterx = 0, gl_basewindowcentery = 0;
int32_t patchformat = 2, textureformat = 1;

// Stand-in (legacy renderer): notes the call; the real one draws the picture through the driver.
void HWR_DrawStretchyFixedPatch(fixed16_t, fixed16_t, fixed16_t, fixed16_t, uint32_t, patch_t *, const uint8_t *)
{
	CallTrace_Note("HWR_DrawStretchyFixedPatch");
}

// Stand-in (legacy renderer): notes the call; the real one hands the palette to the driver and flushes its textures.
void HWR_SetPalette(const RGBA_t *)
{
	CallTrace_Note("HWR_SetPalette");
}

namespace
{
void CV_glanisotropic_OnChange()
{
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

// Stand-in (legacy renderer): no frame to read; the legacy renderer reads its presented frame back.
uint8_t *HWR_GetScreenshot()
{
	CallTrace_Note("HWR_GetScreenshot");
	return nullptr;
}

// Stand-in (legacy renderer): writes nothing; the legacy renderer saves its frame through M_SavePNG.
bool HWR_Screenshot(const char *)
{
	CallTrace_Note("HWR_Screenshot");
	return false;
}

// Stand-in (legacy renderer): notes the call; the legacy renderer draws the view.
void HWR_RenderPlayerView()
{
	CallTrace_Note("HWR_RenderPlayerView");
}

// Stand-in (legacy renderer): notes the call; the legacy renderer blends its captures.
void HWR_DoWipe(uint8_t, uint8_t)
{
	CallTrace_Note("HWR_DoWipe");
}

// Stand-in (legacy renderer): notes the call; the legacy renderer copies the frame.
void HWR_StartScreenWipe()
{
	CallTrace_Note("HWR_StartScreenWipe");
}

// Stand-in (legacy renderer): notes the call; the legacy renderer copies the frame.
void HWR_EndScreenWipe()
{
	CallTrace_Note("HWR_EndScreenWipe");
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
		if (!HWD(CompileShaders)())
			gl_shadersavailable = 0;
	}
	if (rendermode == render_opengl)
		patchformat = textureformat = GLTEX_RGBA;
	gl_init = 1;
}

void HWR_Switch()
{
	HWR_AddSessionCommands();
	HWD(SetSpecialState)(HWSTATE_TEXTUREFILTER, cv_glfiltermode.value);
	HWD(SetSpecialState)(HWSTATE_ANISOTROPY, cv_glanisotropicmode.value);
	HWD(SetSpecialState)(HWSTATE_SHADERS, HWR_ShaderOption());
	if (!gl_maptexturesloaded)
		HWR_LoadMapTextures(numtextures);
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
	if (number == 0)
		return "Default";
	for (const shaderxlat_t &row : shaderxlat)
		if (row.number == number)
			return row.name;
	return "Unknown";
}

void HWR_ResetState()
{
	gl_init = 0;
	gl_maploaded = 0;
	gl_sessioncommandsadded = 0;
	gl_shadersavailable = 1;
	gl_viewwidth = gl_viewheight = 0;
	gl_baseviewwindowx = gl_baseviewwindowy = 0;
	gl_basewindowcenterx = gl_basewindowcentery = 0;
	gl_maptexturesloaded = 0;
	patchformat = 2;
	textureformat = 1;
}
