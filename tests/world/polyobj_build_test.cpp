// Building polyobjects from spawn spots, anchors and special-20 outlines;
// the id lookup and the links into the blockmap and subsectors.
#include <algorithm>
#include <functional>
#include <set>

#include "polyobj_test_util.h"

namespace unity_world_polyobj_build_test
{

namespace
{

using namespace yrvo::fixtures;

// A 64-unit square drawn at (100, 100), its anchor at its centre.
PolyMap OneSquare(int flags = 0)
{
	PolyMap map;
	// The corners run from 100 to 164, so the centre is (132, 132), the anchor position that the
	// tests pass to Place.
	PolyOutline square = SquareOutline(1, 100, 100, 64);
	square.flags = flags;
	map.outlines.push_back(square);
	return map;
}

// Walks the chain of one blockmap cell. Cells are stored row by row, and the index is not checked,
// so column and row must lie inside the blockmap.
bool InCell(const polyobj_t *po, int column, int row)
{
	for (polymaplink_t *link = polyblocklinks[row * bmapwidth + column]; link; link = link->next)
		if (link->po == po)
			return true;
	return false;
}

// Follows the chain that starts at the subsector's polyList. A polyobject has one subsecnext, so
// it can be in one such chain at a time.
bool InSubsector(const polyobj_t *po, const subsector_t *ss)
{
	for (polyobj_t *p = ss->polyList; p; p = p->subsecnext)
		if (p == po)
			return true;
	return false;
}

using Points = std::set<std::pair<fixed16_t, fixed16_t>>;

Points VertexPoints(const polyobj_t *po)
{
	Points points;
	for (std::size_t i = 0; i < po->numvertices; i++)
		points.insert({po->vertices[i]->x, po->vertices[i]->y});
	return points;
}

Points Square(int x, int y, int size)
{
	return {{Units(x), Units(y)}, {Units(x + size), Units(y)}, {Units(x + size), Units(y + size)},
		{Units(x), Units(y + size)}};
}

class PolyBuild : public PolyTest
{
};

TEST_F(PolyBuild, OutlineIsMovedAroundTheSpawnSpot)
{
	LoadMap(OneSquare());
	// Place takes the spawn spot, then the anchor. The outline moves by their difference, (700 -
	// 132, 300 - 132) = (568, 168), so the corner at (100, 100) lands on (668, 268).
	Place(1, Units(700), Units(300), Units(132), Units(132));
	Build();

	polyobj_t *po = Polyobj_GetForNum(1);
	ASSERT_NE(po, nullptr) << log;
	EXPECT_TRUE(Logged("PO ID: 1; Num verts: 4\n")) << log;
	EXPECT_EQ(po->numlines, 4u);
	EXPECT_EQ(po->numvertices, 4u);
	EXPECT_EQ(po->numsegs, 8u);
	EXPECT_EQ(po->parent, -1);
	EXPECT_EQ(po->flags, 0x3Fu);
	EXPECT_EQ(po->thrust, FRACUNIT);
	EXPECT_EQ(po->origin.x, Units(700));
	EXPECT_EQ(po->origin.y, Units(300));
	EXPECT_EQ(VertexPoints(po), Square(668, 268, 64));
	// Rest vertices are offsets from the origin: a vertex at x 668 is stored as -32.
	for (std::size_t i = 0; i < po->numvertices; i++)
	{
		EXPECT_EQ(po->restverts[i].x, po->vertices[i]->x - Units(700));
		EXPECT_EQ(po->restverts[i].y, po->vertices[i]->y - Units(300));
	}
	for (std::size_t i = 0; i < po->numlines; i++)
	{
		EXPECT_EQ(po->lines[i]->polyobj, po);
		EXPECT_EQ(po->lines[i]->bbox[BOXLEFT], std::min(po->lines[i]->v1->x, po->lines[i]->v2->x));
		EXPECT_EQ(po->lines[i]->bbox[BOXTOP], std::max(po->lines[i]->v1->y, po->lines[i]->v2->y));
	}
	EXPECT_EQ(Polyobj_ControlSector(po), &sectors[1]);
	// Back segs belong to the polyobject too but start out hidden.
	for (std::size_t i = 0; i < po->numsegs; i++)
	{
		EXPECT_EQ(po->segs[i]->polyowner, po);
		EXPECT_EQ(po->segs[i]->polyhidden, po->segs[i]->side == 1 ? 1 : 0);
	}
	// The centre lies right of the split: subsector 0; the cells are column 5, row 2.
	EXPECT_EQ(po->centre.x, Units(700));
	EXPECT_EQ(po->centre.y, Units(300));
	EXPECT_TRUE(po->insubsector);
	EXPECT_TRUE(InSubsector(po, &subsectors[0]));
	EXPECT_TRUE(po->inblockmap);
	// Cells are 128 units wide: x 668 to 732 lies within 640 to 768, and y 268 to 332 within 256
	// to 384.
	EXPECT_TRUE(InCell(po, 5, 2));
	EXPECT_FALSE(InCell(po, 0, 0));
}

// One broken setup: edit changes the outline before the map is loaded, place then spawns the spots
// and anchors, and message must appear in the log of the build.
struct BuildFailure
{
	const char *name;
	std::function<void(PolyMap &)> edit;
	std::function<void(PolyTest &)> place;
	const char *message;
	bool found; // whether polyobject 1 is found afterwards
};

TEST_F(PolyBuild, EachFaultIsReportedAndTheLevelGoesOn)
{
	auto none = [](PolyMap &) {};
	auto standard = [](PolyTest &t) { t.Place(1, Units(300), Units(300), Units(132), Units(132)); };
	const BuildFailure cases[] = {
		{"open outline", [](PolyMap &m) { m.outlines[0].closed = false; }, standard, "Polyobject 1 is not closed\n",
			false},
		{"no special-20 line", [](PolyMap &m) { m.outlines[0].startline = false; }, standard, "Polyobject 1 is empty\n",
			false},
		{"spot without outline", none,
			[](PolyTest &t) {
				// Polyobject 1 is set up properly, so finding it afterwards shows that the fault
				// in 2 does not stop the build.
				t.Place(1, Units(300), Units(300), Units(132), Units(132));
				t.Spawn(kSpotType, Units(600), Units(600), 0, 2);
			},
			"Polyobject 2 is empty\n", true},
		{"anchor of an unknown id", none,
			[](PolyTest &t) {
				t.Place(1, Units(300), Units(300), Units(132), Units(132));
				t.Spawn(kAnchorType, Units(132), Units(132), 0, 9);
			},
			"Bad polyobject 9 for anchor point\n", true},
		{"anchor of a broken polyobject", [](PolyMap &m) { m.outlines[0].closed = false; }, standard,
			"Bad polyobject 1 for anchor point\n", false},
		{"two anchors", none,
			[](PolyTest &t) {
				// Place has already spawned an anchor for id 1, so the next line adds the second.
				t.Place(1, Units(300), Units(300), Units(132), Units(132));
				t.Spawn(kAnchorType, Units(132), Units(132), 0, 1);
			},
			"Polyobj 1 has more than one anchor\n", true},
	};
	for (const BuildFailure &c : cases)
	{
		// The cases reuse id 1 and the same outline, so the level is started anew for each.
		Restart();
		PolyMap map = OneSquare();
		c.edit(map);
		LoadMap(map);
		c.place(*this);
		Build();
		EXPECT_TRUE(Logged(c.message)) << c.name << ": " << log;
		EXPECT_EQ(Polyobj_GetForNum(1) != nullptr, c.found) << c.name;
	}
}

TEST_F(PolyBuild, UnclosedOutlineKeepsItsSegsAndNeverMoves)
{
	PolyMap map = OneSquare();
	map.outlines[0].closed = false;
	LoadMap(map);
	Place(1, Units(300), Units(300), Units(132), Units(132));
	Build();
	ASSERT_EQ(numPolyObjects, 1);
	// The lookup does not return a broken polyobject, so the array is read directly.
	polyobj_t *po = &PolyObjects[0];
	EXPECT_TRUE(po->broken);
	EXPECT_EQ(po->numsegs, 6u);                                              // three lines, front and back
	EXPECT_EQ(log.find("is not closed"), log.rfind("is not closed")) << log; // reported once
	EXPECT_FALSE(po->inblockmap);
	EXPECT_FALSE(po->insubsector);
	EXPECT_FALSE(Polyobj_moveXY(po, Units(8), 0, true));
	EXPECT_FALSE(Polyobj_rotate(po, ANGLE_90, false, false, true));
	EXPECT_EQ(VertexPoints(po),
		Points(
			{{Units(100), Units(100)}, {Units(164), Units(100)}, {Units(164), Units(164)}, {Units(100), Units(164)}}));
}

TEST_F(PolyBuild, SecondSpotWithTheSameIdIsBroken)
{
	LoadMap(OneSquare());
	Place(1, Units(300), Units(300), Units(132), Units(132));
	Spawn(kSpotType, Units(800), Units(800), 0, 1);
	Build();
	ASSERT_EQ(numPolyObjects, 2);
	EXPECT_TRUE(Logged("Polyobject id conflict: 1\n")) << log;
	EXPECT_FALSE(PolyObjects[0].broken);
	EXPECT_TRUE(PolyObjects[1].broken);
	EXPECT_EQ(Polyobj_GetForNum(1), &PolyObjects[0]);
}

TEST_F(PolyBuild, WithoutAnchorTheOutlineStaysWhereDrawn)
{
	LoadMap(OneSquare());
	Spawn(kSpotType, Units(700), Units(300), 0, 1);
	Build();
	polyobj_t *po = Polyobj_GetForNum(1);
	ASSERT_NE(po, nullptr);
	EXPECT_EQ(VertexPoints(po), Square(100, 100, 64));
	// Without an anchor the polyobject is linked into the blockmap but into no subsector. Its span
	// of 100 to 164 crosses the cell border at 128, so it covers columns and rows 0 and 1.
	EXPECT_FALSE(po->insubsector);
	EXPECT_TRUE(po->inblockmap);
	EXPECT_TRUE(InCell(po, 0, 0));
	EXPECT_TRUE(InCell(po, 1, 1));
	for (std::size_t i = 0; i < po->numvertices; i++)
		EXPECT_EQ(po->restverts[i].x, po->vertices[i]->x); // absolute
}

TEST_F(PolyBuild, OneSidedPolyobjectHasNoBackSegs)
{
	LoadMap(OneSquare(0x1));
	Place(1, Units(300), Units(300), Units(132), Units(132));
	Build();
	polyobj_t *po = Polyobj_GetForNum(1);
	ASSERT_NE(po, nullptr);
	EXPECT_EQ(po->numsegs, 4u);
	for (std::size_t i = 0; i < po->numsegs; i++)
		EXPECT_EQ(po->segs[i]->side, 0);
	// The whole level is searched, because a back seg left out of po->segs would not be seen by
	// the loop above.
	for (std::size_t i = 0; i < numsegs; i++)
		EXPECT_EQ(segs[i].polyhidden, 0);
}

TEST_F(PolyBuild, FirstLineArgumentsGiveParentTranslucencyAndFlags)
{
	struct Case
	{
		int flags, translucency, parent;
		// Flags add up from the default 0x3F: 0x1 sets 0x800 and 0x2 clears 0x3, so 0x3 gives
		// 0x83C.
		uint32_t wantflags;
		// Translucency is held within 0 to 10, so 15 becomes 10 and -3 becomes 0. A parent of 0 is
		// kept as an id; -1 stands for none.
		int32_t wanttranslucency, wantdamage, wantparent;
	};
	const Case cases[] = {
		{0x0, 0, -1, 0x3F, 0, 0, -1},
		{0x1, 0, -1, 0x83F, 0, 0, -1},
		{0x2, 0, -1, 0x3C, 0, 0, -1},
		{0x3, 0, -1, 0x83C, 0, 0, -1},
		{0x6, 0, -1, 0x23C, 0, 0, -1}, // intangible, then the pushable stop
		{0x8, 0, -1, 0x0F, 0, 0, -1},
		{0x10, 0, -1, 0x43F, 0, 0, -1},
		{0x20, 0, -1, 0x3F, 0, 3, -1},
		{0x40, 0, -1, 0x203F, 0, 0, -1},
		{0x0, 15, 7, 0x3F, 10, 0, 7},
		{0x0, -3, 0, 0x3F, 0, 0, 0},
	};
	for (const Case &c : cases)
	{
		Restart();
		PolyMap map = OneSquare(c.flags);
		map.outlines[0].translucency = c.translucency;
		map.outlines[0].parent = c.parent;
		map.outlines[0].triggertag = 12;
		LoadMap(map);
		Place(1, Units(300), Units(300), Units(132), Units(132));
		Build();
		const polyobj_t *po = Polyobj_GetForNum(1);
		ASSERT_NE(po, nullptr) << c.flags;
		EXPECT_EQ(po->flags, c.wantflags) << c.flags;
		EXPECT_EQ(po->spawnflags, c.wantflags) << c.flags;
		EXPECT_EQ(po->translucency, c.wanttranslucency) << c.translucency;
		EXPECT_EQ(po->spawntranslucency, c.wanttranslucency) << c.translucency;
		EXPECT_EQ(po->damage, c.wantdamage) << c.flags;
		EXPECT_EQ(po->parent, c.wantparent) << c.parent;
		EXPECT_EQ(po->triggertag, 0); // map text: no trigger tag
	}
}

TEST_F(PolyBuild, LookupFollowsTheHashChains)
{
	// Three polyobjects: ids -3, 5 and 2 fall into buckets 0, 2 and 2.
	PolyMap map;
	map.outlines = {SquareOutline(-3, 100, 100, 32), SquareOutline(5, 200, 100, 32), SquareOutline(2, 300, 100, 32)};
	LoadMap(map);
	Spawn(kSpotType, Units(600), Units(200), 0, -3);
	Spawn(kSpotType, Units(700), Units(200), 0, 5);
	Spawn(kSpotType, Units(800), Units(200), 0, 2);
	Build();
	ASSERT_EQ(numPolyObjects, 3);
	// 5 and 2 share a bucket, so finding both takes a walk along the chain rather than a look at
	// its head.
	EXPECT_EQ(Polyobj_GetForNum(-3), &PolyObjects[0]);
	EXPECT_EQ(Polyobj_GetForNum(5), &PolyObjects[1]);
	EXPECT_EQ(Polyobj_GetForNum(2), &PolyObjects[2]);
	// INT32_MIN has no positive counterpart in 32 bits, so a negative id must be brought into the
	// bucket range without negating it.
	for (int id : {0, 1, 8, -5, INT32_MIN, INT32_MAX})
		EXPECT_EQ(Polyobj_GetForNum(id), nullptr) << id;
}

TEST_F(PolyBuild, LevelWithoutPolyobjectsFindsNothing)
{
	LoadMap(OneSquare());
	// An anchor alone creates no polyobject; with no spot there is no array, and the lookup must
	// return null without reading it.
	Spawn(kAnchorType, Units(132), Units(132), 0, 1);
	Build();
	EXPECT_EQ(PolyObjects, nullptr);
	EXPECT_EQ(numPolyObjects, 0);
	for (int id : {0, 1, -1})
		EXPECT_EQ(Polyobj_GetForNum(id), nullptr);
}

TEST_F(PolyBuild, RelinkingRecyclesBlockmapNodes)
{
	LoadMap(OneSquare());
	Place(1, Units(300), Units(300), Units(132), Units(132));
	Build();
	polyobj_t *po = Polyobj_GetForNum(1);
	ASSERT_NE(po, nullptr);
	ASSERT_TRUE(InCell(po, 2, 2));
	// The outline, 268 to 332 both ways, fits in one cell and so uses one node, which lets the
	// checks below compare the freelist with a single pointer.
	polymaplink_t *node = polyblocklinks[2 * bmapwidth + 2];

	Polyobj_removeFromBlockmap(po);
	EXPECT_FALSE(po->inblockmap);
	EXPECT_EQ(polyblocklinks[2 * bmapwidth + 2], nullptr);
	// Unlinking puts the node on the freelist with its po cleared; linking again takes it from
	// there instead of allocating, which leaves the list empty.
	EXPECT_EQ(bmap_freelist, node);
	EXPECT_EQ(node->po, nullptr);

	Polyobj_linkToBlockmap(po);
	EXPECT_EQ(bmap_freelist, nullptr);
	EXPECT_EQ(polyblocklinks[2 * bmapwidth + 2], node);
	EXPECT_EQ(node->po, po);
}

} // namespace

} // namespace unity_world_polyobj_build_test
