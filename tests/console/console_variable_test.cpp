/*
 * Drives the console variable functions through variables of its own, registered once per process
 * from one list. The first test's SetUp registers them and keeps what was printed; each later
 * SetUp finds the list empty and just puts values, counters and recorded network commands back.
 * Tests then change a variable directly with CV_Set, CV_StealthSet, CV_AddValue or Setvalue, or by
 * a typed line through Run, and compare text, number, flags and output. Since the variables are
 * shared, a test that touches a built-in variable or swaps a table puts it back itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <strings.h>

#include "console/console.h"
#include "console/console_test_util.h"
#include "console/cvar_table.h"
#include "resources/dehacked.h"
#include "console/cv_netvars.h"
#include "console/cvars.h"
#include "game/g_game.h"
#include "support/engine_states.h"
#include "support/sent_netxcmds.h"

namespace unity_console_console_variable_test
{

using ::testing::HasSubstr;
using Builder = consvar_t::Builder;

namespace
{
// Shared by t_onoff and t_noinit. SetUp zeroes it last, so a test counts only the calls made after
// its own start.
int handler_calls = 0;
void CountCall()
{
	handler_calls++;
}

// Must stand above the variables: objects in one source file are constructed in order, and each
// variable below joins this list as it is constructed.
CVarList test_list;

// Its handler also runs at registration, unlike that of t_noinit below.
consvar_t cv_onoff = Builder(test_list).name("t_onoff").defaultvalue("On").values(CV_OnOff).onchange(CountCall);
consvar_t cv_range = Builder(test_list).name("t_range").defaultvalue("5").min_max(0, 10);
// The extra rows lie outside the range 1 to 10, so the tests can tell a match on a row from
// clamping: 50 gives "Far", while 60 becomes 10.
consvar_t cv_extras = Builder(test_list).name("t_extras").defaultvalue("5").min_max(1, 10, {{-1, "Off"}, {50, "Far"}});
// Floating-point variables hold 16.16 fixed point, and so do their bounds: 10 << 16 is 10.0, and
// the default 1.5 is stored as 98304.
consvar_t cv_float = Builder(test_list).name("t_float").defaultvalue("1.5").min_max(0, 10 << 16).floating_point();
consvar_t cv_freefloat = Builder(test_list).name("t_freefloat").defaultvalue("0").floating_point();
consvar_t cv_free = Builder(test_list).name("t_free").defaultvalue("hello");
consvar_t cv_yesno = Builder(test_list).name("t_yesno").defaultvalue("Yes").values(CV_YesNo);
consvar_t cv_truefalse = Builder(test_list).name("t_truefalse").defaultvalue("True").values(CV_TrueFalse);
consvar_t cv_named = Builder(test_list).name("t_named").defaultvalue("b").values({{0, "a"}, {1, "b"}, {2, "c"}});
consvar_t cv_noinit = Builder(test_list).name("t_noinit").defaultvalue("1").onchange_noinit(CountCall);
// Presets bring a list of their own, so list() redirects the variable here; otherwise it would not
// register with the rest.
consvar_t cv_cheatvar = ServerCheat.name("t_cheat").defaultvalue("0").min_max(0, 100).list(&test_list);
consvar_t cv_notinnet = ObjectPlace.name("t_notinnet").defaultvalue("0").list(&test_list);
consvar_t cv_net = NetVar.name("t_net").defaultvalue("1").min_max(0, 9).list(&test_list);
// Stands between two network variables on purpose: the ids of its neighbours show whether a hidden
// one is counted.
consvar_t cv_hiddennet = UnsavedNetVar.name("t_hiddennet").defaultvalue("0").hide().list(&test_list);
consvar_t cv_net2 = UnsavedNetVar.name("t_net2").defaultvalue("0").list(&test_list);
consvar_t cv_nohelp = Builder(test_list).name("t_nohelp").defaultvalue("0").no_show_help();
// Differs from t_onoff in case alone, and the next variable takes the name of a command.
// Registration has to refuse both.
consvar_t cv_duplicate = Builder(test_list).name("T_ONOFF").defaultvalue("Off").values(CV_OnOff);
consvar_t cv_cmdname = Builder(test_list).name("echo").defaultvalue("x");

class ConsoleVariables : public ConsoleTest
{
protected:
	// Static because registration happens once per process, while the test that reads its output
	// may run later on another fixture object.
	static std::string registration_output;

	void SetUp() override
	{
		// The base class starts the console first, so the commands exist when the list registers
		// and the clash over "echo" can be noticed.
		ConsoleTest::SetUp();
		// Registration empties the list, so this holds for the first test in the process and is
		// false afterwards.
		if (test_list.size())
		{
			testing::internal::CaptureStderr();
			CV_RegisterList(&test_list);
			registration_output = testing::internal::GetCapturedStderr();
		}
		// This file's variables start at their defaults, nothing set aside.
		CV_RevertNetVars();
		// Walks the registered variables, so refused ones, which have no string, are not touched.
		// The stealth form keeps change handlers quiet.
		for (consvar_t *var = consvar_vars; var; var = var->next)
			if (!std::strncmp(var->name, "t_", 2))
				CV_StealthSet(var, var->defaultvalue);
		// Comes after the loop, so that nothing the setup itself sends is taken for a command of
		// the test.
		yrvo::test::ForgetSentNetXCmds();
		handler_calls = 0;
	}
};
std::string ConsoleVariables::registration_output;

// One assignment and everything it should leave behind; output is the exact printed text, empty
// when the value is accepted silently.
struct SetCase
{
	consvar_t *var;
	const char *text;
	const char *string; // expected text afterwards
	int32_t value;
	const char *output;
};

// The cases run in order on shared variables, and a refused text must leave the previous one in
// place. After "5abc", the text "abc" is refused and t_range still reads "5abc" with value 5, so
// moving a row can change what a later one expects.
TEST_F(ConsoleVariables, SettingResolvesAgainstTheTable)
{
	// Numbers beyond 32 bits saturate instead of wrapping: 4294967297 is 2^32 + 1 and must give
	// INT32_MAX, not 1. Fixed-point values are the number times 65536, so -2.25 becomes -147456.
	// Words such as "yes", "TRUE" and "off" work across the On/Off and Yes/No tables, but "on"
	// means nothing to t_named, whose rows have other names.
	const SetCase cases[] = {
		{&cv_onoff, "yes", "On", 1, ""},
		{&cv_onoff, "0", "Off", 0, ""},
		{&cv_onoff, "TRUE", "On", 1, ""},
		{&cv_onoff, "2", "On", 1, "\"2\" is not a possible value for \"t_onoff\"\n"},
		{&cv_range, "15", "MAX", 10, ""},
		{&cv_range, "-3", "MIN", 0, ""},
		{&cv_range, "5abc", "5abc", 5, ""},
		{&cv_range, "abc", "5abc", 5, "\"abc\" is not a possible value for \"t_range\"\n"},
		{&cv_range, "max", "MAX", 10, ""},
		{&cv_range, "3000000000", "MAX", 10, ""},
		{&cv_range, "99999999999", "MAX", 10, ""},
		{&cv_range, "0", "0", 0, ""},
		{&cv_extras, "off", "Off", -1, ""},
		{&cv_extras, "50", "Far", 50, ""},
		{&cv_extras, "60", "MAX", 10, ""},
		{&cv_float, "1.5", "1.5", 98304, ""},
		{&cv_float, ".5", ".5", 32768, ""},
		{&cv_float, "x", ".5", 32768, "\"x\" is not a possible value for \"t_float\"\n"},
		{&cv_float, "0", "0", 0, ""},
		{&cv_float, "99", "MAX", 10 << 16, ""},
		{&cv_freefloat, "x", "x", 0, ""},
		{&cv_freefloat, "-2.25", "-2.25", -147456, ""},
		{&cv_free, "any text", "any text", 0, ""},
		{&cv_free, "42", "42", 42, ""},
		{&cv_free, "4294967297", "4294967297", INT32_MAX, ""},
		{&cv_named, "C", "c", 2, ""},
		{&cv_named, "0", "a", 0, ""},
		{&cv_named, "on", "a", 0, "\"on\" is not a possible value for \"t_named\"\n"},
		{&cv_yesno, "off", "No", 0, ""},
	};
	for (const SetCase &c : cases)
	{
		testing::internal::CaptureStderr();
		CV_Set(c.var, c.text);
		// The variable and text are added to the failure message, since all cases share these
		// lines.
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.output) << c.var->name << " " << c.text;
		EXPECT_STREQ(c.var->string, c.string) << c.var->name << " " << c.text;
		EXPECT_EQ(c.var->value, c.value) << c.var->name << " " << c.text;
	}
}

TEST_F(ConsoleVariables, ChangeHandlersAndStealth)
{
	// Fixes the starting text, and the counter is cleared after it, so the next change is the
	// first one counted.
	CV_Set(&cv_onoff, "On");
	handler_calls = 0;
	CV_Set(&cv_onoff, "Off");
	EXPECT_EQ(handler_calls, 1);
	CV_Set(&cv_onoff, "OFF"); // same text: nothing at all
	EXPECT_EQ(handler_calls, 1);
	// A stealth set changes the value and marks the variable modified, but leaves the handler
	// alone.
	CV_StealthSet(&cv_onoff, "On");
	EXPECT_EQ(handler_calls, 1);
	EXPECT_EQ(cv_onoff.value, 1);
	EXPECT_TRUE(cv_onoff.flags & CV_MODIFIED);
	// Setting by number goes through the table too: 0 is stored as the row name "Off", and the
	// handler runs.
	CV_SetValue(&cv_onoff, 0);
	EXPECT_EQ(handler_calls, 2);
	EXPECT_STREQ(cv_onoff.string, "Off");

	// The flag announces a single change. Two sets follow, and the expected output holds just the
	// first.
	cv_onoff.flags |= CV_SHOWMODIFONETIME;
	testing::internal::CaptureStderr();
	CV_Set(&cv_onoff, "On");
	CV_Set(&cv_onoff, "Off");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "t_onoff set to On\n");
}

// Checks what the one registration in SetUp left behind, then that registering again does nothing.
TEST_F(ConsoleVariables, Registration)
{
	EXPECT_THAT(registration_output, HasSubstr("Variable T_ONOFF is already defined\n"));
	EXPECT_THAT(registration_output, HasSubstr("echo is a command name\n"));
	EXPECT_EQ(CV_FindVar("t_onoff"), &cv_onoff);
	// Lookup ignores case, as the duplicate check does.
	EXPECT_EQ(CV_FindVar("T_RANGE"), &cv_range);
	// A refused variable never receives its default, so its string stays null and must not be
	// read.
	EXPECT_EQ(cv_duplicate.string, nullptr);
	EXPECT_EQ(CV_FindVar("t_nohelp"), nullptr);
	EXPECT_EQ(CV_FindVar("t_hiddennet"), nullptr);
	// SetUp assigned the default that t_nohelp already held, which does not count as a change.
	EXPECT_FALSE(cv_nohelp.flags & CV_MODIFIED);

	// A hidden network variable still takes an id.
	EXPECT_EQ(cv_hiddennet.netid, cv_net.netid + 1);
	// Ids follow declaration order: t_net is n, t_hiddennet n + 1 and t_net2 n + 2.
	EXPECT_EQ(cv_net2.netid, cv_net.netid + 2);

	// No-init handlers do not run at registration but run afterwards.
	EXPECT_EQ(cv_noinit.value, 1);
	EXPECT_TRUE(cv_noinit.flags & CV_CALL);
	// The counter was zero after SetUp, so this one call shows that the handler works once
	// registration is over.
	CV_Set(&cv_noinit, "2");
	EXPECT_EQ(handler_calls, 1);

	// The list is empty after registration: a second call registers nothing.
	EXPECT_EQ(test_list.size(), 0u);
	// Silence matters here: registering the same variables again would report names already
	// defined.
	testing::internal::CaptureStderr();
	CV_RegisterList(&test_list);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

	// Completion offers t_range for its prefix, passes over a variable marked no_show_help, and
	// gives null for an empty prefix instead of the first variable.
	EXPECT_STREQ(CV_CompleteVar("t_ra", 0), "t_range");
	EXPECT_EQ(CV_CompleteVar("t_nohel", 0), nullptr);
	EXPECT_EQ(CV_CompleteVar("", 0), nullptr);
}

TEST_F(ConsoleVariables, ImpossibleDefaultIsFatal)
{
	// A list of its own: the bad variable stays behind in this process.
	static CVarList list;
	// Static, because the list still points to the variable after the test has returned. "maybe"
	// is not a row of the On/Off table.
	[[maybe_unused]] static consvar_t bad = Builder(list).name("t_baddefault").defaultvalue("maybe").values(CV_OnOff);
	// The statement runs in a child process, so its exit with code 255 does not end the test run.
	EXPECT_EXIT(CV_RegisterList(&list), ::testing::ExitedWithCode(255),
		"Variable t_baddefault default value \"maybe\" is not a possible value");
}

TEST_F(ConsoleVariables, ConsoleLines)
{
	// A name alone prints the current text and the default.
	EXPECT_EQ(Run("t_range\n"), "\"t_range\" is \"" + std::string(cv_range.string) + "\" default is \"5\"\n");
	cv_range.changed = 0;
	// Words after the value are dropped, and a value typed at the console marks the variable as
	// changed.
	Run("t_range 7 ignored\n");
	EXPECT_EQ(cv_range.value, 7);
	EXPECT_EQ(cv_range.changed, 1);
	cv_range.changed = 0;
	// The mark is set even though the text is refused; it records the attempt, not a new value.
	Run("t_range nonsense\n");
	EXPECT_EQ(cv_range.changed, 1);
	CV_ClearChangedFlags();
	EXPECT_EQ(cv_range.changed, 0);
	// A variable marked no_show_help cannot be reached by a console line either: nothing is
	// printed and the value stays 0.
	EXPECT_EQ(Run("t_nohelp 1\n"), "");
	EXPECT_EQ(cv_nohelp.value, 0);
}

TEST_F(ConsoleVariables, CheatGate)
{
	// An assertion, because the refusal below means nothing if cheats are already on.
	ASSERT_FALSE(CV_CheatsEnabled());
	testing::internal::CaptureStderr();
	CV_Set(&cv_cheatvar, "50");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "This cannot be used without cheats enabled.\n");
	EXPECT_EQ(cv_cheatvar.value, 0);

	Run("cheats on\n");
	EXPECT_TRUE(CV_CheatsEnabled());
	EXPECT_TRUE(usedCheats);
	CV_Set(&cv_cheatvar, "50");
	EXPECT_EQ(cv_cheatvar.value, 50);
	// Set by hand so that turning cheats off has something to clear besides the variable.
	cht_debug = DBG_BASIC;

	// Turning cheats off puts cheat variables back to their defaults: 50 becomes 0 again, in
	// number and in text.
	Run("cheats off\n");
	EXPECT_EQ(cv_cheatvar.value, 0);
	EXPECT_STREQ(cv_cheatvar.string, "0");
	EXPECT_EQ(cht_debug, 0u);
}

// Takes t_net through the roles in turn: server of a running session, plain client, client loading
// a configuration, and server outside a network game. Each part relies on the switches set before
// it. The values set aside here are dropped by the next SetUp.
TEST_F(ConsoleVariables, NetworkGameRules)
{
	yrvo::test::UseNetGame(true);
	yrvo::test::UsePlaying(true);
	EXPECT_EQ(Run("t_notinnet 1\n"), "This variable can't be changed while in netgame: t_notinnet 0\n");

	// The server of a running session sends the change as net command 4 and waits for it to return.
	Run("t_net 3\n");
	// Still the old value: the command is only recorded here, never delivered back, so nothing
	// commits the 3.
	EXPECT_EQ(cv_net.value, 1);
	ASSERT_EQ(yrvo::test::SentNetXCmds().size(), 1u);
	EXPECT_EQ(yrvo::test::SentNetXCmds()[0].localplayer, 0);
	EXPECT_EQ(yrvo::test::SentNetXCmds()[0].id, XD_NETVAR);
	// The payload is the id with its low byte first, the text with its terminating zero, and a
	// last byte that is 1 for a stealth change.
	std::vector<uint8_t> expected = {static_cast<uint8_t>(cv_net.netid & 0xFF), static_cast<uint8_t>(cv_net.netid >> 8),
		'3', 0, 0};
	EXPECT_EQ(yrvo::test::SentNetXCmds()[0].payload, expected);

	// Two id bytes, "12", the terminator and the stealth byte make six.
	CV_StealthSet(&cv_net2, "12");
	ASSERT_EQ(yrvo::test::SentNetXCmds().size(), 2u);
	EXPECT_EQ(yrvo::test::SentNetXCmds()[1].payload.size(), 6u);
	EXPECT_EQ(yrvo::test::SentNetXCmds()[1].payload.back(), 1);

	// A text that does not fit the payload area is refused.
	testing::internal::CaptureStderr();
	// With the id, terminator and stealth byte, 133 characters would need 137 bytes. The count of
	// sent commands must stay at two.
	CV_Set(&cv_net2, std::string(133, '7').c_str());
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(yrvo::test::SentNetXCmds().size(), 2u);

	// A client that is no administrator may not change it at all.
	server = false;
	EXPECT_EQ(Run("t_net 4\n"), "Only the server or admin can change: t_net 1\n");
	EXPECT_EQ(yrvo::test::SentNetXCmds().size(), 2u);

	// While a configuration loads, a client keeps the value for later.
	execversion_enabled = true;
	Run("t_net 6\n");
	EXPECT_EQ(cv_net.value, 1);
	EXPECT_STREQ(cv_net.revertstring, "6");
	// A variable that is not a network variable is set aside as well. The kept text is the table's
	// spelling, "Off", not the typed "no".
	Run("t_onoff no\n");
	EXPECT_STREQ(cv_onoff.revertstring, "Off");
	EXPECT_EQ(cv_onoff.revertowned, 0);
	execversion_enabled = false;

	// Outside a network game the server commits at once.
	server = true;
	yrvo::test::UseNetGame(false);
	Run("t_net 2\n");
	EXPECT_EQ(cv_net.value, 2);
}

TEST_F(ConsoleVariables, LockedChoices)
{
	// Encore and the two fastest speeds are unlockables not yet earned.
	const std::string locked = "UNLOCKABLE 1\nTYPE = ENCORE\nCONDITIONSET = 1\n\n"
							   "UNLOCKABLE 2\nTYPE = HARDSPEED\nCONDITIONSET = 2\n\n"
							   "UNLOCKABLE 3\nTYPE = MASTERMODE\nCONDITIONSET = 3\n";
	// Loads three unlockables whose condition sets have not been met; the loader's own output is
	// captured and ignored.
	yrvo::test::Captured([&] { DEH_LoadDehackedText(locked.data(), locked.size(), 0, true); });
	EXPECT_EQ(Run("encore on\n"), "You haven't unlocked Encore Mode yet!\n");
	EXPECT_EQ(Run("gamespeed \"Gear 3\"\n"), "You haven't unlocked this yet!\n");
	// The same gear by its number: the lock applies to the resolved value, so typing 2 instead of
	// the name does not get round it.
	EXPECT_EQ(Run("gamespeed 2\n"), "You haven't unlocked this yet!\n");
	// Stepping skips the locked gear.
	std::vector<std::string> seen;
	// From "Auto Gear" the steps give "Gear 1" and "Gear 2", then pass over "Gear 3" and wrap to
	// "Auto Gear", and so on.
	for (int i = 0; i < 4; i++)
	{
		CV_AddValue(&cv_kartspeed, 1);
		seen.push_back(cv_kartspeed.string);
	}
	EXPECT_EQ(seen, (std::vector<std::string>{"Gear 1", "Gear 2", "Auto Gear", "Gear 1"}));
	// SetUp resets just the variables whose names begin with "t_", so this built-in one is put
	// back here.
	CV_StealthSet(&cv_kartspeed, cv_kartspeed.defaultvalue);
}

// One step from a known text; the character chooser test uses it too.
struct StepCase
{
	consvar_t *var;
	const char *from;
	int32_t amount;
	const char *to;
};

// Named tables wrap by row: from "a", five steps back among three rows end at "b". A range wraps
// through its extra rows: 10, "Off", "Far", then 1, and the reverse going down. A bound reached by
// stepping is written as a number, not as MIN or MAX.
TEST_F(ConsoleVariables, Stepping)
{
	const StepCase cases[] = {
		{&cv_yesno, "Yes", 1, "No"},
		{&cv_yesno, "No", -1, "Yes"},
		{&cv_range, "9", 1, "10"},
		{&cv_range, "MAX", 1, "0"},
		{&cv_range, "MIN", -1, "10"},
		{&cv_extras, "MAX", 1, "Off"},
		{&cv_extras, "Off", 1, "Far"},
		{&cv_extras, "Far", 1, "1"},
		{&cv_extras, "MIN", -1, "Far"},
		{&cv_extras, "Off", -1, "10"},
		{&cv_extras, "3", 0, "3"},
		{&cv_named, "a", -5, "b"},
		{&cv_named, "c", 1, "a"},
		{&cv_free, "41", 1, "42"},
	};
	for (const StepCase &c : cases)
	{
		CV_Set(c.var, c.from);
		// Cleared after the starting value is set, so the mark can come only from the step. An
		// amount of zero must leave it clear.
		c.var->changed = 0;
		CV_AddValue(c.var, c.amount);
		EXPECT_STREQ(c.var->string, c.to) << c.var->name << " from " << c.from << " by " << c.amount;
		EXPECT_EQ(c.var->changed, c.amount != 0) << c.var->name;
	}
}

// The character chooser moves one row whatever the amount and wraps at the
// end of its table, never past it.
TEST_F(ConsoleVariables, CharacterChooserStaysInsideItsTable)
{
	// The chooser's table is built at run time; this one has three rows.
	static CV_PossibleValue_t three_rows[] = {{1, "p"}, {2, "q"}, {3, "r"}, {0, nullptr}};
	// Remembers the engine's table, which is put back below. The checks between are EXPECT, so a
	// failed one does not skip that.
	const CV_PossibleValue_t *const built = cv_chooseskin.PossibleValue;
	cv_chooseskin.PossibleValue = three_rows;
	// Unlike ordinary stepping, only the sign of the amount counts: 5 moves "q" to "r", and -3
	// moves "r" to "q".
	const StepCase cases[] = {
		{&cv_chooseskin, "p", 1, "q"},
		{&cv_chooseskin, "q", 5, "r"},
		{&cv_chooseskin, "r", 1, "p"},
		{&cv_chooseskin, "p", -1, "r"},
		{&cv_chooseskin, "r", -3, "q"},
	};
	for (const StepCase &c : cases)
	{
		CV_Set(c.var, c.from);
		CV_AddValue(c.var, c.amount);
		EXPECT_STREQ(c.var->string, c.to) << "from " << c.from << " by " << c.amount;
	}
	cv_chooseskin.PossibleValue = built;
	// Comes after the real table is back, since the default is not a row of the three-row one.
	CV_StealthSet(&cv_chooseskin, cv_chooseskin.defaultvalue);
}

// The engine's reset puts every variable back as registration left it,
// whatever its kind and however it was changed; of the handlers, only those
// registration runs run, and only where the value moved.
TEST_F(ConsoleVariables, ResetAllPutsEveryVariableBackAsRegistrationLeftIt)
{
	ASSERT_TRUE(cv_range.flags & CV_SAVE) << "t_range stands for a setting saved to the configuration";
	// Changes one variable of several kinds through the console. Two have handlers, t_onoff and
	// t_noinit, which gives the count of two checked below.
	Run("t_range 8\nt_float 2.25\nt_free world\nt_yesno no\nt_onoff off\nt_noinit 0\nt_extras far\nt_net 3\n");
	Setvalue(&cv_hiddennet, "1", false); // hidden: no console line reaches it
	cv_named.flags |= CV_SHOWMODIFONETIME;
	CV_StealthSet(&cv_named, "c");
	ASSERT_EQ(handler_calls, 2);
	handler_calls = 0;

	CV_ResetAll();
	struct Case
	{
		consvar_t *var;
		const char *string;
		int32_t value;
	};
	// The stored numbers are checked with the texts: 3 << 15 is 98304, or 1.5 in fixed point.
	const Case cases[] = {{&cv_range, "5", 5}, {&cv_float, "1.5", 3 << 15}, {&cv_free, "hello", 0},
		{&cv_yesno, "Yes", 1}, {&cv_onoff, "On", 1}, {&cv_noinit, "1", 1}, {&cv_extras, "5", 5}, {&cv_net, "1", 1},
		{&cv_hiddennet, "0", 0}, {&cv_named, "b", 1}};
	for (const Case &c : cases)
	{
		EXPECT_STREQ(c.var->string, c.string) << c.var->name;
		EXPECT_EQ(c.var->value, c.value) << c.var->name;
		// The reset must also clear the marks a change leaves; otherwise the variables would still
		// pass for modified.
		EXPECT_EQ(c.var->flags & (CV_MODIFIED | CV_SHOWMODIFONETIME), 0u) << c.var->name;
		EXPECT_EQ(c.var->changed, 0) << c.var->name;
	}
	EXPECT_EQ(handler_calls, 1) << "t_onoff's handler runs, as at registration; t_noinit's stays quiet";
	// Network variables go back locally: the reset sends no command for t_net or t_hiddennet.
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());

	CV_ResetAll();
	EXPECT_EQ(handler_calls, 1) << "nothing moved, so no handler runs";
}

// A value a client set aside for after a network game goes with the reset,
// and so does configuration-load mode.
TEST_F(ConsoleVariables, ResetAllDropsSetAsideValuesAndLeavesConfigurationLoading)
{
	server = false;
	// In this mode a client's values are set aside, for network and ordinary variables alike.
	CV_ToggleExecVersion(true);
	Run("t_net 6\nt_free kept\n");
	ASSERT_STREQ(cv_net.revertstring, "6");
	ASSERT_STREQ(cv_free.revertstring, "kept");
	server = true;

	CV_ResetAll();
	EXPECT_FALSE(execversion_enabled);
	EXPECT_EQ(cv_net.revertstring, nullptr);
	EXPECT_EQ(cv_free.revertstring, nullptr);
	// Restoring would bring back "6" and "kept" if the reset had left them stored.
	CV_RevertNetVars();
	EXPECT_EQ(cv_net.value, 1) << "nothing is left to restore";
	EXPECT_STREQ(cv_free.string, "hello");
}

// Every registered setting, built-in ones included, reads its default after
// the reset, save the configuration's version, whose handler sets the current
// one at registration.
TEST_F(ConsoleVariables, ResetAllLeavesEverySettingAtItsDefault)
{
	// Variables without a table take any text, so "7" moves them all; one with a table might
	// refuse it.
	for (consvar_t *var = consvar_vars; var; var = var->next)
		if (var->PossibleValue == nullptr && var != &cv_execversion)
			CV_StealthSet(var, "7");
	CV_ResetAll();
	for (const consvar_t *var = consvar_vars; var; var = var->next)
	{
		if (var != &cv_execversion)
		{
			// Case is ignored because a value found in a table takes the row's spelling, which may
			// differ from the default's.
			EXPECT_EQ(strcasecmp(var->string, var->defaultvalue), 0) << var->name << " reads " << var->string;
		}
	}
	EXPECT_EQ(cv_execversion.value, 4);
}

TEST_F(ConsoleVariables, ExecVersionHoldsOutsideConfigurationLoading)
{
	// Does nothing if the list was registered before, since registration empties it.
	CV_RegisterList(cvlist_execversion);
	EXPECT_EQ(cv_execversion.value, 4);
	// Outside configuration loading the line has no lasting effect, and the version stays 4.
	Run("execversion 3\n");
	EXPECT_EQ(cv_execversion.value, 4);
	CV_ToggleExecVersion(true);
	Run("execversion 3\n");
	EXPECT_EQ(cv_execversion.value, 3);
	CV_ToggleExecVersion(false);
	// Leaving the mode does not by itself promise the current version; this call brings it back
	// from 3 to 4.
	CV_EnforceExecVersion();
	EXPECT_EQ(cv_execversion.value, 4);
}
} // namespace

} // namespace unity_console_console_variable_test
