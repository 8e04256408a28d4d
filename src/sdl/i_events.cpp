// Translation of SDL's window, keyboard, mouse and controller events into input
// events, polling, and the rules for capturing and releasing the mouse.
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_internal.h>

#include <cmath>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "console/con_display.h"
#include "state/g_state.h"
#include "sdl/i_events.h"
#include "sdl/i_joy.h"
#include "sdl/i_system.h"
#include "sdl/i_tty.h"
#include "sdl/i_video.h"
#include "core/keys.h"
#include "core/m_misc.h"
#include "sdl/sdlmain.h"
#include "state/m_menustate.h"

// Nonzero shuts the mouse out whatever cv_usemouse says: no capture, no motion and no buttons.
int32_t disable_mouse = 0;
// True from a successful switch to relative mode until the next release. I_StartupMouse recentres
// the pointer only while it is set.
bool wrapmouseok = false;
// Motion summed over one poll, upward positive. I_GetEvent clears both before it reads the queue
// and posts the sum as one event.
int32_t mousemovex = 0, mousemovey = 0;
int32_t window_x = 0, window_y = 0;
// Changes only when both focuses are lost or both are back. With just one of them it keeps its
// last value.
bool window_notinfocus = false;
// Bit 0 is the left key of the pair and bit 1 the right, so 3 means that both are held.
uint8_t shiftdown = 0, ctrldown = 0, altdown = 0;
int32_t capslock = 0;

// Each hook has a default, so the calls in this code need no null test. The null from game_keys is
// an answer its caller does check.
inputhooks_t input_hooks = {
	.post_event = [](const inputevent_t *) {},
	.chat_open = [] { return false; },
	.window_resized = [](int32_t, int32_t) {},
	.focus_gained = [] {},
	.mute_music = [] {},
	.stop_sounds = [] {},
	.release_keys = [] {},
	.game_keys = []() -> int32_t * { return nullptr; },
	.window_closed = [] {},
};

// ---------------------------------------------------------------------------
// Capture and release

void SDLdoGrabMouse()
{
	SDL_ShowCursor(SDL_DISABLE);
	SDL_SetWindowGrab(window, SDL_TRUE);
	// Relative mode can be refused. The flag then keeps its old value, while the cursor stays
	// hidden and the window grabbed.
	if (SDL_SetRelativeMouseMode(SDL_TRUE) == 0)
		wrapmouseok = true;
}

void SDLdoUngrabMouse()
{
	// Without the video system there is no cursor or window to give back, and wrapmouseok is left
	// as it was.
	if (!SDL_WasInit(SDL_INIT_VIDEO))
		return;
	SDL_ShowCursor(SDL_ENABLE);
	SDL_SetWindowGrab(window, SDL_FALSE);
	wrapmouseok = false;
	SDL_SetRelativeMouseMode(SDL_FALSE);
}

// For callers that cannot be sure a window exists: it adds the window test that SDLdoUngrabMouse
// leaves out.
void SDLforceUngrabMouse()
{
	if (SDL_WasInit(SDL_INIT_VIDEO) && window)
		SDLdoUngrabMouse();
}

bool I_MouseCaptureAllowed()
{
	// Tested first, so an open menu or cv_alwaysgrabmouse outranks the refusals below: a paused
	// game with its menu open still captures.
	if (cv_alwaysgrabmouse.value || menuactive)
		return true;
	if (paused || con_destlines || input_hooks.chat_open())
		return false;
	return gamestate == GS_LEVEL || gamestate == GS_INTERMISSION || gamestate == GS_CONTINUING ||
		gamestate == GS_CUTSCENE;
}

static bool window_has_both_focuses()
{
	// SDL is asked directly here. The mousefocus and kbfocus flags follow the event queue and may
	// lag behind it.
	return window && SDL_GetMouseFocus() == window && SDL_GetKeyboardFocus() == window;
}

static bool mouse_in_use()
{
	return !disable_mouse && cv_usemouse.value;
}

// Only ever captures. When a condition fails the mouse stays as it is, and releasing it is left to
// the focus and motion handlers.
void I_UpdateMouseGrab()
{
	if (SDL_WasInit(SDL_INIT_VIDEO) && window_has_both_focuses() && mouse_in_use() && I_MouseCaptureAllowed())
		SDLdoGrabMouse();
}

