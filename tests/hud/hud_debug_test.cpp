// The developers' read-outs of the race HUD: the item reel the player would
// roll, in columns with its values and without moving the game; the net
// nodes; the face in every accessible colour; the waypoint rows of the view's
// player with their columns and the cheat-check rows only where the map has
// cheat checks; the bot read-out of the view's bot or the racing bot nearest
// the finish; the Grand Prix rank with its grade letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_grandprix.h"
#include "hud/k_hud.h"
#include "hud/k_hud_debug.h"
#include "hud/st_stuff.h"
#include "kart/k_color.h"
#include "kart/k_zuda.h"
#include "math/m_random.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/player_fixture.h"
#include "race/k_rank.h"
#include "resources/r_skins.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "world/p_specials.h"

namespace unity_hud_hud_debug_test
{

namespace
{

// Flattens each line to its y and its text, so one vector comparison checks rows, order and
// wording together. The x and underline are dropped here and have to be checked on the lines
// themselves.
std::vector<std::string> Texts(const std::vector<debugtext_t> &lines)
{
	std::vector<std::string> texts;
	for (const debugtext_t &line : lines)
		texts.push_back(std::to_string(line.y) + " " + line.text);
	return texts;
}

class HudDebug : public PlayerTest
{
protected:
	void SetUp() override { LoadRow(1); }
};

// Labels and values alternate in the list, and a label shares its y with the value after it; the
// rows are 8 apart. Offline and without cheat checks the first row is at 110. The later steps add
// the optional rows one by one and check where the others move.
TEST_F(HudDebug, TheWaypointRowsNameThePlayersPlaceAndCheatChecksOnlyWhereTheMapHasThem)
{
	player_t *p = AddPlayer(0, 0, 0);
	p->distancetofinish = 1234;
	p->lastsafelap = 2;
	p->pflags |= PF_WRONGWAY;
	const std::vector<debugtext_t> lines = K_WaypointDebuggerLines(*p);
	const std::vector<std::string> expected = {"110 Current Waypoint ID:", "110 -1",
		"118 Next Waypoint ID:", "118 -1 (WRONG WAY)", "126 Respawn Waypoint ID:", "126 -1",
		"134 Finishline Distance:", "134 1234", "142 Last Safe Lap:", "142 2"};
	EXPECT_EQ(Texts(lines), expected);
	// Steps over label and value pairs; the bound i + 1 keeps the value's index inside the list.
	for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
	{
		EXPECT_GT(lines[i].underline, 0) << lines[i].text;
		// A value's x must be 8 plus a multiple of 48. One at 152, for example, is 8 + 3 * 48, and
		// its label's underline would then be 152 - 8 + 4 = 148.
		EXPECT_EQ((lines[i + 1].x - 8) % 48, 0) << "values start at a 48-unit column past the label";
		EXPECT_EQ(lines[i].underline, lines[i + 1].x - 8 + 4);
	}

	// The cheat-check row depends on the map's count, so the count is raised from outside the
	// player. With the player's own number equal to it, the row reads 3 / 3 and adds that the
	// player can finish.
	yrvo::test::Scoped<int32_t> checks(numcheatchecks, 3);
	p->cheatchecknum = 3;
	yrvo::test::Scoped<bool> online(netgame, true);
	const std::vector<std::string> texts = Texts(K_WaypointDebuggerLines(*p));
	EXPECT_EQ(texts.front(), "102 Online griefing:") << "a network game starts higher with the griefing row";
	// The list ends with the value at 150, then the label and the value at 158, so the cheat-check
	// value is third from the end. Starting at 102, it is the seventh row: 102 + 6 * 8 = 150.
	EXPECT_EQ(texts[texts.size() - 3], "150 3 / 3 (Can finish)");
	EXPECT_EQ(texts.back(), "158 0");

	// A running timer adds one more row below the last, at 158 + 8 = 166, and shows its tics
	// unconverted.
	p->bigwaypointgap = 70;
	EXPECT_EQ(Texts(K_WaypointDebuggerLines(*p)).back(), "166 70") << "the automatic respawn timer while it runs";
}

// The texts of a read-out's pieces with their places in whole and half units ("15.5,2 speed = 3").
std::vector<std::string> PieceTexts(const std::vector<debugpiece_t> &pieces)
{
	// Pieces without text are the icons and are skipped, so an index into the result counts texts
	// only. Dividing by 65536 turns fixed point into units: 1015808 becomes 15.5.
	std::vector<std::string> texts;
	for (const debugpiece_t &piece : pieces)
		if (!piece.text.empty())
			texts.push_back(fmt::format("{},{} {}", piece.x / 65536.0, piece.y / 65536.0, piece.text));
	return texts;
}

// Covers both forms of the reel, the forced single item and the one rolled from the odds. The
// second player leads by 9000 - 1000 = 8000, which gives the read-out a real gap between two
// racers to work on.
TEST_F(HudDebug, TheDistributionReadOutShowsAFreshReelInColumnsAndLeavesTheGameAsItWas)
{
	player_t *p = AddPlayer(0, 0, 0);
	AddPlayer(1, 64, 0);
	p->position = 2, p->distancetofinish = 9000, p->rings = 5;
	players[1].position = 1, players[1].distancetofinish = 1000, players[1].rings = 5;

	// A forced result: one icon with its amount, the values 20 to the right of its column.
	{
		// The forced item is a triple, yet its icon is the plain banana's; the amount appears as
		// the separate text x3.
		yrvo::test::Scoped<int32_t> forced(cv_kartdebugitem.value, KRITEM_TRIPLEBANANA);
		const std::vector<debugpiece_t> pieces = K_DistributionDebugger(*p);
		ASSERT_FALSE(pieces.empty());
		EXPECT_TRUE(pieces[0].text.empty()) << "the first piece is the reel's icon";
		// The icon sits at -4.5, and the values at 15.5 are 20 units to its right.
		EXPECT_EQ(pieces[0].x, -4 * FRACUNIT - FRACUNIT / 2);
		EXPECT_EQ(pieces[0].y, -4 * FRACUNIT - FRACUNIT / 2);
		EXPECT_EQ(pieces[0].scale, FRACUNIT / 2);
		EXPECT_EQ(pieces[0].patch, K_ItemIconSlot(KITEM_BANANA, 1));
		// The values hang on the field; the places, names and the forced reel's unchosen column do not.
		const std::vector<std::string> starts = {"4.5,7 x3", "15.5,2 useOdds[255]",
			"15.5,10 speed = ", "15.5,22 baseDist = ", "15.5,30 dist = ", "15.5,42 firstDist = ",
			"15.5,50 secondDist = ", "15.5,58 secondToFirst = "};
		const std::vector<std::string> texts = PieceTexts(pieces);
		// The sizes must agree before the loop, which indexes both vectors. Only the beginnings
		// are compared, because the numbers after them come from the read-out's own calculation.
		ASSERT_EQ(texts.size(), starts.size());
		for (std::size_t i = 0; i < texts.size(); i++)
			EXPECT_TRUE(texts[i].starts_with(starts[i])) << texts[i];
	}

	// The odds' reel: 16 icons a column, the values beside the last column; the player's own roulette and the
	// synchronised streams stay as they were.
	p->roulette.reellength = 2, p->roulette.reel[0] = KITEM_SNEAKER;
	// The random streams have to advance alike on every machine of a network game, so a read-out
	// drawn on just one of them may not consume a number. Every class is recorded, since a draw
	// from any of them would count.
	uint32_t seeds[PRNUMCLASS];
	for (int32_t c = 0; c < PRNUMCLASS; c++)
		seeds[c] = P_GetRandSeed(static_cast<randclass_t>(c));
	const std::vector<debugpiece_t> pieces = K_DistributionDebugger(*p);
	for (int32_t c = 0; c < PRNUMCLASS; c++)
		EXPECT_EQ(P_GetRandSeed(static_cast<randclass_t>(c)), seeds[c]) << "stream " << c;
	EXPECT_EQ(p->roulette.reellength, 2u);
	EXPECT_EQ(p->roulette.reel[0], KITEM_SNEAKER);
	fixed16_t lastcolumn = INT32_MIN;
	// Counts the icons alone and gives each its cell: the quotient by 16 is the column, the
	// remainder the row. Icon 17 falls in column 1, row 1, at -4.5 + 12 = 7.5 both ways.
	int32_t icons = 0;
	for (const debugpiece_t &piece : pieces)
		if (piece.text.empty())
		{
			EXPECT_EQ(piece.x, -4 * FRACUNIT - FRACUNIT / 2 + 12 * FRACUNIT * (icons / 16));
			EXPECT_EQ(piece.y, -4 * FRACUNIT - FRACUNIT / 2 + 12 * FRACUNIT * (icons % 16));
			EXPECT_EQ(piece.flags, static_cast<uint32_t>(V_SNAPTOTOP));
			// After the loop this holds the x of the last icon's column, from which the values'
			// place is worked out.
			lastcolumn = piece.x, icons++;
		}
	// With 16 icons or fewer the step to a second column would go unchecked.
	ASSERT_GT(icons, 16) << "a reel of the odds fills more than one column";
	const std::vector<std::string> texts = PieceTexts(pieces);
	// With two columns the last stands at 7.5, so the expected text begins at 27.5.
	const std::string values = fmt::format("{},2 useOdds[", (lastcolumn + 20 * FRACUNIT) / 65536.0);
	EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string &t) { return t.starts_with(values); }))
		<< values;
}

