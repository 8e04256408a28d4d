// Position checks and try-moves through a row of rooms: ledges, step flags,
// drop-offs, walls and line flags, special lines and the swept result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "math/m_bbox.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "move_oracle.h"
#include "playsim_fixture.h"
#include "world/r_defs.h"
#include "support/sim_units.h"

namespace unity_playsim_trymove_test
{

namespace
{

// Sends objects through two rooms along x and compares the answer of each move with where the
// object ends. LoadRooms builds the map text, lets the test edit it and loads it, and Mover then
// spawns the object at y = 64. Tests that load several maps close each round with P_MapEnd and
// Restart before the next load. Most cases are picked by hand around a limit, and the last test
// draws random moves and asks an oracle for the expected answer.
class TryMoveTest : public PlaysimTest
{
protected:
	// Two rooms along x (room 1 from x = 128 to 256); edit changes the map
	// text before it loads.
	template <typename Edit>
	void LoadRooms(Edit edit)
	{
		// The row is stored before edit runs, because the edits of some tests ask row_ for the
		// number of a line.
		row_ = yrvo::fixtures::MakeRoomRow(2);
		edit(row_.map.text);
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(row_.map);
	}
	void LoadRooms()
	{
		LoadRooms([](TextmapWriter &) {});
	}
	void SetFloor(TextmapWriter &text, int room, int height)
	{
		text.Set("sector", room, "heightfloor", std::to_string(height));
	}

