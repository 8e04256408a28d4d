// The two modal pieces: the message box's timing and answers, and text entry
// typed on the keyboard or picked from the on-screen keyboard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "core/keys.h"
#include "core/platform_hooks.h"
#include "game/f_finale.h"
#include "game/f_local.h"
#include "game/g_demo.h"
#include "net/d_netxcmd.h"
#include "playsim/p_user.h"
#include "menus/menu_fixture.h"
#include "sdl/i_video.h"

namespace unity_menus_menu_modal_test
{

namespace
{

using testing::ElementsAre;

// Every answer handed to the routine, oldest first. It sits outside the class because the message
// box takes a plain function pointer, so the fixture's constructor has to empty it for each test.
std::vector<int32_t> answers;
void Answer(int32_t answer)
{
	answers.push_back(answer);
}

std::string entered;
// Works both ways: with text it stores it in entered, with null it only reports what is stored.
// Opening text entry reads its starting text this way, and finishing hands the result back. The
// returned pointer lives only until entered is next changed.
const char *Query(const char *replace)
{
	if (replace)
		entered = replace;
	return entered.c_str();
}

class MenuModal : public MenuWorld
{
protected:
	MenuModal()
	{
		answers.clear();
		entered.clear();
	}
	// Control, shift and the debug setting are globals that some tests write directly. Putting
	// them back here covers a test that stops at a failed ASSERT as well.
	~MenuModal() override
	{
		ctrldown = shiftdown = 0;
		cv_debugvirtualkeyboard.value = 0;
	}

