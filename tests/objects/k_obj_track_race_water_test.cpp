// Thrown items in scripted races on the looping fixture track. A fired item
// leaves at its type's speed; a Zederovo, a Ridu and a Derurize thrown from
// the item button by a kart running over a flooded stretch of the track run
// on the water and bounce from wall to wall until their last; and an SPB
// whose target, the leader a lap up, is behind it on the road holds its place
// (the way back is the shorter) until the leader comes in reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "kart/k_zuda.h"
#include "objects/k_objects.h"
#include "objects/track_race_fixture.h"
#include "race/k_waypoint.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

namespace unity_objects_k_obj_track_race_water_test
{

using yrvo::test::kLoop;
using yrvo::test::Scoped;
using yrvo::test::TrackRace;

constexpr int16_t kFullTurn = 800;

struct ItemCase
{
	const char *name;
	itemkind_t item;
	mobjtype_t type;
	bool takeout; // the first press takes it out, the second throws it
};

const ItemCase kProjectiles[] = {
	{"Zederovo", KITEM_ZEDEROVO, MT_ZEDEROVO, true},
	{"Ridu", KITEM_RIDU, MT_RIDU, true},
	{"Derurize", KITEM_DERURIZE, MT_DERURIZE, false},
};

// The item button: a fresh press on the tics given.
uint16_t Press(bool now)
{
	return now ? BT_ATTACK : 0;
}

// A kart standing on the grid fires its item; the item leaves at its type's speed, scaled by the game speed (and not
// at the kart's, which is nought).
TEST_F(TrackRace, AFiredItemLeavesAtItsTypesSpeed)
{
	struct row
	{
		ItemCase item;
		uint8_t gamespeed;
		fixed16_t speed;
	};
	const ItemCase spb{"SPB", KITEM_SPB, MT_SPB, false};
	const row rows[] = {
		{kProjectiles[0], 0, 52 * U},
		{kProjectiles[0], 1, 64 * U},
		{kProjectiles[0], 2, 76 * U},
		{kProjectiles[1], 1, 64 * U},
		{kProjectiles[2], 2, 76 * U},
		{spb, 1, 96 * U},
		{spb, 0, 78 * U},
	};
	player_t *kart = AddPlayer(0, 300, 64);
	karts = {kart};
	leveltime = starttime + 1;
	for (const row &r : rows)
	{
		SCOPED_TRACE(testing::Message() << r.item.name << " at game speed " << int{r.gamespeed});
		const Scoped<uint8_t> speed(gamespeed, r.gamespeed);
		kart->itemtype = r.item.item;
		kart->itemamount = 1;
		mobj_t *fired = nullptr;
		Race(
			8, [&](player_t *, int tic) { return Command(Press(tic == 1 || (r.item.takeout && tic == 4)), 0); },
			[&](int) {
				const std::vector<mobj_t *> found = OfType(r.item.type);
				fired = found.empty() ? nullptr : found.front();
				return fired != nullptr;
			});
		ASSERT_NE(fired, nullptr) << "the item button fired it";
		EXPECT_EQ(kart->speed, 0);
		EXPECT_EQ(fired->movefactor, r.speed) << "its launch speed";
		EXPECT_EQ(kart->itemamount, 0);
		P_RemoveMobj(fired);
	}
}

// Rooms 8 to 40 are flooded: their floor lies 64 units down, under water that reaches the road's height (a swimmable
// 3D floor of the last room, which is closed off to hold it).
class WaterTrackRace : public TrackRace
{
protected:
	static constexpr int kPoolFirst = 8, kPoolLast = 40, kControl = kLoop - 1;
	void SetUp() override
	{
		TrackRace::SetUp();
		sectors[kControl].floorheight = -64 * U;
		sectors[kControl].ceilingheight = 0;
		for (int room = kPoolFirst; room <= kPoolLast; room++)
		{
			sectors[room].floorheight = -64 * U;
			// The control room's own top wall, as a map's 3D floor names it.
			P_AddFakeFloor(&sectors[room], &sectors[kControl], &lines[1 + 2 * kControl], 255, 0,
				FOF_EXISTS | FOF_SWIMMABLE | FOF_RENDERALL, nullptr);
		}
	}
	static bool OverPool(const mobj_t *mo) { return mo->subsector->sector->floorheight < 0; }
	// Running on the water: over the pool, on its surface.
	static bool OnWater(const mobj_t *mo) { return OverPool(mo) && mo->z == 0 && mo->floorz == 0; }
};

// What a projectile did from its throw on.
struct Flight
{
	int tics = 0, overwater = 0, sank = 0;
	int walls = 0;       // health lost at walls
	bool died = false;   // killed at its last wall, with life left on its fuse
	bool bumped = false; // it left a bump where it hit
};

// A kart running over the water (it is invincible, so it may) turns a little off the road's line and throws each
// projectile from the item button: the projectile runs on the water, and a Zederovo or a Derurize bounces between the
// walls, one health a wall, until its sixth wall ends it; a Ridu ends at its first.
TEST_F(WaterTrackRace, EachProjectileThrownOnTheWaterRunsOnItAndBouncesToItsLastWall)
{
	for (const ItemCase &c : kProjectiles)
	{
		SCOPED_TRACE(c.name);
		for (mobj_t *mo : LiveObjects())
			if (mo->type != MT_WAYPOINT)
				P_RemoveMobj(mo);
		player_t *kart = AddPlayer(0, 100, 24);
		karts = {kart};
		leveltime = starttime + 1;
		kart->itemtype = c.item;
		kart->itemamount = 1;
		kart->invincibilitytimer = 1000;
		mobj_t *shot = nullptr;
		bool thrownonwater = false;
		int lastbumps = 0;
		Flight flight;
		const auto drive = [&](player_t *k, int tic) {
			const bool takeout = c.takeout && tic == 2;
			const binangle_t heading = k->mo->angle;
			const bool turned = heading >= ANG1 * 6 && heading < ANGLE_90;
			const bool throwing = !shot && OnWater(k->mo) && turned;
			const bool turning = !shot && OnWater(k->mo) && !turned;
			thrownonwater = thrownonwater || throwing;
			// The machine's predicted angle leads the turn; otherwise the kart keeps its heading.
			return Command(BT_ACCELERATE | Press(takeout || throwing), turning ? kFullTurn : 0,
				turning ? static_cast<uint16_t>((ANG1 * 8) >> 16) : Facing(k));
		};
		Race(400, drive, [&](int) {
			if (!shot)
			{
				const std::vector<mobj_t *> found = OfType(c.type);
				if (found.empty())
					return false;
				shot = found.front();
				lastbumps = static_cast<int>(OfType(MT_BUMP).size());
				EXPECT_TRUE(Obj_ZederovoCanRunOnWater(shot) || c.type == MT_RIDU) << "launched from the water";
			}
			if (P_MobjWasRemoved(shot) || shot->health <= 0)
			{
				flight.died = true;
				return true;
			}
			flight.tics++;
			flight.overwater += OnWater(shot);
			flight.sank += OverPool(shot) && shot->z < 0;
			flight.walls = mobjinfo[c.type].spawnhealth - shot->health;
			const int bumps = static_cast<int>(OfType(MT_BUMP).size());
			flight.bumped = flight.bumped || bumps > lastbumps;
			lastbumps = bumps;
			return false;
		});
		ASSERT_NE(shot, nullptr) << "thrown";
		EXPECT_TRUE(thrownonwater);
		EXPECT_TRUE(flight.died) << "it ended within the race";
		EXPECT_GT(flight.tics, 0);
		EXPECT_EQ(flight.overwater, flight.tics) << "it ran on the water all the way";
		EXPECT_EQ(flight.sank, 0) << "it never sank";
		if (c.type == MT_RIDU)
			EXPECT_EQ(flight.walls, 0) << "a Ridu ends at its first wall";
		else
		{
			EXPECT_EQ(flight.walls, 5) << "five bounces before the last wall";
			EXPECT_TRUE(flight.bumped);
		}
		EXPECT_LT(flight.tics, 280) << "before its fuse ran out";
		for (player_t *k : karts)
			P_RemoveMobj(k->mo);
	}
}

// A Zederovo thrown from the road just before the water is not a water runner: it sinks into the pool.
TEST_F(WaterTrackRace, AZederovoThrownFromTheRoadSinksInThePool)
{
	player_t *kart = AddPlayer(0, 700, 64);
	karts = {kart};
	leveltime = starttime + 1;
	kart->itemtype = KITEM_ZEDEROVO;
	kart->itemamount = 1;
	bool sank = false;
	mobj_t *shot = nullptr;
	Race(
		80, [&](player_t *, int tic) { return Command(Press(tic == 0 || tic == 3), 0); },
		[&](int) {
			if (!shot)
			{
				const std::vector<mobj_t *> found = OfType(MT_ZEDEROVO);
				shot = found.empty() ? nullptr : found.front();
				if (shot)
				{
					EXPECT_FALSE(Obj_ZederovoCanRunOnWater(shot));
				}
				return false;
			}
			if (P_MobjWasRemoved(shot))
				return true;
			sank = sank || (OverPool(shot) && shot->z < 0);
			return sank;
		});
	ASSERT_NE(shot, nullptr);
	EXPECT_TRUE(sank);
}

// The leader, a lap up, drives behind the SPB that the kart in second throws: the way back to the leader is shorter
// than the way on round the loop, so the SPB holds to its waypoint and leaves no manta rings until the leader comes in
// reach and it locks on.
TEST_F(TrackRace, AnSPBWhoseTargetIsBehindItHoldsItsPlaceUntilTheTargetComes)
{
	const Scoped<int16_t> map(gamemap, 1);
	const Scoped laps(numlaps, static_cast<uint8_t>(3));
	player_t *second = AddPlayer(0, 3000, 64), *leader = AddPlayer(1, 900, 64);
	karts = {second, leader};
	leveltime = starttime + 1;
	leader->laps = 2;
	second->laps = 1;
	second->itemtype = KITEM_SPB;
	second->itemamount = 1;
	mobj_t *spb = nullptr;
	std::set<int32_t> held;
	fixed16_t farthest = 0;
	int seektics = 0;
	bool locked = false, leaderfirst = true;
	Race(
		300,
		[&](player_t *kart, int tic) {
			// The leader drives on; the thrower stands.
			return Command(kart == leader ? static_cast<uint16_t>(BT_ACCELERATE) : Press(tic == 2), 0);
		},
		[&](int) {
			leaderfirst = leaderfirst && leader->position == 1 && second->position == 2;
			if (!spb)
			{
				const std::vector<mobj_t *> found = OfType(MT_SPB);
				spb = found.empty() ? nullptr : found.front();
				return false;
			}
			if (P_MobjWasRemoved(spb))
				return true;
			if (spb->extravalue1 == 1)
			{
				locked = spb->tracer == leader->mo;
				return true;
			}
			if (spb->threshold == 0 && spb->extravalue1 == 0)
			{
				seektics++;
				if (spb->cusval >= 0)
					held.insert(K_GetWaypointID(K_GetWaypointFromIndex(spb->cusval)));
				farthest = std::max(farthest, spb->x);
				EXPECT_TRUE(OfType(MT_MANTARING).empty()) << "no rings while it holds";
			}
			return false;
		});
	ASSERT_NE(spb, nullptr) << "thrown";
	EXPECT_TRUE(leaderfirst) << "the race's positions put the kart behind first";
	EXPECT_GT(seektics, 10) << "it sought for a while";
	EXPECT_LE(held.size(), 1u) << "it kept one waypoint: " << held.size();
	EXPECT_LT(farthest, 4500 * U) << "it never went on round the loop";
	EXPECT_TRUE(locked) << "it locked on to the leader when it came";
}

} // namespace unity_objects_k_obj_track_race_water_test
