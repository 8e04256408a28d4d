// Node trees of binary maps: the classic SEGS, SSECTORS and NODES lumps, and
// extended trees kept in SSECTORS or NODES. The map data comes from a map text.
#include <gtest/gtest.h>

#include "support/map_lumps.h"
#include "math/m_bbox.h"
#include "map_test_util.h"

namespace unity_world_binary_nodes_test
{

namespace
{

using namespace yrvo::fixtures;

// The room cut along its diagonal: subsector 0 holds the west and north
// walls, subsector 1 the east and south walls.
ClassicNodes ClassicRoom()
{
	// The segs run round the room in line order, so seg i comes from linedef i on its front side.
	// Each entry is start vertex, end vertex, 16-bit angle, linedef, side, offset. Seg 1 carries
	// offset 5 so that a reader that drops or swaps the field is noticed.
	ClassicNodes n;
	n.segs = {{0, 1, 0x4000, 0, 0, 0}, {1, 2, 0, 1, 0, 5}, {2, 3, 0xC000, 2, 0, 0}, {3, 0, 0x8000, 3, 0, 0}};
	// Each pair is a seg count and a first seg: {2, 2} covers segs 2 and 3. The ranges must stay
	// inside the four segs above.
	n.subsectors = {{2, 0}, {2, 2}};
	// Bit 15 of a child marks a subsector, so 0x8001 is subsector 1 and 0x8000 is subsector 0.
	// Without the bit the number would name another node. Each box is given as top, bottom, left,
	// right.
	n.nodes = {{0, 0, 128, 128, {{{128, 0, 0, 128}, {128, 0, 0, 128}}}, {0x8001, 0x8000}}};
	return n;
}

class BinaryNodes : public MapTest
{
protected:
	void SetUp() override
	{
		MapTest::SetUp();
		ASSERT_TRUE(Load(TextmapWriter::Room())) << log;
		// The room was loaded from map text. Clearing the flag afterwards makes the next
		// P_LoadMapBSP treat the level as a binary map and look at the lumps.
		udmf = false;
	}
	void SetClassic(const ClassicNodes &n)
	{
		// Tests call this repeatedly and may then add one of the three names again. They rely on
		// the latest Add of a name being the one that is read.
		lumps.Add("SEGS", n.Segs()).Add("SSECTORS", n.Subsectors()).Add("NODES", n.Nodes());
	}
	ScopedMapLumps lumps;
};

TEST_F(BinaryNodes, ClassicLumpsAreRead)
{
	SetClassic(ClassicRoom());
	P_LoadMapBSP();
	ASSERT_EQ(numsegs, 4u);
	ASSERT_EQ(numsubsectors, 2u);
	ASSERT_EQ(numnodes, 1u);
	EXPECT_EQ(segs[0].angle, ANGLE_90);
	EXPECT_EQ(segs[3].angle, ANGLE_180);
	// Lump offsets are whole units and become fixed point when read. The length is not in the lump
	// at all; it is worked out from the two vertices.
	EXPECT_EQ(segs[1].offset, 5 * FRACUNIT);
	EXPECT_EQ(segs[1].length, 128 * FRACUNIT);
	// Side and front sector are reached through the seg's linedef: seg 2 names linedef 2, side 0,
	// which is sidedef 2 in this room.
	EXPECT_EQ(segs[2].sidedef, &sides[2]);
	EXPECT_EQ(segs[2].frontsector, &sectors[0]);
	EXPECT_FALSE(segs[2].minisegment);
	EXPECT_EQ(subsectors[1].firstline, 2);
	EXPECT_EQ(nodes[0].dx, 128 * FRACUNIT);
	EXPECT_EQ(nodes[0].children[0], 0x8001);
	EXPECT_EQ(nodes[0].bbox[0][BOXTOP], 128 * FRACUNIT);
}

TEST_F(BinaryNodes, ClassicLumpsThatDoNotFitAreRefused)
{
	struct Case
	{
		const char *name;
		std::function<void(ClassicNodes &)> change;
		const char *message;
	};
	const Case cases[] = {
		{"negative vertex", [](ClassicNodes &n) { n.segs[1].v1 = -1; }, "seg 1 has vertices -1 and 2"},
		{"vertex beyond the map", [](ClassicNodes &n) { n.segs[1].v2 = 4; }, "seg 1 has vertices 1 and 4"},
		{"line beyond the map", [](ClassicNodes &n) { n.segs[2].line = 4; }, "seg 2 has linedef 4"},
		{"no line", [](ClassicNodes &n) { n.segs[2].line = -1; }, "seg 2 has linedef -1"},
		{"side 2", [](ClassicNodes &n) { n.segs[0].side = 2; }, "seg 0 has side 2"},
		{"missing back side", [](ClassicNodes &n) { n.segs[0].side = 1; },
			"Seg 0 refers to side 1 of linedef 0, which doesn't exist"},
		{"subsector past the segs",
			[](ClassicNodes &n) {
				// Count 3 from seg 2 would end at 2 + 3 = 5, past the four segs.
				n.subsectors[1] = {3, 2};
			},
			"subsector 1 holds segs 2 to 5 of 4"},
		{"subsector without segs",
			[](ClassicNodes &n) {
				n.subsectors[1] = {0, 2};
			},
			"subsector 1 holds segs 2 to 2"},
		{"child names a later node", [](ClassicNodes &n) { n.nodes[0].children[1] = 1; }, "node 0 has child 0x0001"},
		{"child names a missing subsector", [](ClassicNodes &n) { n.nodes[0].children[1] = 0x8002; },
			"node 0 has child 0x8002"},
	};
	for (const Case &c : cases)
	{
		// A fresh copy for each case keeps one case's damage out of the next, so each message has
		// a single cause.
		ClassicNodes n = ClassicRoom();
		c.change(n);
		SetClassic(n);
		// The death statement runs in a child process, so the loader's partial work there never
		// reaches the level in this process. The message is matched as a regular expression.
		EXPECT_DEATH(P_LoadMapBSP(), c.message) << c.name;
	}
}

TEST_F(BinaryNodes, ShortClassicLumpsAreFatal)
{
	const ClassicNodes n = ClassicRoom();
	SetClassic(n);
	// One byte short of a single record: subsectors take 4 bytes, nodes 28 and segs 12. The record
	// count therefore comes to zero, which must be fatal and not an empty tree.
	lumps.Add("SSECTORS", Bytes(3));
	EXPECT_DEATH(P_LoadMapBSP(), "Level has no subsectors \\(did you forget to run it through a nodesbuilder\\?\\)");
	// Puts the whole SSECTORS back, so the next message can only come from the short NODES.
	SetClassic(n);
	lumps.Add("NODES", Bytes(27));
	EXPECT_DEATH(P_LoadMapBSP(), "Level has no nodes");
	SetClassic(n);
	lumps.Add("SEGS", Bytes(11));
	EXPECT_DEATH(P_LoadMapBSP(), "Level has no segs");
	lumps.Remove("SEGS").Remove("SSECTORS").Remove("NODES");
	EXPECT_DEATH(P_LoadMapBSP(), "Level has no nodes");
}

TEST_F(BinaryNodes, ExtendedTreesInTheirLumps)
{
	// GL trees live in SSECTORS, plain extended trees in NODES.
	const Bytes gl = SplitRoom().nodes.Build();
	// The 28 zero bytes are exactly one classic node, so the lump is not empty. The two subsectors
	// expected below can only come from the tree in SSECTORS.
	lumps.Add("SSECTORS", gl).Add("NODES", Bytes(28));
	P_LoadMapBSP();
	EXPECT_EQ(numsubsectors, 2u);
	EXPECT_EQ(numvertexes, 6u);
	P_UnloadLevel();

	ASSERT_TRUE(Load(RoomGrid(2, 1).text)) << log;
	udmf = false;
	// The GL tree from the first half has to go, or SSECTORS would still offer a tree beside the
	// one in NODES.
	lumps.Remove("SSECTORS").Add("NODES", RoomGrid(2, 1, "XNOD").nodes.Build());
	P_LoadMapBSP();
	EXPECT_EQ(numnodes, 1u);
	EXPECT_EQ(segs[5].v1, &vertexes[5]);
	EXPECT_EQ(segs[5].v2, &vertexes[6]);
	EXPECT_FALSE(segs[5].minisegment);
	EXPECT_EQ(segs[5].offset, 0);

	const struct
	{
		// Two pairs put a signature in the wrong lump (XGLN in NODES, XNOD in SSECTORS). The other
		// two are the compressed forms in the lump that would otherwise suit them.
		const char *lump, *signature;
	} refused[] = {{"NODES", "XGLN"}, {"NODES", "ZNOD"}, {"SSECTORS", "XNOD"}, {"SSECTORS", "ZGLN"}};
	for (const auto &r : refused)
	{
		RoomMap map = RoomGrid(2, 1, r.signature);
		lumps.Remove("NODES").Remove("SSECTORS").Add(r.lump, map.nodes.Build());
		EXPECT_DEATH(P_LoadMapBSP(), "Unsupported BSP format detected") << r.lump << " " << r.signature;
	}
	lumps.Remove("SSECTORS").Add("NODES", RoomGrid(2, 1, "XNOD").nodes.Build());
	// Twelve bytes make one complete seg record. SSECTORS was removed above, so the classic path
	// fails there although NODES holds a usable extended tree.
	lumps.Add("SEGS", Bytes(12));
	EXPECT_DEATH(P_LoadMapBSP(), "Level has no subsectors"); // SEGS present: the classic lumps are read
}

} // namespace

} // namespace unity_world_binary_nodes_test
