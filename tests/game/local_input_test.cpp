// Input devices, the key-down tables they feed, control queries and the bindings.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "support/test_world.h"

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/inputevent.h"
#include "core/keys.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "net/d_netxcmd.h"
#include "support/engine_states.h"

namespace unity_game_local_input_test
{

namespace
{
// The tests elsewhere pair KEY_JOY1 + 1 with "B BUTTON" and key number 257, so pad keys count up
// from 256, one number per button.
constexpr int32_t PAD_A = KEY_JOY1, PAD_START = KEY_JOY1 + 6;
// Each stick direction has a key number of its own, so one signed axis value feeds a pair of keys:
// the side it points to gets the size and the other side gets 0.
constexpr int32_t LSTICK_LEFT = KEY_AXIS1, LSTICK_RIGHT = KEY_AXIS1 + 1, LSTICK_UP = KEY_AXIS1 + 2,
				  LSTICK_DOWN = KEY_AXIS1 + 3, L_TRIGGER = KEY_AXIS1 + 8, R_TRIGGER = KEY_AXIS1 + 9;

// Tests push events through G_MapEventsToControls, then look either at the raw key-down table of a
// device or at what G_PlayerInputAnalog makes of it through a player's device and bindings.
class LocalInput : public TestWorld
{
protected:
	LocalInput()
	{
		G_DefineDefaultControls();
		for (int32_t p = 0; p < MAXSPLITSCREENPLAYERS; p++)
			G_ApplyControlScheme(p, gamecontroldefault);
	}
	// The tests change console variables such as cv_controlperkey, so the defaults are put back
	// and the next test does not depend on the order of running.
	~LocalInput() override
	{
		CV_StealthSet(&cv_controlperkey, cv_controlperkey.defaultvalue);
		for (consvar_t &var : cv_deadzone)
			CV_StealthSet(&var, var.defaultvalue);
	}

