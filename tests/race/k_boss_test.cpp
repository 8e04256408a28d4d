// The boss record over scripted tics: the bar filling and draining, its shake, pinch and segments, the frame
// closing, and the weak spots' slots and times.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/calltrace.h"
#include "game/g_game.h"
#include "playsim/playsim_fixture.h"
#include "playsim/p_tick.h"
#include "race/k_boss.h"
#include "state/g_state.h"

namespace unity_race_k_boss_test
{

namespace
{

constexpr fixed16_t U = FRACUNIT;

// Gives each test a loaded level, the boss rule switched on and a clock at zero. The tests then
// drive the boss ticker by hand through Run.
class Boss : public PlaysimTest
{
protected:
	void SetUp() override
	{
		PlaysimTest::SetUp();
		LoadRow(1);
		gametyperules |= GTR_BOSS;
		// K_CheckBossIntro and the bar's opening wait both depend on the level time, so the tic
		// counts in the tests rely on starting from 0.
		leveltime = 0;
	}
	// Runs the ticker for tics level tics.
	static void Run(int tics)
	{
		for (int i = 0; i < tics; i++)
		{
			// The ticker sees the level time before it is raised: from 0, Run(21) ticks at times 0
			// to 20.
			K_BossInfoTicker();
			leveltime++;
		}
	}
};

TEST_F(Boss, OnlyABossGametypeSetsAFightUp)
{
	gametyperules &= ~GTR_BOSS;
	K_InitBossHealthBar("Crab", "", 0, FRACUNIT / 2, 0);
	EXPECT_FALSE(K_BossActive());
	EXPECT_EQ(bossinfo.bossname, nullptr);
	K_UpdateBossHealthBar(0, 10);
	EXPECT_EQ(bossinfo.shaketics, 0) << "no update without a fight";
}

TEST_F(Boss, TheBarFillsAfterTic20DrainsToTheHealthAndTheFrameClosesWhenEmpty)
{
	K_InitBossHealthBar("Crab", "Of the deep", 0, FRACUNIT / 2, 0);
	ASSERT_TRUE(K_BossActive());
	EXPECT_TRUE(K_CheckBossIntro()) << "set up at level time 0";
	EXPECT_STREQ(bossinfo.bossname, "Crab");
	EXPECT_STREQ(bossinfo.bosssubtitle, "Of the deep");
	// Half of the bar's 110 units.
	EXPECT_EQ(bossinfo.pinchpoint, 55);
	EXPECT_EQ(bossinfo.shownbar, 0);
	Run(21);
	EXPECT_EQ(bossinfo.shownbar, 0) << "nothing moves up to level time 20";
	Run(110);
	EXPECT_EQ(bossinfo.shownbar, BOSSHEALTHBARLEN) << "one unit a tic";

	// Sets only the target; the shown bar follows one unit a tic. The 12 tics of shaking and the
	// 43 after them make up the 55 units from 110 down to 55.
	K_UpdateBossHealthBar(FRACUNIT / 2, 12);
	EXPECT_EQ(bossinfo.targetbar, 55);
	EXPECT_EQ(bossinfo.shaketics, 12);
	K_UpdateBossHealthBar(FRACUNIT / 2, 4);
	EXPECT_EQ(bossinfo.shaketics, 12) << "a shorter shake does not cut the running one";
	Run(12);
	EXPECT_EQ(bossinfo.shaketics, 0);
	Run(43);
	EXPECT_EQ(bossinfo.shownbar, 55) << "drained over 55 tics";
	EXPECT_EQ(bossinfo.framelength, BOSSHEALTHBARLEN) << "the frame stays while the boss lives";

	K_UpdateBossHealthBar(-FRACUNIT, 0);
	EXPECT_EQ(bossinfo.targetbar, 0) << "clamped to the bar";
	Run(55);
	EXPECT_EQ(bossinfo.shownbar, 0);
	// The tic that takes the last unit off the bar also closes the frame by its first two units,
	// leaving 108 for the 54 tics that follow.
	EXPECT_EQ(bossinfo.framelength, BOSSHEALTHBARLEN - 2);
	Run(54);
	EXPECT_EQ(bossinfo.framelength, 0) << "the frame closes by two a tic";
	Run(3);
	EXPECT_EQ(bossinfo.framelength, 0);
}

TEST_F(Boss, PinchAndSegmentsAreClampedToTheBar)
{
	struct Case
	{
		fixed16_t pinch;
		uint8_t divisions;
		uint8_t pinchpoint;
		fixed16_t segment;
	};
	// A quarter of 110 is 27.5, cut to 27. Five divisions give 22 units each; 200 would give about
	// half a unit, so the length is held at 2. No divisions means a length of 0.
	const Case cases[] = {
		{FRACUNIT / 4, 0, 27, 0},
		{2 * FRACUNIT, 5, BOSSHEALTHBARLEN, 22 * U},
		{-FRACUNIT, 200, 0, 2 * U},
		{FRACUNIT, 255, BOSSHEALTHBARLEN, 2 * U},
	};
	for (const Case &c : cases)
	{
		K_InitBossHealthBar("", "", 0, c.pinch, c.divisions);
		EXPECT_EQ(bossinfo.pinchpoint, c.pinchpoint) << c.pinch;
		EXPECT_EQ(bossinfo.segmentlength, c.segment) << static_cast<int>(c.divisions);
	}
}

TEST_F(Boss, NamesAreCopiedBoundedAndKeptWhenEmpty)
{
	std::string longname(300, 'x');
	// A writable array, so that changing it after the call shows whether the record kept its own
	// text.
	char subtitle[] = "Sub";
	K_InitBossHealthBar(longname.c_str(), subtitle, 77, 0, 0);
	subtitle[0] = 'Z';
	EXPECT_EQ(std::strlen(bossinfo.bossname), static_cast<size_t>(BOSSTEXTLEN));
	EXPECT_STREQ(bossinfo.bosssubtitle, "Sub") << "a copy, not the script's text";
	EXPECT_EQ(bossinfo.titlecardsound, 77);
	// An empty or null text and a sound of 0 leave the earlier subtitle and sound in place; it
	// takes K_ResetBossInfo to clear them.
	K_InitBossHealthBar("", nullptr, 0, 0, 0);
	EXPECT_STREQ(bossinfo.bosssubtitle, "Sub");
	EXPECT_EQ(bossinfo.titlecardsound, 77);
	K_ResetBossInfo();
	EXPECT_EQ(bossinfo.bossname, nullptr);
	EXPECT_FALSE(K_BossActive());
	EXPECT_EQ(bossinfo.framelength, BOSSHEALTHBARLEN);
	EXPECT_NE(bossinfo.titlecardsound, 77);
}

TEST_F(Boss, WeakSpotsHoldEightSlotsAndRunOutUnlessOnTheMinimap)
{
	K_InitBossHealthBar("Crab", "", 0, 0, 0);
	mobj_t *spots[9];
	for (mobj_t *&spot : spots)
		spot = Spawn(64, 64);
	// Only spots[1] asks for the minimap, which is what later keeps its slot after its time has
	// run out.
	for (int i = 0; i < 8; i++)
		K_DeclareWeakspot(spots[i], i == 0 ? 0 : 2, 5, i == 1);
	EXPECT_EQ(bossinfo.spotsoundpending, 2);
	K_DeclareWeakspot(spots[8], 1, 5, false);
	for (const weakspot_t &slot : bossinfo.spots)
		EXPECT_NE(slot.spot, spots[8]) << "a ninth live spot is ignored";

	// Well past level time 20, so the opening wait plays no part in the counts below.
	leveltime = 100;
	Run(1);
	EXPECT_EQ(bossinfo.spotsoundpending, 0);
	EXPECT_EQ(bossinfo.spots[0].time, WEAKSPOTANIMTIME - 1);
	Run(50);
	K_DeclareWeakspot(spots[0], 0, 5, false);
	EXPECT_EQ(bossinfo.spots[0].time, WEAKSPOTANIMTIME) << "a known spot is refreshed";

	// Hit-lag shortens a long time to 17 or 16.
	spots[2]->hitlag = 3;
	// The 51 tics run so far have brought this spot from 105 down to 54, the value the hit-lag
	// then shortens.
	Run(1);
	EXPECT_EQ(bossinfo.spots[2].time, 16) << "54, even: 17, then counted down";
	spots[2]->hitlag = 0;

	// Long enough to run out even spots[0], refreshed a tic ago, which frees slot 0 for the last
	// check.
	Run(WEAKSPOTANIMTIME);
	EXPECT_EQ(bossinfo.spots[3].spot, nullptr) << "run out";
	EXPECT_EQ(bossinfo.spots[1].spot, spots[1]) << "stays on the minimap";
	EXPECT_EQ(bossinfo.spots[1].time, 0);

	P_RemoveMobj(spots[1]);
	// The slot is emptied by the next tic of the ticker, so one has to run before the check.
	Run(1);
	EXPECT_EQ(bossinfo.spots[1].spot, nullptr) << "a removed object empties its slot";
	K_DeclareWeakspot(spots[8], 1, 5, false);
	EXPECT_EQ(bossinfo.spots[0].spot, spots[8]) << "the first free slot takes the next";
}

} // namespace

} // namespace unity_race_k_boss_test
