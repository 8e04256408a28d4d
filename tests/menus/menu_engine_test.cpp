// The menu engine over small screen tables: menu commands and their repeat
// delay, the cursor's walks, rows run by kind, transitions, wipes and cuts
// between screens, the responder's keys, and console-variable rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/music.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/keys.h"
#include "game/f_local.h"
#include "game/m_cond.h"
#include "menus/menu_fixture.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_user.h"

namespace unity_menus_menu_engine_test
{

namespace
{

using Builder = consvar_t::Builder;
using testing::ElementsAre;

// Function keys have consecutive codes, so this is F8; the F3 test further down builds its key as
// KEY_F1 + 2 in the same way.
constexpr int32_t kScreenshotKey = KEY_F1 + 7;

// Must stay above the variables: each builder below takes this list during static initialization,
// which runs top to bottom within a file.
CVarList menu_test_list;
// Values are 16.16 fixed point, so the range 0 to 1 << 16 is 0.0 to 1.0, and stepping moves along
// sixteenths (4096 units).
consvar_t cv_mt_float = Builder(menu_test_list).name("mt_float").defaultvalue("0").min_max(0, 1 << 16).floating_point();
// Same range, plus two named values outside it: Far at 2.0 and Off at -1.0. They show where a step
// past either end lands.
consvar_t cv_mt_extras = Builder(menu_test_list)
							 .name("mt_extras")
							 .defaultvalue("0")
							 .min_max(0, 1 << 16, {{2 << 16, "Far"}, {-(1 << 16), "Off"}})
							 .floating_point();
// The default 3 differs from 0 on purpose for these tests: a reset-on-leave row can be seen to
// read 0 and not its default.
consvar_t cv_mt_count = Builder(menu_test_list).name("mt_count").defaultvalue("3").min_max(0, 9);

// The arguments of every Record call, in order. It outlives a single test, so the fixture's
// constructor empties it.
std::vector<int32_t> calls;
void Record(int32_t choice)
{
	calls.push_back(choice);
}
// Answer switch for Refuse: while true, the close routine returns false and the screen asks to
// stay.
bool refuse = false;
bool Refuse()
{
	return !refuse;
}

// Screens of one test, rebuilt for each.
struct Screens
{
	// Tests pick rows by index (0 call, 1 spacer, 2 arrows, 3 variable, 4 submenu, 5 guarded), so
	// reordering them breaks the itemOn values below. Row 4 holds the address of a later member,
	// which is fine because only the address is taken here. The screens point into their own
	// object in the same way, so a copied Screens would still refer to the original.
	menuitem_t rows[6] = {
		{MIK_CALL | MID_TEXT, "Call", nullptr, nullptr, Record, 0, 0},
		{MIK_SPACER | MID_GAP, nullptr, nullptr, nullptr, {}, 0, 0},
		{MIK_ARROWS | MID_TEXT, "Arrows", nullptr, nullptr, Record, 0, 0},
		{MIK_CVAR | MCV_RESETONLEAVE | MID_TEXT, "Reset", nullptr, nullptr, &cv_mt_count, 0, 0},
		{MIK_SUBMENU | MID_TEXT, "Deeper", nullptr, nullptr, &other, 0, 0},
		{MIK_CALL | MID_TEXT | MIF_NOTMODIFIED, "Guarded", nullptr, nullptr, Record, 0, 0},
	};
	menuitem_t spacers[3] = {
		{MIK_SPACER, nullptr, nullptr, nullptr, {}, 0, 0},
		{MIK_SPACER, nullptr, nullptr, nullptr, {}, 0, 0},
		{MIK_SPACER, nullptr, nullptr, nullptr, {}, 0, 0},
	};
	menuitem_t handler[1] = {{MIK_HANDLER, nullptr, nullptr, nullptr, Record, 0, 0}};
	// The last two numbers are the transition group and its length in tics. main and other share
	// group 1, with 5 and 3 tics, so a change between them slides; elsewhere (2) and handled (3)
	// are in other groups. main has no parent, which makes it the root for Back.
	menudef_t main{6, nullptr, 0, rows, 40, 40, 0, 0, 0, nullptr, 1, 5};
	// Borrows main's row table but shows one row of it. A test may raise itemcount up to 6 without
	// leaving the array.
	menudef_t other{1, &main, 0, rows, 40, 40, 0, 0, 0, nullptr, 1, 3};
	menudef_t elsewhere{3, &main, 0, spacers, 0, 0, 0, 0, 0, nullptr, 2, 5};
	menudef_t handled{1, &main, 0, handler, 0, 0, 0, 0, 0, nullptr, 3, 0};
};

// Fixture that starts each test with known variables, an empty call record and new screens. Input
// comes in two ways: Key and Sample go through the key bindings, while Tics and Steer write player
// 0's command directly and then run M_Ticker, so those tests don't depend on bindings.
class MenuEngine : public MenuWorld
{
protected:
	MenuEngine()
	{
		// The constructor runs for every test but the variables are registered from one shared
		// list, so this is skipped when the list holds nothing. Capturing keeps any console output
		// of the registration out of the test log.
		if (menu_test_list.size())
			yrvo::test::Captured([] { CV_RegisterList(&menu_test_list); });
		// The variables are global, so a value left by an earlier test would otherwise carry over.
		for (consvar_t *cv : {&cv_mt_float, &cv_mt_extras, &cv_mt_count})
			CV_StealthSet(cv, cv->defaultvalue);
		calls.clear();
		refuse = false;
		M_NewGameDataStruct(); // as start-up makes it
	}

