// The versus boss's fight in a network save: a level archive holding the arena, a Versus round with one kart, saved in
// the middle of the fight and read back as a joining machine reads it, or kept as a replay's rewind point and
// restored, goes on as it would have, its arena link included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/level_builder.h"
#include "game/g_game.h"
#include "game/p_setup_level.h"
#include "info/info_gametypes.h"
#include "net/d_clisrv.h"
#include "net/netcmd_test_util.h"
#include "playsim/p_inter.h"
#include "support/engine_states.h"
#include "versus_fixture.h"

namespace unity_objects_versus_vs_blendeye_save_test
{

using Bytes = std::vector<uint8_t>;

class SavedFight : public TestWorld
{
protected:
	void SetUp() override
	{
		RegisterClientCommandsOnce();
		yrvo::test::UseRenderMode(render_none);
		yrvo::fixtures::LevelPk3 level;
		const yrvo::fixtures::RoomMap arena = VersusArenaMap();
		level.text = arena.text;
		level.nodes = arena.nodes;
		level.headerkeys = "TYPEOFLEVEL = Versus\n";
		StartWith(level);
		G_SetGametype(static_cast<int16_t>(G_GetGametypeByName("Versus")));
		gamemap = 1;
		yrvo::test::JoinPlayer(0);
		log = yrvo::test::Captured([] { ASSERT_TRUE(P_LoadLevel(false, false)); });
		G_SetGamestate(GS_LEVEL);
		mapthing_t start{};
		start.x = 400;
		if (!players[0].mo)
			P_SpawnPlayer(0);
		P_MovePlayerToSpawn(0, &start);
		players[0].followerskin = -1; // no follower loaded
		players[0].kartspeed = players[0].kartweight = 5;
	}
	static yrvo::fixtures::RoomMap VersusArenaMap()
	{
		struct Maker : VersusArena
		{
			using VersusArena::ArenaMap;
		};
		return Maker::ArenaMap();
	}
	static mobj_t *Boss()
	{
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			if (!P_MobjWasRemoved(mo) && mo->type == MT_BLENDEYE_MAIN)
				return mo;
		}
		return nullptr;
	}
	// The fight as a line of text: the boss's phase, timer, place and health, its arena and its blobs.
	static std::string Fight()
	{
		const mobj_t *boss = Boss();
		if (!boss)
			return "no boss";
		int blobs = 0;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			const mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			blobs += !P_MobjWasRemoved(mo) && mo->type == MT_BLENDEYE_BLUBBO;
		}
		const mobj_t *arena = boss->tracer ? boss->tracer->tracer : nullptr;
		return std::to_string(boss->movedir) + " " + std::to_string(boss->movecount) + " " + std::to_string(boss->x) +
			" " + std::to_string(boss->y) + " " + std::to_string(boss->z) + " " + std::to_string(boss->health) +
			" arena " + (arena ? std::to_string(arena->type) : "none") + " blobs " + std::to_string(blobs);
	}
	static void RunTics(int count)
	{
		for (int i = 0; i < count; i++)
		{
			players[0].cmd = ticcmd_t{};
			players[0].cmd.flags = TCF_ARRIVED;
			P_Ticker(true);
		}
	}
};

TEST_F(SavedFight, ASaveInTheFightReadBackGoesOnTheSame)
{
	ASSERT_NE(Boss(), nullptr) << log;
	RunTics(130); // into the fan, blobs spinning on its top
	ASSERT_EQ(Boss()->movedir, 3) << Fight();
	const Bytes saved = SaveNetGameBytes();
	ASSERT_FALSE(saved.empty());
	RunTics(150);
	const std::string onward = Fight();
	ASSERT_TRUE(LoadNetGameBytes(saved, log)) << log;
	RunTics(150);
	EXPECT_EQ(Fight(), onward);
	EXPECT_NE(onward.find("arena " + std::to_string(MT_BOSSARENACENTER)), std::string::npos) << onward;
}

TEST_F(SavedFight, ARewindPointInTheFightGoesOnTheSame)
{
	ASSERT_NE(Boss(), nullptr) << log;
	RunTics(130);
	CL_ClearRewinds();
	ASSERT_NE(CL_SaveRewindPoint(0), nullptr);
	const uint32_t saved = leveltime;
	const std::string kept = Fight();
	RunTics(150);
	const std::string onward = Fight();
	log = yrvo::test::Captured([&] { ASSERT_NE(CL_RewindToTime(saved), nullptr); });
	EXPECT_EQ(Fight(), kept) << log;
	RunTics(150);
	EXPECT_EQ(Fight(), onward);
	EXPECT_NE(kept.find("arena " + std::to_string(MT_BOSSARENACENTER)), std::string::npos) << kept;
}

} // namespace unity_objects_versus_vs_blendeye_save_test
