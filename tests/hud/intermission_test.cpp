// The round's standings: places with ties, retired players, the Grand Prix
// points counted up in the total rankings, and the intermission's timing on
// line and off line.
#include <gtest/gtest.h>

#include <functional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <map>
#include <string>
#include <vector>

#include "audio/music.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/g_party.h"
#include "info/info_cups.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "hud/y_inter.h"
#include "hud_batch.h"
#include "kart/k_color.h"
#include "playsim/d_player.h"
#include "race/k_grandprix.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "resources/p_mapheader.h"
#include "fixtures/picture_builder.h"
#include "info/sfx_numbers.h"
#include "race/k_battle.h"
#include "support/sound_device.h"
#include "temp_dir.hpp"
#include <algorithm>

namespace unity_hud_intermission_test
{

// A finisher's time in tics, or kRetired for a player with no contest.
constexpr uint32_t kRetired = 0xFFFFFFFF;

// Runs the intermission against a live engine world and reads its result out of the global
// intermissiondata. The usual path is Finish to seat players with results, then setting intertype,
// which Y_StartIntermission expects to find already chosen, then Y_StartIntermission to build the
// standings, and Tics to advance them. Rows turns the standings into text for comparison. All of
// this works on engine globals, so tests that loop over cases must reset what an earlier case left
// behind before starting again.
class Intermission : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		// Y_StartIntermission looks up the header of prevmap and exits the program when there is
		// none, so map 0 gets one before any test starts.
		P_AllocMapHeader(0);
		prevmap = 0;
	}

	// Players 0.. joined with the given round results.
	void Finish(const std::vector<uint32_t> &results)
	{
		yrvo::test::JoinPlayers(static_cast<int32_t>(results.size()));
		for (std::size_t i = 0; i < results.size(); i++)
		{
			player_t &p = players[i];
			// A retired player is exiting as well; what sets him apart is PF_NOCONTEST. kRetired
			// is a marker of this helper and is not written to realtime or roundscore. The others
			// get the same number in both fields, so one result list serves timed and scored
			// rounds.
			p.exiting = 1;
			if (results[i] == kRetired)
				p.pflags |= PF_NOCONTEST;
			else
				p.realtime = p.roundscore = results[i];
		}
	}

	static std::vector<std::string> Rows()
	{
		std::vector<std::string> rows;
		// The rows come out in standings order, so index i is a row and player[i] is the slot
		// standing in it. A row reads as place, slot and shown value, such as "3 P1 0'05\"71".
		const standingsdata_t &d = intermissiondata;
		for (int32_t i = 0; i < d.count; i++)
			rows.push_back(std::to_string(d.place[i]) + " P" + std::to_string(d.player[i]) + " " + d.valuetext[i]);
		return rows;
	}

	static void Tics(int32_t count)
	{
		// Stops as soon as the intermission is over, so a count that is too large does not tick on
		// into whatever follows it.
		for (int32_t i = 0; i < count && intertype != int_none; i++)
			Y_Ticker();
	}
};

TEST_F(Intermission, TimesShareAPlaceAndTheRetiredComeLast)
{
	// At 35 tics a second, 100 tics are 2.857 seconds, cut to 2"85, and 200 are 5.714, cut to
	// 5"71. The two tied players share place 1 in slot order, and the next one takes place 3, not
	// 2.
	Finish({kRetired, 200, 100, 100});
	intertype = int_time;
	Y_StartIntermission();
	EXPECT_EQ(Rows(), (std::vector<std::string>{"1 P2 0'02\"85", "1 P3 0'02\"85", "3 P1 0'05\"71", "4 P0 RETIRED."}));
	EXPECT_EQ(gamestate, GS_INTERMISSION);
	EXPECT_FALSE(intermissiondata.fewplayers);
}

// Hundredths as the time display writes them: the tally's cap of 209999 tics
// shows 97, and a time past the hour keeps counting minutes.
TEST_F(Intermission, TimesShowTheirHundredthsAsTheTimeDisplayDoes)
{
	// 209999 tics are 5999 whole seconds and 34 tics over: 99'59, and 34/35 gives 97. The other
	// time is 3600 seconds and one tic: 60'00, and 1/35 gives 02.
	Finish({209999, 35 * 3600 + 1});
	intertype = int_time;
	Y_StartIntermission();
	EXPECT_EQ(Rows(), (std::vector<std::string>{"1 P1 60'00\"02", "2 P0 99'59\"97"}));
}

TEST_F(Intermission, ScoresRankHighestFirstWithTheRetiredLast)
{
	Finish({5, kRetired, 9});
	intertype = int_score;
	Y_StartIntermission();
	EXPECT_EQ(Rows(), (std::vector<std::string>{"1 P2 9", "2 P0 5", "3 P1 RETIRED."}));
}

TEST_F(Intermission, SpectatorsAreNotRanked)
{
	Finish({300, 100});
	// The spectator holds the better time, so a ranking that let him in would put him first.
	// Without him one player is left, which also counts as few players.
	players[1].spectator = 1;
	intertype = int_time;
	Y_StartIntermission();
	EXPECT_EQ(Rows(), (std::vector<std::string>{"1 P0 0'08\"57"}));
	EXPECT_TRUE(intermissiondata.fewplayers);
}

