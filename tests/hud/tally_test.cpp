// The level tally: grades at their bounds, the lines a round earns, the
// counting and its lives, and the states a tally walks through to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/i_time.h"
#include "core/inputevent.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/g_input.h"
#include "game/g_party.h"
#include "hud/k_tally.h"
#include "hud/st_stuff.h"
#include "info/sfx_numbers.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/sound_device.h"
#include "support/test_world.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

namespace unity_hud_tally_test
{

constexpr int16_t kRace = 0;

// The tests come in two sorts. Some fill a bare level_tally_t by hand and pass it straight to
// K_TallyCalculateGrade, K_TallyIncrementLine or K_TallyTick, so one rule is seen alone; the
// others set up a player, let K_InitPlayerTally build the tally and run it with K_TickPlayerTally.
class Tally : public TestWorld
{
protected:
	// Three racers in a Grand Prix race of that many laps.
	static void GrandPrixRace(uint8_t laps)
	{
		yrvo::test::JoinPlayers(3);
		G_SetGametype(kRace);
		grandprixinfo.gp = true;
		numlaps = laps;
	}
};

// All but the ring bonus stays zero, the place included, so the grade rests on rings / 20 alone.
level_tally_t RingBonus(uint8_t rings)
{
	level_tally_t tally{};
	tally.bonuses[0] = TALLY_BONUS_RING;
	tally.rings = rings;
	return tally;
}

// The counterpart of RingBonus: with no bonus set, the place is the one thing that can weigh.
level_tally_t Placed(uint8_t position, uint8_t numplayers)
{
	level_tally_t tally{};
	tally.position = position;
	tally.numplayers = numplayers;
	return tally;
}

TEST_F(Tally, GradesFallAtTheirBounds)
{
	// Grades run from 0, the E, up to 4.
	struct Case
	{
		const char *name;
		level_tally_t tally;
		int32_t grade;
	};
	// One ring is worth 0.05, so the ring rows sit on both sides of each bound. In the two-player
	// row nothing weighs at all, and that gives the top grade, not the lowest. The no contest row
	// holds a position beyond the number of players.
	const Case cases[] = {
		{"6 of 20 rings: just under 0.35", RingBonus(6), 0},
		{"7 of 20 rings: 0.35", RingBonus(7), 1},
		{"9 of 20 rings", RingBonus(9), 1},
		{"10 of 20 rings: 0.5", RingBonus(10), 2},
		{"13 of 20 rings", RingBonus(13), 2},
		{"14 of 20 rings: 0.7", RingBonus(14), 3},
		{"16 of 20 rings", RingBonus(16), 3},
		{"17 of 20 rings: 0.85", RingBonus(17), 4},
		{"20 of 20 rings", RingBonus(20), 4},
		{"1st of 8", Placed(1, 8), 4},
		{"5th of 8: no part", Placed(5, 8), 0},
		{"8th of 8: below nothing", Placed(8, 8), 0},
		{"2 players: the place weighs nothing", Placed(2, 2), 4},
		{"no contest of 8", Placed(17, 8), 0},
	};
	for (const Case &c : cases)
		EXPECT_EQ(K_TallyCalculateGrade(c.tally), c.grade) << c.name;

	// The place's part: 50 for the leader, negative in the lower half.
	level_tally_t last = Placed(8, 8);
	// The rings now weigh 20 beside the place's 50, so the parts are taken out of 70. Full rings
	// can't make up for the last place: 20 - 37 = -17, and a negative sum ends at grade 0.
	last.bonuses[0] = TALLY_BONUS_RING;
	last.rings = 20; // (20 - 37) / 70: still E
	EXPECT_EQ(K_TallyCalculateGrade(last), 0);
	last.position = 1; // (20 + 50) / 70
	EXPECT_EQ(K_TallyCalculateGrade(last), 4);
}

// Each bonus is a ratio held against the same bounds, but the ratio's two halves come from
// different fields for each kind.
TEST_F(Tally, ABonusWeighsByItsKind)
{
	level_tally_t laps{};
	laps.bonuses[0] = TALLY_BONUS_LAP;
	laps.maxlappoints = 6;
	laps.lappoints = 6;
	EXPECT_EQ(K_TallyCalculateGrade(laps), 4);
	// None of 6 points is grade 0: the bonus still weighs, unlike a score without a limit below,
	// which drops out and leaves the top grade.
	laps.lappoints = 0;
	EXPECT_EQ(K_TallyCalculateGrade(laps), 0);

	level_tally_t score{};
	score.bonuses[0] = TALLY_BONUS_SCORE;
	score.points = 5;
	EXPECT_EQ(K_TallyCalculateGrade(score), 4) << "no point limit: the score weighs nothing";
	// The limit is negative here and still counts by its size: 5 / 10 = 0.5, exactly the bound of
	// grade 2.
	score.pointlimit = -10;
	EXPECT_EQ(K_TallyCalculateGrade(score), 2) << "half the best score";

	level_tally_t prisons{};
	prisons.bonuses[0] = TALLY_BONUS_PRISON;
	prisons.prisons = 3;
	// 3 / 4 = 0.75 lies between the bounds 0.7 and 0.85, hence grade 3.
	prisons.totalprisons = 4;
	EXPECT_EQ(K_TallyCalculateGrade(prisons), 3);
}

TEST_F(Tally, AGrandPrixRaceCountsTimeRingsLapsAndRingBonus)
{
	GrandPrixRace(3);
	player_t &p = players[0];
	p.hudrings = 20;
	p.lappoints = 6;
	p.position = 1;
	// At 35 tics a second this is 210000 tics, one more than the cap expected below.
	p.realtime = 6000 * TICRATE; // 100 minutes
	p.totalring = 39;
	K_InitPlayerTally(&p);
	const level_tally_t &t = p.tally;
	ASSERT_TRUE(K_PlayerTallyActive(&p));
	EXPECT_EQ(t.stats[0], TALLY_STAT_TIME);
	EXPECT_EQ(t.stats[1], TALLY_STAT_TOTALRINGS);
	EXPECT_EQ(t.bonuses[0], TALLY_BONUS_LAP);
	EXPECT_EQ(t.bonuses[1], TALLY_BONUS_RING);
	// Two stats and two bonuses, each a line of its own.
	EXPECT_EQ(t.linecount, 4);
	EXPECT_EQ(t.time, 209999u) << "held at the time display's cap";
	EXPECT_EQ(t.statshown[1], 39) << "the ring total counts on from the Grand Prix's";
	EXPECT_EQ(t.maxlappoints, 6);
	EXPECT_EQ(t.grade, 4);
	EXPECT_TRUE(t.showgrade);
	EXPECT_EQ(t.state, 1);
	EXPECT_EQ(t.delay, K_TallyDelay());
	EXPECT_FALSE(t.done);
	EXPECT_EQ(K_PlayerTallyProgress(&p).grade, 4);

	// The player's points change under the active tally; the second init must leave the 6 it took
	// at first.
	p.lappoints = 0;
	K_InitPlayerTally(&p);
	EXPECT_EQ(p.tally.lappoints, 6) << "a running tally is not restarted";
}

TEST_F(Tally, WithoutABonusOrAPlaceNoGradeShows)
{
	yrvo::test::JoinPlayers(1);
	yrvo::test::UseAttackMode(DF_TIMEATTACK);
	G_SetGametype(kRace);
	K_InitPlayerTally(&players[0]);
	EXPECT_EQ(players[0].tally.grade, -1);
	EXPECT_FALSE(players[0].tally.showgrade);
	EXPECT_EQ(players[0].tally.linecount, 1);
	// 255 is the bit pattern of -1 in an unsigned byte, so a reader of the progress must take it
	// as no grade.
	EXPECT_EQ(K_PlayerTallyProgress(&players[0]).grade, 255);
	EXPECT_EQ(K_TallyDelay(), 35);
}

// A life is earned when the count reaches a multiple of 20, not for 20 rings gathered: 39 + 6
// passes 40 and earns one, 0 + 19 earns none. A total that starts on 20 gets nothing for it, so 20
// + 20 earns one life, at 40. With xtralife at 0 the same crossing earns none.
TEST_F(Tally, TheRingTotalEarnsALifeAtEachTwenty)
{
	yrvo::test::JoinPlayers(1);
	struct Case
	{
		int32_t from;
		uint8_t rings, xtralife, gained;
	};
	for (const Case &c :
		{Case{39, 6, 2, 1}, Case{39, 6, 0, 0}, Case{19, 20, 1, 1}, Case{20, 20, 3, 1}, Case{0, 19, 3, 0}})
	{
		level_tally_t t{};
		// The counting call takes just the tally, so the owner is its way to the player whose
		// xtralife is set next.
		t.owner = &players[0];
		players[0].xtralife = c.xtralife;
		t.stats[0] = TALLY_STAT_TOTALRINGS;
		t.totalrings = static_cast<uint16_t>(c.from);
		t.statshown[0] = c.from;
		t.rings = c.rings;
		t.line = 1;
		int32_t steps = 0;
		// The call returns true once the line is complete. The loop body therefore runs once for
		// each ring added, and the call that finds nothing left is not counted.
		while (!K_TallyIncrementLine(t))
		{
			EXPECT_EQ(t.delay, 1);
			steps++;
		}
		EXPECT_EQ(steps, c.rings);
		EXPECT_EQ(t.statshown[0], c.from + c.rings);
		EXPECT_EQ(t.livesgained, c.gained) << c.from << " + " << int(c.rings);
		// Counting starts the flash but doesn't run it down: in the first case the life comes on
		// the first of six rings and the flash still stands at 35 after the last.
		EXPECT_EQ(t.lifeflash, c.gained ? 35 : 0);
	}
}

TEST_F(Tally, TheTimeCountsUpWithoutPassingItsTarget)
{
	level_tally_t t{};
	t.stats[0] = TALLY_STAT_TIME;
	t.time = 209999;
	t.line = 1;
	int32_t steps = 0;
	while (!K_TallyIncrementLine(t))
		steps++;
	// The time goes up by 111 a step, and the division rounds up: 1891 full steps reach 209901,
	// and step 1892 adds only the 98 left.
	EXPECT_EQ(steps, (209999 + 110) / 111);
	EXPECT_EQ(t.statshown[0], 209999);
	t.line = 7; // out of any table: complete at once
	EXPECT_TRUE(K_TallyIncrementLine(t));
}

TEST_F(Tally, EachStateStepsToTheNext)
{
	struct Case
	{
		int32_t state;
		uint8_t line, linecount;
		bool showgrade;
		int32_t next, delay;
		bool done;
	};
	// The path is 1, 2, 3, then 4 and 5 in turn for the lines. State 5 goes back to 4 while line
	// is below linecount; after the last line it goes to 6 and 7 if a grade shows, or straight to
	// 8. States 9 to 11 are a separate run with its own end. Done is set by a tick spent in an end
	// state, not on arrival, and an unknown state falls to 8.
	const Case cases[] = {
		{0, 0, 0, false, 0, 0, true},
		{1, 0, 1, false, 2, 17, false},
		{2, 0, 1, false, 3, 7, false},
		{3, 0, 1, false, 4, 7, false},
		{4, 1, 1, false, 5, 17, false}, // a line with nothing to count completes
		{5, 1, 2, false, 4, 7, false},
		{5, 1, 1, true, 6, 17, false},
		{5, 1, 1, false, 8, 175, false},
		{6, 1, 1, true, 7, 17, false},
		{7, 1, 1, true, 8, 175, false},
		{8, 1, 1, true, 8, 0, true},
		{9, 0, 0, false, 10, 35, false},
		{10, 0, 0, false, 11, 140, false},
		{11, 0, 0, false, 11, 0, true},
		{42, 0, 0, false, 8, 0, false},
	};
	for (const Case &c : cases)
	{
		level_tally_t t{};
		t.state = c.state;
		t.line = c.line;
		t.linecount = c.linecount;
		t.showgrade = c.showgrade;
		// A finished transition, with the delay at zero, lets the single tick below take its step
		// at once.
		t.transition = FRACUNIT;
		K_TallyTick(t);
		EXPECT_EQ(t.state, c.next) << c.state;
		EXPECT_EQ(t.delay, c.delay) << c.state;
		EXPECT_EQ(t.done != 0, c.done) << c.state;
	}
}

TEST_F(Tally, ADelayAndATransitionHoldTheState)
{
	// The step out of state 2 leaves a delay of 7, as in the table above, so the eighth tic stays
	// in state 3.
	level_tally_t t{};
	t.state = 2;
	t.delay = 2;
	t.transitiontime = 4;
	std::vector<int32_t> states;
	for (int tic = 0; tic < 8; tic++)
	{
		K_TallyTick(t);
		states.push_back(t.state);
	}
	// Two tics of delay, four of transition, then the step.
	EXPECT_EQ(states, (std::vector<int32_t>{2, 2, 2, 2, 2, 2, 3, 3}));
	// It counts the held tics too.
	EXPECT_EQ(t.slidetic, 8);
}

TEST_F(Tally, ARunningTallyPlaysItsCuesToItsEnd)
{
	GrandPrixRace(1);
	player_t &p = players[0];
	p.position = 1;
	p.hudrings = 3;
	p.lappoints = 2;
	p.realtime = 200;
	K_InitPlayerTally(&p);
	// The limit makes a tally that never ends fail at the assertion below instead of hanging the
	// run.
	for (int tic = 0; tic < 5000 && !p.tally.done; tic++)
		K_TickPlayerTally(&p);
	ASSERT_TRUE(p.tally.done);
	EXPECT_EQ(p.tally.state, 8);
	const std::vector<int32_t> sounds = yrvo::test::SoundsStarted();
	const auto Count = [&](int32_t sfx) { return std::count(sounds.begin(), sounds.end(), sfx); };
	// Four lines have three gaps between them; the last line's end has a cue of its own.
	EXPECT_EQ(Count(sfx_s0777), 3) << "between lines";
	EXPECT_EQ(Count(sfx_s0794), 1) << "after the last";
	EXPECT_EQ(Count(sfx_rank), 1);
	EXPECT_GT(Count(sfx_s0781), 0);
}

// The fast-forward button ("a") pressed over a running tally: a fresh press
// in states 2 to 7 of an off-line game jumps to the end, cuts the wait and
// starts the intermission's music on the next tic; a held button, a net game
// and the early states tick as usual. An attract replay hurries every tic.
TEST_F(Tally, AFreshPressOfTheFastForwardButtonJumpsToTheEnd)
{
	const auto Key = [](evtype_t type) {
		inputevent_t ev{};
		ev.type = type;
		ev.data1 = 'a';
		G_MapEventsToControls(&ev);
	};
	struct Case
	{
		const char *what;
		int32_t ticsfirst; // ticked before the press
		bool released;     // the button was up on the tic before
		bool net, attract;
		bool jumps;
	};
	const Case cases[] = {
		{"fresh press while a line counts", 40, true, false, false, true},
		{"held from before", 40, false, false, false, false},
		{"still sliding in", 0, true, false, false, false},
		{"in a net game", 40, true, true, false, false},
		{"attract replay, button up", 0, false, false, true, true},
	};
	GrandPrixRace(2);
	addedtogame = true; // player 0 is this machine's, with the default controls
	G_BuildLocalSplitscreenParty(0);
	G_DefineDefaultControls();
	G_ApplyControlScheme(0, gamecontroldefault);
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		player_t &p = players[0];
		p.position = 1;
		p.hudrings = 12;
		p.lappoints = 3;
		p.realtime = 3000;
		// Needed because K_InitPlayerTally leaves a running tally alone: without it, each case
		// would go on from the one before.
		p.tally = {};
		K_InitPlayerTally(&p);
		// The first K_TallyDelay() tics only use up the opening delay, so a case with no further
		// tics meets its press before state 2.
		for (int tic = 0; tic < c.ticsfirst + K_TallyDelay(); tic++)
			K_TickPlayerTally(&p);
		const int32_t before = p.tally.state;
		// Set only after the tics above, since an attract replay would already have hurried
		// through them. All three go back to their old values at the end of each case.
		yrvo::test::Scoped<bool> net(netgame, c.net);
		yrvo::test::Scoped<uint8_t> attract(demo.attract, c.attract ? DEMO_ATTRACT_TITLE : 0);
		yrvo::test::Scoped<uint32_t> countdown(musiccountdown, 0);
		if (!c.attract)
			Key(ev_keydown);
		// The tics above ran with the button up, so the flag is written by hand to stand for a
		// button already held.
		p.tally.fastforwardready = c.released;
		K_TickPlayerTally(&p);
		if (c.jumps)
		{
			EXPECT_EQ(p.tally.state, 8);
			// Reaching 8 in the usual way leaves a delay of 175.
			EXPECT_LE(p.tally.delay, 35);
			EXPECT_EQ(p.tally.statshown[0], 3000) << "the time counted in full";
			EXPECT_EQ(musiccountdown, 2u) << "the intermission's music starts next tic";
		}
		else
		{
			EXPECT_LT(p.tally.state, 8) << "from state " << before;
			EXPECT_EQ(musiccountdown, 0u);
		}
		EXPECT_EQ(p.tally.fastforwardready != 0, c.attract) << "set while the button is up";
		// Released so that the next case's opening tics run with the button up.
		Key(ev_keyup);
	}
}

