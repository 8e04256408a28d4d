// Console input as key sequences: editing, completion, history, opening and
// closing, key bindings and the "bind" command.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/test_world.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "app/d_startup_settings.h"
#include "console/con_display.h"
#include "console/con_hooks.h"
#include "console/con_input.h"
#include "console/console.h"
#include "console/cvars.h"
#include "game/d_event.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "hud/hu_stuff.h"
#include "sdl/i_video.h"
#include "menus/m_menu.h"
#include "screen/screen.h"
#include "core/z_zone.h"
#include "support/engine_states.h"

namespace unity_console_console_input_test
{

namespace
{

// Both stub commands, zqa and zqb, add to this one counter, so a test can check how many of them
// ran but not which.
int zq_runs = 0;
void zq_command_f()
{
	zq_runs++;
}

// Sends key events to CON_Responder and reads the outcome straight from the console's globals,
// such as inputlines, input_cur and consoletoggle. These outlive a test, so SetUp has to put them
// back.
class ConsoleInput : public TestWorld
{
protected:
	void SetUp() override
	{
		static bool started = false;
		if (!started)
		{
			COM_Init();
			CON_InputInit();
			COM_AddCommand("zqa", zq_command_f);
			COM_AddCommand("zqb", zq_command_f);
			static consvar_t zqvar;
			zqvar.name = "zqvar";
			zqvar.defaultvalue = "0";
			CV_RegisterVar(&zqvar);
			started = true;
		}
		// The loop variable is a reference to the table slot, so setting it to null changes
		// bindtable itself and leaves no pointer to the freed text.
		for (char *&binding : bindtable)
			if (binding)
			{
				Z_Free(binding);
				binding = nullptr;
			}
		std::memset(inputlines, 0, sizeof inputlines);
		inputline = inputhist = 0;
		CON_InputClear();
		consoleready = true;
		consoletoggle = false;
		shiftdown = ctrldown = 0;
		capslock = 0;
		chat_on = menuactive = false;
		std::memset(gamecontrol, 0, sizeof gamecontrol);
		// Slot 1 of the console control stays 0 from the memset, which
		// ConsoleKeyTogglesOncePerPress relies on when it sends an event with key 0.
		gamecontrol[0][gc_console][0] = KEY_CONSOLE;
		gamecontrol[0][gc_a][1] = KEY_JOY1;
		con_scrollup = 0;
		zq_runs = 0;
		Execute();
		// Ends any completion left from an earlier test (a typed letter does),
		// and a console key an earlier test left down.
		Press('x');
		CON_InputClear();
		Press(KEY_ESCAPE);
		Send(ev_keyup, KEY_CONSOLE);
		// Escape with the console open asks for a toggle, so the flag is cleared last, after the
		// keys of this clean-up.
		consoletoggle = false;
	}

	// Runs the queued commands and throws their terminal output away. Google Test allows one
	// stderr capture at a time, so this must not be called while another capture is open.
	static void Execute()
	{
		testing::internal::CaptureStderr();
		COM_BufExecute();
		testing::internal::GetCapturedStderr();
	}

	static bool Send(int32_t type, int32_t key)
	{
		inputevent_t event;
		event.type = type;
		event.data1 = key;
		return CON_Responder(&event);
	}
	static bool Press(int32_t key) { return Send(ev_keydown, key); }
	static void Type(const std::string &text)
	{
		for (char c : text)
			Press(c);
	}
	// Sets the modifier globals directly instead of sending Shift or Ctrl events, and clears both
	// afterwards, so the next Press is a plain key.
	static bool WithModifiers(uint8_t shift, uint8_t ctrl, int32_t key)
	{
		shiftdown = shift;
		ctrldown = ctrl;
		bool taken = Press(key);
		shiftdown = ctrldown = 0;
		return taken;
	}
	static std::string Line() { return inputlines[inputline]; }
	// What a key printed, as the terminal shows it (colour codes removed).
	static std::string Printed(int32_t key, uint8_t ctrl = 0)
	{
		CON_ResetBuffer(70);
		testing::internal::CaptureStderr();
		WithModifiers(0, ctrl, key);
		return testing::internal::GetCapturedStderr();
	}