TEST_F(Intermission, TheLocalFinisherNamesTheHeaderAndARetiredOneSaysNoContest)
{
	Finish({100, 200});
	addedtogame = true;
	// The header speaks of a local player, so slot 1 has to belong to this machine's party and be
	// the console player before the intermission starts.
	G_BuildLocalSplitscreenParty(1);
	yrvo::test::UseConsolePlayer(1);
	intertype = int_time;
	Y_StartIntermission();
	EXPECT_EQ(intermissiondata.localplayer, 1);
	EXPECT_TRUE(intermissiondata.showgotthrough);

	// The first intermission is still running here. It is reset, and intertype set again, so that
	// the second start builds its standings from the new PF_NOCONTEST flag.
	Y_ResetIntermission();
	players[1].pflags |= PF_NOCONTEST;
	intertype = int_time;
	Y_StartIntermission();
	EXPECT_STREQ(intermissiondata.header, "NO CONTEST...");
	EXPECT_FALSE(intermissiondata.showgotthrough);
}

TEST_F(Intermission, GrandPrixPointsGoToFinishersAndCountUpInTheTotals)
{
	yrvo::test::UseNetGame(true);
	CV_StealthSet(&cv_kartusepwrlv, "No"); // power levels would take the points' place
	grandprixinfo.gp = true;
	Finish({100, 200, kRetired});
	// Equal starting scores make the total rankings a three-way tie until the points are counted
	// in, which the rows at the switch rely on.
	for (int32_t i = 0; i < 3; i++)
		players[i].score = 10;
	intertype = int_time;
	Y_StartIntermission();
	// The points depend on the place and on the number of players, here 3 with the retired one
	// included. They are in players[].score as soon as the intermission starts; pending holds what
	// the display has yet to count up.
	const uint32_t first = K_CalculateGPRankPoints(1, 3), second = K_CalculateGPRankPoints(2, 3);
	EXPECT_EQ(players[0].score, 10 + first);
	EXPECT_EQ(players[1].score, 10 + second);
	EXPECT_EQ(players[2].score, 10u) << "no points without a contest";
	EXPECT_EQ(intermissiondata.pending[0], static_cast<int16_t>(first));
	EXPECT_EQ(intermissiondata.pending[2], standingsdata_t::kNoChange);

	// Not a rules-changing game, so ten seconds: the totals come in at tic 113
	// showing the scores before this round, and count up a point every other
	// tic from tic 192.
	Tics(114);
	EXPECT_EQ(intermissiondata.mode, 1);
	EXPECT_STREQ(intermissiondata.header, "Total Rankings");
	EXPECT_EQ(Rows(), (std::vector<std::string>{"1 P0 10", "1 P1 10", "1 P2 10"}));
	// The first call ran tic 0, so 114 calls ended on tic 113. Points fall on tics 192, 194 and so
	// on, the last of them on 190 + 2 * first. With these calls the total is 191 + 2 * first,
	// which ends on exactly that tic.
	Tics(192 - 114 + 2 * static_cast<int32_t>(first) - 1);
	EXPECT_EQ(intermissiondata.pending[0], 0);
	EXPECT_EQ(intermissiondata.value[0], 10 + first);
	EXPECT_EQ(intermissiondata.player[0], 0);
	EXPECT_NE(intertype, int_none);
}

TEST_F(Intermission, ANetGameEndsOnItsLastTicAndGoesToTheNextMap)
{
	yrvo::test::UseNetGame(true);
	// Two seconds at 35 tics each give the timer of 70. The check after 69 tics and the one after
	// a single tic more pin the end to the last tic itself.
	CV_StealthSet(&cv_inttime, "2");
	Finish({100});
	nextmap = 0;
	intertype = int_time;
	Y_StartIntermission();
	EXPECT_EQ(Y_IntermissionTimer(), 70);
	Tics(69);
	EXPECT_NE(intertype, int_none);
	EXPECT_EQ(intermissiondata.mode, 0) << "the 140-tic floor puts the totals past the end";
	Tics(1);
	EXPECT_EQ(intertype, int_none);
	EXPECT_EQ(gameaction, GA_STARTVOTE) << "a net game's next map is the vote";
}

TEST_F(Intermission, ANetGameWithNoIntermissionTimeSkipsIt)
{
	yrvo::test::UseNetGame(true);
	CV_StealthSet(&cv_inttime, "0");
	Finish({100});
	// A known game state is set first, so the last check can show that the skipped intermission
	// left it alone.
	gamestate = GS_LEVEL;
	intertype = int_time;
	Y_StartIntermission();
	EXPECT_EQ(intertype, int_none);
	EXPECT_EQ(gamestate, GS_LEVEL);
}

TEST_F(Intermission, OffLineTheStandingsHoldUntilConfirmed)
{
	Finish({100});
	intertype = int_time;
	Y_StartIntermission();
	// Far more tics than a ten-second intermission has. Without a confirm press the tic is held at
	// 17 and the timer stays at its starting 32767, so the standings stay up.
	Tics(500);
	EXPECT_EQ(Y_IntermissionTic(), 17);
	EXPECT_EQ(Y_IntermissionTimer(), 32767);
	EXPECT_NE(intertype, int_none);
}

