// The glue between the driver and the window: the OpenGL and GLU libraries,
// entry points, first set-up of a surface, presenting and the palette.
#include "hardware/r_opengl.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "console/m_argv.h"
#include "hardware/hw_main.h"
#include "screen/screen.h"
#include "sdl/i_system.h"
#include "sdl/sdlmain.h"

// Connects the driver to SDL and to the GLU library, and presents finished frames. Init loads the
// libraries once and then looks up the entry points, while OglSdlSurface prepares a surface and
// reads the device's limits the first time. OglSdlFinishUpdate captures the frame, scales it to
// the window and swaps. HWD_ResetDriver clears the driver state and the entry points, after which
// OglSdlFinishUpdate does nothing until they are loaded again.
void *GLUhandle = nullptr;

// Clearing the handle makes GetGLFunc answer null for GLU names. Pointers obtained from the
// library earlier must not be called afterwards.
void HWR_ResetGLU()
{
	if (GLUhandle)
		hwClose(GLUhandle);
	GLUhandle = nullptr;
}

namespace ogl
{

namespace
{
constexpr const char *kDefaultGLULibrary = "libGLU.so.1";
// The limit HWD_ResetDriver puts back until a device has been asked.
constexpr int32_t kAnisotropyRangeMaximum = 16;

// The anisotropy setting reaches no higher than the device does.
void SetAnisotropyLimit(int32_t maximum)
{
	glanisotropicmode_cons_t[1].value = maximum;
}

// The word after a command-line option, unless it is missing or another option.
const char *OptionValue(const char *option)
{
	if (!M_CheckParm(option) || !M_IsNextParm())
		return nullptr;
	return M_GetNextParm();
}

// A missing OpenGL library is a failure, but a missing GLU only raises an alert and leaves
// GLUhandle null.
bool LoadLibraries()
{
	const char *opengl = OptionValue("-OGLlib");
	// Given null, SDL loads the platform's default library.
	if (SDL_GL_LoadLibrary(opengl) != 0)
	{
		CONS_Alert(ALERT_ERROR, "Could not load OpenGL Library: %s\nFalling back to Software mode.\n", SDL_GetError());
		if (!M_CheckParm("-OGLlib"))
			CONS_Alert(ALERT_ERROR, "If you know what is the OpenGL library's name, use -OGLlib\n");
		return false;
	}
	const char *glu = OptionValue("-GLUlib");
	GLUhandle = hwOpen(glu ? glu : kDefaultGLULibrary);
	if (!GLUhandle)
	{
		CONS_Alert(ALERT_ERROR, "Could not load GLU Library: %s\n", glu ? glu : kDefaultGLULibrary);
		if (!M_CheckParm("-GLUlib"))
			CONS_Alert(ALERT_ERROR, "If you know what is the GLU library's name, use -GLUlib\n");
	}
	return true;
}

// Needs a current context, as glGetString has nothing to report without one.
void ReadContextStrings()
{
	DriverState &s = State();
	const char *version = reinterpret_cast<const char *>(gl.glGetString(GL_VERSION));
	const char *renderer = reinterpret_cast<const char *>(gl.glGetString(GL_RENDERER));
	const char *extensions = reinterpret_cast<const char *>(gl.glGetString(GL_EXTENSIONS));
	// This pair of strings identifies Windows' own unaccelerated OpenGL.
	if (renderer && version && !std::strcmp(renderer, "GDI Generic") && !std::strcmp(version, "1.1.0"))
	{
		CV_StealthSet(&cv_renderer, "Software");
		I_Error("OpenGL Error: Failed to access the GPU. Possible reasons include:\n"
				"- GPU vendor has dropped OpenGL support on your GPU and OS. (Old GPU?)\n"
				"- GPU drivers are missing or broken. You may need to update your drivers.");
	}
	// Stays 1, meaning no anisotropy, when the extension is absent.
	s.maximumAnisotropy = 1;
	if (isExtAvailable("GL_EXT_texture_filter_anisotropic", extensions))
	{
		GLfloat maximum = 1;
		gl.glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maximum);
		s.maximumAnisotropy = std::max(1, static_cast<int>(maximum));
	}
	SetupGLFunc4();
	SetAnisotropyLimit(s.maximumAnisotropy);
	s.strings_read = true;
}
} // namespace

void *GetGLFunc(const char *name)
{
	// The comparison respects case: gluBuild2DMipmaps goes to GLU, but glUseProgram, with its
	// capital U, doesn't.
	if (!std::strncmp(name, "glu", 3))
		return GLUhandle ? reinterpret_cast<void *>(hwSym(name, GLUhandle)) : nullptr;
	return LookUpProc(name);
}

bool Init()
{
	DriverState &s = State();
	// A failed load leaves the flag unset, so the next call tries again.
	if (!s.libraries_loaded)
	{
		if (!LoadLibraries())
			return false;
		s.libraries_loaded = true;
	}
	return SetupGLfunc();
}

void SetPalette(RGBA_t *palette)
{
	DriverState &s = State();
	// An unchanged palette keeps the texture cache, sparing a rebuild each time the same colours
	// are set.
	if (!palette || !std::memcmp(s.myPaletteData, palette, sizeof s.myPaletteData))
		return;
	std::memcpy(s.myPaletteData, palette, sizeof s.myPaletteData);
	ClearMipMapCache();
}

} // namespace ogl

bool OglSdlSurface(int32_t width, int32_t height)
{
	ogl::DriverState &s = ogl::State();
	const int depth = std::max<int>(cv_scr_depth.value, 16);
	if (!s.strings_read)
		ogl::ReadContextStrings();
	s.last_vidwait = cv_vidwait.value ? 1 : 0;
	SDL_GL_SetSwapInterval(s.last_vidwait);
	ogl::SetModelView(width, height);
	ogl::SetStates();
	ogl::ClearBuffer(true, true, nullptr);
	HWR_Startup();
	// A depth setting of 32 gives GL_RGBA; one of 8 is first raised to 16 and gives GL_RGB5_A1.
	s.textureformatGL = depth > 16 ? GL_RGBA : GL_RGB5_A1;
	return true;
}

void OglSdlFinishUpdate(bool vidwait)
{
	ogl::DriverState &s = ogl::State();
	// An empty glViewport means the entry points are not loaded.
	if (!window || !ogl::gl.glViewport)
		return;
	const int interval = vidwait ? 1 : 0;
	if (interval != s.last_vidwait)
	{
		SDL_GL_SetSwapInterval(interval);
		s.last_vidwait = interval;
	}
	int width = 0, height = 0;
	// The drawable size is in pixels, which on high-density displays can differ from the window's
	// size.
	SDL_GL_GetDrawableSize(window, &width, &height);
	HWD(MakeScreenFinalTexture)();
	HWD(DrawScreenFinalTexture)(width, height);
	SDL_GL_SwapWindow(window);
	// After a swap the back buffer's contents are undefined, so the viewport is set back and the
	// frame is drawn into it again at the game's own size.
	HWD(GClipRect)(0, 0, vid.width, vid.height, 0.9f);
	HWD(DrawScreenFinalTexture)(vid.width, vid.height);
}

void HWD_ResetDriver()
{
	ogl::SetAnisotropyLimit(ogl::kAnisotropyRangeMaximum);
	ogl::ResetState();
	ogl::gl = ogl::Functions{};
}
