// Checkpoint gates and talk points placed by their map thing numbers in a tutorial corridor given as a level archive,
// run by the level's ticker. A kart put through the first of two gates (a lone post between them) opens it; a replay's
// rewind point saved while the posts spin open and restored later gives back the same list (one post of each gate and
// the lone post, in their order), the same partners, orbs and arms in the same phase of the opening, and the kart's
// checkpoint; the level plays on the same from there, and the kart still comes back at the gate's midpoint. A talk
// point round the kart's start fires in the first tic and fades away with its orbs; a hidden one stays unseen with
// none, a disabled one stays as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/level_builder.h"
#include "fixtures/node_writer.h"
#include "game/g_game.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "info/info_gametypes.h"
#include "kart/k_zuda.h"
#include "math/m_vector.h"
#include "net/d_clisrv.h"
#include "net/netcmd_test_util.h"
#include "objects/k_objects.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "render/r_things.h"
#include "support/engine_states.h"

namespace unity_objects_k_obj_markers_level_test
{

constexpr int kPost = 2030, kTalkPoint = 4096;

class CourseMarkers : public TestWorld
{
protected:
	void SetUp() override
	{
		RegisterClientCommandsOnce();
		yrvo::test::UseRenderMode(render_none);
		StartWith(Corridor());
		G_SetGametype(static_cast<int16_t>(G_GetGametypeByName("Tutorial")));
		gamemap = 1;
		yrvo::test::JoinPlayer(0);
		log = yrvo::test::Captured([] { ASSERT_TRUE(P_LoadLevel(false, false)); });
		G_SetGamestate(GS_LEVEL);
		if (!players[0].mo)
			P_SpawnPlayer(0);
		mapthing_t start{};
		start.x = 64;
		start.y = 64;
		P_MovePlayerToSpawn(0, &start);
		players[0].followerskin = -1; // no follower loaded
		players[0].kartspeed = players[0].kartweight = 5;
	}

	// Six rooms of 128 units along x with ceilings at 256: gate 1 across room 2 at x 320 and gate 2 across room 4 at
	// x 576 (posts at y 20 and 108, facing north), the lone post of ID 3 in room 3; talk points of radius 160 round
	// the start (one shot), in room 5 (hidden) and in room 1 (disabled).
	static yrvo::fixtures::LevelPk3 Corridor()
	{
		yrvo::fixtures::LevelPk3 level;
		level.headerkeys = "TYPEOFLEVEL = Tutorial\n";
		const yrvo::fixtures::RoomRow row = yrvo::fixtures::MakeRoomRow(6);
		level.text = row.map.text;
		level.nodes = row.map.nodes;
		for (int room = 0; room < 6; room++)
			level.text.Set("sector", room, "heightceiling", "256");
		const auto thing = [&](int type, int x, int y, int angle, int arg0, int arg2 = 0, int arg3 = 0) {
			level.text.Block("thing",
				{{"type", std::to_string(type)}, {"x", std::to_string(x)}, {"y", std::to_string(y)},
					{"angle", std::to_string(angle)}, {"arg0", std::to_string(arg0)}, {"arg2", std::to_string(arg2)},
					{"arg3", std::to_string(arg3)}});
		};
		thing(1, 64, 64, 0, 0);
		thing(kPost, 320, 20, 90, 1);
		thing(kPost, 320, 108, 90, 1);
		thing(kPost, 448, 20, 90, 3);
		thing(kPost, 576, 20, 90, 2);
		thing(kPost, 576, 108, 90, 2);
		thing(kTalkPoint, 64, 64, 0, 160);
		thing(kTalkPoint, 704, 64, 0, 160, 0, 1);
		thing(kTalkPoint, 192, 64, 0, 160, 1);
		return level;
	}

	// The kart moved across gate 1 at its top speed, as a move of its own would take it.
	static void CrossFirstGate()
	{
		player_t *player = &players[0];
		player->speed = K_GetZudaSpeed(player, false, false);
		P_MapStart();
		P_SetOrigin(player->mo, 300 * FRACUNIT, 64 * FRACUNIT, player->mo->z);
		P_TryMove(player->mo, 340 * FRACUNIT, 64 * FRACUNIT, true, nullptr);
		P_MapEnd();
	}

