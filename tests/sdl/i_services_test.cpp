/*
 * Checks the services the game takes from its platform: the search for the data folder, the
 * clipboard, opening web addresses, environment variables, folders and memory figures, the refused
 * network option and the processor count. The folder tests build a small tree below a temporary
 * root, run the search over it and compare the folder found, the progress line and the working
 * folder afterwards. The state touched here belongs to the whole process, such as the environment,
 * the working folder and the affinity mask. Tests therefore change it through scoped helpers or
 * put it back by hand.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <sched.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/test_world.h"
#include "game/d_main.h"
#include "sdl/i_services.h"
#include "sdl/i_system.h"
#include "core/platform_hooks.h"
#include "core/thread_pool.h"
#include "scoped_state.h"
#include "test_args.h"
#include "temp_dir.hpp"

namespace unity_sdl_i_services_test
{

namespace
{

namespace fs = std::filesystem;

// A tree standing in for the home folder and the system folders.
class DataFolderSearch : public TestWorld
{
protected:
	// Must stay the first member: the ones below build their paths from it, and members are
	// initialised in the order of declaration.
	TempDir root;
	ScopedWorkingFolder keep_cwd;
	ScopedEnv home{"HOME", (root.path() / "home").c_str()};
	ScopedEnv wad_dir{"QUELVARINEWADDIR", nullptr};
	std::string fixed_folder = (root.path() / "share/Quelvarine").string();
	std::string deep_folder = (root.path() / "games").string();
	// These arrays point into the strings above, so the strings must be declared first and must
	// not change afterwards.
	const char *fixed[1] = {fixed_folder.c_str()};
	const char *deep[1] = {deep_folder.c_str()};
	std::string beside[2] = {(root.path() / "build/data").string(), (root.path() / "usr/share/games/Q").string()};

	void SetUp() override
	{
		// Only these two folders exist at the start. The candidate folders appear when a test
		// writes an archive into them.
		fs::create_directories(root.path() / "home");
		fs::create_directories(root.path() / "cwd");
		fs::current_path(root.path() / "cwd");
	}

	// Runs the search; returns the folder found and the progress line.
	std::pair<std::string, std::string> Locate()
	{
		::testing::internal::CaptureStderr();
		const char *found = I_LocateWadIn({fixed, deep, beside});
		const std::string output = ::testing::internal::GetCapturedStderr();
		// Null gets a text of its own, as a std::string can't be built from it.
		return {found ? found : "(null)", output};
	}

	std::string Home() const { return (root.path() / "home").string(); }
};

TEST_F(DataFolderSearch, FolderFromTheEnvironmentComesFirst)
{
	// A second archive at a later candidate shows that the variable wins by order and not because
	// it is the sole match.
	WriteFile(root.path(), "home/quelvarine/bios.pk3");
	const std::string data = fs::path(WriteFile(root.path(), "data/bios.pk3")).parent_path();
	ScopedEnv variable("QUELVARINEWADDIR", data.c_str());

	const auto [found, output] = Locate();
	EXPECT_EQ(found, data);
	EXPECT_EQ(output, "Looking for WADs in: QUELVARINEWADDIR\n");
	// Finding the data also moves the process into that folder.
	EXPECT_EQ(fs::current_path(), fs::path(data));
}

TEST_F(DataFolderSearch, RunningFromTheDataFolderKeepsIt)
{
	WriteFile(root.path(), "cwd/bios.pk3");
	// The variable names a folder that doesn't exist, so the search moves on to the working
	// folder.
	ScopedEnv variable("QUELVARINEWADDIR", (root.path() / "nowhere").c_str());

	const auto [found, output] = Locate();
	// Null doesn't mean failure here: the progress line stops at ".", because the data already
	// lies in the working folder. After a real failure the line names every candidate.
	EXPECT_EQ(found, "(null)");
	EXPECT_EQ(output, "Looking for WADs in: QUELVARINEWADDIR,.\n");
	EXPECT_EQ(fs::current_path(), root.path() / "cwd");
}

TEST_F(DataFolderSearch, CandidatesAreTriedInOrder)
{
	// The progress line grows by one name for each place tried and ends at the place that matched,
	// so it also shows that nothing later was searched.
	const std::string user_part = "Looking for WADs in: QUELVARINEWADDIR,.,HOME/quelvarine";
	const std::string program_part = user_part + "," + beside[0] + "," + beside[1];
	const std::string prefix = program_part + ",";
	struct Case
	{
		const char *archive; // where bios.pk3 lies below the test tree
		std::string folder;  // the folder found, below the test tree
		std::string progress;
	};
	// The rows follow the search order. The fifth lies ten folders below home in upper case, so
	// the deep search must go that far down and ignore case.
	const std::vector<Case> cases = {
		{"home/quelvarine/bios.pk3", "home/quelvarine", user_part + "\n"},
		// The program's own data folders come before the system's.
		{"build/data/bios.pk3", "build/data", user_part + "," + beside[0] + "\n"},
		{"usr/share/games/Q/bios.pk3", "usr/share/games/Q", program_part + "\n"},
		{"share/Quelvarine/bios.pk3", "share/Quelvarine", prefix + fixed_folder + "\n"},
		{"home/a/b/c/d/e/f/g/h/i/j/BIOS.PK3", "home/a/b/c/d/e/f/g/h/i/j", prefix + fixed_folder + ",HOME\n"},
		{"games/kart/bios.pk3", "games/kart", prefix + fixed_folder + ",HOME, in:" + deep_folder + "\n"},
		// Upper case is no match for the fixed folders; the deep search of the system folder finds it.
		{"games/Bios.PK3", "games", prefix + fixed_folder + ",HOME, in:" + deep_folder + "\n"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.archive);
		const std::string archive = WriteFile(root.path(), c.archive);
		// The previous case's search moved into the folder it found, so each case has to return to
		// the empty one.
		fs::current_path(root.path() / "cwd");

		const auto [found, output] = Locate();
		EXPECT_EQ(found, (root.path() / c.folder).string());
		EXPECT_EQ(output, c.progress);
		EXPECT_EQ(fs::current_path(), root.path() / c.folder);
		// An archive left behind would match first in the next case and hide the later candidate.
		fs::remove(archive);
	}
}

TEST_F(DataFolderSearch, NothingFoundLeavesTheWorkingFolder)
{
	// The search below home doesn't enter folders whose names begin with a dot, so this archive
	// must not be found.
	WriteFile(root.path(), "home/.hidden/bios.pk3");
	const auto [found, output] = Locate();
	EXPECT_EQ(found, "(null)");
	EXPECT_EQ(output,
		"Looking for WADs in: QUELVARINEWADDIR,.,HOME/quelvarine," + beside[0] + "," + beside[1] + "," + fixed_folder +
			",HOME, in:" + deep_folder + "\n");
	EXPECT_EQ(fs::current_path(), root.path() / "cwd");
	// The missing-data error names them all, the variable first.
	EXPECT_EQ(I_TriedWadFolders(),
		"QUELVARINEWADDIR (not set), " + (root.path() / "cwd").string() + ", " + Home() + "/quelvarine, " + beside[0] +
			", " + beside[1] + ", " + fixed_folder + ", below " + Home() + ", below " + deep_folder);
}

TEST_F(DataFolderSearch, OverlongFoldersAreSkippedSafely)
{
	const std::string long_name(300, 'q');
	ScopedEnv variable("QUELVARINEWADDIR", long_name.c_str());
	// Hides the fixture's HOME for this test. Both names are too long to use, and the search must
	// still reach the candidates after them.
	ScopedEnv long_home("HOME", ("/" + long_name).c_str());
	const auto [found, output] = Locate();
	EXPECT_EQ(found, "(null)");
	EXPECT_NE(output.find(",HOME/quelvarine," + beside[0] + "," + beside[1] + "," + fixed_folder + ",HOME, in:"),
		std::string::npos)
		<< output;
	// Searching backwards from position 0 can match only at the very start, so this is a test for
	// the prefix.
	EXPECT_EQ(I_TriedWadFolders().rfind("QUELVARINEWADDIR (too long), ", 0), 0u) << I_TriedWadFolders();
}

// The build's program, build/src/quelvarine, finds build/data.
TEST(DataFolder, TheProgramsOwnDataFolderIsTheBuildsData)
{
	// Two steps up from build/src/quelvarine give build, and the data folder lies beside src.
	ASSERT_EQ(fs::path(YRVO_PROGRAM_PATH).parent_path().parent_path() / "data", fs::path(YRVO_DATA_DIR));
	const std::vector<std::string> folders = I_ProgramDataFolders();
	ASSERT_EQ(folders.size(), 2u);
	// The test program lives in build/tests, a sibling of build/src.
	EXPECT_EQ(fs::path(folders[0]), fs::path(YRVO_DATA_DIR));
	// The second folder is found from the same parent: build/data leads to
	// build/share/games/Quelvarine.
	EXPECT_EQ(fs::path(folders[1]), fs::path(YRVO_DATA_DIR).parent_path() / "share/games/Quelvarine");
}

TEST(DataFolder, BaseArchiveInTheDataFolderIsReadable)
{
	// Declared before the working folder guard. Locals are destroyed in reverse order, so the
	// folder outlives the guard.
	TempDir data;
	WriteFile(data.path(), "bios.pk3", "PK\x03\x04");
	ScopedWorkingFolder keep_cwd;
	ScopedEnv variable("QUELVARINEWADDIR", data.path().string().c_str());
	ScopedEnv home("HOME", data.path().string().c_str());
	::testing::internal::CaptureStderr();
	const char *found = I_LocateWad();
	::testing::internal::GetCapturedStderr();
	ASSERT_NE(found, nullptr);
	// Opened by its bare name, which works only because the search changed the working folder.
	FILE *archive = std::fopen("bios.pk3", "rb");
	ASSERT_NE(archive, nullptr);
	char magic[4];
	EXPECT_EQ(std::fread(magic, 1, 4, archive), 4u);
	EXPECT_EQ(std::memcmp(magic, "PK\x03\x04", 4), 0);
	std::fclose(archive);
}

class Clipboard : public TestWorld
{
protected:
	// Set when the fixture is built, before SetUp starts SDL's video system, which reads it to
	// pick a driver. The dummy driver needs no display.
	ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};

	void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
	void TearDown() override
	{
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		TestWorld::TearDown();
	}
};

TEST_F(Clipboard, PasteGivesOneCleanLine)
{
	struct Case
	{
		const char *clipboard;
		const char *pasted;
	};
	// Text ends at the first line break of either kind, a tab becomes a space, and other bytes
	// outside printable ASCII become question marks. The replacement goes byte by byte, so the
	// two-byte letter in the fourth row gives two marks.
	const Case cases[] = {
		{"first line\nsecond line", "first line"},
		{"one\r\ntwo", "one"},
		{"a\tb", "a b"},
		{"caf\xc3\xa9 au lait", "caf?? au lait"},
		{"bell\x07!", "bell?!"},
		{"\nafter", ""},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.clipboard);
		ASSERT_EQ(SDL_SetClipboardText(c.clipboard), 0);
		const char *pasted = I_ClipboardPaste();
		ASSERT_NE(pasted, nullptr);
		EXPECT_STREQ(pasted, c.pasted);
	}

	ASSERT_EQ(SDL_SetClipboardText(std::string(400, 'w').c_str()), 0);
	EXPECT_EQ(std::string(I_ClipboardPaste()), std::string(255, 'w'));

	ASSERT_EQ(SDL_SetClipboardText(""), 0);
	// An empty clipboard gives null, while text that begins with a line break gives an empty
	// string. Callers have to handle both.
	EXPECT_EQ(I_ClipboardPaste(), nullptr);
}

TEST_F(Clipboard, CopyTakesAtMost255Bytes)
{
	// The letters change exactly at the limit, so a single b in the clipboard means that too much
	// was copied.
	const std::string text = std::string(255, 'a') + std::string(45, 'b');
	EXPECT_EQ(I_ClipboardCopy(text.c_str(), text.size()), 0);
	char *held = SDL_GetClipboardText();
	EXPECT_EQ(std::string(held), std::string(255, 'a'));
	SDL_free(held);

	struct Case
	{
		const char *text;
		size_t length;
		const char *held;
	};
	// The length is an upper bound: 5 cuts "hello world" to "hello", 200 stops at the end of
	// "short", and 0 empties the clipboard.
	for (const Case c : {Case{"hello world", 5, "hello"}, Case{"short", 200, "short"}, Case{"gone", 0, ""}})
	{
		EXPECT_EQ(I_ClipboardCopy(c.text, c.length), 0);
		held = SDL_GetClipboardText();
		EXPECT_STREQ(held, c.held);
		SDL_free(held);
	}
}

// A global, because the opener is a plain function pointer and can't carry state of its own.
std::vector<std::string> opened;

int RecordOpen(const char *url)
{
	opened.emplace_back(url);
	return 0;
}

TEST(OpenURL, OnlyWebAddressesReachTheOpener)
{
	opened.clear();
	// From here on accepted addresses go to the recorder, so the test starts no browser.
	I_SetUrlOpener(RecordOpen);
	const char *addresses[] = {
		"https://example.com/page?a=1&b=2; rm -rf ~",
		"HTTP://example.com",
		"file:///etc/passwd",
		"javascript:alert(1)",
		"--help",
		"httpx://example.com",
		"http:/example.com",
		"/usr/bin/xterm",
		"",
		nullptr,
	};
	for (const char *address : addresses)
		I_OpenURL(address);
	I_SetUrlOpener(nullptr);

	EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/page?a=1&b=2; rm -rf ~", "HTTP://example.com"}));
	EXPECT_EQ(I_HasOpenURL(), 1);
}

TEST(Environment, UserNameComesFromTheFirstVariableSet)
{
	struct Case
	{
		const char *user, *user_lower, *username, *username_lower;
		const char *expected;
	};
	// The variables are asked in the order of the columns. An empty USER counts as set and ends
	// the search with null, so "bob" isn't used. The long name is cut to 21 characters.
	const Case cases[] = {
		{"alice", "x", "y", "z", "alice"},
		{nullptr, "bob", "y", "z", "bob"},
		{nullptr, nullptr, "carol", "z", "carol"},
		{nullptr, nullptr, nullptr, "dave", "dave"},
		{"a-name-of-thirty-characters-", nullptr, nullptr, nullptr, "a-name-of-thirty-char"},
		{"", "bob", nullptr, nullptr, nullptr},
		{nullptr, nullptr, nullptr, nullptr, nullptr},
	};
	for (const Case &c : cases)
	{
		// All four are set or cleared each time, so the account running the tests has no
		// influence.
		ScopedEnv user("USER", c.user), user_lower("user", c.user_lower), username("USERNAME", c.username),
			username_lower("username", c.username_lower);
		const char *name = I_GetUserName();
		if (c.expected)
			EXPECT_STREQ(name, c.expected);
		else
			EXPECT_EQ(name, nullptr) << name;
	}
}

TEST(Environment, PutEnvKeepsItsOwnCopy)
{
	ScopedEnv cleanup("YRVO_TEST_VARIABLE", nullptr);
	char text[] = "YRVO_TEST_VARIABLE=first";
	EXPECT_EQ(I_PutEnv(text), 0);
	// Plain putenv would keep a pointer to this array and the variable would now read "other".
	// Both values have five letters, so the new text fits.
	std::strcpy(text, "YRVO_TEST_VARIABLE=other");
	EXPECT_STREQ(I_GetEnv("YRVO_TEST_VARIABLE"), "first");
	// Refused, as is the next one: a setting needs an equals sign with a name before it.
	EXPECT_EQ(I_PutEnv("no-equals-sign"), -1);
	EXPECT_EQ(I_PutEnv("=value"), -1);
	EXPECT_EQ(I_GetEnv("YRVO_NO_SUCH_VARIABLE"), nullptr);
}

TEST(FolderServices, MkdirFreeSpaceAndMemory)
{
	TempDir root;
	const std::string folder = root.path().string() + "/made";
	// The bit above the permissions must be dropped: the folder ends up with mode 0700.
	EXPECT_EQ(I_mkdir(folder.c_str(), 0x10000 | 0700), 0);
	struct stat info;
	ASSERT_EQ(stat(folder.c_str(), &info), 0);
	EXPECT_TRUE(S_ISDIR(info.st_mode));
	EXPECT_EQ(info.st_mode & 0777, 0700u);
	EXPECT_EQ(I_mkdir(folder.c_str(), 0755), -1);

	char saved[sizeof yrvohome];
	std::strcpy(saved, yrvohome);
	// Starts negative, so the check below fails if nothing is written.
	int64_t space = -1;
	std::strcpy(yrvohome, root.path().string().c_str());
	I_GetDiskFreeSpace(&space);
	EXPECT_GE(space, 0);
	std::strcpy(yrvohome, (root.path().string() + "/absent").c_str());
	I_GetDiskFreeSpace(&space);
	// A folder that can't be measured gives this fixed figure instead of an error.
	EXPECT_EQ(space, 2147483647);
	std::strcpy(yrvohome, saved);

	std::size_t total = 0;
	// Free and total memory are the same constant, 48 * 1024 * 1024, and the pointer for the total
	// may be null.
	EXPECT_EQ(I_GetFreeMem(&total), 50331648u);
	EXPECT_EQ(total, 50331648u);
	EXPECT_EQ(I_GetFreeMem(nullptr), 50331648u);
}

TEST(NetworkDriver, NetParameterIsRefused)
{
	{
		ScopedArgs args({"quelvarine", "-server"});
		EXPECT_EQ(I_InitNetwork(), 0);
	}
	// Runs in a child process, because the call ends the program. An exit code of -1 is seen as
	// 255, since only the low eight bits are kept.
	EXPECT_EXIT(
		{
			ScopedArgs args({"quelvarine", "-net"});
			I_InitNetwork();
		},
		::testing::ExitedWithCode(255),
		"I_Error\\(\\): -net not supported, use -server and -connect\nsee docs for more");
}

} // namespace

} // namespace unity_sdl_i_services_test

// Run as "taskset -c 0,1" would: the program's pool counts the processors the
// process may use, not the machine's, and keeps one for the main thread.
TEST(UsableProcessors, ThePoolFollowsTheAffinityMask)
{
	cpu_set_t original;
	ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
	EXPECT_EQ(I_UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&original)));
	if (CPU_COUNT(&original) < 2)
		GTEST_SKIP() << "this process may use only one processor";
	cpu_set_t two;
	CPU_ZERO(&two);
	// Takes the first two processors the process may already use, not simply 0 and 1: from a mask
	// of 4, 6 and 7 it picks 4 and 6.
	for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; cpu++)
		if (CPU_ISSET(cpu, &original))
		{
			CPU_SET(cpu, &two);
			taken++;
		}
	// Narrowed before the pool starts, since the number of workers is settled at that point.
	ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
	const unsigned usable = I_UsableProcessors();
	ScopedArgs args{"quelvarine"};
	I_ThreadPoolInit();
	const std::size_t workers = yrvo::g_main_threadpool ? yrvo::g_main_threadpool->worker_count() : 0;
	I_ThreadPoolShutdown();
	// The full mask comes back before the results are checked, so a failure can't leave later
	// tests on two processors.
	sched_setaffinity(0, sizeof original, &original);
	EXPECT_EQ(usable, 2u);
	EXPECT_EQ(workers, 1u) << "two processors: one worker beside the main thread";
}
