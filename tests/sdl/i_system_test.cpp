/*
 * Checks how the program ends: by a fatal error, a crash signal, a termination request or an
 * ordinary quit. Most of these paths finish the process, so they run in death-test children, and
 * the parent compares the exit status with the text on standard error. Children that need the
 * platform layer call start_platform first, which also sets the folder for the crash log. The
 * Program tests go further and start the real executable, then read its output and its log file.
 * Globals such as calls and exit_calls change only inside a child, so tests don't see each other's
 * counts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "game/d_main.h"
#include "sdl/i_system.h"
#include "sdl/i_tty.h"
#include "process_helpers.h"
#include "test_args.h"

namespace unity_sdl_i_system_test
{

namespace fs = std::filesystem;

namespace
{

// The child's command line, kept to its end (held here, it is no leak to the
// leak check). Nothing reads it: volatile keeps the optimiser from dropping the
// store, and with it the only pointer to the command line.
ScopedArgs *volatile platform_args = nullptr;

// In a death-test child: starts the platform layer as a dedicated server
// (no box, no terminal console) with its home folder in home.
void start_platform(const std::string &home = ".")
{
	// Created before the platform starts, so that the startup already sees these options.
	platform_args = new ScopedArgs{"prog", "-noconsole", "-dedicated"};
	unsetenv("DISPLAY");
	unsetenv("WAYLAND_DISPLAY");
	I_StartupSystem();
	// Set after the startup, so this folder is the one in force when a later crash writes its log.
	std::snprintf(yrvohome, sizeof yrvohome, "%s", home.c_str());
}

std::string calls;
// Each letter makes a separate function with its own address, which is what I_RemoveExitFunc needs
// to tell them apart.
template <char C>
void record_call()
{
	calls += C;
}

void report_calls_and_exit()
{
	std::fprintf(stderr, "calls=%s\n", calls.c_str());
	// Leaves at once without running atexit handlers, so nothing can add to the report. Standard
	// error is unbuffered, so the line is already out.
	_exit(0);
}

} // namespace

TEST(FatalError, PrintsTheMessageAndExitsWithMinusOne)
{
	EXPECT_EXIT(
		{
			start_platform();
			I_Error("boom %d", 7);
		},
		testing::ExitedWithCode(255), "\nI_Error\\(\\): boom 7\n");
}

TEST(FatalError, OffTheMainThreadReportsTheMessageAndExitsWithMinusTwo)
{
	// The exit code is -2, seen as 254. The closing $ allows no output after the message, and the
	// join never returns because the worker ends the whole process.
	EXPECT_EXIT(
		{
			start_platform();
			std::fputs("started\n", stderr);
			std::thread([] { I_Error("from a worker"); }).join();
		},
		testing::ExitedWithCode(254), "started\n\nI_Error\\(\\): from a worker\n$");
}

TEST(FatalError, ALongMessageIsCutNotOverrun)
{
	// The parent creates the folder and reads the log once the child has ended, as the child's
	// memory is gone by then.
	TempDir dir;
	const std::string log = dir.file("log.txt");
	EXPECT_EXIT(
		{
			start_platform();
			logstream = std::fopen(log.c_str(), "w");
			I_Error("%s%s", std::string(10000, 'x').c_str(), "END");
		},
		testing::ExitedWithCode(255), "");
	const std::string text = read_file(log);
	const size_t start = text.find("\nI_Error(): x");
	ASSERT_NE(start, std::string::npos);
	// An x run found 8000 characters past the start shows that at least that much was kept. The
	// missing END shows that the rest was cut.
	EXPECT_GT(text.find("xxxxxxxx", start + 8000), start) << "most of the message is kept";
	EXPECT_EQ(text.find("END"), std::string::npos);
}

namespace
{
void register_seventeen_and_shut_down_twice()
{
	// One more than the list holds: q comes seventeenth and is turned away, so the output starts
	// with p.
	void (*const funcs[])() = {record_call<'a'>, record_call<'b'>, record_call<'c'>, record_call<'d'>, record_call<'e'>,
		record_call<'f'>, record_call<'g'>, record_call<'h'>, record_call<'i'>, record_call<'j'>, record_call<'k'>,
		record_call<'l'>, record_call<'m'>, record_call<'n'>, record_call<'o'>, record_call<'p'>, record_call<'q'>};
	for (auto f : funcs)
		I_AddExitFunc(f);
	I_ShutdownSystem();
	// The second shutdown runs the same sixteen again, so a shutdown doesn't empty the list.
	I_ShutdownSystem();
	report_calls_and_exit();
}

void remove_and_shut_down()
{
	// The list goes from a b c d e a to a b d e a without c, then to b d e a, as only the oldest a
	// is removed. Removing z changes nothing, and f joins at the end. Run newest first, that reads
	// faedb.
	void (*const funcs[])() = {record_call<'a'>, record_call<'b'>, record_call<'c'>, record_call<'d'>, record_call<'e'>,
		record_call<'a'>};
	for (auto f : funcs)
		I_AddExitFunc(f);
	I_RemoveExitFunc(record_call<'c'>);
	I_RemoveExitFunc(record_call<'a'>);
	I_RemoveExitFunc(record_call<'z'>);
	I_AddExitFunc(record_call<'f'>);
	I_ShutdownSystem();
	report_calls_and_exit();
}
} // namespace

TEST(ExitFunctions, RunNewestFirstAndAtMostSixteen)
{
	EXPECT_EXIT(register_seventeen_and_shut_down_twice(), testing::ExitedWithCode(0),
		"calls=ponmlkjihgfedcbaponmlkjihgfedcba\n");
}

TEST(ExitFunctions, RemovingShiftsTheLaterOnesDown)
{
	EXPECT_EXIT(remove_and_shut_down(), testing::ExitedWithCode(0), "calls=faedb\n");
}

namespace
{
// Counts down the errors still to raise, while exit_calls counts up how often the exit function
// ran.
int nested_errors_left = 0;
int exit_calls = 0;

// An exit function that fails while errors are left to raise.
void failing_exit_func()
{
	exit_calls++;
	// The error is raised from inside a shutdown, so it starts another shutdown, which calls this
	// function again until the count is used up.
	if (nested_errors_left-- > 0)
		I_Error("nested %d", exit_calls);
}

void report_exit_calls()
{
	std::fprintf(stderr, "exit calls=%d\n", exit_calls);
}

void fail_during_shutdown(int errors)
{
	start_platform();
	nested_errors_left = errors;
	I_AddExitFunc(failing_exit_func);
	// Prints the total when the process finally exits, after all the nested shutdowns.
	std::atexit(report_exit_calls);
	I_Error("first");
}
} // namespace

TEST(FatalError, AnErrorDuringShutdownRunsTheShutdownAgain)
{
	// The first call raises "nested 1" and uses up the one error. The second call returns
	// normally, hence two calls.
	EXPECT_EXIT(fail_during_shutdown(1), testing::ExitedWithCode(255),
		"I_Error\\(\\): first\n.*I_Error\\(\\): nested 1\n.*exit calls=2\n");
}

// Nothing follows the last exit call, in every build: the sanitizer tests list
// no suppressed leaks at exit, and a leak they do not suppress changes the status.
TEST(FatalError, TheTwentyFirstNestedErrorEndsTheLadder)
{
	// 1000 errors are far more than the limit. The first error and twenty nested ones are
	// reported. The twenty-first call of the exit function raises one more, which ends the process
	// without being printed.
	EXPECT_EXIT(fail_during_shutdown(1000), testing::ExitedWithCode(255),
		testing::AllOf(testing::ContainsRegex("I_Error\\(\\): nested 20\n.*exit calls=21\n$"),
			testing::Not(testing::HasSubstr("nested 21"))));
}

TEST(ErrorBox, WrapsLaterLinesToTheWidthOfTheThirdLine)
{
	struct Case
	{
		const char *text;
		const char *expected;
	};
	// In the first row the third line, "abcd", sets the width to 4. "ab cd" would need 5, so each
	// word gets its own line, while the longer first line stays as it is. A word wider than the
	// limit isn't split, and a text without a third line isn't changed.
	const Case cases[] = {
		{"a b c d e f\n\nabcd\nab cd ef\n", "a b c d e f\n\nabcd\nab\ncd\nef\n"},
		{"x\n\nabcd\nabcdefghij kl\n", "x\n\nabcd\nabcdefghij\nkl\n"},
		{"x\n\nabcdefgh\nabc de\n", "x\n\nabcdefgh\nabc de\n"},
		{"x\ny\n", "x\ny\n"},
	};
	for (const Case &c : cases)
	{
		std::string text = c.text;
		// Works in place by turning spaces into line breaks, so the text keeps its length and the
		// buffer needs no extra room.
		I_WrapErrorText(text.data());
		EXPECT_EQ(text, c.expected) << c.text;
	}
}

namespace
{
void crash(const std::string &home, int sig)
{
	start_platform(home);
	raise(sig);
}
} // namespace

TEST(CrashReport, AppendsOneBlockPerCrash)
{
	// Both crashes share this folder, so the second report has to be added to the first one's
	// file.
	TempDir home;
	EXPECT_EXIT(crash(home.path().string(), SIGSEGV), testing::KilledBySignal(SIGSEGV),
		"Send this stack trace.*\\(Or find crash-log.txt in your Quelvarine directory.\\)\n\nBacktrace:\n"
		".*Process killed by signal: SIGSEGV - segment violation\n");
	EXPECT_EXIT(crash(home.path().string(), SIGABRT), testing::KilledBySignal(SIGABRT),
		"Process killed by signal: SIGABRT - abnormal termination triggered by abort call\n");

	const std::string log = read_file(home.file("crash-log.txt"));
	const std::string head = "------------------------\n\n"
							 "An error occurred within Quelvarine! Send this stack trace to someone who can help!\n"
							 "Time of crash: ";
	ASSERT_TRUE(log.starts_with(head)) << log;
	// Searching from position 1 skips the heading at the start. The next check finds no third one,
	// so there is exactly one block per crash.
	const size_t second = log.find(head, 1);
	ASSERT_NE(second, std::string::npos) << log;
	EXPECT_EQ(log.find(head, second + 1), std::string::npos);
	EXPECT_NE(log.find(std::string("Cause: ") + strsignal(SIGSEGV) + "\n\nBacktrace:\n"), std::string::npos);
	// Searched from the second heading on, so the cause must belong to the second block.
	EXPECT_NE(log.find(std::string("Cause: ") + strsignal(SIGABRT) + "\n\nBacktrace:\n", second), std::string::npos);
	EXPECT_TRUE(log.ends_with("\n\n"));
	// The time of the crash, in UTC: today's date, written as strftime writes it.
	char today[32];
	const time_t now = time(nullptr);
	std::strftime(today, sizeof today, "%a, %d %b %Y ", gmtime(&now));
	EXPECT_EQ(log.substr(head.size(), std::strlen(today)), today);
	// Eight characters of time, the zone " +0000" and the line break make 15.
	const std::string clock = log.substr(head.size() + std::strlen(today), 15);
	EXPECT_TRUE(clock.size() == 15 && clock[2] == ':' && clock[5] == ':' && clock.substr(8) == " +0000\n") << clock;
	// The log may be read and written by its owner and by nobody else.
	EXPECT_EQ(fs::status(home.file("crash-log.txt")).permissions() & fs::perms::all,
		fs::perms::owner_read | fs::perms::owner_write);
}

TEST(CrashReport, WithoutAWritableFileTheReportGoesToStandardError)
{
	TempDir home;
	// The home folder itself doesn't exist, so the log can't be created. The report and the ending
	// by signal must stay the same.
	EXPECT_EXIT(crash(home.file("missing"), SIGFPE), testing::KilledBySignal(SIGFPE),
		"WARNING: Couldn't open crash log for writing!.*Backtrace:\n.*signal: SIGFPE - mathematical exception\n");
}

// A crash while another thread holds the standard streams (as when the crash
// happened inside them) still writes its report and ends by the signal: the
// handler writes with plain system calls only.
TEST(CrashReport, ReportIsWrittenWhileTheStreamsAreLocked)
{
	TempDir home;
	EXPECT_EXIT(
		{
			start_platform(home.path().string());
			std::atomic<bool> locked{false};
			std::thread([&locked] {
				// Held for good: the thread never unlocks it and sleeps in pause, so a handler
				// that used stdio on this stream would wait without end.
				flockfile(stderr);
				// Set only once the lock is held. The main thread spins on it, so the crash can't
				// come too early.
				locked = true;
				pause();
			}).detach();
			while (!locked)
				std::this_thread::yield();
			alarm(5); // a handler that waits on the lock ends by SIGALRM instead
			raise(SIGSEGV);
		},
		testing::KilledBySignal(SIGSEGV), "Backtrace:\n.*Process killed by signal: SIGSEGV - segment violation\n");
	const std::string log = read_file(home.file("crash-log.txt"));
	EXPECT_NE(log.find(std::string("Cause: ") + strsignal(SIGSEGV) + "\n\nBacktrace:\n"), std::string::npos) << log;
}

TEST(CrashReport, AFatalSignalOnAnotherThreadExitsWithMinusTwo)
{
	TempDir home;
	// raise delivers the signal to the calling thread, here the worker. This path gives one line
	// and exit code -2, writes no crash log and doesn't end by the signal.
	EXPECT_EXIT(
		{
			start_platform(home.path().string());
			std::thread([] { raise(SIGSEGV); }).join();
		},
		testing::ExitedWithCode(254), "Signal off the main thread: SIGSEGV - segment violation\n");
	EXPECT_FALSE(fs::exists(home.file("crash-log.txt")));
}

namespace
{
bool exited_with(const ProgramRun &run, int code)
{
	// The exit code has a meaning only after a normal exit, so that is asked first. A process
	// killed by a signal gives false for any code.
	return WIFEXITED(run.status) && WEXITSTATUS(run.status) == code;
}
} // namespace

TEST(Program, TerminationRequestQuitsInOrder)
{
	TempDir dir;
	int fd = -1;
	pid_t pid = start_program({{"-dedicated", "-home", dir.path().string()}, dir.path().string(), ""}, &fd);
	ASSERT_GT(pid, 0);
	const std::string link = dir.file("quelvarine/latest-log.txt");
	// Waits up to 500 times 10 ms, about five seconds, for the main loop, so that the signal meets
	// a running game and not its startup.
	for (int i = 0; i < 500 && read_file(link).find("Entering main game loop") == std::string::npos; i++)
		usleep(10000);
	kill(pid, SIGTERM);
	ProgramRun run = finish_program(pid, fd);
	// The signal is handled as a request to quit: a normal exit with code 0 and a log that is
	// closed properly.
	EXPECT_TRUE(exited_with(run, 0)) << run.status << run.output;
	EXPECT_TRUE(read_file(link).ends_with("I_ShutdownSystem(): end of logstream.\n")) << read_file(link);
}

TEST(Program, AFatalErrorIsLoggedAndEndsWithMinusOne)
{
	TempDir dir;
	// The @ names a response file to read options from. This one doesn't exist, which brings on a
	// fatal error early in the startup.
	ProgramRun run = run_program(
		{{"-dedicated", "-home", dir.path().string(), "@" + dir.file("nothing.rsp")}, dir.path().string(), ""});
	EXPECT_TRUE(exited_with(run, 255)) << run.output;
	const std::string log = read_file(dir.file("quelvarine/latest-log.txt"));
	EXPECT_NE(log.find("\nI_Error(): Response file " + dir.file("nothing.rsp") + " not found\n"), std::string::npos)
		<< log;
	EXPECT_TRUE(log.ends_with("I_ShutdownSystem(): end of logstream.\n")) << log;
}

TEST(Program, TerminalConsoleFallsBackWithoutATty)
{
	struct Case
	{
		const char *option;
		bool tty_message;
		bool any_output;
	};
	// Only the first row tries the terminal console and so complains about the missing tty. The
	// last row must print nothing at all.
	const Case cases[] = {
		{"-dedicated", true, true},
		{"-noconsole", false, true},
		{"-framebuffer", false, false},
	};
	for (const Case &c : cases)
	{
		TempDir dir;
		// Without the text screen the base data prints at quitting, which any mode shows.
		ProgramRun run = run_program(
			{{"-dedicated", c.option, "-noendtxt", "-home", dir.path().string(), "+wait 1", "+quit"},
				dir.path().string(), ""});
		EXPECT_TRUE(exited_with(run, 0)) << run.output;
		// Comparing the search result with the flag checks both directions: the message must be
		// there when expected and absent otherwise.
		EXPECT_EQ(run.output.find("stdin is not a tty, tty console mode failed\n") != std::string::npos, c.tty_message)
			<< c.option << ": " << run.output;
		EXPECT_EQ(!run.output.empty(), c.any_output) << c.option << ": " << run.output;
		EXPECT_NE(read_file(dir.file("quelvarine/latest-log.txt")).find("Entering main game loop"), std::string::npos)
			<< c.option;
	}
}

// Quitting prints the base data's text screen, its lines in their colours; "-noendtxt" keeps it back.
TEST(Program, QuittingPrintsTheEndScreenUnlessAskedNot)
{
	for (const bool shown : {true, false})
	{
		TempDir dir;
		// With "-framebuffer" the program is otherwise silent, so the text and colour codes found
		// below come from the end screen.
		std::vector<std::string> args = {"-dedicated", "-framebuffer", "-home", dir.path().string(), "+quit"};
		// Goes in front of "-home", because that option and its folder must stay next to each
		// other.
		if (!shown)
			args.insert(args.begin() + 2, "-noendtxt");
		const ProgramRun run = run_program({args, dir.path().string(), ""});
		EXPECT_TRUE(exited_with(run, 0)) << run.output;
		EXPECT_EQ(run.output.find("Thanks for racing.") != std::string::npos, shown) << run.output;
		EXPECT_EQ(run.output.find("\033[") != std::string::npos, shown) << run.output;
	}
}

} // namespace unity_sdl_i_system_test