	// Runs tics of the menu with these buttons held (pressed afresh each tic when fresh).
	static void Tics(int32_t n, uint32_t buttons = 0, bool fresh = false)
	{
		for (int32_t i = 0; i < n; i++)
		{
			// A press counts as fresh only if the button was not held the tic before. Copying last
			// tic's buttons makes a steady hold; writing 0 makes each tic look like a new press.
			menucmd[0].buttonsheld = fresh ? 0 : menucmd[0].buttons;
			menucmd[0].buttons = buttons;
			M_Ticker();
		}
	}
	// One tic of a direction. The axes and the repeat delay are cleared afterwards, so two Steer
	// calls in a row both act.
	static void Steer(int8_t vertical, int8_t horizontal)
	{
		menucmd[0].vertical = vertical;
		menucmd[0].horizontal = horizontal;
		M_Ticker();
		menucmd[0].vertical = menucmd[0].horizontal = 0;
		menucmd[0].delay = 0;
	}

	Screens s;
};

// ---------------------------------------------------------------- menu commands

TEST_F(MenuEngine, HeldInputRepeatsAfterShorteningDelays)
{
	std::vector<int16_t> delays;
	for (int32_t i = 0; i < 8; i++)
	{
		M_SetMenuDelay(0);
		delays.push_back(menucmd[0].delay);
	}
	// Each repeat waits one tic less than the last, from 6 down to a floor of 2.
	EXPECT_THAT(delays, ElementsAre(6, 5, 4, 3, 2, 2, 2, 2));
	// Letting go of everything makes the next press act at once and count afresh.
	Sample();
	EXPECT_EQ(menucmd[0].delay, 2);
	// The count selects the place in that series, so with 0 the next M_SetMenuDelay gives 6 again
	// and not 2.
	EXPECT_EQ(menucmd[0].delaycount, 0u);
	M_SetMenuDelay(0);
	EXPECT_EQ(menucmd[0].delay, 6);

	// Up and down together move nothing, yet still count as input.
	Key(KEY_UPARROW, true);
	Key(KEY_DOWNARROW, true);
	// 5 is neither the 2 nor the 6 seen above, so finding it again shows that the sample left the
	// delay alone.
	menucmd[0].delay = 5;
	Sample();
	EXPECT_EQ(menucmd[0].vertical, 0);
	EXPECT_EQ(menucmd[0].delay, 5);
}

TEST_F(MenuEngine, APressIsFreshOnlyAfterARelease)
{
	Key('a', true);
	Sample();
	EXPECT_TRUE(M_MenuConfirmPressed(0));
	// The key is still down, so this second sample sees the button as held from the first.
	Sample();
	EXPECT_FALSE(M_MenuConfirmPressed(0)) << "held since the tic before";
	EXPECT_TRUE(M_MenuConfirmHeld(0));
	Key('a', false);
	Sample();
	EXPECT_FALSE(M_MenuConfirmHeld(0));
	Press('a');
	EXPECT_TRUE(M_MenuConfirmPressed(0));

	// Back is B or X; a mask counts as held when any of its buttons was down.
	Key('d', true);
	Sample();
	EXPECT_TRUE(M_MenuBackPressed(0));
	// 'd' was X and is now held; left shift adds B. B alone is therefore a fresh press, but B | X
	// is not, because X was already down.
	Key(KEY_LSHIFT, true);
	Sample();
	EXPECT_TRUE(M_MenuButtonPressed(0, MENUBTN_B));
	EXPECT_FALSE(M_MenuButtonPressed(0, MENUBTN_B | MENUBTN_X));
	// Valid players are 0 to MENUCMD_PLAYERS - 1; one below and one past the end both answer
	// false.
	EXPECT_FALSE(M_MenuConfirmPressed(-1));
	EXPECT_FALSE(M_MenuConfirmPressed(MENUCMD_PLAYERS));
}

TEST_F(MenuEngine, ScreenshotKeysHideEveryOtherInputOfTheTic)
{
	Key('a', true);
	Key(KEY_UPARROW, true);
	Key(kScreenshotKey, true);
	menucmd[0].delay = 4;
	Sample();
	EXPECT_EQ(menucmd[0].buttons, MENUBTN_SCREENSHOT);
	EXPECT_EQ(menucmd[0].vertical, 0);
	EXPECT_EQ(menucmd[0].delay, 4) << "the repeat delay keeps its value";
	// The other two keys were never released, so they come back as soon as the screenshot key is
	// up.
	Key(kScreenshotKey, false);
	Sample();
	EXPECT_EQ(menucmd[0].buttons, MENUBTN_A);
	EXPECT_EQ(menucmd[0].vertical, -1);
}

TEST_F(MenuEngine, EscapeBacksOutWhereEscapeIsAllowed)
{
	// Unbinds B and X for the first player, so a B in the command can only come from Escape.
	for (int32_t &key : gamecontrol[0][gc_b])
		key = 0;
	for (int32_t &key : gamecontrol[0][gc_x])
		key = 0;
	Key(KEY_ESCAPE, true);
	// The second argument says whether Escape may stand for B; the key state is the same in both
	// calls.
	M_UpdateMenuCMD(0, false);
	EXPECT_FALSE(menucmd[0].buttons & MENUBTN_B);
	M_UpdateMenuCMD(0, true);
	EXPECT_TRUE(menucmd[0].buttons & MENUBTN_B);
}

// ---------------------------------------------------------------- opening and the tic

TEST_F(MenuEngine, NoRowIsConfirmedForSevenTicsAfterOpening)
{
	OpenOn(&s.main);
	// Zeroed first, so the 7 read below must have been written by M_StartControlPanel.
	for (menuplayercmd_t &cmd : menucmd)
		cmd.delay = 0;
	M_StartControlPanel(); // already open in a level: only the commands start over
	EXPECT_EQ(menucmd[0].delay, 7);
	int32_t confirmedat = 0;
	for (int32_t tic = 1; tic <= 8 && !confirmedat; tic++)
	{
		Tics(1, MENUBTN_A, true);
		if (!calls.empty())
			confirmedat = tic;
	}
	// Every tic carries a fresh press: the first six are dropped while the delay runs down, and
	// the seventh runs the row. The loop allows an eighth tic so that a late confirm shows up as a
	// wrong number.
	EXPECT_EQ(confirmedat, 7);
	EXPECT_THAT(calls, ElementsAre(0)) << "a call row gets its own row number";
}

TEST_F(MenuEngine, CursorSkipsSpacersWrapsAndResetsOnLeaving)
{
	OpenOn(&s.main);
	EXPECT_EQ(itemOn, 0);
	EXPECT_TRUE(M_NextOpt());
	EXPECT_EQ(itemOn, 2) << "the spacer is skipped";
	EXPECT_TRUE(M_PrevOpt());
	EXPECT_TRUE(M_PrevOpt());
	EXPECT_EQ(itemOn, 5) << "up from the first row wraps to the last";

	itemOn = 3;
	// 7 is neither 0 nor the default 3, so the check below can tell a reset from an untouched
	// value and from a return to the default.
	CV_StealthSetValue(&cv_mt_count, 7);
	M_NextOpt();
	EXPECT_EQ(cv_mt_count.value, 0) << "a reset-on-leave row reads 0 once the cursor leaves";

	// Without wrapping, a step past either end returns false and leaves the cursor where it was.
	s.main.flags = MENUF_NOWRAP;
	itemOn = 5;
	EXPECT_FALSE(M_NextOpt());
	EXPECT_EQ(itemOn, 5);
	itemOn = 0;
	EXPECT_FALSE(M_PrevOpt());
	EXPECT_EQ(itemOn, 0);

	// All spacers: every row is tried once and the cursor stays.
	M_SetupNextMenu(&s.elsewhere, true);
	// From row 1 the walk tries 2, 0 and 1 again, then stops. It still returns true although the
	// cursor has not moved.
	itemOn = 1;
	EXPECT_TRUE(M_NextOpt());
	EXPECT_EQ(itemOn, 1);
}

TEST_F(MenuEngine, EnteringAScreenClampsItsCursor)
{
	OpenOn(&s.main);
	// A remembered row 40 on a screen of 3 rows is pulled back to the last one, 2.
	s.other.lastitem = 40;
	s.other.itemcount = 3;
	M_SetupNextMenu(&s.other, true);
	EXPECT_EQ(itemOn, 2);
	s.main.lastitem = 1; // a spacer
	M_SetupNextMenu(&s.main, true);
	EXPECT_EQ(itemOn, 0);
	// A negative remembered row goes to the first row.
	s.main.lastitem = -3;
	M_SetupNextMenu(&s.main, true);
	EXPECT_EQ(itemOn, 0);
}

TEST_F(MenuEngine, RowsRunByTheirKind)
{
	OpenOn(&s.main);
	itemOn = 2;
	CallTrace_Start();
	yrvo::test::RecordSounds();
	Steer(0, -1);
	Steer(0, 1);
	Tics(1, MENUBTN_C, true);
	// The C press started the repeat delay, and Tics doesn't clear it as Steer does, so the
	// confirm would be ignored without this.
	menucmd[0].delay = 0;
	Tics(1, MENUBTN_A, true);
	// A confirm on an arrows row passes 2, which tells it apart from a step right (1); C passes
	// -1.
	EXPECT_THAT(calls, ElementsAre(0, 1, -1, 2)) << "arrows: left, right, C, confirm";
	EXPECT_THAT(Sounds(), ElementsAre(413, 413, 413, 413));

	// R and L step like right and left.
	calls.clear();
	menucmd[0].delay = 0;
	Tics(1, MENUBTN_R, true);
	EXPECT_THAT(calls, ElementsAre(1));

	// A submenu row enters its screen with a transition of the shared group.
	menucmd[0].delay = 0;
	itemOn = 4;
	Tics(1, MENUBTN_A, true);
	EXPECT_EQ(menutransition.to, &s.other);
	// The row is remembered when the transition starts, so coming back finds the cursor on it.
	EXPECT_EQ(s.main.lastitem, 4);
	EXPECT_TRUE(M_NoFurtherInput());

	// A handler row takes every tic itself.
	menutransition = {};
	// The unfinished transition is wiped before this change, since it blocks input.
	M_SetupNextMenu(&s.handled, true);
	calls.clear();
	menucmd[0].delay = 0;
	// No button is down, yet the handler is called with -1 on each tic.
	Tics(3);
	EXPECT_THAT(calls, ElementsAre(-1, -1, -1));
}

TEST_F(MenuEngine, AGuardedRowInAModifiedGameShowsTheNotice)
{
	OpenOn(&s.main);
	itemOn = 5;
	majormods = true;
	Tics(1, MENUBTN_A, true);
	// Put back before the checks, because a failing ASSERT leaves the test at once and the flag
	// would stay set for later tests.
	majormods = false;
	EXPECT_TRUE(calls.empty());
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.header, "Modified Game");
	EXPECT_STREQ(menumessage.message, "This cannot be done with complex addons\nor in a cheated game.");
}

TEST_F(MenuEngine, SameGroupSlidesOtherGroupsFadeOrCut)
{
	// Same group: from's 5 tics out, the change, to's 3 tics in, no input meanwhile.
	OpenOn(&s.main);
	// Passing false asks for the transition, so currentMenu is still the old screen right after
	// the call; true, as used elsewhere, changes it at once.
	M_SetupNextMenu(&s.other, false);
	EXPECT_EQ(currentMenu, &s.main);
	int32_t changedat = 0, endedat = 0;
	for (int32_t tic = 1; tic <= 10; tic++)
	{
		Tics(1);
		if (!changedat && currentMenu == &s.other)
			changedat = tic;
		if (!endedat && menutransition.tic == 0 && menutransition.target == 0)
			endedat = tic;
	}
	EXPECT_EQ(changedat, 5);
	// 5 tics out plus 3 tics in.
	EXPECT_EQ(endedat, 8);

	// Another group in a level cuts at once.
	M_SetupNextMenu(&s.elsewhere, false);
	EXPECT_EQ(currentMenu, &s.elsewhere);
	EXPECT_FALSE(menuwipe);

	// In the menu-only state it fades to black; the drawer's next frame fades back.
	G_SetGamestate(GS_MENU);
	M_SetupNextMenu(&s.main, false);
	EXPECT_EQ(currentMenu, &s.main);
	EXPECT_TRUE(menuwipe);
	Tics(1);
	EXPECT_TRUE(M_NoFurtherInput()) << "no input until the fade-in";
	// Drawing, not the tic, ends the wipe: menuwipe stays set until M_Drawer has run.
	M_Drawer();
	EXPECT_FALSE(menuwipe);
	G_SetGamestate(GS_LEVEL);
}

TEST_F(MenuEngine, ARefusingCloseRoutineKeepsTheScreenAndTheMenu)
{
	OpenOn(&s.main);
	s.main.closeroutine = Refuse;
	refuse = true;
	// Skipping the transition does not skip the close routine; it is asked here too.
	M_SetupNextMenu(&s.elsewhere, true);
	EXPECT_EQ(currentMenu, &s.main);
	M_ClearMenus(true);
	EXPECT_TRUE(menuactive);
	// A transition that the routine refuses runs its incoming phase with the old screen.
	M_SetupNextMenu(&s.other, false);
	Tics(8);
	EXPECT_EQ(currentMenu, &s.main);
	EXPECT_EQ(menutransition.tic, 0);
	EXPECT_EQ(menutransition.target, 0);
	// With false the menu closes without heeding the routine's refusal, unlike the call with true
	// above.
	M_ClearMenus(false);
	EXPECT_FALSE(menuactive);
	refuse = false;
}

TEST_F(MenuEngine, BackReturnsClosesOrAsksToQuit)
{
	OpenOn(&s.main);
	M_SetupNextMenu(&s.elsewhere, true);
	itemOn = 2;
	M_GoBack(0);
	EXPECT_EQ(s.elsewhere.lastitem, 2);
	EXPECT_EQ(currentMenu, &s.main) << "another group in a level: a cut";
	M_GoBack(0);
	EXPECT_FALSE(menuactive) << "the root screen in a level closes the menu";

	// During the first run, Back on the root asks to quit.
	G_SetGamestate(GS_TITLESCREEN);
	// The menu was closed by the last Back, so it is opened by hand on the root.
	menuactive = true;
	currentMenu = &s.main;
	M_GoBack(0);
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.header, "Exit Program");
	// The menu stays open behind the question; Back alone does not quit.
	EXPECT_TRUE(menuactive);
}

