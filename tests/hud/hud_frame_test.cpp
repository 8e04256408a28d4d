// The race HUD frame: its anchors for one to four views, which element each
// HUD switch turns off, and the order the elements are drawn in, read from
// the element drawers' calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/st_stuff.h"
#include "playsim/d_player.h"
#include "playsim/p_user.h"
#include "render/r_fps.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "world/p_specials.h"

namespace unity_hud_hud_frame_test
{

using yrvo::test::Scoped;

namespace
{

// One bit per HUD switch, set meaning on. It lives at namespace scope because the hook lambda that
// reads it captures nothing.
uint32_t g_switches = ~0u;
// Names reported through K_HudElementHook since the last clear, in call order; Draw clears it for
// each view.
std::vector<std::string> g_calls;

class HudFrame : public TestWorld
{
protected:
	void SetUp() override
	{
		yrvo::test::JoinPlayers(4);
		// View i shows player i, so a test that changes players[0] changes what view 0 draws.
		for (int32_t i = 0; i < 4; i++)
			yrvo::test::UseDisplayPlayer(static_cast<uint8_t>(i), i);
		// The mask outlives a test, and the switch test leaves a bit off, so every test starts
		// again with all switches on.
		g_switches = ~0u;
	}
	// One view's HUD; the element drawers it called, in order.
	std::vector<std::string> Draw(int32_t view)
	{
		// K_drawZudaHUD takes no arguments: the player and the view reach it through stplyr and
		// the view context, so both must be set before the call.
		stplyr = &players[displayplayers[view]];
		R_SetViewContext(static_cast<uint8_t>(view));
		g_calls.clear();
		K_HudElementHook = [](const char *name) { g_calls.emplace_back(name); };
		K_drawZudaHUD();
		// Unhooked at once, so drawing outside this helper adds nothing to the list.
		K_HudElementHook = nullptr;
		// Returned as a copy, so a test can hold one view's list while a later Draw clears and
		// refills g_calls.
		return g_calls;
	}
	static bool Has(const std::vector<std::string> &calls, const std::string &name)
	{
		return std::find(calls.begin(), calls.end(), name) != calls.end();
	}

