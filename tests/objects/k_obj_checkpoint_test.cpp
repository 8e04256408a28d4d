// Checkpoint gates across the second room of a row: linking (a pair, ID 0,
// mismatched angles, a lone post), the spins of an opening by the crossing's
// speed, one open gate at a time, and the respawn at the gate's midpoint
// facing the posts' map angle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/g_game.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "math/m_vector.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj_behave.h"
#include "state/g_state.h"
#include "support/test_world.h"
#include "world/p_setup.h"

namespace unity_objects_k_obj_checkpoint_test
{

using behave::Gone;

class Checkpoints : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		Hold(S_CHECKPOINT_ORB_DEAD);
		Hold(S_CHECKPOINT_ORB_LIVE);
		Hold(S_CHECKPOINT_ARM);
		Row(MT_CHECKPOINT_END, MF_NOGRAVITY);
		Row(MT_THOK, MF_NOBLOCKMAP | MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPTHING);
		Row(MT_SIGNSPARKLE, MF_NOBLOCKMAP | MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPTHING);
		Row(MT_GHOST, MF_NOBLOCKMAP | MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPTHING);
		leveltime = 100;
	}
	void TearDown() override
	{
		mapthings = nullptr;
		nummapthings = 0;
		BehaviourTest::TearDown();
	}
	// A post of a map thing at (x, y) facing angle degrees, linked as the map's set-up links it.
	mobj_t *Post(int x, int y, int32_t id, int16_t angle = 0)
	{
		things_.push_back(std::make_unique<mapthing_t>());
		mapthing_t &mt = *things_.back();
		mt.type = 2030;
		mt.x = static_cast<int16_t>(x);
		mt.y = static_cast<int16_t>(y);
		mt.angle = angle;
		mt.args[0] = id;
		mobj_t *post = P_SpawnMobj(x * U, y * U, 0, MT_CHECKPOINT_END);
		post->spawnpoint = &mt;
		post->args[0] = id;
		Obj_LinkCheckpoint(post);
		return post;
	}
	// A gate across the second room at x, from y 16 to y 112.
	std::pair<mobj_t *, mobj_t *> Gate(int x, int32_t id, int16_t angle = 0)
	{
		return {Post(x, 16, id, angle), Post(x, 112, id, angle)};
	}
	// Player 0's kart moved from x0 to x1 along y 64 at share times its top speed.
	static void Drive(player_t *player, int x0, int x1, fixed16_t share)
	{
		player->speed = FixedMul(K_GetZudaSpeed(player, false, false), share);
		InMap([&] {
			P_SetOrigin(player->mo, x0 * U, 64 * U, 0);
			P_TryMove(player->mo, x1 * U, 64 * U, true, nullptr);
		});
	}
	static void ThinkBoth(std::pair<mobj_t *, mobj_t *> gate)
	{
		InMap([&] {
			Obj_CheckpointThink(gate.first);
			Obj_CheckpointThink(gate.second);
		});
	}
	static bool Open(const mobj_t *post) { return post->movedir == 0xFFFF && post->movecount == 0; }
	static bool Closed(const mobj_t *post) { return post->movedir == 0 && post->movecount == 0; }

	std::vector<std::unique_ptr<mapthing_t>> things_;
};

// A pair of one ID become partners with an orb and an arm each; only the first is listed. ID 0 and mismatched angles
// are told once and leave their posts inert; a lone post is listed but gives no respawn place.
TEST_F(Checkpoints, PostsLinkIntoGatesOrStayInert)
{
	const auto [a, b] = Gate(200, 4);
	EXPECT_EQ(a->target, b);
	EXPECT_EQ(b->target, a);
	EXPECT_EQ(svg_checkpoints, a);
	EXPECT_EQ(a->hprev, nullptr);
	for (const mobj_t *post : {a, b})
	{
		ASSERT_NE(post->tracer, nullptr);
		ASSERT_NE(post->hnext, nullptr);
		EXPECT_EQ(StateOf(post->tracer), S_CHECKPOINT_ORB_DEAD);
		EXPECT_EQ(post->tracer->shadowscale, FRACUNIT / 2);
		EXPECT_EQ(StateOf(post->hnext), S_CHECKPOINT_ARM);
		EXPECT_EQ(post->scale, 3 * FRACUNIT / 2);
	}

	std::string told = yrvo::test::Captured([&] { Post(300, 16, 0); });
	EXPECT_NE(told.find("Checkpoint thing (index #-1, thing type 2030) has an invalid ID! ID must not be 0."),
		std::string::npos)
		<< told;
	mobj_t *crooked = nullptr;
	told = yrvo::test::Captured([&] {
		Post(400, 16, 7, 90);
		crooked = Post(400, 112, 7, 180);
	});
	EXPECT_NE(told.find("Checkpoints things with ID 7"), std::string::npos) << told;
	EXPECT_NE(told.find("do not have matching angles."), std::string::npos) << told;
	EXPECT_EQ(crooked->target, nullptr);
	EXPECT_EQ(crooked->tracer, nullptr);

	mobj_t *lone = Post(100, 16, 9);
	EXPECT_EQ(Obj_FindCheckpoint(9), lone);
	vector3_t where{};
	EXPECT_FALSE(Obj_GetCheckpointRespawnPosition(lone, &where));
	const fixed16_t orbz = lone->tracer->z;
	InMap([&] { Obj_CheckpointThink(lone); });
	EXPECT_EQ(lone->tracer->z, orbz) << "a lone post never thinks";
	EXPECT_EQ(Obj_FindCheckpoint(4), a);
	EXPECT_EQ(Obj_FindCheckpoint(5), nullptr);

	P_RemoveMobj(a);
	EXPECT_EQ(Obj_FindCheckpoint(4), nullptr) << "a removed post leaves the list";
	EXPECT_EQ(Obj_FindCheckpoint(9), lone);
}

