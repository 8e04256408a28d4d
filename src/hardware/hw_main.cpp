// The legacy OpenGL renderer.
#include "hardware/hw_main.h"

#include "core/calltrace.h"

#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/calltrace.h"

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
// Stand-in (legacy renderer): does nothing; the real one hands the new anisotropic filtering level to the driver.
void CV_glanisotropic_OnChange() {}
// Stand-in (legacy renderer): does nothing; the real one hands the new texture filter mode to the driver and flushes
// the texture cache.
void CV_glfiltermode_OnChange() {}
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

// Stand-in (legacy renderer): registers its settings, whose network setting takes its number here; the real one also
// adds the renderer's commands.
void HWR_AddCommands()
{
	CV_RegisterList(cvlist_opengl);
}
