// The window, its OpenGL contexts and the choice of renderer.
#include "sdl/i_video.h"

#include "core/calltrace.h"
#include "core/host_hooks.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <strings.h>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "sdl/i_joy.h"
#include "sdl/i_system.h"
#include "sdl/i_tty.h"
#include "sdl/i_video_modes.h"
#include "console/m_argv.h"
#include "sdl/sdlmain.h"
#include "core/version.h"

SDL_Window *window = nullptr;
videohooks_t video_hooks = {
	.bind_legacy_driver = [] {},
	.start_legacy_driver = [] { return false; },
	.legacy_surface = [](int32_t, int32_t) { return false; },
	.legacy_renderer_started = [] {},
	.legacy_driver_closed = [] {},
	.mode_changed = [] {},
	.size_screen = [](int32_t, int32_t) {},
	.set_draw_funcs = [] {},
	.make_device = [](SDL_Window *, void *(*)(const char *)) {},
	.drop_device = [] {},
};
rendermode_t rendermode = render_soft;
rendermode_t chosenrendermode = render_none;

static bool windowless = false;
// The legacy driver's entry points are bound once a video start, as closing its context clears them.
static bool legacy_driver_bound = false;

void I_UseWindowlessVideo()
{
	windowless = true;
}
bool graphics_started = false;
// Unlike video_hooks this table starts with null pointers, so it must be filled before
// I_UpdateNoVsync runs.
displayhooks_t display_hooks;

bool I_HasWindow()
{
	return window != nullptr;
}

void I_SwapWindow(SDL_Window *shown)
{
	SDL_GL_SwapWindow(shown);
}

void I_GetDrawableSize(SDL_Window *shown, int *width, int *height)
{
	SDL_GL_GetDrawableSize(shown, width, height);
}
int32_t allow_fullscreen = 0;
int32_t disable_fullscreen = 0;
int32_t borderlesswindow = 0;
uint16_t realwidth = 320, realheight = 200;

static int32_t refresh_rate = 0;
static SDL_GLContext sdlglcontext = nullptr;
static SDL_GLContext g_legacy_gl_context = nullptr;
static bool nomousegrab = false;

void I_ResetRenderMode()
{
	rendermode = render_soft;
	chosenrendermode = render_none;
	windowless = false;
	// What the last start of graphics read from the command line and the display.
	allow_fullscreen = disable_fullscreen = borderlesswindow = 0;
	realwidth = 320;
	realheight = 200;
	refresh_rate = 0;
	nomousegrab = false;
}

// Runs its body once per ImGui context: a later call, even with the other GL context, returns at
// the first check.
void I_CreateDebugInterface(SDL_GLContext context)
{
	if (ImGui::GetCurrentContext())
		return;
	ImGui::CreateContext();
	ImGuiIO &io = ImGui::GetIO();
	io.IniFilename = nullptr;
	ImGui_ImplSDL2_InitForOpenGL(window, context);
	io.BackendPlatformName = "YRVO SDL 2 RHI";
	io.BackendFlags = ImGuiBackendFlags_None;
	unsigned char *pixels = nullptr;
	int width = 0, height = 0;
	io.Fonts->AddFontDefault();
	// Asking for the pixels makes ImGui build its font atlas; the pointer and sizes themselves are
	// not used here.
	io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
	ImGui::StyleColorsDark();
}

// The format needs exactly one %s, for SDL's error text. The window pointer is cleared before
// I_Error, so I_HasWindow does not report a destroyed window.
[[noreturn]] static void context_failed(const char *format)
{
	SDL_DestroyWindow(window);
	window = nullptr;
	I_Error(format, SDL_GetError());
}

// Creates, once, the context the render mode needs and makes it current.
static void Impl_CreateContext()
{
	// Without a window there is nothing to create a context for; the context
	// is made together with the window.
	if (!window)
		return;
	if (rendermode == render_opengl)
	{
		if (!g_legacy_gl_context)
		{
			// Drops the version 2.1 request that the other branch may have left in SDL's
			// attributes, which apply to the next context created.
			SDL_GL_ResetAttributes();
			g_legacy_gl_context = SDL_GL_CreateContext(window);
			if (!g_legacy_gl_context)
				context_failed("Failed to create a Legacy GL context: %s\n");
		}
		I_CreateDebugInterface(g_legacy_gl_context);
		SDL_GL_MakeCurrent(window, g_legacy_gl_context);
		return;
	}
	if (!sdlglcontext)
	{
		SDL_GL_ResetAttributes();
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
		sdlglcontext = SDL_GL_CreateContext(window);
		if (!sdlglcontext)
			context_failed("Failed to create an RHI GL context: %s\n");
	}
	I_CreateDebugInterface(sdlglcontext);
	SDL_GL_MakeCurrent(window, sdlglcontext);
	try
	{
		// The context has to be current by now, as the device is built on it. A failure arrives as
		// an exception, and its text is passed through SDL_SetError so that context_failed can
		// print it.
		video_hooks.make_device(window, SDL_GL_GetProcAddress);
	}
	catch (const std::exception &error)
	{
		SDL_SetError("%s", error.what());
		context_failed("Failed to create an RHI GL context: %s\n");
	}
}

