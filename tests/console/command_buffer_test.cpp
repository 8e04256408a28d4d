#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "console/console_test_util.h"
#include "console/cvars.h"
#include "process_helpers.h"

namespace unity_console_command_buffer_test
{

using ::testing::HasSubstr;

namespace
{
std::string recorded_args;
int32_t recorded_flags;
std::vector<std::string> recorded_argv;

void Record_f()
{
	const char *args = COM_Args();
	recorded_args = args ? args : "<none>";
	recorded_flags = COM_Flags();
	recorded_argv.clear();
	for (size_t i = 0; i < COM_Argc(); i++)
		recorded_argv.push_back(COM_Argv(i));
}

class CommandBuffer : public ConsoleTest
{
protected:
	void SetUp() override
	{
		ConsoleTest::SetUp();
		static bool registered = false;
		if (!registered)
			COM_AddCommand("rec", Record_f);
		registered = true;
	}
};

struct LineCase
{
	const char *text;
	const char *output;
};

TEST_F(CommandBuffer, LanguageTable)
{
	const LineCase cases[] = {
		{"echo a b\n", "a b \n"},
		{"echo\n", "\n"},
		{"echo a; echo b\n", "a \nb \n"},
		{"echo \"a; b\"\n", "a; b \n"},
		{"echo a\recho b", "a \nb \n"},
		// A quoted part does not protect a line end.
		{"echo \"a\nb\"\n", "a \n"},
		// A quote in the middle of a word ends the line; the next line's
		// closing quote is malformed in turn.
		{"alias y \"echo why\"\necho x\"y\"\n", "x \nwhy \n"},
		{"// note\n", ""},
		{"echo a // b\n", "a \n"},
		{"echo a/b /c\n", "a/b /c \n"},
		{"echo \"\" x\n", " x \n"},
		{"echo a\x82"
		 "b\n",
			"a b \n"},
		{"ECHO case\n", "case \n"},
		{"nosuchcommand\n", ""},
		{";;\n\n", ""},
	};
	for (const LineCase &c : cases)
		EXPECT_EQ(Run(c.text), c.output) << "line: " << c.text;
}

TEST_F(CommandBuffer, EntriesWithoutLineEndRunOn)
{
	testing::internal::CaptureStderr();
	COM_BufAddText("echo a");
	COM_BufAddText("echo b\n");
	COM_BufExecute();
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "a echo b \n");
}

TEST_F(CommandBuffer, ArgumentsNeverCarryEntryMarkers)
{
	COM_BufAddText("rec a");
	COM_BufAddText(" \"b c\" \x1b"
				   "d\n");
	COM_BufExecute();
	EXPECT_EQ(recorded_args, "a \"b c\" d");
	EXPECT_EQ(recorded_argv, (std::vector<std::string>{"rec", "a", "b c", "d"}));
	EXPECT_STREQ(COM_Argv(static_cast<size_t>(-1)), "");
	EXPECT_STREQ(COM_Argv(9), "");

	Run("rec\n");
	EXPECT_EQ(recorded_args, "<none>");
}

TEST_F(CommandBuffer, TokenLimitAndParameterQueries)
{
	std::string line = "rec";
	for (int i = 1; i <= 100; i++)
		line += " " + std::to_string(i);
	Run(line + "\n");
	EXPECT_EQ(recorded_argv.size(), 80u);
	EXPECT_EQ(recorded_argv.back(), "79");

	Run("rec -Silent x -noError\n");
	EXPECT_EQ(COM_CheckParm("-silent"), 1u);
	EXPECT_EQ(COM_CheckParm("-noerror"), 3u);
	EXPECT_EQ(COM_CheckParm("rec"), 0u);
	EXPECT_EQ(COM_CheckPartialParm("-NO"), 3u);
	EXPECT_EQ(COM_FirstOption(), 1u);
}

TEST_F(CommandBuffer, LineFlagsFollowTheirEntry)
{
	Run("rec a; rec b\n", COM_FROMLUA);
	EXPECT_EQ(recorded_flags, COM_FROMLUA);
	Run("rec c\n", 0);
	EXPECT_EQ(recorded_flags, 0);

	// The second line of a script entry keeps the flag after an insertion
	// moved the rest of the queue aside.
	Run("alias noop \"echo\"\n");
	testing::internal::CaptureStderr();
	COM_BufAddTextEx("noop; rec d\n", COM_FROMLUA);
	COM_BufExecute();
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(recorded_argv.at(1), "d");
	EXPECT_EQ(recorded_flags, COM_FROMLUA);
}

struct WaitCase
{
	const char *text;
	std::vector<std::string> per_call;
};

TEST_F(CommandBuffer, WaitsDelayTheRestOfTheBuffer)
{
	const WaitCase cases[] = {
		{"wait 2; echo a\n", {"", "", "a \n"}},
		{"wait 1; echo a\n", {"", "a \n"}},
		{"wait; echo a\n", {"", "a \n"}},
		{"wait 0; echo a\n", {"a \n"}},
		{"wait -5; echo a\n", {"a \n"}},
		{"wait nonsense; echo a\n", {"a \n"}},
		{"echo a; wait 1; echo b\n", {"a \n", "b \n"}},
		// The expansion's own run takes the first count off, the line that
		// ran the alias the second.
		{"alias w \"wait 2\"\nw; echo a\n", {"", "a \n"}},
		{"alias w1 \"wait 1\"\nw1; echo a\n", {"a \n"}},
	};
	for (const WaitCase &c : cases)
	{
		COM_BufAddText(c.text);
		for (size_t call = 0; call < c.per_call.size(); call++)
			EXPECT_EQ(Ticker(), c.per_call[call]) << c.text << " call " << call;
		EXPECT_EQ(COM_BufSize(), 0u) << c.text;
		EXPECT_EQ(COM_WaitCount(), 0) << c.text;
	}
}

// A cleared buffer forgets its queued lines and its pending wait, so a
// session's leftovers never run in the next one.
TEST_F(CommandBuffer, ClearingDropsQueuedLinesAndWaits)
{
	COM_BufAddText("wait 3; echo stale\necho stale too\n");
	EXPECT_EQ(Ticker(), "");
	COM_BufClear();
	EXPECT_EQ(COM_BufSize(), 0u);
	EXPECT_EQ(COM_WaitCount(), 0);
	COM_BufAddText("echo fresh\n");
	EXPECT_EQ(Ticker(), "fresh \n");
}

TEST_F(CommandBuffer, Aliases)
{
	const LineCase cases[] = {
		{"alias g \"echo $1 done\"\ng hi\n", "hi done \n"},
		{"alias greet echo hello world\ngreet\n", "hello world \n"},
		{"alias two \"echo a; echo b\"\ntwo\n", "a \nb \n"},
		{"alias two echo c; echo d\ntwo\n", "d \nc \n"},
		{"alias args \"echo [$1] [$2] $0 $x $$3\"\nargs p\n", "[p] [] $0 $x $ \n"},
		{"alias redef \"echo old\"\nalias redef \"echo new\"\nredef\n", "new \n"},
		{"alias echo \"echo shadowed\"\necho plain\n", "plain \n"},
		{"alias\n", "alias <name> <command>: create a shortcut command that executes other command(s)\n"},
	};
	for (const LineCase &c : cases)
		EXPECT_EQ(Run(c.text), c.output) << "line: " << c.text;
	EXPECT_STREQ(COM_CompleteAlias("gre", 0), "greet");
	EXPECT_EQ(COM_CompleteAlias("", 0), nullptr);
}

TEST_F(CommandBuffer, ANewSessionStartsWithoutTheLastOnesAliases)
{
	Run("alias leftover \"rec old\"\n");
	yrvo::test::ResetEngine();
	EXPECT_EQ(COM_CompleteAlias("leftover", 0), nullptr);
	recorded_args.clear();
	Run("leftover\n");
	EXPECT_EQ(recorded_args, "") << "the alias ran after the reset";
}

TEST_F(CommandBuffer, AliasRecursionStopsWithOneWarning)
{
	std::string out = Run("alias loop loop\nloop; echo after\n");
	size_t first = out.find("Alias recursion cycle detected!");
	ASSERT_NE(first, std::string::npos);
	EXPECT_EQ(out.find("Alias recursion cycle detected!", first + 1), std::string::npos);
	EXPECT_THAT(out, HasSubstr("after \n"));
}

// An alias or a file that runs itself twice doubles its work at every level;
// the line that started it stops after a fixed amount of work, with one
// warning, and the buffer goes on.
TEST_F(CommandBuffer, SelfDoublingExpansionsStopWithOneWarning)
{
	TempDir dir;
	const std::string twice = dir.file("twice.cfg");
	write_file(twice, "exec " + twice + " -silent\nexec " + twice + " -silent\n");
	const std::string lines[] = {"alias dbl \"dbl;dbl\"\ndbl\necho after\n",
		"exec " + twice + " -silent\necho after\n"};
	for (const std::string &line : lines)
	{
		SCOPED_TRACE(line);
		std::string out = Run(line);
		const std::string warning = "Aliases and exec'd files run too many commands, the rest is dropped";
		size_t first = out.find(warning);
		ASSERT_NE(first, std::string::npos);
		EXPECT_EQ(out.find(warning, first + 1), std::string::npos);
		EXPECT_TRUE(out.ends_with("after \n")) << out.substr(out.size() > 200 ? out.size() - 200 : 0);
	}
	// The next line starts with a fresh budget.
	EXPECT_EQ(Run("alias two \"echo x;echo y\"\ntwo\n"), "x \ny \n");
}

TEST_F(CommandBuffer, ScriptFlagSurvivesAliasExpansion)
{
	CVarList list;
	static consvar_t closed = consvar_t::Builder(list).name("test_closedtolua").defaultvalue("0").no_lua();
	CV_RegisterList(&list);
	Run("alias opensesame \"test_closedtolua 7\"\n");
	Run("opensesame\n", COM_FROMLUA);
	Run("test_closedtolua 5\n", COM_FROMLUA);
	EXPECT_EQ(closed.value, 0);
	Run("opensesame\n");
	EXPECT_EQ(closed.value, 7);
}

TEST_F(CommandBuffer, UnknownCommandOnlyWithConsoleOrDedicated)
{
	EXPECT_EQ(Run("mistyped\n"), "");
	dedicated = true;
	EXPECT_EQ(Run("mistyped\n"), "Unknown command 'mistyped'\n");
	dedicated = false;
	con_destlines = 100;
	EXPECT_EQ(Run("mistyped x\n"), "Unknown command 'mistyped'\n");
}

TEST_F(CommandBuffer, FullBufferRefusesInsteadOfFailing)
{
	std::string comments;
	while (comments.size() < 32000)
		comments += "//\n";
	COM_BufAddText(comments.c_str());
	size_t before = COM_BufSize();

	testing::internal::CaptureStderr();
	COM_BufAddText(std::string(1000, 'x').c_str());
	COM_BufInsertText("echo inserted\n");
	std::string insert_too_big(800, ' ');
	COM_BufInsertText((insert_too_big + "echo big\n").c_str());
	std::string out = testing::internal::GetCapturedStderr();
	EXPECT_THAT(out, HasSubstr("Command buffer full!"));
	EXPECT_THAT(out, HasSubstr("inserted \n"));
	EXPECT_THAT(out, ::testing::Not(HasSubstr("big")));
	EXPECT_EQ(COM_BufSize(), before);

	// An insertion whose leftovers do not fit back keeps the old queue.
	testing::internal::CaptureStderr();
	COM_BufInsertText("echo now; wait 1; echo later\n");
	COM_BufInsertText((std::string("wait 1;") + std::string(700, ' ') + "echo left\n").c_str());
	out = testing::internal::GetCapturedStderr();
	EXPECT_THAT(out, HasSubstr("now \n"));
	EXPECT_LT(COM_BufSize(), 32768u);
}

TEST_F(CommandBuffer, OverlongLineIsRefused)
{
	std::string out = Run("echo " + std::string(1100, 'z') + "\necho next\n");
	EXPECT_THAT(out, ::testing::Not(HasSubstr("zzz")));
	EXPECT_THAT(out, HasSubstr("next \n"));

	out = Run("alias big \"echo $1$1$1$1$1$1\"\nbig " + std::string(200, 'q') + "\n");
	EXPECT_THAT(out, ::testing::Not(HasSubstr("qqq")));
}

TEST_F(CommandBuffer, ImmediateExecution)
{
	testing::internal::CaptureStderr();
	COM_BufAddText("echo queued\n");
	COM_ImmedExecute("echo a; wait 3; echo b\necho c");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "a \nb \nc \n");
	EXPECT_EQ(COM_WaitCount(), 3);
	// A quote opening a later line is malformed and stops the rest.
	testing::internal::CaptureStderr();
	COM_ImmedExecute("echo one\n\"echo two\"\necho three\n");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "one \n");
}

