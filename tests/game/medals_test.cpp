// Time and map medals awarded from a map's records, and the target time the
// race timer shows during a time-attack run.
#include <gtest/gtest.h>

#include <string>

#include "game/g_game.h"
#include "game/g_records.h"
#include "game/m_cond.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "resources/dehacked.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "resources/p_mapheader.h"

namespace unity_game_medals_test
{

namespace
{

// The largest uint32_t value, expected as the target when there is no time to beat.
constexpr uint32_t kNoTime = 0xFFFFFFFF;

class Medals : public TestWorld
{
protected:
	// The helpers read and write gamedata->collected, so the game data has to exist before a test
	// body runs.
	Medals() { M_NewGameDataStruct(); }

	// Definitions read as a base file's.
	static void Define(const std::string &text)
	{
		yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	}
	// MAP01 with three time medals walked in the order 3, 2, 1 (highest number first).
	static void ThreeTimeMedals()
	{
		// A lower time is harder to reach, so the walk starts at the easiest medal, 4000, and ends
		// at the hardest, 2000.
		Define("LEVEL MAP01\n\n"
			   "EMBLEM 1\nTYPE = TIME\nMAPNAME = MAP01\nVAR = 2000\n\n"
			   "EMBLEM 2\nTYPE = TIME\nMAPNAME = MAP01\nVAR = 3000\n\n"
			   "EMBLEM 3\nTYPE = TIME\nMAPNAME = MAP01\nVAR = 4000\n");
	}
	// Medals are numbered from 1 in the definitions but stored from 0, so medal 3 is entry 2.
	static bool Collected(int32_t number) { return gamedata->collected[number - 1]; }
	static void Collect(int32_t number) { gamedata->collected[number - 1] = true; }
};

TEST_F(Medals, LevelWalkGoesFromTheHighestNumberDown)
{
	Define("LEVEL MAP01\n\nLEVEL MAP02\n\n"
		   "EMBLEM 1\nTYPE = MAP\nMAPNAME = MAP01\n\n"
		   "EMBLEM 2\nTYPE = MAP\nMAPNAME = MAP02\n\n"
		   "EMBLEM 3\nTYPE = TIME\nMAPNAME = MAP01\nVAR = 10\n\n"
		   "EMBLEM 4\nTYPE = MAP\nMAPNAME = NOSUCHMAP\n");
	std::vector<int64_t> walked;
	// A map number starts the walk and -1 asks for the next medal of the same map. The position is
	// kept between calls, so one walk has to end before another begins.
	for (emblemdef_t *medal = M_GetLevelEmblems(1); medal; medal = M_GetLevelEmblems(-1))
		walked.push_back(medal - emblemlocations + 1);
	EXPECT_EQ(walked, (std::vector<int64_t>{3, 1}));
	EXPECT_EQ(M_EmblemMapNum(&emblemlocations[3]), NEXTMAP_INVALID);
	EXPECT_EQ(emblemlocations[3].mapcache, 32760) << "an unknown map is not cached";
}

TEST_F(Medals, TimeMedalsFollowTheBestTime)
{
	ThreeTimeMedals();
	EXPECT_EQ(M_CheckLevelEmblems(), 0) << "no record yet";
	// A medal is won at its time or below it: 3000 meets the medals of 3000 and 4000 but misses
	// the one of 2000.
	mapheaderinfo[0]->records.timeattack_besttime = 3000;
	EXPECT_EQ(M_CheckLevelEmblems(), 2) << "3000 and 4000 are reached, equal counts";
	EXPECT_TRUE(Collected(2) && Collected(3));
	EXPECT_FALSE(Collected(1));
	EXPECT_EQ(M_CheckLevelEmblems(), 0) << "awarded once";
}

TEST_F(Medals, MapMedalsNeedEveryVisitBitTheirFlagsAsk)
{
	Define("LEVEL MAP01\n\n"
		   "EMBLEM 1\nTYPE = MAP\nMAPNAME = MAP01\n\n"
		   "EMBLEM 2\nTYPE = MAP\nMAPNAME = MAP01\nFLAGS = 1\n\n"
		   "EMBLEM 3\nTYPE = MAP\nMAPNAME = MAP01\nFLAGS = 3\n");
	mapheaderinfo[0]->records.mapvisited = MV_VISITED | MV_BEATEN | MV_ENCORE;
	EXPECT_EQ(M_CompletionEmblems(), 2);
	EXPECT_TRUE(Collected(1) && Collected(2));
	EXPECT_FALSE(Collected(3)) << "needs the SPB-attack bit too";
	mapheaderinfo[0]->records.mapvisited |= MV_SPBATTACK;
	// The return counts the medals awarded by this call and not the total, so only medal 3 is
	// reported here.
	EXPECT_EQ(M_CompletionEmblems(), 1);
}

TEST_F(Medals, TargetIsTheNextMedalOutsideAGameAndTheLastWonWhilePlaying)
{
	ThreeTimeMedals();
	Collect(3);
	Collect(2);
	// Outside a game the target is the first medal of the walk that is still missing: 3 and 2 are
	// collected, so it is medal 1 with 2000.
	G_UpdateTimeStickerMedals(0, false);
	EXPECT_EQ(stickermedalinfo.target, 2000u);
	EXPECT_EQ(stickermedalinfo.shown, 3);
	EXPECT_EQ(stickermedalinfo.watch, nullptr);
	// The time is in tics, 35 to the second: 2000 tics are 57 seconds and 5 tics, and 5 * 100 / 35
	// gives 14 hundredths.
	EXPECT_STREQ(stickermedalinfo.text, "0'57\"14");

	// While playing, the target steps back to the last medal won, 3000, and watch points at medal
	// 1, which is still to be won.
	yrvo::test::UsePlaying(true);
	G_UpdateTimeStickerMedals(0, false);
	EXPECT_EQ(stickermedalinfo.target, 3000u);
	EXPECT_EQ(stickermedalinfo.shown, 2);
	EXPECT_EQ(stickermedalinfo.watch, &emblemlocations[0]);
	yrvo::test::UsePlaying(false);
}

TEST_F(Medals, TargetsFromStaffGhostsAutomaticTimesAndOwnRecord)
{
	// This medal has a TAG and no VAR, so its time depends on a staff ghost and not on a number in
	// the definition.
	Define("LEVEL MAP01\n\nEMBLEM 1\nTYPE = TIME\nMAPNAME = MAP01\nTAG = 2\n");
	G_UpdateTimeStickerMedals(0, false);
	EXPECT_EQ(stickermedalinfo.target, kNoTime);
	EXPECT_STREQ(stickermedalinfo.text, "Invalid") << "the map has no second staff ghost";

	// Everything collected, not playing: no target but the map's own best time when asked.
	Collect(1);
	mapheaderinfo[0]->records.timeattack_besttime = 2922;
	G_UpdateTimeStickerMedals(0, false);
	EXPECT_EQ(stickermedalinfo.target, kNoTime);
	G_UpdateTimeStickerMedals(0, true);
	EXPECT_EQ(stickermedalinfo.target, 2922u);
	// 2922 tics are 83 seconds and 17 tics. 17 * 100 / 35 is 48.57, which is cut to 48 and not
	// rounded.
	EXPECT_STREQ(stickermedalinfo.text, "1'23\"48");
}

TEST_F(Medals, PassingTheTargetShakesOnce)
{
	ThreeTimeMedals();
	G_UpdateTimeStickerMedals(0, false);
	ASSERT_EQ(stickermedalinfo.target, 4000u);
	// One tic past the target is enough to be over it. The first tick starts the shake, and the
	// next one only lowers it from 4 to 3.
	players[consoleplayer].realtime = 4001;
	G_TickTimeStickerMedals();
	EXPECT_TRUE(stickermedalinfo.overtarget);
	EXPECT_EQ(stickermedalinfo.shake, 4);
	G_TickTimeStickerMedals();
	EXPECT_EQ(stickermedalinfo.shake, 3) << "the shake starts once";
	// Reaching the target exactly is not over it, and the flag is worked out again on each tick,
	// so it drops here.
	players[consoleplayer].realtime = 4000;
	G_TickTimeStickerMedals();
	EXPECT_FALSE(stickermedalinfo.overtarget);
}

} // namespace

} // namespace unity_game_medals_test