// Slot 1 stays empty and gets no row. Player 2's node is set to 5 so that player number, node and
// latency all differ and a mix-up would show; player 0's node is read from the table, as the test
// does not choose it.
TEST_F(HudDebug, TheNodeReadOutNamesEachPlayersNodeAndLatency)
{
	AddPlayer(0, 0, 0);
	AddPlayer(2, 64, 0);
	yrvo::test::Scoped<uint8_t> node(playernode[2], 5);
	players[2].cmd.latency = 3;
	const std::vector<std::string> expected = {fmt::format("64 0 - {} (0l)", playernode[0]), "80 2 - 5 (3l)"};
	EXPECT_EQ(Texts(K_NodeDebuggerLines()), expected);
}

TEST_F(HudDebug, TheColourReadOutShowsTheFaceInEveryAccessibleColourOnAGrid)
{
	player_t *p = AddPlayer(0, 0, 0);
	ASSERT_NE(p->mo, nullptr);
	// The inaccessible colours are left out of the read-out, so the expected number of faces is
	// counted from the table and not taken from numskincolors.
	int32_t accessible = 0;
	for (int32_t c = 0; c < numskincolors; c++)
		accessible += skincolors[c].accessible ? 1 : 0;
	// At least one skin must count as loaded for skins[0] to be usable; a larger number is kept.
	yrvo::test::Scoped<int32_t> loaded(numskins, std::max(numskins, 1));
	p->mo->skin = &skins[0];
	const std::vector<debugpiece_t> pieces = K_ColorDebugger(*p);
	ASSERT_EQ(static_cast<int32_t>(pieces.size()), accessible);
	for (int32_t i = 0; i < accessible; i++)
	{
		// Face 18 stands at x = 288, the last place in its row; face 19 goes back to x = 0 with y
		// = 16.
		EXPECT_EQ(pieces[i].x, (i % 19) * 16 * FRACUNIT) << "19 faces a row: the row wraps once x passes 288";
		EXPECT_EQ(pieces[i].y, (i / 19) * 16 * FRACUNIT);
		EXPECT_EQ(pieces[i].patch, faceprefix[0][1]);
		EXPECT_NE(pieces[i].colormap, nullptr);
	}
	p->mo->skin = nullptr;
	EXPECT_TRUE(K_ColorDebugger(*p).empty()) << "an object without a skin has no faces to colour";
}