TEST_F(Intermission, AMapWithoutAHeaderIsFatal)
{
	Finish({100});
	prevmap = 5;
	intertype = int_time;
	// EXPECT_EXIT runs the start in a child process, because the fatal error ends the process with
	// code 255. The message is matched against what the child wrote to its error output.
	EXPECT_EXIT(Y_StartIntermission(), testing::ExitedWithCode(255), "Internal map ID 5 not found");
}

// A saved game loaded over a running intermission ends it where it stands,
// as a level load and a stopped server do: nothing of it goes on to another map.
TEST_F(Intermission, ALoadedGameOrAStoppedServerEndsARunningIntermission)
{
	struct Case
	{
		const char *what;
		// A plain function pointer, so the cases must be lambdas without captures.
		void (*end)();
	} const cases[] = {
		{"a damaged saved game",
			[] {
				const uint8_t damaged[] = {1, 2, 3};
				EXPECT_FALSE(P_LoadGame(damaged, sizeof damaged));
			}},
		{"the server stopped", [] { SV_StopServer(); }},
	};
	Finish({100, 200});
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// Ending the intermission clears intertype, so each case sets it anew. The players'
		// results from the one Finish call serve both cases.
		intertype = int_time;
		Y_StartIntermission();
		ASSERT_EQ(gamestate, GS_INTERMISSION);
		yrvo::test::Captured(c.end);
		EXPECT_EQ(intertype, int_none);
		EXPECT_EQ(Y_IntermissionSortTic(), -1);
		EXPECT_NE(gamestate, GS_INTERMISSION);
	}
}

// While a replay records, the round's standings end its tics: the end marker,
// then the standings block, one entry per place with the name, character,
// colour (of a kart with no body, the first) and time (no contest as 0xFFFFFFFE).
TEST_F(Intermission, TheReplayBeingRecordedTakesTheRoundsStandings)
{
	Finish({300, kRetired, 100});
	// Slot 2 has the best time, so this name must turn up in the first entry of the block.
	std::snprintf(player_names[2], sizeof player_names[2], "%s", "Ann");
	TempDir scratch;
	G_RecordDemo((scratch.path() / "round").string().c_str());
	G_BeginRecording();
	ASSERT_NE(demobuf.p, nullptr);
	// An offset and not a pointer, so the place can still be found from demobuf.buffer if writing
	// the standings moves the buffer.
	const std::size_t at = static_cast<std::size_t>(demobuf.p - demobuf.buffer);
	intertype = int_time;
	Y_StartIntermission();
	const uint8_t *block = demobuf.buffer + at;
	ASSERT_EQ(block[0], DEMOMARKER);
	ASSERT_EQ(block[1], 1) << "a standings block";
	// The length is four bytes, lowest first, and counts what follows the six leading bytes. The
	// highest byte is cast before its shift because a value of 0x80 or more would not fit a signed
	// int when moved up by 24 bits.
	const uint32_t length = block[2] | block[3] << 8 | block[4] << 16 | static_cast<uint32_t>(block[5]) << 24;
	ASSERT_EQ(demobuf.p, block + 6 + length) << "nothing after the block";
	// The block's content is a UBJSON document, read from just past the marker, the type byte and
	// the length.
	const nlohmann::json doc = nlohmann::json::from_ubjson(block + 6, block + 6 + length);
	std::vector<std::string> rows;
	for (const nlohmann::json &s : doc.at("standings"))
		rows.push_back(fmt::format("{} {} {} {}", s.at("ranking").get<int>(), s.at("name").get<std::string>(),
			s.at("skincolor").get<std::string>(), s.at("timeorscore").get<uint32_t>()));
	ASSERT_EQ(rows.size(), 3u);
	EXPECT_EQ(rows[0], fmt::format("1 Ann {} 100", skincolors[0].name));
	EXPECT_EQ(rows[1].substr(0, 2), "2 ");
	EXPECT_TRUE(rows[1].ends_with(" 300")) << rows[1];
	EXPECT_TRUE(rows[2].ends_with(" 4294967294")) << "no contest: " << rows[2];
}

} // namespace unity_hud_intermission_test

namespace unity_hud_intermission_test
{

// The standings list's row plates read back from the 2D batch.
class StandingsList : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(17); // 320 x 200
		// The lumps must exist before they are cached below. The plate's size is made up here; the
		// expected positions are its drawing coordinates.
		AddLumps({{"MISSING", yrvo::fixtures::SolidPatch(2, 2)}, {"R_RESBAR", yrvo::fixtures::SolidPatch(110, 12)}});
		W_LoadMissingPatch();
		// The drawing batch knows a picture by its patch pointer. This map turns the pointer back
		// into a name, so a draw can be compared as text such as "R_RESBAR@99,144".
		names_[W_CachePatchName("R_RESBAR", ZT_CACHE)] = "R_RESBAR";
		P_AllocMapHeader(0);
		prevmap = 0;
	}

	// The plates drawn for count finishers, each a tic slower than the last.
	std::vector<std::string> Plates(
		int32_t count, const std::function<void()> &before = [] {})
	{
		yrvo::test::JoinPlayers(count);
		for (int32_t i = 0; i < count; i++)
			players[i].realtime = 100 + static_cast<uint32_t>(i);
		// Runs after the default times are set and before the standings are built, so a test can
		// change a time, make a player a bot or set up the local party and have it count.
		before();
		intertype = int_time;
		Y_StartIntermission();
		return yrvo::test::DrawnPictures(names_, [] { Y_IntermissionDrawer(); });
	}

	std::map<const patch_t *, std::string> names_;
};