void I_StartupMouse()
{
	static bool firsttimeonmouse = true;
	if (disable_mouse)
		return;
	// The first call only notes that it happened. Later calls put a captured pointer back in the
	// middle of the window before capture is decided anew.
	if (firsttimeonmouse)
		firsttimeonmouse = false;
	else if (wrapmouseok && window)
		SDL_WarpMouseInWindow(window, realwidth / 2, realheight / 2);
	if (cv_usemouse.value && I_MouseCaptureAllowed())
		SDLdoGrabMouse();
	else
		SDLdoUngrabMouse();
}

// ---------------------------------------------------------------------------
// Translation

static int32_t Impl_SDL_Scancode_To_Keycode(SDL_Scancode code)
{
	// Scancodes name key positions, not the letters of the user's layout. SDL numbers A to Z in a
	// row, so C, two after A, gives 'a' + 2 = 'c'.
	if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
		return 'a' + (code - SDL_SCANCODE_A);
	// SDL places 0 after 9, so this run covers 1 to 9 only and the switch handles 0.
	if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
		return '1' + (code - SDL_SCANCODE_1);
	if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10)
		return KEY_F1 + (code - SDL_SCANCODE_F1);
	switch (code)
	{
	case SDL_SCANCODE_0: return '0';
	case SDL_SCANCODE_RETURN:
	case SDL_SCANCODE_KP_ENTER: return KEY_ENTER;
	case SDL_SCANCODE_ESCAPE: return KEY_ESCAPE;
	case SDL_SCANCODE_BACKSPACE: return KEY_BACKSPACE;
	case SDL_SCANCODE_TAB: return KEY_TAB;
	case SDL_SCANCODE_SPACE: return KEY_SPACE;
	case SDL_SCANCODE_MINUS: return '-';
	case SDL_SCANCODE_EQUALS: return '=';
	case SDL_SCANCODE_LEFTBRACKET: return '[';
	case SDL_SCANCODE_RIGHTBRACKET: return ']';
	case SDL_SCANCODE_BACKSLASH:
	case SDL_SCANCODE_NONUSBACKSLASH: return '\\';
	case SDL_SCANCODE_NONUSHASH: return '#';
	case SDL_SCANCODE_SEMICOLON: return ';';
	case SDL_SCANCODE_APOSTROPHE: return '\'';
	case SDL_SCANCODE_GRAVE: return KEY_CONSOLE;
	case SDL_SCANCODE_COMMA: return ',';
	case SDL_SCANCODE_PERIOD: return '.';
	case SDL_SCANCODE_SLASH: return '/';
	case SDL_SCANCODE_CAPSLOCK: return KEY_CAPSLOCK;
	case SDL_SCANCODE_F11: return KEY_F11;
	case SDL_SCANCODE_F12: return KEY_F12;
	case SDL_SCANCODE_SCROLLLOCK: return KEY_SCROLLLOCK;
	case SDL_SCANCODE_PAUSE: return KEY_PAUSE;
	case SDL_SCANCODE_INSERT: return KEY_INS;
	case SDL_SCANCODE_HOME: return KEY_HOME;
	case SDL_SCANCODE_PAGEUP: return KEY_PGUP;
	case SDL_SCANCODE_DELETE: return KEY_DEL;
	case SDL_SCANCODE_END: return KEY_END;
	case SDL_SCANCODE_PAGEDOWN: return KEY_PGDN;
	case SDL_SCANCODE_RIGHT: return KEY_RIGHTARROW;
	case SDL_SCANCODE_LEFT: return KEY_LEFTARROW;
	case SDL_SCANCODE_DOWN: return KEY_DOWNARROW;
	case SDL_SCANCODE_UP: return KEY_UPARROW;
	case SDL_SCANCODE_NUMLOCKCLEAR: return KEY_NUMLOCK;
	case SDL_SCANCODE_KP_DIVIDE: return KEY_KPADSLASH;
	case SDL_SCANCODE_KP_MULTIPLY: return '*';
	case SDL_SCANCODE_KP_MINUS: return KEY_MINUSPAD;
	case SDL_SCANCODE_KP_PLUS: return KEY_PLUSPAD;
	case SDL_SCANCODE_KP_1: return KEY_KEYPAD1;
	case SDL_SCANCODE_KP_2: return KEY_KEYPAD2;
	case SDL_SCANCODE_KP_3: return KEY_KEYPAD3;
	case SDL_SCANCODE_KP_4: return KEY_KEYPAD4;
	case SDL_SCANCODE_KP_5: return KEY_KEYPAD5;
	case SDL_SCANCODE_KP_6: return KEY_KEYPAD6;
	case SDL_SCANCODE_KP_7: return KEY_KEYPAD7;
	case SDL_SCANCODE_KP_8: return KEY_KEYPAD8;
	case SDL_SCANCODE_KP_9: return KEY_KEYPAD9;
	case SDL_SCANCODE_KP_0: return KEY_KEYPAD0;
	case SDL_SCANCODE_KP_PERIOD: return KEY_KPADDEL;
	case SDL_SCANCODE_LCTRL: return KEY_LCTRL;
	case SDL_SCANCODE_RCTRL: return KEY_RCTRL;
	case SDL_SCANCODE_LSHIFT: return KEY_LSHIFT;
	case SDL_SCANCODE_RSHIFT: return KEY_RSHIFT;
	case SDL_SCANCODE_LALT: return KEY_LALT;
	case SDL_SCANCODE_RALT: return KEY_RALT;
	case SDL_SCANCODE_LGUI: return KEY_LEFTWIN;
	case SDL_SCANCODE_RGUI: return KEY_RIGHTWIN;
	// Zero means no key, and handle_event posts nothing for it.
	default: return 0;
	}
}

