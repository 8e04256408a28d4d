#include "hardware/hw_drv.h"

#include "core/calltrace.h"

#include <cstring>

hwdriver_t hwdriver;
void *GLUhandle = nullptr;

// clang-format off
const char *const hwdriver_slotnames[HW_NUMSLOTS] = {
	"Init", "SetPalette", nullptr, "Draw2DLine", "DrawPolygon", "DrawIndexedTriangles",
	"RenderSkyDome", "SetBlend", "ClearBuffer", "SetTexture", "UpdateTexture", "DeleteTexture",
	"ReadRect", "GClipRect", "ClearMipMapCache", "SetSpecialState", "DrawModel",
	"CreateModelVBOs", "SetTransform", "GetTextureUsed", "PostImgRedraw",
	"FlushScreenTextures", "StartScreenWipe", "EndScreenWipe", "DoScreenWipe",
	"DrawIntermissionBG", "MakeScreenTexture", "MakeScreenFinalTexture",
	"DrawScreenFinalTexture", "CompileShaders", "CleanShaders", "SetShader", "UnSetShader",
	"SetShaderInfo", "LoadCustomShader",
};
// clang-format on

// Stand-in (legacy renderer): its start-up fails, so the program stays in software mode; the real legacy renderer
// provides every driver function.
static bool init_unavailable()
{
	return false;
}

hwfunc_t hwSym(const char *name, void *)
{
	if (name && std::strcmp(name, "Init") == 0)
		return reinterpret_cast<hwfunc_t>(init_unavailable);
	return nullptr;
}

// Stand-in (legacy renderer): does nothing; the real one closes the driver library.
void hwClose(void *) {}

// Stand-in (legacy renderer): answers that the surface is ready; the real one sets the viewport and projection for the
// screen size.
bool OglSdlSurface(int32_t, int32_t)
{
	return true;
}

// Stand-in (legacy renderer): notes the call; the real one swaps the legacy renderer's window buffers.
void OglSdlFinishUpdate(bool vidwait)
{
	CallTrace_Note("OglSdlFinishUpdate", "%d", vidwait ? 1 : 0);
}

// Stand-in (legacy renderer): does nothing; the real one loads the legacy renderer's level data and caches.
void HWR_Switch() {}
