/*
 * Checks the gamepad layer against a virtual SDL joystick instead of real hardware. The device's
 * callbacks store the latest request in the shared calls record, and the tests compare that record
 * with what they asked the I_ functions to send. The Gamepads fixture points the data and home
 * paths at temporary folders, so mapping files written there are the ones startup reads. A test
 * starts input, attaches a pad, opens it and then uses the device id that Open returns. The last
 * test needs no device and checks how the axis scale settings reach the joystick tables.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "support/test_world.h"
#include "console/cvar_table.h"
#include "game/d_main.h"
#include "sdl/i_joy.h"
#include "scoped_state.h"
#include "console/settings_test_util.h"
#include "test_args.h"
#include "temp_dir.hpp"

namespace unity_sdl_i_gamepad_test
{

namespace
{

// What the virtual device was asked to do.
struct DeviceCalls
{
	// A field stays empty until its callback runs, which keeps "never asked" apart from "asked for
	// zero": stopping a rumble records {0, 0}, not nothing.
	std::optional<std::pair<Uint16, Uint16>> rumble, triggers;
	std::optional<uint32_t> led;
	std::optional<int> player_index;
};
// Global because the callbacks are plain functions and ignore their user data pointer. SetUp and
// Open both clear it.
DeviceCalls calls;

int Rumble(void *, Uint16 low, Uint16 high)
{
	calls.rumble = {low, high};
	// SDL takes zero as success from these callbacks.
	return 0;
}

int RumbleTriggers(void *, Uint16 left, Uint16 right)
{
	calls.triggers = {left, right};
	return 0;
}

int SetLED(void *, Uint8 red, Uint8 green, Uint8 blue)
{
	// The Uint8 values widen to int before the shift, so no bits are lost: 0x12, 0x34, 0xff become
	// 0x1234ff.
	calls.led = red << 16 | green << 8 | blue;
	return 0;
}

void SetPlayerIndex(void *, int index)
{
	calls.player_index = index;
}

class Gamepads : public TestWorld
{
protected:
	ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
	TempDir data, home;
	// Whole-array copies of the two global paths. SetUp and TearDown copy 256 bytes each way, so
	// the globals must be at least that long.
	char saved_path[256], saved_home[256];
	SDL_GameController *controller = nullptr;
	int device_index = -1;

	void SetUp() override
	{
		std::memcpy(saved_path, yrvopath, sizeof saved_path);
		std::memcpy(saved_home, yrvohome, sizeof saved_home);
		std::strcpy(yrvopath, data.path().string().c_str());
		std::strcpy(yrvohome, home.path().string().c_str());
		calls = {};
	}

	// The order matters: the pad is closed before its device is detached, and both happen while
	// SDL's joystick system still runs. A test that closes or detaches by itself must reset
	// controller to null and device_index to -1, or this would do it a second time.
	void TearDown() override
	{
		if (controller)
			SDL_GameControllerClose(controller);
		if (device_index >= 0)
			SDL_JoystickDetachVirtual(device_index);
		::testing::internal::CaptureStderr();
		I_ShutdownInput();
		::testing::internal::GetCapturedStderr();
		std::memcpy(yrvopath, saved_path, sizeof saved_path);
		std::memcpy(yrvohome, saved_home, sizeof saved_home);
		TestWorld::TearDown();
	}

	// Attaches a virtual pad with 6 axes and 15 buttons; returns its GUID text.
	std::string Attach(const char *name)
	{
		// Zeroed first, so the callbacks not set below stay null.
		SDL_VirtualJoystickDesc desc{};
		desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
		desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
		desc.naxes = 6;
		desc.nbuttons = 15;
		desc.name = name;
		desc.vendor_id = 0x1209; // a USB-style identity, which mapping files can name
		desc.product_id = 0x7175;
		desc.Rumble = Rumble;
		desc.RumbleTriggers = RumbleTriggers;
		desc.SetLED = SetLED;
		desc.SetPlayerIndex = SetPlayerIndex;
		// This is a position in SDL's current device list, not the lasting instance id that Open
		// works from.
		device_index = SDL_JoystickAttachVirtualEx(&desc);
		// EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
		// void.
		EXPECT_GE(device_index, 0) << SDL_GetError();
		// 32 hex digits and the terminator.
		char guid[33];
		SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device_index), guid, sizeof guid);
		return guid;
	}

	// Opens the attached pad as the event layer does; returns its device id.
	int32_t Open()
	{
		controller = SDL_GameControllerOpen(device_index);
		EXPECT_NE(controller, nullptr) << SDL_GetError();
		// Drops anything sent to the pad while it was being opened, so a test sees only the
		// requests made after this point.
		calls = {};
		// Device ids are the instance id plus one: instance 0 is device 1, which leaves 0 free to
		// mean no pad. A failed open gives instance -1 and so also ends up as 0.
		return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) + 1;
	}

	static void WriteMapping(const TempDir &folder, const char *file, const std::string &line)
	{
		// The temporary stream closes at the end of the statement, so the file is complete before
		// input startup reads it. An existing file of that name is replaced.
		std::ofstream(folder.path() / file) << "# test mappings\n" << line << "\n";
	}
};

TEST_F(Gamepads, StartupAndShutdownReport)
{
	::testing::internal::CaptureStderr();
	I_StartupInput();
	const std::string started = ::testing::internal::GetCapturedStderr();
	EXPECT_NE(started.find("I_StartupInput()...\n"), std::string::npos) << started;
	EXPECT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER));

	::testing::internal::CaptureStderr();
	I_ShutdownInput();
	const std::string stopped = ::testing::internal::GetCapturedStderr();
	const char *lines[] = {
		"Shutting down gamecontroller system\n",
		"I_Joystick: SDL's Game Controller system has been shutdown\n",
		"Shutting down joy system\n",
		"I_Joystick: SDL's Joystick system has been shutdown\n",
	};
	// Each search starts behind the previous match, so the lines must come in this order, though
	// other text may stand between them.
	size_t at = 0;
	for (const char *line : lines)
	{
		const size_t found = stopped.find(line, at);
		ASSERT_NE(found, std::string::npos) << line << " in " << stopped;
		at = found + std::strlen(line);
	}
	// SDL_WasInit returns those of the given systems that are running, so false means that both
	// have stopped.
	EXPECT_FALSE(SDL_WasInit(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK));
	EXPECT_EQ(I_NumJoys(), 0);
}

TEST_F(Gamepads, NoJoyStartsNothingAndReadsNoMappings)
{
	const char *guid = "03000000f00d0000beef000000000000";
	// The platform field must name the system the test runs on, because SDL passes over mappings
	// for other platforms when it loads a file.
	WriteMapping(data, "gamecontrollerdb.txt", fmt::format("{},Unread Pad,a:b0,platform:Linux,", guid));
	ScopedArgs args({"quelvarine", "-nojoy"});

	I_StartupInput();
	EXPECT_FALSE(SDL_WasInit(SDL_INIT_GAMECONTROLLER));
	char *mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
	EXPECT_EQ(mapping, nullptr) << mapping;
	// The string belongs to the caller. SDL_free accepts null, the expected case here.
	SDL_free(mapping);

	::testing::internal::CaptureStderr();
	I_ShutdownInput();
	EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(Gamepads, UserMappingReplacesTheShippedOne)
{
	const char *guid = "03000000c0de00001234000000000000";
	// Two pads in the shipped file and one in the user file: the user's line must replace the
	// entry with the same GUID and leave the other alone.
	WriteMapping(data, "gamecontrollerdb.txt",
		fmt::format("{},Shipped Mapping,a:b0,platform:Linux,\n"
					"03000000c0de00005678000000000000,Other Pad,a:b1,platform:Linux,",
			guid));
	WriteMapping(home, "gamecontrollerdb_user.txt", fmt::format("{},User Mapping,a:b3,platform:Linux,", guid));

	I_StartupInput();
	ASSERT_TRUE(SDL_WasInit(SDL_INIT_GAMECONTROLLER));
	const auto MappingOf = [](const char *text) {
		char *mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(text));
		// Copied before the SDL string is freed. A missing mapping becomes an empty string, since
		// a std::string can't be built from null.
		const std::string result = mapping ? mapping : "";
		SDL_free(mapping);
		return result;
	};
	EXPECT_EQ(MappingOf(guid), fmt::format("{},User Mapping,a:b3,platform:Linux,", guid));
	EXPECT_EQ(MappingOf("03000000c0de00005678000000000000"),
		"03000000c0de00005678000000000000,Other Pad,a:b1,platform:Linux,");
}

TEST_F(Gamepads, HintParametersAreApplied)
{
	ScopedArgs args({"quelvarine", "-noxinput", "-nohidapi"});
	I_StartupInput();
	EXPECT_STREQ(SDL_GetHint("SDL_XINPUT_ENABLED"), "0");
	EXPECT_STREQ(SDL_GetHint("SDL_JOYSTICK_HIDAPI"), "0");
	// Hints belong to the whole process, so they are reset to keep them from reaching later tests.
	SDL_ResetHint("SDL_XINPUT_ENABLED");
	SDL_ResetHint("SDL_JOYSTICK_HIDAPI");
}

TEST_F(Gamepads, MappingFilesDecideButtonsAndAxes)
{
	struct Case
	{
		const char *pad;
		bool shipped, user;
		const char *name;
		SDL_GameControllerButton pressed; // what the pad's first button becomes
		SDL_GameControllerAxis first_axis;
	};
	// In the last case both files bind button 0 and axis 0. The user's file wins, so the press
	// arrives as B and not X, and the axis as RIGHTX and not LEFTY.
	const Case cases[] = {
		{"Plain Pad", false, false, "Plain Pad", SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_AXIS_LEFTX},
		{"Shipped Pad", true, false, "Shipped Mapping", SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_AXIS_LEFTY},
		{"User Pad", false, true, "User Mapping", SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_AXIS_RIGHTX},
		{"Both Pad", true, true, "User Mapping", SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_AXIS_RIGHTX},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.pad);
		I_StartupInput();
		const std::string guid = Attach(c.pad);
		const int32_t device = Open();
		// The folders last for the whole test, so the previous case's files would otherwise still
		// count. Removing a file that doesn't exist is no error.
		std::filesystem::remove(data.path() / "gamecontrollerdb.txt");
		std::filesystem::remove(home.path() / "gamecontrollerdb_user.txt");
		if (c.shipped)
			WriteMapping(data, "gamecontrollerdb.txt", guid + ",Shipped Mapping,x:b0,a:b1,lefty:a0,platform:Linux,");
		if (c.user)
			WriteMapping(home, "gamecontrollerdb_user.txt", guid + ",User Mapping,b:b0,y:b1,rightx:a0,platform:Linux,");
		// Already running: the mappings are read again and apply to the open pad.
		I_StartupInput();

		SDL_Joystick *joystick = SDL_GameControllerGetJoystick(controller);
		SDL_JoystickSetVirtualButton(joystick, 0, SDL_PRESSED);
		SDL_JoystickSetVirtualAxis(joystick, 0, -12000);
		// Values set on a virtual joystick become visible only at the next update.
		SDL_GameControllerUpdate();

		char name[64];
		I_GetGamepadName(device, name, sizeof name);
		EXPECT_STREQ(name, c.name);
		for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; button++)
		{
			const auto b = static_cast<SDL_GameControllerButton>(button);
			// Walks every button, so a press that also arrived under its old binding would show.
			EXPECT_EQ(SDL_GameControllerGetButton(controller, b), b == c.pressed) << button;
		}
		EXPECT_EQ(SDL_GameControllerGetAxis(controller, c.first_axis), -12000);

		// Each case gets a fresh start by running the fixture's steps by hand. TearDown leaves the
		// two fields as they were, so they are cleared here before the framework's own TearDown
		// runs.
		TearDown();
		controller = nullptr;
		device_index = -1;
		SetUp();
	}
}

TEST_F(Gamepads, AddedPadServesItsDeviceIdUntilRemoved)
{
	I_StartupInput();
	Attach("Quelvarine Test Pad");
	SDL_PumpEvents();
	SDL_Event event;
	// Takes out only this kind of event. For an added pad, which holds the device index.
	ASSERT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEADDED), 1);
	EXPECT_EQ(event.cdevice.which, device_index);
	const int32_t device = Open();
	EXPECT_EQ(I_NumJoys(), 1);
	EXPECT_STREQ(I_GetJoyName(device), "Quelvarine Test Pad");

	char name[64];
	// A size of 8 leaves room for seven letters and the terminator, so the name is cut.
	I_GetGamepadName(device, name, 8);
	EXPECT_STREQ(name, "Quelvar");

	char guid[64];
	char expected[33];
	SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(SDL_GameControllerGetJoystick(controller)), expected,
		sizeof expected);
	// One byte too few for the terminator: a GUID is given whole or not at all, unlike a name.
	I_GetGamepadGuid(device, guid, 32);
	EXPECT_STREQ(guid, "");
	I_GetGamepadGuid(device, guid, 33);
	EXPECT_STREQ(guid, expected);
	EXPECT_EQ(std::strlen(guid), 32u);

	I_GamepadRumble(device, 1000, 65535);
	EXPECT_EQ(calls.rumble, std::make_pair(Uint16{1000}, Uint16{65535}));
	I_GamepadRumble(device, 0, 0);
	EXPECT_EQ(calls.rumble, std::make_pair(Uint16{0}, Uint16{0}));
	I_GamepadRumbleTriggers(device, 7, 9);
	EXPECT_EQ(calls.triggers, std::make_pair(Uint16{7}, Uint16{9}));
	I_SetGamepadIndicatorColor(device, 0x12, 0x34, 0xff);
	EXPECT_EQ(calls.led, 0x1234ffu);
	I_SetGamepadPlayerIndex(device, 2);
	EXPECT_EQ(calls.player_index, 2);

	SDL_JoystickDetachVirtual(device_index);
	device_index = -1;
	SDL_PumpEvents();
	ASSERT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_CONTROLLERDEVICEREMOVED, SDL_CONTROLLERDEVICEREMOVED), 1);
	SDL_GameControllerClose(controller);
	controller = nullptr;
	calls = {};

	I_GamepadRumble(device, 1, 1);
	I_SetGamepadIndicatorColor(device, 1, 1, 1);
	EXPECT_FALSE(calls.rumble || calls.led);
	// Old contents show whether a lookup that fails still clears the buffer.
	std::strcpy(name, "stale");
	I_GetGamepadName(device, name, sizeof name);
	EXPECT_STREQ(name, "");
	EXPECT_STREQ(I_GetJoyName(device), "");
}

TEST_F(Gamepads, UnknownDevicesAreIgnored)
{
	I_StartupInput();
	Attach("Lonely Pad");
	Open();
	// 0 lies just below the first possible id. The open pad stays attached, so a request sent to
	// it by mistake would be recorded.
	for (const int32_t device : {0, -1, 999})
	{
		SCOPED_TRACE(device);
		I_GamepadRumble(device, 100, 100);
		I_GamepadRumbleTriggers(device, 100, 100);
		I_SetGamepadIndicatorColor(device, 1, 2, 3);
		I_SetGamepadPlayerIndex(device, 1);
		EXPECT_FALSE(calls.rumble || calls.triggers || calls.led || calls.player_index);
		char text[40] = "stale";
		I_GetGamepadName(device, text, sizeof text);
		EXPECT_STREQ(text, "");
		std::strcpy(text, "stale");
		I_GetGamepadGuid(device, text, sizeof text);
		EXPECT_STREQ(text, "");
		EXPECT_STREQ(I_GetJoyName(device), "");
	}
}

// The "padscale" variables drive each pad's digital flag and axis step.
TEST(PadScale, SettingsSetDigitalFlagAndAxisScale)
{
	DeclaredLists();
	struct Case
	{
		const char *settings[4];
		int32_t digital[4];
		int32_t scale[4];
	};
	// "0" sets the digital flag and leaves a scale of 1; other values clear the flag and become
	// the scale. In the last row "0", "3", "1", "0" give flags 1, 0, 0, 1 and scales 1, 3, 1, 1.
	const Case cases[] = {
		{{"1", "1", "1", "1"}, {0, 0, 0, 0}, {1, 1, 1, 1}},
		{{"1", "1", "0", "1"}, {0, 0, 1, 0}, {1, 1, 1, 1}},
		{{"1", "5", "4", "2"}, {0, 0, 0, 0}, {1, 5, 4, 2}},
		{{"0", "3", "1", "0"}, {1, 0, 0, 1}, {1, 3, 1, 1}},
	};
	for (const Case &c : cases)
	{
		// All four are set before the checks begin, so a setting that changed another player's
		// entry would be noticed.
		for (int player = 0; player < 4; player++)
			CV_Set(&cv_joyscale[player], c.settings[player]);
		for (int player = 0; player < 4; player++)
		{
			SCOPED_TRACE(player);
			EXPECT_EQ(Joystick[player].bDigital, c.digital[player]);
			EXPECT_EQ(JoyInfo[player].scale, c.scale[player]);
		}
	}
	// The variables outlive the test, so they are left at one known value.
	for (consvar_t &setting : cv_joyscale)
		CV_Set(&setting, "1");
}

} // namespace

} // namespace unity_sdl_i_gamepad_test