	mobj_t *Mover(int x, int radius = 16, uint32_t flags = 0)
	{
		// The flags go into the type's row before the spawn. Later calls share that row, so each
		// call writes it anew and the default of 0 clears what the last mover had.
		Info(MT_FIRSTFREESLOT).flags = static_cast<int32_t>(flags);
		mobj_t *mo = Spawn(x, 64, radius);
		return mo;
	}
};

TEST_F(TryMoveTest, ClimbsALedgeOfExactlyTheStepHeightButNotOneUnitMore)
{
	for (const auto &[ledge, climbs] : std::vector<std::pair<int, bool>>{{24, true}, {25, false}})
	{
		SCOPED_TRACE(ledge);
		// The init-capture copies ledge because a lambda could not portably capture a structured
		// binding before C++20.
		LoadRooms([&, ledge = ledge](TextmapWriter &text) { SetFloor(text, 1, ledge); });
		mobj_t *mo = Mover(64);
		EXPECT_EQ(P_TryMove(mo, 192 * U, 64 * U, false, nullptr), climbs);
		EXPECT_TRUE(g_tm.floatok) << "the gap was tall enough either way";
		EXPECT_EQ(mo->x, (climbs ? 192 : 64) * U);
		EXPECT_EQ(mo->z, (climbs ? ledge : 0) * U);
		EXPECT_EQ(mo->floorz, (climbs ? ledge : 0) * U);
		P_MapEnd();
		Restart();
	}
}

TEST_F(TryMoveTest, SectorFlagsTakeAwayOrDoubleTheStep)
{
	struct Case
	{
		const char *flag;
		int ledge;
		bool climbs;
	};
	// The flag is on sector 0, the room the mover leaves. nostepup refuses even a rise of 1,
	// doublestepup lifts the limit from 24 to 48 and still refuses 49, and nostepdown has no
	// effect on climbing.
	for (const Case &c : {Case{"nostepup", 1, false}, Case{"doublestepup", 48, true}, Case{"doublestepup", 49, false},
			 Case{"nostepdown", 24, true}})
	{
		SCOPED_TRACE(std::string(c.flag) + " " + std::to_string(c.ledge));
		LoadRooms([&](TextmapWriter &text) {
			SetFloor(text, 1, c.ledge);
			text.Set("sector", 0, c.flag, "true");
		});
		mobj_t *mo = Mover(64);
		EXPECT_EQ(P_TryMove(mo, 192 * U, 64 * U, false, nullptr), c.climbs);
		EXPECT_EQ(mo->z, (c.climbs ? c.ledge : 0) * U);
		P_MapEnd();
		Restart();
	}
}

TEST_F(TryMoveTest, StepsDownSmallDropsAndRefusesLargerOnes)
{
	struct Case
	{
		int drop;
		bool allowdropoff;
		uint32_t flags;
		bool moves;
		int z; // where the object ends
	};
	// A drop of 24 pulls the object down with the floor. A drop of 25 is refused unless the caller
	// allows drop-offs or the object floats, and then it stays at z = 0 above the lower floor.
	for (const Case &c : {Case{24, false, 0, true, -24}, Case{25, false, 0, false, 0}, Case{25, true, 0, true, 0},
			 Case{25, false, MF_FLOAT, true, 0}})
	{
		SCOPED_TRACE(::testing::Message() << "drop " << c.drop << " allow " << c.allowdropoff << " flags " << c.flags);
		LoadRooms([&](TextmapWriter &text) { SetFloor(text, 1, -c.drop); });
		mobj_t *mo = Mover(64, 16, c.flags);
		EXPECT_EQ(P_TryMove(mo, 192 * U, 64 * U, c.allowdropoff, nullptr), c.moves);
		EXPECT_EQ(mo->z, c.z * U);
		EXPECT_EQ((mo->eflags & MFE_JUSTSTEPPEDDOWN) != 0, c.z != 0);
		P_MapEnd();
		Restart();
	}
}

TEST_F(TryMoveTest, NoStepDownKeepsTheObjectAboveALowerFloor)
{
	LoadRooms([&](TextmapWriter &text) {
		// A drop of 8 is well within the step of 24, so only the flag can keep z at 0. Here it is
		// on the room being entered.
		SetFloor(text, 1, -8);
		text.Set("sector", 1, "nostepdown", "true");
	});
	mobj_t *mo = Mover(64);
	EXPECT_TRUE(P_TryMove(mo, 192 * U, 64 * U, false, nullptr));
	EXPECT_EQ(mo->z, 0) << "the destination refuses the step down";
	EXPECT_EQ(mo->floorz, -8 * U);
	P_MapEnd();
}

// Moves go in steps of the radius (at least one unit), so an object on the
// way stops a mover even where the destination is clear. MF_NOCLIP alone
// passes objects but still steps, pushing what it meets on the way; with
// MF_NOCLIPTHING too it meets nothing.
TEST_F(TryMoveTest, MovesInStepsOfTheRadius)
{
	struct Case
	{
		int radius;
		uint32_t flags;
		int distance;
		int obstacle; // the x of a solid, pushable one-unit enemy on the way, 0 for none
		bool moves, pushes;
	};
	LoadRooms();
	// With radius 16 the move from 32 to 96 first stops at 48, 16 units from the obstacle at 64,
	// which is less than the 17 both radii add up to, so it is refused. Radius 0 needs the minimum
	// step of one unit to advance at all.
	for (const Case &c : {Case{0, MF_ENEMY, 10, 0, true, false}, Case{1, MF_ENEMY, 10, 37, false, false},
			 Case{16, MF_ENEMY, 64, 64, false, false}, Case{100, MF_NOCLIP, 64, 0, true, false},
			 Case{16, MF_NOCLIP | MF_PUSHABLE, 64, 64, true, true},
			 Case{16, MF_NOCLIP | MF_NOCLIPTHING | MF_PUSHABLE, 64, 64, true, false}})
	{
		SCOPED_TRACE(::testing::Message() << "radius " << c.radius << " flags " << c.flags);
		mobj_t *obstacle = c.obstacle ? Mover(c.obstacle, 1, MF_ENEMY | MF_SOLID | MF_PUSHABLE) : nullptr;
		mobj_t *mo = Mover(32, c.radius, c.flags);
		// The obstacle starts at rest, so a push shows as the mover's momentum of 3 units handed
		// on to it.
		mo->momx = 3 * U;
		const fixed16_t destx = (32 + c.distance) * U;
		if (obstacle)
		{
			// Guards the test itself: if the destination overlapped the obstacle, a refusal would
			// say nothing about the steps between.
			ASSERT_GT(std::abs(destx - obstacle->x), mo->radius + obstacle->radius) << "the destination is clear";
		}
		EXPECT_EQ(P_TryMove(mo, destx, 64 * U, false, nullptr), c.moves);
		EXPECT_EQ(mo->x, c.moves ? destx : 32 * U);
		if (obstacle)
		{
			EXPECT_EQ(obstacle->momx, c.pushes ? 3 * U : 0);
		}
		// The map is loaded once for all cases, so leftover objects would stand in the way of the
		// next one.
		P_RemoveMobj(mo);
		if (obstacle)
			P_RemoveMobj(obstacle);
	}
	P_MapEnd();
}

TEST_F(TryMoveTest, NoclipAlonePassesWallsThatStopOthers)
{
	LoadRooms();
	mobj_t *plain = Mover(224);
	EXPECT_FALSE(P_TryMove(plain, 300 * U, 64 * U, false, nullptr));
	// A refused move is undone as a whole: x stays 224, although a stop at 240 would still have
	// fitted before the wall at 256.
	EXPECT_EQ(plain->x, 224 * U);
	mobj_t *ghost = Mover(224, 16, MF_NOCLIP);
	EXPECT_TRUE(P_TryMove(ghost, 300 * U, 64 * U, false, nullptr));
	EXPECT_EQ(ghost->x, 300 * U);
	P_MapEnd();
}

TEST_F(TryMoveTest, AOneSidedWallBlocksOnlyFromItsFront)
{
	LoadRooms();
	// The west wall runs north at x = 0 and faces the rooms.
	mobj_t *inside = Mover(20);
	EXPECT_FALSE(P_TryMove(inside, 10 * U, 64 * U, false, nullptr));
	mobj_t *outside = Mover(-30);
	// Both boxes end across the wall at x = 0, from -6 to 26 for the first mover and from -11 to
	// 21 here. What differs is the side they start on.
	EXPECT_TRUE(P_TryMove(outside, 5 * U, 64 * U, true, nullptr)) << "its current position is behind the wall";
	P_MapEnd();
}

// A radius of 0 or below one unit (add-on rows) meets lines as a box of one
// unit: walls and ledges stop it even where a step of the move would land
// wholly behind them.
TEST_F(TryMoveTest, ObjectsNarrowerThanAUnitStillMeetWallsAndLedges)
{
	struct Case
	{
		const char *name;
		fixed16_t radius, fromx, tox;
		bool moves;
	};
	// From 0.25 to -0.75 is a single step, and a bare point at -0.75 would miss the line at x = 0.
	// With a half-width of one unit the box reaches back to 0.25 and meets it. Moving away, the
	// first step to 1.25 has its box start at 0.25, clear of the wall.
	const Case cases[] = {
		{"radius 0 into the west wall", 0, 8 * U, -8 * U, false},
		{"radius 0 from a quarter unit off the wall", 0, U / 4, -3 * U / 4, false},
		{"half a unit, from just off the wall", U / 2, 3 * U / 4, -U / 4, false},
		{"radius 0 up the ledge of room 1", 0, 120 * U, 136 * U, false},
		{"radius 0 across room 0", 0, 10 * U, 100 * U, true},
		{"radius 0 away from the wall", 0, U / 4, 10 * U, true},
	};
	// A ledge of 40 is beyond the step of 24, so room 1 is closed to these movers.
	LoadRooms([&](TextmapWriter &text) { SetFloor(text, 1, 40); });
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		mobj_t *mo = Mover(64);
		mo->radius = c.radius;
		// Mover takes whole units only, so the teleport sets starts such as a quarter unit, after
		// the radius has been narrowed.
		P_TeleportMove(mo, c.fromx, 64 * U, 0);
		EXPECT_EQ(P_TryMove(mo, c.tox, 64 * U, false, nullptr), c.moves);
		EXPECT_EQ(mo->x, c.moves ? c.tox : c.fromx);
		EXPECT_EQ(mo->z, 0);
		P_RemoveMobj(mo);
	}
	P_MapEnd();
}

TEST_F(TryMoveTest, BoxesThatOnlyTouchALineAreNotBlocked)
{
	LoadRooms();
	mobj_t *mo = Mover(64);
	EXPECT_TRUE(P_TryMove(mo, 240 * U, 64 * U, false, nullptr)) << "the box's edge lies on the east wall";
	// At 240 the edge is at 240 + 16 = 256, exactly on the wall. One more fixed-point unit, the
	// smallest possible, makes it overlap.
	EXPECT_FALSE(P_TryMove(mo, 240 * U + 1, 64 * U, false, nullptr));
	P_MapEnd();
}

TEST_F(TryMoveTest, LineFlagsBlockByTheKindOfMover)
{
	enum Kind
	{
		Plain,
		Player,
		Spectator,
		Missile,
		Enemy
	};
	struct Case
	{
		const char *flag;
		Kind kind;
		bool passes;
	};
	const Case cases[] = {{"blocking", Plain, false}, {"blocking", Player, false}, {"blocking", Spectator, true},
		{"blocking", Missile, true}, {"blockplayers", Plain, true}, {"blockplayers", Player, false},
		{"blockplayers", Spectator, true}, {"blockplayers", Missile, true}, {"blockmonsters", Plain, true},
		{"blockmonsters", Enemy, false}, {"blockmonsters", Player, true}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(::testing::Message() << c.flag << " kind " << c.kind);
		// Both floors are level, so the flag on the line between the rooms is the only thing that
		// can refuse the move.
		LoadRooms([&](TextmapWriter &text) { text.Set("linedef", row_.Divider(0), c.flag, "true"); });
		const uint32_t flags = c.kind == Missile ? uint32_t{MF_MISSILE} : c.kind == Enemy ? uint32_t{MF_ENEMY} : 0;
		mobj_t *mo = Mover(64, 16, flags);
		if (c.kind == Player || c.kind == Spectator)
		{
			mo->player = &players[0];
			players[0].mo = mo;
			// A spectator differs from a player in this field alone, so the two kinds test the
			// exemption and nothing else.
			players[0].spectator = c.kind == Spectator;
		}
		EXPECT_EQ(P_TryMove(mo, 192 * U, 64 * U, false, nullptr), c.passes);
		P_MapEnd();
		Restart();
	}
}

TEST_F(TryMoveTest, TouchingTheFinishLineWithoutCrossingFreezesWaypoints)
{
	// The line is at x = 128. At 120 the box spans 104 to 136, touching the line while the centre
	// stays short of it; at 140 the centre has crossed.
	for (const auto &[destx, crosses] : std::vector<std::pair<int, bool>>{{120, false}, {140, true}})
	{
		SCOPED_TRACE(destx);
		LoadRooms([&](TextmapWriter &text) {
			text.Set("linedef", row_.Divider(0), "special", "2001");
			text.Set("linedef", row_.Divider(0), "playercross", "true");
		});
		mobj_t *mo = Mover(100);
		mo->player = &players[0];
		players[0].mo = mo;
		EXPECT_TRUE(P_TryMove(mo, destx * U, 64 * U, false, nullptr));
		EXPECT_EQ((players[0].pflags & PF_FREEZEWAYPOINTS) != 0, !crosses);
		P_MapEnd();
		Restart();
	}
}

TEST_F(TryMoveTest, TheResultNamesTheWallMetFirstWithItsNormal)
{
	LoadRooms();
	mobj_t *mo = Mover(200);
	trymoveresult_t result{};
	EXPECT_FALSE(P_TryMove(mo, 300 * U, 64 * U, false, &result));
	EXPECT_FALSE(result.success);
	EXPECT_EQ(result.line, &lines[row_.EastWall()]);
	// The normal is a fixed-point unit vector. The east wall runs along y and faces the rooms, so
	// it points back west as (-1, 0).
	EXPECT_EQ(result.normal[0], -U);
	EXPECT_EQ(result.normal[1], 0);
	EXPECT_EQ(result.mo, nullptr);

	// success starts out false, so the call itself must set it. The refused move left the object
	// at 200, from where 180 is free.
	trymoveresult_t free{};
	EXPECT_TRUE(P_TryMove(mo, 180 * U, 64 * U, false, &free));
	EXPECT_TRUE(free.success);
	P_MapEnd();
}

TEST_F(TryMoveTest, PlacingTakesTheFloorWithoutATest)
{
	// A try-move would refuse this rise of 40, which shows that placing does not test the step.
	LoadRooms([&](TextmapWriter &text) { SetFloor(text, 1, 40); });
	mobj_t *mo = Mover(64);
	EXPECT_TRUE(P_SetOrigin(mo, 192 * U, 64 * U, 40 * U));
	EXPECT_EQ(mo->floorz, 40 * U);
	EXPECT_EQ(mo->old_x, 192 * U) << "the interpolation starts over";
	EXPECT_EQ(mo->subsector->sector, &sectors[1]);
	EXPECT_TRUE(P_MoveOrigin(mo, 64 * U, 64 * U, 0));
	EXPECT_EQ(mo->floorz, 0);
	EXPECT_EQ(mo->old_x, 192 * U) << "a move keeps the interpolation";
	P_MapEnd();
}

TEST_F(TryMoveTest, CheckMoveLeavesTheObjectInPlace)
{
	LoadRooms([&](TextmapWriter &text) { SetFloor(text, 1, 25); });
	mobj_t *mo = Mover(64);
	// The check works through a temporary object, the ray, and one left behind would raise this
	// count.
	const std::size_t before = LiveObjects().size();
	EXPECT_FALSE(P_CheckMove(mo, 192 * U, 64 * U, false, nullptr));
	// At 100 the box ends at 116, short of the ledge at 128, so this move stays in room 0.
	EXPECT_TRUE(P_CheckMove(mo, 100 * U, 64 * U, false, nullptr));
	EXPECT_EQ(mo->x, 64 * U);
	EXPECT_EQ(LiveObjects().size(), before) << "the ray is gone";
	P_MapEnd();
}

TEST_F(TryMoveTest, SceneryMovesClimbOnlyTheBaseStep)
{
	for (const auto &[ledge, moves] : std::vector<std::pair<int, bool>>{{24, true}, {25, false}})
	{
		SCOPED_TRACE(ledge);
		LoadRooms([&, ledge = ledge](TextmapWriter &text) { SetFloor(text, 1, ledge); });
		mobj_t *mo = Mover(64);
		EXPECT_EQ(P_SceneryTryMove(mo, 192 * U, 64 * U, nullptr), moves);
		EXPECT_EQ(mo->x, (moves ? 192 : 64) * U);
		P_MapEnd();
		Restart();
	}
}

TEST_F(TryMoveTest, HeightsAtAPositionFollowTheSectorPlanes)
{
	LoadRooms([&](TextmapWriter &text) {
		SetFloor(text, 1, 16);
		text.Set("sector", 1, "heightceiling", "100");
	});
	// The z of 0 given here is 16 below the floor of room 1, and the answer is still the sector's
	// plane.
	EXPECT_EQ(P_FloorzAtPos(192 * U, 64 * U, 0, 32 * U), 16 * U);
	EXPECT_EQ(P_CeilingzAtPos(192 * U, 64 * U, 0, 32 * U), 100 * U);
	EXPECT_EQ(P_FloorzAtPos(64 * U, 64 * U, 0, 32 * U), 0);
}

// Plain movers meet only the lines; enemies also stop each other.
TEST_F(TryMoveTest, AgreesWithTheBruteForceCheckOnRandomMoves)
{
	for (const uint32_t flags : {0u, MF_ENEMY | MF_SOLID | MF_SHOOTABLE})
	{
		SCOPED_TRACE(::testing::Message() << "flags " << flags);
		// Neither kind of mover can pass the blocking divider, so each room is a closed box and
		// many moves get refused.
		LoadRooms([&](TextmapWriter &text) { text.Set("linedef", row_.Divider(0), "blocking", "true"); });
		// The fixed seed, set anew for each kind of mover, lets a failing move be repeated.
		std::mt19937 rng(77);
		// Enemies are smaller, move less far and spread over the rooms' width, so that some have room to move.
		std::uniform_int_distribution<int> size(4, flags ? 10 : 40), slide(flags ? -24 : -80, flags ? 24 : 80);
		std::vector<mobj_t *> movers;
		for (int i = 0; i < 40; i++)
			movers.push_back(Mover(std::uniform_int_distribution<int>(20, 236)(rng), size(rng), flags));
		// Plain movers ignore each other and can stay on the row y = 64, so their loop runs over
		// an empty list. Enemies block each other and are spread out first.
		for (mobj_t *mo : flags ? movers : std::vector<mobj_t *>{})
			P_TeleportMove(mo, mo->x, std::uniform_int_distribution<int>(8, 120)(rng) * U, 0);
		int moved = 0, refused = 0;
		for (int i = 0; i < 400; i++)
		{
			mobj_t *mo = movers[i % movers.size()];
			const fixed16_t destx = mo->x + slide(rng) * U, desty = mo->y + slide(rng) * U;
			// The oracle has to be asked first, because a move that succeeds changes the position
			// it judges from.
			const bool expected = yrvo::oracle::Move(mo, destx, desty);
			SCOPED_TRACE(::testing::Message() << "from (" << mo->x / U << "," << mo->y / U << ") r " << mo->radius / U
											  << " to (" << destx / U << "," << desty / U << ")");
			ASSERT_EQ(P_TryMove(mo, destx, desty, false, nullptr), expected);
			(expected ? moved : refused)++;
		}
		// Agreement means little if nearly all moves have the same answer, so each must make up
		// over a tenth of the 400.
		EXPECT_GT(moved, 40);
		EXPECT_GT(refused, 40);
		P_MapEnd();
		Restart();
	}
}

} // namespace

} // namespace unity_playsim_trymove_test
