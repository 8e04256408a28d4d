// Translation of SDL events into input events, on SDL's dummy video driver with
// events pushed into SDL's queue.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "game/d_event.h"
#include "game/g_input.h"
#include "playsim/p_user.h"
#include "sdl/i_joy.h"
#include "sdl/i_video.h"
#include "core/keys.h"
#include "console/con_display.h"
#include "console/con_input.h"
#include "console/m_argv.h"
#include "sdl/video_test_util.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_sdl_event_translation_test
{

namespace
{

// Each test pushes hand-made SDL events and compares the input events that Collect returns.
// Because SetUp empties the queue first, a test can rely on exact counts and positions.
class EventTranslation : public VideoTest
{
protected:
	void SetUp() override
	{
		// SDL reads this variable when its video part starts, so it has to be set before
		// StartGraphics.
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		StartGraphics({});
		// While this flag is false no SDL event is read, and every later check would fail for the
		// wrong reason.
		ASSERT_TRUE(graphics_started);
		// Drops whatever start-up itself queued, so that posted[0] in a test is the test's own
		// first event.
		Collect();
	}

	// SDL_PushEvent copies the event and returns 1 when it was queued, 0 when a filter dropped it
	// and a negative number on failure. A failed assertion here leaves Push but not the calling
	// test.
	static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }

	// Fills in the scancode and leaves the key symbol and modifiers zero, so a right translation
	// can come from the scancode alone.
	static SDL_Event Key(uint32_t type, SDL_Scancode code, uint8_t repeat = 0)
	{
		SDL_Event event{};
		event.type = type;
		event.key.keysym.scancode = code;
		event.key.repeat = repeat;
		return event;
	}
};

// For keys, data1 is the key, data2 the repeat flag and data3 the modifiers. The device is 0 for
// keyboard and wheel, and the SDL instance number plus one for pads.
void ExpectEvent(const inputevent_t &e, int32_t type, int32_t data1, int32_t data2, int32_t data3, int32_t device)
{
	EXPECT_EQ(e.type, type);
	EXPECT_EQ(e.data1, data1);
	EXPECT_EQ(e.data2, data2);
	EXPECT_EQ(e.data3, data3);
	EXPECT_EQ(e.device, device);
}

// The numbers are SDL_Scancode values. Several may share one key: 40 and 88 both give KEY_ENTER,
// 49 and 100 both give a backslash. A key of 0 in the table means that no event is expected.
TEST_F(EventTranslation, KeyboardScancodes)
{
	struct Case
	{
		int scancode;
		int32_t key;
	};
	// clang-format off
	const Case cases[] = {
		{4, 'a'}, {29, 'z'}, {30, '1'}, {38, '9'}, {39, '0'}, {40, KEY_ENTER}, {88, KEY_ENTER},
		{41, KEY_ESCAPE}, {42, KEY_BACKSPACE}, {43, KEY_TAB}, {44, KEY_SPACE}, {45, '-'}, {46, '='},
		{47, '['}, {48, ']'}, {49, '\\'}, {100, '\\'}, {50, '#'}, {51, ';'}, {52, '\''},
		{53, KEY_CONSOLE}, {54, ','}, {55, '.'}, {56, '/'}, {57, KEY_CAPSLOCK}, {58, KEY_F1},
		{67, KEY_F10}, {68, KEY_F11}, {69, KEY_F12}, {71, KEY_SCROLLLOCK}, {72, KEY_PAUSE},
		{73, KEY_INS}, {74, KEY_HOME}, {75, KEY_PGUP}, {76, KEY_DEL}, {77, KEY_END}, {78, KEY_PGDN},
		{79, KEY_RIGHTARROW}, {80, KEY_LEFTARROW}, {81, KEY_DOWNARROW}, {82, KEY_UPARROW},
		{83, KEY_NUMLOCK}, {84, KEY_KPADSLASH}, {85, '*'}, {86, KEY_MINUSPAD}, {87, KEY_PLUSPAD},
		{89, KEY_KEYPAD1}, {91, KEY_KEYPAD3}, {92, KEY_KEYPAD4}, {94, KEY_KEYPAD6}, {95, KEY_KEYPAD7},
		{97, KEY_KEYPAD9}, {98, KEY_KEYPAD0}, {99, KEY_KPADDEL}, {224, KEY_LCTRL}, {225, KEY_LSHIFT},
		{226, KEY_LALT}, {227, KEY_LEFTWIN}, {228, KEY_RCTRL}, {229, KEY_RSHIFT}, {230, KEY_RALT},
		{231, KEY_RIGHTWIN},
		// No key code: nothing is posted.
		{0, 0}, {3, 0}, {70, 0}, {101, 0}, {223, 0}, {232, 0}, {283, 0},
	};
	// clang-format on
	for (const Case &c : cases)
	{
		// Press and release are queued together, so one Collect must return both, in that order.
		Push(Key(SDL_KEYDOWN, static_cast<SDL_Scancode>(c.scancode)));
		Push(Key(SDL_KEYUP, static_cast<SDL_Scancode>(c.scancode)));
		std::vector<inputevent_t> posted = Collect();
		if (!c.key)
		{
			EXPECT_TRUE(posted.empty()) << "scancode " << c.scancode;
			continue;
		}
		// Must stop the test on a wrong count, since the lines below index the vector.
		ASSERT_EQ(posted.size(), 2u) << "scancode " << c.scancode;
		// KEYMOD_KNOWN is expected even with no modifier held; it tells "no modifiers" apart from
		// an event that carries no modifier state, such as the wheel's 0.
		ExpectEvent(posted[0], ev_keydown, c.key, 0, KEYMOD_KNOWN, 0);
		ExpectEvent(posted[1], ev_keyup, c.key, 0, KEYMOD_KNOWN, 0);
	}
}

TEST_F(EventTranslation, KeyRepeatFlag)
{
	Push(Key(SDL_KEYDOWN, SDL_SCANCODE_W));
	Push(Key(SDL_KEYDOWN, SDL_SCANCODE_W, 1));
	Push(Key(SDL_KEYUP, SDL_SCANCODE_W));
	std::vector<inputevent_t> posted = Collect();
	ASSERT_EQ(posted.size(), 3u);
	ExpectEvent(posted[0], ev_keydown, 'w', 0, KEYMOD_KNOWN, 0);
	ExpectEvent(posted[1], ev_keydown, 'w', 1, KEYMOD_KNOWN, 0);
	ExpectEvent(posted[2], ev_keyup, 'w', 0, KEYMOD_KNOWN, 0);
}

// A slowed frame drains a quickly typed "_" whole: Shift down, the minus key
// down and up, Shift up. The console shifts the minus key as it was when
// it went down, not as the keys stand after the frame.
TEST_F(EventTranslation, AKeyTypedWithShiftKeepsItEvenWhenShiftIsLetGoInTheSameFrame)
{
	// Stores the modifiers in the event itself, as SDL does for a real key press.
	const auto withmods = [](uint32_t type, SDL_Scancode code, uint16_t mods) {
		SDL_Event event = Key(type, code);
		event.key.keysym.mod = mods;
		return event;
	};
	// Pushing an event does not change SDL's own modifier state, so that state stays empty through
	// the whole sequence and shiftdown ends as 0.
	Push(withmods(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
	Push(withmods(SDL_KEYDOWN, SDL_SCANCODE_MINUS, KMOD_LSHIFT));
	Push(withmods(SDL_KEYUP, SDL_SCANCODE_MINUS, KMOD_LSHIFT));
	Push(withmods(SDL_KEYUP, SDL_SCANCODE_LSHIFT, KMOD_NONE));
	// Mixes left and right modifiers to check that each side keeps its own flag. This fifth event
	// is not replayed to the console below, where it would add a letter to the line.
	Push(withmods(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_RSHIFT | KMOD_LCTRL | KMOD_RALT | KMOD_CAPS));
	I_OsPolling();
	EXPECT_EQ(shiftdown, 0) << "the keys as they stand after the frame";

	const std::vector<inputevent_t> posted = Collect();
	ASSERT_EQ(posted.size(), 5u);
	ExpectEvent(posted[1], ev_keydown, '-', 0, KEYMOD_LSHIFT | KEYMOD_KNOWN, 0);
	ExpectEvent(posted[3], ev_keyup, KEY_LSHIFT, 0, KEYMOD_KNOWN, 0);
	ExpectEvent(posted[4], ev_keydown, 'a', 0, KEYMOD_RSHIFT | KEYMOD_LCTRL | KEYMOD_RALT | KEYMOD_CAPS | KEYMOD_KNOWN,
		0);

	const yrvo::test::Scoped<bool> ready(consoleready, true);
	CON_InputClear();
	// Collect has taken the events out of the ring, so they are put back by hand: store at the
	// head, then advance it, wrapping at MAXEVENTS.
	for (const inputevent_t &event : {posted[0], posted[1], posted[2], posted[3]})
	{
		events[eventhead] = event;
		eventhead = (eventhead + 1) % MAXEVENTS;
	}
	D_ProcessEvents(false);
	// The minus key becomes "_" through the KEYMOD_LSHIFT in its own event, although shiftdown is
	// already 0.
	EXPECT_STREQ(inputlines[inputline], "_");
}

// The sign of y picks the key and its size does not matter: y = -3 gives one KEY_MOUSEWHEELDOWN
// press, not three.
TEST_F(EventTranslation, MouseWheel)
{
	for (auto [x, y] : {std::pair{0, 1}, std::pair{0, -3}, std::pair{2, 0}})
	{
		SDL_Event event{};
		event.type = SDL_MOUSEWHEEL;
		event.wheel.x = x;
		event.wheel.y = y;
		Push(event);
	}
	// Marks the wheel key as held beforehand. No release is ever posted for it, so polling has to
	// clear the mark itself or the key would stay down.
	G_GetDeviceGameKeyDownArray(0)[KEY_MOUSEWHEELUP] = 1;
	std::vector<inputevent_t> posted = Collect();
	ASSERT_EQ(posted.size(), 3u);
	ExpectEvent(posted[0], ev_keydown, KEY_MOUSEWHEELUP, 0, 0, 0);
	ExpectEvent(posted[1], ev_keydown, KEY_MOUSEWHEELDOWN, 0, 0, 0);
	ExpectEvent(posted[2], ev_keyup, 0, 0, 0, 0); // sideways scrolling only
	EXPECT_EQ(G_GetDeviceGameKeyDownArray(0)[KEY_MOUSEWHEELUP], 0) << "the wheel posts presses only";
}

TEST_F(EventTranslation, MouseButtonsNeedTheWindow)
{
	// No window exists on the dummy driver, so the mouse has no focus.
	SDL_Event event{};
	event.type = SDL_MOUSEBUTTONDOWN;
	event.button.button = SDL_BUTTON_LEFT;
	Push(event);
	EXPECT_TRUE(Collect().empty());
}

// Axes come in pairs: axis / 2 is the pair in data1, an even axis fills data2 and an odd one
// data3. INT32_MAX marks the half that did not move. Values shrink by 32, rounding towards zero:
// 16384 gives 512, -100 gives -3 and 31 gives 0. A pair of -1 in the table means the motion is
// dropped.
TEST_F(EventTranslation, ControllerAxes)
{
	struct Case
	{
		int axis;
		int16_t value;
		int32_t pair, first, second;
	};
	const Case cases[] = {
		{SDL_CONTROLLER_AXIS_LEFTX, 32767, 0, 1023, INT32_MAX},
		{SDL_CONTROLLER_AXIS_LEFTY, -32768, 0, INT32_MAX, -1024}, {SDL_CONTROLLER_AXIS_RIGHTX, -100, 1, -3, INT32_MAX},
		{SDL_CONTROLLER_AXIS_RIGHTY, 31, 1, INT32_MAX, 0}, {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384, 2, 512, INT32_MAX},
		{SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, 2, INT32_MAX, 1023}, {6, 32767, 3, 1023, INT32_MAX},
		{7, 32767, -1, 0, 0}, // dropped
	};
	for (const Case &c : cases)
	{
		SDL_Event event{};
		event.type = SDL_CONTROLLERAXISMOTION;
		event.caxis.which = 2;
		event.caxis.axis = static_cast<uint8_t>(c.axis);
		event.caxis.value = c.value;
		Push(event);
		// Collecting inside the loop ties each result to its own axis.
		std::vector<inputevent_t> posted = Collect();
		if (c.pair < 0)
		{
			EXPECT_TRUE(posted.empty()) << "axis " << c.axis;
			continue;
		}
		ASSERT_EQ(posted.size(), 1u) << "axis " << c.axis;
		// Device 3 is instance 2 plus one.
		ExpectEvent(posted[0], ev_gamepad_axis, c.pair, c.first, c.second, 3);
	}
}

// Instance 258 is 0x102, whose low byte is 2, so it uses the settings of slot 2. Instance 5 has no
// slot and yields the plain 1023, whatever is set.
TEST_F(EventTranslation, AxesFollowThePlayersPadSettings)
{
	struct Case
	{
		int32_t which;
		int32_t digital, scale;
		int32_t result;
	};
	// The slot is the low byte of the instance number; slots past the fourth read analog, unscaled.
	const Case cases[] = {{2, 0, 4, 1020}, {2, 1, 4, 1}, {258, 0, 4, 1020}, {5, 1, 4, 1023}};
	for (const Case &c : cases)
	{
		Joystick[2].bDigital = c.digital;
		JoyInfo[2].scale = c.scale;
		SDL_Event event{};
		event.type = SDL_CONTROLLERAXISMOTION;
		event.caxis.which = c.which;
		event.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERLEFT;
		event.caxis.value = 32767;
		Push(event);
		std::vector<inputevent_t> posted = Collect();
		ASSERT_EQ(posted.size(), 1u);
		// The left trigger is an even axis, so its value is in data2.
		EXPECT_EQ(posted[0].data2, c.result) << "instance " << c.which;
		// The device keeps the full instance number, 259 for instance 258, even though the
		// settings are looked up by the low byte.
		EXPECT_EQ(posted[0].device, c.which + 1);
	}
	// These settings are global, so they go back to analog and unscaled for the tests that follow.
	Joystick[2].bDigital = 0;
	JoyInfo[2].scale = 1;
}

// Analog results fit value / 32, then divided and multiplied by the scale in whole numbers: 32767
// gives 1023, and with scale 4 that is 255 * 4 = 1020. A negative scale keeps the sign of the
// value (1000 with -4: 31, then 28), and scale 0 leaves it unscaled. Digital results are -1, 0 or
// 1 and switch at 16384 either way.
TEST(AxisValue, DigitalAndScaled)
{
	struct Case
	{
		int32_t value;
		bool digital;
		int32_t scale;
		int32_t result;
	};
	// clang-format off
	const Case cases[] = {
		{32767, false, 1, 1023}, {32767, false, 4, 1020}, {32767, true, 1, 1},
		{-16384, true, 1, -1}, {-16383, true, 1, 0}, {16383, true, 1, 0}, {16384, true, 1, 1},
		{-32768, false, 1, -1024}, {-32768, false, 3, -1023}, {-100, false, 1, -3},
		{-31, false, 1, 0}, {1000, false, -4, 28}, {1000, false, 0, 31},
	};
	// clang-format on
	for (const Case &c : cases)
		EXPECT_EQ(I_AxisEventValue(c.value, c.digital, c.scale), c.result)
			<< c.value << (c.digital ? " digital" : " analog") << " scale " << c.scale;
}

// Buttons 0 to 20 map to KEY_JOY1 plus the number. Button 21 is past the end and the added device
// cannot be opened, so eight pushed events leave five: two presses, two releases and one removal.
TEST_F(EventTranslation, ControllerButtonsAndDevices)
{
	for (int button : {0, 20, 21})
	{
		SDL_Event event{};
		event.type = SDL_CONTROLLERBUTTONDOWN;
		event.cbutton.which = 0;
		event.cbutton.button = static_cast<uint8_t>(button);
		Push(event);
		event.type = SDL_CONTROLLERBUTTONUP;
		Push(event);
	}
	SDL_Event removed{};
	removed.type = SDL_CONTROLLERDEVICEREMOVED;
	// For a removal SDL gives the instance number here, hence device 5 below; for an addition it
	// gives a device index.
	removed.cdevice.which = 4;
	Push(removed);
	SDL_Event added{};
	added.type = SDL_CONTROLLERDEVICEADDED;
	added.cdevice.which = 99; // no such device: it cannot be opened
	Push(added);

	std::vector<inputevent_t> posted = Collect();
	ASSERT_EQ(posted.size(), 5u);
	ExpectEvent(posted[0], ev_keydown, KEY_JOY1, 0, 0, 1);
	ExpectEvent(posted[1], ev_keyup, KEY_JOY1, 0, 0, 1);
	ExpectEvent(posted[2], ev_keydown, KEY_JOY1 + 20, 0, 0, 1);
	ExpectEvent(posted[3], ev_keyup, KEY_JOY1 + 20, 0, 0, 1);
	ExpectEvent(posted[4], ev_gamepad_device_removed, 0, 0, 0, 5);
}

// A pad opened when it was plugged in is closed when it is pulled out, so its
// handle is not kept (and not served by device id) after the removal.
TEST_F(EventTranslation, UnpluggedPadIsClosed)
{
	testing::internal::CaptureStderr();
	I_StartupInput();
	testing::internal::GetCapturedStderr();
	// A virtual joystick declared as a game controller lets the test plug in and pull out a pad
	// without hardware.
	SDL_VirtualJoystickDesc desc{};
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
	desc.naxes = 6;
	desc.nbuttons = 15;
	const int index = SDL_JoystickAttachVirtualEx(&desc);
	ASSERT_GE(index, 0) << SDL_GetError();

	std::vector<inputevent_t> posted = Collect();
	ASSERT_EQ(posted.size(), 1u);
	EXPECT_EQ(posted[0].type, ev_gamepad_device_added);
	// Undoes the plus one of the device number to get SDL's instance number back.
	const SDL_JoystickID id = posted[0].device - 1;
	// SDL finds a controller by instance number only while it is open, so this shows that polling
	// opened it, and the null after the removal shows that it was closed.
	EXPECT_NE(SDL_GameControllerFromInstanceID(id), nullptr);

	// Takes the device index from the attach call, not the instance number.
	SDL_JoystickDetachVirtual(index);
	posted = Collect();
	ASSERT_EQ(posted.size(), 1u);
	ExpectEvent(posted[0], ev_gamepad_device_removed, 0, 0, 0, id + 1);
	EXPECT_EQ(SDL_GameControllerFromInstanceID(id), nullptr) << "the handle was left open";

	testing::internal::CaptureStderr();
	I_ShutdownInput();
	testing::internal::GetCapturedStderr();
}

// Each of shiftdown, ctrldown and altdown is a pair of bits, 1 for the left key and 2 for the
// right, so both Shift keys give 3.
TEST_F(EventTranslation, ModifierState)
{
	struct Case
	{
		int mods;
		uint8_t shift, ctrl, alt;
		int32_t caps;
	};
	const Case cases[] = {
		{KMOD_NONE, 0, 0, 0, 0},
		{KMOD_LSHIFT | KMOD_RSHIFT, 3, 0, 0, 0},
		{KMOD_RCTRL | KMOD_LALT, 0, 2, 1, 0},
		{KMOD_LSHIFT | KMOD_CAPS, 1, 0, 0, 1},
	};
	for (const Case &c : cases)
	{
		SDL_SetModState(static_cast<SDL_Keymod>(c.mods));
		I_OsPolling();
		EXPECT_EQ(shiftdown, c.shift) << c.mods;
		EXPECT_EQ(ctrldown, c.ctrl) << c.mods;
		EXPECT_EQ(altdown, c.alt) << c.mods;
		EXPECT_EQ(capslock, c.caps) << c.mods;
	}
	// SDL keeps this state beyond the test, so it is cleared.
	SDL_SetModState(KMOD_NONE);
}

TEST_F(EventTranslation, FocusLossClearsHeldKeys)
{
	SDL_Event event{};
	event.type = SDL_WINDOWEVENT;
	event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
	// Pretends that W is held. Its release may go to another window, so losing the focus has to
	// let go of it.
	G_GetDeviceGameKeyDownArray(0)[int('w')] = 1;
	Push(event);
	Collect();
	EXPECT_TRUE(window_notinfocus);
	EXPECT_EQ(G_GetDeviceGameKeyDownArray(0)[int('w')], 0);

	// Only the mouse coming back is not enough to count as focused again.
	event.window.event = SDL_WINDOWEVENT_ENTER;
	Push(event);
	Collect();
	EXPECT_TRUE(window_notinfocus);
	event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
	Push(event);
	event.window.event = SDL_WINDOWEVENT_MOVED;
	event.window.data1 = 12;
	event.window.data2 = 34;
	Push(event);
	Collect();
	EXPECT_FALSE(window_notinfocus);
	EXPECT_EQ(window_x, 12);
	EXPECT_EQ(window_y, 34);
}

// A window that lost its focus pauses and mutes the game; the next session
// (a new test) starts with the window in focus again.
TEST_F(EventTranslation, ALostFocusIsNotCarriedIntoTheNextSession)
{
	const yrvo::test::Scoped<gamestate_t> level(gamestate, GS_LEVEL);
	SDL_Event event{};
	event.type = SDL_WINDOWEVENT;
	event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
	Push(event);
	Collect();
	ASSERT_TRUE(P_AutoPause());
	// The fixture's TearDown runs here and again when the test ends, so it has to stand being
	// called twice.
	TearDown();
	yrvo::test::ResetEngine();
	// Back in a level, so that the false below comes from the focus and not from the game state.
	gamestate = GS_LEVEL;
	EXPECT_FALSE(P_AutoPause());
}

TEST_F(EventTranslation, NothingIsReadBeforeGraphicsStart)
{
	// With the flag off the event has to stay in SDL's queue, not be read and thrown away; turning
	// the flag on again delivers it.
	graphics_started = false;
	Push(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
	EXPECT_TRUE(Collect().empty());
	graphics_started = true;
	std::vector<inputevent_t> posted = Collect();
	ASSERT_EQ(posted.size(), 1u) << "SDL's queue kept the event";
	EXPECT_EQ(posted[0].data1, 'a');
}

TEST_F(EventTranslation, QuitRequestQuits)
{
	// The statement runs in a child process, so the exit does not end the test program.
	EXPECT_EXIT(
		{
			SDL_Event event{};
			event.type = SDL_QUIT;
			SDL_PushEvent(&event);
			I_OsPolling();
		},
		::testing::ExitedWithCode(0), "");
}

// The ring is empty when head equals tail, so it holds at most MAXEVENTS - 1 events. Of the
// MAXEVENTS posts made here the last is dropped; storing it would wrap the head to 0, level with
// the tail, and lose everything.
TEST(EventRing, AFullRingDropsTheNewest)
{
	D_ResetEvents();
	inputevent_t event;
	event.data1 = 'x';
	D_PostEvent(&event);
	EXPECT_EQ(eventhead, 1);
	for (int i = 1; i < MAXEVENTS; i++)
		D_PostEvent(&event);
	EXPECT_EQ(eventhead, MAXEVENTS - 1) << "one more would read as empty";
	EXPECT_EQ(eventtail, 0);
	D_ResetEvents();
}

} // namespace

} // namespace unity_sdl_event_translation_test