// ---------------------------------------------------------------- the responder

TEST_F(MenuEngine, F11AndF3ActInEveryState)
{
	inputevent_t f3;
	f3.type = ev_keydown;
	f3.data1 = KEY_F1 + 2;
	struct Case
	{
		gamestate_t state;
		bool menu;
	} const cases[] = {{GS_LEVEL, false}, {GS_LEVEL, true}, {GS_CREDITS, false}, {GS_TITLESCREEN, true}};
	for (const Case &c : cases)
	{
		G_SetGamestate(c.state);
		menuactive = c.menu;
		// The key toggles, so each case is judged against the value just before it and not a fixed
		// one.
		const int32_t before = cv_showhud.value;
		EXPECT_TRUE(M_Responder(&f3)) << c.state;
		EXPECT_EQ(cv_showhud.value, before ? 0 : 1) << c.state;
	}
	menuactive = false;
	f3.data2 = 1; // a repeat
	const int32_t before = cv_showhud.value;
	M_Responder(&f3);
	EXPECT_EQ(cv_showhud.value, before);
	CV_StealthSet(&cv_showhud, cv_showhud.defaultvalue);
}

TEST_F(MenuEngine, StartOpensTheMenuAndTakesTheRestOfTheBatch)
{
	G_SetGamestate(GS_LEVEL);
	inputevent_t esc;
	esc.type = ev_keydown;
	esc.data1 = KEY_ESCAPE;
	// Sets the key's state as well, apart from the event that is handed to M_Responder directly.
	Key(KEY_ESCAPE, true);
	EXPECT_TRUE(M_Responder(&esc));
	EXPECT_TRUE(menuactive);
	EXPECT_EQ(currentMenu, &PAUSE_MainDef);
	inputevent_t other;
	other.type = ev_keydown;
	other.data1 = 'q';
	EXPECT_FALSE(M_Responder(&other)) << "the rest of the batch passes untouched";
	EXPECT_EQ(menuKey, KEY_ESCAPE);
	// The tic ends the pass-through: the same event that was let by before is now taken by the
	// open menu.
	M_Ticker();
	EXPECT_TRUE(M_Responder(&other)) << "an open menu takes every event";
	EXPECT_TRUE(P_AutoPause()) << "an open menu pauses a local game";
}

