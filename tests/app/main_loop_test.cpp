// The main loop, driven pass by pass on a fake clock, and the frame display.
#include <gtest/gtest.h>

#include "hud/hu_chat.h"
#include "hud/hu_stuff.h"
#include "menus/k_menu.h"
#include "menus/m_menu.h"
#include "app/d_loop.h"
#include "app/d_teststatus.h"
#include "render/r_fps.h"
#include "world/r_defs.h"
#include "support/test_world.h"

#include "game/fake_clock.h"
#include "game/game_status.h"
#include "playsim/d_player.h"
#include "process_helpers.h"
#include "state/g_state.h"
#include "state/m_menustate.h"
#include "temp_dir.hpp"
#include "test_args.h"

#include <chrono>
#include <fstream>

#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "game/f_wipe.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "playsim/p_user.h"
#include "sdl/i_video.h"
#include "support/engine_states.h"

namespace unity_app_main_loop_test
{

namespace
{
constexpr uint64_t kSecond = FakeClock::kSecond;

// Sets a setting's value for the scope.
class ScopedValue
{
public:
	ScopedValue(int32_t &value, int32_t to) : value_(value), old_(value) { value = to; }
	~ScopedValue() { value_ = old_; }

private:
	int32_t &value_;
	int32_t old_;
};

class MainLoop : public TestWorld
{
protected:
	void SetUp() override
	{
		FakeClock::Start(77 * kSecond);
		log = yrvo::test::Captured([] { D_StartMainLoop(); });
	}
	void TearDown() override
	{
		FakeClock::Stop();
		TestWorld::TearDown();
	}
	static void Advance(uint32_t tics) { FakeClock::Advance(tics); }
	static uint32_t Pass()
	{
		const uint32_t before = gametic;
		D_MainLoopPass();
		return gametic - before;
	}