TEST_F(StandingsList, RowsFallIntoOneOrTwoColumnsByTheCount)
{
	struct Case
	{
		int32_t count;
		std::vector<std::string> plates;
	};
	// Up to three finishers other than a duel stand in one column at x 99, the middle of the two
	// columns at 29 and 169. Rows are 16 apart for three, 14 for eight (85, 99, 113, 127) and 13
	// for twelve (74 to 139). The left column is filled first with half of the players.
	const Case cases[] = {
		{1, {"R_RESBAR@99,144"}},
		{3, {"R_RESBAR@99,90", "R_RESBAR@99,106", "R_RESBAR@99,122"}},
		{8,
			{"R_RESBAR@29,85", "R_RESBAR@29,99", "R_RESBAR@29,113", "R_RESBAR@29,127", "R_RESBAR@169,85",
				"R_RESBAR@169,99", "R_RESBAR@169,113", "R_RESBAR@169,127"}},
		{12,
			{"R_RESBAR@29,74", "R_RESBAR@29,87", "R_RESBAR@29,100", "R_RESBAR@29,113", "R_RESBAR@29,126",
				"R_RESBAR@29,139", "R_RESBAR@169,74", "R_RESBAR@169,87", "R_RESBAR@169,100", "R_RESBAR@169,113",
				"R_RESBAR@169,126", "R_RESBAR@169,139"}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.count);
		EXPECT_EQ(Plates(c.count), c.plates);
		// The next case joins its own number of players, so those of this case have to leave and
		// the running intermission has to be reset first.
		for (int32_t i = 0; i < c.count; i++)
			yrvo::test::RemovePlayer(i);
		Y_ResetIntermission();
	}
	// A tall list starts at the top: sixteen rows of 13 from y 70.
	const std::vector<std::string> sixteen = Plates(16);
	// Eight rows to a column, so the last one is at 70 + 7 * 13 = 161.
	ASSERT_EQ(sixteen.size(), 16u);
	EXPECT_EQ(sixteen[0], "R_RESBAR@29,70");
	EXPECT_EQ(sixteen[15], "R_RESBAR@169,161");
}

TEST_F(StandingsList, ADuelKeepsTheLowerSlotOnTheLeftWhateverItsPlace)
{
	// Slot 1 wins; slot 0's row is marked by its flash, which lifts it a unit.
	const auto plates = Plates(2, [] { players[0].realtime = 500; });
	EXPECT_EQ(intermissiondata.player[0], 1);
	// The flash is indexed by player slot and not by standings row. Row 0 holds player 1, yet
	// flash[0] lifts the left plate, slot 0's, from 144 to 143.
	intermissiondata.flash[0] = 1;
	EXPECT_EQ(yrvo::test::DrawnPictures(names_, [] { Y_IntermissionDrawer(); }),
		(std::vector<std::string>{"R_RESBAR@29,143", "R_RESBAR@169,144"}));
	EXPECT_EQ(plates.size(), 2u);
}

// Each side of a duel stands over its graph, the character posed by its place
// and facing the other side, with the local player's badge or a bot's.
TEST_F(StandingsList, ADuelDecoratesEachSide)
{
	std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps;
	for (const char *name : {"DUELGRPH", "PREVBACK", "FILEBACK", "CHARSELA", "CHARCPU", "CHARBLZA"})
		lumps.emplace_back(name, yrvo::fixtures::SolidPatch(8, 8));
	AddLumps(lumps);
	for (const auto &[name, bytes] : lumps)
		names_[W_CachePatchName(name.c_str(), ZT_CACHE)] = name;
	// The hook's lambda captures nothing, so it records into a static list, which is cleared
	// because it outlives a single run of the test.
	static std::vector<std::string> sprites;
	sprites.clear();
	yrvo::test::Scoped<decltype(intermission_hooks.character_sprite)> sprite(intermission_hooks.character_sprite,
		[](int16_t x, int16_t y, int16_t, uint8_t pose, uint8_t rotation, uint32_t, int32_t, const uint8_t *) {
			sprites.push_back(fmt::format("pose {} rotation {} @{},{}", pose, rotation, x, y));
			return true;
		});
	// Slot 1, a bot, wins; the local player of slot 0 still stands on the left.
	yrvo::test::Scoped<int32_t> skinsloaded(numskins, std::max(numskins, 1));
	const std::vector<std::string> drawn = Plates(2, [] {
		players[0].realtime = 500;
		players[1].bot = true;
		addedtogame = true;
		G_BuildLocalSplitscreenParty(0);
	});
	// Every picture of the right side is its left counterpart moved by 140, the distance between
	// the columns: 51 to 191, 59 to 199. The local player's badge lies on a backing of its own,
	// the bot's does not. The characters are missing here since the hook takes them.
	EXPECT_EQ(drawn,
		(std::vector<std::string>{"DUELGRPH@51,64", "PREVBACK@59,73", "FILEBACK@59,69", "CHARSELA@59,69",
			"R_RESBAR@29,144", "DUELGRPH@191,64", "PREVBACK@199,73", "CHARCPU@199,69", "R_RESBAR@169,144"}));
	// The left side is slot 0, who lost and takes pose 3; the winner on the right has pose 0. The
	// differing rotations turn them towards each other.
	EXPECT_EQ(sprites, (std::vector<std::string>{"pose 3 rotation 7 @91,142", "pose 0 rotation 1 @231,142"}));
	// Three players are no duel.
	for (int32_t i = 0; i < 2; i++)
		yrvo::test::RemovePlayer(i);
	Y_ResetIntermission();
	sprites.clear();
	EXPECT_EQ(Plates(3), (std::vector<std::string>{"R_RESBAR@99,90", "R_RESBAR@99,106", "R_RESBAR@99,122"}));
	EXPECT_TRUE(sprites.empty());
}

