/*
 * Holds the gametype table, the time attack start rule and the colour tables to literal expected
 * values. Gametypes are asked for by name and by index, the start rule is driven through two
 * globals, and the colour tables are read only after the game settings are loaded.
 */
#include <gtest/gtest.h>

#include "console/command.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "info/info.h"
#include "info/info_gametypes.h"
#include "kart/k_color.h"
#include "state/g_state.h"
#include "support/scoped_value.h"

namespace unity_game_gametype_test
{

namespace
{
TEST(Gametypes, LookupByNameAndConstants)
{
	EXPECT_EQ(G_GetGametypeByName("battle"), 1);
	EXPECT_EQ(G_GetGametypeByName("TUTORIAL"), 4);
	// A name that fits no gametype gives -1, which is no index into gametypes.
	EXPECT_EQ(G_GetGametypeByName("Capture"), -1);
	EXPECT_EQ(gametypes[0]->rules, 0x80003u);
	EXPECT_EQ(gametypes[1]->rules, 0x70BFCu);
	EXPECT_EQ(gametypes[2]->rules, 0x2007001u);
	EXPECT_EQ(gametypes[3]->rules, 0x109801Cu);
	EXPECT_EQ(gametypes[4]->rules, 0x3800400u);

	// Letters become capitals and spaces, brackets and "!" drop out, while "_" and "$" stay.
	const std::pair<const char *, const char *> constants[] = {{"Capture the Flag!", "GT_CAPTURETHEFLAG"},
		{"Tag (Team)", "GT_TAGTEAM"}, {"a_b$c", "GT_A_B$C"}};
	for (const auto &[name, constant] : constants)
	{
		char *made = G_PrepareGametypeConstant(name);
		EXPECT_STREQ(made, constant);
		Z_Free(made);
	}
}
} // namespace

namespace
{
// The clock waits for the first crossing of the finish line only in an attack
// mode of a circuit gametype, and never where a catcher is chased.
TEST(Gametypes, ATimeAttackStartNeedsAnAttackModeOnACircuitWithoutACatcher)
{
	struct Case
	{
		uint8_t attacking;
		uint32_t rules;
		bool start;
	} cases[] = {
		{0, GTR_CIRCUIT, false},
		{1, GTR_CIRCUIT, true},
		{ATTACKING_SPB, GTR_CIRCUIT | GTR_BOTS, true},
		{1, GTR_BUMPERS, false},
		{1, GTR_CIRCUIT | GTR_CATCHER, false},
		{1, 0, false},
	};
	for (const Case &c : cases)
	{
		// G_TimeAttackStart takes no arguments, so each case reaches it through these globals.
		yrvo::test::Scoped<uint8_t> mode(modeattacking, c.attacking);
		yrvo::test::Scoped<uint32_t> rules(gametyperules, c.rules);
		EXPECT_EQ(G_TimeAttackStart(), c.start) << "attacking " << int(c.attacking) << ", rules " << c.rules;
	}
}

TEST(GameSettings, ColourTablesFollowTheColourNames)
{
	G_LoadGameSettings();
	EXPECT_STREQ(Color_cons_t[0].name, "Default");
	EXPECT_EQ(Color_cons_t[1].value, 1);
	// This compares pointers, not text: the table has to share the colour's own string.
	EXPECT_EQ(Color_cons_t[1].name, skincolors[1].name); // renamed colours show their new name
	EXPECT_EQ(Color_cons_t[MAXSKINCOLORS].name, nullptr);
	EXPECT_EQ(Followercolor_cons_t[1].value, 65535);
	// The colours sit two places later than in Color_cons_t: colour 1 moves from 1 to 3, and the
	// closing null name moves too.
	EXPECT_EQ(Followercolor_cons_t[3].name, skincolors[1].name);
	EXPECT_EQ(Followercolor_cons_t[MAXSKINCOLORS + 2].name, nullptr);
}
} // namespace

} // namespace unity_game_gametype_test
