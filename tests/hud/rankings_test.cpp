// The rankings screen of a network or multiplayer game: its title and the two
// columns by game kind, round queue and limits; the standings it hands the
// intermission's drawer; the spectators' names scrolling along the bottom.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "hud/hu_stuff.h"
#include "hud/y_inter.h"
#include "info/info_gametypes.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "playsim/player_fixture.h"
#include "race/k_battle.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "world/p_specials.h"

namespace unity_hud_rankings_test
{
namespace
{

// The tests set the game's globals directly and check the data the rankings are built from,
// without drawing anything. HU_ScoresSheet supplies the title and two columns,
// HU_FillScoresStandings the ordered racers, and HU_SpectatorStrip the names and their x for a
// given time. Rules, limits, players and names are shared state, so the column cases reset the
// engine before each setup, and the spectator test puts the names it changes back.
constexpr int16_t kRace = 0, kBattle = 1;

class Rankings : public PlayerTest
{
protected:
	void SetUp() override { LoadRow(1); }
	// A longer name is cut to the slot's array and still terminated.
	static void Name(int32_t slot, const char *name)
	{
		std::snprintf(player_names[slot], sizeof player_names[slot], "%s", name);
	}
};

std::string Column(const hu_scorecolumn_t &column)
{
	// A column with an empty label reads as a dash whatever its value holds, so one string covers
	// both fields.
	return column.label.empty() ? "-" : column.label + " " + column.value;
}

TEST_F(Rankings, TheColumnsShowTheRoundTheLimitsAndTheSpeed)
{
	struct Case
	{
		const char *name;
		int16_t type;
		std::function<void()> set;
		const char *left, *right;
	};
	// position counts from 1, so position 2 makes entries[1] the current round; gating that entry
	// hides the number behind question marks.
	const auto queue = [](bool gated) {
		roundqueue.size = 3, roundqueue.position = 2, roundqueue.roundnum = 2;
		roundqueue.entries[1].rankgated = gated;
	};
	// Time is measured from starttime, not from zero: 351 tics elapsed leave 1749 of 2100, which
	// at 35 a second rounds down to 49.
	const auto timelimit = [](uint32_t elapsed) {
		gametyperules |= GTR_TIMELIMIT;
		timelimitintics = 60 * TICRATE, starttime = 100, leveltime = 100 + elapsed;
	};
	// The rows also fix which fact wins a column. A queued round takes the left from the laps and
	// pushes a time limit to the right in place of the speed; a point limit takes the right when
	// time holds the left. A leveltime before starttime shows the full 60 seconds. Past the limit,
	// 0 stays for 16 tics and OVERTIME appears at 17, if overtime is on. Prisons show targets
	// left, 5 - 2 = 3, and nothing at zero.
	const Case cases[] = {
		{"a race", kRace, [] { gamespeed = 1; }, "LAPS 3", "GAME SPEED Gear 2"},
		{"a race in fourth gear", kRace, [] { cv_4thgear.value = 1; }, "LAPS 3", "GAME SPEED 4th Gear"},
		{"a queued round", kRace, [&] { queue(false); }, "ROUND 2", "GAME SPEED Gear 1"},
		{"a rank-gated round", kRace, [&] { queue(true); }, "ROUND ???", "GAME SPEED Gear 1"},
		{"a bonus round", kRace, [] { grandprixinfo.gp = true, grandprixinfo.eventmode = GPEVENT_BONUS; },
			"ROUND BONUS", "GAME SPEED Gear 1"},
		{"a special stage", kRace, [] { grandprixinfo.gp = true, grandprixinfo.eventmode = GPEVENT_SPECIAL; },
			"ROUND SPECIAL", "GAME SPEED Gear 1"},
		{"ten seconds of a minute", kRace, [&] { timelimit(10 * TICRATE + 1); }, "TIME LEFT 49", "GAME SPEED Gear 1"},
		{"before the start", kRace, [&] { timelimit(0), leveltime = 0; }, "TIME LEFT 60", "GAME SPEED Gear 1"},
		{"just past the limit", kRace, [&] { timelimit(60 * TICRATE + 16), cv_overtime.value = 1; }, "TIME LEFT 0",
			"GAME SPEED Gear 1"},
		{"in overtime", kRace, [&] { timelimit(60 * TICRATE + 17), cv_overtime.value = 1; }, "TIME LEFT OVERTIME",
			"GAME SPEED Gear 1"},
		{"past the limit without overtime", kRace, [&] { timelimit(60 * TICRATE + 17), cv_overtime.value = 0; },
			"TIME LEFT 0", "GAME SPEED Gear 1"},
		{"a queued round with a time limit", kRace, [&] { queue(false), timelimit(0); }, "ROUND 2", "TIME LEFT 60"},
		{"both limits", kRace, [&] { timelimit(0), gametyperules |= GTR_POINTLIMIT, g_pointlimit = 9; }, "TIME LEFT 60",
			"POINT LIMIT 9"},
		{"prisons left", kBattle, [] { battleprisons = true, maptargets = 5, numtargets = 2; }, "-", "PRISONS 3"},
		{"every prison broken", kBattle, [] { battleprisons = true, maptargets = 5, numtargets = 5; }, "-", "-"},
	};
	const int32_t fourthgear = cv_4thgear.value, overtime = cv_overtime.value;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		yrvo::test::ResetEngine();
		// Both settings go back to their saved values, so a row that turns on fourth gear or
		// overtime does not affect the next.
		cv_4thgear.value = fourthgear, cv_overtime.value = overtime;
		G_SetGametype(c.type);
		numlaps = 3, gamespeed = 0;
		// The row's setup runs last because it overrides the gamespeed and adds to the rules set
		// just above.
		c.set();
		const hu_scoresheet_t sheet = HU_ScoresSheet();
		EXPECT_EQ(Column(sheet.left), c.left);
		EXPECT_EQ(Column(sheet.right), c.right);
	}
	cv_4thgear.value = fourthgear, cv_overtime.value = overtime;
	yrvo::test::ResetEngine();
	G_SetGametype(kRace);
	EXPECT_EQ(HU_ScoresSheet().title, gametypes[kRace]->name);
	grandprixinfo.gp = true;
	EXPECT_EQ(HU_ScoresSheet().title, "Grand Prix");
	// gp is cleared first, so the Prisons title is checked without Grand Prix also being set.
	grandprixinfo.gp = false, battleprisons = true;
	EXPECT_EQ(HU_ScoresSheet().title, "Prisons");
	yrvo::test::ResetEngine();
}

TEST_F(Rankings, TheStandingsListTheRacersByPositionWithTheirLapsTimesOrScores)
{
	G_SetGametype(kRace);
	numlaps = 3;
	for (int32_t slot : {0, 1, 2, 3})
		AddPlayer(slot, 64 * slot, 0);
	players[0].position = 2, players[0].laps = 2;
	// 65 seconds and 17 tics give 1'05"48, as 17 / 35 of a second is 0.485, cut to hundredths.
	players[1].position = 1, players[1].laps = 3, players[1].exiting = 1, players[1].realtime = 65 * TICRATE + 17;
	players[2].spectator = true;
	// Players 0 and 3 share position 2 on purpose, so the order between them can only come from
	// their slots.
	players[3].position = 2, players[3].pflags |= PF_NOCONTEST;

	standingsdata_t data;
	HU_FillScoresStandings(&data);
	ASSERT_EQ(data.count, 3) << "the spectator is left out";
	const std::vector<std::string> rows = {std::to_string(data.player[0]) + " " + data.valuetext[0],
		std::to_string(data.player[1]) + " " + data.valuetext[1],
		std::to_string(data.player[2]) + " " + data.valuetext[2]};
	EXPECT_EQ(rows, (std::vector<std::string>{"1 1'05\"48", "0 Lap 2", "3 RETIRED."}))
		<< "by position, the tie by slot";
	EXPECT_EQ(data.value[2], standingsdata_t::kNoContest);
	EXPECT_EQ(data.place[1], 2);
	EXPECT_EQ(data.grade[0], 255) << "a level's rankings show no tally grade";

	numlaps = 1;
	HU_FillScoresStandings(&data);
	EXPECT_STREQ(data.valuetext[1], "") << "a one-lap race names no lap";

	G_SetGametype(kBattle);
	gametyperules |= GTR_POINTLIMIT;
	players[0].roundscore = 7;
	HU_FillScoresStandings(&data);
	// Index 1 is still player 0, because the positions have not changed since the race.
	EXPECT_EQ(data.value[1], 7u);
	EXPECT_STREQ(data.valuetext[1], "7");
}

TEST_F(Rankings, TheSpectatorsNamesScrollInFromTheRightAndLoseWholeLettersAtTheLeft)
{
	AddPlayer(0, 0, 0);
	for (int32_t slot : {2, 4})
	{
		AddPlayer(slot, 64 * slot, 0);
		players[slot].spectator = true;
	}
	// Names are global, so they are saved here and written back at the end.
	const std::string saved[2] = {player_names[2], player_names[4]};
	Name(2, "Spec");
	Name(4, "Ab");
	// 4 and 2 letters: 8 each plus 16 apart, 80 in all; the strip restarts every 320 + 80 + 8 tics.
	struct Case
	{
		uint32_t time;
		int32_t x0;
		std::string name0;
		int32_t x1;
	};
	// At 330 the strip starts at 320 - 330 = -10. S at -10 and p at -2 both begin left of the edge
	// and are dropped whole, leaving "ec" at 6, while Ab stands 48 further on from -10, at 38. At
	// 408 the cycle begins again.
	const Case cases[] = {{0, 320, "Spec", 368}, {330, 6, "ec", 38}, {408, 320, "Spec", 368}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.time);
		const std::vector<hu_spectatorname_t> strip = HU_SpectatorStrip(c.time);
		ASSERT_EQ(strip.size(), 2u);
		EXPECT_EQ(strip[0].x, c.x0);
		EXPECT_EQ(strip[0].name, c.name0);
		EXPECT_EQ(strip[1].x, c.x1);
		EXPECT_EQ(strip[1].name, "Ab");
	}
	for (int32_t slot : {2, 4})
		players[slot].spectator = false;
	// Player 0 is still in the game here, so racers alone give an empty strip.
	EXPECT_TRUE(HU_SpectatorStrip(0).empty());
	Name(2, saved[0].c_str());
	Name(4, saved[1].c_str());
}

} // namespace
} // namespace unity_hud_rankings_test
