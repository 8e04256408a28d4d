/*
 * Keeps the axis settings of the four local players, starts and stops SDL's controller support,
 * and passes names, lights and rumble between the game and single pads. The scale handlers write
 * Joystick and JoyInfo, which the axis event code reads for each motion. The per-device calls
 * share one lookup from device id to open controller and do nothing when it finds none. Nothing
 * here opens a pad: that happens when its added event is handled, so these calls take effect only
 * after it.
 */
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/host_hooks.h"
#include "sdl/i_joy.h"
#include "sdl/i_system.h"
#include "console/m_argv.h"

JoyType_t Joystick[JOYPLAYERS];
SDLJoyInfo_t JoyInfo[JOYPLAYERS] = {{1}, {1}, {1}, {1}};

// A setting of 0 selects digital and leaves the step at 1; a setting of 8 selects analog with a
// step of 8.
static void JoyScaleFor(int player)
{
	const int32_t value = cv_joyscale[player].value;
	Joystick[player].bDigital = value == 0;
	JoyInfo[player].scale = value ? value : 1;
}

void I_ResetPadScales()
{
	for (int player = 0; player < JOYPLAYERS; player++)
	{
		Joystick[player] = {};
		JoyInfo[player] = {1};
	}
}

void I_JoyScale()
{
	JoyScaleFor(0);
}

void I_JoyScale2()
{
	JoyScaleFor(1);
}

void I_JoyScale3()
{
	JoyScaleFor(2);
}

void I_JoyScale4()
{
	JoyScaleFor(3);
}

static void AddMappingFile(const char *folder, const char *name)
{
	char path[1024];
	// snprintf returns the length it needed, so a result of 1024 or more means a cut path, which
	// is skipped rather than opened.
	if (std::snprintf(path, sizeof path, "%s/%s", folder, name) >= static_cast<int>(sizeof path))
		return;
	// The final 1 makes SDL close the stream after reading.
	SDL_GameControllerAddMappingsFromRW(SDL_RWFromFile(path, "rb"), 1);
}

void I_StartupInput()
{
	if (M_CheckParm("-nojoy"))
		return;

	// The user's mappings come last so that they replace the shipped ones.
	AddMappingFile(host_hooks.data_folder(), "gamecontrollerdb.txt");
	AddMappingFile(host_hooks.home(), "gamecontrollerdb_user.txt");

	// A repeated call reloads the mappings but does not start the system twice, which would raise
	// SDL's count of users and need a second stop.
	if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
		return;

	// Both hints must be set before the subsystem starts, because SDL picks its pad drivers then.
	// Override priority beats environment variables of the same name.
	if (M_CheckParm("-noxinput"))
		SDL_SetHintWithPriority("SDL_XINPUT_ENABLED", "0", SDL_HINT_OVERRIDE);
	if (M_CheckParm("-nohidapi"))
		SDL_SetHintWithPriority("SDL_JOYSTICK_HIDAPI", "0", SDL_HINT_OVERRIDE);

	CONS_Printf("I_StartupInput()...\n");
	if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
		CONS_Printf("Couldn't initialize game controllers: %s\n", SDL_GetError());
}

void I_ShutdownInput()
{
	// Stopping the controller system may stop the joystick system it started.
	const bool joysticks_running = SDL_WasInit(SDL_INIT_JOYSTICK);
	if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
	{
		CONS_Printf("Shutting down gamecontroller system\n");
		SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
		I_OutputMsg("I_Joystick: SDL's Game Controller system has been shutdown\n");
	}
	if (joysticks_running)
	{
		CONS_Printf("Shutting down joy system\n");
		SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
		I_OutputMsg("I_Joystick: SDL's Joystick system has been shutdown\n");
	}
}

int I_NumJoys()
{
	if (!SDL_WasInit(SDL_INIT_JOYSTICK))
		return 0;
	// Counts every joystick SDL sees, including those without a controller mapping.
	return SDL_NumJoysticks();
}

// Returns a static buffer that the next call overwrites. It is empty when the joystick is unknown
// or not open.
const char *I_GetJoyName(int32_t joyindex)
{
	static char joyname[256];
	joyname[0] = '\0';
	if (!SDL_WasInit(SDL_INIT_JOYSTICK))
		return joyname;
	SDL_Joystick *joystick = SDL_JoystickFromInstanceID(joyindex - 1);
	const char *name = joystick ? SDL_JoystickName(joystick) : nullptr;
	if (name)
	{
		std::strncpy(joyname, name, 254);
		// strncpy adds no terminator when the name fills the 254 bytes.
		joyname[254] = '\0';
	}
	return joyname;
}

// Undoes the + 1 of the posted device ids: device 3 is SDL instance 2. Device 0 and negative ids
// give null, as does a pad that has been closed.
static SDL_GameController *ControllerOf(int32_t device_id)
{
	if (device_id <= 0 || !SDL_WasInit(SDL_INIT_GAMECONTROLLER))
		return nullptr;
	return SDL_GameControllerFromInstanceID(device_id - 1);
}

void I_SetGamepadPlayerIndex(int32_t device_id, int32_t index)
{
	if (SDL_GameController *controller = ControllerOf(device_id))
		SDL_GameControllerSetPlayerIndex(controller, index);
}

void I_SetGamepadIndicatorColor(int32_t device_id, uint8_t red, uint8_t green, uint8_t blue)
{
	if (SDL_GameController *controller = ControllerOf(device_id))
		SDL_GameControllerSetLED(controller, red, green, blue);
}

void I_GetGamepadGuid(int32_t device_id, char *out, size_t out_len)
{
	if (!out || out_len == 0)
		return;
	out[0] = '\0';
	SDL_GameController *controller = ControllerOf(device_id);
	SDL_Joystick *joystick = controller ? SDL_GameControllerGetJoystick(controller) : nullptr;
	// The GUID is 32 hexadecimal digits; a buffer without room for all of them gets nothing.
	if (!joystick || out_len <= 32)
		return;
	// The cap at 64 leaves ample room for the digits and keeps a huge out_len from overflowing the
	// int.
	SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), out, static_cast<int>(out_len > 64 ? 64 : out_len));
}

void I_GetGamepadName(int32_t device_id, char *out, size_t out_len)
{
	if (!out || out_len == 0)
		return;
	out[0] = '\0';
	SDL_GameController *controller = ControllerOf(device_id);
	const char *name = controller ? SDL_GameControllerName(controller) : nullptr;
	// Cuts a long name to fit and still terminates it.
	if (name)
		SDL_strlcpy(out, name, out_len);
}

void I_GamepadRumble(int32_t device_id, uint16_t low_strength, uint16_t high_strength)
{
	// Each call replaces the rumble before it, and two zero strengths stop it.
	if (SDL_GameController *controller = ControllerOf(device_id))
		SDL_GameControllerRumble(controller, low_strength, high_strength, 0);
}

void I_GamepadRumbleTriggers(int32_t device_id, uint16_t left_strength, uint16_t right_strength)
{
	if (SDL_GameController *controller = ControllerOf(device_id))
		SDL_GameControllerRumbleTriggers(controller, left_strength, right_strength, 0);
}