// Slots 0 to 3 are the local players' gamepad settings; any other slot reads
// its axes as analog and unscaled.
static bool axis_is_digital(uint8_t slot)
{
	return slot < JOYPLAYERS && Joystick[slot].bDigital;
}
static int32_t axis_scale(uint8_t slot)
{
	return slot < JOYPLAYERS ? JoyInfo[slot].scale : 1;
}

// Turns SDL's axis range of -32768 to 32767 into -1, 0 or 1 when digital, else into -1024 to 1023
// rounded toward zero to a multiple of scale.
int32_t I_AxisEventValue(int32_t value, bool digital, int32_t scale)
{
	// The thresholds are symmetric: 16383 and -16383 both give 0, 16384 gives 1 and -16384 gives
	// -1.
	if (digital)
		return value < -16383 ? -1 : value >= 16384 ? 1 : 0;
	int32_t result = value / 32;
	// Steps of -1, 0 and 1 round nothing, and skipping them keeps a zero out of the remainder.
	// With scale 3, an input of 16000 becomes 500, whose remainder 2 is taken off to leave 498.
	if (scale <= -2 || scale >= 2)
		result -= result % scale;
	return result;
}

static void post(int32_t type, int32_t data1, int32_t data2 = 0, int32_t data3 = 0, int32_t device = 0)
{
	// The event lives on this call's stack, so a hook that queues it must copy the contents and
	// not the pointer.
	inputevent_t event;
	event.type = type;
	event.data1 = data1;
	event.data2 = data2;
	event.data3 = data3;
	event.device = device;
	input_hooks.post_event(&event);
}

// Whether the window has the mouse and the keyboard: it is out of focus
// (window_notinfocus) once it has lost both.
static bool mousefocus = true, kbfocus = true;

// Updates the two focus flags, then acts only if one of them changed and they now agree. When the
// pointer leaves a window that still has the keyboard, nothing is muted or released.
static void Impl_HandleWindowEvent(const SDL_WindowEvent &evt)
{
	const bool oldmouse = mousefocus, oldkb = kbfocus;
	switch (evt.event)
	{
	case SDL_WINDOWEVENT_MOVED:
		window_x = evt.data1;
		window_y = evt.data2;
		break;
	case SDL_WINDOWEVENT_SIZE_CHANGED: input_hooks.window_resized(evt.data1, evt.data2); break;
	case SDL_WINDOWEVENT_ENTER: mousefocus = true; break;
	case SDL_WINDOWEVENT_LEAVE: mousefocus = false; break;
	// Keyboard focus sets or clears both flags together, so a switch to another window counts as a
	// full loss even without a leave event.
	case SDL_WINDOWEVENT_FOCUS_GAINED: mousefocus = kbfocus = true; break;
	case SDL_WINDOWEVENT_FOCUS_LOST: mousefocus = kbfocus = false; break;
	default: break;
	}
	if (evt.event == SDL_WINDOWEVENT_FOCUS_GAINED || evt.event == SDL_WINDOWEVENT_FOCUS_LOST)
		DEBFILE("window %s the keyboard\n", kbfocus ? "gained" : "lost"); // which window the keys typed next go to
	if (mousefocus == oldmouse && kbfocus == oldkb)
		return;
	if (mousefocus && kbfocus)
	{
		window_notinfocus = false;
		input_hooks.focus_gained();
		// Captures at once, without waiting for the next motion event.
		if (mouse_in_use() && I_MouseCaptureAllowed())
			SDLdoGrabMouse();
	}
	else if (!mousefocus && !kbfocus)
	{
		window_notinfocus = true;
		// Bit 0 of cv_bgaudio keeps the music and bit 1 the sounds: a value of 1 stops only the
		// sounds, 3 stops neither.
		if (!(cv_bgaudio.value & 1))
			input_hooks.mute_music();
		if (!(cv_bgaudio.value & 2))
			input_hooks.stop_sounds();
		if (!disable_mouse)
			SDLforceUngrabMouse();
		// The key-up events of keys held now may go to another window, so without this they would
		// stay down in the game.
		input_hooks.release_keys();
	}
}

