// Gamepads: start-up of the controller support, mapping files and per-device services.
#pragma once

#include <cstddef>
#include <cstdint>

// The local players of a split-screen game.
constexpr int JOYPLAYERS = 4;

// Per-player stick handling, set by the "padscale" change handlers.
struct JoyType_t
{
	int32_t bDigital; // 1: sticks give only -1, 0 or 1
};

struct SDLJoyInfo_t
{
	int32_t scale; // axis values are rounded toward zero to a multiple of this
};

extern JoyType_t Joystick[JOYPLAYERS];
extern SDLJoyInfo_t JoyInfo[JOYPLAYERS];

// Change handlers of "padscale" to "padscale4": 0 makes the pad's axes digital,
// any other value is the step axis values are rounded to.
void I_JoyScale();
void I_JoyScale2();
void I_JoyScale3();
void I_JoyScale4();
// Every pad analog, its axes at the step of 1, as before the settings are read.
void I_ResetPadScales();

void I_StartupInput();
void I_ShutdownInput();
int I_NumJoys();
const char *I_GetJoyName(int32_t joyindex);

// Device ids: 0 is the keyboard and mouse, a gamepad is its joystick instance number + 1.
// Every service does nothing for a device that is not an open game controller.
void I_SetGamepadPlayerIndex(int32_t device_id, int32_t index);
void I_SetGamepadIndicatorColor(int32_t device_id, uint8_t red, uint8_t green, uint8_t blue);
void I_GetGamepadGuid(int32_t device_id, char *out, size_t out_len);
void I_GetGamepadName(int32_t device_id, char *out, size_t out_len);
void I_GamepadRumble(int32_t device_id, uint16_t low_strength, uint16_t high_strength);
void I_GamepadRumbleTriggers(int32_t device_id, uint16_t left_strength, uint16_t right_strength);