TEST_F(StandingsList, APlayerWhoLeftDisappearsAndNothingShowsWithoutAnIntermission)
{
	Plates(3);
	// The standings are built already when the player goes, so the other rows keep their places
	// and a gap stays at y 106. The row's player becomes MAXPLAYERS, the mark of an empty row.
	yrvo::test::RemovePlayer(1);
	EXPECT_EQ(yrvo::test::DrawnPictures(names_, [] { Y_IntermissionDrawer(); }),
		(std::vector<std::string>{"R_RESBAR@99,90", "R_RESBAR@99,122"}));
	EXPECT_EQ(intermissiondata.player[1], MAXPLAYERS);
	Y_EndIntermission();
	EXPECT_TRUE(yrvo::test::DrawnPictures(names_, [] { Y_IntermissionDrawer(); }).empty());
}

TEST_F(StandingsList, TheSortSlidesTheRowsOutAndShowsNothingAtTheSwitch)
{
	// On line, since a lone game off line plans no sort and holds its tic at 17.
	yrvo::test::UseNetGame(true);
	Plates(3);
	// Ten seconds on line: the sort is planned at tic 105.
	for (int32_t tic = 0; tic <= 109; tic++)
		Y_Ticker();
	// Four tics after the sort began, the row has gone 160 units, half the screen's width, to the
	// left: 99 - 160 = -61. At tic 113, eight tics after it, the rows are a full width out and the
	// totals take over.
	EXPECT_EQ(yrvo::test::DrawnPictures(names_, [] { Y_IntermissionDrawer(); }).front(), "R_RESBAR@-61,90");
	for (int32_t tic = 110; tic <= 113; tic++)
		Y_Ticker();
	EXPECT_TRUE(yrvo::test::DrawnPictures(names_, [] { Y_IntermissionDrawer(); }).empty());
}

} // namespace unity_hud_intermission_test

namespace unity_hud_intermission_test
{

// The gametype numbers these tests hand to G_SetGametype and to the round queue.
constexpr int16_t kRace = 0, kBattle = 1;

// A confirm press the test hands the intermission on the tics it chooses.
class ConfirmedIntermission : public Intermission
{
protected:
	void SetUp() override
	{
		Intermission::SetUp();
		// The hooks are global, so the whole set is saved here and put back in TearDown, before
		// the world is taken down. The lambda can read press without a capture because press is
		// static.
		saved_ = intermission_hooks;
		intermission_hooks.confirm_pressed = [] { return press; };
		press = false;
	}
	void TearDown() override
	{
		intermission_hooks = saved_;
		Intermission::TearDown();
	}

	static void Press()
	{
		// The press lasts for exactly one Y_Ticker call. Left on, it would also confirm the next
		// wait, and a Grand Prix has two of them.
		press = true;
		Y_Ticker();
		press = false;
	}