// Releases the mouse when the window or the game may no longer hold it, sums the motion in
// relative mode, and otherwise tries to capture again.
static void Impl_HandleMouseMotionEvent(const SDL_MouseMotionEvent &evt)
{
	static bool firstmove = false;
	if (!mouse_in_use())
	{
		firstmove = true;
		return;
	}
	// One focus is enough to get past this test. Gathering motion and capturing again further down
	// need both.
	if (!window || (SDL_GetMouseFocus() != window && SDL_GetKeyboardFocus() != window))
	{
		SDLdoUngrabMouse();
		firstmove = true;
		return;
	}
	if (!I_MouseCaptureAllowed() && firstmove)
	{
		SDLdoUngrabMouse();
		firstmove = true;
		return;
	}
	if (SDL_GetRelativeMouseMode())
	{
		if (window_has_both_focuses())
		{
			// Added rather than assigned, since one poll can bring several motion events.
			mousemovex += evt.xrel;
			mousemovey -= evt.yrel; // upward motion counts positive
			SDL_SetWindowGrab(window, SDL_TRUE);
		}
		firstmove = true;
		return;
	}
	// Else the pointer moved outside relative mode: the event caused by a
	// recentring is ignored, any other motion takes the mouse back.
	if (!(evt.x == realwidth / 2 && evt.y == realheight / 2) && window_has_both_focuses())
		SDLdoGrabMouse();
	firstmove = true;
}

static void Impl_HandleMouseButtonEvent(const SDL_MouseButtonEvent &evt, bool down)
{
	// Indexed by SDL's button number minus 1. SDL counts left, middle, right, while the key codes
	// put right before middle: a right click, button 3, reads index 2 and gives KEY_MOUSE1 + 1.
	static const int32_t buttons[] = {KEY_MOUSE1, KEY_MOUSE1 + 2, KEY_MOUSE1 + 1, KEY_MOUSE1 + 3, KEY_MOUSE1 + 4};
	if (!window || SDL_GetMouseFocus() != window || !I_MouseCaptureAllowed() || !mouse_in_use())
		return;
	int32_t key = evt.button >= 1 && evt.button <= 5 ? buttons[evt.button - 1] : 0;
	post(down ? ev_keydown : ev_keyup, key);
}

// A wheel turn has no release event, so only a key-down is posted, and I_GetEvent clears the two
// wheel keys after the poll.
static void Impl_HandleMouseWheelEvent(const SDL_MouseWheelEvent &evt)
{
	if (evt.y > 0)
		post(ev_keydown, KEY_MOUSEWHEELUP);
	else if (evt.y < 0)
		post(ev_keydown, KEY_MOUSEWHEELDOWN);
	else
		post(ev_keyup, 0);
}

static void Impl_HandleControllerAxisEvent(const SDL_ControllerAxisEvent &evt)
{
	if (evt.axis > SDL_CONTROLLER_AXIS_MAX)
		return;
	const uint8_t slot = static_cast<uint8_t>(evt.which & 0xFF);
	const int32_t value = I_AxisEventValue(evt.value, axis_is_digital(slot), axis_scale(slot));
	// SDL numbers the axes in pairs, the even one first. Axis 3 becomes pair 1 with its value in
	// data3, and data2 holds INT32_MAX, which no axis value can reach, in place of the axis that
	// did not move.
	const bool first = (evt.axis & 1) == 0;
	post(ev_gamepad_axis, evt.axis / 2, first ? value : INT32_MAX, first ? INT32_MAX : value, evt.which + 1);
}

static void Impl_HandleControllerButtonEvent(const SDL_ControllerButtonEvent &evt, bool down)
{
	// Keeps the sum below inside the run of key codes that starts at KEY_JOY1.
	if (evt.button >= NUM_GAMEPAD_BUTTONS)
		return;
	post(down ? ev_keydown : ev_keyup, KEY_JOY1 + evt.button, 0, 0, evt.which + 1);
}