// Driving through the gate opens both posts at the crossing's strength, sets the player's checkpoint and plays the
// gate's sound; the posts spin once at half top speed or less, four times at top speed and seven at one and a half.
TEST_F(Checkpoints, AnOpeningSpinsThePostsByTheCrossingSpeed)
{
	struct Case
	{
		fixed16_t share;
		int turns;
	};
	for (const Case c : {Case{FRACUNIT / 4, 1}, Case{FRACUNIT, 4}, Case{3 * FRACUNIT / 2, 7}})
	{
		SCOPED_TRACE(c.share);
		const auto gate = Gate(200, 3);
		player_t *player = AddPlayer(0, 150, 64);
		const int before = Played(sfx_v3u63);
		Drive(player, 150, 250, c.share);
		EXPECT_EQ(player->checkpointid, 3u);
		EXPECT_EQ(Played(sfx_v3u63), before + 1);
		const fixed16_t m = std::clamp<fixed16_t>(c.share, FRACUNIT / 2, 3 * FRACUNIT / 2);
		EXPECT_EQ(gate.first->movecount, FixedDiv(1872, m));
		EXPECT_EQ(gate.second->movefactor, m);

		int64_t turned = 0;
		binangle_t last = gate.first->angle;
		ThinkBoth(gate);
		last = gate.first->angle;
		for (int tic = 0; tic < 4000 && !Open(gate.first); tic++)
		{
			ThinkBoth(gate);
			turned += static_cast<int32_t>(gate.first->angle - last);
			last = gate.first->angle;
		}
		ASSERT_TRUE(Open(gate.first));
		EXPECT_TRUE(Open(gate.second));
		EXPECT_EQ(StateOf(gate.first->tracer), S_CHECKPOINT_ORB_LIVE);
		EXPECT_EQ(gate.first->tracer->shadowscale, 0);
		EXPECT_NEAR(std::abs(static_cast<double>(turned)) / 4294967296.0, c.turns, 0.05);
		ThinkBoth(gate);
		EXPECT_GT(gate.first->hnext->rollangle, ANGLE_270 + ANGLE_90 / 100 * 99) << "the arm stands up";
		EXPECT_GT(gate.first->tracer->z, P_GetMobjHead(gate.first) + 98 * gate.first->scale) << "its orb on top";

		P_RemoveMobj(gate.first);
		P_RemoveMobj(gate.second);
		P_RemoveMobj(player->mo);
	}
}

// A second gate closes the first as it opens; driving through an open gate again changes nothing.
TEST_F(Checkpoints, OneGateIsOpenAtATime)
{
	const auto first = Gate(160, 1);
	const auto second = Gate(224, 2);
	player_t *player = AddPlayer(0, 140, 64);
	Drive(player, 140, 180, FRACUNIT);
	for (int tic = 0; tic < 200; tic++)
		ThinkBoth(first);
	ASSERT_TRUE(Open(first.first));
	Drive(player, 180, 240, FRACUNIT);
	EXPECT_EQ(player->checkpointid, 2u);
	EXPECT_LT(first.first->movecount, 0) << "closing";
	for (int tic = 0; tic < 200; tic++)
	{
		ThinkBoth(first);
		ThinkBoth(second);
	}
	EXPECT_TRUE(Closed(first.first));
	EXPECT_EQ(StateOf(first.first->tracer), S_CHECKPOINT_ORB_DEAD);
	EXPECT_TRUE(Open(second.first));

	const int sounds = Played(sfx_v3u63);
	Drive(player, 180, 240, FRACUNIT);
	EXPECT_EQ(Played(sfx_v3u63), sounds);
	EXPECT_TRUE(Open(second.first));
	EXPECT_TRUE(Closed(first.first));
}

// The respawn place is each coordinate's a + (b - a) / 2, halved toward zero, facing the posts' map angle; a player
// placed at the start of a checkpoint gametype lands there and finds the gate open among its sparkles.
TEST_F(Checkpoints, PlayersComeBackAtTheGatesMidpoint)
{
	mobj_t *a = Post(200, 16, 5, 90);
	mobj_t *b = Post(200, 112, 5, 90);
	P_SetOrigin(a, 200 * U + 3, 16 * U - 3, 0);
	P_SetOrigin(b, 200 * U, 112 * U, 0);
	vector3_t where{};
	ASSERT_TRUE(Obj_GetCheckpointRespawnPosition(a, &where));
	EXPECT_EQ(where.x, 200 * U + 2);
	EXPECT_EQ(where.y, 16 * U - 3 + (96 * U + 3) / 2);
	EXPECT_EQ(Obj_GetCheckpointRespawnAngle(a), ANGLE_90);

	gametyperules |= GTR_CHECKPOINTS;
	player_t *player = AddPlayer(0, 60, 64);
	player->checkpointid = 5;
	const std::size_t sparkles = OfType(MT_SIGNSPARKLE).size();
	leveltime = 0; // the level's start
	G_MovePlayerToSpawnOrCheatcheck(0);
	ASSERT_FALSE(Gone(player->mo));
	EXPECT_EQ(player->mo->x, where.x);
	EXPECT_EQ(player->mo->y, where.y);
	EXPECT_EQ(player->respawn.pointfacing, ANGLE_90);
	EXPECT_EQ(OfType(MT_SIGNSPARKLE).size(), sparkles + 68);
	EXPECT_TRUE(Open(a));
	EXPECT_TRUE(Open(b));
}

} // namespace unity_objects_k_obj_checkpoint_test
