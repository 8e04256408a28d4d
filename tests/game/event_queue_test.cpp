// The input event queue and its chain of responders.
#include <algorithm>

#include <gtest/gtest.h>

#include "menus/m_menu.h"
#include "support/test_world.h"

#include "core/keys.h"
#include "game/d_event.h"
#include "game/g_demo.h"
#include "game/g_input.h"
#include "hud/hu_stuff.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "support/engine_states.h"

namespace unity_game_event_queue_test
{

namespace
{
class EventQueue : public TestWorld
{
protected:
	static void Post(evtype_t type, int32_t data1, int32_t device = 0)
	{
		inputevent_t ev;
		ev.type = type;
		ev.data1 = data1;
		ev.device = device;
		D_PostEvent(&ev);
	}
	// Every key held, so that each key-up the controls see shows as a released key.
	static void HoldEveryKey()
	{
		int32_t *keydown = G_GetDeviceGameKeyDownArray(0);
		std::fill(keydown, keydown + NUMINPUTS, 1023);
	}
	static std::size_t Mapped()
	{
		const int32_t *keydown = G_GetDeviceGameKeyDownArray(0);
		return static_cast<std::size_t>(std::count(keydown, keydown + NUMINPUTS, 0));
	}
	void SetUp() override
	{
		TestWorld::SetUp();
		HoldEveryKey();
	}
};

TEST_F(EventQueue, AFullRingDropsTheNewestInsteadOfTheBatch)
{
	struct Case
	{
		int posts;
		std::size_t handled;
	};
	for (const Case c : {Case{127, 127}, Case{128, 127}, Case{300, 127}, Case{5, 5}})
	{
		SCOPED_TRACE(c.posts);
		HoldEveryKey();
		for (int i = 0; i < c.posts; i++)
			Post(ev_keyup, i & 255);
		D_ProcessEvents(true);
		EXPECT_EQ(Mapped(), c.handled);
		EXPECT_EQ(eventtail, eventhead);
	}
	// The kept ones are the oldest.
	HoldEveryKey();
	for (int i = 0; i < 130; i++)
		Post(ev_keyup, i);
	D_ProcessEvents(true);
	const int32_t *keydown = G_GetDeviceGameKeyDownArray(0);
	EXPECT_EQ(keydown[126], 0);
	EXPECT_EQ(keydown[127], 1023) << "dropped";
}

// A slowed frame may take a whole tap in: the key's release waits for the next
// frame, so that the menus and controls, which read the keys held once the
// events are in, see it pressed in this one.
TEST_F(EventQueue, ATapWithinOneFrameIsHeldForThatFrameAndLetGoInTheNext)
{
	int32_t *keydown = G_GetDeviceGameKeyDownArray(0);
	std::fill(keydown, keydown + NUMINPUTS, 0);
	Post(ev_keydown, KEY_ENTER);
	Post(ev_keyup, KEY_ENTER);
	D_ProcessEvents(true);
	EXPECT_NE(keydown[KEY_ENTER], 0) << "the frame never saw the tap";
	EXPECT_NE(eventtail, eventhead) << "the release waits";
	D_ProcessEvents(true);
	EXPECT_EQ(keydown[KEY_ENTER], 0);
	EXPECT_EQ(eventtail, eventhead);

	// A key held from an earlier frame is let go in the frame its release comes in.
	Post(ev_keydown, 'a');
	D_ProcessEvents(true);
	Post(ev_keyup, 'a');
	D_ProcessEvents(true);
	EXPECT_EQ(keydown[int{'a'}], 0);
	EXPECT_EQ(eventtail, eventhead);
}

TEST_F(EventQueue, AKeyTheConsoleTakesGoesNoFurther)
{
	Post(ev_console, 'a');
	D_ProcessEvents(true);
	EXPECT_EQ(Mapped(), 0u);
	EXPECT_TRUE(hu_keystrokes) << "the next command carries the typing flag";

	// A key the console leaves reaches the controls, the menu and the game.
	G_GetDeviceGameKeyDownArray(0)[KEY_ESCAPE] = 0; // start not held: the menu stays closed
	Post(ev_keyup, 'a');
	Post(ev_keydown, 'q');
	D_ProcessEvents(true);
	EXPECT_EQ(Mapped(), 2u);
	EXPECT_EQ(menuKey, 'q') << "the menu saw the key";
}

TEST_F(EventQueue, AWipeDrainsWithTheShortChain)
{
	Post(ev_keyup, KEY_ENTER);
	Post(ev_keyup, KEY_PAUSE);
	Post(ev_keydown, 'q');
	D_ProcessEvents(false);
	EXPECT_EQ(Mapped(), 2u) << "the control state stays live";
	EXPECT_EQ(menuKey, -1) << "neither the menu nor the game";
}

TEST_F(EventQueue, TheMenuCommandsOfAllFourPlayersAreBuiltEvenWithoutEvents)
{
	for (menuplayercmd_t &cmd : menucmd)
		cmd.buttons = MENUBTN_Y;
	D_ProcessEvents(true);
	for (const menuplayercmd_t &cmd : menucmd)
		EXPECT_EQ(cmd.buttonsheld, MENUBTN_Y) << "sampled: the tic before's buttons moved on";
}

TEST_F(EventQueue, RemovingALocalPlayersPadPausesALocalGameOnly)
{
	struct Case
	{
		const char *name;
		int32_t device; // removed
		bool playing, networked, replay;
		bool pauses;
	};
	const Case cases[] = {
		{"player 2's pad in a local game", 5, true, false, false, true},
		{"a pad no player uses", 9, true, false, false, false},
		{"no game running", 5, false, false, false, false},
		{"a network game", 5, true, true, false, false},
		{"a replay", 5, true, false, true, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		yrvo::test::ResetEngine();
		CallTrace_Start();
		G_RegisterAvailableGamepad(5);
		G_RegisterAvailableGamepad(c.device);
		G_SetDeviceForPlayer(1, 5);
		yrvo::test::UsePlaying(c.playing);
		yrvo::test::UseNetGame(c.networked);
		demo.playback = c.replay;
		std::string printed = yrvo::test::Captured([&] {
			Post(ev_gamepad_device_removed, 0, c.device);
			D_ProcessEvents(true);
		});
		EXPECT_NE(printed.find("Gamepad device " + std::to_string(c.device) + " disconnected\n"), std::string::npos);
		EXPECT_EQ(menuactive, c.pauses);
		EXPECT_EQ(G_GetDeviceForPlayer(1), c.device == 5 ? -1 : 5);
		EXPECT_EQ(G_GetNumAvailableGamepads(), c.device == 5 ? 0 : 1) << "the removed pad is unregistered";
	}
}

TEST_F(EventQueue, AnAddedPadIsRegisteredAndAnnounced)
{
	const std::string printed = yrvo::test::Captured([] {
		Post(ev_gamepad_device_added, 0, 3);
		D_ProcessEvents(true);
	});
	EXPECT_NE(printed.find("Gamepad device 3 connected: "), std::string::npos) << printed;
	EXPECT_EQ(G_GetNumAvailableGamepads(), 1);
	EXPECT_EQ(G_GetAvailableGamepadDevice(0), 3);
}
TEST_F(EventQueue, GetKeyReturnsTheLastKeyAndEmptiesTheQueue)
{
	D_ResetEvents();
	EXPECT_EQ(D_GetKey(), 0);
	inputevent_t down{ev_keydown, 13, 0, 0, 0};
	inputevent_t up{ev_keyup, 13, 0, 0, 0};
	inputevent_t motion{ev_mouse, 0, 5, 5, 0};
	D_PostEvent(&down);
	D_PostEvent(&up);
	D_PostEvent(&motion);
	EXPECT_EQ(D_GetKey(), 13);
	EXPECT_EQ(eventtail, eventhead);
	inputevent_t typed{ev_console, 'y', 0, 0, 0};
	D_PostEvent(&down);
	D_PostEvent(&typed);
	EXPECT_EQ(D_GetKey(), 'y');
}
} // namespace

} // namespace unity_game_event_queue_test