static void Impl_HandleControllerAdded(const SDL_ControllerDeviceEvent &evt)
{
	// In an added event, which is a device index, but in removal, axis and button events it is an
	// instance id. The pad is opened first to learn that id, and one that fails to open is never
	// announced.
	SDL_GameController *controller = SDL_GameControllerOpen(evt.which);
	if (!controller)
		return;
	SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
	post(ev_gamepad_device_added, 0, 0, 0, id + 1);
}

// The handle opened when the pad was plugged in is closed with it, or every
// unplugging would keep one.
static void Impl_HandleControllerRemoved(const SDL_ControllerDeviceEvent &evt)
{
	post(ev_gamepad_device_removed, 0, 0, 0, evt.which + 1);
	// SDL finds only opened controllers by instance id, so a pad that never opened is skipped
	// here.
	if (SDL_GameController *controller = SDL_GameControllerFromInstanceID(evt.which))
		SDL_GameControllerClose(controller);
}

// Events the debug interface gets when its next frame starts. Its frame stays
// open while the game polls, and a frame must end with the modifiers it began
// with: a Shift pressed inside it would break the interface's own check.
static std::vector<SDL_Event> debug_interface_input;
// Far more than a frame's events; a frame that never ends cannot grow it further.
constexpr size_t kDebugInterfaceInputMax = 256;

// Reads the context without a test, so callers must first make sure that one exists.
static bool debug_interface_frame_open()
{
	return ImGui::GetCurrentContext()->WithinFrameScope;
}

// True when the debug interface takes the event away from the game.
static bool debug_interface_takes(const SDL_Event &evt)
{
	// The context is tested first because GetIO needs one. A null backend pointer means that the
	// SDL backend, which would process the event, is not running.
	if (!ImGui::GetCurrentContext() || !ImGui::GetIO().BackendPlatformUserData)
		return false;
	if (!debug_interface_frame_open())
		ImGui_ImplSDL2_ProcessEvent(&evt);
	else if (debug_interface_input.size() < kDebugInterfaceInputMax)
		debug_interface_input.push_back(evt);
	// These flags are worked out when an interface frame starts, so they reflect that frame and
	// not the event just passed in.
	const ImGuiIO &io = ImGui::GetIO();
	return io.WantCaptureMouse || io.WantCaptureKeyboard;
}

// Belongs between two interface frames, before the next one starts, so that held input arrives in
// its original order ahead of that frame.
void I_FeedDebugInterface()
{
	if (ImGui::GetCurrentContext() && ImGui::GetIO().BackendPlatformUserData && !debug_interface_frame_open())
		for (const SDL_Event &evt : debug_interface_input)
			ImGui_ImplSDL2_ProcessEvent(&evt);
	// Runs whether or not the events were passed on, so none is replayed in a later frame.
	debug_interface_input.clear();
}

static uint8_t modifier_pair(SDL_Keymod mods, int left, int right)
{
	return static_cast<uint8_t>(((mods & left) ? 1 : 0) | ((mods & right) ? 2 : 0));
}

// Packs the state into one number: Shift in bits 0 and 1, Ctrl in 2 and 3, Alt in 4 and 5, then
// the two flags. Left Shift with right Ctrl gives 1 | 2 << 2 = 9 plus KEYMOD_KNOWN.
// I_SetKeyModifiers unpacks the same layout, so change both together.
static int32_t key_modifiers(SDL_Keymod mods)
{
	return modifier_pair(mods, KMOD_LSHIFT, KMOD_RSHIFT) | modifier_pair(mods, KMOD_LCTRL, KMOD_RCTRL) << 2 |
		modifier_pair(mods, KMOD_LALT, KMOD_RALT) << 4 | ((mods & KMOD_CAPS) ? KEYMOD_CAPS : 0) | KEYMOD_KNOWN;
}

