// A machine joining a level in progress: the game state the server sends it
// carries that level, so that, running the same tics, it has the server's
// players when the next level starts. Both machines are played in turn in
// this one process: the server's session, then a fresh start that reads what
// the server sent at the join and runs the rest of the same session. (The
// consistency value alone does not tell the two grids apart at first: karts on
// whole-unit spots leave its low 16 bits as they are.)
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/savebuffer.h"
#include "game/g_game.h"
#include "game/p_setup_level.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/p_saveg.h"
#include "netcmd_test_util.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/player_fixture.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "world/p_setup.h"

namespace unity_net_join_level_test
{
namespace
{

// What the next level starts with, player by player, and the tic's consistency value.
struct grid_t
{
	struct slot_t
	{
		bool ingame, spectator; // in the game, and watching
		uint32_t jointime;
		fixed16_t x, y;
		bool operator==(const slot_t &) const = default;
	};
	std::vector<slot_t> slots;
	int16_t consistency;
	bool operator==(const grid_t &) const = default;
};

std::string Describe(const grid_t &grid)
{
	std::string text = "consistency " + std::to_string(grid.consistency) + "\n";
	for (std::size_t i = 0; i < grid.slots.size(); i++)
		if (grid.slots[i].ingame)
			text += "player " + std::to_string(i) + (grid.slots[i].spectator ? " spectating" : " racing") +
				", in the game " + std::to_string(grid.slots[i].jointime) + " tics, at (" +
				std::to_string(grid.slots[i].x / FRACUNIT) + ", " + std::to_string(grid.slots[i].y / FRACUNIT) + ")\n";
	return text;
}

// MAP01 of the base maps running on a dedicated server: no player of its own.
class JoinInProgress : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		RegisterClientCommandsOnce();
		yrvo::test::UseRenderMode(render_none);
		ASSERT_TRUE(LoadBaseArchive("maps")) << log;
		yrvo::test::UseNetGame(true);
		yrvo::test::UseMultiplayer(true);
		server = true;
		G_SetGametype(0); // Race
		StartLevel();
	}
	void TearDown() override
	{
		server = true;
		PlayerTest::TearDown();
	}

	void StartLevel()
	{
		gamemap = 1;
		P_InitMapData();
		bool loaded = false;
		log = yrvo::test::Captured([&] { loaded = P_LoadLevel(false, false); });
		ASSERT_TRUE(loaded) << log;
		G_SetGamestate(GS_LEVEL);
	}

	// One tic as the tic runner runs it once its net commands have run.
	static void RunTics(int32_t count)
	{
		yrvo::test::Captured([count] {
			for (int32_t t = 0; t < count; t++)
			{
				if (levelloading)
					P_PostLoadLevel();
				G_Ticker(true);
				gametic++;
			}
		});
	}

	// The rest of the session from a player's join: that player, a second a
	// second later, then the server's "map" (players reset, Race, MAP01).
	static grid_t PlayOn()
	{
		RunTics(3);
		yrvo::test::Captured([] { G_AddPlayer(1, 1); });
		RunTics(35);
		yrvo::test::Captured([] { G_AddPlayer(2, 2); });
		RunTics(10);
		const uint8_t map[] = {0x02, 0, 0, 1, 0, 0x78, 0x56, 0x34, 0x12};
		const uint8_t *p = map;
		yrvo::test::Captured([&] { Got_Mapcmd(&p, map + sizeof map, serverplayer); });
		RunTics(5);
		grid_t grid;
		for (int32_t i = 0; i < MAXPLAYERS; i++)
		{
			const player_t &player = players[i];
			const mobj_t *mo = playeringame[i] ? player.mo : nullptr;
			grid.slots.push_back(
				{playeringame[i] != 0, player.spectator != 0, player.jointime, mo ? mo->x : 0, mo ? mo->y : 0});
		}
		grid.consistency = Consistancy();
		return grid;
	}
};

TEST_F(JoinInProgress, AJoinerGetsTheRunningLevelAndStartsTheNextFromTheServersPlayers)
{
	RunTics(20);
	const std::vector<uint8_t> sent = SV_MakeSaveGame(false); // the first player's machine joins
	const grid_t ongoing = PlayOn();
	ASSERT_TRUE(ongoing.slots[1].ingame && ongoing.slots[2].ingame) << Describe(ongoing);
	EXPECT_FALSE(ongoing.slots[1].spectator) << Describe(ongoing);
	EXPECT_TRUE(ongoing.slots[2].spectator) << "the second joined a level the first had played in\n"
											<< Describe(ongoing);

	// The joining machine: a fresh start that takes the gametype from the
	// server's configuration, then reads the game state it was sent.
	const int16_t type = gametype;
	Restart();
	G_SetGametype(type);
	std::vector<uint8_t> body;
	ASSERT_TRUE(CL_UnpackSaveGame(sent.data(), sent.size(), body));
	savebuffer_t save;
	ASSERT_TRUE(P_SaveBufferFromExisting(&save, body.data(), body.size()));
	bool loaded = false;
	log = yrvo::test::Captured([&] { loaded = P_LoadNetGame(&save, false); });
	ASSERT_TRUE(loaded) << log;
	EXPECT_EQ(gamestate, GS_LEVEL) << "the level in progress came with the state";
	const grid_t joiner = PlayOn();
	EXPECT_TRUE(joiner == ongoing) << "the server's:\n" << Describe(ongoing) << "the joiner's:\n" << Describe(joiner);
}

} // namespace
} // namespace unity_net_join_level_test
