// A whole round earning an add-on's unlockable: the add-on comes in by the
// console's addfile, the round on MAP01 runs through the tic runner, the kart
// finishes, and the exit makes the unlockable pending, saves the add-on's
// progress file and describes the condition.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/g_gamedata.h"
#include "game/m_cond.h"
#include "playsim/p_user_round.h"
#include "replay_fixture.h"
#include "resources/p_mapheader.h"

namespace unity_game_addon_unlock_round_test
{

namespace
{

using replaytest::ReplayPlayback;

// Its own progress file sets its own levels: MAP01, then the prize.
constexpr const char *kDefinitions = "MAINCFG\nGAMEDATA = prize.dat\n\n"
									 "LEVEL MAP01\nLEVELNAME = Prize Road\nTYPEOFLEVEL = Race\n\n"
									 "CONDITIONSET 1\nCONDITION1 = MAPBEATEN MAP01\n\n"
									 "UNLOCKABLE 1\nNAME = Prize\nTYPE = ENCORE\nCONDITIONSET = 1\n";

yrvo::fixtures::Bytes Addon()
{
	const yrvo::fixtures::LevelPk3 room;
	yrvo::fixtures::Pk3Builder pk3;
	pk3.File("VDL/prize.txt", kDefinitions);
	pk3.File("maps/MAP01.wad",
		yrvo::fixtures::MapWad("MAP01",
			{{"TEXTMAP", yrvo::fixtures::ToBytes(room.text.Text())}, {"ZNODES", room.nodes.Build()}}));
	return pk3.Build();
}

class AddonRound : public ReplayPlayback
{
protected:
	AddonRound() { M_NewGameDataStruct(); } // as start-up makes it
	// Runs tics until done() holds or the limit passes; whether it held.
	template <typename F>
	static bool TicUntil(int limit, F &&done)
	{
		for (int t = 0; t < limit && !done(); t++)
			Tic();
		return done();
	}
};

TEST_F(AddonRound, BeatingMap01EarnsTheAddonsUnlockableAndSavesIt)
{
	const std::string path = Write("prize.pk3", Addon());
	log = yrvo::test::Captured([&] { COM_ImmedExecute(("addfile " + path).c_str()); });
	ASSERT_TRUE(gamedata->loaded) << log;
	ASSERT_STREQ(unlockables[0].name, "Prize") << log;
	EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
	EXPECT_FALSE(gamedata->unlockpending[0]);

	CV_StealthSet(&cv_cheats, "On");
	log = yrvo::test::Captured([&] {
		COM_ImmedExecute("map map01");
		ASSERT_TRUE(TicUntil(10, [] { return gamestate == GS_LEVEL && players[0].mo; }));
		for (int t = 0; t < 5; t++)
			Tic();
		// The kart crosses the line of its last lap.
		P_DoPlayerExit(&players[0], 0);
		// The tally counts the round up before the level ends.
		ASSERT_TRUE(TicUntil(2000, [] { return gamestate != GS_LEVEL; }));
	});
	ASSERT_FALSE(HasFatalFailure()) << log;

	EXPECT_TRUE(mapheaderinfo[0]->records.mapvisited & MV_BEATEN) << log;
	EXPECT_TRUE(gamedata->achieved[0]);
	EXPECT_TRUE(gamedata->unlockpending[0]);
	EXPECT_FALSE(gamedata->unlocked[0]) << "pending until the player is shown it";

	char *sentence = M_BuildConditionSetString(0);
	ASSERT_NE(sentence, nullptr);
	EXPECT_STREQ(sentence, "Finish a round on PRIZE ROAD ZONE");
	Z_Free(sentence);

	// The progress file holds it: read back into a fresh record.
	ASSERT_TRUE(std::filesystem::exists(Path("prize.dat"))) << log;
	M_ClearStats();
	gamedata->unlockpending[0] = gamedata->achieved[0] = false;
	mapheaderinfo[0]->records.mapvisited = 0;
	log = yrvo::test::Captured([] { G_LoadGameData(); });
	EXPECT_TRUE(gamedata->loaded) << log;
	EXPECT_TRUE(gamedata->unlockpending[0]) << log;
	EXPECT_TRUE(gamedata->achieved[0]);
	EXPECT_TRUE(mapheaderinfo[0]->records.mapvisited & MV_BEATEN);
}

} // namespace

} // namespace unity_game_addon_unlock_round_test
