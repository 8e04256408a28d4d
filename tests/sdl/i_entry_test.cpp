/*
 * Checks where the program's log goes, how uncaught exceptions are worded, and what whole runs
 * leave on disk. The path tests set a command line and pass a fixed time to I_MakeLogPath, so the
 * expected names are exact. The exception tests build nested exceptions and compare the text
 * walk_exception_stack makes of them. The remaining tests start the real program against a
 * temporary folder, then look at its exit status, its output, the log files and the latest-log.txt
 * link.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures/level_builder.h"
#include "support/test_world.h"
#include "sdl/i_entry.h"
#include "process_helpers.h"
#include "test_args.h"

namespace unity_sdl_i_entry_test
{

namespace fs = std::filesystem;

TEST(LogPath, FollowsTheCommandLine)
{
	// std::tm counts years from 1900 and months from 0, so month 2 is the "03" in the stamp.
	std::tm now{};
	now.tm_year = 2026 - 1900;
	now.tm_mon = 2;
	now.tm_mday = 4;
	now.tm_hour = 5;
	now.tm_min = 6;
	now.tm_sec = 7;
	const std::string stamp = "log-2026-03-04_05-06-07.txt";

	struct Case
	{
		std::initializer_list<std::string> args;
		// Null stands for no home folder; paths then start from the current one.
		const char *home;
		std::string expected;
	};
	// An absolute -logfile ignores -logdir, and a relative one goes inside it. A relative -logdir
	// goes under the home's quelvarine folder. Time codes in the name are filled in: %H at five
	// o'clock turns run-%H.txt into run-05.txt. A switch with no value, or followed by another
	// switch, counts as not given.
	const Case cases[] = {
		{{"prog"}, "/Users/a", "/Users/a/quelvarine/logs/" + stamp},
		{{"prog"}, nullptr, "./logs/" + stamp},
		{{"prog", "-logfile"}, "/h", "/h/quelvarine/logs/" + stamp},
		{{"prog", "-logfile", "/tmp/run-%H.txt", "-logdir", "/var/x"}, "/h", "/tmp/run-05.txt"},
		{{"prog", "-logfile", "mylog.txt", "-logdir", "/var/x"}, "/h", "/var/x/mylog.txt"},
		{{"prog", "-logdir", "sub"}, "/Users/a", "/Users/a/quelvarine/sub/" + stamp},
		{{"prog", "-logdir", "sub"}, nullptr, "./sub/" + stamp},
		{{"prog", "-logdir", "-nolog"}, "/h", "/h/quelvarine/logs/" + stamp},
	};
	for (const Case &c : cases)
	{
		ScopedArgs args(c.args);
		char path[1024];
		EXPECT_EQ(std::string(I_MakeLogPath(path, sizeof path, c.home, now)), c.expected);
	}
}

TEST(LogPath, LongPathsAreCutToTheBuffer)
{
	std::tm now{};
	std::string home(2000, 'h');
	ScopedArgs args{"prog"};
	char path[1024];
	I_MakeLogPath(path, sizeof path, home.c_str(), now);
	// A buffer of 1024 holds 1023 characters and the terminator, so this length shows both that
	// the path was cut and that it was still terminated.
	EXPECT_EQ(std::string(path).size(), 1023u);
}

namespace
{

struct Outer : std::runtime_error
{
	using std::runtime_error::runtime_error;
};

// std::throw_with_nested throws a type of the library's own, derived from the given one, whose
// name cannot be written down in advance. typeid on the reference reads that real type.
std::string type_name(const std::exception_ptr &thrown)
{
	try
	{
		std::rethrow_exception(thrown);
	}
	catch (const std::exception &e)
	{
		return typeid(e).name();
	}
	return "";
}

std::string describe(const std::exception_ptr &thrown)
{
	std::string text;
	try
	{
		std::rethrow_exception(thrown);
	}
	catch (const std::exception &e)
	{
		walk_exception_stack(text, e, false);
	}
	return text;
}

// Gives an Outer that carries an out_of_range. The exception_ptr keeps both alive after the
// handlers are left.
std::exception_ptr nested_pair()
{
	try
	{
		try
		{
			throw std::out_of_range("index 9");
		}
		catch (...)
		{
			// Has to be called inside the handler, because it picks up the exception being handled
			// as the nested one.
			std::throw_with_nested(Outer("loading map"));
		}
	}
	catch (...)
	{
		return std::current_exception();
	}
	return nullptr;
}

// The inner value is an int, which has neither a what() nor a base to catch it by, so the text can
// only call it unknown.
std::exception_ptr nested_unknown()
{
	try
	{
		try
		{
			throw 42;
		}
		catch (...)
		{
			std::throw_with_nested(std::runtime_error("outer"));
		}
	}
	catch (...)
	{
		return std::current_exception();
	}
	return nullptr;
}

} // namespace

TEST(ExceptionText, DescribesEveryNestedException)
{
	const std::string outer_type = type_name(nested_pair());
	EXPECT_NE(outer_type.find("Outer"), std::string::npos) << outer_type;
	EXPECT_EQ(describe(nested_pair()),
		"Uncaught exception: (" + outer_type + ") loading map\n  Caused by: (" + typeid(std::out_of_range).name() +
			") index 9");

	EXPECT_EQ(describe(std::make_exception_ptr(std::runtime_error("plain"))),
		std::string("Uncaught exception: (") + typeid(std::runtime_error).name() + ") plain");

	const std::string unknown = describe(nested_unknown());
	// Compares just the end, since the start holds the library's own type name.
	EXPECT_TRUE(unknown.ends_with(") outer\n  Caused by: Unknown exception")) << unknown;
}

// Whole-program runs: where the log goes, the link to it, and what a run leaves.
class ProgramLog : public TestWorld
{
protected:
	TempDir dir;

	std::string quel() const { return dir.file("quelvarine"); }

	// The caller's switches land between the fixed ones at the front and the quit commands at the
	// end.
	ProgramRun run(std::vector<std::string> args)
	{
		args.insert(args.begin(), {"-dedicated", "-home", dir.path().string()});
		// A server runs its "+" commands during start-up: quit after the first tic.
		args.insert(args.end(), {"+wait", "1", "+quit"});
		return run_program({args, dir.path().string(), ""});
	}

	// A missing folder counts as no logs; directory_iterator would throw on it.
	std::vector<fs::path> logs(const std::string &folder) const
	{
		std::vector<fs::path> found;
		if (fs::exists(folder))
			for (const auto &entry : fs::directory_iterator(folder))
				found.push_back(entry.path());
		return found;
	}
};

TEST_F(ProgramLog, EachRunWritesALogAndTheLinkFollowsTheNewest)
{
	ProgramRun first = run({});
	// WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first; a crash
	// fails here.
	ASSERT_TRUE(WIFEXITED(first.status) && WEXITSTATUS(first.status) == 0) << first.output;
	auto first_logs = logs(quel() + "/logs");
	ASSERT_EQ(first_logs.size(), 1u);
	const std::string log = read_file(first_logs[0]);
	EXPECT_NE(log.find("Logfile: " + first_logs[0].string() + "\n"), std::string::npos) << log;
	EXPECT_TRUE(log.ends_with("I_ShutdownSystem(): end of logstream.\n")) << log;
	EXPECT_EQ(fs::read_symlink(quel() + "/latest-log.txt"), first_logs[0]);

	// The second run may fall in the same second: give it a name of its own.
	ProgramRun second = run({"-logfile", "second-%S.txt"});
	ASSERT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) == 0) << second.output;
	auto all = logs(quel() + "/logs");
	EXPECT_EQ(all.size(), 2u);
	EXPECT_TRUE(fs::exists(first_logs[0]));
	// The first log must survive while the link moves on to the second.
	EXPECT_NE(fs::read_symlink(quel() + "/latest-log.txt"), first_logs[0]);
	EXPECT_TRUE(fs::exists(fs::canonical(quel() + "/latest-log.txt")));
}

TEST_F(ProgramLog, NologWritesNeitherLogNorLink)
{
	ProgramRun result = run({"-nolog"});
	ASSERT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.output;
	EXPECT_FALSE(fs::exists(quel() + "/logs"));
	EXPECT_FALSE(fs::is_symlink(quel() + "/latest-log.txt"));
	EXPECT_EQ(result.output.find("Logfile:"), std::string::npos);
}

TEST_F(ProgramLog, LogdirFoldersAreCreatedUnderTheHome)
{
	ProgramRun result = run({"-logdir", "sub/deeper"});
	ASSERT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.output;
	EXPECT_EQ(logs(quel() + "/sub/deeper").size(), 1u);
}

// The link cannot be made over an existing file. The run reports that and still ends normally, and
// the file keeps its text.
TEST_F(ProgramLog, AFileOfTheUsersAtTheLinkPathStays)
{
	fs::create_directories(quel());
	write_file(quel() + "/latest-log.txt", "mine");
	ProgramRun result = run({});
	EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.output;
	EXPECT_EQ(read_file(quel() + "/latest-log.txt"), "mine");
	EXPECT_NE(result.output.find("Error symlinking latest-log.txt: File exists\n"), std::string::npos) << result.output;
}

TEST_F(ProgramLog, RelativeHomeGivesALinkThatResolves)
{
	ProgramRun result = run_program(
		{{"-dedicated", "-home", "rel", "+quit"}, dir.path().string(), dir.path().string()});
	ASSERT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.output;
	const std::string link = dir.file("rel/quelvarine/latest-log.txt");
	ASSERT_TRUE(fs::is_symlink(link));
	// A relative link is resolved from the folder it lies in, so a target starting with "rel/"
	// would dangle. exists follows the link, while is_symlink above looks at the link itself.
	EXPECT_TRUE(fs::exists(link)) << "dangling link to " << fs::read_symlink(link);
}

// A home the program cannot write in (here its "quelvarine" is a file, which
// even a superuser cannot make a folder of) is named with the system's reason,
// not blamed on the installation.
TEST_F(ProgramLog, AnUnwritableHomeIsNamedWithItsReason)
{
	// With a file in the folder's place the system answers "Not a directory", whatever rights the
	// user has.
	write_file(dir.file("quelvarine"), "not a folder");
	ProgramRun result = run_program({{"-dedicated", "-home", dir.path().string(), "+quit"}, "", dir.path().string()});
	ASSERT_TRUE(WIFEXITED(result.status)) << result.output;
	EXPECT_EQ(WEXITSTATUS(result.status), 255);
	EXPECT_NE(result.output.find("I_Error(): Couldn't write in the home folder " + quel() +
				  ": Not a directory.\n"
				  "Make it writable, or name another with \"-home\"."),
		std::string::npos)
		<< result.output;
	EXPECT_EQ(result.output.find("installed"), std::string::npos) << result.output;
}

TEST_F(ProgramLog, WithoutAnyHomeTheLogGoesToTheCurrentFolder)
{
	// Start-up then stops for the missing home, after the log was made.
	ProgramRun result = run_program({{"-dedicated", "+quit"}, "", dir.path().string()});
	ASSERT_TRUE(WIFEXITED(result.status)) << result.output;
	EXPECT_EQ(WEXITSTATUS(result.status), 255);
	EXPECT_NE(result.output.find("I_Error(): Please set $HOME to your home directory"), std::string::npos);
	EXPECT_EQ(logs(dir.file("logs")).size(), 1u);
	// read_symlink throws if there is no link, so this also checks that one was made.
	const fs::path target = fs::read_symlink(dir.file("latest-log.txt"));
	EXPECT_TRUE(target.string().starts_with("./logs/log-")) << target;
}

// Sorting the staff ghosts borrows a buffer through the nothrow allocation
// form and gives it back through the plain release: every form reaches the
// same allocator (the sanitizer build checks that they pair up).
TEST(ProgramAllocation, AnAddOnWithStaffGhostsLoads)
{
	TempDir dir;
	yrvo::fixtures::LevelPk3 level;
	level.map = "MAP02";
	level.ghosts = {3000, 2100};
	yrvo::fixtures::WriteBytes(dir.file("ghosts.pk3"), level.Build());
	const ProgramRun run = run_program(
		{{"-dedicated", "-nolog", "-home", dir.path().string(), "-file", dir.file("ghosts.pk3"), "+quit"},
			dir.path().string(), ""});
	// A crash while loading would end the run by a signal and fail here; the "Added file" line
	// shows that the add-on was really taken in.
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
	EXPECT_NE(run.output.find("Added file " + dir.file("ghosts.pk3")), std::string::npos) << run.output;
}

} // namespace unity_sdl_i_entry_test
