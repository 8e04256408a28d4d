// The first track's rings as a kart meets them: driven through, each ring
// circles into the kart, the kart's ring count rises, and the ring leaves.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "playsim/p_mapthing.h"
#include "playsim/track_fixture.h"

namespace unity_objects_p_enemy_track_test
{

// Round the track anticlockwise from the south straight, along the north
// straight's ring row by the outer wall and down the west leg by the wall
// through the ring circle's lowest rings.
struct waypoint
{
	int x, y, reach;
};
constexpr waypoint kRoute[] = {{1664, 384, 160}, {1664, 1664, 160}, {1408, 1990, 64}, {1031, 1924, 48}, {48, 1500, 96},
	{48, 1100, 48}, {480, 384, 160}, {1088, 384, 160}};

int16_t TurnTo(const mobj_t *mo, const waypoint &to)
{
	const binangle_t angle = R_PointToAngle2(mo->x, mo->y, to.x * FRACUNIT, to.y * FRACUNIT);
	return static_cast<int16_t>(std::clamp(static_cast<int32_t>(angle - mo->angle) / (1 << 18), -800, 800));
}

bool Reached(const mobj_t *mo, const waypoint &to)
{
	return FixedHypot(to.x * FRACUNIT - mo->x, to.y * FRACUNIT - mo->y) < to.reach * FRACUNIT;
}

class TrackRings : public Track
{
};

TEST_F(TrackRings, ADrivenKartCollectsTheRingsItPasses)
{
	for (std::size_t i = 0; i < nummapthings; i++)
	{
		const int32_t type = P_GetMobjtype(mapthings[i].type);
		if (type == MT_RING || type == MT_WAYPOINT || (mapthings[i].type >= 600 && mapthings[i].type <= 611))
			P_SpawnMapThingOfAnyKind(&mapthings[i]);
	}
	std::set<mobj_t *> rings;
	for (mobj_t *mo : LiveObjects())
		if (mo->type == MT_RING)
			rings.insert(mo);
	ASSERT_FALSE(rings.empty()) << "the track has its ring patterns";
	player_t *kart = Start(0);
	std::size_t corner = 0;
	int32_t mostrings = 0, animated = 0;
	std::set<int32_t> steps;
	for (int tic = 0; tic < 1400; tic++)
	{
		if (Reached(kart->mo, kRoute[corner % std::size(kRoute)]))
			corner++;
		Steer(kart, BT_ACCELERATE, TurnTo(kart->mo, kRoute[corner % std::size(kRoute)]));
		RunTic({kart});
		for (mobj_t *mo : LiveObjects())
			if (rings.count(mo) && mo->extravalue1)
			{
				animated++;
				steps.insert(mo->extravalue1);
				EXPECT_EQ(mo->target, kart->mo);
			}
		mostrings = std::max<int32_t>(mostrings, kart->rings);
	}
	std::size_t left = 0;
	for (mobj_t *mo : LiveObjects())
		left += rings.count(mo);
	EXPECT_GT(mostrings, 0) << "the ring count rose";
	EXPECT_GT(animated, 0) << "collected rings circled in";
	EXPECT_EQ(steps.size(), 16u) << "through every step of the animation";
	EXPECT_LT(left, rings.size()) << "and left";
	EXPECT_EQ(static_cast<std::size_t>(kart->rings), rings.size() - left) << "one ring counted for each gone";
}

} // namespace unity_objects_p_enemy_track_test