TEST_F(MenuEngine, TimeAttackRetriesOnY)
{
	G_SetGamestate(GS_LEVEL);
	modeattacking = 1;
	serverrunning = true;
	Key('v', true);
	inputevent_t y;
	y.type = ev_keydown;
	y.data1 = 'v';
	CallTrace_Start();
	yrvo::test::RecordSounds();
	EXPECT_TRUE(M_Responder(&y));
	// Retrying sets two things: the retry flag, and the screen the menu will return to after the
	// run.
	EXPECT_EQ(restoreMenu, &PLAY_TimeAttackDef) << "the run starts again, back to its screen after";
	EXPECT_TRUE(G_GetRetryFlag());
	EXPECT_FALSE(menuactive);
	modeattacking = 0;
}

TEST_F(MenuEngine, ALostGamepadOnTheMenuReturnsToTheTitle)
{
	G_RegisterAvailableGamepad(3);
	// Player indexes start at 0, so index 1 is the Player 2 of the message.
	G_SetDeviceForPlayer(1, 3);
	G_SetGamestate(GS_MENU);
	inputevent_t removed;
	removed.type = ev_gamepad_device_removed;
	removed.device = 3;
	const std::string printed = yrvo::test::Captured([&] { M_Responder(&removed); });
	EXPECT_NE(printed.find("Player 2's assigned gamepad was removed. Returning to the title screen."),
		std::string::npos)
		<< printed;
	EXPECT_EQ(G_GetDeviceForPlayer(1), -1);
	EXPECT_EQ(gamestate, GS_TITLESCREEN);
}