// On failure window stays null and the program goes on, so callers must check it. On success the
// context is made at once, for the render mode set at that moment.
static void Impl_CreateWindow(bool fullscreen)
{
	uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
	if (fullscreen)
		flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
	if (borderlesswindow)
		flags |= SDL_WINDOW_BORDERLESS;
	window = SDL_CreateWindow(APPLICATION " " VERSIONSTRING, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, realwidth,
		realheight, flags);
	if (!window)
	{
		CONS_Printf("Couldn't create window: %s\n", SDL_GetError());
		return;
	}
	Impl_CreateContext();
}

static void SDLSetMode(int32_t width, int32_t height, bool fullscreen, bool reposition)
{
	// Remembers whether the window was last put in full screen, so that windowed mode is restored
	// only when there is something to leave.
	static bool wasfullscreen = false;
	realwidth = static_cast<uint16_t>(width);
	realheight = static_cast<uint16_t>(height);
	if (window)
	{
		if (fullscreen)
		{
			// Sized first: where the display cannot make it full screen (no
			// window manager) the window still shows the whole picture.
			SDL_SetWindowSize(window, width, height);
			wasfullscreen = true;
			SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
			return;
		}
		if (wasfullscreen)
		{
			wasfullscreen = false;
			SDL_SetWindowFullscreen(window, 0);
		}
		SDL_SetWindowSize(window, width, height);
		if (reposition)
		{
			// SDL reports a failed lookup as a negative index, which becomes display 0.
			int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
			SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
				SDL_WINDOWPOS_CENTERED_DISPLAY(display));
		}
		return;
	}
	if (rendermode == render_none)
		return;
	Impl_CreateWindow(fullscreen);
	if (!window)
		return;
	wasfullscreen = fullscreen;
	SDL_SetWindowSize(window, width, height);
	if (fullscreen)
		SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Works in a fixed order: the pending renderer switch, the window, the swap interval, the screen
// buffers, then the drawers. Creating the window also creates the context, and the swap interval
// acts on the current context, so neither step can move ahead of SDLSetMode.
bool VID_CheckRenderer()
{
	if (host_hooks.dedicated())
		return false;
	bool rendererchanged = false;
	if (setrenderneeded)
	{
		rendermode = static_cast<rendermode_t>(setrenderneeded);
		// Does nothing before the first window exists; Impl_CreateWindow then makes the context
		// instead.
		Impl_CreateContext();
		rendererchanged = true;
		if (rendermode == render_opengl)
		{
			VID_StartupOpenGL();
			// VID_StartupOpenGL has already put rendermode back to software if the driver failed,
			// so the second Impl_CreateContext below takes the software branch.
			rendererchanged = vid.glavailable == VID_GL_LIBRARY_LOADED;
			// A driver that did not start leaves the game in software: its
			// presenter draws in its own context, not the legacy one.
			if (!rendererchanged)
				Impl_CreateContext();
		}
		setrenderneeded = 0;
	}

	// Full screen needs all three: no -win on the command line, permission in allow_fullscreen,
	// and the player's setting.
	bool fullscreen = !disable_fullscreen && allow_fullscreen && cv_fullscreen.value;
	SDLSetMode(vid.width, vid.height, fullscreen, setmodeneeded != 0);

	if (rendermode == render_opengl)
		video_hooks.legacy_surface(vid.width, vid.height);
	else
		SDL_GL_SetSwapInterval(cv_vidwait.value ? 1 : 0);

	// Replaces the table size stored by VID_SetMode with the size the window really has, which
	// differs when a 320x200 mode fills a larger desktop.
	if (window)
		SDL_GetWindowSize(window, &vid.realwidth, &vid.realheight);
	// Skipped while I_StartupGraphics is still running, as graphics_started is set at its very
	// end.
	if (graphics_started)
		I_UpdateNoVsync();

	video_hooks.size_screen(vid.width, vid.height);

	if (rendermode == render_soft)
		video_hooks.set_draw_funcs();
	else if (rendermode == render_opengl && rendererchanged)
		video_hooks.legacy_renderer_started();
	video_hooks.mode_changed();
	return rendererchanged;
}