TEST_F(CommandBuffer, CommandRegistry)
{
	EXPECT_EXIT(COM_AddCommand("echo", Record_f), ::testing::ExitedWithCode(255), "Command echo already exists");
	// Names of their own for each run: commands stay registered.
	static int run = 0;
	const std::string luacmd = "test_luacmd" + std::to_string(run);
	const std::string takeover = "test_takeover" + std::to_string(run++);
	EXPECT_EQ(COM_AddLuaCommand(luacmd.c_str()), 0);
	std::string upper = luacmd;
	for (char &c : upper)
		c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
	// The game registering a name that a script got first takes it back, and says the script's is refused.
	testing::internal::CaptureStderr();
	COM_AddDebugCommand(upper.c_str(), Record_f);
	EXPECT_THAT(testing::internal::GetCapturedStderr(),
		HasSubstr("Couldn't add a new console command \"" + luacmd + "\"\n"));
	EXPECT_FALSE(COM_IsScriptCommand(luacmd.c_str()));
	EXPECT_TRUE(COM_IsDebugCommand(luacmd.c_str()));
	recorded_argv.clear();
	Run(luacmd + " mine\n");
	EXPECT_EQ(recorded_argv, (std::vector<std::string>{luacmd, "mine"}));
	EXPECT_TRUE(COM_IsDebugCommand("help"));
	// The registry keeps the name's address for the whole run.
	static auto *const kept_names = new std::deque<std::string>;
	COM_AddCommand(kept_names->emplace_back(takeover).c_str(), Record_f);
	EXPECT_EQ(COM_AddLuaCommand(takeover.c_str()), 1);
	recorded_argv.clear();
	Run(takeover + " x\n");
	EXPECT_TRUE(recorded_argv.empty());
	EXPECT_STREQ(COM_CompleteCommand("chooseweig", 0), "chooseweighted");
	EXPECT_STREQ(COM_CompleteCommand("cecho", 0), "cechoduration");
	EXPECT_STREQ(COM_CompleteCommand("cecho", 2), "cecho");
	EXPECT_EQ(COM_CompleteCommand("cecho", 3), nullptr);
}