static void handle_event(const SDL_Event &evt)
{
	switch (evt.type)
	{
	// There is no break, so this counts on I_Quit not returning; the event would otherwise be read
	// as a window event.
	case SDL_QUIT: input_hooks.window_closed(); I_Quit();
	case SDL_WINDOWEVENT: Impl_HandleWindowEvent(evt.window); break;
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		// The modifiers come from the event itself, as they were when the key moved, not from
		// SDL's state at the end of the poll.
		if (int32_t key = Impl_SDL_Scancode_To_Keycode(evt.key.keysym.scancode))
			post(evt.type == SDL_KEYDOWN ? ev_keydown : ev_keyup, key, evt.key.repeat,
				key_modifiers(static_cast<SDL_Keymod>(evt.key.keysym.mod)));
		break;
	case SDL_MOUSEMOTION: Impl_HandleMouseMotionEvent(evt.motion); break;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP: Impl_HandleMouseButtonEvent(evt.button, evt.type == SDL_MOUSEBUTTONDOWN); break;
	case SDL_MOUSEWHEEL: Impl_HandleMouseWheelEvent(evt.wheel); break;
	case SDL_CONTROLLERAXISMOTION: Impl_HandleControllerAxisEvent(evt.caxis); break;
	case SDL_CONTROLLERBUTTONDOWN:
	case SDL_CONTROLLERBUTTONUP:
		Impl_HandleControllerButtonEvent(evt.cbutton, evt.type == SDL_CONTROLLERBUTTONDOWN);
		break;
	case SDL_CONTROLLERDEVICEADDED: Impl_HandleControllerAdded(evt.cdevice); break;
	case SDL_CONTROLLERDEVICEREMOVED: Impl_HandleControllerRemoved(evt.cdevice); break;
	default: break;
	}
}

// Multiplies motion by window size over mode size, in floating point so that a ratio below 1 is
// not cut to 0. An amount of 5 with 960 over 640 is 7.5 and rounds to 8; -5 gives -8. modesize
// must not be 0.
static int32_t scaled_motion(int32_t amount, int32_t windowsize, int32_t modesize)
{
	const float ratio = static_cast<float>(windowsize) / static_cast<float>(modesize);
	return static_cast<int32_t>(std::lround(static_cast<float>(amount) * ratio));
}

void I_GetEvent()
{
	if (!graphics_started)
		return;
	mousemovex = mousemovey = 0;
	SDL_Event evt;
	while (SDL_PollEvent(&evt))
	{
		if (debug_interface_takes(evt))
			continue;
		handle_event(evt);
	}
	// Motions that cancel out within one poll post nothing.
	if (mousemovex || mousemovey)
	{
		// Without a window the sizes stay equal to the mode's, and the ratio is 1.
		int w = realwidth, h = realheight;
		if (window)
			SDL_GetWindowSize(window, &w, &h);
		post(ev_mouse, 0, scaled_motion(mousemovex, w, realwidth), scaled_motion(mousemovey, h, realheight));
	}
	if (int32_t *keydown = input_hooks.game_keys())
		keydown[KEY_MOUSEWHEELUP] = keydown[KEY_MOUSEWHEELDOWN] = 0;
}

void I_OsPolling()
{
	// A quit signal is answered wherever the game waits and polls, not only in the main loop.
	I_HandleQuitRequest();
	if (consolevent)
		I_GetConsoleEvents();
	// SDL_WasInit returns the subset that is running, so the comparison demands both systems. The
	// update comes before the poll so that fresh pad input is read in the same call.
	if (SDL_WasInit(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == (SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER))
		SDL_GameControllerUpdate();
	I_GetEvent();
	// Read after the queue is drained, because polling is what brings SDL's modifier state up to
	// date.
	const SDL_Keymod mods = SDL_GetModState();
	shiftdown = modifier_pair(mods, KMOD_LSHIFT, KMOD_RSHIFT);
	ctrldown = modifier_pair(mods, KMOD_LCTRL, KMOD_RCTRL);
	altdown = modifier_pair(mods, KMOD_LALT, KMOD_RALT);
	capslock = (mods & KMOD_CAPS) ? 1 : 0;
}

void I_SetKeyModifiers(int32_t mods)
{
	// Without this mark, a zero could not be told from an event that carries no modifier state,
	// and would clear held keys.
	if (!(mods & KEYMOD_KNOWN))
		return;
	shiftdown = static_cast<uint8_t>(mods & 3);
	ctrldown = static_cast<uint8_t>(mods >> 2 & 3);
	altdown = static_cast<uint8_t>(mods >> 4 & 3);
	capslock = (mods & KEYMOD_CAPS) ? 1 : 0;
}

// Resets variables only and makes no SDL call, so a mouse that SDL still holds would not be let
// go.
void I_ResetEvents()
{
	disable_mouse = 0;
	wrapmouseok = false;
	mousemovex = mousemovey = 0;
	window_x = window_y = 0;
	window_notinfocus = false;
	mousefocus = kbfocus = true;
	shiftdown = ctrldown = altdown = 0;
	capslock = 0;
	debug_interface_input.clear();
}
