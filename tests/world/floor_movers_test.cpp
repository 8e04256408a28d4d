// The plane step, floor movers, elevators and continuous falls, tic by tic on
// rows of rooms, with stand-in objects that block, ride and get crushed.
#include <gtest/gtest.h>

#include <functional>

#include "core/z_zone.h"
#include "movers_fixture.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_floor.h"
#include "support/sim_units.h"

namespace unity_world_floor_movers_test
{

namespace
{

// ------------------------------------------------------------------ the plane step

TEST(MovePlane, StepsLimitsAndResults)
{
	// Passing the destination stops the plane there and gives MOVEPLANE_PASTDEST, but landing on
	// it exactly gives MOVEPLANE_OK. From 0 down by 8, a destination of -4 is passed and one of -8
	// is not. This is why many movers below need one tic more than the distance suggests. The
	// opposite plane is a limit too, so a floor at 124 rising by 8 stops at 128.
	const struct
	{
		const char *name;
		fixed16_t floor, ceiling;
		bool ceilingplane;
		int32_t direction;
		fixed16_t speed, dest;
		fixed16_t expected;
		result_e result;
	} cases[] = {
		{"floor down a step", 0, 128 * U, false, -1, 8 * U, -64 * U, -8 * U, MOVEPLANE_OK},
		{"floor down onto dest", 0, 128 * U, false, -1, 8 * U, -4 * U, -4 * U, MOVEPLANE_PASTDEST},
		{"landing exactly is not passing", 0, 128 * U, false, -1, 8 * U, -8 * U, -8 * U, MOVEPLANE_OK},
		{"floor up stops at the ceiling", 124 * U, 128 * U, false, 1, 8 * U, 200 * U, 128 * U, MOVEPLANE_PASTDEST},
		{"ceiling down stops at the floor", 0, 4 * U, true, -1, 8 * U, -50 * U, 0, MOVEPLANE_PASTDEST},
		{"ceiling up a step", 0, 128 * U, true, 1, 8 * U, 256 * U, 136 * U, MOVEPLANE_OK},
		{"no direction moves nothing", 0, 128 * U, false, 0, 8 * U, 64 * U, 0, MOVEPLANE_OK},
		{"no direction moves nothing (2)", 0, 128 * U, true, 2, 8 * U, 64 * U, 128 * U, MOVEPLANE_OK},
		// An instant move far from 0: the step would wrap in 32 bits.
		{"instant floor up at 20000", 20000 * U, 30000 * U, false, 1, INSTANT_SPEED, 20064 * U, 20064 * U,
			MOVEPLANE_PASTDEST},
		{"instant floor down at -20000", -20000 * U, 0, false, -1, INSTANT_SPEED, -20064 * U, -20064 * U,
			MOVEPLANE_PASTDEST},
		{"instant ceiling up at 20000", 0, 20000 * U, true, 1, INSTANT_SPEED, 20064 * U, 20064 * U, MOVEPLANE_PASTDEST},
		{"instant ceiling down at -20000", -30000 * U, -20000 * U, true, -1, INSTANT_SPEED, -20064 * U, -20064 * U,
			MOVEPLANE_PASTDEST},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		// A bare zeroed sector without objects or attachments is enough here, because these rows
		// test the arithmetic and not blocking.
		sector_t sector{};
		sector.floorheight = c.floor;
		sector.ceilingheight = c.ceiling;
		EXPECT_EQ(T_MovePlane(&sector, c.speed, c.dest, false, c.ceilingplane, c.direction), c.result);
		EXPECT_EQ(c.ceilingplane ? sector.ceilingheight : sector.floorheight, c.expected);
		// Set in each row, even where the direction moved nothing.
		EXPECT_EQ(sector.moved, 1);
	}
}

// T_MovePlane is called directly, without a thinker, so each call is exactly one step and its
// result can be checked on the spot.
class Blocking : public MoverTest
{
};

TEST_F(Blocking, ObjectsRideBlockAndGetCrushed)
{
	// The rider is 100 units tall. With the floor at 8, a ceiling at 112 leaves 104 and passes,
	// but one at 96 leaves 88 and is refused, even with crushing asked for.
	LoadRooms({{0, 128}});
	mobj_t *rider = AddObject(0, 100, 64, 64, MF_PUSHABLE);

	// The floor rising carries the object resting on it.
	EXPECT_EQ(T_MovePlane(&sectors[0], 8 * U, 64 * U, false, false, 1), MOVEPLANE_OK);
	EXPECT_EQ(rider->z, 8 * U);
	EXPECT_EQ(rider->floorz, 8 * U);
	EXPECT_EQ(rider->pmomz, 8 * U) << "the rise is handed on as momentum";
	// The ceiling coming down: 112 still leaves 104 units, 96 does not; a pushable stops it.
	EXPECT_EQ(T_MovePlane(&sectors[0], 16 * U, 0, false, true, -1), MOVEPLANE_OK);
	EXPECT_EQ(Ceiling(0), 112 * U);
	EXPECT_EQ(T_MovePlane(&sectors[0], 16 * U, 0, true, true, -1), MOVEPLANE_BLOCKED);
	EXPECT_EQ(Ceiling(0), 112 * U) << "the step is undone";
	EXPECT_EQ(rider->ceilingz, 112 * U);
	EXPECT_TRUE(Crushed().empty()) << "a pushable is never crushed";
	// Reaching the destination into a misfit puts the plane back, and still reports arrival.
	EXPECT_EQ(T_MovePlane(&sectors[0], 4 * U, 104 * U, false, true, -1), MOVEPLANE_OK);
	EXPECT_EQ(Ceiling(0), 108 * U) << "gap 100: the rider just fits";
	// A step of 64 is cut to the destination of 104, leaving a gap of 96, so the ceiling goes back
	// to 108. A caller must therefore not take MOVEPLANE_PASTDEST as proof that the plane stands
	// at its destination.
	EXPECT_EQ(T_MovePlane(&sectors[0], 64 * U, 104 * U, false, true, -1), MOVEPLANE_PASTDEST);
	EXPECT_EQ(Ceiling(0), 108 * U);

	// A shootable object fits whatever the gap: the crushing pass kills it, the plane goes on past the dead one.
	Restart();
	LoadRooms({{0, 128}});
	mobj_t *victim = AddObject(0, 100);
	mobj_t *spared = AddObject(0, 10, 100, 100);
	// The victim is 100 tall and the gap becomes 96, so it is killed even though crushing was not
	// asked for. The object of height 10 shares the room to show that only what fails to fit is
	// hurt.
	EXPECT_EQ(T_MovePlane(&sectors[0], 32 * U, 0, false, true, -1), MOVEPLANE_OK);
	EXPECT_EQ(Ceiling(0), 96 * U);
	EXPECT_EQ(Crushed(), std::vector<mobj_t *>{victim});
	EXPECT_FALSE(victim->flags & MF_SHOOTABLE) << "a dead object is crushed no more";
	EXPECT_EQ(T_MovePlane(&sectors[0], 16 * U, 0, true, true, -1), MOVEPLANE_OK);
	EXPECT_EQ(Ceiling(0), 80 * U);
	EXPECT_EQ(Crushed(), std::vector<mobj_t *>{victim});
	EXPECT_EQ(spared->health, 1000);
}

TEST_F(Blocking, MovingAwayKeepsTheStepUnlessSectorsAreAttached)
{
	LoadRooms({{0, 128}});
	// Taller than the room, so the fit fails however the planes move apart; what differs between
	// the two halves is whether that failure undoes the step.
	AddObject(0, 200, 64, 64, MF_PUSHABLE); // never fits
	EXPECT_EQ(T_MovePlane(&sectors[0], 8 * U, -64 * U, false, false, -1), MOVEPLANE_OK);
	EXPECT_EQ(Floor(0), -8 * U);
	EXPECT_EQ(T_MovePlane(&sectors[0], 8 * U, 256 * U, false, true, 1), MOVEPLANE_OK);
	EXPECT_EQ(Ceiling(0), 136 * U);

	// Only the pointer matters here. The attachment count stays 0, so no other sector is visited,
	// yet a pointer that is not null makes the opening move as strict as a closing one.
	std::size_t none = 0;
	sectors[0].attached = &none; // a control sector with an (empty) attachment list
	EXPECT_EQ(T_MovePlane(&sectors[0], 8 * U, -64 * U, false, false, -1), MOVEPLANE_BLOCKED);
	EXPECT_EQ(Floor(0), -8 * U);
	EXPECT_EQ(T_MovePlane(&sectors[0], 64 * U, -12 * U, false, false, -1), MOVEPLANE_PASTDEST);
	EXPECT_EQ(Floor(0), -8 * U) << "put back even at the destination";
	// The list is a local variable, so the sector must let go of it before the test returns.
	sectors[0].attached = nullptr;
}

TEST_F(Blocking, ObjectsOfSectorsCarryingThe3DFloorsAreChecked)
{
	LoadRooms({{0, 128}, {0, 128}});
	// The misfit is in room 1 while room 0 moves. It is found only through the attachment arrays,
	// which name sector 1 as carrying a solid floor controlled by sector 0.
	AddObject(1, 200, 64, 64, MF_PUSHABLE); // never fits room 1
	std::size_t target = 1;
	int32_t solid = 1;
	sectors[0].attached = &target;
	sectors[0].attachedsolid = &solid;
	sectors[0].numattached = 1;
	EXPECT_EQ(T_MovePlane(&sectors[0], 8 * U, -64 * U, true, false, -1), MOVEPLANE_BLOCKED);
	EXPECT_EQ(Floor(0), 0);
	sectors[0].attached = nullptr;
	sectors[0].attachedsolid = nullptr;
	sectors[0].numattached = 0;
}

TEST_F(Blocking, FlippedObjectsRideTheCeilingAndRemovedOnesAreIgnored)
{
	LoadRooms({{0, 128}});
	mobj_t *hanging = AddObject(0, 32);
	hanging->eflags |= MFE_VERTICALFLIP;
	// Its top touches the ceiling: 96 + 32 = 128. When the ceiling comes down by 8 it must follow
	// to 88, as an ordinary object follows a rising floor.
	hanging->z = 96 * U;
	mobj_t *gone = AddObject(0, 500);
	// This thinker function marks the object as already removed. At 500 units tall it could not
	// fit, so the step would notice it if it were still counted.
	gone->thinker.function = P_RemoveThinkerDelayed;
	EXPECT_EQ(T_MovePlane(&sectors[0], 8 * U, 0, false, true, -1), MOVEPLANE_OK);
	EXPECT_EQ(hanging->z, 88 * U);
	EXPECT_EQ(hanging->ceilingz, 120 * U);
}

// ------------------------------------------------------------------ floor movers

class FloorMovers : public MoverTest
{
};

// Each row gets a fresh level, starts one mover on room 1 and looks at it after a given number of
// tics. Some kinds appear twice, once on the way and once at the end, to pin down the tic on which
// they finish.
TEST_F(FloorMovers, KindsCompleteAtTheirDestinations)
{
	using Start = std::function<void()>;
	const struct
	{
		const char *name;
		Start start;
		// Moving 32 by 8 reaches 32 on tic 4 exactly, which does not count as passing, so the
		// mover ends on tic 5. The crusher rises to 32, 64, 96 and then 127, one unit below the
		// ceiling; it comes back by 95, 63 and 31, and the step that would pass 0 ends it on tic
		// 8.
		int tics;
		fixed16_t floor; // of room 1 (tag 1), between rooms floored -32 and 64
		bool ended;
	} cases[] = {
		{"raise to the nearest higher floor in one tic", [] { EV_DoRaiseFloorToNearestFast(1); }, 1, 64 * U, true},
		{"instant lower to the lowest around", [] { EV_DoInstantLowerFloor(1); }, 1, -32 * U, true},
		{"by height, on the way", [] { EV_DoMoveFloorByHeight(1, 32 * U, 8 * U, 0, -1); }, 4, 32 * U, false},
		{"by height, completed the tic after", [] { EV_DoMoveFloorByHeight(1, 32 * U, 8 * U, 0, -1); }, 5, 32 * U,
			true},
		{"by height to where it is: first tic", [] { EV_DoMoveFloorByHeight(1, 0, 8 * U, 0, -1); }, 1, 0, true},
		{"above the ceiling stops at it", [] { EV_DoMoveFloorByHeight(1, 500 * U, 64 * U, 0, -1); }, 3, 128 * U, true},
		{"instant by height", [] { EV_DoInstantMoveFloorByHeight(1, -100 * U, -1); }, 1, -100 * U, true},
		{"by distance", [] { EV_DoMoveFloorByDistance(1, -48 * U, 16 * U, false); }, 3, -48 * U, false},
		{"by distance, done", [] { EV_DoMoveFloorByDistance(1, -48 * U, 16 * U, false); }, 4, -48 * U, true},
		{"by distance, instant", [] { EV_DoMoveFloorByDistance(1, 1000 * U, 1, true); }, 1, 128 * U, true},
		{"crush once: at the top", [] { EV_DoCrushFloorOnce(1, 32 * U); }, 4, 127 * U, false},
		{"crush once: back where it began", [] { EV_DoCrushFloorOnce(1, 32 * U); }, 8, 0, true},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		Restart();
		LoadRooms({{-32, 128}, {0, 128, 1}, {64, 128}});
		// A rain drop over room 1 falls onto the floor where it is now.
		auto *drop = static_cast<precipobj_t *>(Z_Calloc(sizeof(precipobj_t), ZT_LEVEL, nullptr));
		drop->x = 192 * U;
		drop->y = 64 * U;
		P_SetPrecipitationThingPosition(drop);
		drop->thinker.function = P_NullPrecipThinker;
		P_AddThinker(THINK_PRECIP, &drop->thinker);
		c.start();
		ASSERT_NE(sectors[1].floordata, nullptr);
		Tics(c.tics);
		EXPECT_EQ(Floor(1), c.floor);
		// An ended mover must both free the sector's slot and leave the thinker list; a slot left
		// taken would make later starters skip the sector.
		EXPECT_EQ(sectors[1].floordata == nullptr, c.ended);
		EXPECT_EQ(CountThinkers(THINK_MAIN), c.ended ? 0u : 1u);
		EXPECT_EQ(drop->floorz, c.floor);
	}
}

TEST_F(FloorMovers, RaiseWithoutAHigherNeighbourEndsInPlace)
{
	// The neighbour is level with the floor, and equal does not count as higher. The mover is
	// still created and ends by itself on its first tic.
	LoadRooms({{64, 128}, {64, 128, 1}});
	EV_DoRaiseFloorToNearestFast(1);
	Tics(1);
	EXPECT_EQ(Floor(1), 64 * U);
	EXPECT_EQ(sectors[1].floordata, nullptr);
}

TEST_F(FloorMovers, CompletionLinesRunOnceAndFlatsChange)
{
	// All three rooms share tag 1, so one call makes three movers that finish together. Two tics
	// bring them to 16 and the third ends them.
	LoadRooms({{0, 128, 1}, {0, 128, 1}, {0, 128, 1}});
	EV_DoMoveFloorByHeight(1, 16 * U, 8 * U, 7, 5);
	EXPECT_EQ(CountThinkers(THINK_MAIN), 3u);
	Tics(3);
	EXPECT_EQ(executed_, std::vector<int>{7}) << "only the first mover runs the completion lines";
	for (std::size_t s = 0; s < 3; s++)
	{
		EXPECT_EQ(sectors[s].floorpic, 5);
		EXPECT_EQ(Floor(s), 16 * U);
	}

	// A flat of -1 means no change, and 5 is still there from the move before.
	EV_DoInstantMoveFloorByHeight(1, 0, -1);
	Tics(1);
	EXPECT_EQ(sectors[0].floorpic, 5) << "no flat: kept";
}

TEST_F(FloorMovers, TakenSlotsAreSkipped)
{
	LoadRooms({{0, 128, 1}, {-64, 128}});
	// This mover holds floordata for the rest of the test, so the instant lowering and the
	// elevator find the slot taken and start nothing.
	EV_DoMoveFloorByHeight(1, 64 * U, U, 0, -1);
	EV_DoInstantLowerFloor(1);
	EXPECT_EQ(CountThinkers(THINK_MAIN), 1u);
	EV_DoContinuousFall(&sectors[0], nullptr, U, false);
	EXPECT_EQ(CountThinkers(THINK_MAIN), 2u) << "the continuous fall takes no slot";
	EV_DoElevateUp(1);
	EXPECT_EQ(CountThinkers(THINK_MAIN), 2u);

	// One entry comes from the floor mover and two from the fall; starters that were refused must
	// not leave any behind. Each entry names the thinker that drives its plane.
	ASSERT_EQ(levelinterpolators_len, 3u);
	const levelinterp_t *first = &levelinterpolators[0];
	EXPECT_EQ(first->type, LVLINTERP_SectorPlane);
	EXPECT_EQ(first->sectorplane.sector, &sectors[0]);
	EXPECT_FALSE(first->sectorplane.ceiling);
	EXPECT_EQ(first->thinker, sectors[0].floordata);
	EXPECT_EQ(first->sectorplane.oldheight, 0) << "both copies start at the plane's height";
	EXPECT_EQ(first->sectorplane.newheight, 0);
	EXPECT_FALSE(levelinterpolators[1].sectorplane.ceiling);
	EXPECT_TRUE(levelinterpolators[2].sectorplane.ceiling) << "the fall interpolates both planes";
	EXPECT_EQ(levelinterpolators[2].sectorplane.newheight, 128 * U);
}

TEST_F(FloorMovers, BouncingFloorsPauseAndTurn)
{
	LoadRooms({{0, 128, 1}});
	// The floor goes up 32 at 8 a tic and back at 16, with no delay before the start and a pause
	// of 35 tics at the ends.
	EV_DoBounceFloor(1, true, 32 * U, 8 * U, 0, 16 * U, 0, 35);
	Tics(1);
	EXPECT_EQ(Floor(0), 8 * U) << "no initial delay: it starts at once";
	// Three more steps reach 32 exactly, and the fourth tic is the one that notices the arrival
	// and starts the pause. The way down needs its extra tic too: 16, 0, then the turn.
	Tics(4);
	EXPECT_EQ(Floor(0), 32 * U);
	Tics(35);
	EXPECT_EQ(Floor(0), 32 * U) << "waits a second at the end";
	Tics(1);
	EXPECT_EQ(Floor(0), 16 * U) << "then leaves at the other end's speed";
	Tics(2);
	EXPECT_EQ(Floor(0), 0);
	Tics(35);
	EXPECT_EQ(Floor(0), 0);
	Tics(1);
	EXPECT_EQ(Floor(0), 8 * U);
	EXPECT_NE(sectors[0].floordata, nullptr) << "bouncing never ends";
}

TEST_F(FloorMovers, EasedBounceIsFastestMidway)
{
	LoadRooms({{0, 256, 1}});
	// Up 128 and back at 8 each way, after a delay of 10 tics and with no pause at the ends.
	EV_DoBounceFloor(1, false, 128 * U, 8 * U, 0, 8 * U, 10, 0);
	Tics(10);
	EXPECT_EQ(Floor(0), 0) << "the initial delay";
	Tics(1);
	EXPECT_EQ(Floor(0), 8 * U) << "the first step is at the start speed";
	// From then on the speed is eased: a quarter of half speed at the ends.
	fixed16_t previous = Floor(0), fastest = 0, fastestat = 0, slowest = INT32_MAX, top = 0, bottomafter = INT32_MAX;
	// Height before the fastest step, largest and smallest step, and both turning points are
	// gathered over 600 tics, long enough for at least one full trip.
	for (int i = 0; i < 600; i++)
	{
		Tics(1);
		const fixed16_t step = std::abs(Floor(0) - previous);
		if (step > fastest)
			fastest = step, fastestat = previous;
		// The step that reaches an end may be cut short and a tic spent turning moves nothing, so
		// both are left out of the slowest speed.
		if (Floor(0) != 128 * U && Floor(0) != 0)
			slowest = std::min(slowest, step);
		top = std::max(top, Floor(0));
		// Recorded only once the top has been reached, because the floor also starts at 0 and
		// would otherwise pass without having come back.
		if (top == 128 * U)
			bottomafter = std::min(bottomafter, Floor(0));
		previous = Floor(0);
	}
	EXPECT_EQ(top, 128 * U);
	EXPECT_EQ(bottomafter, 0) << "turned and came back";
	// Near the middle of the 128-unit trip, with a margin of 12 because steps are whole jumps and
	// need not begin exactly at 64.
	EXPECT_NEAR(fastestat, 64 * U, 12 * U) << "fastest midway";
	EXPECT_GT(fastest, 8 * U);
	EXPECT_EQ(slowest, U) << "0.25 of half of 8";
}

TEST_F(FloorMovers, FloorStartersReadTheLine)
{
	yrvo::fixtures::RoomRow row = Row({{0, 128}, {64, 128, 1}, {-32, 128}});
	// The flat and the line arguments are written into the map text, so this has to happen before
	// LoadMap reads it.
	row.map.text.Set("sector", 0, "texturefloor", TextmapWriter::Quote("CEIL1"));
	const int line = row.Divider(0); // front: room 0, back: room 1
	// Argument 2 is a speed of 64 eighths, or 8 units a tic. From 64 down to 0 that takes eight
	// tics, and the completion tag and the new flat follow on the ninth.
	for (auto [n, v] : {std::pair{2, 64}, {3, 9}, {4, 1}})
		row.map.text.Set("linedef", line, "arg" + std::to_string(n), std::to_string(v));
	LoadMap(row.map);
	EV_DoFloor(1, &lines[line], 2); // to the front floor 0 at 64 eighths, completion tag 9, front flat
	Tics(8);
	EXPECT_EQ(Floor(1), 0);
	Tics(1);
	EXPECT_EQ(executed_, std::vector<int>{9});
	EXPECT_EQ(sectors[1].floorpic, sectors[0].floorpic);

	// Neither a kind that needs a line but gets none nor an unknown kind such as 42 may leave a
	// thinker behind.
	EV_DoFloor(1, nullptr, 3); // needs a line: nothing
	EV_DoFloor(1, &lines[line], 42);
	EXPECT_EQ(CountThinkers(THINK_MAIN), 0u);
	EV_DoFloor(1, nullptr, 1);
	Tics(1);
	EXPECT_EQ(Floor(1), -32 * U) << "the lowest floor around";
}

// ------------------------------------------------------------------ elevators

class Elevators : public MoverTest
{
};

TEST_F(Elevators, OneStepUpAndDownKeepTheSectorsHeight)
{
	LoadRooms({{-32, 128}, {0, 128, 1}, {64, 256}});
	// The floor rises one unit a tic, so 64 tics bring it level with the neighbour and the next
	// one ends the elevator. The slots for floor and ceiling must both be freed, as both planes
	// were moving.
	EV_DoElevateUp(1);
	Tics(64);
	EXPECT_EQ(Floor(1), 64 * U);
	EXPECT_EQ(Ceiling(1), 192 * U);
	EXPECT_NE(sectors[1].floordata, nullptr);
	Tics(1);
	EXPECT_EQ(sectors[1].floordata, nullptr);
	EXPECT_EQ(sectors[1].ceilingdata, nullptr);

	EV_DoElevateDown(1); // the next lower neighbour floor
	// The way down of 96 units fits in 48 tics at two units each, plus the closing tic. The
	// ceiling follows to 96, so the height of 128 is kept.
	Tics(49);
	EXPECT_EQ(Floor(1), -32 * U);
	EXPECT_EQ(Ceiling(1), 96 * U);
	EXPECT_EQ(sectors[1].floordata, nullptr);

	EV_DoElevateHighest(1);
	Tics(97);
	EXPECT_EQ(Floor(1), 64 * U);
	EV_DoBridgeFall(1);
	// Six tics of 16 cover the 96 units and the seventh ends the fall.
	Tics(7);
	EXPECT_EQ(Floor(1), -32 * U) << "16 units a tic";
}

TEST_F(Elevators, ContinuousElevatorsTravelBetweenNeighbours)
{
	// Run once with the default speed and once with one of 4, which sets the upper limit checked
	// at the end: 3 units a tic for the default and 4 for the other.
	for (fixed16_t startspeed : {0, 4 * U})
	{
		SCOPED_TRACE(startspeed);
		Restart();
		LoadRooms({{-64, 128}, {0, 128, 1}, {64, 256}});
		EV_DoContinuousElevator(1, startspeed, 0, 10, true);
		fixed16_t lowest = 0, highest = 0, previous = 0, fastest = 0;
		for (int i = 0; i < 600; i++)
		{
			Tics(1);
			lowest = std::min(lowest, Floor(1));
			highest = std::max(highest, Floor(1));
			fastest = std::max(fastest, std::abs(Floor(1) - previous));
			previous = Floor(1);
			// Checked on each tic, not just at the ends, so a tic that moved one plane without the
			// other would show up.
			EXPECT_EQ(Ceiling(1) - Floor(1), 128 * U);
		}
		EXPECT_EQ(highest, 64 * U);
		EXPECT_EQ(lowest, -64 * U);
		EXPECT_LE(fastest, startspeed ? startspeed : 3 * U);
	}
}

TEST_F(Elevators, BlockedElevatorsRestoreBothPlanes)
{
	LoadRooms({{0, 128, 1}, {64, 256}});
	AddObject(0, 128, 64, 64, MF_PUSHABLE); // exactly the gap: any step of the floor first is a misfit
	// The sector is 128 high and so is the object, which leaves no slack while one plane has moved
	// and the other has not. The step must be undone for both, or the sector would change its
	// height.
	EV_DoElevateUp(1);
	Tics(1);
	EXPECT_EQ(Floor(0), 0);
	EXPECT_EQ(Ceiling(0), 128 * U);
	EXPECT_EQ(sectors[0].floordata, nullptr) << "a one-step elevator ends when blocked";

	// The slot is free again because the first elevator ended, so this one can start in the same
	// room. Unlike the first it survives being blocked, and it is reached through floordata to
	// read its direction.
	EV_DoContinuousElevator(1, 2 * U, 0, 0, true);
	Tics(1);
	auto *elevator = reinterpret_cast<elevator_t *>(sectors[0].floordata);
	ASSERT_NE(elevator, nullptr);
	EXPECT_EQ(elevator->direction, -1) << "a continuous one turns round";
	EXPECT_EQ(Floor(0), 0);
}

// ------------------------------------------------------------------ continuous falls

class ContinuousFalls : public MoverTest
{
};

TEST_F(ContinuousFalls, FallAndJumpBack)
{
	LoadRooms({{0, 128}, {-32, 128}});
	// Both planes sink by 8 until the ceiling reaches the back sector's floor at -32. After 19
	// tics the ceiling is at -24; the next step would bring it to -32, so both planes jump back to
	// 0 and 128.
	EV_DoContinuousFall(&sectors[0], &sectors[1], 8 * U, false);
	Tics(19);
	EXPECT_EQ(Floor(0), -152 * U);
	EXPECT_EQ(Ceiling(0), -24 * U);
	ASSERT_EQ(levelinterpolators_len, 2u);
	// Taken by reference, so the checks after the jump read the updated heights and not those of
	// tic 19. Before the jump the pair holds two successive heights, 8 units apart.
	const auto &floor = levelinterpolators[0].sectorplane;
	const auto &ceiling = levelinterpolators[1].sectorplane;
	EXPECT_EQ(floor.oldheight, -144 * U);
	EXPECT_EQ(floor.newheight, -152 * U);
	Tics(1);
	EXPECT_EQ(Floor(0), 0);
	EXPECT_EQ(Ceiling(0), 128 * U);
	// The jump is not drawn as motion: both copies hold the new heights.
	EXPECT_EQ(floor.oldheight, 0);
	EXPECT_EQ(floor.newheight, 0);
	EXPECT_EQ(ceiling.oldheight, 128 * U);
	EXPECT_EQ(ceiling.newheight, 128 * U);
	EXPECT_EQ(sectors[0].floordata, nullptr);
}

TEST_F(ContinuousFalls, EdgesOfTheRange)
{
	// Reaching the limit is enough to reset, unlike the plane step, where an exact landing is not
	// passing. Rising by 8 gives 8 and 16, and the third step would give 24, the back ceiling
	// itself, so the floor returns to 0. In the first row the ceiling of 128 already lies below
	// the back floor of 200, so the first tic resets.
	const struct
	{
		const char *name;
		int backfloor, backceiling;
		bool backwards;
		int tics;
		int floor;
	} cases[] = {
		{"a back floor above the ceiling resets at once", 200, 300, false, 1, 0},
		{"rising to the back ceiling", -500, 24, true, 2, 16},
		{"rising past it resets", -500, 24, true, 3, 0},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		Restart();
		LoadRooms({{0, 128}, {c.backfloor, c.backceiling}});
		EV_DoContinuousFall(&sectors[0], &sectors[1], 8 * U, c.backwards);
		Tics(c.tics);
		EXPECT_EQ(Floor(0), c.floor * U);
		EXPECT_EQ(sectors[0].moved, 1);
	}
}

} // namespace

} // namespace unity_world_floor_movers_test