	static std::string Post(const mobj_t *post)
	{
		if (!post)
			return "none";
		std::string text = std::to_string(post->args[0]) + "@" + std::to_string(post->x >> FRACBITS) + "," +
			std::to_string(post->y >> FRACBITS) + " dir " + std::to_string(post->movedir) + " speed " +
			std::to_string(post->movecount) + " angle " + std::to_string(post->angle);
		text += post->tracer
			? " orb " + std::to_string(post->tracer->state - states) + " at " + std::to_string(post->tracer->z)
			: " no orb";
		text += post->hnext ? " arm " + std::to_string(post->hnext->rollangle) : " no arm";
		return text;
	}

	// The list in its order, each post with its partner, and the kart's checkpoint.
	static std::string Gates()
	{
		std::string text;
		for (const mobj_t *post = svg_checkpoints; post; post = post->hprev)
			text += Post(post) + " / partner " + Post(post->target) + "\n";
		return text + "kart's checkpoint " + std::to_string(players[0].checkpointid);
	}

	static std::vector<mobj_t *> OfType(mobjtype_t type)
	{
		std::vector<mobj_t *> found;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			if (!P_MobjWasRemoved(mo) && mo->type == type)
				found.push_back(mo);
		}
		return found;
	}
	static mobj_t *TalkPointAt(int x)
	{
		for (mobj_t *point : OfType(MT_SCRIPT_THING))
			if (point->x == x * FRACUNIT)
				return point;
		return nullptr;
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

TEST_F(CourseMarkers, ARewindPointGivesBackTheListAndItsOpening)
{
	ASSERT_NE(Obj_FindCheckpoint(1), nullptr) << log;
	EXPECT_EQ(Obj_FindCheckpoint(3)->target, nullptr) << "the lone post has no partner";
	CrossFirstGate();
	ASSERT_EQ(players[0].checkpointid, 1u);
	RunTics(5); // the posts spinning open

	CL_ClearRewinds();
	ASSERT_NE(CL_SaveRewindPoint(0), nullptr);
	const uint32_t saved = leveltime;
	const std::string kept = Gates();
	ASSERT_NE(kept.find("speed 0"), std::string::npos) << "the second gate is at rest\n" << kept;
	RunTics(60);
	const std::string onward = Gates();
	ASSERT_NE(onward, kept) << "the opening went on";

	std::string told = yrvo::test::Captured([&] { ASSERT_NE(CL_RewindToTime(saved), nullptr); });
	ASSERT_EQ(leveltime, saved) << told;
	EXPECT_EQ(Gates(), kept);
	RunTics(60);
	EXPECT_EQ(Gates(), onward);

	mobj_t *gate = Obj_FindCheckpoint(1);
	ASSERT_NE(gate, nullptr);
	vector3_t where{};
	ASSERT_TRUE(Obj_GetCheckpointRespawnPosition(gate, &where)) << "its partner, orb and arm came back with it";
	EXPECT_EQ(where.x, 320 * FRACUNIT);
	EXPECT_EQ(where.y, 64 * FRACUNIT);
	EXPECT_EQ(Obj_GetCheckpointRespawnAngle(gate), ANGLE_90);
}

TEST_F(CourseMarkers, TalkPointsFireFadeOrStayAsTheLevelRuns)
{
	mobj_t *start = TalkPointAt(64), *hidden = TalkPointAt(704), *disabled = TalkPointAt(192);
	ASSERT_TRUE(start && hidden && disabled) << log;
	EXPECT_TRUE(hidden->renderflags & RF_DONTDRAW);
	const std::size_t orbs = OfType(MT_SCRIPT_THING_ORB).size();
	EXPECT_EQ(orbs, 2 * 11u) << "the visible points' rings";
	const binangle_t still = disabled->angle;
	RunTics(1);
	EXPECT_EQ(start->extravalue1, 12) << "the kart inside fired it";
	EXPECT_TRUE(start->renderflags & RF_FULLBRIGHT);
	RunTics(13);
	EXPECT_EQ(TalkPointAt(64), nullptr) << "faded away";
	EXPECT_EQ(OfType(MT_SCRIPT_THING_ORB).size(), 11u) << "its orbs went with it";
	EXPECT_EQ(TalkPointAt(704), hidden);
	EXPECT_EQ(disabled->angle, still);
}

} // namespace unity_objects_k_obj_markers_level_test