// The panel as drawn into the 2D batch: the face beside the ring total, and
// the time attack's record line, counted by their pictures.
class TallyDrawing : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(17); // 320 x 200
		std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps = {
			{"MISSING", yrvo::fixtures::SolidPatch(1, 1)}, {"FACE", yrvo::fixtures::SolidPatch(16, 16)}};
		for (int c = 33; c <= 126; c++)
			lumps.emplace_back(fmt::format("TNYFN{:03d}", c), yrvo::fixtures::SolidPatch(3, 5));
		AddLumps(lumps);
		W_LoadMissingPatch();
		face = W_CachePatchName("FACE", ZT_CACHE);
		// Drawn() tells the face from other pictures by this very pointer, so the panel has to
		// draw the patch cached here.
		faceprefix[0][0] = face;
		yrvo::test::JoinPlayers(1);
		// K_DrawPlayerTally takes no player; it draws for the one set here.
		stplyr = &players[0];
	}

	// A tally at its end with its time line, and the ring total's when asked.
	static void AtTheEnd(player_t &p, bool ringtotal)
	{
		level_tally_t &t = p.tally;
		t = {};
		t.active = 1;
		t.owner = &p;
		t.state = 8;
		t.stats[0] = TALLY_STAT_TIME;
		t.stats[1] = ringtotal ? TALLY_STAT_TOTALRINGS : TALLY_STAT_NONE;
		// With line equal to linecount, every line counts as complete.
		t.linecount = t.line = ringtotal ? 2 : 1;
		t.statshown[0] = 400;
		t.statshown[1] = 45;
	}

	// Pictures drawn: the face's and every other's.
	std::pair<int, int> Drawn() const
	{
		yrvo::test::ClearTwodee();
		K_DrawPlayerTally();
		int faces = 0, others = 0;
		for (const auto &list : yrvo::g_2d.lists)
			for (const auto &cmd : list.cmds)
				if (const auto *q = std::get_if<yrvo::hwr2::Draw2dPatchQuad>(&cmd); q && q->patch)
					(q->patch == face ? faces : others)++;
		return {faces, others};
	}

	patch_t *face = nullptr;
};