// ---------------------------------------------------------------- console-variable rows

TEST_F(MenuEngine, FloatVariablesStepByTheirStepThroughTheEnds)
{
	// A step goes to the next multiple of 1/16 and not by 1/16 from the current value: 0.3 is 4.8
	// sixteenths, so right gives 5 (0.3125) and left gives 4 (0.25). 0.95 reaches 1.0 and 0.05
	// reaches 0. Only from an end does it wrap, to the other end or, with named extras, to Off or
	// Far.
	struct Case
	{
		consvar_t *cv;
		const char *from;
		int32_t choice;
		const char *to;
	} const cases[] = {
		{&cv_mt_float, "0.3", 1, "0.3125"},
		{&cv_mt_float, "0.3125", 1, "0.375"},
		{&cv_mt_float, "0.3", 0, "0.25"},
		{&cv_mt_float, "0.25", 0, "0.1875"},
		{&cv_mt_float, "1.0", 1, "MIN"},
		{&cv_mt_float, "0", 0, "MAX"},
		{&cv_mt_float, "0.95", 2, "MAX"},
		{&cv_mt_float, "0.05", 0, "MIN"},
		{&cv_mt_extras, "1.0", 1, "Off"},
		{&cv_mt_extras, "0", 0, "Far"},
		{&cv_mt_extras, "Off", 1, "Off"},
	};
	for (const Case &c : cases)
	{
		CV_Set(c.cv, c.from);
		M_ChangeCvarDirect(c.choice, c.cv);
		// Copies the stepped variable before the next CV_Set overwrites it. Setting the expected
		// text on the same variable lets its own parser produce the value to compare.
		consvar_t expected = *c.cv;
		CV_Set(c.cv, c.to);
		EXPECT_EQ(expected.value, c.cv->value) << c.from << " " << c.choice << " -> " << expected.string;
	}
	CV_Set(&cv_mt_float, "0.3");
	M_ChangeCvarDirect(1, &cv_mt_float);
	EXPECT_STREQ(cv_mt_float.string, "0.3125");
	M_ChangeCvarDirect(-1, &cv_mt_float);
	EXPECT_EQ(cv_mt_float.value, 0) << "C puts the default back";
}