	static inline bool press = false;
	intermission_hooks_t saved_;
};

TEST_F(Intermission, TheKindFollowsTheGametypeAndTheSkipRules)
{
	struct Case
	{
		const char *name;
		int16_t type;
		int32_t players;
		std::function<void()> set;
		int32_t kind;
	};
	// A lone battler has nobody to be compared with and gets the time standings. skipstats drops
	// the intermission except in a time attack, while a retired time attack drops it by itself.
	// nextmapoverride is given one more than the map's number.
	const Case cases[] = {
		{"a race", kRace, 1, [] {}, int_time},
		{"a lone battler", kBattle, 1, [] {}, int_time},
		{"two battlers", kBattle, 2, [] {}, int_score},
		{"a Grand Prix bonus round", kRace, 1, [] { grandprixinfo.gp = true, grandprixinfo.eventmode = GPEVENT_BONUS; },
			int_none},
		{"a normal Grand Prix round", kRace, 1, [] { grandprixinfo.gp = true; }, int_time},
		{"a retired time attack", kRace, 1, [] { modeattacking = 1, players[0].pflags |= PF_NOCONTEST; }, int_none},
		{"skipped stats", kRace, 1, [] { skipstats = 1; }, int_none},
		{"skipped stats in a time attack", kRace, 1, [] { skipstats = 1, modeattacking = 1; }, int_time},
		{"to the tutorial challenge", kRace, 1, [] { nextmapoverride = NEXTMAP_TUTORIALCHALLENGE + 1; }, int_none},
		{"in the tutorial challenge", kRace, 1, [] { tutorialchallenge = 2; }, int_none},
		{"the title's attract replay", kRace, 1, [] { demo.playback = true, demo.attract = DEMO_ATTRACT_TITLE; },
			int_none},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// Each case changes engine globals, so the engine is reset first; the players and the
		// gametype must then be set again before the case's own change.
		yrvo::test::ResetEngine();
		yrvo::test::JoinPlayers(c.players);
		G_SetGametype(c.type);
		c.set();
		// The function both returns the kind and stores it in intertype, where Y_StartIntermission
		// looks for it.
		EXPECT_EQ(Y_DetermineIntermissionType(), c.kind);
		EXPECT_EQ(intertype, c.kind);
	}
}

TEST_F(Intermission, TheTimerAndTheSortTicFollowTheGameKind)
{
	struct Case
	{
		const char *name;
		bool net, gp, queued;
		const char *inttime;
		int32_t timer, sorttic;
	};
	// Off line the timer is 32767 whatever inttime says, and a sort is planned only where more
	// rounds count together, at tic 35. On line the timer is the seconds times 35, and the sort
	// tics fit half of it less 70, but no less than 70: 350 / 2 - 70 = 105, 2100 / 2 - 70 = 980,
	// and for 70 the floor of 70.
	const Case cases[] = {
		{"off line alone", false, false, false, "10", 32767, -1},
		{"off line in a Grand Prix", false, true, false, "10", 32767, 35},
		{"off line in a round queue", false, false, true, "10", 32767, 35},
		{"on line, ten seconds", true, false, false, "10", 350, 105},
		{"on line, no time", true, false, false, "0", 0, -1},
		{"off line, no time", false, false, false, "0", 32767, -1},
		{"on line, two seconds: the floor", true, false, false, "2", 70, 70},
		{"on line, a minute", true, false, false, "60", 2100, 980},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		yrvo::test::ResetEngine();
		// ResetEngine undoes the fixture's preparation, so the map header and prevmap are set
		// again for each case.
		P_AllocMapHeader(0);
		prevmap = 0;
		yrvo::test::UseNetGame(c.net);
		CV_StealthSet(&cv_inttime, c.inttime);
		grandprixinfo.gp = c.gp;
		if (c.queued)
		{
			// Two rounds with the position on the first, so the queue is in progress with a round
			// still to come.
			G_MapIntoRoundQueue(0, kRace, false, false);
			G_MapIntoRoundQueue(0, kRace, false, false);
			roundqueue.position = 1;
		}
		Finish({100});
		intertype = int_time;
		Y_StartIntermission();
		EXPECT_EQ(Y_IntermissionTimer(), c.timer);
		EXPECT_EQ(Y_IntermissionSortTic(), c.sorttic);
	}
}

TEST_F(Intermission, TheHeaderNamesTheRoundTheGametypeOrThePrisonBreak)
{
	struct Case
	{
		const char *name;
		std::function<void()> set;
		const char *header;
		bool roundnum;
	};
	const Case cases[] = {
		{"no local finisher", [] {}, "Race STAGE", false},
		{"a queued round", [] { roundqueue.size = 3, roundqueue.position = 2; }, "ROUND", true},
		{"a Grand Prix bonus round of the queue",
			[] { roundqueue.size = 3, roundqueue.position = 2, grandprixinfo.gp = true, grandprixinfo.eventmode = 1; },
			"Race STAGE", false},
		{"a prison break", [] { battleprisons = true; }, "PRISON BREAK", false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		yrvo::test::ResetEngine();
		P_AllocMapHeader(0);
		prevmap = 0;
		G_SetGametype(kRace);
		Finish({100});
		players[0].bot = true; // nobody of this machine's party
		// Runs after the players joined and before the start, which is where the header is chosen.
		c.set();
		intertype = int_time;
		Y_StartIntermission();
		EXPECT_STREQ(intermissiondata.header, c.header);
		EXPECT_EQ(intermissiondata.showroundnum, c.roundnum);
		EXPECT_EQ(intermissiondata.localplayer, MAXPLAYERS);
	}
}

TEST_F(Intermission, OffLineGrandPrixFinishersGetTheirPoints)
{
	// No power levels off line: the points go to the finishers all the same.
	grandprixinfo.gp = true;
	Finish({100, 200, 300});
	intertype = int_time;
	Y_StartIntermission();
	// The scores started from 0, so the total equals the points of this round. A finisher who
	// earned nothing has kNoChange pending, as a retired one does, and not 0.
	EXPECT_EQ(players[0].score, K_CalculateGPRankPoints(1, 3));
	EXPECT_EQ(intermissiondata.pending[1], static_cast<int16_t>(K_CalculateGPRankPoints(2, 3)));
	EXPECT_EQ(intermissiondata.pending[2], standingsdata_t::kNoChange) << "the last place scores nothing";
}

TEST_F(ConfirmedIntermission, OffLineConfirmStartsTheShortCountdown)
{
	Finish({100});
	nextmap = 0;
	intertype = int_time;
	Y_StartIntermission();
	// The tic waits at 17 however long nothing is pressed. The press moves it to 19 within one
	// call, past the hold, and starts a countdown of 35 that has already lost a tic. That leaves
	// 34: 33 tics keep the intermission up, and the next one ends it.
	Tics(100);
	EXPECT_EQ(Y_IntermissionTic(), 17);
	Press();
	EXPECT_EQ(Y_IntermissionTic(), 19);
	EXPECT_EQ(Y_IntermissionTimer(), 34) << "the press's tic already counts";
	Tics(33);
	EXPECT_NE(intertype, int_none);
	Tics(1);
	EXPECT_EQ(intertype, int_none);
}

TEST_F(ConfirmedIntermission, AGrandPrixTakesTwoPressesAndTheSecondSettlesThePoints)
{
	grandprixinfo.gp = true;
	Finish({100, 200, 300});
	intertype = int_time;
	Y_StartIntermission();
	// Calls count from tic 0, so 18 of them reach the hold at 17. The first press jumps to just
	// after the planned sort at 35, and 20 tics are enough to pass the switch to the totals.
	Tics(18);
	EXPECT_EQ(Y_IntermissionTic(), 17);
	Press();
	EXPECT_EQ(Y_IntermissionTic(), 36) << "on to the sort tic";
	Tics(20);
	EXPECT_EQ(intermissiondata.mode, 1);
	EXPECT_EQ(Y_IntermissionTimer(), 32767) << "the totals wait for a press";
	Press();
	EXPECT_EQ(Y_IntermissionTimer(), 34) << "no round queue: the short countdown";
	Tics(2);
	EXPECT_EQ(intermissiondata.pending[0], 0) << "counted at once";
	EXPECT_EQ(intermissiondata.value[0], K_CalculateGPRankPoints(1, 3));
	// Counting point by point would start the tally sound; settling all rows at once starts the
	// final sound a single time and no tally.
	const std::vector<int32_t> sounds = yrvo::test::SoundsStarted();
	EXPECT_EQ(std::count(sounds.begin(), sounds.end(), sfx_chchng), 1) << "every row settled on one step";
	EXPECT_EQ(std::count(sounds.begin(), sounds.end(), sfx_ptally), 0);
}

// Before a cup's rank-gated final, off line: the final's extra second goes to
// the countdown that confirm starts (it once stayed in the wait, which then
// never ended). The grade meter sounds from 71 tics before the end until it
// has filled (here 35 tics, a grade C's), then the marker's cue; the hop's cue
// at 62 is not heard.
TEST_F(ConfirmedIntermission, TheGradeMeterSoundsUntilItStopsThenTheMarkersCue)
{
	grandprixinfo.gp = true;
	grandprixinfo.gamespeed = 1;
	G_MapIntoRoundQueue(0, kRace, false, false);
	G_MapIntoRoundQueue(0, kRace, false, false);
	// The last argument marks the rank-gated final. With the position on the second of three
	// rounds, that final is the next to be played.
	G_MapIntoRoundQueue(0, kRace, false, true);
	roundqueue.position = 2;
	Finish({100, 200, 300});
	intertype = int_time;
	Y_StartIntermission();
	// Set by hand after the start, so that the countdown begun by the second press uses these
	// values and not those of the standings just built.
	intermissiondata.revealfinal = true;
	intermissiondata.metertics = 35;
	Tics(18);
	Press();
	Tics(20);
	Press();
	EXPECT_EQ(Y_IntermissionTimer(), 105 + 35 - 1) << "the press's tic already counts";
	std::vector<std::string> cues;
	std::size_t heard = yrvo::test::SoundsStarted().size();
	// The bound is well above the 139 tics left, so an intermission that never ends fails the last
	// check and does not hang the test.
	for (int32_t tic = 0; tic < 400 && intertype != int_none; tic++)
	{
		Y_Ticker();
		const std::vector<int32_t> sounds = yrvo::test::SoundsStarted();
		// The list of started sounds keeps growing, so heard remembers how far it was read, and
		// each new sound is noted with the timer of the tic that started it. The meter begins at
		// 71 and fills for 35 tics, which puts the cue at 36.
		for (; heard < sounds.size(); heard++)
			if (sounds[heard] == sfx_gpmetr || sounds[heard] == sfx_s0721)
				cues.push_back(
					fmt::format("{} at {}", sounds[heard] == sfx_gpmetr ? "meter" : "cue", Y_IntermissionTimer()));
	}
	EXPECT_EQ(cues, (std::vector<std::string>{"meter at 71", "cue at 36"}));
	EXPECT_EQ(intertype, int_none) << "on to the final";
}

// The intermission's song: the time attack's, a cup's last round's by whether
// this machine's finisher leads on the points it will hold, else the race's.
TEST_F(Intermission, TheSongFollowsTheModeAndWhoLeadsTheCupsLastRound)
{
	// Static because grandprixinfo keeps a pointer to it, which must not dangle once the test
	// returns.
	static cupheader_t cup{};
	cup.numlevels = 2;
	struct Case
	{
		const char *what;
		uint8_t attacking, roundnum;
		uint32_t localscore, botscore;
		const char *song;
	} const cases[] = {
		{"a race", 0, 0, 0, 0, "racent"},
		{"a time attack", 1, 0, 0, 0, "timent"},
		{"a cup's earlier round", 0, 1, 30, 0, "racent"},
		{"a cup's last round, this machine ahead", 0, 2, 30, 0, "gprnds"},
		{"a cup's last round, a bot ahead", 0, 2, 0, 30, "gprnd5"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		yrvo::test::ResetEngine();
		Finish({100, 200});
		addedtogame = true;
		G_BuildLocalSplitscreenParty(0);
		players[1].bot = true;
		// The local player is placed first in every case, so between the last two only the scores
		// can change the song. A round number of 0 in the table means a game without a cup.
		players[0].position = 1, players[1].position = 2;
		players[0].score = c.localscore, players[1].score = c.botscore;
		modeattacking = c.attacking;
		if (c.roundnum)
		{
			grandprixinfo.gp = true;
			grandprixinfo.cup = &cup;
			G_MapIntoRoundQueue(0, kRace, false, false);
			G_MapIntoRoundQueue(0, kRace, false, false);
			// The cup has two levels, so round 2 is its last one and round 1 an earlier one.
			roundqueue.roundnum = c.roundnum;
		}
		Y_PlayIntermissionMusic();
		EXPECT_STREQ(Music_Song("intermission"), c.song);
	}
}

TEST_F(Intermission, TheHopCueSoundsTwoSecondsBeforeTheNextRound)
{
	yrvo::test::UseNetGame(true);
	for (int32_t i = 0; i < 3; i++)
		G_MapIntoRoundQueue(0, kRace, false, false);
	roundqueue.position = 1;
	Finish({100});
	intertype = int_time;
	Y_StartIntermission();
	// The timer starts at 350, so 287 tics bring it to 63 with nothing heard yet. One tic more
	// reaches 62 and starts the cue.
	Tics(350 - 62 - 1);
	EXPECT_EQ(Y_IntermissionTimer(), 63);
	EXPECT_TRUE(yrvo::test::SoundsStarted().empty());
	Tics(1);
	EXPECT_EQ(yrvo::test::SoundsStarted(), (std::vector<int32_t>{sfx_s0721}));
}

} // namespace unity_hud_intermission_test

namespace unity_hud_intermission_test
{

// The round queue's markers and backgrounds read back from the 2D batch.
class RoundQueueStrip : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(17); // 320 x 200
		AddLumps({{"MISSING", yrvo::fixtures::SolidPatch(2, 2)}, {"R_QVMRK1", yrvo::fixtures::SolidPatch(16, 16)},
			{"R_QVMRK2", yrvo::fixtures::SolidPatch(16, 16)}, {"R_RMBG2", yrvo::fixtures::SolidPatch(24, 24)},
			{"R_R2MARK", yrvo::fixtures::SolidPatch(20, 20)}});
		W_LoadMissingPatch();
		for (const char *name : {"R_QVMRK1", "R_QVMRK2", "R_RMBG2", "R_R2MARK"})
			names_[W_CachePatchName(name, ZT_CACHE)] = name;
		// No intermission is started in these tests, so the local player is marked as nobody by
		// hand; otherwise slot 0 could be taken for one.
		intermissiondata.localplayer = MAXPLAYERS;
	}

	std::vector<std::string> Drawn(const char *only)
	{
		std::vector<std::string> out;
		for (const std::string &s :
			yrvo::test::DrawnPictures(names_, [] { Y_RoundQueueDrawer(&intermissiondata, 0, false, false); }))
			if (s.rfind(only, 0) == 0)
				out.push_back(s);
		return out;
	}

	std::map<const patch_t *, std::string> names_;
};

TEST_F(RoundQueueStrip, FiveRoundsZigzagFromTheLowerLevel)
{
	for (int32_t i = 0; i < 5; i++)
		G_MapIntoRoundQueue(0, 0, false, false);
	roundqueue.position = 2;
	// Markers stand 24 apart and alternate between y 179 and 171. The middle one is at 152, and
	// being 16 wide it is centred on the screen's 160. The first two rounds, up to the position,
	// use R_QVMRK1, and those to come R_QVMRK2.
	EXPECT_EQ(Drawn("R_QVMRK"),
		(std::vector<std::string>{"R_QVMRK1@104,179", "R_QVMRK1@128,171", "R_QVMRK2@152,179", "R_QVMRK2@176,171",
			"R_QVMRK2@200,179"}));
	// Nobody of this machine in the standings: the plain marker on the round just played.
	EXPECT_EQ(Drawn("R_R2MARK"), (std::vector<std::string>{"R_R2MARK@126,157"}));
}

TEST_F(RoundQueueStrip, ARankGatedFinalStartsOnTheUpperLevel)
{
	for (int32_t i = 0; i < 4; i++)
		G_MapIntoRoundQueue(0, 0, false, false);
	G_MapIntoRoundQueue(0, 0, false, true);
	// The final gets no marker of this kind, so four of them are centred, from 116 to 188, and
	// they start on the upper level. The position was left unset, so all of them show as rounds to
	// come.
	EXPECT_EQ(Drawn("R_QVMRK"),
		(std::vector<std::string>{"R_QVMRK2@116,171", "R_QVMRK2@140,179", "R_QVMRK2@164,171", "R_QVMRK2@188,179"}));
	EXPECT_EQ(Drawn("R_RMBG2").front(), "R_RMBG2@100,167");
}

TEST_F(RoundQueueStrip, NothingWithoutAQueue)
{
	// The empty filter lets every picture through, so this covers the backgrounds as well as the
	// markers.
	EXPECT_TRUE(Drawn("").empty());
}

} // namespace unity_hud_intermission_test
