// Start-up: the program run on copies of the generated data with an empty
// home (the archives it refuses, the lines it logs, the map it starts), and
// the command-line options it reads once the subsystems have started.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "info/info_cups.h"
#include "resources/dehacked.h"
#include "core/calltrace.h"
#include "fixtures/archive_builder.h"
#include "game/d_main.h"
#include "app/d_startup.h"
#include "net/netcmd_test_util.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "net/d_netxcmd.h"
#include "process_helpers.h"
#include "resources/p_mapheader.h"
#include "support/test_world.h"
#include "test_args.h"
#include "world/p_setup.h"

namespace unity_app_startup_test
{

namespace
{

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

const char *const kBaseArchives[] = {"bios", "scripts", "gfx", "textures_general", "textures_quonzones",
	"textures_originalzones", "chars", "followers", "maps", "unlocks", "staffghosts", "shaders"};

int ExitCode(const ProgramRun &run)
{
	return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

// Each text found after the one before it.
testing::AssertionResult InOrder(const std::string &output, const std::vector<std::string> &lines)
{
	std::size_t at = 0;
	for (const std::string &line : lines)
	{
		const std::size_t found = output.find(line, at);
		if (found == std::string::npos)
			return testing::AssertionFailure() << "\"" << line << "\" missing or out of order in\n" << output;
		at = found + line.size();
	}
	return testing::AssertionSuccess();
}

class StartupProgram : public ::testing::Test
{
protected:
	// A dedicated server on the data folder (empty: the generated one) with an empty home.
	ProgramRun RunDedicated(std::vector<std::string> extra, const std::string &datadir = "")
	{
		std::vector<std::string> args = {"-dedicated", "-nolog"};
		args.insert(args.end(), extra.begin(), extra.end());
		return run_program({args, home_.path().string(), "", datadir});
	}

	// A copy of the generated base archives.
	std::string CopyData()
	{
		const std::string dir = data_.path().string();
		for (const char *name : kBaseArchives)
			fs::copy_file(std::string(YRVO_DATA_DIR) + "/" + name + ".pk3", dir + "/" + name + ".pk3",
				fs::copy_options::overwrite_existing);
		return dir;
	}

	TempDir home_, data_;
};

TEST_F(StartupProgram, EveryQueuedArchiveMustLoad)
{
	struct Case
	{
		const char *what;
		std::function<void(const std::string &)> change;
		int status;
		std::string expected;
		std::string absent;
	};
	const auto copy = [](const char *from, const char *to) {
		return [=](const std::string &dir) {
			fs::copy_file(dir + "/" + from, dir + "/" + to, fs::copy_options::overwrite_existing);
		};
	};
	const std::vector<Case> cases = {
		{"a missing base archive", [](const std::string &dir) { fs::remove(dir + "/chars.pk3"); }, 255,
			"chars.pk3 was not found or not valid.\nCheck the log for more details.", "File is old"},
		// A byte-identical copy is refused as already loaded; the digest
		// check must not then compare the archives after it one place off.
		{"a duplicated base archive", copy("scripts.pk3", "gfx.pk3"), 255,
			"gfx.pk3 was not found or not valid.\nCheck the log for more details.", "File is old"},
		{"a music archive of music alone",
			[](const std::string &dir) {
				yrvo::fixtures::Pk3Builder().Folder("Music/").File("Music/O_RACE.ogg", "ogg").Write(dir + "/music.pk3");
			},
			0, "Added file " + data_.path().string() + "/music.pk3", "non-music"},
		{"an inconsistent music archive",
			[](const std::string &dir) {
				yrvo::fixtures::Pk3Builder().File("O_A.ogg", "x").Comment("12345").Write(dir + "/altmusic.pk3");
			},
			255, "altmusic.pk3", "non-music/sound lumps"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		const std::string dir = CopyData();
		for (const char *music : {"sounds.pk3", "music.pk3", "altmusic.pk3"})
			fs::remove(dir + "/" + music);
		c.change(dir);
		const ProgramRun run = RunDedicated({"+quit"}, dir);
		EXPECT_EQ(ExitCode(run), c.status) << run.output;
		EXPECT_THAT(run.output, HasSubstr(c.expected));
		if (c.status == 255)
		{
			EXPECT_THAT(run.output, HasSubstr("I_Error(): "));
		}
		EXPECT_THAT(run.output, Not(HasSubstr(c.absent)));
	}
}

TEST_F(StartupProgram, ADedicatedServerStartsEverythingInOrderThenItsFirstMap)
{
	const ProgramRun run = RunDedicated({"-password", "hunter2-secret", "+wait 105", "+quit"});
	ASSERT_EQ(ExitCode(run), 0) << run.output;
	EXPECT_TRUE(InOrder(run.output,
		{"Z_Init(): Init zone memory allocation daemon. \n", "LOADING UPDATE - Init game timing...\n",
			"I_InitializeTime()...\n", "LOADING UPDATE - Loading main assets...\n",
			"W_InitMultipleFiles(): Adding IWAD and main PWADs.\n", "LOADING UPDATE - Loading add-ons...\n",
			"W_InitMultipleFiles(): Adding external PWADs.\n", "LOADING UPDATE - Init graphics subsystem...\n",
			"I_StartupGraphics()...\n", "LOADING UPDATE - Cache fonts...\n", "HU_Init()...\n",
			"LOADING UPDATE - Load settings...\n", "LOADING UPDATE - Cache textures...\n", "R_InitTextureData()...\n",
			"R_LoadTextures()...\n", "P_InitPicAnims()...\n", "K_InitBrightmaps()...\n",
			"LOADING UPDATE - Cache sprites...\n", "R_InitSprites()...\n", "LOADING UPDATE - Load characters...\n",
			"R_InitSkins()...\n", "LOADING UPDATE - Init rendering daemon...\n",
			"R_Init(): Init YRVO refresh daemon.\n", "LOADING UPDATE - Init audio subsystem...\n",
			"LOADING UPDATE - Cache HUD...\n", "ST_Init(): Init status bar.\n", "LOADING UPDATE - Init ACSVM...\n",
			"ACS_Init(): Init Action Code Script VM.\n", "LOADING UPDATE - Check game status...\n",
			"D_CheckNetGame(): Checking network game status.\n", "LOADING UPDATE - Now starting...\n",
			"Speeding off to level...", "Map is now \"MAP01"}));
	// A dedicated server has no sound to set up; the password is never shown.
	EXPECT_THAT(run.output, Not(HasSubstr("S_InitSfxChannels")));
	EXPECT_THAT(run.output, Not(HasSubstr("hunter2")));
	EXPECT_FALSE(fs::exists(home_.path() / "quelvarine" / "file.tmp"));
	EXPECT_TRUE(fs::is_directory(home_.path() / "quelvarine" / "addons"));
}

// Relative paths on the command line are the shell's, though the program
// works in its data folder: a home with its server script, an add-on script,
// and the configuration written back into that home.
TEST_F(StartupProgram, RelativePathsAreTakenFromTheStartingFolder)
{
	TempDir shell;
	fs::create_directories(shell.path() / "h1/quelvarine");
	write_file((shell.path() / "h1/quelvarine/quelserv.cfg").string(), "echo served from h1\n");
	write_file((shell.path() / "x.lua").string(), "print(\"script from the shell\")\n");
	const ProgramRun run = run_program(
		{{"-dedicated", "-home", "h1", "-file", "x.lua", "-config", "mine.cfg", "+masterserver", "", "+quit"},
			home_.path().string(), shell.path().string()});
	ASSERT_EQ(ExitCode(run), 0) << run.output;
	EXPECT_THAT(run.output, HasSubstr("served from h1"));
	EXPECT_THAT(run.output, HasSubstr("script from the shell"));
	EXPECT_THAT(run.output, Not(HasSubstr("not found")));
	EXPECT_TRUE(fs::exists(shell.path() / "mine.cfg")) << run.output;
	EXPECT_TRUE(fs::is_directory(shell.path() / "h1/quelvarine/logs"));
	EXPECT_FALSE(fs::exists(fs::path(YRVO_DATA_DIR) / "h1"));
}

TEST_F(StartupProgram, WarpAndMapOptionsOnADedicatedServer)
{
	// The add-on that names a map for "-warp WADNAME"... is absent here.
	struct Case
	{
		std::vector<std::string> args;
		int status;
		std::string expected;
	};
	const std::vector<Case> cases = {
		{{"-warp", "NOSUCHMAP", "+quit"}, 255, "Cannot find a map remotely named 'NOSUCHMAP'"},
		{{"-warp", "WADNAME", "+quit"}, 255, "Bad 'WADNAME' level warp."},
		{{"-warp", "MAP01", "+wait 35", "+quit"}, 0, "Map is now \"MAP01"},
		// The server still starts its first map itself; "+map" then runs too.
		{{"+map MAP01", "+wait 35", "+quit"}, 0, "Speeding off to level..."},
		{{"-playdemo", "my", "replay", "+quit"}, 0, "A dedicated server plays no replays"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.args.front());
		const ProgramRun run = RunDedicated(c.args);
		EXPECT_EQ(ExitCode(run), c.status) << run.output;
		EXPECT_THAT(run.output, HasSubstr(c.expected));
	}
}

// "-record NAME" asks for the replay: the game started with it keeps the
// recording when the program quits, as NAME.lmp in the home folder, where
// the console's "timedemo" then finds it.
TEST_F(StartupProgram, ARecordingAskedForIsSavedAtQuitAndTimedFromTheConsole)
{
	const ProgramRun run = run_program(
		{{"-nolog", "-noaudio", "-warp", "MAP01", "-record", "myrun", "+wait 70", "+quit"}, home_.path().string(), ""});
	EXPECT_EQ(ExitCode(run), 0) << run.output;
	EXPECT_THAT(run.output, HasSubstr("Demo myrun.lmp recorded"));
	const fs::path file = home_.path() / "quelvarine" / "myrun.lmp";
	ASSERT_TRUE(fs::exists(file)) << run.output;
	EXPECT_GT(fs::file_size(file), 200u) << "a header and tics";

	// The console's "timedemo" finds it by the same name, writes its row and quits.
	const ProgramRun timed = run_program(
		{{"-nolog", "-noaudio", "-skipintro", "+timedemo myrun.lmp -csv trial -quit"}, home_.path().string(), ""});
	EXPECT_EQ(ExitCode(timed), 0) << timed.output;
	EXPECT_THAT(timed.output, Not(HasSubstr("Failed to read")));
	EXPECT_THAT(timed.output, HasSubstr("Timedemo results saved to"));
	EXPECT_THAT(read_file((home_.path() / "quelvarine" / "timedemo.csv").string()), HasSubstr("\"trial\",\""));
}

TEST_F(StartupProgram, AnUnreadableGameDataNameKeepsTheDefault)
{
	const ProgramRun run = RunDedicated({"-gamedata", "../escape.dat", "+quit"});
	EXPECT_EQ(ExitCode(run), 0) << run.output;
	EXPECT_THAT(run.output, HasSubstr("can't be used as a game data file name; keeping queldata.dat"));
	EXPECT_FALSE(fs::exists(home_.path() / "escape.dat"));
}

// The options read after the subsystems have started, on the base maps.
class StartupOptions : public TestWorld
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(LoadBaseArchive("maps")) << log;
		P_InitMapData();
		ASSERT_GT(nummapheaders, 0);
	}
	void TearDown() override
	{
		for (consvar_t *var : {&cv_splitplayers, &cv_kartspeed})
			CV_StealthSet(var, var->defaultvalue);
		TestWorld::TearDown();
	}
};

TEST_F(StartupOptions, ALocalWarpIsACheatedGrandPrixAtTheSecondGear)
{
	ScopedArgs args({"quelvarine", "-warp", "MAP01"});
	startplan_t plan;
	D_WarpOption(plan);
	EXPECT_EQ(plan.warpmap, 1);
	EXPECT_TRUE(plan.autostart);
	EXPECT_TRUE(usedCheats);
	EXPECT_TRUE(grandprixinfo.gp);
	EXPECT_EQ(grandprixinfo.gamespeed, 1);
	EXPECT_TRUE(grandprixinfo.initialize);
	EXPECT_FALSE(grandprixinfo.wonround);
}

// A warp to the first level of the base cup "Ring" runs the cup (its four rounds queued, the warp's the one being
// played, so that it ends on the podium); a warp to another level, or a second call, takes no cup.
TEST_F(StartupOptions, ALocalWarpToACupsFirstLevelRunsThatCup)
{
	const uint16_t podium = static_cast<uint16_t>(G_FindMapByNameOrCode("PODIUM", nullptr));
	ASSERT_NE(podium, 0);
	ScopedArgs args({"quelvarine", "-warp", "PODIUM"});
	startplan_t plan;
	D_WarpOption(plan);
	D_TakeCupOfWarpedLevel(plan.warpmap);
	EXPECT_EQ(grandprixinfo.cup, nullptr) << "no cup's first level";
	EXPECT_EQ(roundqueue.size, 0);

	D_TakeCupOfWarpedLevel(1);
	ASSERT_NE(grandprixinfo.cup, nullptr);
	EXPECT_STREQ(grandprixinfo.cup->name, "RING");
	ASSERT_EQ(roundqueue.size, 4);
	EXPECT_EQ(roundqueue.entries[0].mapnum, 0);
	EXPECT_STREQ(G_BuildMapName(roundqueue.entries[1].mapnum + 1), "CANYONHP");
	EXPECT_EQ(roundqueue.position, 1);
	EXPECT_EQ(roundqueue.roundnum, 1);

	grandprixinfo.cup = nullptr; // a queue already made (here the map writer's) is kept
	roundqueue.writetextmap = 1;
	D_TakeCupOfWarpedLevel(1);
	EXPECT_EQ(grandprixinfo.cup, nullptr);
	EXPECT_EQ(roundqueue.writetextmap, 1);

	grandprixinfo.gp = false; // a hosted warp: no Grand Prix, no cup
	grandprixinfo.cup = nullptr;
	roundqueue = roundqueue_t{};
	D_TakeCupOfWarpedLevel(1);
	EXPECT_EQ(grandprixinfo.cup, nullptr);
}

TEST_F(StartupOptions, AHostedWarpIsNoGrandPrix)
{
	ScopedArgs args({"quelvarine", "-server", "-warp", "1"});
	startplan_t plan;
	D_WarpOption(plan);
	EXPECT_EQ(plan.warpmap, 1);
	EXPECT_TRUE(plan.autostart);
	EXPECT_FALSE(usedCheats);
	EXPECT_FALSE(grandprixinfo.gp);
}

TEST_F(StartupOptions, SplitScreenTakesOneToFourPlayers)
{
	struct Case
	{
		const char *value;
		uint8_t splitscreen;
	};
	for (const Case &c : {Case{"5", 0}, Case{"0", 0}, Case{"x", 0}, Case{"2", 1}, Case{"4", 3}})
	{
		SCOPED_TRACE(c.value);
		yrvo::test::ResetEngine();
		ScopedArgs args({"quelvarine", "-splitscreen", c.value});
		D_SplitScreenOption();
		EXPECT_EQ(splitscreen, c.splitscreen);
		EXPECT_EQ(cv_splitplayers.value, c.splitscreen + 1);
	}
}

TEST_F(StartupOptions, AddOnsAreSkippedWhenJoiningWithoutHosting)
{
	struct Case
	{
		std::vector<std::string> args;
		std::vector<std::string> addons;
	};
	const std::vector<Case> cases = {
		{{"quelvarine", "-file", "a.pk3", "b.wad", "-skipintro"}, {"a.pk3", "b.wad"}},
		{{"quelvarine", "-connect", "-file", "a.pk3"}, {}},
		{{"quelvarine", "quelvarine://somewhere", "-file", "a.pk3"}, {}},
		{{"quelvarine", "-connect", "-server", "-file", "a.pk3"}, {"a.pk3"}},
	};
	for (const Case &c : cases)
	{
		ScopedArgs args(c.args);
		EXPECT_EQ(D_AddonsOption(), c.addons) << c.args[1];
	}
}

TEST_F(StartupOptions, SkillNeedsItsUnlocks)
{
	struct Case
	{
		const char *value;
		bool grandprix;
		int32_t gamespeed; // "gamespeed" after it; -1 is its default
		uint8_t gpspeed;
	};
	const Case cases[] = {
		{"Master", false, -1, 0},
		{"vicious", false, -1, 0},
		{"3", true, -1, 0},
		{"Relaxed", false, 0, 0},
		{"intense", true, 1, 1},
		{"7", false, -1, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.value);
		yrvo::test::ResetEngine();
		CV_StealthSet(&cv_kartspeed, "Auto Gear");
		const std::string locked = "UNLOCKABLE 1\nTYPE = HARDSPEED\nCONDITIONSET = 1\n\n"
								   "UNLOCKABLE 2\nTYPE = MASTERMODE\nCONDITIONSET = 2\n";
		yrvo::test::Captured([&] { DEH_LoadDehackedText(locked.data(), locked.size(), 0, true); });
		grandprixinfo.gp = c.grandprix;
		ScopedArgs args({"quelvarine", "-skill", c.value});
		D_SkillOption();
		EXPECT_EQ(cv_kartspeed.value, c.gamespeed);
		EXPECT_EQ(grandprixinfo.gamespeed, c.gpspeed);
		EXPECT_FALSE(grandprixinfo.masterbots);
	}
}

TEST_F(StartupOptions, AReplayNameJoinsTheWordsAfterIt)
{
	ScopedArgs args({"quelvarine", "-playdemo", "my", "replay", "-skipintro"});
	RegisterClientCommandsOnce();
	EXPECT_TRUE(D_ReplayOption());
	EXPECT_TRUE(demo.quitafterplaying);
	EXPECT_EQ(gamestate, GS_NULL);
	// The queued "playdemo" looks for the joined name (and finds no such file).
	const std::string played = yrvo::test::Captured([] { COM_BufExecute(); });
	EXPECT_NE(played.find("/my replay.lmp"), std::string::npos) << played;

	ScopedArgs timed({"quelvarine", "-timedemo", "runs/fast.lmp"});
	EXPECT_TRUE(D_ReplayOption());
	EXPECT_TRUE(demo.timedrun);
	const std::string timed_run = yrvo::test::Captured([] { COM_BufExecute(); });
	EXPECT_NE(timed_run.find("/runs/fast.lmp"), std::string::npos) << timed_run;
}

} // namespace

} // namespace unity_app_startup_test
