/*
 * Finds the driver's operations by name in a table built from YRVO_HW_OPERATIONS and wraps SDL's
 * shared-library calls. hwSym returns pointers without their real type; the HWD macro casts each
 * slot back before calling it. Failed lookups and loads print SDL's error text and return nullptr.
 */
#include "hardware/hw_drv.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "hardware/r_opengl.h"
#include "screen/screen.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"

hwdriver_t hwdriver;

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

namespace
{
struct Operation
{
	const char *name;
	hwfunc_t function;
};

// The same list makes the slot numbers and function types, so a new entry there also needs an ogl
// function of that name.
const Operation kOperations[] = {
#define YRVO_HW_ENTRY(slot, name, result, params) {#name, reinterpret_cast<hwfunc_t>(&ogl::name)},
	YRVO_HW_OPERATIONS(YRVO_HW_ENTRY)
#undef YRVO_HW_ENTRY
};

void Report(const char *format, const char *name)
{
	const std::string message = std::string(format) + name + ": " + SDL_GetError() + "\n";
	// The text goes through "%s" so that a percent sign in a name or SDL error is not read as a
	// format.
	I_OutputMsg("%s", message.c_str());
}
} // namespace

bool HWD_Ready()
{
	// The Init slot stands for the whole table: after HWD_ClearDriver it is null and this returns
	// false.
	return rendermode == render_opengl && vid.glavailable == VID_GL_LIBRARY_LOADED && hwdriver.slots[HW_INIT];
}

void HWD_ClearDriver()
{
	hwdriver = {};
}

hwfunc_t hwSym(const char *name, void *library)
{
	if (!name)
		return nullptr;
	// The driver's own functions come first, so a library symbol of the same name is not reached.
	for (const Operation &operation : kOperations)
		if (!std::strcmp(operation.name, name))
			return operation.function;
	if (library)
		if (void *symbol = SDL_LoadFunction(library, name))
			return reinterpret_cast<hwfunc_t>(symbol);
	Report("hwSym for ", name);
	return nullptr;
}

void *hwOpen(const char *name)
{
	void *library = name ? SDL_LoadObject(name) : nullptr;
	if (!library)
		Report("hwOpen of ", name ? name : "(null)");
	return library;
}

void hwClose(void *library)
{
	if (library)
		SDL_UnloadObject(library);
}
