// The developers' read-outs of the race HUD: the waypoint rows of the view's
// player with their columns and the cheat-check rows only where the map has
// cheat checks; the bot read-out of the view's bot or the racing bot nearest
// the finish; the Grand Prix rank with its grade letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/g_grandprix.h"
#include "hud/k_hud_debug.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/player_fixture.h"
#include "race/k_rank.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "world/p_specials.h"

namespace unity_hud_hud_debug_test
{

namespace
{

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
	for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
	{
		EXPECT_GT(lines[i].underline, 0) << lines[i].text;
		EXPECT_EQ((lines[i + 1].x - 8) % 48, 0) << "values start at a 48-unit column past the label";
		EXPECT_EQ(lines[i].underline, lines[i + 1].x - 8 + 4);
	}

	yrvo::test::Scoped<int32_t> checks(numcheatchecks, 3);
	p->cheatchecknum = 3;
	yrvo::test::Scoped<bool> online(netgame, true);
	const std::vector<std::string> texts = Texts(K_WaypointDebuggerLines(*p));
	EXPECT_EQ(texts.front(), "102 Online griefing:") << "a network game starts higher with the griefing row";
	EXPECT_EQ(texts[texts.size() - 3], "150 3 / 3 (Can finish)");
	EXPECT_EQ(texts.back(), "158 0");
}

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
	ASSERT_EQ(texts.size(), 14u);
	EXPECT_EQ(texts[0], "8 Bot: Nearer");
	EXPECT_EQ(texts[1], "14 Difficulty: 9 / 13");
	EXPECT_EQ(texts[4], "26 Rubberbanding: 0.00");
	near->spectator = true;
	EXPECT_EQ(Texts(K_BotDebuggerLines(*human))[0], std::string("8 Bot: ") + player_names[1])
		<< "spectators are skipped";
	EXPECT_EQ(Texts(K_BotDebuggerLines(*far))[0], std::string("8 Bot: ") + player_names[1]) << "the view's own bot";
	std::snprintf(player_names[2], sizeof player_names[2], "Player C");
}

TEST_F(HudDebug, TheRankReadOutEndsWithTheGradeLetter)
{
	gpRank_t &rank = grandprixinfo.rank;
	rank = gpRank_t{};
	rank.position = 1, rank.points = 40, rank.totalpoints = 60, rank.emerald = 1;
	const std::vector<std::string> texts = Texts(K_RankDebuggerLines());
	ASSERT_EQ(texts.size(), 8u);
	EXPECT_EQ(texts[0], "0 POS: 1 / 3");
	EXPECT_EQ(texts[1], "10 PTS: 40 / 60");
	EXPECT_EQ(texts[6], "60 EMERALD: YES");
	const uint8_t grade = K_CalculateGPGrade(&rank);
	ASSERT_LT(grade, 6);
	EXPECT_EQ(texts[7], std::string("90  ** FINAL GRADE: ") + "EDCBAS"[grade]);
	rank = gpRank_t{};
}

} // namespace

} // namespace unity_hud_hud_debug_test
