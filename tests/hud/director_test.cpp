// The spectator director: which racer a spectating view is cut to, by the
// gaps between positions, the boredom of a wide gap and a hit on the watched
// player, with the cooldown between cuts; and that it moves nothing but the view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "game/g_party.h"
#include "hud/k_director.h"
#include "hud/k_hud.h"
#include "hud/k_hud_debug.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace
{
using yrvo::test::Scoped;

// Player 0 is this machine's spectator; players 1 to n race in positions 1 to n.
class Director : public TestWorld
{
protected:
	void Race(const std::vector<uint32_t> &distances)
	{
		const int32_t count = static_cast<int32_t>(distances.size()) + 1;
		for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
			if (slot >= count && playeringame[slot])
				yrvo::test::RemovePlayer(slot);
			else if (slot < count && !playeringame[slot])
				yrvo::test::JoinPlayer(slot);
		yrvo::test::UseConsolePlayer(0);
		players[0].spectator = 1;
		for (size_t i = 0; i < distances.size(); i++)
		{
			player_t &p = players[i + 1];
			p.position = static_cast<uint8_t>(i + 1);
			p.distancetofinish = distances[i];
		}
		yrvo::test::UseDisplayPlayer(0, static_cast<int32_t>(distances.size()));
		K_InitDirector();
		K_ToggleDirector(0, true);
	}
	// The player view 0 shows after some tics of the director.
	static int32_t Shown(int32_t tics = 1)
	{
		for (int32_t i = 0; i < tics; i++)
			K_UpdateDirector();
		return displayplayers[0];
	}

	Scoped<uint32_t> rules_{gametyperules, GTR_CIRCUIT};
};

TEST_F(Director, ItIsAvailableOnlyToAViewShowingAnotherPlayer)
{
	Race({1000, 2000});
	ASSERT_GE(G_PartySize(consoleplayer), 1);
	EXPECT_TRUE(K_DirectorIsAvailable(0));
	yrvo::test::UseDisplayPlayer(0, 0);
	EXPECT_FALSE(K_DirectorIsAvailable(0)) << "the view shows its own player";
	EXPECT_FALSE(K_DirectorIsAvailable(1)) << "no second view";

	// Switching it lets the first cut come at once; switching it to what it is keeps the cooldown.
	g_directorinfo[0].cooldown = 100;
	K_ToggleDirector(0, true);
	EXPECT_EQ(g_directorinfo[0].cooldown, 100);
	K_ToggleDirector(0, false);
	EXPECT_EQ(g_directorinfo[0].cooldown, 0);
	EXPECT_FALSE(K_DirectorIsEnabled(0));
}

TEST_F(Director, ItCutsToTheFightForPositionByTheGaps)
{
	const struct
	{
		const char *what;
		std::vector<uint32_t> distances;
		int32_t shown;
	} rows[] = {
		{"a lone racer is followed", {9000}, 1},
		{"near the finish, the second of a close pair", {10000, 10300, 13000}, 2},
		{"far from the finish, the last of a close pack", {40000, 40300, 40500, 50000}, 3},
		{"a pack of every racer: the last", {40000, 40100, 40200}, 3},
	};
	for (const auto &row : rows)
	{
		SCOPED_TRACE(row.what);
		Race(row.distances);
		yrvo::test::UseDisplayPlayer(0, 0);
		players[0].spectator = 1;
		// Watching the spectator itself counts as watching no racer.
		EXPECT_EQ(Shown(), row.shown);
		EXPECT_EQ(g_directorinfo[0].cooldown, DirectorInfo::kCooldown);
	}
}

TEST_F(Director, NoCutWhileOffCoolingDownInATrickOrUnsettled)
{
	Race({10000, 10300, 13000});
	K_ToggleDirector(0, false);
	EXPECT_EQ(Shown(), 3) << "off";
	K_ToggleDirector(0, true);
	players[3].trickpanel = 1;
	EXPECT_EQ(Shown(), 3) << "the watched player is in a trick";
	players[3].trickpanel = 0;
	players[2].positiondelay = 5;
	players[3].positiondelay = 5;
	EXPECT_EQ(Shown(), 3) << "neither position settled";
	players[2].positiondelay = players[3].positiondelay = 0;
	EXPECT_EQ(Shown(), 2);
	// After a cut, the next waits out the cooldown.
	players[2].distancetofinish = 20000; // now position 3 fights closer behind
	players[2].position = 3, players[3].position = 2;
	EXPECT_EQ(Shown(DirectorInfo::kCooldown - 1), 2);
	EXPECT_EQ(Shown(), 3);
}

TEST_F(Director, AWideGapGrowsBoringAndTheDirectorMovesBack)
{
	Race({10000, 15000, 15200});
	EXPECT_EQ(Shown(), 2) << "the pair of positions 1 and 2 at first";
	EXPECT_EQ(g_directorinfo[0].positions[0].gap, 5000);
	EXPECT_EQ(g_directorinfo[0].positions[0].boredom, 1);
	// 52 tics make the pair boring; the cut waits for the cooldown.
	EXPECT_EQ(Shown(DirectorInfo::kCooldown - 1), 2);
	EXPECT_EQ(Shown(), 3) << "the next pair behind";
	EXPECT_EQ(g_directorinfo[0].positions[0].boredom, DirectorInfo::kBoredomMax) << "boredom stops at its top";

	// The gap closes: boredom falls a tic at a time.
	players[2].distancetofinish = 10200;
	Shown();
	EXPECT_EQ(g_directorinfo[0].positions[0].boredom, DirectorInfo::kBoredomMax - 1);
	EXPECT_EQ(g_directorinfo[0].positions[1].gap, 5000);
}

TEST_F(Director, AHitOnTheWatchedPlayerCutsToTheAttackerAfterASecond)
{
	Race({10000, 10300, 13000});
	EXPECT_EQ(Shown(), 2);
	mobj_t kart{};
	kart.thinker.function = P_MobjThinker;
	kart.player = &players[3];
	mobj_t shell{}; // the inflictor has no player: the source's counts
	shell.thinker.function = P_MobjThinker;

	const struct
	{
		const char *what;
		mobj_t *inflictor, *source;
		bool cut;
	} rows[] = {{"the attacker's own kart", &kart, nullptr, true}, {"its missile", &shell, &kart, true},
		{"no player behind it", &shell, nullptr, false}};
	for (const auto &row : rows)
	{
		SCOPED_TRACE(row.what);
		yrvo::test::UseDisplayPlayer(0, 2);
		g_directorinfo[0].cooldown = DirectorInfo::kCooldown; // mid-cooldown
		K_DirectorFollowAttack(&players[2], row.inflictor, row.source);
		EXPECT_EQ(Shown(DirectorInfo::kAttackDelay - 1), 2) << "nothing happens while the cut is pending";
		EXPECT_EQ(Shown(), row.cut ? 3 : 2);
	}

	// A hit on a player no view shows, or by a finished attacker, is not followed.
	yrvo::test::UseDisplayPlayer(0, 2);
	K_DirectorFollowAttack(&players[1], &kart, nullptr);
	EXPECT_EQ(g_directorinfo[0].attacktimer, 0);
	players[3].exiting = 1;
	K_DirectorFollowAttack(&players[2], &kart, nullptr);
	EXPECT_EQ(g_directorinfo[0].attacktimer, 0);
}

TEST_F(Director, ItMovesOnlyTheView)
{
	Race({10000, 10300, 13000, 13100});
	std::vector<uint8_t> before(sizeof players);
	std::memcpy(before.data(), players, sizeof players);
	const uint32_t tic = leveltime;
	mobj_t kart{};
	kart.thinker.function = P_MobjThinker;
	kart.player = &players[3];
	K_DirectorFollowAttack(&players[4], &kart, nullptr);
	EXPECT_EQ(Shown(DirectorInfo::kAttackDelay), 3) << "it has cut to the attacker";
	for (int32_t i = 0; i < 600; i++)
		K_UpdateDirector();
	EXPECT_EQ(displayplayers[0], 2) << "and back to the fight for second place";
	EXPECT_EQ(std::memcmp(before.data(), players, sizeof players), 0) << "no player record changed";
	EXPECT_EQ(leveltime, tic);
}

TEST_F(Director, TheDebuggerShowsTheTableOfTheChosenView)
{
	Race({10000, 15000});
	EXPECT_TRUE(K_DirectorDebuggerLines().empty()) << "off";
	Scoped<int32_t> on(cv_kartdebugdirector.value, 1);
	Shown();
	std::strcpy(player_names[1], "Ahead");
	std::strcpy(player_names[2], "Behind");
	players[1].positiondelay = 3;
	std::vector<std::string> row;
	for (const debugtext_t &line : K_DirectorDebuggerLines())
		if (line.y == 10)
			row.push_back(std::to_string(line.x) + ":" + line.text);
	EXPECT_EQ(row, (std::vector<std::string>{"10:0", "20:1", "40:NG", "80:5000", "120:1", "150:Ahead", "230:Behind"}));
	EXPECT_EQ(K_DirectorDebuggerLines()[4].text, "COOLDOWN: 0") << "it watches the fight already";
	EXPECT_EQ(K_DirectorDebuggerLines()[5].text, "MAXDIST: 10000");
}
} // namespace