	ScopedValue cap_{cv_fpscap.value, 35};
	ScopedValue sleep_{cv_sleep.value, 1};
	ScopedValue speed_{cv_timescale.value, 1 << 16};
};

TEST_F(MainLoop, TheBannerAndTheVersionComeFirst)
{
	EXPECT_NE(log.find("We hope you enjoy this game as\n"), std::string::npos) << log;
	EXPECT_NE(log.find(std::string(75, '=').append("\n")), std::string::npos);
}

TEST_F(MainLoop, ATicRunsForEachDueTicUpToFiveAndOneAfterAStall)
{
	struct Case
	{
		uint32_t due, run;
	};
	// One machine is its own server: it makes one tic after a stall of more than five.
	for (const Case c : {Case{0, 0}, Case{1, 1}, Case{5, 5}, Case{8, 1}, Case{9, 1}, Case{20, 1}})
	{
		SCOPED_TRACE(c.due);
		CallTrace_Start();
		// Each view update counts the distrusted views down by one.
		R_ResetViewInterpolation(0);
		const int32_t distrust = oldview_invalid[0];
		Advance(c.due);
		EXPECT_EQ(Pass(), c.run);
		EXPECT_EQ(oldview_invalid[0], distrust - (c.run ? 1 : 0)) << "once per batch";
		EXPECT_EQ(renderisnewtic, c.due > 0);
		EXPECT_EQ(renderdeltatics, static_cast<fixed16_t>(c.due * FRACUNIT)) << "interpolation off";
		EXPECT_EQ(rendertimefrac, FRACUNIT);
	}
}

TEST_F(MainLoop, AWipesTimeBecomesNoDueTics)
{
	// Two seconds of wipe frames, as a wipe leaves them.
	Advance(70);
	I_UpdateTime();
	lastwipetic = I_GetTime();
	EXPECT_EQ(Pass(), 0u);
	Advance(1);
	EXPECT_EQ(Pass(), 1u);
}

// A menu open on a screen that counts the frames that draw it.
int32_t menu_frames = 0;
menudef_t counting_screen{};
void OpenCountingMenu()
{
	counting_screen.drawroutine = [] { menu_frames++; };
	menu_frames = 0;
	menuactive = true;
	currentMenu = &counting_screen;
}

TEST_F(MainLoop, AFrameIsDrawnForEachNewTicOnly)
{
	OpenCountingMenu();
	Advance(1);
	Pass();
	EXPECT_EQ(menu_frames, 1);
	Pass();
	EXPECT_EQ(menu_frames, 1) << "no new tic, no frame";
}

TEST_F(MainLoop, APausedSoftwareViewIsNotRedrawnButItsMenusAre)
{
	// Drawing the level view moves (and puts back) the level's interpolated planes.
	sector_t sector{};
	R_CreateInterpolator_SectorPlane(nullptr, &sector, false);
	G_SetGamestate(GS_LEVEL);
	Advance(1);
	Pass();
	EXPECT_TRUE(sector.moved) << "the level view";
	sector.moved = false;
	yrvo::test::UsePaused(true);
	camera[0].chase = true;
	camera[0].x = FRACUNIT;
	camera[0].old_x = 0;
	OpenCountingMenu();
	Advance(1);
	Pass();
	EXPECT_FALSE(sector.moved);
	EXPECT_EQ(menu_frames, 1);
	EXPECT_EQ(camera[0].old_x, FRACUNIT) << "the tic still runs and moves the cameras: pausing is the level's";
}

TEST_F(MainLoop, TheLoopSleepsToTheFrameCapUnlessTheCapIsNegative)
{
	FakeClock::drift = 100; // each reading of the clock takes 0.1 ms
	for (int i = 0; i < 10; i++)
		Pass();
	EXPECT_GT(FakeClock::sleeps, 0);
	ScopedValue uncapped(cv_fpscap.value, -1);
	FakeClock::sleeps = 0;
	for (int i = 0; i < 10; i++)
		Pass();
	EXPECT_EQ(FakeClock::sleeps, 0);
}

TEST_F(MainLoop, ThirtyFiveSecondsRunTwelveHundredTwentyFiveTics)
{
	FakeClock::drift = 50;
	const uint64_t start = FakeClock::now;
	while (FakeClock::now - start < 35 * kSecond)
		Pass();
	Pass(); // the pass at 35 seconds
	EXPECT_EQ(gametic, 1225u);
}

TEST_F(MainLoop, ADeferredReturnToTheTitleHappensAfterTheTic)
{
	D_SetDeferredStartTitle(true);
	Advance(1);
	Pass();
	EXPECT_FALSE(D_IsDeferredStartTitle());
	EXPECT_EQ(gamestate, GS_TITLESCREEN);
}

// Each wipe frame waits for a tic of its own, the first one too (the pass's
// own tic is the loop's): the tics after the pass's count the frames. What
// the frames show is seen on the window (FrameDisplay in the display tests).
TEST_F(MainLoop, AStateChangeWipesOutToBlackAndBackIn)
{
	// Wipe kind 0, the default out of and into the intermission, has three frames.
	yrvo::fixtures::WadBuilder wad;
	wad.Lump("FADEMAP0", yrvo::fixtures::Bytes(8192, 0));
	for (int frame = 0; frame < 3; frame++)
		wad.Lump("FADE000" + std::to_string(frame), yrvo::fixtures::Bytes(4000, 16));
	ASSERT_NE(AddArchive("fades.wad", wad.Build()), INT16_MAX);
	const auto wipe_tics = [] {
		Advance(1);
		I_UpdateTime();
		const uint32_t start = I_GetTime();
		Pass();
		return lastwipetic ? lastwipetic - start : 0;
	};
	G_SetGamestate(GS_INTERMISSION);
	EXPECT_EQ(wipe_tics(), 6u) << "three frames out to black, three back in";
	EXPECT_EQ(wipegamestate, GS_INTERMISSION);
	EXPECT_EQ(wipetypepre, -1);
	EXPECT_EQ(wipetypepost, -1);

	// Into a level: no fade out (the level start fades); the wipe in has no frames (kind 255).
	G_SetGamestate(GS_LEVEL);
	EXPECT_EQ(wipe_tics(), 0u);
	EXPECT_EQ(wipegamestate, GS_LEVEL);

	// Suppressed both ways.
	wipetypepre = wipetypepost = 32767;
	G_SetGamestate(GS_INTERMISSION);
	EXPECT_EQ(wipe_tics(), 0u);
	EXPECT_EQ(wipegamestate, GS_INTERMISSION);
}

// Started with "-teststatus", the loop writes the game's state after each frame it draws, as the window tests
// read it: a line a frame, its fields the game's own; a line being written is not read.
TEST_F(MainLoop, EachDrawnFrameWritesTheGamesStateForTheWindowTests)
{
	TempDir folder;
	const std::string path = folder.file("status.txt");
	ScopedArgs args({"quelvarine", "-teststatus", path});
	D_OpenTestStatus();
	Advance(1);
	Pass();
	const GameStatus first = ReadGameStatus(path);
	ASSERT_TRUE(first.read) << "no line after a drawn frame";
	EXPECT_EQ(first.frame, 1u);
	EXPECT_EQ(first.gametic, gametic);
	EXPECT_EQ(first.state, static_cast<int>(gamestate));

	players[displayplayers[0]].itemtype = 3;
	players[displayplayers[0]].itemamount = 2;
	menuactive = true;
	itemOn = 4;
	menumessage.active = true;
	menumessage.fade = 9;
	hu_showscores = true;
	chat_on = true;
	chat_nummsg_min = 2;
	Advance(1);
	Pass();
	menuactive = false;
	itemOn = 0;
	menumessage = {};
	hu_showscores = false;
	chat_on = false;
	chat_nummsg_min = 0;
	const GameStatus second = ReadGameStatus(path);
	EXPECT_EQ(second.frame, 2u);
	EXPECT_EQ(second.gametic, gametic);
	EXPECT_EQ(second.itemtype, 3);
	EXPECT_EQ(second.itemamount, 2);
	EXPECT_EQ(second.menu, 1);
	EXPECT_EQ(second.row, 4);
	EXPECT_FALSE(second.CardShown());
	EXPECT_EQ(second.scores, 1);
	EXPECT_EQ(second.chattyping, 1);
	EXPECT_EQ(second.chatlines, 2);
	EXPECT_TRUE(second.BoxTakesAnAnswer()) << "box " << second.box << "/" << second.boxfade << "/" << second.boxclosing;

	std::ofstream(path, std::ios::app) << "frame=3 gametic=";
	EXPECT_EQ(ReadGameStatus(path).frame, 2u) << "a line being written was read";
	D_ResetTestStatus();
}
} // namespace

// The program: a dedicated server runs its "+" commands in its first tic and
// counts "wait" in tics of the real clock. A server runs the commands before
// the first wait during start-up.
TEST(MainLoopProgram, ADedicatedServerWaitsSeventyTicsBeforeQuitting)
{
	TempDir home;
	const auto start = std::chrono::steady_clock::now();
	ProgramRun run = run_program(
		{{"-dedicated", "-nolog", "-home", home.path().string(), "+wait 1", "+echo first tic", "+wait 70", "+quit"},
			home.path().string(), ""});
	const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
	EXPECT_GE(seconds, 1.9) << "70 tics are two seconds";
	const auto banner = run.output.find("much as we did making it!");
	ASSERT_NE(banner, std::string::npos) << run.output;
	EXPECT_NE(run.output.find("first tic", banner), std::string::npos) << "the commands run in the loop";
	EXPECT_NE(run.output.find("Quelvarine v", banner), std::string::npos) << "\"version\" after the banner";
	EXPECT_EQ(run.output.find("Unknown command"), std::string::npos) << run.output;
}

} // namespace unity_app_main_loop_test