TEST_F(MenuEngine, NetworkVariablesStepInTheirOwnAmounts)
{
	const int32_t send = cv_maxsend.value;
	M_ChangeCvarDirect(0, &cv_maxsend);
	EXPECT_EQ(cv_maxsend.value, send - 512);
	M_ChangeCvarDirect(1, &cv_maxsend);
	// Down then up leaves the variable where it began, so only the timeout below needs restoring.
	EXPECT_EQ(cv_maxsend.value, send);
	const int32_t timeout = cv_nettimeout.value;
	M_ChangeCvarDirect(1, &cv_nettimeout);
	EXPECT_EQ(cv_nettimeout.value, timeout + 5);
	CV_StealthSet(&cv_nettimeout, cv_nettimeout.defaultvalue);
}

TEST_F(MenuEngine, IntegerRowsAskForOneMoreWithoutWrapping)
{
	menuitem_t slider[] = {{MIK_CVAR | MCV_SLIDER | MID_TEXT, "Count", nullptr, nullptr, &cv_mt_count, 0, 0}};
	menudef_t screen{1, nullptr, 0, slider, 0, 0, 0, 0, 0, nullptr, 0, 0};
	OpenOn(&screen);
	CV_Set(&cv_mt_count, "9");
	M_ChangeCvar(1);
	EXPECT_EQ(cv_mt_count.value, 9) << "the variable's own range keeps it at 9";
	// The screen points at this array, so dropping the slider bit here takes effect without
	// reopening the screen. The same step from 9 now gives 0.
	slider[0].status = MIK_CVAR | MID_TEXT;
	M_ChangeCvar(1);
	EXPECT_EQ(cv_mt_count.value, 0) << "a plain row wraps through the range";
}

