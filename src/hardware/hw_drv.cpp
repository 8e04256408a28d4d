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

// Stand-in: the real legacy renderer provides every driver function; until it
// exists its start-up fails, so the program stays in software mode.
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

// Stand-in: the real one closes the driver library.
void hwClose(void *) {}

// Stand-in: the real one sets the viewport and projection for the screen size.
bool OglSdlSurface(int32_t, int32_t)
{
	return true;
}

// Stand-in: the real one swaps the legacy renderer's window buffers; this one only notes the call.
void OglSdlFinishUpdate(bool vidwait)
{
	CallTrace_Note("OglSdlFinishUpdate", "%d", vidwait ? 1 : 0);
}

// Stand-in: the real one loads the legacy renderer's level data and caches.
void HWR_Switch() {}