	// One tic of the box with these buttons pressed afresh.
	static void BoxTic(uint32_t buttons = 0)
	{
		// The box must see these buttons as newly pressed, so nothing may count as held from the
		// tic before.
		menucmd[0].buttonsheld = 0;
		menucmd[0].buttons = buttons;
		M_HandleMenuMessage();
	}
	// Opens text entry for typing on the keyboard and lets it fade in.
	static void OpenTyping(uint32_t limit, const char *start = "")
	{
		// The text is seeded before the opening call, because that call fetches its starting text
		// through Query.
		entered = start;
		M_OpenVirtualKeyboard(limit, Query, nullptr);
		M_MenuTypingInput('a' + 1000); // a gamepad code: no typing, no fade step
		menutyping.keyboardtyping = true;
		// Each call with -1 is a tic without a key and raises the fade by one. Typing is accepted
		// at a height of 9, so nine tics are enough from any lower start.
		for (int32_t i = 0; i < 9; i++)
			M_MenuTypingInput(-1);
	}
	// Opens text entry on the on-screen keyboard, fully up.
	static void OpenKeyboard()
	{
		M_OpenVirtualKeyboard(32, Query, nullptr);
		// The switch comes before the tics: with the on-screen keyboard chosen the fade climbs to
		// 18, where typing on the real keyboard would stop at 9.
		M_SwitchVirtualKeyboard(true);
		for (int32_t i = 0; i < 18; i++)
			M_MenuTypingInput(-1);
		ASSERT_EQ(menutyping.fade, 18);
	}
	// One tic of the on-screen keyboard with a direction held or buttons pressed.
	static void KeyboardTic(int8_t vertical, int8_t horizontal, uint32_t buttons = 0)
	{
		// The whole command is cleared first, so no delay, held button or direction from the last
		// tic blocks or adds to this one.
		menucmd[0] = {};
		menucmd[0].vertical = vertical;
		menucmd[0].horizontal = horizontal;
		menucmd[0].buttons = buttons;
		M_MenuTypingInput(-1);
	}
	static void Type(const std::string &text)
	{
		// The cast keeps bytes above 127 positive. Where char is signed, byte 255 would otherwise
		// arrive as -1, which means a tic without a key.
		for (char c : text)
			M_MenuTypingInput(static_cast<unsigned char>(c));
	}
};

// ---------------------------------------------------------------- the message box

TEST_F(MenuModal, AnAnswerActsOnePauseAndNineFadeTicsAfterThePress)
{
	M_StartMessage("Question", "Really?", Answer, MM_YESNO);
	EXPECT_STREQ(menumessage.confirmlabel, "Yes");
	EXPECT_STREQ(menumessage.defaultlabel, "No");
	// The box starts at 1, so the eight tics below bring it to 9, fully shown. Only the press
	// after that is taken.
	EXPECT_EQ(menumessage.fade, 1);
	// Presses during the fade-in are ignored.
	for (int32_t i = 0; i < 8; i++)
		BoxTic(MENUBTN_A);
	EXPECT_EQ(menumessage.fade, 9);
	EXPECT_EQ(menumessage.closing, 0);
	BoxTic(MENUBTN_B);
	EXPECT_EQ(menumessage.closing, 3);
	EXPECT_EQ(menumessage.answer, 2);
	int32_t calledafter = 0;
	// The tenth tic is expected: one of pause, then nine of fading. The limit of 12 ends the loop
	// if the routine is never called, and calledafter then stays 0 and fails the check.
	for (int32_t tic = 1; tic <= 12 && answers.empty(); tic++)
	{
		BoxTic(tic == 1 ? MENUBTN_A : 0); // a second answer while closing changes nothing
		if (!answers.empty())
			calledafter = tic;
	}
	EXPECT_EQ(calledafter, 10);
	EXPECT_THAT(answers, ElementsAre(2));
	EXPECT_FALSE(menumessage.active);
}

TEST_F(MenuModal, LabelsFollowTheRoutineAndTheKind)
{
	struct Case
	{
		// A null label asks for the default wording. Without a routine there is nothing to
		// confirm, so the kind becomes MM_NOTHING and only the default label is left. The unknown
		// kind 7 is kept as it is, but loses even the confirm label it was given.
		void (*routine)(int32_t);
		int32_t kind;
		const char *confirm, *fallback;
		const char *wantconfirm, *wantdefault;
		int32_t wantkind;
	} const cases[] = {
		{nullptr, MM_YESNO, nullptr, nullptr, nullptr, "OK", MM_NOTHING},
		{nullptr, MM_NOTHING, "Go", "Return to Menu", nullptr, "Return to Menu", MM_NOTHING},
		{Answer, MM_YESNO, nullptr, nullptr, "Yes", "No", MM_YESNO},
		{Answer, MM_YESNO, "Sure", "Never", "Sure", "Never", MM_YESNO},
		{Answer, 7, "Sure", nullptr, nullptr, "OK", 7},
	};
	for (const Case &c : cases)
	{
		// Each case starts its box over the one before without closing it, so this also shows that
		// a new message replaces every label and the kind.
		M_StartMessage("H", "Body", c.routine, c.kind, c.confirm, c.fallback);
		// EXPECT_STREQ accepts two null pointers as equal, which is how the cases without a
		// confirm label pass.
		EXPECT_STREQ(menumessage.confirmlabel, c.wantconfirm);
		EXPECT_STREQ(menumessage.defaultlabel, c.wantdefault);
		EXPECT_EQ(menumessage.kind, c.wantkind);
	}
}

TEST_F(MenuModal, APlainBoxClosesWithAnswerZeroOnEitherButton)
{
	for (uint32_t button : {MENUBTN_A, MENUBTN_X})
	{
		answers.clear();
		M_StartMessage("Note", "Read me.", Answer);
		// Skips the fade-in by setting the fully shown height, so the very next press counts.
		menumessage.fade = 9;
		BoxTic(button);
		// These ten tics carry the box through its pause and fade, after which the routine has
		// been called.
		for (int32_t i = 0; i < 10; i++)
			BoxTic();
		EXPECT_THAT(answers, ElementsAre(0));
	}
	// Without a routine the box simply goes.
	M_StartMessage("Note", "Read me.");
	menumessage.fade = 9;
	BoxTic(MENUBTN_A);
	for (int32_t i = 0; i < 10; i++)
		BoxTic();
	EXPECT_FALSE(menumessage.active);
}

TEST_F(MenuModal, StoppingIsIgnoredWhileClosingAndTicksWithoutInputTakeNone)
{
	M_StartMessage("Note", "Read me.", Answer, MM_YESNO);
	// Seven ticks take the fade from 1 to 8, and each reports false. The eighth, below, reaches 9
	// and is the first to report that the box can take an answer.
	for (int32_t i = 0; i < 7; i++)
		EXPECT_FALSE(M_MenuMessageTick());
	menucmd[0].buttons = MENUBTN_A;
	EXPECT_TRUE(M_MenuMessageTick()) << "fully shown, not closing";
	EXPECT_EQ(menumessage.closing, 0) << "the tick without input reads no button";
	// The first stop sets the answer and starts the closing; the second finds the box closing and
	// is dropped, so 5 is kept and not 1.
	M_StopMessage(5);
	M_StopMessage(1);
	EXPECT_EQ(menumessage.answer, 5);
	EXPECT_FALSE(M_MenuMessageTick());
	for (int32_t i = 0; i < 10; i++)
		M_MenuMessageTick();
	EXPECT_THAT(answers, ElementsAre(5));
}

TEST_F(MenuModal, TheBodyIsCutAt255AndSizedByItsLines)
{
	// The string holds three breaks, but the one at its very end is left out, so two count towards
	// the height of 32.
	M_StartMessage("H", "one\ntwo\nthree\n");
	EXPECT_EQ(menumessage.height, 16 + 16) << "the last character's break does not count";
	EXPECT_EQ(menumessage.width, 255);
	const std::string longtext(300, 'x');
	M_StartMessage("H", longtext.c_str());
	EXPECT_EQ(std::string(menumessage.message), std::string(255, 'x'));
	// A cut never leaves a colour code without the text it colours.
	const std::string coloured = std::string(254, 'x') + "\x85" + "red";
	// Byte 255 of this text is the colour code itself. Cutting at 255 would keep the code and lose
	// the word after it, so the code goes too and 254 characters are left.
	M_StartMessage("H", coloured.c_str());
	EXPECT_EQ(std::string(menumessage.message), std::string(254, 'x'));
}

TEST_F(MenuModal, ClosingTheMenuDropsTheBoxWithoutItsRoutine)
{
	G_SetGamestate(GS_LEVEL);
	M_StartControlPanel();
	// The routine is given so that a call would show in answers. Closing the menu is no answer,
	// not even the 0 of a plain box.
	M_StartMessage("Note", "Read me.", Answer);
	M_ClearMenus(false);
	EXPECT_FALSE(menumessage.active);
	EXPECT_TRUE(answers.empty());
}

// ---------------------------------------------------------------- typing on the keyboard

TEST_F(MenuModal, TypingStopsAtTheLimitAndFinishesOnEnterOrEscape)
{
	OpenTyping(6, "ab");
	EXPECT_STREQ(menutyping.cache, "ab");
	CallTrace_Start();
	// Recording starts only after text entry is open, so the count below holds nothing but typing
	// sounds.
	yrvo::test::RecordSounds();
	// Two of the six places are taken by "ab", so c, d, e and f fit with one sound each, while g
	// and h are refused in silence.
	Type("cdefgh");
	EXPECT_STREQ(menutyping.cache, "abcdef") << "a profile name stops at 6 characters";
	EXPECT_EQ(Sounds().size(), 4u) << "typing past the limit plays nothing";
	M_MenuTypingInput(KEY_BACKSPACE);
	EXPECT_STREQ(menutyping.cache, "abcde");
	M_MenuTypingInput(KEY_ESCAPE);
	EXPECT_EQ(entered, "abcde") << "escape hands the text back like enter";
	EXPECT_TRUE(menutyping.closing);
	// The text is handed back at once, but the entry stays active while it fades from 9 to 0. Only
	// then is the cache let go and its pointer null.
	for (int32_t i = 0; i < 9; i++)
		M_MenuTypingInput(-1);
	EXPECT_FALSE(menutyping.active);
	EXPECT_EQ(menutyping.cache, nullptr);
}

TEST_F(MenuModal, EnterDuringTheFadeInIsIgnored)
{
	entered = "start";
	M_OpenVirtualKeyboard(32, Query, nullptr);
	// No tic has passed since the opening, so the fade is still below 9 and the key must not close
	// the entry.
	M_MenuTypingInput(KEY_ENTER);
	EXPECT_FALSE(menutyping.closing);
	EXPECT_LT(menutyping.fade, 9);
	// Codes over 255 are gamepad buttons: they switch to the on-screen keyboard and do nothing else.
	M_MenuTypingInput(KEY_JOY1);
	EXPECT_FALSE(menutyping.keyboardtyping);
}

TEST_F(MenuModal, ControlAndShiftEditWithTheClipboard)
{
	// Static because the hooks are plain function pointers: a lambda converts to one only if it
	// captures nothing, and it can still reach a static variable.
	static std::string clipboard;
	// The hooks are shared by the whole program and are put back at the end of the test. The
	// checks between are all EXPECT, which carry on after a failure, so the restore is reached.
	const auto copy = platform_hooks.clipboard_copy;
	const auto paste = platform_hooks.clipboard_paste;
	platform_hooks.clipboard_copy = [](const char *data, size_t size) {
		clipboard.assign(data, size);
		return 0;
	};
	platform_hooks.clipboard_paste = []() -> const char * { return clipboard.c_str(); };

	OpenTyping(12, "hello");
	ctrldown = 1;
	M_MenuTypingInput('c');
	EXPECT_EQ(clipboard, "hello");
	// Called directly to see its return value: with control held, a letter that is no shortcut
	// must not be typed as text either.
	EXPECT_FALSE(M_ChangeStringCvar('q')) << "control with another letter does nothing";
	M_MenuTypingInput('x');
	EXPECT_STREQ(menutyping.cache, "");
	// The literal is split after \x01 because e and f are hex digits and would be read as part of
	// the escape. Without the line break and the control byte 16 letters are left, of which the
	// first 12 fit.
	clipboard = "ab\ncd\x01"
				"efghijklmnop";
	M_MenuTypingInput('v');
	EXPECT_STREQ(menutyping.cache, "abcdefghijkl") << "printable characters only, up to the limit";
	ctrldown = 0;
	shiftdown = 1;
	M_MenuTypingInput(241); // shift+delete cuts
	EXPECT_STREQ(menutyping.cache, "");
	EXPECT_EQ(clipboard, "abcdefghijkl");
	M_MenuTypingInput(240); // shift+insert pastes
	EXPECT_STREQ(menutyping.cache, "abcdefghijkl");
	shiftdown = 0;
	ctrldown = 1;
	// Emptied first, since it already holds the same text from the cut and the check could not
	// tell a new copy from the old one.
	clipboard.clear();
	M_MenuTypingInput(240); // control+insert copies
	EXPECT_EQ(clipboard, "abcdefghijkl");
	ctrldown = 0;
	M_MenuTypingInput(241);
	EXPECT_STREQ(menutyping.cache, "") << "delete empties the text";

	platform_hooks.clipboard_copy = copy;
	platform_hooks.clipboard_paste = paste;
}

// ---------------------------------------------------------------- the on-screen keyboard

TEST_F(MenuModal, TheOnScreenKeyboardWrapsAndSkipsAcrossWideKeys)
{
	OpenKeyboard();
	// Fields run start column, start row, the two directions, then end column and row. Positive
	// means down and right. The grid has columns 0 to 11 and rows 0 to 4. In the bottom row shift
	// covers 0 to 2, the space bar 3 to 7 and enter the rest, so a step right from the space bar
	// goes from 3 to 8.
	struct Move
	{
		int8_t startx, starty, vertical, horizontal;
		int8_t endx, endy;
	} const moves[] = {
		{3, 4, 0, 1, 8, 4},   // right from the space bar lands on enter
		{3, 4, 0, -1, 2, 4},  // left from the space bar: the shift key's third cell
		{8, 4, 0, 1, 0, 4},   // right from enter wraps to the shift key
		{0, 1, 0, -1, 11, 1}, // left past the first column wraps
		{10, 0, 0, 1, 0, 0},  // right from backspace wraps over its second cell
		{4, 0, -1, 0, 4, 4},  // up from the top row wraps to the bottom
		{4, 4, 1, 0, 4, 0},   // and down from the bottom back to the top
	};
	for (const Move &m : moves)
	{
		menutyping.keyboardx = m.startx;
		menutyping.keyboardy = m.starty;
		KeyboardTic(m.vertical, m.horizontal);
		// int8_t would print as a character, so the coordinates are widened to show as numbers.
		EXPECT_EQ(menutyping.keyboardx, m.endx) << int(m.startx) << "," << int(m.starty);
		EXPECT_EQ(menutyping.keyboardy, m.endy) << int(m.startx) << "," << int(m.starty);
	}
}

TEST_F(MenuModal, TheOnScreenKeyboardTypesShiftsAndFinishes)
{
	OpenKeyboard();
	// "q", then shift for one capital "W", then caps lock for "ER".
	menutyping.keyboardx = 0;
	menutyping.keyboardy = 1;
	KeyboardTic(0, 0, MENUBTN_A);
	KeyboardTic(0, 0, MENUBTN_C);
	EXPECT_TRUE(menutyping.shift);
	menutyping.keyboardx = 1;
	KeyboardTic(0, 0, MENUBTN_A);
	EXPECT_FALSE(menutyping.shift) << "shift lasts one character";
	KeyboardTic(0, 0, MENUBTN_C);
	// Shift fell back to off after the "W", so two presses are needed: the first gives shift, the
	// second caps lock.
	KeyboardTic(0, 0, MENUBTN_C);
	EXPECT_TRUE(menutyping.capslock) << "extra cycles off, shift, caps lock";
	for (int8_t x : {2, 3})
	{
		menutyping.keyboardx = x;
		KeyboardTic(0, 0, MENUBTN_A);
	}
	EXPECT_STREQ(menutyping.cache, "qWER");
	KeyboardTic(0, 0, MENUBTN_B);
	EXPECT_STREQ(menutyping.cache, "qWE") << "back is backspace";
	// A press on a continuation cell stands for its key: the shift key's third cell.
	menutyping.keyboardx = 2;
	menutyping.keyboardy = 4;
	// The cycle goes on from caps lock to off, the same step the extra button would make.
	KeyboardTic(0, 0, MENUBTN_A);
	EXPECT_FALSE(menutyping.capslock);
	// Column 10 is a continuation cell of the enter key, which begins at column 8.
	menutyping.keyboardx = 10;
	menutyping.keyboardy = 4;
	KeyboardTic(0, 0, MENUBTN_A);
	EXPECT_TRUE(menutyping.closing) << "OK finishes";
	EXPECT_EQ(entered, "qWE");
}

TEST_F(MenuModal, AStickSwitchesToTheOnScreenKeyboardAndAKeyBack)
{
	OpenTyping(32);
	EXPECT_TRUE(menutyping.keyboardtyping);
	M_SwitchVirtualKeyboard(true);
	EXPECT_FALSE(menutyping.keyboardtyping);
	// Nine tics lift the entry from the typing height of 9 to the full 18.
	for (int32_t i = 0; i < 9; i++)
		M_MenuTypingInput(-1);
	EXPECT_EQ(menutyping.fade, 18) << "the keyboard rises";
	// One call does three things: it switches back to typing, enters the letter and lowers the
	// fade by a step, from 18 to 17.
	M_MenuTypingInput('z');
	EXPECT_TRUE(menutyping.keyboardtyping);
	EXPECT_STREQ(menutyping.cache, "z");
	EXPECT_EQ(menutyping.fade, 17) << "and sinks back to the typing height";
	cv_debugvirtualkeyboard.value = 1; // a cheat: set as the cheat would
	M_MenuTypingInput('y');
	EXPECT_FALSE(menutyping.keyboardtyping) << "the debug setting keeps the on-screen keyboard";
}

TEST_F(MenuModal, ClosingTheMenuAbortsTextEntryWithoutHandingBackTheText)
{
	G_SetGamestate(GS_LEVEL);
	M_StartControlPanel();
	OpenTyping(10, "keep");
	// Typing changes only the cache. entered is written when the entry finishes, so after an abort
	// it still holds the text from before.
	Type("xyz");
	M_ClearMenus(false);
	EXPECT_FALSE(menutyping.active);
	EXPECT_EQ(entered, "keep");
}

// ---------------------------------------------------------------- over the title and in a level

TEST_F(MenuModal, TheTitleTicksAndRestartsAnOpenBox)
{
	G_SetGamestate(GS_TITLESCREEN);
	M_StartMessage("Demo Playback", "Refused.");
	g_finale.finalecount = 0;
	F_TitleScreenTicker(true);
	EXPECT_EQ(menumessage.fade, 1) << "the title's first tic starts it, not the box";
	for (int32_t i = 0; i < 8; i++)
		F_TitleScreenTicker(true);
	EXPECT_EQ(menumessage.fade, 9);
	F_StartTitleScreen();
	EXPECT_EQ(menumessage.fade, 1) << "a new title fades the box in again";
	menuactive = true;
	F_TitleScreenTicker(true);
	EXPECT_EQ(menumessage.fade, 1) << "an open menu ticks the box itself";
	menuactive = false;
}

TEST_F(MenuModal, KeepingAReplayAsksForItsTitleOnBOrX)
{
	G_SetGamestate(GS_LEVEL);
	std::snprintf(demo.title, sizeof demo.title, "%s", "Old title");
	EXPECT_FALSE(G_CheckDemoTitleEntry()) << "nothing pressed";
	// The key stays down for the whole test, and the base class's destructor releases it. The
	// refusal while a menu is open is therefore due to the menu and not to a missing press.
	Key('d', true); // "x"
	menuactive = true;
	EXPECT_FALSE(G_CheckDemoTitleEntry()) << "not while a menu is open";
	menuactive = false;
	EXPECT_TRUE(G_CheckDemoTitleEntry());
	EXPECT_EQ(demo.keeprequest, 1);
	ASSERT_TRUE(menutyping.active);
	EXPECT_EQ(menutyping.cachelen, 65u);
	EXPECT_STREQ(menutyping.cache, "Old title");
	menutyping.keyboardtyping = true;
	// Set by hand to the typing height, so the characters below are taken without running the
	// fade.
	menutyping.fade = 9;
	Type("!");
	M_MenuTypingInput(KEY_ENTER);
	EXPECT_STREQ(demo.title, "Old title!");
	// Enter has only started the fade-out. The abort ends it at once, and the replay fields are
	// cleared because the fixture does not reset them.
	M_AbortVirtualKeyboard();
	demo.keeprequest = 0;
	demo.title[0] = '\0';
}

TEST_F(MenuModal, AnOpenMenuPausesOnlyALocalGameOutsideReplays)
{
	// The first case is the one that pauses; the next three each add one thing that forbids it: a
	// replay, a net game, an attack mode. The others vary the game state or close the menu.
	struct Case
	{
		gamestate_t state;
		bool menu, replay, net;
		uint8_t attack;
		bool paused;
	} const cases[] = {
		{GS_LEVEL, true, false, false, 0, true},
		{GS_LEVEL, true, true, false, 0, false},
		{GS_LEVEL, true, false, true, 0, false},
		{GS_LEVEL, true, false, false, 1, false},
		{GS_TITLESCREEN, true, false, false, 0, false},
		{GS_MENU, true, false, false, 0, false},
		{GS_INTERMISSION, true, false, false, 0, true},
		{GS_LEVEL, false, false, false, 0, false},
	};
	for (const Case &c : cases)
	{
		G_SetGamestate(c.state);
		menuactive = c.menu;
		demo.playback = c.replay;
		netgame = c.net;
		modeattacking = c.attack;
		EXPECT_EQ(P_AutoPause(), c.paused) << c.state << " " << c.menu << c.replay << c.net << int(c.attack);
	}
	// All four go back to their resting values first, so that the lost window is the only reason
	// left to pause below.
	menuactive = false;
	demo.playback = false;
	netgame = false;
	modeattacking = 0;
	// A lost window pauses only with the setting on.
	G_SetGamestate(GS_LEVEL);
	window_notinfocus = true;
	CV_StealthSetValue(&cv_pauseifunfocused, 0);
	EXPECT_FALSE(P_AutoPause());
	CV_StealthSetValue(&cv_pauseifunfocused, 1);
	EXPECT_TRUE(P_AutoPause());
	window_notinfocus = false;
	CV_StealthSet(&cv_pauseifunfocused, cv_pauseifunfocused.defaultvalue);
}

} // namespace

} // namespace unity_menus_menu_modal_test