	// A finished line of the console's text buffer, colour codes included
	// (back = 1 is the newest), with its trailing blanks cut.
	static std::string BufferLine(size_t back)
	{
		size_t number = (con_cy - back) % con_totallines;
		std::string row(&con_buffer[number * con_width], con_width);
		// The length 2 puts the null byte in the set; as a plain C string it would end after the
		// blank. On an all-blank row the search gives npos, npos + 1 is 0, and the whole row is
		// erased.
		row.erase(row.find_last_not_of(std::string(" \0", 2)) + 1);
		return row;
	}
};

TEST_F(ConsoleInput, CursorMovementAndDeletion)
{
	// Each case starts with the cursor behind the last character of start, applies the keys in
	// order and gives the expected line and cursor. In the first, the cursor goes from 5 to 3, and
	// x makes "helxlo" with the cursor at 4.
	struct Case
	{
		const char *start;
		std::vector<std::pair<int, int32_t>> keys; // (modifier: 1 shift, 2 ctrl; key)
		const char *result;
		size_t cursor;
	};
	// Runs of blanks are stops for Ctrl+Left too: in "abc def" the cursor goes from 7 to 4, then
	// 3, then 0, so X lands behind "abc" after two presses and in front of it after three.
	const Case cases[] = {
		{"hello", {{0, KEY_LEFTARROW}, {0, KEY_LEFTARROW}, {0, 'x'}}, "helxlo", 4},
		{"hello", {{0, KEY_HOME}, {0, KEY_DEL}}, "ello", 0},
		{"hello", {{0, KEY_BACKSPACE}}, "hell", 4},
		{"hello", {{0, KEY_HOME}, {0, KEY_BACKSPACE}}, "hello", 0},
		{"hello", {{0, KEY_DEL}}, "hello", 5},
		// Shift+End then Backspace deletes from the cursor to the end.
		{"abc def", {{0, KEY_HOME}, {0, KEY_RIGHTARROW}, {1, KEY_END}, {0, KEY_BACKSPACE}}, "a", 1},
		// Shift+Home then a letter replaces everything before the cursor.
		{"abc def", {{0, KEY_LEFTARROW}, {1, KEY_HOME}, {0, 'z'}}, "zf", 1},
		// Ctrl+Delete at position 0 deletes the first word.
		{"abc def", {{0, KEY_HOME}, {2, KEY_DEL}}, " def", 0},
		{"abc def", {{2, KEY_BACKSPACE}}, "abc ", 4},
		// Ctrl+Left stops at the start of each run of like characters.
		{"abc def", {{2, KEY_LEFTARROW}, {2, KEY_LEFTARROW}, {0, 'X'}}, "abcX def", 4},
		{"abc def", {{2, KEY_LEFTARROW}, {2, KEY_LEFTARROW}, {2, KEY_LEFTARROW}, {0, 'X'}}, "Xabc def", 1},
		{"a   b", {{0, KEY_HOME}, {2, KEY_RIGHTARROW}, {0, '_'}}, "a   _b", 5},
		{"abc def", {{2, 'a'}, {0, KEY_DEL}}, "", 0},
		{"abc def", {{2, 'A'}, {0, 'q'}}, "q", 1},
		// Keypad keys type their characters; keys without a character do nothing.
		{"", {{0, KEY_KEYPAD5}, {0, KEY_KPADSLASH}, {0, KEY_F1}, {0, KEY_INS}}, "5/", 2},
		// Modifier keys are taken without effect.
		{"ab", {{0, KEY_LSHIFT}, {0, KEY_RCTRL}, {0, KEY_LALT}}, "ab", 2},
	};
	for (const Case &c : cases)
	{
		CON_InputSetString(c.start);
		for (auto [modifier, key] : c.keys)
			EXPECT_TRUE(WithModifiers(modifier & 1, modifier & 2, key));
		EXPECT_EQ(Line(), c.result) << c.start;
		EXPECT_EQ(input_cur, c.cursor) << c.start;
		EXPECT_EQ(input_len, std::string(c.result).size());
		EXPECT_EQ(inputlines[inputline][input_len], '\0');
	}
}

// A line holds at most 255 characters plus the terminator. The ways of filling it differ at the
// limit: a typed key or an added string that does not fit is dropped whole, while
// CON_InputSetString cuts its text to 255.
TEST_F(ConsoleInput, LineLengthLimits)
{
	std::string full(255, 'x');
	CON_InputSetString(full.c_str());
	Press('y');
	EXPECT_EQ(Line(), full);

	std::string nearly(250, 'x');
	CON_InputSetString(nearly.c_str());
	CON_InputAddString("0123456789");
	EXPECT_EQ(Line(), nearly) << "a paste that does not fit inserts nothing";
	CON_InputAddString("01234");
	EXPECT_EQ(input_len, 255u);

	std::string huge(400, 'z');
	CON_InputSetString(huge.c_str());
	EXPECT_EQ(input_len, 255u);
	EXPECT_EQ(inputlines[inputline][255], '\0');
}

// Tab steps forward through the matches of the typed prefix and Shift+Tab steps back. Each match
// replaces the line and gets a trailing blank, but the prefix is remembered apart from the line,
// which is why later presses still search for zq.
TEST_F(ConsoleInput, TabCyclesCommandsThenVariablesThenAliases)
{
	Execute();
	if (!COM_CompleteAlias("zqal", 0)) // aliases stay defined for the whole run
		COM_BufAddText("alias zqal \"echo x\"\n");
	Execute();
	Type("zq");
	std::vector<std::string> seen;
	for (int i = 0; i < 5; i++)
	{
		Press(KEY_TAB);
		seen.push_back(Line());
	}
	ASSERT_EQ(seen.size(), 5u);
	EXPECT_TRUE((seen[0] == "zqa " && seen[1] == "zqb ") || (seen[0] == "zqb " && seen[1] == "zqa "));
	EXPECT_EQ(seen[2], "zqvar ");
	EXPECT_EQ(seen[3], "zqal ");
	EXPECT_EQ(seen[4], "zqal ") << "Tab stays on the last match";
	WithModifiers(1, 0, KEY_TAB);
	EXPECT_EQ(Line(), "zqvar ");
	WithModifiers(1, 0, KEY_TAB);
	EXPECT_EQ(Line(), seen[1]);

	// Backspace leaves the prefix active; a typed letter ends it.
	Press(KEY_BACKSPACE);
	// The line has lost its trailing blank, yet Tab goes on from the second command to the
	// variable, because the search still belongs to zq.
	Press(KEY_TAB);
	EXPECT_EQ(Line(), "zqvar ");
	Press('x');
	Press(KEY_TAB);
	EXPECT_EQ(Line(), "zqvar x");
}

TEST_F(ConsoleInput, TabDoesNothingOnUnsuitableLines)
{
	for (const std::string &text : {std::string(""), std::string("zq a"), std::string(40, 'z')})
	{
		CON_InputSetString(text.c_str());
		Press(KEY_TAB);
		EXPECT_EQ(Line(), text);
	}
}

TEST_F(ConsoleInput, CtrlTabListsMatchesUnderHeadings)
{
	Type("zqv");
	EXPECT_EQ(Printed(KEY_TAB, 1), "\nCommands:\n  (none)\nVariables:\n  zqvar\nAliases:\n  (none)\n");
	EXPECT_NE(BufferLine(3).find("  \x83zqv\x80"
								 "ar"),
		std::string::npos)
		<< "the prefix is green";
	// The listing ended the prefix: Tab now starts from the line as it stands.
	CON_InputSetString("zqa");
	Press(KEY_TAB);
	EXPECT_EQ(Line(), "zqa ");
}

TEST_F(ConsoleInput, EnterQueuesAndEchoesTheLine)
{
	Type("zqa");
	EXPECT_EQ(Printed(KEY_ENTER), "$zqa\n");
	EXPECT_EQ(BufferLine(1), "\x86$\x80zqa") << "a gray dollar sign and the line in white";
	EXPECT_EQ(Line(), "");
	EXPECT_EQ(inputline, 1);
	Execute();
	EXPECT_EQ(zq_runs, 1);
	EXPECT_EQ(Printed(KEY_ENTER), "") << "an empty line does nothing";
	EXPECT_EQ(inputline, 1);
}

// A typed password or login reaches its command but never the console's text or log.
TEST_F(ConsoleInput, CredentialsStayOutOfTheEcho)
{
	// The first word is matched without regard to case or leading blanks. The mask is eight stars
	// whatever the length, so "harbor" and "harbor lights" look the same; a bare login has nothing
	// to mask, and zqa is echoed in full.
	const std::pair<const char *, const char *> cases[] = {
		{"password harbor", "$password ********\n"},
		{"  LOGIN harbor lights", "$  LOGIN ********\n"},
		{"set_http_login http://mirror user:harbor", "$set_http_login ********\n"},
		{"login", "$login\n"},
		{"zqa harbor", "$zqa harbor\n"},
	};
	for (const auto &[typed, echoed] : cases)
	{
		CON_InputSetString(typed);
		EXPECT_EQ(Printed(KEY_ENTER), echoed);
		Execute();
	}
}

TEST_F(ConsoleInput, HistoryWalksBackAndForth)
{
	Press(KEY_UPARROW);
	EXPECT_EQ(Line(), "") << "empty history";
	CON_InputClear();
	// Puts the history position back on the edited line, so the walk below starts there whatever
	// the Up above did.
	inputhist = inputline;
	for (const char *text : {"a", "b"})
	{
		Type(text);
		Press(KEY_ENTER);
	}
	Execute();
	const char *expected[] = {"b", "a", ""};
	for (const char *text : expected)
	{
		Press(KEY_UPARROW);
		EXPECT_EQ(Line(), text);
	}
	Press(KEY_DOWNARROW);
	EXPECT_EQ(Line(), "a");
	Press(KEY_DOWNARROW);
	EXPECT_EQ(Line(), "b");
	Press(KEY_DOWNARROW);
	EXPECT_EQ(Line(), "") << "past the newest line the edited line is empty";
	EXPECT_EQ(inputhist, inputline);
}

TEST_F(ConsoleInput, HistoryKeepsThe32NewestLines)
{
	for (int i = 0; i < 40; i++)
	{
		Type(std::to_string(i));
		Press(KEY_ENTER);
	}
	Execute();
	Press(KEY_UPARROW);
	EXPECT_EQ(Line(), "39");
	for (int i = 0; i < 40; i++)
		Press(KEY_UPARROW);
	// Entries 9 to 39 are 31 lines; the line being edited takes the 32nd slot. The surplus Up
	// presses stop at the oldest entry instead of wrapping round to "39".
	EXPECT_EQ(Line(), "9") << "the oldest line kept after 32 entries is the 9th";
}

// The console input remembers that the console key is down until its key-up arrives. Repeats in
// between are taken but ignored; the key-up itself is not taken, yet it rearms the key.
TEST_F(ConsoleInput, ConsoleKeyTogglesOncePerPress)
{
	consoleready = false;
	EXPECT_TRUE(Press(KEY_CONSOLE));
	EXPECT_TRUE(consoletoggle);
	consoletoggle = false;
	EXPECT_TRUE(Press(KEY_CONSOLE)) << "key repeat is taken";
	EXPECT_FALSE(consoletoggle) << "but does not toggle again";
	EXPECT_FALSE(Send(ev_keyup, KEY_CONSOLE));
	EXPECT_TRUE(Press(KEY_CONSOLE));
	EXPECT_TRUE(consoletoggle);

	// Mouse motion carries key 0, which the empty slots of the control hold.
	consoletoggle = false;
	EXPECT_FALSE(Send(ev_mouse, 0));
	// The key is still down from the press before the mouse event, so a toggle here would show
	// that the motion was mistaken for a key-up.
	EXPECT_TRUE(Press(KEY_CONSOLE));
	EXPECT_FALSE(consoletoggle) << "motion is no release of the console key";
	Send(ev_keyup, KEY_CONSOLE);

	consoletoggle = false;
	consoleready = true;
	EXPECT_TRUE(Press(KEY_ESCAPE));
	EXPECT_TRUE(consoletoggle);
	consoletoggle = false;
	EXPECT_FALSE(Send(ev_keyup, KEY_ESCAPE)) << "a key up is never taken";
	EXPECT_FALSE(consoletoggle);
}

// A first start has only the built-in controls: their console key is what
// opens the console in play, as Escape only closes it.
TEST_F(ConsoleInput, TheBuiltInControlsOpenTheConsoleWithTheTildeKey)
{
	std::memset(gamecontrol, 0, sizeof gamecontrol);
	con_hooks.default_controls();
	consoleready = false;
	EXPECT_FALSE(Press(KEY_ESCAPE));
	EXPECT_FALSE(consoletoggle) << "Escape does not open the console";
	EXPECT_TRUE(Press(KEY_CONSOLE));
	EXPECT_TRUE(consoletoggle) << "the TILDE key opens it";
	EXPECT_FALSE(Send(ev_keyup, KEY_CONSOLE));

	consoletoggle = false;
	consoleready = true;
	EXPECT_TRUE(Press(KEY_CONSOLE));
	EXPECT_TRUE(consoletoggle) << "and closes it again";
	EXPECT_EQ(Line(), "") << "without typing its character";
	Send(ev_keyup, KEY_CONSOLE); // the console input keeps a held key past the engine's resets
}

TEST_F(ConsoleInput, KeysThatNeverReachTheConsole)
{
	yrvo::test::UseAttackMode(1);
	EXPECT_FALSE(Press(KEY_CONSOLE)) << "time attack";
	EXPECT_FALSE(consoletoggle);
	// SetUp does not reset the attack mode, so it is put back here before the remaining checks.
	yrvo::test::UseAttackMode(0);

	chat_on = true;
	EXPECT_FALSE(Press('a')) << "chat line open";
	chat_on = false;

	EXPECT_FALSE(Press(KEY_JOY1 + 3)) << "gamepad key of no control";
	EXPECT_TRUE(Press(KEY_JOY1)) << "gamepad key of a control";
	EXPECT_FALSE(Send(ev_mouse, 0));
}

TEST_F(ConsoleInput, BoundKeysRunWhileTheConsoleIsClosed)
{
	Execute();
	COM_BufAddText("bind k zqa\nbind \"keypad 5\" \"zqb; zqa\"\n");
	Execute();
	consoleready = false;

	EXPECT_TRUE(Press('k'));
	EXPECT_TRUE(Press(KEY_KEYPAD5));
	// The keys only queue their text. Once executed, k has added one run and keypad 5 two, which
	// makes the 3 below.
	Execute();
	EXPECT_EQ(zq_runs, 3);

	EXPECT_FALSE(Press('j')) << "unbound key";
	menuactive = true;
	EXPECT_FALSE(Press('k')) << "the menu gets the key";
	Execute();
	EXPECT_EQ(zq_runs, 3);
}

// What a script's line queues or runs is the script's too: choices, files run
// by exec and key bindings made by a script cannot reach a variable closed to
// scripts, while the same lines typed by the player can.
TEST_F(ConsoleInput, ScriptFlagFollowsWhatALineQueues)
{
	static CVarList list;
	static consvar_t closed = consvar_t::Builder(list).name("scriptclosed_t").defaultvalue("0").no_lua();
	if (!CV_FindVar("scriptclosed_t"))
		CV_RegisterList(&list);
	char path[] = "/tmp/yrvo_scriptflag_XXXXXX";
	int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	const std::string text = "scriptclosed_t 7\n";
	ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
	close(fd);
	const std::string lines[] = {
		"choose \"scriptclosed_t 7\"\n",
		"chooseweighted \"scriptclosed_t 7\" 1\n",
		std::string("exec ") + path + " -silent\n",
		"bind k \"scriptclosed_t 7\"\n",
	};
	for (int32_t flags : {int32_t{COM_FROMLUA}, int32_t{0}})
		for (const std::string &line : lines)
		{
			SCOPED_TRACE(line + (flags ? " from a script" : " typed"));
			CV_StealthSet(&closed, "0");
			COM_BufAddTextEx(line.c_str(), flags);
			Execute();
			// Bound keys run only with the console closed. For the bind line this press is what
			// queues the command; the other three lines have already acted in Execute, and k is
			// unbound for them.
			consoleready = false;
			Press('k');
			consoleready = true;
			Execute();
			EXPECT_EQ(closed.value, flags ? 0 : 7);
			// Removes the binding, so that k is unbound again in the next round.
			COM_BufAddText("bind k\n");
			Execute();
		}
	unlink(path);
}

TEST_F(ConsoleInput, BindCommand)
{
	auto run = [](const std::string &text) {
		testing::internal::CaptureStderr();
		COM_BufAddText(text.c_str());
		COM_BufExecute();
		return testing::internal::GetCapturedStderr();
	};
	const std::string usage = "bind <keyname> [<command>]: create shortcut keys to command(s)\nBind table :\n";
	CON_ResetBuffer(70);
	EXPECT_EQ(run("bind\n"), usage + "(empty)\n");
	EXPECT_EQ(BufferLine(2),
		"\x80\x82"
		"Bind table :")
		<< "the heading is yellow";
	EXPECT_EQ(run("bind nosuchkey zqa\n"), "NOTICE: Invalid key name\n");
	EXPECT_EQ(run("bind KEY301 zqa\n"), "NOTICE: Invalid key name\n");
	EXPECT_EQ(run("bind \"up arrow\" \"echo up\"\nbind MOUSE1 zqb\nbind k zqa\n"), "");
	// Three arguments after bind are too many, so it prints the usage and the table. The rows
	// follow the key numbers, not the order of binding: k was bound last and comes first.
	EXPECT_EQ(run("bind a b c\n"), usage + "k : \"zqa\"\nUP ARROW : \"echo up\"\nMOUSE1 : \"zqb\"\n");
	run("bind k\n");
	EXPECT_EQ(bindtable[int('k')], nullptr) << "two arguments clear the binding";
	ASSERT_NE(bindtable[KEY_MOUSE1], nullptr);
	EXPECT_STREQ(bindtable[KEY_MOUSE1], "zqb");
}

TEST_F(ConsoleInput, BindingsReadFromAConfigurationFile)
{
	char path[] = "/tmp/yrvo_bind_XXXXXX";
	int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	const std::string text = "bind \"PAGE DOWN\" \"zqa\"\nbind KEY256 \"say hi\"\nbind z \"zqb\"\n";
	ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
	close(fd);
	testing::internal::CaptureStderr();
	COM_BufAddText((std::string("exec ") + path + "\n").c_str());
	COM_BufExecute();
	testing::internal::GetCapturedStderr();
	std::remove(path);

	ASSERT_NE(bindtable[KEY_PGDN], nullptr);
	EXPECT_STREQ(bindtable[KEY_PGDN], "zqa");
	ASSERT_NE(bindtable[KEY_JOY1], nullptr);
	EXPECT_STREQ(bindtable[KEY_JOY1], "say hi");
	ASSERT_NE(bindtable[int('z')], nullptr);
	EXPECT_STREQ(bindtable[int('z')], "zqb");
}

TEST_F(ConsoleInput, ANewSessionStartsWithoutTheLastOnesBindingsAndHistory)
{
	COM_BufAddText("bind k zqa\n");
	COM_BufExecute();
	ASSERT_NE(bindtable[int('k')], nullptr);
	std::snprintf(inputlines[0], CON_MAXPROMPTCHARS, "%s", "typed");
	inputline = inputhist = 3;
	yrvo::test::ResetEngine();
	EXPECT_EQ(bindtable[int('k')], nullptr);
	EXPECT_STREQ(inputlines[0], "");
	EXPECT_EQ(inputline, 0);
	EXPECT_EQ(inputhist, 0);
}

// Shift and Caps Lock cancel out on letters, and Caps Lock leaves digits alone. Keypad keys give
// the same character whatever the modifiers, and a key without a character, such as F1, comes back
// unchanged.
TEST(ConsoleShiftChar, ShiftAndCapsLock)
{
	struct Case
	{
		int32_t key;
		uint8_t shift;
		int32_t caps;
		int32_t result;
	};
	// clang-format off
	const Case cases[] = {
		{'a', 0, 0, 'a'}, {'a', 1, 0, 'A'}, {'a', 0, 1, 'A'}, {'a', 1, 1, 'a'},
		{'1', 1, 0, '!'}, {'1', 0, 1, '1'}, {'/', 1, 0, '?'}, {KEY_CONSOLE, 1, 0, '~'},
		{KEY_KEYPAD5, 0, 0, '5'}, {KEY_KEYPAD5, 1, 1, '5'}, {KEY_KEYPAD7, 1, 0, '7'},
		{KEY_KPADDEL, 0, 0, '.'}, {KEY_MINUSPAD, 0, 0, '-'}, {KEY_KPADSLASH, 1, 0, '/'},
		{KEY_F1, 1, 0, KEY_F1},
	};
	// clang-format on
	for (const Case &c : cases)
	{
		shiftdown = c.shift;
		capslock = c.caps;
		EXPECT_EQ(CON_ShiftChar(c.key), c.result) << c.key << " shift " << int(c.shift) << " caps " << c.caps;
	}
	shiftdown = 0;
	capslock = 0;
}

// The outcome depends on the screen scale as well as on the start and direction: a step up from
// Medium gives 768 at scale 3 but 0 at scale 1.
TEST(ConsoleTextSize, StepsByScreenScale)
{
	struct Case
	{
		const char *start;
		int32_t dup;
		int32_t direction;
		int32_t result;
	};
	const Case cases[] = {
		{"Medium", 3, +1, 768},
		{"Medium", 3, -1, 256},
		{"Large", 4, +1, 0},
		{"Huge", 4, +1, 0},
		{"Huge", 4, -1, 768},
		{"Small", 3, -1, 256},
		{"Medium", 1, +1, 0},
		{"Huge", 1, -1, 256},
		{"Small", 2, +1, 768},
	};
	D_RegisterBuiltinSettings();
	for (const Case &c : cases)
	{
		CV_Set(&cv_constextsize, c.start);
		vid.dupx = c.dup;
		AdjustTextSize(c.direction);
		EXPECT_EQ(cv_constextsize.value, c.result) << c.start << " scale " << c.dup << " dir " << c.direction;
	}
	vid.dupx = 1;
}

} // namespace

} // namespace unity_console_console_input_test