	// Only the switch query is replaced; the other hooks are copied from the current table. The
	// initialisers are positional, so their order must follow the fields of hud_hooks_t.
	Scoped<hud_hooks_t> hooks_{hud_hooks,
		hud_hooks_t{[](int32_t bit) { return ((g_switches >> bit) & 1) != 0; }, hud_hooks.menu_open,
			hud_hooks.switch_name, hud_hooks.start_sound, hud_hooks.voice, hud_hooks.save_png, hud_hooks.start_sfx,
			hud_hooks.music_state}};
	Scoped<gamestate_t> state_{gamestate, GS_LEVEL};
	Scoped<uint32_t> rules_{gametyperules, GTR_CIRCUIT};
	Scoped<uint8_t> laps_{numlaps, 3};
};

TEST_F(HudFrame, AnchorsFollowTheNumberOfViews)
{
	struct Row
	{
		// Views minus one: 0 is a single view, 3 is four views.
		uint8_t splits;
		std::vector<int32_t> anchors;
	};
	// The four-view row comes first on purpose: it sets the right-hand column that the one- and
	// two-view rows then expect to find. It appears again at the end to show that the anchors
	// return after fewer views.
	const Row rows[] = {
		{3, {-9, -8, 172, 9, 3, 88, 24, 74, 9, 92, 80, 50, 200, 160, 100, 265, 129, 80, 90}},
		{0, {5, 5, 172, 9, 9, 171, 311, 191, 9, 92, 160, 100, 200, 270, 84, 265, 129, 160, 90}},
		{1, {5, 3, 172, 9, 9, 76, 311, 98, 9, 92, 160, 50, 200, 254, 100, 265, 129, 160, 90}},
		{2, {-9, -8, 172, 9, 3, 88, 24, 74, 9, 92, 80, 50, 200, 240, 150, 265, 129, 80, 90}},
		{3, {-9, -8, 172, 9, 3, 88, 24, 74, 9, 92, 80, 50, 200, 160, 100, 265, 129, 80, 90}},
	};
	for (const Row &row : rows)
	{
		SCOPED_TRACE(row.splits + 1);
		yrvo::test::UseSplitScreen(row.splits);
		// Drawn before the anchors are read; the returned list is not needed.
		Draw(0);
		EXPECT_EQ((std::vector<int32_t>{ITEM_X, ITEM_Y, TIME_X, TIME_Y, LAPS_X, LAPS_Y, POSI_X, POSI_Y, FACE_X, FACE_Y,
					  STCD_X, STCD_Y, CHEK_Y, MINI_X, MINI_Y, WANT_X, WANT_Y, TCOOL_X, TCOOL_Y}),
			row.anchors);
		// The right-hand column is set with three or four views and kept after.
		EXPECT_EQ((std::vector<int32_t>{ITEM2_X, ITEM2_Y, LAPS2_X, LAPS2_Y, POSI2_X, POSI2_Y}),
			(std::vector<int32_t>{121, -8, 117, 88, 156, 74}))
			<< "after four views, one or two views keep it";
	}
}

// Each named switch turns off its element and nothing else.
TEST_F(HudFrame, EachSwitchTurnsOffItsElementOnly)
{
	struct Row
	{
		hudswitch_t which;
		const char *name;
		// The position row needs two views, since a single view's list has no
		// K_DrawZudaPositionNum.
		uint8_t splits;
		bool spectator;
		const char *element;
	};
	const Row rows[] = {{HUD_TEXTSPECTATOR, "textspectator", 0, true, "K_drawSpectatorHUD"},
		{HUD_TIME, "time", 0, false, "K_drawZudaTimestamp"},
		{HUD_GAMETYPEINFO, "gametypeinfo", 0, false, "K_drawZudaLaps"},
		{HUD_MINIMAP, "minimap", 0, false, "K_drawZudaMinimap"}, {HUD_ITEM, "item", 0, false, "K_drawZudaItem"},
		{HUD_POSITION, "position", 1, false, "K_DrawZudaPositionNum"},
		{HUD_CHECK, "check", 0, false, "K_drawZudaWarnings"},
		{HUD_SPEEDOMETER, "speedometer", 0, false, "K_drawZudaSpeedometer"},
		{HUD_MINIRANKINGS, "minirankings", 0, false, "K_drawZudaPositionFaces"},
		{HUD_FREEPLAY, "freeplay", 0, false, "K_drawZudaFreePlay"}};
	// With this at 0 the accessibility icons are drawn instead of the speedometer, and the
	// speedometer row would fail its first check.
	Scoped<int32_t> speedometer(cv_kartspeedometer.value, 1);
	for (const Row &row : rows)
	{
		SCOPED_TRACE(row.name);
		EXPECT_STREQ(K_HudSwitchName(row.which), row.name);
		EXPECT_STREQ(K_HudSwitchGates(row.which), row.element);
		yrvo::test::UseSplitScreen(row.splits);
		players[0].spectator = row.spectator;
		// The previous row left its own bit off.
		g_switches = ~0u;
		std::vector<std::string> on = Draw(0);
		// Without this check, an element that was never drawn would pass the comparison below, as
		// erasing it changes nothing.
		ASSERT_TRUE(Has(on, row.element));
		// Clears one bit: for "check", bit 9, the mask becomes 0xFFFFFDFF.
		g_switches = ~(1u << row.which);
		const std::vector<std::string> off = Draw(0);
		std::erase(on, std::string(row.element));
		// The one switch with a substitute: the accessibility icons take the speedometer's place,
		// just before the ring counter.
		if (row.which == HUD_SPEEDOMETER)
			on.insert(std::find(on.begin(), on.end(), "K_drawRingCounter"), "K_drawZudaAccessibilityIcons");
		// Compares whole lists, so a lost, added or reordered element fails too.
		EXPECT_EQ(off, on);
	}
	// Bit 9 is "check": the target markers have no switch of their own.
	EXPECT_STREQ(K_HudSwitchName(static_cast<hudswitch_t>(9)), "check");
	EXPECT_STREQ(K_HudSwitchName(HUD_INTERMISSIONMESSAGES), "intermissionmessages");
	// Null means that the switch names no element drawer.
	EXPECT_EQ(K_HudSwitchGates(HUD_WANTED), nullptr);
}

TEST_F(HudFrame, ElementsDrawInTheirOrder)
{
	Scoped<int32_t> speedometer(cv_kartspeedometer.value, 0);
	EXPECT_EQ(Draw(0),
		(std::vector<std::string>{"K_drawZudaWarnings", "K_drawZudaMinimap", "K_drawZudaTimestamp",
			"K_drawZudaPositionFaces", "K_drawZudaLaps", "K_drawZudaAccessibilityIcons", "K_drawRingCounter",
			"K_drawZudaItem", "K_drawZudaStartCountdown", "K_drawZudaFreePlay", "K_drawZudaPowerUps", "K_drawInput",
			"K_drawFrameDebuggers", "K_drawDebuggers", "K_drawMessageStrip"}));

	// Four views: only view 0 has the minimap, only the last the timers;
	// every view draws every view's message strip.
	yrvo::test::UseSplitScreen(3);
	const std::vector<std::string> first = Draw(0), last = Draw(3);
	EXPECT_TRUE(Has(first, "K_drawZudaMinimap"));
	EXPECT_FALSE(Has(last, "K_drawZudaMinimap"));
	EXPECT_FALSE(Has(first, "K_drawZuda4PTimestamp"));
	EXPECT_TRUE(Has(last, "K_drawZuda4PTimestamp"));
	EXPECT_EQ(std::count(last.begin(), last.end(), "K_drawMessageStrip"), 4);
	EXPECT_FALSE(Has(first, "K_drawZudaWarnings")) << "no proximity warnings in local split screen";
}

TEST_F(HudFrame, WhatEachKindOfViewLeavesOut)
{
	// A challenger joining: only the challenger screen, only in view 0.
	{
		// Scoped to this block, so the reset is over before the spectator checks.
		Scoped<uint32_t> reset(mapreset, 5);
		yrvo::test::UseSplitScreen(1);
		EXPECT_EQ(Draw(0), (std::vector<std::string>{"K_drawChallengerScreen"}));
		EXPECT_EQ(Draw(1), (std::vector<std::string>{}));
		// The split screen is not scoped and has to be put back by hand.
		yrvo::test::UseSplitScreen(0);
	}
	// A spectator: the countdown and the spectator controls, no item, laps or rings.
	players[0].spectator = true;
	std::vector<std::string> calls = Draw(0);
	EXPECT_TRUE(Has(calls, "K_drawSpectatorHUD"));
	EXPECT_TRUE(Has(calls, "K_drawZudaStartCountdown"));
	for (const char *gone : {"K_drawZudaItem", "K_drawZudaLaps", "K_drawRingCounter"})
		EXPECT_FALSE(Has(calls, gone)) << gone;
	players[0].spectator = false;

	// A free camera never shows the finish sign.
	players[0].exiting = 1;
	// Shows the sign does appear with a normal camera, so its absence below comes from freecam
	// alone.
	EXPECT_TRUE(Has(Draw(0), "K_drawZudaFinish"));
	camera[0].freecam = true;
	calls = Draw(0);
	EXPECT_FALSE(Has(calls, "K_drawZudaFinish"));
	// Proves that the view was still drawn and the list is not merely empty.
	EXPECT_TRUE(Has(calls, "K_drawInput"));
	camera[0].freecam = false;
	// Cleared so that only the attract mode can explain the elements missing below.
	players[0].exiting = 0;

	// The replay behind the credits: none of the racer's elements.
	Scoped<uint8_t> attract(demo.attract, DEMO_ATTRACT_CREDITS);
	calls = Draw(0);
	for (const char *gone : {"K_drawZudaWarnings", "K_drawZudaMinimap", "K_drawZudaTimestamp", "K_drawZudaLaps",
			 "K_drawRingCounter", "K_drawZudaItem", "K_drawLapStartAnim"})
		EXPECT_FALSE(Has(calls, gone)) << gone;
}

TEST_F(HudFrame, TheLapAnimationBlinksTheLastLapInTheRaceTime)
{
	players[0].realtime = 700;
	players[0].lastlap = 420;
	const struct
	{
		int32_t lapanimation;
		// UINT32_MAX is the blank half of the blink. The samples fit steps of five: 5 and 15 (odd
		// steps 1 and 3) show the lap, 10 and 14 (step 2) show nothing, and 0 means no animation,
		// so the race time.
		uint32_t shown;
	} cases[] = {{0, 700}, {5, 420}, {10, UINT32_MAX}, {14, UINT32_MAX}, {15, 420}};
	for (const auto &c : cases)
	{
		players[0].karthud[khud_lapanimation] = c.lapanimation;
		EXPECT_EQ(K_RaceTimeShown(players[0]), c.shown) << c.lapanimation;
	}
	// Once finished the running time stays.
	players[0].exiting = 1;
	// The lap animation is still 15 from the last case, which gave 420 before; finishing alone
	// brings back 700.
	EXPECT_EQ(K_RaceTimeShown(players[0]), 700u);
}

TEST_F(HudFrame, PlayersShareATeamWithoutTeamsOrAsSpectators)
{
	const struct
	{
		uint32_t rules;
		bool spectators;
		int32_t team_a, team_b;
		bool same;
	} rows[] = {{0, false, 1, 2, true}, {GTR_TEAMS, false, 1, 2, false}, {GTR_TEAMS, false, 2, 2, true},
		{GTR_TEAMS, true, 1, 2, true}};
	for (const auto &row : rows)
	{
		// Overrides the fixture's circuit rules for one row and restores them at the end of each
		// pass.
		Scoped<uint32_t> rules(gametyperules, row.rules);
		players[0].spectator = players[1].spectator = row.spectators;
		players[0].ctfteam = row.team_a;
		players[1].ctfteam = row.team_b;
		EXPECT_EQ(ST_SameTeam(&players[0], &players[1]), row.same) << row.rules << " " << row.team_a;
	}
}

} // namespace
} // namespace unity_hud_hud_frame_test
