// A scripted race with an SPB on a looping fixture track: a row of 60 rooms
// with a closed loop of waypoints down its middle (the last one links back to
// the finish line at the first) and a shortcut that forks off at the fifth.
// Three karts drive east; the last one throws an SPB from the item button. As
// the race runs, the bomb flies straight off its launch, seeks along the route
// (never into the shortcut), leaves manta rings whose life follows the map's
// laps (3, 4 and 7 laps, and a section race) and that boost the kart in the
// middle, locks on to the leader and explodes on it. In another race a Ridu
// is held, thrown, and homes on the kart ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "kart/k_zuda.h"
#include "kart/k_zuda_position.h"
#include "objects/k_objects.h"
#include "playsim/p_tick.h"
#include "objects/track_race_fixture.h"
#include "race/k_waypoint.h"
#include "race/waypoint_fixture.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "resources/p_mapheader.h"

namespace unity_objects_k_obj_track_race_test
{

using yrvo::test::Scoped;
using yrvo::test::WaypointThing;

struct LapCase
{
	uint8_t laps;
	bool section;
	int32_t fuse; // a manta ring's life
};

using yrvo::test::kLoop;
using yrvo::test::kShortcut;
using yrvo::test::TrackRace;

class SPBTrackRace : public TrackRace, public testing::WithParamInterface<LapCase>
{
};

TEST_P(SPBTrackRace, TheLastKartsSPBSeeksLeavesRingsLocksOnAndExplodesOnTheLeader)
{
	const LapCase &c = GetParam();
	const Scoped<int16_t> map(gamemap, 1);
	const Scoped laps(numlaps, c.laps);
	mapheaderinfo[0]->levelflags = c.section ? LF_SECTIONRACE : 0;
	player_t *last = AddPlayer(0, 100, 80), *middle = AddPlayer(1, 700, 48), *leader = AddPlayer(2, 4600, 64);
	karts = {last, middle, leader};
	leveltime = starttime + 1; // the race is on
	last->itemtype = KITEM_SPB;
	last->itemamount = 1;

	mobj_t *spb = nullptr;
	bool launched = false, seeking = false, locked = false, shortcut = false, boosted = false, onleader = false;
	int rings = 0, exploded = -1;
	std::set<mobj_t *> seen;
	const auto drive = [&](player_t *kart, int tic) {
		return Command(BT_ACCELERATE | (kart == last && tic == 2 ? BT_ATTACK : 0), 0);
	};
	Race(300, drive, [&](int tic) {
		boosted = boosted || middle->gateboost > 0;
		if (exploded >= 0)
			return false;
		if (!spb)
		{
			const std::vector<mobj_t *> spbs = OfType(MT_SPB);
			spb = spbs.empty() ? nullptr : spbs.front();
			launched = spb && spb->threshold > 0 && spb->target == last->mo;
			return false;
		}
		if (P_MobjWasRemoved(spb))
		{
			exploded = tic;
			for (const mobj_t *blast : OfType(MT_SPBEXPLOSION))
				onleader = onleader || FixedHypot(blast->x - leader->mo->x, blast->y - leader->mo->y) < 128 * FRACUNIT;
			return false;
		}
		seeking = seeking || (spb->extravalue1 == 0 && spb->threshold == 0);
		locked = locked || (spb->extravalue1 == 1 && spb->tracer == leader->mo);
		if (spb->cusval >= 0)
			shortcut = shortcut || K_GetWaypointID(K_GetWaypointFromIndex(spb->cusval)) == kShortcut;
		for (mobj_t *ring : OfType(MT_MANTARING))
			if (seen.insert(ring).second)
			{
				rings++;
				EXPECT_EQ(ring->fuse, c.fuse - 1) << "counted down once since it was left";
				EXPECT_EQ(ring->target, last->mo) << "the thrower's ring";
			}
		return false;
	});
	EXPECT_EQ(last->itemamount, 0) << "the item button threw it";
	EXPECT_TRUE(launched) << "it flew straight off its launch";
	EXPECT_TRUE(seeking) << "it sought along the waypoints";
	EXPECT_FALSE(shortcut) << "the SPB keeps to the route";
	EXPECT_GT(rings, 0) << "it left manta rings on the way";
	EXPECT_TRUE(locked) << "it locked on to the leader";
	EXPECT_GE(exploded, 0) << "it exploded";
	EXPECT_TRUE(onleader) << "it exploded on the leader";
	EXPECT_TRUE(boosted) << "the kart behind the leader took a ring's boost";
}

// A Ridu on the track: the kart at the back, under way, takes one out (it orbits the kart) and throws it forward; it
// homes on the kart ahead of it down the route.
TEST_F(TrackRace, ARiduHeldThenThrownHomesOnTheKartAhead)
{
	player_t *ahead = AddPlayer(0, 1500, 64), *back = AddPlayer(1, 300, 64);
	karts = {ahead, back};
	leveltime = starttime + 1;
	back->itemtype = KITEM_RIDU;
	back->itemamount = 1;
	bool held = false, thrown = false, homed = false;
	Race(
		200,
		[&](player_t *kart, int tic) {
			// The back kart drives on; the other stands.
			const bool press = kart == back && ((tic >= 2 && tic < 4) || (tic >= 20 && tic < 22));
			return Command((press ? BT_ATTACK : 0) | (kart == back ? BT_ACCELERATE : 0), 0);
		},
		[&](int) {
			held = held || (!OfType(MT_RIDU_SHIELD).empty() && OfType(MT_RIDU).empty());
			for (mobj_t *ridu : OfType(MT_RIDU))
			{
				thrown = true;
				homed = homed || ridu->tracer == ahead->mo;
			}
			return homed;
		});
	EXPECT_TRUE(held) << "the first press took the Ridu out";
	EXPECT_TRUE(thrown) << "the second press threw it";
	EXPECT_EQ(back->itemamount, 0);
	EXPECT_TRUE(homed) << "it homed on the kart ahead";
}

INSTANTIATE_TEST_SUITE_P(Laps, SPBTrackRace,
	testing::Values(LapCase{3, false, 1050}, LapCase{4, false, 770}, LapCase{7, false, 525}, LapCase{3, true, 2100}),
	[](const testing::TestParamInfo<LapCase> &info) {
		return info.param.section ? std::string("SectionRace") : std::to_string(info.param.laps) + "Laps";
	});

} // namespace unity_objects_k_obj_track_race_test