TEST_F(TallyDrawing, TheRingTotalShowsTheFaceAndBlinksAsLivesAreGained)
{
	player_t &p = players[0];
	struct Case
	{
		const char *what;
		bool ringtotal;
		int32_t lives;
		uint8_t gained, flash;
		int faces;
	};
	// While the flash runs, the face shows on odd tics and hides on even ones; zero is even too,
	// but means no flash, so the face stays.
	const Case cases[] = {
		{"lives held", true, 2, 0, 0, 1},
		{"a life gained, the flash on an odd tic", true, 2, 1, 3, 1},
		{"a life gained, the flash on an even tic", true, 2, 1, 4, 0},
		{"the flash over", true, 2, 1, 0, 1},
		{"no lives at all", true, 0, 0, 0, 0},
		{"no ring total line", false, 2, 1, 0, 0},
	};
	for (const Case &c : cases)
	{
		// This clears the whole tally, so the life fields must be set after it.
		AtTheEnd(p, c.ringtotal);
		p.lives = c.lives;
		p.tally.livesgained = c.gained;
		p.tally.lifeflash = c.flash;
		EXPECT_EQ(Drawn().first, c.faces) << c.what;
	}
}

TEST_F(TallyDrawing, ATimeAttackUnderTheRecordSaysSo)
{
	player_t &p = players[0];
	p.position = 1;
	yrvo::test::Scoped<uint8_t> attacking(modeattacking, 1); // a time attack
	yrvo::test::Scoped<int32_t> best(oldbest, 500);
	AtTheEnd(p, false);
	p.realtime = 600;
	// The count of pictures without the record line: 600 is over the 500 to beat. The shown time
	// stays 400 in every case, so any difference from this count is the record's letters.
	const int plain = Drawn().second;
	struct Case
	{
		const char *what;
		uint32_t realtime;
		int32_t state, oldbest;
		bool playback;
		int letters; // "NEW RECORD!" has ten
	};
	// The time must be strictly under the record, and the line waits for state 5, when the time
	// has finished counting. A record of -1 means there is none.
	const Case cases[] = {
		{"under the record, at the end", 400, 8, 500, false, 10},
		{"under the record, its line complete", 400, 5, 500, false, 10},
		{"under the record, still counting", 400, 4, 500, false, 0},
		{"over the record", 600, 8, 500, false, 0},
		{"on the record", 500, 8, 500, false, 0},
		{"no record to beat", 400, 8, -1, false, 0},
		{"in a replay", 400, 8, 500, true, 0},
	};
	for (const Case &c : cases)
	{
		AtTheEnd(p, false);
		p.tally.state = c.state;
		p.realtime = c.realtime;
		oldbest = c.oldbest;
		yrvo::test::Scoped<int32_t> playback(demo.playback, c.playback);
		EXPECT_EQ(Drawn().second - plain, c.letters) << c.what;
	}
}

} // namespace unity_hud_tally_test