// Binding is skipped on later calls until I_ShutdownGraphics clears the flag, but the driver start
// is tried each time. Failure falls back to software and drops any pending switch;
// chosenrendermode keeps what was asked for.
void VID_StartupOpenGL()
{
	if (!legacy_driver_bound)
	{
		CONS_Printf("VID_StartupOpenGL()...\n");
		video_hooks.bind_legacy_driver();
		legacy_driver_bound = true;
	}
	if (video_hooks.start_legacy_driver())
		vid.glavailable = VID_GL_LIBRARY_LOADED;
	else
	{
		vid.glavailable = VID_GL_LIBRARY_ERROR;
		rendermode = render_soft;
		setrenderneeded = 0;
	}
}

// A rate of 0 means unknown: no video system, no valid display or a failed query. Before the first
// window exists, display 0 is asked.
static void read_refresh_rate()
{
	refresh_rate = 0;
	if (!SDL_WasInit(SDL_INIT_VIDEO))
		return;
	int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
	SDL_DisplayMode mode;
	if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0)
		refresh_rate = mode.refresh_rate;
}

int32_t I_GetRefreshRate()
{
	return refresh_rate;
}

// The first option present wins, in the order -renderer, -software, -opengl. A name missing from
// the table leaves chosenrendermode as it was. With -opengl and -nogl together the choice returns
// to render_none and rendermode is left alone.
static void choose_renderer()
{
	if (M_CheckParm("-renderer"))
	{
		const char *name = M_GetNextParm();
		for (const CV_PossibleValue_t *row = cv_renderer_t; name && row->name; row++)
			if (!strcasecmp(name, row->name))
				chosenrendermode = static_cast<rendermode_t>(row->value);
	}
	else if (M_CheckParm("-software"))
		chosenrendermode = render_soft;
	else if (M_CheckParm("-opengl"))
		chosenrendermode = render_opengl;

	if (M_CheckParm("-nogl"))
	{
		vid.glavailable = VID_GL_LIBRARY_ERROR;
		if (chosenrendermode == render_opengl)
		{
			chosenrendermode = render_none;
			return;
		}
	}
	if (chosenrendermode != render_none)
		rendermode = chosenrendermode;
}

static void register_video_commands()
{
	// Outlives a shutdown, so a second start of graphics does not add the commands again.
	static bool registered = false;
	if (registered)
		return;
	registered = true;
	COM_AddCommand("vid_nummodes", VID_Command_NumModes_f);
	COM_AddCommand("vid_info", VID_Command_Info_f);
	COM_AddCommand("vid_modelist", VID_Command_ModeList_f);
	COM_AddCommand("vid_mode", VID_Command_Mode_f);
	CV_RegisterList(cvlist_graphics_driver);
}

// Dedicated and windowless starts return before SDL is touched and leave graphics_started false,
// as does a failed SDL start. I_ShutdownGraphics then has nothing to close.
void I_StartupGraphics()
{
	if (host_hooks.dedicated())
	{
		rendermode = render_none;
		return;
	}
	if (graphics_started)
		return;

	register_video_commands();
	if (windowless)
	{
		rendermode = render_soft;
		video_hooks.size_screen(vid.width, vid.height);
		return;
	}
	disable_mouse = M_CheckParm("-nomouse");
	disable_fullscreen = M_CheckParm("-win") != 0;

	if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0)
	{
		CONS_Printf("Couldn't initialize SDL's Video System: %s\n", SDL_GetError());
		return;
	}
	choose_renderer();
	borderlesswindow = M_CheckParm("-borderless") != 0;
	VID_Command_ModeList_f();

	// Comes before the first VID_SetMode, so a driver that fails has already changed rendermode
	// when the window and its context are created.
	if (rendermode == render_opengl)
		VID_StartupOpenGL();
	VID_SetMode(MAXWINMODES - 1);

	vid.width = 320;
	vid.height = 200;
	vid.rebuild = 1;
	vid.framebuf = nullptr;
	vid.bytesperpixel = 1;
	VID_SetMode(MAXWINMODES - 1);

	nomousegrab = M_CheckParm("-nomousegrab") != 0;
	realwidth = static_cast<uint16_t>(vid.width);
	realheight = static_cast<uint16_t>(vid.height);

	SDLdoUngrabMouse();
	if (window)
		SDL_RaiseWindow(window);
	if (!nomousegrab && !disable_mouse)
		SDLdoGrabMouse();

	graphics_started = true;
}