// The view's player is passed in. A human's view falls back to another player's bot, and the
// choice goes by the distance left, where less is nearer: 300 beats 900.
TEST_F(HudDebug, TheBotReadOutShowsTheViewsBotOrTheRacingBotNearestTheFinish)
{
	player_t *human = AddPlayer(0, 0, 0);
	EXPECT_TRUE(K_BotDebuggerLines(*human).empty()) << "no bot in the game";
	player_t *far = AddPlayer(1, 64, 0), *near = AddPlayer(2, 128, 0);
	for (player_t *bot : {far, near})
		bot->bot = true;
	far->distancetofinish = 900, near->distancetofinish = 300;
	near->botstate.difficulty = 9;
	std::snprintf(player_names[2], sizeof player_names[2], "Nearer");
	std::vector<std::string> texts = Texts(K_BotDebuggerLines(*human));
	// The row count is asserted first because the checks below index into the list.
	ASSERT_EQ(texts.size(), 14u);
	EXPECT_EQ(texts[0], "8 Bot: Nearer");
	EXPECT_EQ(texts[1], "14 Difficulty: 9 / 13");
	EXPECT_EQ(texts[4], "26 Rubberbanding: 0.00");
	// The nearer bot still has the shorter distance, so only the spectator flag can move the
	// choice to player 1.
	near->spectator = true;
	EXPECT_EQ(Texts(K_BotDebuggerLines(*human))[0], std::string("8 Bot: ") + player_names[1])
		<< "spectators are skipped";
	EXPECT_EQ(Texts(K_BotDebuggerLines(*far))[0], std::string("8 Bot: ") + player_names[1]) << "the view's own bot";
	// The name table is global and outlives the test, so slot 2 does not keep the name given
	// above.
	std::snprintf(player_names[2], sizeof player_names[2], "Player C");
}

TEST_F(HudDebug, TheRankReadOutEndsWithTheGradeLetter)
{
	// The reference writes straight into the global Grand Prix state that the read-out takes its
	// numbers from. It is emptied first so that only the fields set below count, and emptied again
	// at the end for the tests that follow.
	gpRank_t &rank = grandprixinfo.rank;
	rank = gpRank_t{};
	rank.position = 1, rank.points = 40, rank.totalpoints = 60, rank.emerald = 1;
	const std::vector<std::string> texts = Texts(K_RankDebuggerLines());
	ASSERT_EQ(texts.size(), 8u);
	EXPECT_EQ(texts[0], "0 POS: 1 / 3");
	EXPECT_EQ(texts[1], "10 PTS: 40 / 60");
	EXPECT_EQ(texts[6], "60 EMERALD: YES");
	// The grade comes from the game's own calculation on the same rank, so this checks how the
	// read-out turns it into a letter and not the grading itself.
	const uint8_t grade = K_CalculateGPGrade(&rank);
	// The letters run from E at 0 to S at 5, so a grade of 6 or more would index past the last
	// letter.
	ASSERT_LT(grade, 6);
	EXPECT_EQ(texts[7], std::string("90  ** FINAL GRADE: ") + "EDCBAS"[grade]);
	rank = gpRank_t{};
}

} // namespace

} // namespace unity_hud_hud_debug_test
