// Bosses picking players, attracted objects homing in, mace chains turning,
// rings of objects converging, and the kinds of zuda items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calltrace.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_target.h"
#include "playsim_fixture.h"
#include "support/sound_device.h"
#include "support/scoped_value.h"
#include "support/engine_states.h"
#include "support/sim_units.h"

namespace unity_playsim_target_test
{

namespace
{

// A state the fixture makes with -1 tics and itself as the next state, so objects in it stay put
// and nothing but the call under test changes them.
constexpr int32_t S_HOLD = S_FIRSTFREESLOT + 230;
constexpr mobjtype_t BODY = MT_FIRSTFREESLOT + 30, LINK = MT_FIRSTFREESLOT + 31;
constexpr int32_t kSpinSound = 77;

class Targeting : public PlaysimTest
{
protected:
	void SetUp() override
	{
		// The base setup comes first: the state and the two object rows below are written into the
		// tables it prepares.
		PlaysimTest::SetUp();
		MakeState(S_HOLD, -1, S_HOLD);
		// Both kinds get the same box, 16 units wide and 16 high. Half that height, 8, comes back
		// in the attraction and mace checks.
		for (mobjtype_t type : {BODY, LINK})
		{
			mobjinfo_t &row = Info(type);
			row.spawnstate = S_HOLD;
			row.spawnhealth = 1;
			row.radius = 8 * U;
			row.height = 16 * U;
		}
	}
	// Player n in the game with a live object at (x, y) in whole units.
	mobj_t *AddPlayer(int32_t n, int x, int y, bool spectator = false)
	{
		// The slot joins before its fields are written, so the spectator flag and the object are
		// set on a player already in the game.
		yrvo::test::JoinPlayer(n);
		players[n].spectator = spectator;
		mobj_t *mo = P_SpawnMobj(x * U, y * U, 0, BODY);
		// The link runs both ways. The object's side is a plain pointer, while the player's side
		// goes through P_SetTarget2, which keeps the object's reference count right.
		mo->player = &players[n];
		P_SetTarget2(&players[n].mo, mo);
		return mo;
	}
	// The length of the whole sound record, not of one step; callers take the difference of two
	// readings.
	static std::size_t Sounds() { return yrvo::test::SoundStartRecord().size(); }
};

// Without closest a call looks at two in-game players at most, spectators
// included, and the next call goes on where it stopped.
TEST_F(Targeting, ABossExaminesTwoPlayersPerCall)
{
	LoadRow(3);
	mobj_t *boss = P_SpawnMobj(64 * U, 64 * U, 0, BODY);
	AddPlayer(0, 100, 40, true);
	AddPlayer(1, 120, 40, true);
	mobj_t *third = AddPlayer(2, 200, 64);
	AddPlayer(3, 300, 64);
	// The first call starts at slot 0, spends its two looks on the spectators in 0 and 1 and
	// leaves lastlook at 2. The second starts at 2, takes that player at once and leaves lastlook
	// where it is.
	boss->lastlook = 0;
	EXPECT_FALSE(P_BossTargetPlayer(boss, false));
	EXPECT_EQ(boss->lastlook, 2) << "stopped before the third player";
	EXPECT_EQ(boss->target, nullptr);
	EXPECT_TRUE(P_BossTargetPlayer(boss, false));
	EXPECT_EQ(boss->target, third);
	EXPECT_EQ(boss->lastlook, 2);
	// Drops the counted reference while both objects still exist, before the fixture takes the
	// world down.
	P_SetTarget2(&boss->target, static_cast<mobj_t *>(nullptr));
}

TEST_F(Targeting, ABossLookingForTheClosestTakesTheNearestVisiblePlayer)
{
	LoadGrid(2, 1);
	// The boss stands in the middle of the first room. The later candidates are 46 and 26 units
	// away, and the farther one is added first, so a search that took the first visible player
	// would fail.
	mobj_t *boss = P_SpawnMobj(64 * U, 64 * U, 0, BODY);
	// An old target makes a failed search visible: the call must return false and also leave this
	// pointer alone.
	mobj_t *old = P_SpawnMobj(40 * U, 40 * U, 0, BODY);
	P_SetTarget2(&boss->target, old);
	boss->lastlook = 0;
	AddPlayer(0, 224, 64); // the other room: out of sight
	EXPECT_FALSE(P_BossTargetPlayer(boss, true));
	EXPECT_EQ(boss->target, old) << "nobody seen: the old target stays";
	mobj_t *far = AddPlayer(1, 110, 64);
	mobj_t *near = AddPlayer(2, 90, 64);
	EXPECT_TRUE(P_BossTargetPlayer(boss, true));
	EXPECT_EQ(boss->target, near);
	(void)far;
	P_SetTarget2(&boss->target, static_cast<mobj_t *>(nullptr));
}

TEST_F(Targeting, SupermanLookSkipsRespawningPlayers)
{
	LoadRow(1);
	mobj_t *seeker = P_SpawnMobj(64 * U, 64 * U, 0, BODY);
	// Three calls for three situations: no players at all, one player who is respawning, then a
	// second player who is not.
	EXPECT_FALSE(P_SupermanLook4Players(seeker));
	AddPlayer(0, 30, 30);
	players[0].respawn.state = 1;
	EXPECT_FALSE(P_SupermanLook4Players(seeker));
	mobj_t *only = AddPlayer(1, 90, 90);
	EXPECT_TRUE(P_SupermanLook4Players(seeker));
	EXPECT_EQ(seeker->target, only);
	P_SetTarget2(&seeker->target, static_cast<mobj_t *>(nullptr));
}

// An attracted object flies at its speed toward the middle of its player;
// when that would take it past the player it lands exactly there, stopped.
TEST_F(Targeting, AttractedObjectsLandExactlyOnTheirPlayer)
{
	LoadRow(3);
	// The row's speed is what one pull covers. From x 195 a step of 20 toward 200 would end at
	// 215, while from x 100 it still falls 80 short.
	Info(LINK).speed = 20 * U;
	mobj_t *player = AddPlayer(0, 200, 64);
	struct Case
	{
		const char *name;
		int x;
		bool lands;
	};
	// Passing 5 units short of it ends 15 beyond: farther than it was.
	const Case cases[] = {{"far: homes in", 100, false}, {"passing it: lands", 195, true}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// The ring's z of 8 is the middle of the player's 16-unit body and its y equals the
		// player's, so the pull is purely along x and the other two momenta must be zero.
		mobj_t *ring = P_SpawnMobj(c.x * U, 64 * U, 8 * U, LINK);
		P_SetTarget2(&ring->tracer, player);
		P_Attract(ring, player, false);
		if (c.lands)
		{
			EXPECT_EQ(ring->x, player->x);
			EXPECT_EQ(ring->y, player->y);
			EXPECT_EQ(ring->z, player->z + player->height / 2);
			// Or-ing the three momenta gives zero exactly when each of them is zero.
			EXPECT_EQ(ring->momx | ring->momy | ring->momz, 0);
		}
		else
		{
			EXPECT_EQ(ring->x, c.x * U) << "only its momentum changes";
			// Leaves an eighth of a unit for rounding in the fixed-point direction and distance.
			EXPECT_NEAR(ring->momx, 20 * U, U / 8);
			EXPECT_EQ(ring->momy, 0);
			EXPECT_EQ(ring->momz, 0);
		}
		// The tracer is a counted reference to the player, so it is cleared before the ring goes.
		P_SetTarget2(&ring->tracer, static_cast<mobj_t *>(nullptr));
		P_RemoveMobj(ring);
	}
}

TEST_F(Targeting, NothingAttractsWithoutATracerOrToALifelessObject)
{
	LoadRow(2);
	mobj_t *player = AddPlayer(0, 200, 64);
	mobj_t *ring = P_SpawnMobj(100 * U, 64 * U, 0, LINK);
	// The player is passed in, yet with no tracer on the ring the call must do nothing. The tracer
	// is then set, so that the second call stops at the player's health alone.
	P_Attract(ring, player, true);
	EXPECT_EQ(ring->momx, 0) << "no tracer";
	P_SetTarget2(&ring->tracer, player);
	player->health = 0;
	P_Attract(ring, player, true);
	EXPECT_EQ(ring->momx, 0) << "dead";
	P_SetTarget2(&ring->tracer, static_cast<mobj_t *>(nullptr));
}

// Builds the smallest mace, a centre and one member, and turns it by calling P_MaceRotate
// directly, without running tics.
class Maces : public Targeting
{
protected:
	// A controller with one member two links out along its spoke.
	void Build(bool swinging)
	{
		yrvo::test::ListenAt(192 * U, 64 * U, 64 * U); // the members' sounds are heard
		LoadRow(3);
		// On a member the speed serves as the length of one link: with movecount 2 it sits 2 * 10
		// = 20 units from the centre.
		Info(LINK).speed = 10 * U;
		Info(LINK).activesound = kSpinSound;
		center_ = P_SpawnMobj(192 * U, 64 * U, 64 * U, BODY);
		center_->movefactor = center_->threshold = 0; // no pinch, a level plane
		if (swinging)
		{
			// This flag makes the chain swing to and fro instead of turning round, with lastlook
			// giving the swing its size.
			center_->flags2 |= MF2_STRONGBOX;
			center_->lastlook = 45;
		}
		member_ = P_SpawnMobj(192 * U, 64 * U, 64 * U, LINK);
		member_->flags |= MF_NOGRAVITY;
		member_->flags2 |= MF2_BOSSNOTRAP;
		member_->movecount = 2;
		member_->movefactor = member_->friction = member_->threshold = 0;
		// The centre's hnext is the head of the chain that P_MaceRotate walks.
		P_SetTarget2(&center_->hnext, member_);
	}
	// Clears the chain links before the base fixture ends the world. The member's own link matters
	// too, since one test points it back at itself. The null checks cover a test that stopped
	// before Build made the objects.
	void TearDown() override
	{
		if (member_)
			P_SetTarget2(&member_->hnext, static_cast<mobj_t *>(nullptr));
		if (center_)
			P_SetTarget2(&center_->hnext, static_cast<mobj_t *>(nullptr));
		Targeting::TearDown();
	}
	// Sounds over one whole turn of the rotation in steps of 1/32 turn.
	std::size_t SoundsOverOneTurn()
	{
		const std::size_t before = Sounds();
		// Each step passes the new angle and the one before it. The last rot equals FINEANGLES,
		// which the mask wraps to 0, so the turn ends where it began.
		for (int32_t rot = 256; rot <= FINEANGLES; rot += 256)
			P_MaceRotate(center_, rot & FINEMASK, (rot - 256) & FINEMASK);
		return Sounds() - before;
	}
	mobj_t *center_ = nullptr, *member_ = nullptr;
};

TEST_F(Maces, ARotatingMemberSoundsOncePerHalfTurn)
{
	Build(false);
	EXPECT_EQ(SoundsOverOneTurn(), 2u);
	// A quarter turn raises it straight above the centre: two links of 10.
	P_MaceRotate(center_, FINEANGLES / 4, 0);
	EXPECT_NEAR(member_->x, center_->x, U / 64);
	EXPECT_NEAR(member_->z, center_->z + 20 * U - member_->height / 2, U / 64);
	P_MaceRotate(center_, 0, 0);
	EXPECT_NEAR(member_->x, center_->x + 20 * U, U / 64);
	EXPECT_NEAR(member_->z, center_->z - member_->height / 2, U / 64);
}

TEST_F(Maces, ASwingingMemberSoundsOncePerChangeOfDirection)
{
	Build(true);
	EXPECT_EQ(SoundsOverOneTurn(), 2u);
}

TEST_F(Maces, ACircularChainIsWalkedOnce)
{
	Build(false);
	// The chain now has no null end, so a walk that waited for one would never return. The
	// position check shows that the member was still placed.
	P_SetTarget2(&member_->hnext, member_);
	P_MaceRotate(center_, 0, 0);
	EXPECT_NEAR(member_->x, center_->x + 20 * U, U / 64);
}

TEST_F(Targeting, ParaloopObjectsLiveByTheirDistance)
{
	LoadRow(3);
	struct Case
	{
		int radius;
		int32_t fuse, tics;
	};
	// Radius in units, then the fuse and tics expected of an object that starts that far out.
	const Case cases[] = {{4, 2, 1}, {20, 5, 1}, {100, 21, 14}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.radius);
		// Counted afresh for each case, so the objects from this index on are the four just
		// spawned, and live.back() is one of them.
		const std::size_t before = LiveObjects().size();
		P_SpawnParaloop(192 * U, 64 * U, 64 * U, c.radius * U, 4, LINK, 0, 0, false);
		const std::vector<mobj_t *> live = LiveObjects();
		ASSERT_EQ(live.size(), before + 4);
		const mobj_t *mo = live.back();
		EXPECT_EQ(mo->fuse, c.fuse);
		EXPECT_EQ(mo->tics, c.tics);
		EXPECT_TRUE(mo->flags & MF_NOCLIPTHING);
		for (std::size_t i = before; i < live.size(); i++)
			P_RemoveMobj(live[i]);
	}
	// A loop of zero objects: the call has to return without dividing the circle by the count.
	P_SpawnParaloop(0, 0, 0, 10 * U, 0, LINK, 0, 0, false);
}

TEST_F(Targeting, TheClosestAxisCountsItsRadius)
{
	LoadRow(3);
	EXPECT_EQ(P_GetClosestAxis(P_SpawnMobj(64 * U, 64 * U, 0, BODY)), nullptr);
	// Distances to the circles, not the centres, decide. The small axis is 36 away with radius 8,
	// which leaves 28; the wide one is 236 away with radius 250, which leaves 14. By centres alone
	// the small one would win.
	mobj_t *small = P_SpawnMobj(100 * U, 64 * U, 0, MT_AXIS);
	mobj_t *wide = P_SpawnMobj(300 * U, 64 * U, 0, MT_AXIS);
	small->radius = 8 * U;
	wide->radius = 250 * U;
	const mobj_t *probe = P_SpawnMobj(64 * U, 64 * U, 0, BODY);
	EXPECT_EQ(P_GetClosestAxis(probe), wide) << "its circle passes nearer";
}

TEST_F(Targeting, MissilesAndCourseItemsCountAsItems)
{
	LoadRow(1);
	struct Case
	{
		mobjtype_t type;
		uint32_t flags;
		bool item;
	};
	// The missile flag is enough for an otherwise plain kind, and an item kind is enough without
	// flags, but a shield is not an item in this sense.
	const Case cases[] = {
		{BODY, 0, false},
		{BODY, MF_MISSILE, true},
		{MT_BANANA, 0, true},
		{MT_SPB, 0, true},
		{MT_BANANA_SHIELD, 0, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.type);
		// A zeroed record on the stack, not spawned into a level; the test fills in just the type
		// and flags.
		mobj_t mo{};
		mo.type = c.type;
		mo.flags = c.flags;
		EXPECT_EQ(K_IsMissileOrZudaItem(&mo), c.item);
	}
	// Field items are a different set: MT_SPB passes the check above and fails this one.
	EXPECT_TRUE(P_IsZudaFieldItem(MT_DUELBOMB));
	EXPECT_FALSE(P_IsZudaFieldItem(MT_SPB));
}

} // namespace

} // namespace unity_playsim_target_test