void I_ShutdownGraphics()
{
	// Set even when graphics never started, so that a later SDLSetMode without a window will not
	// create one.
	rendermode = render_none;
	I_OutputMsg("I_ShutdownGraphics(): ");
	if (!graphics_started)
		return;
	graphics_started = false;
	// The legacy context goes with the video system: the driver's names in it too.
	video_hooks.legacy_driver_closed();
	legacy_driver_bound = false;
	if (sdlglcontext)
	{
		SDL_GL_DeleteContext(sdlglcontext);
		sdlglcontext = nullptr;
	}
	if (g_legacy_gl_context)
	{
		SDL_GL_DeleteContext(g_legacy_gl_context);
		g_legacy_gl_context = nullptr;
	}
	// SDL counts the starts of a subsystem, so video may keep running after this call. In that
	// case the window pointer and the device are kept.
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
	framebuffer = 0;
	// Stopping the video subsystem took the window and its contexts with it,
	// and the interface object that presents to that window.
	if (!SDL_WasInit(SDL_INIT_VIDEO))
	{
		window = nullptr;
		g_legacy_gl_context = nullptr;
		video_hooks.drop_device();
	}
}

int32_t VID_SetMode(int32_t modenum)
{
	SDLdoUngrabMouse();
	vid.rebuild = 1;
	vid.bytesperpixel = 1;
	// Out-of-range numbers are pulled to the nearest end: -1 becomes 0 and 40 becomes 17.
	modenum = std::clamp(modenum, 0, MAXWINMODES - 1);
	// Set before VID_CheckRenderer, which reads width and height to size the window and the screen
	// buffers.
	vid.width = vid.realwidth = windowedModes[modenum][0];
	vid.height = vid.realheight = windowedModes[modenum][1];
	vid.mode = modenum;
	read_refresh_rate();
	VID_CheckRenderer();
	return 1;
}

void I_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_joyscale, {I_JoyScale, I_JoyScale2, I_JoyScale3, I_JoyScale4});
	CV_SetChangeHandler(cv_usemouse, I_StartupMouse);
	CV_SetChangeHandler(cv_vidwait, yrvo::cvarhandler::on_set_vid_wait);
}

namespace yrvo::cvarhandler
{
void on_set_vid_wait()
{
	int interval = cv_vidwait.value > 0 ? 1 : 0;
	SDL_GLContext context = nullptr;
	if (rendermode == render_opengl)
		context = g_legacy_gl_context;
	else if (rendermode == render_soft)
		context = sdlglcontext;
	// The swap interval belongs to whichever context is current, so nothing is set unless that is
	// the active renderer's own.
	if (context && SDL_GL_GetCurrentContext() == context)
		SDL_GL_SetSwapInterval(interval);
}
} // namespace yrvo::cvarhandler

// Presents one frame with the wait setting at 0, then restores it. The value is written directly,
// so on_set_vid_wait is not called and the GL swap interval is not changed here.
void I_UpdateNoVsync()
{
	int32_t real = cv_vidwait.value;
	cv_vidwait.value = 0;
	display_hooks.finish_update();
	cv_vidwait.value = real;
}

void I_ReadScreen(uint8_t *dest)
{
	if (rendermode != render_soft)
		I_Error("I_ReadScreen: called while in non-software mode");
	// The visible screen, as the screen module points its screen 0.
	const uint8_t *shown = vid.framebuf ? vid.framebuf : vid.screenbuf;
	VID_BlitLinearScreen(shown, dest, static_cast<size_t>(vid.width) * vid.bytesperpixel, vid.height, vid.pitch,
		vid.pitch);
}

// Nothing to prepare short of presenting: I_FinishUpdate builds and shows the
// whole frame.
void I_UpdateNoBlit() {}
// The presenter reads the palettes itself when it builds a frame.
void I_SetPalette(const void *) {}
// SDL loads the OpenGL library along with a window that needs it; there is no
// separate loading to check.
void VID_CheckGLLoaded() {}