TEST_F(MenuEngine, AutoRouletteAsksFirstAndYesStepsRight)
{
	menuitem_t row[] = {{MIK_CVAR | MID_TEXT, "Roulette", nullptr, nullptr, &cv_dummyprofileautoroulette, 0, 0}};
	menudef_t screen{1, nullptr, 0, row, 0, 0, 0, 0, 0, nullptr, 0, 0};
	OpenOn(&screen);
	CV_StealthSetValue(&cv_dummyprofileautoroulette, 0);
	// A step left is pressed here. Nothing changes yet: the row only opens the question, and the
	// response does the step.
	M_ChangeCvar(0);
	EXPECT_EQ(cv_dummyprofileautoroulette.value, 0);
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.header, "Turning on Auto Roulette");
	EXPECT_EQ(menumessage.kind, MM_YESNO);
	// The response takes 2 for no and 1 for yes.
	M_ChangeCvarResponse(2);
	EXPECT_EQ(cv_dummyprofileautoroulette.value, 0) << "no leaves it";
	M_ChangeCvarResponse(1);
	EXPECT_EQ(cv_dummyprofileautoroulette.value, 1) << "yes steps right whatever was pressed";
	CV_StealthSet(&cv_dummyprofileautoroulette, cv_dummyprofileautoroulette.defaultvalue);
}

TEST_F(MenuEngine, TextRowsOpenTextEntryAndResetOnC)
{
	menuitem_t row[] = {{MIK_CVAR | MCV_TEXT | MID_TEXT, "Name", nullptr, nullptr, &cv_dummyprofilename, 0, 0}};
	menudef_t screen{1, nullptr, 0, row, 0, 0, 0, 0, 0, nullptr, 0, 0};
	OpenOn(&screen);
	CV_Set(&cv_dummyprofilename, "RACER");
	Tics(1, MENUBTN_A, true);
	ASSERT_TRUE(menutyping.active);
	EXPECT_EQ(menutyping.cachelen, 6u) << "profile names stop at 6";
	EXPECT_STREQ(menutyping.cache, "RACER");
	// Text entry has to be closed first, so that the C press reaches the row.
	M_AbortVirtualKeyboard();
	menucmd[0].delay = 0;
	Tics(1, MENUBTN_C, true);
	EXPECT_STREQ(cv_dummyprofilename.string, cv_dummyprofilename.defaultvalue);
	EXPECT_FALSE(menutyping.active);
}

// ---------------------------------------------------------------- music

