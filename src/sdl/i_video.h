// The window, its graphics contexts, the renderer choice, video modes and the
// translation of window, keyboard, mouse and gamepad events into input events.
#pragma once

#include <cstdint>

struct SDL_Window;

enum rendermode_t : int32_t
{
	render_soft = 1,
	render_opengl = 2,
	render_none = 3, // dedicated server, after shutdown; "none chosen" in chosenrendermode
};

extern rendermode_t rendermode;
extern rendermode_t chosenrendermode;
// The renderer as at start-up, before the graphics start: software, none chosen,
// with the window's size and options not read yet. Only while the graphics are
// not started.
void I_ResetRenderMode();
// The graphics start without SDL video or a window: software frames drawn
// into vid's screens only (the render shot). Before I_StartupGraphics.
void I_UseWindowlessVideo();
extern bool graphics_started;
// Whether the program has a window a player can see (none on a dedicated host, in the render shot, or when the
// video driver could not make one).
bool I_HasWindow();
// Shows what was drawn into a window's OpenGL context, and reads the size it
// draws at in pixels.
void I_SwapWindow(SDL_Window *shown);
void I_GetDrawableSize(SDL_Window *shown, int *width, int *height);
extern int32_t allow_fullscreen;
extern int32_t disable_fullscreen;
extern int32_t borderlesswindow;
// Size of the video mode last applied to the window.
extern uint16_t realwidth, realheight;

void I_StartupGraphics();
void I_ShutdownGraphics();
// Applies a mode of the mode table (clamped to 0..17), then the renderer; returns 1.
int32_t VID_SetMode(int32_t modenum);
// Applies a pending renderer switch and sets the window to the current mode;
// true when the renderer changed.
bool VID_CheckRenderer();
// Binds the legacy driver's functions (once) and starts the driver.
void VID_StartupOpenGL();
int32_t I_GetRefreshRate();
void I_UpdateNoVsync();
// Copies the visible software screen into dest; software mode only.
void I_ReadScreen(uint8_t *dest);
void I_UpdateNoBlit();
void I_SetPalette(const void *palette);
void VID_CheckGLLoaded();

// Video modes
constexpr int32_t MAXWINMODES = 18;
int32_t VID_NumModes();
// "Fallback" for -1, "WxH" for 0..17 (each mode keeps its own text), else nullptr.
const char *VID_GetModeName(int32_t modenum);
// The mode of exactly that size, or -1.
int32_t VID_GetModeForSize(int32_t width, int32_t height);
// The listed mode closest in size (the first of equals), for a size no mode has.
int32_t VID_GetNearestModeForSize(int32_t width, int32_t height);
// Permits full screen.
void VID_PrepareModeList();
void VID_Command_NumModes_f();
void VID_Command_ModeList_f();
void VID_Command_Mode_f();
void VID_Command_Info_f();

namespace yrvo::cvarhandler
{
void on_set_vid_wait();
}
// Hands the gamepad, mouse and video settings their change handlers (before they register).
void I_InstallCvarHandlers();

// Event translation, polling and mouse grab
extern int32_t disable_mouse;
extern bool wrapmouseok;
extern int32_t mousemovex, mousemovey;
extern int32_t window_x, window_y;
extern bool window_notinfocus;
// Modifier keys: 0 none, 1 left only, 2 right only, 3 both.
extern uint8_t shiftdown, ctrldown, altdown;
extern int32_t capslock;

// Polls every input source; the game's one entry point for input.
void I_OsPolling();
// Drains SDL's event queue into input events.
void I_GetEvent();
// Hands the debug interface the events that came while its frame was open;
// called between the end of one of its frames and the start of the next.
void I_FeedDebugInterface();
// Captures the mouse when the rules allow; never releases it.
void I_UpdateMouseGrab();
// Change handler of "use_mouse".
void I_StartupMouse();
// The value an axis event carries for an SDL axis value (-32768..32767):
// -1, 0 or 1 on a digital slot, else value / 32 reduced to a multiple of scale.
int32_t I_AxisEventValue(int32_t value, bool digital, int32_t scale);
// Releases the mouse (fatal-error and quit paths).
void SDLforceUngrabMouse();

// What the window's module asks of the screen, the renderers and menus above it. The
// start-up installs their answers (app/); until then nobody is told.
struct videohooks_t
{
	// Binds the legacy OpenGL driver's operations (once), and starts it: false
	// when it does not start.
	void (*bind_legacy_driver)();
	bool (*start_legacy_driver)();
	// Sets up the legacy driver's drawing surface for a video mode.
	bool (*legacy_surface)(int32_t width, int32_t height);
	// The legacy OpenGL renderer takes over after a change to it, with the
	// first palette.
	void (*legacy_renderer_started)();
	// The legacy driver forgets the context that goes with the video system,
	// and its libraries close.
	void (*legacy_driver_closed)();
	// The video options shown follow a change of mode or renderer.
	void (*mode_changed)();
	// The screen's buffers sized for the mode (SCR_SetScreenSize), and the
	// software renderer's drawers set for it (SCR_SetDrawFuncs).
	void (*size_screen)(int32_t width, int32_t height);
	void (*set_draw_funcs)();
	// The rendering device made once on the window's new OpenGL context, with
	// the context's function loader; it throws when the device does not start.
	// The device goes when the video system closes.
	void (*make_device)(SDL_Window *window, void *(*load)(const char *name));
	void (*drop_device)();
};
extern videohooks_t video_hooks;

// What the frame's callers below the presenter (hwr2/, above this layer) ask
// of it; installed with every other table by D_InstallHooks (app/).
struct displayhooks_t
{
	void (*finish_update)();           // ends a frame and presents it
	void (*display_software_screen)(); // hands the software screen buffer to the presenter
	// The screen wipe: the frame drawn so far captured as the wipe's start or
	// end (and presented), and one wipe frame drawn from the two captures.
	void (*capture_wipe_screen)(bool endscreen);
	void (*draw_wipe)(bool reverse);
};
extern displayhooks_t display_hooks;
