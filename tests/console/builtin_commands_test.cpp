/*
 * Drives the console's built-in commands as a player would, by running text lines, and checks the
 * printed text, the variables and the echo state they change. Variables made for these tests sit
 * in builtin_list, which the fixture registers and sets back to defaults before each test. Most
 * checks go through Run, whose result is the output of the line; one queues text itself to observe
 * the order of execution.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "console/console.h"
#include "console/console_test_util.h"
#include "console/cvars.h"
#include "core/i_time.h"
#include "hud/hu_stuff.h"
#include "process_helpers.h"

namespace unity_console_builtin_commands_test
{

using ::testing::HasSubstr;
using ::testing::Not;
using Builder = consvar_t::Builder;

namespace
{
// Must stay above the variables, whose builders refer to it: objects in one source file are
// initialized from top to bottom.
CVarList builtin_list;
consvar_t cv_b_onoff = Builder(builtin_list).name("b_onoff").defaultvalue("Off").values(CV_OnOff);
consvar_t cv_b_truefalse = Builder(builtin_list).name("b_truefalse").defaultvalue("True").values(CV_TrueFalse);
consvar_t cv_b_free = Builder(builtin_list).name("b_free").defaultvalue("a");
consvar_t cv_b_speed = Builder(builtin_list).name("b_speed").defaultvalue("Gear 1").values(dummykartspeed_cons_t);
consvar_t cv_b_float = Builder(builtin_list).name("b_float").defaultvalue("1.5").floating_point();
// -1 lies outside the range 0 to 5 and is accepted under the name Off, a case the toggle, add and
// help tests rely on.
consvar_t cv_b_range = Builder(builtin_list).name("b_range").defaultvalue("3").min_max(0, 5, {{-1, "Off"}});
consvar_t cv_b_flags = NetVar.name("b_flags").defaultvalue("0").min_max(0, 9).list(&builtin_list);
consvar_t cv_b_hidden = Builder(builtin_list).name("b_hiddenhelp").defaultvalue("0").no_show_help();

class BuiltinCommands : public ConsoleTest
{
protected:
	// The variables outlive a single test, so values set by an earlier one have to be undone here.
	// b_hiddenhelp is left out because no test changes it.
	void SetUp() override
	{
		ConsoleTest::SetUp();
		CV_RegisterList(&builtin_list);
		for (consvar_t *var :
			{&cv_b_onoff, &cv_b_truefalse, &cv_b_free, &cv_b_speed, &cv_b_float, &cv_b_range, &cv_b_flags})
			CV_Set(var, var->defaultvalue);
	}
};

struct LineCase
{
	const char *line;
	const char *output;
};

// Each line has too few or too many arguments. For toggle one value is wrong: none flips an on/off
// variable, two or more form a cycle.
TEST_F(BuiltinCommands, UsageTexts)
{
	const LineCase cases[] = {
		{"exec\n", "exec <filename>: run a script file\n"},
		{"exec a b c\n", "exec <filename>: run a script file\n"},
		{"choose\n", "choose <option1> [<option2>] [<option3>] [...]: Picks a command at random\n"},
		{"chooseweighted x\n",
			"chooseweighted <option1> <weight1> [<option2> <weight2>] [<option3> <weight3>] [...]: "
			"Picks a command with weighted randomization\n"},
		{"reset\n", "reset <cvar1> [cvar2] [...]: Resets a cvar to its default value\n"},
		{"toggle b_onoff x\n",
			"Toggle <cvar_name>: Toggle the value of a cvar\n"
			"Toggle <cvar_name> <value1> <value2>...: Cycle along a set of values\n"},
		{"add b_range\n", "Add <cvar_name> <value>: Add to the value of a cvar. Negative values work too!\n"},
		{"cechoflags\n", "cechoflags <flags>: set CEcho flags, prepend with 0x to use hexadecimal\n"},
	};
	for (const LineCase &c : cases)
		EXPECT_EQ(Run(c.line), c.output) << c.line;
}

TEST_F(BuiltinCommands, CentreMessages)
{
	// The title-card echo for every view; its lines end with a backslash.
	Run("cecho  hello   \"big world\"\n");
	// Arguments are joined by one space, so the quotes and the extra spaces between words are
	// gone.
	EXPECT_EQ(g_tcecho[0].text, "hello big world\\");
	Run("cecho\n");
	EXPECT_EQ(g_tcecho[0].text, "\\");
	Run("cecho " + std::string(600, 'a') + " " + std::string(600, 'b') + "\n");
	EXPECT_EQ(g_tcecho[0].text, "\\"); // a line that long is not run at all
	Run("cecho \"" + std::string(500, 'a') + "\" \"" + std::string(500, 'b') + "\"\n");
	// Two arguments of 500 characters, the space and the backslash make 1002. The command line has
	// 1011 characters and still runs, unlike the one of 1207 above.
	EXPECT_EQ(g_tcecho[0].text.size(), 1002u);

	const struct
	{
		const char *line;
		// What remains after the low byte is cleared: 4108 is 0x100C and leaves 0x1000, or 4096.
		// All bits set leaves 0xffffff00, which is -256 as a signed number.
		int32_t flags;
	} flag_cases[] = {{"cechoflags 0x1F00\n", 0x1F00}, {"cechoflags 4108\n", 4096}, {"cechoflags 0xffffffff\n", -256},
		{"cechoflags 0x1g\n", 0}, {"cechoflags junk\n", 0}}; // the low byte is never kept
	for (const auto &c : flag_cases)
	{
		Run(c.line);
		EXPECT_EQ(cechoflags, c.flags) << c.line;
	}
	Run("cechoduration 7\n");
	// The argument is in seconds and is stored in tics; without an argument the old value stays.
	EXPECT_EQ(cechoduration, 7 * TICRATE);
	Run("cechoduration\n");
	EXPECT_EQ(cechoduration, 7 * TICRATE);
}

// A script file in the folder; returns its path.
std::string WriteScript(const TempDir &dir, const std::string &name, const std::string &content)
{
	const std::string path = dir.file(name);
	write_file(path, content);
	return path;
}

TEST_F(BuiltinCommands, Exec)
{
	TempDir dir;
	std::string script = WriteScript(dir, "my.cfg", "echo one; b_free two\r\n// comment\necho three\n");
	// Both the semicolon and the CR LF end a command, and the comment line prints nothing. echo
	// puts a space after each argument, hence "one " before the newline.
	EXPECT_EQ(Run("exec " + script + "\n"), "executing " + script + "\none \nthree \n");
	EXPECT_STREQ(cv_b_free.string, "two");
	EXPECT_EQ(Run("exec " + script + " -SILENT\n"), "one \nthree \n");

	// Only "x" is created. The path tested ends in "xmissing.cfg", which does not exist.
	std::string missing = WriteScript(dir, "x", "") + "missing.cfg";
	EXPECT_EQ(Run("exec " + missing + "\n"), "couldn't execute file " + missing + "\n");
	EXPECT_EQ(Run("exec " + missing + " -noerror\n"), "");
	// A directory has to be reported like a file that cannot be read.
	EXPECT_THAT(Run("exec /tmp\n"), HasSubstr("couldn't execute file /tmp"));

	// The file runs at once, ahead of the queue, and its lines are not
	// cut by the entries of the buffer.
	std::string order = WriteScript(dir, "order.cfg", "echo from-file\n");
	testing::internal::CaptureStderr();
	// Both commands are queued before anything runs, so the output shows that the file's lines
	// come before the waiting echo.
	COM_BufAddText(("exec " + order + " -silent\necho queued\n").c_str());
	COM_BufExecute();
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "from-file \nqueued \n");

	// A file that runs itself stops with a warning instead of exhausting the
	// stack; the lines around the nesting still run.
	std::string self = dir.file("self.cfg");
	write_file(self, "exec " + self + " -silent\necho after\n");
	// Since exec runs a file at once, each level starts another inside itself until the limit.
	// "after" then appears as the levels finish.
	std::string output = Run("exec " + self + " -silent\n");
	EXPECT_THAT(output, HasSubstr("WARNING: Files run by exec nest too deeply, " + self + " not run\n"));
	EXPECT_THAT(output, HasSubstr("after \n"));

	// Zero bytes inside a file end a line but never the read.
	std::string zeros = WriteScript(dir, "zeros.cfg", std::string("echo a\0b\necho c\n", 16));
	// The length 16 is given because the text would otherwise stop at the zero byte. The b behind
	// that byte is dropped, yet the next line runs.
	EXPECT_EQ(Run("exec " + zeros + " -silent\n"), "a \nc \n");
}

TEST_F(BuiltinCommands, Toggle)
{
	// The order matters: the first toggle starts from the default Off and the second goes back. A
	// True/False variable does not count as boolean here, and a hidden one is reported as unknown.
	const LineCase cases[] = {
		{"toggle b_onoff\n", "b_onoff set to On\n"},
		{"toggle b_onoff\n", "b_onoff set to Off\n"},
		{"toggle b_truefalse\n", "NOTICE: b_truefalse is not a boolean value\n"},
		{"toggle b_missing\n", "NOTICE: b_missing is not a cvar\n"},
		{"toggle b_hiddenhelp\n", "NOTICE: b_hiddenhelp is not a cvar\n"},
	};
	for (const LineCase &c : cases)
		EXPECT_EQ(Run(c.line), c.output) << c.line;

	// c is the last value of the cycle, so the next toggle wraps to a.
	CV_Set(&cv_b_free, "c");
	Run("toggle b_free a b c\n");
	EXPECT_STREQ(cv_b_free.string, "a");
	Run("toggle b_free a b c\n");
	EXPECT_STREQ(cv_b_free.string, "b");

	for (const char *expected : {"Gear 2", "Gear 1", "Gear 2"})
	{
		Run("toggle b_speed \"Gear 1\" \"Gear 2\"\n");
		EXPECT_STREQ(cv_b_speed.string, expected);
	}

	// Values the table refuses are passed over; numbers match by value.
	CV_Set(&cv_b_range, "4");
	// bogus is skipped, 4 matches the current value, and so the next one, Off, is chosen.
	Run("toggle b_range bogus 4 Off\n");
	EXPECT_STREQ(cv_b_range.string, "Off");
}

TEST_F(BuiltinCommands, AddAndReset)
{
	Run("add b_float 0.25\n");
	EXPECT_STREQ(cv_b_float.string, "1.75");
	Run("add b_float -2\n");
	EXPECT_STREQ(cv_b_float.string, "-0.25");
	// The value is 16.16 fixed point: -0.25 * 65536 is -16384.
	EXPECT_EQ(cv_b_float.value, -16384);
	Run("add b_float 0.25\n");
	EXPECT_STREQ(cv_b_float.string, "0");
	// Sums beyond the 16.16 range stop at its ends; "nan" changes nothing.
	Run("add b_float 1e30\n");
	EXPECT_STREQ(cv_b_float.string, "32767");
	Run("add b_float -1e300\n");
	EXPECT_STREQ(cv_b_float.string, "-32767");
	EXPECT_EQ(cv_b_float.value, -32767 * 65536);
	Run("add b_float nan\n");
	EXPECT_STREQ(cv_b_float.string, "-32767");

	CV_Set(&cv_b_range, "4");
	// 4 + 1 gives 5, the top of the range; one more goes to the named value Off instead of
	// stopping at 5.
	Run("add b_range 1\n");
	EXPECT_STREQ(cv_b_range.string, "5");
	Run("add b_range 1\n");
	EXPECT_STREQ(cv_b_range.string, "Off");

	// An unknown name is reported without stopping the reset of those after it.
	EXPECT_EQ(Run("reset b_nothing b_range\n"), "NOTICE: b_nothing is not a cvar\nb_range = 3\n");
	EXPECT_STREQ(cv_b_range.string, "3");
	CV_Set(&cv_b_free, "zz");
	EXPECT_EQ(Run("reset b_free b_onoff\n"), "b_free = a\nb_onoff = Off\n");
}

TEST_F(BuiltinCommands, ChooseQueuesOneOption)
{
	EXPECT_EQ(Run("choose \"echo only\"\n"), "only \n");
	for (int i = 0; i < 20; i++)
	{
		// The pick is random, so only membership is checked; a test of how often each option comes
		// up could fail by chance.
		std::string out = Run("choose \"echo a\" \"echo b\" \"echo c\"\n");
		EXPECT_TRUE(out == "a \n" || out == "b \n" || out == "c \n") << out;
	}
	// An option of weight 0 is not picked, nor is a last option without a weight. With -3 and 2
	// the sum is -1, and nothing runs.
	const LineCase weighted[] = {
		{"chooseweighted \"echo x\" 0 \"echo y\" 0\n", ""},
		{"chooseweighted \"echo x\" 1\n", "x \n"},
		{"chooseweighted \"echo x\" 0 \"echo y\" 5 \"echo z\"\n", "y \n"},
		{"chooseweighted \"echo x\" -3 \"echo y\" 2\n", ""},
	};
	// Repeated because a single random pick could be right by luck.
	for (const LineCase &c : weighted)
		for (int i = 0; i < 10; i++)
			EXPECT_EQ(Run(c.line), c.output) << c.line;
}

TEST_F(BuiltinCommands, Help)
{
	std::string out = Run("help b_flags\n");
	// The terminal copy carries no colour codes.
	EXPECT_EQ(out,
		"Variable b_flags:\n  flags :AUTOSAVE NETVAR \n Possible values:\n  range from 0 to 9\n"
		" Current value: 0\n");
	// The named value -1 is listed after the range it lies outside of.
	out = Run("help b_range\n");
	EXPECT_THAT(out, HasSubstr("  range from 0 to 5\n  -1 : Off\n Current value: 3\n"));
	out = Run("help b_onoff\n");
	EXPECT_THAT(out, HasSubstr("  On or Off (Yes or No, True or False, 1 or 0)\n Current value: Off\n"));

	out = Run("help echo\n");
	EXPECT_THAT(out, HasSubstr("Command echo:\n  help is not available for commands"));
	EXPECT_THAT(out, HasSubstr("for more or try typing echo without arguments\n"));

	// A hidden variable is only found as part of names.
	out = Run("help b_hiddenhelp\n");
	EXPECT_THAT(out, HasSubstr("No exact match, searching...\n"));
	EXPECT_THAT(out, Not(HasSubstr("b_hiddenhelp ")));
	// A partial name lists what contains it, so echo must not show up.
	out = Run("help b_\n");
	EXPECT_THAT(out, HasSubstr("b_onoff "));
	EXPECT_THAT(out, Not(HasSubstr("echo ")));

	// Without an argument both groups are listed, variables and commands.
	out = Run("help\n");
	EXPECT_THAT(out, HasSubstr("Variables:\n"));
	EXPECT_THAT(out, HasSubstr("\nCommands:\n"));
	EXPECT_THAT(out, HasSubstr("chooseweighted "));
	EXPECT_THAT(out, HasSubstr("for more or type help <command or variable>\n"));
}
} // namespace

} // namespace unity_console_builtin_commands_test