TEST_F(MenuEngine, ScreensChooseTheirMusic)
{
	G_SetGamestate(GS_MENU);
	gamedata->gonerlevel = GDGONER_DONE;
	menuactive = true;
	menudef_t quiet{0, nullptr, 0, nullptr, 0, 0, 0, 0, 0, ".", 0, 0};
	menudef_t tuned{0, nullptr, 0, nullptr, 0, 0, 0, 0, 0, "TUNEA", 0, 0};
	currentMenu = &tuned;
	M_PlayMenuJam();
	EXPECT_STREQ(Music_Song("menu"), "TUNEA");
	EXPECT_TRUE(Music_Playing("menu"));
	// A marker position: starting the song again would lose it.
	Music_Seek("menu", 1234);
	M_PlayMenuJam();
	EXPECT_EQ(Music_Position("menu"), 1234u) << "the same song is not started again";
	currentMenu = &quiet;
	M_PlayMenuJam();
	EXPECT_FALSE(Music_Playing("menu")) << "\".\" silences all music";

	// With the jingle permitted, state 1 plays "KEYGEN" once and goes back to 0.
	challengesmenu.pending = true;
	// Made once with pending set, ahead of the state change, so that the following call may play a
	// jingle.
	M_PlayMenuJam();
	challengesmenu.pending = false;
	gamedata->menumusicstate = 1;
	currentMenu = &tuned;
	M_PlayMenuJam();
	EXPECT_STREQ(Music_Song("menu"), "KEYGEN");
	EXPECT_EQ(gamedata->menumusicstate, 0u);
	// Unlike state 1, this state is not cleared by playing, so its song goes on being chosen.
	gamedata->menumusicstate = 2;
	M_PlayMenuJam();
	EXPECT_STREQ(Music_Song("menu"), "LOSERC");
	EXPECT_EQ(gamedata->menumusicstate, 2u) << "the other jingles stay";
	menuactive = false;
}

TEST_F(MenuEngine, WithoutAProfileTheMenuOpensOnProfileSelect)
{
	gamedata->gonerlevel = GDGONER_DONE;
	G_SetGamestate(GS_TITLESCREEN);
	// A screen to return to is set in advance, to show that a missing profile takes precedence
	// over it.
	restoreMenu = &s.main;
	CV_StealthSetValue(&cv_currprofile, -1);
	M_StartControlPanel();
	EXPECT_TRUE(menuactive);
	EXPECT_EQ(gamestate, GS_MENU);
	EXPECT_EQ(currentMenu, &MAIN_ProfilesDef);
	// This song plays on a tune of its own, "menu_nocred", and not on "menu" as the screens' music
	// does.
	EXPECT_STREQ(Music_Song("menu_nocred"), "_OCEAN");
	EXPECT_TRUE(Music_Playing("menu_nocred"));
	EXPECT_EQ(restoreMenu, &s.main) << "kept for the next opening";
}

TEST_F(MenuEngine, TheTitleTakesPressesOnlyOnceReady)
{
	G_SetGamestate(GS_TITLESCREEN);
	// One tic short of the 105 that the title needs.
	g_finale.finalecount = 104;
	M_StartControlPanel();
	EXPECT_FALSE(menuactive) << "the first run's title is not ready before 105 tics";

	M_StartMessage("Note", "Read me.");
	// Well past 105, so from here on only the message box can hold the press back.
	g_finale.finalecount = 200;
	M_StartControlPanel();
	EXPECT_FALSE(menuactive);
	EXPECT_EQ(menumessage.closing, 0) << "a box still fading in ignores the press";
	// 9 is the fade of a fully shown box; the same press now closes it, and the menu still does
	// not open.
	menumessage.fade = 9;
	M_StartControlPanel();
	EXPECT_FALSE(menuactive);
	EXPECT_EQ(menumessage.closing, 3) << "a fully shown box closes with answer 0";
	EXPECT_EQ(menumessage.answer, 0);
}

TEST_F(MenuEngine, TheTitlesMapIsNoLevelToPause)
{
	gamedata->gonerlevel = GDGONER_DONE;
	G_SetGamestate(GS_TITLESCREEN);
	// The title is running a map, which could be taken for a level; the menu must still open as it
	// does on the title.
	titlemapinaction = true;
	g_finale.finalecount = 200;
	M_StartControlPanel();
	titlemapinaction = false;
	EXPECT_TRUE(menuactive);
	EXPECT_NE(currentMenu, &PAUSE_MainDef) << "the pause wheel opened over the title";
	EXPECT_EQ(gamestate, GS_MENU);
}

} // namespace

} // namespace unity_menus_menu_engine_test