// When the script state closes its commands go: a script's own command leaves the registry and the completion,
// and a command it took over runs its own handler again.
TEST_F(CommandBuffer, TheScriptsCommandsGoWithTheirState)
{
	static int run = 0;
	static auto *const kept_names = new std::deque<std::string>;
	const std::string &own = kept_names->emplace_back("zz_scriptown" + std::to_string(run));
	const std::string &taken = kept_names->emplace_back("zz_scripttaken" + std::to_string(run++));
	COM_AddCommand(taken.c_str(), Record_f);
	ASSERT_EQ(COM_AddLuaCommand(own.c_str()), 0);
	ASSERT_EQ(COM_AddLuaCommand(taken.c_str()), 1);
	EXPECT_TRUE(COM_IsScriptCommand(own.c_str()));

	COM_ClearScriptCommands();
	EXPECT_FALSE(COM_IsScriptCommand(own.c_str()));
	EXPECT_FALSE(COM_IsScriptCommand(taken.c_str()));
	EXPECT_EQ(COM_CompleteCommand(own.c_str(), 0), nullptr);
	bool listed = false;
	COM_ForEachCommand(
		[](const char *name, void *seen) { *static_cast<bool *>(seen) |= !std::strncmp(name, "zz_scriptown", 12); },
		&listed);
	EXPECT_FALSE(listed);
	recorded_argv.clear();
	Run(taken + " x\n");
	EXPECT_EQ(recorded_argv, (std::vector<std::string>{taken, "x"}));
	// The name is free again, for a script or the game.
	EXPECT_EQ(COM_AddLuaCommand(own.c_str()), 0);
	COM_ClearScriptCommands();
	// Scripts loaded again and again give their names anew: each is listed once, from a text that dies at once.
	for (int load = 0; load < 3; load++)
	{
		ASSERT_EQ(COM_AddLuaCommand(std::string(own).c_str()), 0);
		COM_ClearScriptCommands();
	}
	ASSERT_EQ(COM_AddLuaCommand(std::string(own).c_str()), 0);
	std::pair<const std::string *, int> times{&own, 0};
	COM_ForEachCommand(
		[](const char *name, void *seen) {
			auto *counted = static_cast<std::pair<const std::string *, int> *>(seen);
			counted->second += *counted->first == name;
		},
		&times);
	EXPECT_EQ(times.second, 1);
	EXPECT_STREQ(COM_CompleteCommand(own.c_str(), 0), own.c_str());
	COM_ClearScriptCommands();
}
} // namespace

} // namespace unity_console_command_buffer_test
