// Map geometry, linking objects into sectors and blocks, block walks, path
// traversal and sector nodes, on fixture-library rooms.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/z_zone.h"
#include "math/m_bbox.h"
#include "math/m_vector.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim_fixture.h"
#include "resources/r_textures.h"
#include "playsim/d_player.h"
#include "world/p_floor.h"
#include "world/p_polyobj.h"
#include "world/p_specials.h"

namespace unity_playsim_maputl_test
{

namespace
{

using MapLinks = PlaysimTest;
using yrvo::fixtures::RoomRow;

// The result is the place along the trace where the line cuts it, as a fraction of the trace. With
// 64 units to the east, a line at x 48 gives 3/4 whichever way it runs, and one at -16 gives -1/4.
// A parallel line gives 0, so callers can't tell it from a hit right at the start.
TEST(Intercepts, ParallelTracesMeetAtZeroAndLinesFromBehindStillCount)
{
	const divline_t trace{0, 0, 64 * FRACUNIT, 0};
	const struct
	{
		divline_t line;
		fixed16_t frac;
	} rows[] = {
		{{0, 8 * FRACUNIT, 32 * FRACUNIT, 0}, 0},                             // parallel
		{{32 * FRACUNIT, -8 * FRACUNIT, 0, 16 * FRACUNIT}, FRACUNIT / 2},     // crossing upward
		{{48 * FRACUNIT, 8 * FRACUNIT, 0, -16 * FRACUNIT}, FRACUNIT * 3 / 4}, // from behind: negative den
		{{-16 * FRACUNIT, -8 * FRACUNIT, 0, 16 * FRACUNIT}, -FRACUNIT / 4},   // behind the start
	};
	for (const auto &row : rows)
		EXPECT_EQ(P_InterceptVector(&trace, &row.line), row.frac) << row.line.x / FRACUNIT;
}

// The point is projected onto the segment and held between its ends: x -10 gives the start, x 90
// the end at 64. The middle row has height as well, to show that all three axes are used.
TEST(Intercepts, NearestPointOfASegmentIsClampedToIt)
{
	const vector3_t segment[2] = {{0, 0, 0}, {64 * FRACUNIT, 0, 0}};
	const struct
	{
		vector3_t point, nearest;
	} rows[] = {
		{{-10 * FRACUNIT, 5 * FRACUNIT, 0}, {0, 0, 0}},
		{{30 * FRACUNIT, 5 * FRACUNIT, 9 * FRACUNIT}, {30 * FRACUNIT, 0, 0}},
		{{90 * FRACUNIT, -5 * FRACUNIT, 0}, {64 * FRACUNIT, 0, 0}},
	};
	for (const auto &row : rows)
	{
		vector3_t out{};
		P_ClosestPointOnLine3D(&row.point, segment, &out);
		EXPECT_EQ(out.x, row.nearest.x);
		EXPECT_EQ(out.y, row.nearest.y);
		EXPECT_EQ(out.z, row.nearest.z);
	}
	// Waypoints lie hundreds of units apart: the length of a segment that long
	// does not wrap.
	const vector3_t track[2] = {{1152 * FRACUNIT, 384 * FRACUNIT, 0}, {896 * FRACUNIT, 384 * FRACUNIT, 0}};
	// The segment is 256 long, and 256 squared is 65536, more than the 32767 that a 16.16 number
	// can hold. The kart stands beside it at x 960, so the nearest point has that x and the
	// segment's y.
	const vector3_t kart{960 * FRACUNIT, 480 * FRACUNIT, 0};
	vector3_t out{};
	P_ClosestPointOnLine3D(&kart, track, &out);
	EXPECT_EQ(out.x, 960 * FRACUNIT);
	EXPECT_EQ(out.y, 384 * FRACUNIT);
	// A 3-4-5 triangle with a length of 5000: the point projects to 3000 × 3000 / 5000 = 1800
	// along it, which is x 1800 × 0.6 = 1080 and y 1800 × 0.8 = 1440.
	const vector3_t diagonal[2] = {{0, 0, 0}, {3000 * FRACUNIT, 4000 * FRACUNIT, 0}};
	const vector3_t near{3000 * FRACUNIT, 0, 0};
	P_ClosestPointOnLine3D(&near, diagonal, &out);
	// As near as the table-based length of the segment gets it.
	EXPECT_NEAR(out.x, 1080 * FRACUNIT, 2 * FRACUNIT);
	EXPECT_NEAR(out.y, 1440 * FRACUNIT, 2 * FRACUNIT);
}

// An opening is the space shared by both sides: the lower ceiling, 96, and the higher floor, 24,
// leave 72. The steps compare it with the object at the spot last tested, so P_CheckPosition has
// to run first.
TEST_F(MapLinks, OpeningsOfOneAndTwoSidedLines)
{
	LoadRow(2);
	sectors[1].floorheight = 24 * FRACUNIT;
	sectors[1].ceilingheight = 96 * FRACUNIT;
	mobj_t *mo = Spawn(120, 64);
	P_CheckPosition(mo, mo->x, mo->y, nullptr); // the tested spot

	lineopening_t open{};
	P_LineOpening(&lines[RoomRow::TopWall(0)], mo, &open);
	// The zero range is what marks the line as closed. The top still holds its starting value, so
	// it must not be read as a height here.
	EXPECT_EQ(open.range, 0) << "a one-sided line has no opening";
	EXPECT_EQ(open.top, INT32_MAX);
	EXPECT_EQ(open.bottompic, -1);

	P_LineOpening(&lines[row_.Divider(0)], mo, &open);
	EXPECT_EQ(open.top, 96 * FRACUNIT);
	EXPECT_EQ(open.highceiling, 128 * FRACUNIT);
	EXPECT_EQ(open.bottom, 24 * FRACUNIT);
	EXPECT_EQ(open.lowfloor, 0);
	EXPECT_EQ(open.range, 72 * FRACUNIT);
	EXPECT_EQ(open.bottomstep, 24 * FRACUNIT) << "from the object's feet up to the higher floor";
	EXPECT_EQ(open.bottomdrop, 24 * FRACUNIT);
	// The top of an object 32 high lies 64 below the opening's top. A negative step therefore
	// means that there is headroom.
	EXPECT_EQ(open.topstep, 32 * FRACUNIT - 96 * FRACUNIT);
	EXPECT_EQ(open.topdrop, 32 * FRACUNIT);
	// Lets go of the object that P_CheckPosition left in the try-move state.
	P_MapEnd();
}

// Rooms 0 and 1 share the divider; room 2 is the control sector of a slab
// from 32 to 64 units inside room 1.
TEST_F(MapLinks, ThreeDFloorsBeyondALineBecomeItsFloorOrCeiling)
{
	LoadRow(3);
	sectors[2].floorheight = 32 * FRACUNIT;
	sectors[2].ceilingheight = 64 * FRACUNIT;
	ffloor_t *slab = P_AddFakeFloor(&sectors[1], &sectors[2], &lines[RoomRow::TopWall(2)], 255, 0,
		FOF_EXISTS | FOF_SOLID, nullptr);
	ASSERT_NE(slab, nullptr);
	line_t *divider = &lines[row_.Divider(0)];
	// The slab counts as a ceiling or as a floor depending on where the object stands to it. The
	// last two rows limit the search to one of the two kinds at a height where the slab would not
	// count as that kind, so the plain sector heights come back.
	const struct
	{
		const char *name;
		fixed16_t z;
		uint8_t fofmode;
		fixed16_t top, bottom;
		bool rover;
	} rows[] = {
		{"under the slab: its bottom is the ceiling", 0, 0, 32 * FRACUNIT, 0, true},
		{"over the slab: its top is the floor", 64 * FRACUNIT, 0, 128 * FRACUNIT, 64 * FRACUNIT, true},
		{"floors only, the object below the top: none", 40 * FRACUNIT, 1, 128 * FRACUNIT, 0, false},
		{"ceilings only, the object above the bottom: none", 40 * FRACUNIT, 2, 128 * FRACUNIT, 0, false},
	};
	for (const auto &row : rows)
	{
		SCOPED_TRACE(row.name);
		mobj_t *mo = Spawn(120, 64);
		P_SetOrigin(mo, mo->x, mo->y, row.z);
		P_CheckPosition(mo, mo->x, mo->y, nullptr);
		lineopening_t open{};
		// This field is read by P_LineOpening, so the structure is not pure output: it has to be
		// filled in before the call.
		open.fofmode = row.fofmode;
		P_LineOpening(divider, mo, &open);
		EXPECT_EQ(open.top, row.top);
		EXPECT_EQ(open.bottom, row.bottom);
		EXPECT_EQ(open.toprover == slab || open.bottomrover == slab, row.rover);
		// The state is released before the object it holds is removed.
		P_MapEnd();
		P_RemoveMobj(mo);
	}

	// Swimmable lava carries a player's object only.
	slab->fofflags = FOF_EXISTS | FOF_SWIMMABLE;
	sectors[2].damagetype = SD_LAVA;
	mobj_t *mo = Spawn(120, 64);
	P_SetOrigin(mo, mo->x, mo->y, 64 * FRACUNIT);
	P_CheckPosition(mo, mo->x, mo->y, nullptr);
	lineopening_t open{};
	P_LineOpening(divider, mo, &open);
	EXPECT_EQ(open.bottom, 0) << "an object sinks into it";
	// The position is not tested again: the new answer comes from the object's player link alone.
	mo->player = &players[0];
	P_LineOpening(divider, mo, &open);
	EXPECT_EQ(open.bottom, 64 * FRACUNIT) << "a kart drives on it";
	// Taken off again so that the object does not keep a player that was never set up for it.
	mo->player = nullptr;
	P_MapEnd();
}

// A line of a polyobject whose extent is tested for height: the back sector
// of its first line gives the extent (24 to 96 units) when it clips its planes.
TEST_F(MapLinks, PolyobjectLinesOpenAroundTheirExtent)
{
	LoadRow(2);
	sectors[1].floorheight = 24 * FRACUNIT;
	sectors[1].ceilingheight = 96 * FRACUNIT;
	line_t *divider = &lines[row_.Divider(0)];
	// A bare polyobject with nothing but its flags and its line, which is enough for the opening
	// code. It lives on the stack, so the divider's link to it must be gone before the test
	// returns.
	polyobj_t po{};
	line_t *polylines[1] = {divider};
	po.numlines = 1;
	po.lines = polylines;
	divider->polyobj = &po;
	const struct
	{
		const char *name;
		uint32_t flags;
		fixed16_t z;
		fixed16_t top, bottom;
	} rows[] = {
		{"below the extent: its bottom is a ceiling", POF_TESTHEIGHT | POF_CLIPPLANES, 0, 24 * FRACUNIT, INT32_MIN},
		{"above: its top is a floor", POF_TESTHEIGHT | POF_CLIPPLANES, 100 * FRACUNIT, INT32_MAX, 96 * FRACUNIT},
		{"without clipped planes it reaches everywhere", POF_TESTHEIGHT, 0, INT32_MAX, INT32_MAX},
		{"not tested for height: open", POF_CLIPPLANES, 0, INT32_MAX, INT32_MIN},
	};
	for (const auto &row : rows)
	{
		SCOPED_TRACE(row.name);
		po.flags = row.flags;
		mobj_t *mo = Spawn(120, 64);
		P_SetOrigin(mo, mo->x, mo->y, row.z);
		P_CheckPosition(mo, mo->x, mo->y, nullptr);
		lineopening_t open{};
		P_LineOpening(divider, mo, &open);
		EXPECT_EQ(open.top, row.top);
		EXPECT_EQ(open.bottom, row.bottom);
		P_MapEnd();
		P_RemoveMobj(mo);
	}
	divider->polyobj = nullptr;
}

// Shows where a middle texture 48 high begins and ends between floor 0 and ceiling 128. By default
// it hangs from the ceiling, 128 down to 80. Pegged, it stands on the floor, and a repeat count of
// 1 adds one copy: 2 × 48 = 96. Wrapped, it fills the whole gap.
TEST_F(MapLinks, MiddleTexturesSpanTheirRepeats)
{
	LoadRow(2);
	line_t &divider = lines[row_.Divider(0)];
	side_t &side = sides[divider.sidenum[0]];
	side.midtexture = 1;              // FLOOR1 of the test's texture table,
	textureheight[1] = 48 * FRACUNIT; // which the table's reset frees
	const fixed16_t h = textureheight[1];
	const struct
	{
		uint32_t flags;
		int16_t repeat;
		fixed16_t top, bottom;
	} rows[] = {
		{0, 0, 128 * FRACUNIT, 128 * FRACUNIT - h},
		{ML_MIDPEG, 1, 2 * h, 0},
		{ML_WRAPMIDTEX, 0, 128 * FRACUNIT, 0},
	};
	for (const auto &row : rows)
	{
		divider.flags = row.flags;
		side.repeatcnt = row.repeat;
		fixed16_t top = 0, bottom = 0;
		ASSERT_TRUE(P_GetMidtextureTopBottom(&divider, 128 * FRACUNIT, 64 * FRACUNIT, &top, &bottom));
		EXPECT_EQ(top, row.top) << row.flags;
		EXPECT_EQ(bottom, row.bottom) << row.flags;
	}
	side.midtexture = 0;
	// A side without a middle texture gives false before the outputs are touched, so null pointers
	// are accepted here.
	EXPECT_FALSE(P_GetMidtextureTopBottom(&divider, 0, 0, nullptr, nullptr));
}

// Distance goes to a line's middle, and -1 accepts every special. From (200, 100) the top wall of
// room 1 is nearest among the lines marked 7. Limiting the search to sector 0 leaves just the
// bottom wall of room 0, although it is farther away.
TEST_F(MapLinks, NearestLineByMidpointFirstOfEqualsWins)
{
	LoadRow(2);
	EXPECT_EQ(P_FindNearestLine(120 * FRACUNIT, 64 * FRACUNIT, nullptr, -1), &lines[row_.Divider(0)]);
	lines[RoomRow::TopWall(1)].special = 7;
	lines[RoomRow::BottomWall(0)].special = 7;
	EXPECT_EQ(P_FindNearestLine(200 * FRACUNIT, 100 * FRACUNIT, nullptr, 7), &lines[RoomRow::TopWall(1)]);
	EXPECT_EQ(P_FindNearestLine(200 * FRACUNIT, 100 * FRACUNIT, &sectors[0], 7), &lines[RoomRow::BottomWall(0)]);
	EXPECT_EQ(P_FindNearestLine(0, 0, &sectors[1], 99), nullptr);
}

// ------------------------------------------------------------------ linking and nodes

TEST_F(MapLinks, StraddlingObjectsTouchBothSectorsAndNodesAreRecycled)
{
	LoadRow(2);
	mobj_t *mo = Spawn(128, 64);
	EXPECT_EQ(TouchedSectors(mo), "0 1");
	EXPECT_EQ(NodesOf(sectors[0], mo), 1);
	EXPECT_EQ(NodesOf(sectors[1], mo), 1);
	// The node that ties the object to room 0, which the coming move gives up. It is kept as an
	// address to compare with and is not read again.
	const msecnode_t *node0 = mo->touching_sectorlist->m_sector == &sectors[0]
		? mo->touching_sectorlist
		: mo->touching_sectorlist->m_sectorlist_next;

	P_TryMove(mo, 192 * FRACUNIT, 64 * FRACUNIT, true, nullptr); // wholly into room 1
	EXPECT_EQ(TouchedSectors(mo), "1");
	EXPECT_EQ(NodesOf(sectors[0], mo), 0);
	EXPECT_EQ(sectors[0].touching_thinglist, nullptr);

	mobj_t *other = Spawn(120, 64); // straddles: takes the freed node
	EXPECT_EQ(TouchedSectors(other), "0 1");
	bool reused = false;
	// Nodes come from a free list, so the next object that needs one has to get this address back
	// instead of new memory.
	for (const msecnode_t *node = other->touching_sectorlist; node; node = node->m_sectorlist_next)
		reused |= node == node0;
	EXPECT_TRUE(reused);

	// Relinking in place keeps the very same nodes.
	const msecnode_t *before = other->touching_sectorlist;
	P_UnsetThingPosition(other);
	P_SetThingPosition(other);
	EXPECT_EQ(other->touching_sectorlist, before);
	P_MapEnd();
}

// Unlinking an object sets its nodes aside for the link expected to follow. If another object is
// unlinked first, the nodes set aside must be freed then, or the sectors would go on listing an
// object that is no longer linked.
TEST_F(MapLinks, NodesKeptByAnUnlinkThatNoLinkFollowedAreFreedByTheNext)
{
	LoadRow(2);
	mobj_t *first = Spawn(128, 64), *second = Spawn(120, 64);
	P_UnsetThingPosition(first);
	P_UnsetThingPosition(second); // first's kept nodes are not left in the sectors
	EXPECT_EQ(NodesOf(sectors[0], first), 0);
	EXPECT_EQ(NodesOf(sectors[1], first), 0);
	P_SetThingPosition(second);
	EXPECT_EQ(TouchedSectors(second), "0 1");
	EXPECT_EQ(NodesOf(sectors[0], second), 1);
}

// With radius 12 at x 140 the box ends exactly on the divider at 128 and does not count as
// touching room 0. One unit further west it ends at 127 and does.
TEST_F(MapLinks, ABoxTouchingALineOnlyAtItsEdgeDoesNotReachBeyond)
{
	LoadRow(2);
	EXPECT_EQ(TouchedSectors(Spawn(140, 64, 12)), "1");
	EXPECT_EQ(TouchedSectors(Spawn(139, 64, 12)), "0 1");
}

TEST_F(MapLinks, ABoxReachingPastTheBlockmapOriginStillFindsItsSectors)
{
	LoadRow(2);
	// The box's bottom edge lies below the map's lowest vertex (the origin).
	EXPECT_EQ(TouchedSectors(Spawn(128, 10)), "0 1");
	// The same at the left edge: the box runs from -6 to 18.
	EXPECT_EQ(TouchedSectors(Spawn(6, 64, 12)), "0");
}

TEST_F(MapLinks, RemovalFreesTheNodesAndTheBlockLink)
{
	LoadRow(2);
	mobj_t *mo = Spawn(128, 64);
	// At x 128 the object's centre is in the second block of the first row, which is index 1.
	ASSERT_EQ(blocklinks[1], mo);
	P_RemoveMobj(mo);
	EXPECT_EQ(sectors[0].touching_thinglist, nullptr);
	EXPECT_EQ(sectors[1].touching_thinglist, nullptr);
	EXPECT_EQ(sectors[0].thinglist, nullptr);
	EXPECT_EQ(sectors[1].thinglist, nullptr);
	EXPECT_EQ(blocklinks[1], nullptr);
	// Nothing may stay set aside either: with the object gone, no link will come to use those
	// nodes.
	EXPECT_EQ(sector_list, nullptr);
}

// Being outside the block grid and asking not to be linked are different cases. At x -10 the
// object has no block but stays in a sector's list. With both flags set it is in neither list, yet
// it still knows the subsector it is in.
TEST_F(MapLinks, ObjectsOutsideTheBlockmapStayInTheirSector)
{
	LoadRow(2);
	mobj_t *mo = Spawn(-10, 64, 4);
	EXPECT_EQ(mo->bprev, nullptr);
	EXPECT_EQ(sectors[0].thinglist, mo);
	// The flags must be in the row before the spawn, because linking happens while spawning.
	Info(MT_FIRSTFREESLOT + 1).flags = MF_NOSECTOR | MF_NOBLOCKMAP;
	mobj_t *ghost = Spawn(64, 64, 16, MT_FIRSTFREESLOT + 1);
	EXPECT_EQ(ghost->touching_sectorlist, nullptr);
	EXPECT_EQ(ghost->bprev, nullptr);
	EXPECT_EQ(ghost->subsector->sector, &sectors[0]);
}

TEST_F(MapLinks, UnderlaysGoLastInTheirSector)
{
	LoadRow(1);
	mobj_t *first = Spawn(64, 64);
	mobj_t *underlay = P_SpawnMobj(64 * FRACUNIT, 64 * FRACUNIT, 0, MT_FIRSTFREESLOT + 1);
	// Spawning has already linked it in the normal way, at the front. It has to be unlinked before
	// it can be put at the end.
	P_UnsetThingPosition(underlay);
	P_SetUnderlayPosition(underlay);
	// Spawned after the underlay, to show that later objects go to the front and leave the
	// underlay last.
	mobj_t *last = Spawn(64, 64);
	EXPECT_EQ(sectors[0].thinglist, last);
	EXPECT_EQ(last->snext, first);
	EXPECT_EQ(first->snext, underlay);
	EXPECT_EQ(underlay->snext, nullptr);
}

TEST_F(MapLinks, DropsLinkIntoTheirOwnSectorAndBlockListsAndLeaveThemWhenFreed)
{
	LoadRow(2);
	// Built by hand from zone memory and put on the drop thinker list, because P_FreePrecipMobj
	// takes the drop off that list. An empty list points to itself, which is checked at the end.
	auto *drop = static_cast<precipobj_t *>(Z_Calloc(sizeof(precipobj_t), ZT_LEVEL, nullptr));
	drop->thinker.function = P_NullPrecipThinker;
	P_AddThinker(THINK_PRECIP, &drop->thinker);
	drop->x = 128 * FRACUNIT;
	drop->y = 64 * FRACUNIT;
	// From 124 to 132 the drop straddles the divider, so both rooms have to list it.
	drop->radius = 4 * FRACUNIT;
	P_SetPrecipitationThingPosition(drop);
	ASSERT_NE(sectors[0].touching_preciplist, nullptr);
	ASSERT_NE(sectors[1].touching_preciplist, nullptr);
	EXPECT_EQ(sectors[0].touching_preciplist->m_thing, drop);
	EXPECT_EQ(sectors[0].touching_thinglist, nullptr) << "objects' lists stay apart";
	EXPECT_EQ(precipblocklinks[1], drop);

	P_FreePrecipMobj(drop);
	EXPECT_EQ(sectors[0].touching_preciplist, nullptr);
	EXPECT_EQ(sectors[1].touching_preciplist, nullptr);
	EXPECT_EQ(precipblocklinks[1], nullptr);
	EXPECT_EQ(thlist[THINK_PRECIP].next, &thlist[THINK_PRECIP]);
}

// ------------------------------------------------------------------ block walks

std::vector<intercept_t> handed;
// Intercepts are copied, so they can be checked after the traversal is over. Returning true asks
// for the next one.
bool Collect(intercept_t *in)
{
	handed.push_back(*in);
	return true;
}
bool StopAtFirst(intercept_t *in)
{
	handed.push_back(*in);
	return false;
}

// The trace passes exactly through (128, 128), where four blocks meet, and touches the two side
// blocks in that one point. Both objects reach over the trace from those blocks and would be
// missed if the walk stepped straight to the diagonal one.
TEST_F(MapLinks, ADiagonalTraceThroughACornerVisitsBothBlocksBesideIt)
{
	LoadRow(2);
	mobj_t *right = Spawn(140, 120); // block (1, 0)
	mobj_t *above = Spawn(120, 140); // block (0, 1)
	mobj_t *away = Spawn(200, 60);   // block (1, 0), off the trace
	handed.clear();
	EXPECT_TRUE(P_PathTraverse(96 * FRACUNIT, 96 * FRACUNIT, 160 * FRACUNIT, 160 * FRACUNIT, PT_ADDTHINGS, Collect));
	// A set, because the order of two objects equally far along the trace does not matter here.
	std::set<mobj_t *> found;
	for (const intercept_t &in : handed)
		found.insert(in.d.thing);
	EXPECT_EQ(found, (std::set<mobj_t *>{right, above}));
	(void)away;
}

TEST_F(MapLinks, LinesAreHandedOutNearestFirstAndATraverserCanStop)
{
	LoadRow(3);
	handed.clear();
	// Along the middle of the row from inside room 0 to inside room 2.
	EXPECT_TRUE(P_PathTraverse(64 * FRACUNIT, 60 * FRACUNIT, 320 * FRACUNIT, 60 * FRACUNIT, PT_ADDLINES, Collect));
	ASSERT_EQ(handed.size(), 2u);
	EXPECT_EQ(handed[0].d.line, &lines[row_.Divider(0)]);
	EXPECT_EQ(handed[1].d.line, &lines[row_.Divider(1)]);
	// The trace is 256 long and starts at 64, so the dividers at 128 and 256 lie at 64 / 256 = 1/4
	// and 192 / 256 = 3/4.
	EXPECT_EQ(handed[0].frac, FRACUNIT / 4);
	EXPECT_EQ(handed[1].frac, FRACUNIT * 3 / 4);

	handed.clear();
	// The false of the callback becomes the result of the traversal, which is how callers learn
	// that something stopped it.
	EXPECT_FALSE(P_PathTraverse(64 * FRACUNIT, 60 * FRACUNIT, 320 * FRACUNIT, 60 * FRACUNIT, PT_ADDLINES, StopAtFirst));
	EXPECT_EQ(handed.size(), 1u);

	// A trace that ends exactly on a line still hands it out (fraction 1.0).
	handed.clear();
	EXPECT_TRUE(P_PathTraverse(64 * FRACUNIT, 60 * FRACUNIT, 128 * FRACUNIT, 60 * FRACUNIT, PT_ADDLINES, Collect));
	ASSERT_EQ(handed.size(), 1u);
	EXPECT_EQ(handed[0].frac, FRACUNIT);
}

// Blocks are 128 units wide, so x 128 is a boundary and the start moves one unit to 129; y 64 is
// not and stays. As a result, a line exactly at the start is not reported.
TEST_F(MapLinks, ATraceStartingOnABlockBoundaryIsNudged)
{
	LoadRow(2);
	handed.clear();
	P_PathTraverse(128 * FRACUNIT, 64 * FRACUNIT, 200 * FRACUNIT, 64 * FRACUNIT, PT_ADDLINES, Collect);
	EXPECT_EQ(g_trace.x, 129 * FRACUNIT);
	EXPECT_EQ(g_trace.y, 64 * FRACUNIT);
	EXPECT_TRUE(handed.empty()) << "the divider lies behind the nudged start";
}

std::vector<mobj_t *> walked;
// The walk callbacks receive just the object, so the one to remove or to stop at is passed in
// through this global.
mobj_t *victim = nullptr;
// Must run once per walk, since a second call would remove the same object again. The test relies
// on the walk ending after the first object.
int32_t RemoveVictim(mobj_t *mo)
{
	walked.push_back(mo);
	P_RemoveMobj(victim);
	return BMIT_CONTINUE;
}
int32_t Walk(mobj_t *mo)
{
	walked.push_back(mo);
	return mo == victim ? BMIT_ABORT : BMIT_CONTINUE;
}

// The walk holds a reference to the next object while the callback runs. If the callback removes
// that object, the way on to the rest of the list is lost: a is skipped, yet the result is true,
// as after a full walk. Callbacks that remove other objects have to reckon with this.
TEST_F(MapLinks, RemovingTheNextObjectEndsTheBlockWalk)
{
	LoadRow(1);
	mobj_t *a = Spawn(30, 30), *b = Spawn(60, 60), *c = Spawn(90, 90); // the block's list: c, b, a
	victim = b;
	walked.clear();
	EXPECT_TRUE(P_BlockThingsIterator(0, 0, RemoveVictim));
	EXPECT_EQ(walked, (std::vector<mobj_t *>{c}));
	EXPECT_EQ(b->thinker.references, 0) << "the held reference is released";

	walked.clear();
	// Stopping by choice differs from losing the next object: BMIT_ABORT makes the result false.
	victim = c;
	EXPECT_FALSE(P_BlockThingsIterator(0, 0, Walk));
	EXPECT_EQ(walked, (std::vector<mobj_t *>{c}));
	victim = nullptr;
	walked.clear();
	EXPECT_TRUE(P_BlockThingsIterator(0, 0, Walk));
	EXPECT_EQ(walked, (std::vector<mobj_t *>{c, a}));
	// Blocks outside the map count as empty, so callers need not clip their ranges.
	EXPECT_TRUE(P_BlockThingsIterator(-1, 0, Walk));
	EXPECT_TRUE(P_BlockThingsIterator(0, 5, Walk));
}

// ------------------------------------------------------------------ the try-move state

TEST_F(MapLinks, TheTryMoveStateIsRestoredWithItsReferences)
{
	LoadRow(1);
	// Ties the test to the layout of the state, so that adding or removing a field shows up here,
	// next to the checks of which pointers are counted.
	EXPECT_EQ(sizeof(trymove_t), 176u);
	mobj_t *mover = Spawn(64, 64), *nested = Spawn(32, 32);
	P_MapStart();
	P_CheckPosition(mover, mover->x, mover->y, nullptr);
	EXPECT_EQ(mover->thinker.references, 1);
	// A plain copy counts no references. Once the nested check takes over the state, the mover's
	// count drops to 0, and the restore has to count it again.
	const trymove_t saved = g_tm;
	P_CheckPosition(nested, nested->x, nested->y, nullptr);
	EXPECT_EQ(mover->thinker.references, 0);
	P_RestoreTMStruct(saved);
	EXPECT_EQ(g_tm.thing, mover);
	EXPECT_EQ(mover->thinker.references, 1);
	EXPECT_EQ(nested->thinker.references, 0);

	// A saved object removed meanwhile is dropped on the way back.
	P_CheckPosition(nested, nested->x, nested->y, nullptr);
	const trymove_t again = g_tm;
	// The copy still names this object. Restoring must notice that it was removed and leave the
	// field null instead of holding it again.
	P_RemoveMobj(nested);
	P_RestoreTMStruct(again);
	EXPECT_EQ(g_tm.thing, nullptr);
	EXPECT_EQ(nested->thinker.references, 0);
	P_MapEnd();
	EXPECT_EQ(g_tm.thing, nullptr);
}

// The state must be empty when a new round of moves begins, so a missing P_MapEnd is caught at the
// next start and not later through a stale object.
TEST_F(MapLinks, MapStartWithAnObjectStillHeldIsFatal)
{
	LoadRow(1);
	mobj_t *mo = Spawn(64, 64);
	P_CheckPosition(mo, mo->x, mo->y, nullptr);
	EXPECT_DEATH(P_MapStart(), "P_MapStart: g_tm.thing set!");
	// The fatal call ran in a child process, so this process still holds the object and has to
	// release it.
	P_MapEnd();
	EXPECT_EQ(mo->thinker.references, 0);
}

} // namespace

} // namespace unity_playsim_maputl_test
