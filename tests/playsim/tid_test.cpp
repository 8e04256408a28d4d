// Thing IDs: the hash of 131 buckets, lookups and the player IDs.
#include <gtest/gtest.h>

#include <vector>

#include "playsim/d_player.h"
#include "playsim_fixture.h"
#include "support/engine_states.h"

namespace unity_playsim_tid_test
{

namespace
{

// Checks how objects are chained by thing ID. WithID spawns an object and links it, and All
// repeats P_FindMobjFromTID until it gives null, keeping the order of the answers. The tests
// compare those lists with the bucket heads in TID_Hash and the links in the objects, so both the
// search and the chain behind it are covered.
class ThingIDs : public PlaysimTest
{
protected:
	mobj_t *WithID(int16_t tid)
	{
		mobj_t *mo = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
		mo->tid = tid;
		P_AddThingTID(mo);
		return mo;
	}
	static std::vector<mobj_t *> All(int16_t tid, mobj_t *activator = nullptr)
	{
		std::vector<mobj_t *> found;
		// Passing the last match back in resumes the search behind it, while a null start begins
		// at the head.
		for (mobj_t *mo = P_FindMobjFromTID(tid, nullptr, activator); mo; mo = P_FindMobjFromTID(tid, mo, activator))
			found.push_back(mo);
		return found;
	}
};

TEST_F(ThingIDs, SharedBucketsKeepIDsApartAndTheNewestComesFirst)
{
	mobj_t *five = WithID(5);
	mobj_t *other = WithID(136); // 136 mod 131 = 5
	mobj_t *newer = WithID(5);
	EXPECT_EQ(TID_Hash[5], newer);
	EXPECT_EQ(All(5), (std::vector<mobj_t *>{newer, five}));
	EXPECT_EQ(All(136), (std::vector<mobj_t *>{other}));

	P_RemoveThingTID(newer); // from the head of the bucket
	EXPECT_EQ(newer->tid, 0);
	EXPECT_EQ(All(5), (std::vector<mobj_t *>{five}));
	P_SetThingTID(five, 136); // from the middle, then back at the head
	EXPECT_EQ(All(5), (std::vector<mobj_t *>{}));
	EXPECT_EQ(All(136), (std::vector<mobj_t *>{five, other}));
	// tidprev holds the address of the pointer that leads to the object, here the tidnext of five,
	// so unlinking can patch that pointer directly.
	EXPECT_EQ(other->tidprev, &five->tidnext);
}

TEST_F(ThingIDs, IDsBelowOneAreStoredAsZeroAndNeverLinked)
{
	for (int16_t tid : {0, -1, -300})
	{
		mobj_t *mo = WithID(tid);
		EXPECT_EQ(mo->tid, 0) << tid;
		EXPECT_EQ(mo->tidprev, nullptr) << tid;
	}
	for (mobj_t *bucket : TID_Hash)
		EXPECT_EQ(bucket, nullptr);
}

TEST_F(ThingIDs, ARemovedObjectKeepsNoID)
{
	mobj_t *mo = WithID(9);
	P_RemoveMobj(mo); // removal unlinks its ID
	EXPECT_EQ(mo->tid, 0);
	EXPECT_EQ(TID_Hash[9], nullptr);
	// An ID given after removal must be ignored, or the bucket would lead to a removed object.
	P_SetThingTID(mo, 9);
	EXPECT_EQ(mo->tid, 0);
	EXPECT_EQ(TID_Hash[9], nullptr);
}

TEST_F(ThingIDs, ZeroIsTheActivatorAndNegativeIDsArePlayers)
{
	mobj_t *activator = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	EXPECT_EQ(All(0, activator), (std::vector<mobj_t *>{activator}));

	mobj_t *kart = P_SpawnMobj(0, 0, 0, MT_FIRSTFREESLOT);
	yrvo::test::JoinPlayer(0);
	players[0].mo = kart;
	// ID -n stands for players[n - 1], so -1 finds slot 0.
	EXPECT_EQ(All(-1), (std::vector<mobj_t *>{kart}));
	EXPECT_TRUE(All(-2).empty()) << "player 2 is not in the game";
	EXPECT_TRUE(All(-17).empty());
	players[0].spectator = 1;
	EXPECT_TRUE(All(-1).empty()) << "a spectator has no ID";
}

} // namespace

} // namespace unity_playsim_tid_test
