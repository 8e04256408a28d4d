// Ceiling movers and crushers, tic by tic on rows of rooms.
#include <gtest/gtest.h>

#include <functional>

#include "movers_fixture.h"
#include "world/p_ceilng.h"
#include "world/p_floor.h"
#include "support/sim_units.h"

namespace unity_world_ceiling_movers_test
{

namespace
{

class CeilingMovers : public MoverTest
{
protected:
	// The slot is untyped, so the cast holds only while a ceiling mover is in it. The result is
	// null once the mover has ended and cleared the slot.
	ceiling_t *Mover(std::size_t s) { return reinterpret_cast<ceiling_t *>(sectors[s].ceilingdata); }
};

TEST_F(CeilingMovers, KindsAndTheirDestinations)
{
	using Start = std::function<int32_t()>;
	// Room 1 starts at 128. A step that lands exactly on the destination is not yet seen as
	// arrival; the next tic finds that it would go past, and ends the mover. Raising 128 units at
	// 1 a tic thus reaches 256 on tic 128 and frees the slot on tic 129. The holding kinds stay in
	// the slot after they arrive.
	const struct
	{
		const char *name;
		Start start;
		int tics;
		fixed16_t ceiling; // of room 1 (tag 1), between ceilings 256 and 64
		bool ended;
	} cases[] = {
		{"raise to the highest around", [] { return EV_DoRaiseCeilingToHighest(1); }, 128, 256 * U, false},
		{"raise to the highest around, done", [] { return EV_DoRaiseCeilingToHighest(1); }, 129, 256 * U, true},
		{"lower to the lowest around, and hold", [] { return EV_DoLowerCeilingToLowestFast(1); }, 40, 64 * U, false},
		{"instant raise, and hold", [] { return EV_DoInstantRaiseCeiling(1); }, 3, 256 * U, false},
		{"by height below the floor stops at it", [] { return EV_DoMoveCeilingByHeight(1, -50 * U, 64 * U, 0, -1); }, 3,
			0, true},
		{"instant by height", [] { return EV_DoInstantMoveCeilingByHeight(1, 300 * U, -1); }, 1, 300 * U, true},
		{"by distance", [] { return EV_DoMoveCeilingByDistance(1, 16 * U, 8 * U, false); }, 2, 144 * U, false},
		{"by distance 0 ends at once", [] { return EV_DoMoveCeilingByDistance(1, 0, 8 * U, false); }, 1, 128 * U, true},
		{"by distance, instant", [] { return EV_DoMoveCeilingByDistance(1, -100 * U, 1, true); }, 1, 28 * U, true},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		// Each case needs a new level, because the holding kinds would block the next start.
		Restart();
		LoadRooms({{0, 256}, {0, 128, 1}, {0, 64}});
		EXPECT_EQ(c.start(), 1);
		Tics(c.tics);
		EXPECT_EQ(Ceiling(1), c.ceiling);
		// Compares both ways: a slot freed too early fails as well as one never freed.
		EXPECT_EQ(sectors[1].ceilingdata == nullptr, c.ended);
	}
}

TEST_F(CeilingMovers, HeldSlotsRefuseNewMovers)
{
	LoadRooms({{0, 256}, {0, 128, 1}, {0, 64}});
	EXPECT_EQ(EV_DoLowerCeilingToLowestFast(1), 1);
	// Far more tics than the 64 units need, so the mover has arrived and is only holding its slot.
	Tics(100);
	EXPECT_EQ(EV_DoLowerCeilingToLowestFast(1), 0);
	EXPECT_EQ(EV_DoRaiseCeilingToHighest(1), 0);
	// The refused starts must not leave a second thinker behind.
	EXPECT_EQ(CountThinkers(THINK_MAIN), 1u);
	EXPECT_EQ(EV_DoRaiseCeilingToHighest(2), 0) << "no sector carries the tag";
	// The crusher and line-driven starters check the same slot and return 0.
	EXPECT_EQ(EV_DoCrush(1, &lines[0], 3), 0);
	EXPECT_EQ(EV_DoCeiling(1, nullptr, 5), 0);
}

TEST_F(CeilingMovers, CompletionLinesAndFlats)
{
	LoadRooms({{0, 128, 1}, {0, 128, 1}});
	// Two sectors carry the tag. From 128 to 96 at 16 takes two tics, and the third ends both
	// movers.
	EXPECT_EQ(EV_DoMoveCeilingByHeight(1, 96 * U, 16 * U, 4, 2), 1);
	Tics(3);
	// Tag 4 runs once, not once for each sector, while the flat is set on both.
	EXPECT_EQ(executed_, std::vector<int>{4});
	EXPECT_EQ(sectors[0].ceilingpic, 2);
	EXPECT_EQ(sectors[1].ceilingpic, 2);
	EXPECT_EQ(sectors[1].ceilingdata, nullptr);
}

TEST_F(CeilingMovers, BouncingCeilings)
{
	// Constant speeds: each end's own speed; no pause: it leaves the tic after it arrives.
	LoadRooms({{0, 128, 1}});
	// The first height and speed belong to the low end, the second pair to the top. Going down 32
	// units at 32 takes one tic, and another tic notices the arrival. The way up at 16 takes two
	// tics plus one.
	EV_DoBounceCeiling(1, true, 96 * U, 32 * U, 128 * U, 16 * U, 0, 0);
	Tics(1);
	EXPECT_EQ(Ceiling(0), 96 * U);
	Tics(1);
	EXPECT_EQ(Ceiling(0), 96 * U) << "arrives";
	Tics(1);
	EXPECT_EQ(Ceiling(0), 112 * U) << "and leaves at once, at the other end's speed";
	Tics(2);
	EXPECT_EQ(Ceiling(0), 128 * U);
	Tics(1);
	EXPECT_EQ(Ceiling(0), 96 * U);

	// A pause of 35 waits a second at each end.
	Restart();
	LoadRooms({{0, 128, 1}});
	EV_DoBounceCeiling(1, true, 96 * U, 32 * U, 128 * U, 16 * U, 0, 35);
	// One tic to move, one to arrive, then 35 of waiting. The next tic is the first that moves
	// again.
	Tics(2 + 35);
	EXPECT_EQ(Ceiling(0), 96 * U);
	Tics(1);
	EXPECT_EQ(Ceiling(0), 112 * U);

	// Eased: slow at the ends, faster midway.
	Restart();
	LoadRooms({{0, 256, 1}});
	EV_DoBounceCeiling(1, false, 128 * U, 8 * U, 256 * U, 8 * U, 0, 0);
	// Starting from the largest integer lets the first tic set the minimum.
	fixed16_t previous = Ceiling(0), fastest = 0, lowest = INT32_MAX;
	for (int i = 0; i < 300; i++)
	{
		Tics(1);
		fastest = std::max(fastest, std::abs(Ceiling(0) - previous));
		lowest = std::min(lowest, Ceiling(0));
		previous = Ceiling(0);
	}
	// Equality shows that easing neither overshoots the low end nor stops short of it.
	EXPECT_EQ(lowest, 128 * U);
	// The given speed is not a ceiling on the eased speed: midway it rises above 8 units a tic.
	EXPECT_GT(fastest, 8 * U);
	EXPECT_NE(sectors[0].ceilingdata, nullptr);
}

TEST_F(CeilingMovers, CeilingStartersReadTheLine)
{
	yrvo::fixtures::RoomRow row = Row({{0, 96}, {0, 128, 1}});
	const int line = row.Divider(0);
	// In this starter the speed argument counts eighths of a unit, so 128 is 16 units a tic.
	for (auto [n, v] : {std::pair{1, 1}, {2, 128}, {3, 6}, {4, 1}})
		row.map.text.Set("linedef", line, "arg" + std::to_string(n), std::to_string(v));
	row.map.text.Set("sector", 0, "textureceiling", TextmapWriter::Quote("FLOOR1"));
	LoadMap(row.map);
	EXPECT_EQ(EV_DoCeiling(1, &lines[line], 7), 1); // to the front ceiling 96 at 16, completion 6, front flat
	Tics(3);
	EXPECT_EQ(executed_, std::vector<int>{6});
	EXPECT_EQ(Ceiling(1), 96 * U);
	EXPECT_EQ(sectors[1].ceilingpic, sectors[0].ceilingpic);

	// The ceiling is already at 96 and the slot is free, so the mover starts and ends within a
	// tic. The list of executed tags must not grow.
	lines[line].args[1] = 0; // no completion tag unless args[1] is 1
	EXPECT_EQ(EV_DoCeiling(1, &lines[line], 7), 1);
	Tics(1);
	EXPECT_EQ(executed_.size(), 1u);
}

// ------------------------------------------------------------------ crushers

class Crushers : public CeilingMovers
{
};

TEST_F(Crushers, RaiseAndCrushCycles)
{
	LoadRooms({{0, 256}, {0, 128, 1}});
	// The first speed is for crushing, the second for rising. From 128, two tics at 64 reach 256
	// exactly and a third turns the mover round.
	EXPECT_EQ(EV_DoRaiseAndCrushCeiling(1, 32 * U, 64 * U), 1);
	EXPECT_EQ(Mover(1)->thinker.function, T_CrushCeiling);
	Tics(3);
	EXPECT_EQ(Ceiling(1), 256 * U) << "up at the up speed first";
	// Seven tics at 32 lead from 256 to 32. The eighth would reach 0, so it is clamped to one unit
	// and turns the direction in the same tic. For that reason no extra tic is needed here.
	Tics(8);
	EXPECT_EQ(Ceiling(1), U) << "down to one unit above the floor at the crushing speed";
	EXPECT_EQ(Mover(1)->direction, 1);
	// 1 + 3 * 64 is 193, and the fourth step is clamped to 256 and turns at once.
	Tics(4);
	EXPECT_EQ(Ceiling(1), 256 * U);
	Tics(1);
	EXPECT_EQ(Ceiling(1), 224 * U) << "and again";
	ASSERT_NE(Mover(1), nullptr);
}

TEST_F(Crushers, CrushOnceEndsAtTheTop)
{
	LoadRooms({{0, 128, 1}});
	EXPECT_EQ(EV_DoCrushCeilingOnce(1, 32 * U), 1);
	EXPECT_EQ(Mover(0)->type, 5);
	// 128 at 32 a tic: three steps to 32, and the fourth is clamped to one unit. The way back also
	// takes four steps and overshoots, so the slot is free on the last of them.
	Tics(4);
	EXPECT_EQ(Ceiling(0), U);
	EXPECT_EQ(Floor(0), 0) << "the ceiling-only kind leaves the floor";
	Tics(4);
	EXPECT_EQ(Ceiling(0), 128 * U);
	EXPECT_EQ(sectors[0].ceilingdata, nullptr);
}

TEST_F(Crushers, CrushBothMeetsMidway)
{
	LoadRooms({{0, 128, 1}});
	EXPECT_EQ(EV_DoCrushBothOnce(1, 16 * U), 1);
	// Floor and ceiling each travel 64 units in four tics and land exactly, so the fifth only
	// turns them. The return lands exactly too, which is why the slot is still held after four
	// tics and freed by one more.
	Tics(5);
	EXPECT_EQ(Floor(0), 64 * U);
	EXPECT_EQ(Ceiling(0), 64 * U);
	Tics(4);
	EXPECT_EQ(Floor(0), 0);
	EXPECT_EQ(Ceiling(0), 128 * U);
	EXPECT_NE(sectors[0].ceilingdata, nullptr);
	Tics(1);
	EXPECT_EQ(sectors[0].ceilingdata, nullptr);

	ASSERT_EQ(levelinterpolators_len, 2u) << "crushers interpolate both planes";
	// One interpolator is for the floor and one for the ceiling. The check does not depend on
	// which was added first.
	EXPECT_NE(levelinterpolators[0].sectorplane.ceiling, levelinterpolators[1].sectorplane.ceiling);
}

TEST_F(Crushers, PushablesStopTheCrusherAndShootablesAreCrushed)
{
	LoadRooms({{0, 128, 1}});
	AddObject(0, 64, 64, 64, MF_PUSHABLE);
	EV_DoCrushCeilingOnce(1, 32 * U);
	// The object is 64 high. Two tics bring the ceiling down to its top, and the later tics are
	// blocked there.
	Tics(5);
	EXPECT_EQ(Ceiling(0), 64 * U) << "a pushable stops the ceiling";
	EXPECT_TRUE(Crushed().empty());

	Restart();
	LoadRooms({{0, 128, 1}});
	mobj_t *victim = AddObject(0, 64);
	EV_DoCrushCeilingOnce(1, 32 * U);
	// Three steps of 32 put the ceiling at 32, well inside the 64-high object.
	Tics(3);
	EXPECT_LT(Ceiling(0), 64 * U) << "a shootable object does not stop it";
	ASSERT_FALSE(Crushed().empty());
	EXPECT_EQ(Crushed()[0], victim);

	// The plain ceiling mover stops at a pushable too, and never crushes.
	Restart();
	LoadRooms({{0, 128, 1}});
	AddObject(0, 64, 64, 64, MF_PUSHABLE);
	EV_DoMoveCeilingByHeight(1, 0, 32 * U, 0, -1);
	Tics(5);
	EXPECT_EQ(Ceiling(0), 64 * U);
	EXPECT_TRUE(Crushed().empty());
}

TEST_F(Crushers, CrushReadsSpeedsFromTheLine)
{
	const struct
	{
		const char *name;
		bool textmap, midsolid;
		fixed16_t up;
	} cases[] = {
		{"map text: the fourth argument", true, false, 4 * U},
		{"binary map: half the speed", false, false, 4 * U},
		{"binary map, mid-solid line: the fourth argument", false, true, 4 * U},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		Restart();
		yrvo::fixtures::RoomRow row = Row({{0, 256}, {0, 128, 1}});
		const int line = row.Divider(0);
		// Crusher arguments count quarters of a unit: 32 is 8 units and 16 is 4. The binary case
		// without the flag has 99 in the last one, which would give a different speed if it were
		// read instead of half of 8.
		row.map.text.Set("linedef", line, "arg2", "32"); // 8 units
		row.map.text.Set("linedef", line, "arg3", c.textmap || c.midsolid ? "16" : "99");
		LoadMap(row.map);
		// Set after the load, since the map itself is always text here. Only the starter is meant
		// to see a binary map.
		udmf = c.textmap;
		if (c.midsolid)
			lines[line].flags |= ML_MIDSOLID;
		EXPECT_EQ(EV_DoCrush(1, &lines[line], 4), 1);
		EXPECT_EQ(Mover(1)->speedA, 8 * U);
		EXPECT_EQ(Mover(1)->speedB, c.up);
		// This kind starts on its way up, so its current speed is the rising one.
		EXPECT_EQ(Mover(1)->speed, c.up);
		EXPECT_EQ(EV_DoCrush(1, &lines[line], 5), 0) << "the slot is held";
		// Restored for the next pass, which loads map text again.
		udmf = true;
	}
}

} // namespace

} // namespace unity_world_ceiling_movers_test