	// The device comes before data2 and data3 here, unlike in inputevent_t, where it is last.
	// Event(ev_gamepad_axis, 0, 3, 500, 0) is therefore device 3 with data2 = 500.
	static void Event(evtype_t type, int32_t data1, int32_t device, int32_t data2 = 0, int32_t data3 = 0)
	{
		inputevent_t ev;
		ev.type = type;
		ev.data1 = data1;
		ev.data2 = data2;
		ev.data3 = data3;
		ev.device = device;
		G_MapEventsToControls(&ev);
	}
	// Indexes the table without a null check, so use it only for the keyboard (device 0) or a
	// registered pad: an unregistered id has a null table.
	static int32_t Key(int32_t device, int32_t key) { return G_GetDeviceGameKeyDownArray(device)[key]; }
	static std::string Run(const std::string &line)
	{
		return yrvo::test::Captured([&] { COM_ImmedExecute(line.c_str()); });
	}
};

TEST_F(LocalInput, TheRegistryKeepsEightPadsAndFillsAGapWithTheLast)
{
	for (int32_t id = 1; id <= 9; id++)
		G_RegisterAvailableGamepad(id);
	EXPECT_EQ(G_GetNumAvailableGamepads(), 8) << "a ninth pad is not registered";
	EXPECT_EQ(G_GetDeviceGameKeyDownArray(9), nullptr);
	Event(ev_keydown, PAD_A, 9);
	EXPECT_FALSE(G_IsDeviceResponding(9)) << "its events are ignored";

	// Empties the registry, so the three pads below take slots 0, 1 and 2 and the count after one
	// removal is 2.
	G_ResetInputDevices();
	for (int32_t id : {4, 5, 6})
		G_RegisterAvailableGamepad(id);
	// Pressed before pad 4 goes, so the 1023 read afterwards shows that the table moved along with
	// pad 6 from slot 2 to slot 0.
	Event(ev_keydown, PAD_A, 6);
	G_UnregisterAvailableGamepad(4);
	EXPECT_EQ(G_GetNumAvailableGamepads(), 2);
	EXPECT_EQ(G_GetAvailableGamepadDevice(0), 6) << "the last pad moved into the freed slot";
	EXPECT_EQ(Key(6, PAD_A), 1023) << "with its own table";
	EXPECT_TRUE(G_IsDeviceResponding(6));
	EXPECT_EQ(G_GetAvailableGamepadDevice(2), -1);
	EXPECT_EQ(G_GetAvailableGamepadDevice(-1), -1);
}

TEST_F(LocalInput, EventsSetTheSendingDevicesStrengths)
{
	G_RegisterAvailableGamepad(3);
	struct Case
	{
		const char *name;
		inputevent_t ev;
		int32_t device, key, strength;
	};
	// The cases run in order on the same tables and nothing is cleared between them. Strengths are
	// magnitudes: -1024 on the horizontal axis becomes 1024 on the left key and 0 on the right
	// one, a little above the 1023 of a plain key press.
	const Case cases[] = {
		{"key press", {ev_keydown, 'a', 0, 0, 0}, 0, 'a', 1023},
		{"pad button", {ev_keydown, PAD_A, 0, 0, 3}, 3, PAD_A, 1023},
		{"stick fully left", {ev_gamepad_axis, 0, -1024, 0x7FFFFFFF, 3}, 3, LSTICK_LEFT, 1024},
		{"its other side", {ev_gamepad_axis, 0, -1024, 0x7FFFFFFF, 3}, 3, LSTICK_RIGHT, 0},
		{"stick down", {ev_gamepad_axis, 0, 0x7FFFFFFF, 700, 3}, 3, LSTICK_DOWN, 700},
		{"stick up cleared by down", {ev_gamepad_axis, 0, 0x7FFFFFFF, 700, 3}, 3, LSTICK_UP, 0},
		{"left trigger", {ev_gamepad_axis, 2, 900, -5, 3}, 3, L_TRIGGER, 900},
		{"right trigger never negative", {ev_gamepad_axis, 2, 900, -5, 3}, 3, R_TRIGGER, 0},
		{"mouse left", {ev_mouse, 0, -7, 4, 0}, 0, KEY_MOUSEMOVE + 2, 7},
		{"mouse down", {ev_mouse, 0, -7, 4, 0}, 0, KEY_MOUSEMOVE + 1, 4},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// The mapper takes a pointer to a modifiable event, so it gets a copy of the constant
		// case.
		inputevent_t ev = c.ev;
		G_MapEventsToControls(&ev);
		EXPECT_EQ(Key(c.device, c.key), c.strength);
	}
	// Moving the stick back right clears left in the same event.
	Event(ev_gamepad_axis, 0, 3, 500, 0x7FFFFFFF);
	EXPECT_EQ(Key(3, LSTICK_LEFT), 0);
	EXPECT_EQ(Key(3, LSTICK_RIGHT), 500);
}

TEST_F(LocalInput, OutOfRangeEventsTouchNoTable)
{
	// NUMINPUTS is one past the last key, devices -1 and 77 have no table, and 7 is no axis set.
	// The mouse event is the exception that does write, because its keys exist and just its motion
	// is extreme.
	for (const inputevent_t ev : {inputevent_t{ev_keydown, NUMINPUTS, 0, 0, 0}, inputevent_t{ev_keydown, -1, 0, 0, 0},
			 inputevent_t{ev_keyup, 100000, 0, 0, 0}, inputevent_t{ev_keydown, 'a', 0, 0, -1},
			 inputevent_t{ev_keydown, 'a', 0, 0, 77}, inputevent_t{ev_gamepad_axis, 7, 1, 1, 0},
			 inputevent_t{ev_mouse, 0, INT32_MIN, INT32_MIN, 0}})
		G_MapEventsToControls(&ev);
	// The 'a' presses came from devices -1 and 77, so a 0 here shows that they did not end up on
	// the keyboard instead.
	EXPECT_EQ(Key(0, 'a'), 0);
	// INT32_MIN has no positive counterpart in 32 bits, so a plain negation would overflow; the
	// strength stops at INT32_MAX.
	EXPECT_EQ(Key(0, KEY_MOUSEMOVE + 2), INT32_MAX) << "the most negative motion is held in range";
}

TEST_F(LocalInput, ARepeatSetsNothingAndAPadPressInALevelIsReassigned)
{
	G_RegisterAvailableGamepad(3);
	yrvo::test::UseSplitScreen(1);
	// Player 0 holds the keyboard, which leaves player 1 as the one without a device when the pad
	// is pressed.
	G_SetDeviceForPlayer(0, 0);
	G_SetGamestate(GS_MENU);
	// The trailing 1 is data2, which marks a key-down as a repeat.
	Event(ev_keydown, PAD_A, 3, 1);
	EXPECT_EQ(Key(3, PAD_A), 0) << "a repeat does not press";
	EXPECT_EQ(G_GetDeviceForPlayer(1), -1);
	Event(ev_keydown, PAD_A, 3);
	EXPECT_EQ(G_GetDeviceForPlayer(1), -1) << "in a menu nothing is reassigned";

	G_SetGamestate(GS_LEVEL);
	const std::string notice = yrvo::test::Captured([] { Event(ev_keydown, PAD_START, 3); });
	// The notice counts players from one, so "Player 2" is index 1.
	EXPECT_NE(notice.find("Player 2 device was reassigned\n"), std::string::npos) << notice;
	EXPECT_EQ(G_GetDeviceForPlayer(1), 3);
	EXPECT_EQ(G_GetPlayerForDevice(3), 1);
}

TEST_F(LocalInput, SettingADeviceTakesItFromItsHolder)
{
	G_RegisterAvailableGamepad(4);
	G_SetDeviceForPlayer(0, 4);
	G_SetDeviceForPlayer(2, 4);
	EXPECT_EQ(G_GetDeviceForPlayer(0), -1);
	EXPECT_EQ(G_GetDeviceForPlayer(2), 4);
	// Device 0 is the keyboard and follows the same rule as a pad: the later player takes it and
	// the earlier one is left with -1.
	G_SetDeviceForPlayer(1, 0);
	G_SetDeviceForPlayer(3, 0);
	EXPECT_EQ(G_GetDeviceForPlayer(1), -1) << "one keyboard";
	EXPECT_EQ(G_GetDeviceForPlayer(3), 0);
	G_SetDeviceForPlayer(1, 9);
	EXPECT_EQ(G_GetDeviceForPlayer(1), -1) << "an unregistered pad is never returned";
	// Players 4 and -1 do not exist. Had either call gone through, pad 4 would have been taken
	// from player 2.
	G_SetDeviceForPlayer(4, 4);
	G_SetDeviceForPlayer(-1, 4);
	EXPECT_EQ(G_GetPlayerForDevice(4), 2);
}

TEST_F(LocalInput, ControlStrengthFollowsDeviceOwnershipAndReserves)
{
	G_RegisterAvailableGamepad(3);
	// This key stays down for the whole test, so each later change in gc_a comes from who owns
	// which device.
	Event(ev_keydown, 'a', 0);
	EXPECT_EQ(G_PlayerInputAnalog(0, gc_a, 0), 1023) << "player 1 without device reads the free keyboard";
	EXPECT_EQ(G_PlayerInputAnalog(1, gc_a, 0), 0) << "player 2 without device reads nothing";

	G_SetDeviceForPlayer(0, 3);
	Event(ev_gamepad_axis, 2, 3, 0x7FFFFFFF, 510);
	EXPECT_EQ(G_PlayerInputAnalog(0, gc_a, 0), 1023) << "a pad player 1 also reads the unowned keyboard";
	EXPECT_EQ(G_PlayerInputAnalog(0, gc_r, 0), 510);
	EXPECT_FALSE(G_PlayerInputDown(0, gc_r, 0));
	// A control counts as down from 511, which is 1023 / 2 rounded down; at 510 it still has an
	// analog strength but is not down.
	Event(ev_gamepad_axis, 2, 3, 0x7FFFFFFF, 511);
	EXPECT_TRUE(G_PlayerInputDown(0, gc_r, 0));

	G_SetDeviceForPlayer(1, 0);
	EXPECT_EQ(G_PlayerInputAnalog(1, gc_a, 0), 1023);
	EXPECT_EQ(G_PlayerInputAnalog(0, gc_a, 0), 0) << "the keyboard has an owner now";

	// The keyboard belongs to player 1 by now, yet Escape works as start for player 0 and not for
	// its owner.
	Event(ev_keydown, KEY_ESCAPE, 0);
	EXPECT_EQ(G_PlayerInputAnalog(0, gc_start, 0), 1023) << "Escape starts for player 1";
	EXPECT_EQ(G_PlayerInputAnalog(1, gc_start, 0), 0) << "the reserve gives other players nothing";

	// A player or control outside its range must read 0 before it is used as an index into the
	// bindings.
	for (const auto &[player, control] :
		{std::pair<int32_t, int32_t>{4, gc_a}, {-1, gc_a}, {0, num_gamecontrols}, {0, -3}})
		EXPECT_EQ(G_PlayerInputAnalog(player, control, 0), 0);
}

TEST_F(LocalInput, DefaultsStandInOnlyForMenusWhenNothingValidIsBound)
{
	G_RegisterAvailableGamepad(3);
	G_SetDeviceForPlayer(1, 3);
	for (int32_t &key : gamecontrol[1][gc_b])
		key = 0;
	gamecontrol[1][gc_b][0] = 'k'; // a keyboard key: not valid on the pad
	Event(ev_keydown, KEY_JOY1 + 1, 3);
	// The last argument selects the kind of query: 0 is game input, which uses the bindings alone,
	// and 2 is menu input, which may fall back to the defaults.
	EXPECT_EQ(G_PlayerInputAnalog(1, gc_b, 0), 0) << "game input";
	EXPECT_EQ(G_PlayerInputAnalog(1, gc_b, 2), 1023) << "menu input falls back to B BUTTON";
	// This pad button is not pressed. Its being bound is enough to switch the fallback off,
	// although the B button is still held.
	gamecontrol[1][gc_b][1] = KEY_JOY1 + 2;
	EXPECT_EQ(G_PlayerInputAnalog(1, gc_b, 2), 0) << "a valid binding keeps the defaults away";
}

TEST_F(LocalInput, AStickBelowTheDeadZoneReadsZero)
{
	G_RegisterAvailableGamepad(3);
	G_SetDeviceForPlayer(0, 3);
	// The limit itself counts: 255 passes and is not rescaled, while 254 reads 0.
	Event(ev_gamepad_axis, 0, 3, 255, 0x7FFFFFFF);
	EXPECT_EQ(G_PlayerInputAnalog(0, gc_right, 0), 255) << "the default zone is 255";
	Event(ev_gamepad_axis, 0, 3, 254, 0x7FFFFFFF);
	EXPECT_EQ(G_PlayerInputAnalog(0, gc_right, 0), 0);
}

TEST_F(LocalInput, SetcontrolBindsSkipsAndReportsAsTheCommandsSay)
{
	struct Case
	{
		const char *line;
		int32_t control;
		int32_t keys[4];
	};
	// Marks the last two slots, so the cases show which slots a command leaves alone: one key
	// given rewrites slots 0 and 1 and keeps 'm' and 'n'.
	gamecontrol[0][gc_a][2] = 'm';
	gamecontrol[0][gc_a][3] = 'n';
	// Unknown names such as FOO are skipped without using up a slot, so "B BUTTON" lands in slot
	// 0. Names ignore case, KEY300 means key number 300, and a key given twice is bound once.
	const Case cases[] = {
		{"setcontrol a x", gc_a, {'x', 0, 'm', 'n'}},
		{"setcontrol a FOO \"B BUTTON\"", gc_a, {257, 0, 'm', 'n'}},
		{"setcontrol A key5 KEY300 KEY301 KEY5", gc_a, {300, 5, 0, 'n'}},
		{"setcontrol2 left SHIFT CTRL ALT 1", gc_left, {182, 157, 184, '1'}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.line);
		Run(c.line);
		// "setcontrol" has ten letters, so index 10 holds the player digit, or a space for player
		// 1.
		const int32_t player = c.line[10] == '2' ? 1 : 0;
		EXPECT_EQ(std::vector<int32_t>(gamecontrol[player][c.control], gamecontrol[player][c.control] + 4),
			std::vector<int32_t>(c.keys, c.keys + 4));
	}
	EXPECT_EQ(Run("setcontrol jump x"), "Control 'jump' unknown\n");
	EXPECT_EQ(Run("setcontrol2 left a b c d e"),
		"setcontrol2 <controlname> <keyname> [<keyname>] [<keyname>] [<keyname>]: set controls for player 2\n");
	EXPECT_EQ(Run("setcontrol3 a"),
		"setcontrol3 <controlname> <keyname> [<keyname>] [<keyname>] [<keyname>]: set controls for player 3\n");
	// The side-neutral names SHIFT and CTRL bind the left-hand keys, which are then written out
	// under their own names.
	EXPECT_STREQ(G_KeynumToString(182), "LSHIFT");
	EXPECT_STREQ(G_KeynumToString(157), "LCTRL");
}

TEST_F(LocalInput, OneControlPerKeyMovesAKeyAndTheAnalogFlagFollows)
{
	EXPECT_EQ(gamecontrolflags[0], 1) << "the defaults bind the stick";
	// Returns the control that holds the key, or 0 when there is no conflict to report.
	EXPECT_EQ(G_CheckDoubleUsage(KEY_SPACE, 0, false), gc_l);
	Run("setcontrol x SPACE");
	EXPECT_EQ(gamecontrol[0][gc_l][0], 0) << "SPACE left \"l\"";
	EXPECT_EQ(gamecontrol[0][gc_x][0], KEY_SPACE);

	// With "Several" a key may serve more than one control, so binding SPACE to "l" no longer
	// takes it from "x".
	CV_StealthSet(&cv_controlperkey, "Several");
	Run("setcontrol l SPACE");
	EXPECT_EQ(gamecontrol[0][gc_x][0], KEY_SPACE) << "several controls may share it";
	EXPECT_EQ(G_CheckDoubleUsage(KEY_SPACE, 0, false), 0);

	int32_t scheme[num_gamecontrols][MAXINPUTMAPPING] = {};
	scheme[gc_left][0] = KEY_LEFTARROW;
	scheme[gc_left][1] = KEY_JOY1 + 13;
	G_ApplyControlScheme(2, scheme);
	EXPECT_EQ(gamecontrolflags[2], 0) << "keys and the D-pad only";
	// The stick sits in the last slot, so the flag must come from all the slots and not just the
	// first.
	scheme[gc_left][3] = LSTICK_LEFT;
	G_ApplyControlScheme(2, scheme);
	EXPECT_EQ(gamecontrolflags[2], 1);
}

TEST_F(LocalInput, SavedBindingsReadBackTheSame)
{
	// An emptied control has to be saved as "KEY0"; if it were left out, loading would keep
	// whatever was bound before.
	G_ClearControlKeys(gamecontrol[1], gc_z);
	gamecontrol[3][gc_console][0] = KEY_F1 + 2;
	std::FILE *f = std::tmpfile();
	ASSERT_TRUE(G_SaveKeySetting(f));
	std::rewind(f);
	std::string text;
	char line[256];
	while (std::fgets(line, sizeof line, f))
		text += line;
	std::fclose(f);
	EXPECT_NE(text.find("setcontrol \"up\" \"UP ARROW\" \"D-PAD UP\" \"L-STICK UP\"\n"), std::string::npos);
	EXPECT_NE(text.find("setcontrol2 \"z\" \"KEY0\"\n"), std::string::npos);
	EXPECT_NE(text.find("setcontrol \"abc\" \"KEY0\"\n"), std::string::npos);

	int32_t saved[MAXSPLITSCREENPLAYERS][num_gamecontrols][MAXINPUTMAPPING];
	// std::size(saved) is the number of players, so the product is the count of integers in the
	// whole table.
	std::copy_n(&gamecontrol[0][0][0], std::size(saved) * num_gamecontrols * MAXINPUTMAPPING, &saved[0][0][0]);
	// With the tables empty, the final comparison can succeed only through the commands that were
	// saved.
	G_ClearAllControlKeys();
	yrvo::test::Captured([&] {
		size_t start = 0;
		while (start < text.size())
		{
			// Each saved command ends in a newline, which the search relies on; end + 1 then steps
			// over it to the next command.
			const size_t end = text.find('\n', start);
			COM_ImmedExecute(text.substr(start, end - start).c_str());
			start = end + 1;
		}
	});
	EXPECT_TRUE(std::equal(&saved[0][0][0], &saved[0][0][0] + sizeof saved / sizeof(int32_t), &gamecontrol[0][0][0]));
}
} // namespace

} // namespace unity_game_local_input_test
