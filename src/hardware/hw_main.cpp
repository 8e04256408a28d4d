// The legacy OpenGL renderer.
#include "hardware/hw_main.h"

#include <strings.h>

#include <cstdio>

#include "console/console.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/calltrace.h"
#include "game/g_game.h"
#include "hardware/hw_batching.h"
#include "hardware/hw_bsp.h"
#include "hardware/hw_clip.h"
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

void HWR_DoWipe(uint8_t wipenum, uint8_t scrnnum)
{
	if (wipenum > 99 || scrnnum > 99 || !HWD_Ready())
		return;
	char name[9];
	std::snprintf(name, sizeof name, "FADE%02u%02u", unsigned{wipenum}, unsigned{scrnnum});
	const lumpnum_t lump = W_CheckNumForName(name);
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
	HWR_ResetCache();
	HWR_ResetPlanePolygons();
	HWR_ResetClipper();
	HWR_ResetBatching();
	patchformat = 2;
	textureformat = 1;
}
