// Loading a whole map: the map text with its node tree, blockmap and reject,
// the line pass, linking, spawn copies, the digest, and the refusals of maps
// whose tree or lumps do not fit.
#include <gtest/gtest.h>

#include <functional>

#include "core/md5.h"
#include "game/g_game.h"
#include "resources/p_mapheader.h"
#include "support/map_lumps.h"
#include "map_test_util.h"
#include "math/m_bbox.h"
#include "playsim/p_tick.h"
#include "render/r_main.h"
#include "world/p_polyobj.h"
#include "world/p_slopes.h"
#include "world/taglist.h"
#include "support/engine_states.h"

namespace unity_world_map_load_test
{

namespace
{

using namespace yrvo::fixtures;

// The ending shared by the messages of a refused map, matched as a pattern against the output of
// the dying process.
constexpr const char *kCorrupt = "Invalid or corrupt map";

// Loads from map lumps rather than from a bare text, so a ScopedMapLumps has to be in place before
// LoadMap is called.
class MapLoad : public MapTest
{
protected:
	bool LoadMap()
	{
		// Each load replaces log. Refusals that end the process call P_LoadMapFromFile directly
		// instead, since EXPECT_DEATH reads the error output itself.
		testing::internal::CaptureStderr();
		const bool loaded = P_LoadMapFromFile();
		log = testing::internal::GetCapturedStderr();
		return loaded;
	}
};

// Nothing that pointed into a level outlives its unloading: the map's lumps,
// its format, the tag groups, slopes, polyobjects and thinker lists.
TEST_F(MapLoad, UnloadingForgetsEverythingThatPointedIntoTheLevel)
{
	ScopedTextures tex({"AASMELLY", "WALL", "FLOOR1"});
	RoomMap map = SplitRoom();
	// Puts sector 0 into tag group 5, so that the group has a member to lose.
	map.text.Set("sector", 0, "id", "5");
	ScopedMapLumps lumps(map);
	ASSERT_TRUE(LoadMap()) << log;
	// Confirms the tag is found while the level is loaded; without this, the -1 after unloading
	// would prove nothing.
	ASSERT_EQ(Tag_Iterate_Sectors(5, 0), 0);
	P_AddSlope(0);
	// The thinker is level memory, so a list that still linked to it after unloading would point
	// at freed memory.
	auto *thinker = static_cast<thinker_t *>(Z_Calloc(sizeof(thinker_t), ZT_LEVEL, nullptr));
	P_AddThinker(THINK_MAIN, thinker);

	P_UnloadLevel();
	EXPECT_EQ(curmapvirt, nullptr);
	EXPECT_FALSE(udmf);
	EXPECT_EQ(udmf_version, 0);
	EXPECT_EQ(Tag_Iterate_Sectors(5, 0), -1);
	EXPECT_EQ(slopelist, nullptr);
	EXPECT_EQ(slopecount, 0);
	EXPECT_EQ(PolyObjects, nullptr);
	// An empty thinker list is a head that points to itself.
	EXPECT_EQ(thlist[THINK_MAIN].next, &thlist[THINK_MAIN]);
	EXPECT_EQ(foundflats, nullptr);
	EXPECT_EQ(numsectors, 0u);
}

TEST_F(MapLoad, SplitRoomBuildsTreeSegsLinksAndDigest)
{
	ScopedTextures tex({"AASMELLY", "WALL", "FLOOR1"});
	const RoomMap map = SplitRoom();
	ScopedMapLumps lumps(map);
	ASSERT_TRUE(LoadMap()) << log;

	// The text holds the four corners; the tree adds vertices 4 and 5 where the partition at x =
	// 64 meets the bottom and top walls.
	EXPECT_EQ(numvertexes, 6u);
	EXPECT_EQ(num_orig_vertexes, 4u);
	EXPECT_EQ(vertexes[5].x, 64 * FRACUNIT);
	EXPECT_EQ(vertexes[5].y, 128 * FRACUNIT);
	// The lines were read before the tree's vertices joined the table, so their pointers must lead
	// into the table as it is now.
	for (std::size_t i = 0; i < numlines; i++)
	{
		EXPECT_EQ(lines[i].v1, &vertexes[i]) << "line " << i << " follows the grown table";
		EXPECT_EQ(lines[i].v2, &vertexes[(i + 1) % 4]);
	}

	ASSERT_EQ(numnodes, 1u);
	EXPECT_EQ(nodes[0].x, 64 * FRACUNIT);
	EXPECT_EQ(nodes[0].dy, 128 * FRACUNIT);
	// Bit 15 marks a child as a subsector and the bits below it are its index, so 0x8001 is
	// subsector 1. Child 0 is the right half, x above 64, and child 1 the left.
	EXPECT_EQ(nodes[0].children[0], 0x8000);
	EXPECT_EQ(nodes[0].children[1], 0x8001);
	EXPECT_EQ(nodes[0].bbox[1][BOXRIGHT], 64 * FRACUNIT);

	ASSERT_EQ(numsubsectors, 2u);
	ASSERT_EQ(numsegs, 8u);
	EXPECT_EQ(subsectors[0].firstline, 0);
	EXPECT_EQ(subsectors[0].numlines, 4);
	EXPECT_EQ(subsectors[1].firstline, 4);
	EXPECT_EQ(subsectors[1].sector, &sectors[0]);

	struct SegCase
	{
		std::size_t seg;
		int v1, v2, line;
		binangle_t angle;
		int offset, length;
		int8_t light;
	};
	const SegCase cases[] = {
		{0, 5, 2, 1, 0, 64, 64, -2},
		{1, 2, 3, 2, ANGLE_270, 0, 128, 2},
		{2, 3, 4, 3, ANGLE_180, 0, 64, -2},
		{3, 4, 5, -1, ANGLE_90, 0, 128, 2},
		{4, 4, 0, 3, ANGLE_180, 64, 64, -2},
		{6, 1, 5, 1, 0, 0, 64, -2},
	};
	for (const SegCase &c : cases)
	{
		const seg_t &seg = segs[c.seg];
		SCOPED_TRACE(c.seg);
		EXPECT_EQ(seg.v1, &vertexes[c.v1]);
		EXPECT_EQ(seg.v2, &vertexes[c.v2]);
		EXPECT_EQ(seg.angle, c.angle);
		EXPECT_EQ(seg.offset, c.offset * FRACUNIT);
		EXPECT_EQ(seg.length, c.length * FRACUNIT);
		EXPECT_EQ(seg.lightoffset, c.light);
		// The fine offset keeps eight steps for each coarse one, so -2 pairs with -16.
		EXPECT_EQ(seg.finelightoffset, c.light * 8);
		// A minisegment runs along the partition and has no wall, so the line and side checks
		// below do not apply to it.
		if (c.line < 0)
		{
			EXPECT_TRUE(seg.minisegment);
			EXPECT_EQ(seg.linedef, nullptr);
			continue;
		}
		EXPECT_EQ(seg.linedef, &lines[c.line]);
		EXPECT_EQ(seg.sidedef, &sides[c.line]);
		EXPECT_EQ(seg.frontsector, &sectors[0]);
		EXPECT_EQ(seg.backsector, nullptr);
	}

	EXPECT_EQ(R_PointInSubsector(96 * FRACUNIT, 32 * FRACUNIT), &subsectors[0]);
	EXPECT_EQ(R_PointInSubsector(32 * FRACUNIT, 32 * FRACUNIT), &subsectors[1]);

	ASSERT_EQ(sectors[0].linecount, 4u);
	for (std::size_t i = 0; i < 4; i++)
		EXPECT_EQ(sectors[0].lines[i], &lines[i]);
	// The sound origin is the middle of the room's box, which spans 0 to 128 on both axes.
	EXPECT_EQ(sectors[0].soundorg.x, 64 * FRACUNIT);
	EXPECT_EQ(sectors[0].soundorg.y, 64 * FRACUNIT);
	EXPECT_EQ(lines[0].frontsector, &sectors[0]);

	ASSERT_EQ(numlevelflats, 3u);
	EXPECT_STREQ(levelflats[skyflatnum].name, "F_SKY1");
	EXPECT_EQ(skyflatnum, 2);

	ASSERT_NE(spawnsectors, nullptr);
	EXPECT_EQ(spawnsectors[0].ceilingheight, sectors[0].ceilingheight);
	// The sector copy owns its own tag array with equal contents, while the line copy further down
	// shares the array of its line.
	EXPECT_NE(spawnsectors[0].taglist.tags, sectors[0].taglist.tags);
	EXPECT_EQ(spawnsectors[0].taglist.tags[0], sectors[0].taglist.tags[0]);
	EXPECT_EQ(spawnlines[2].taglist.tags, lines[2].taglist.tags);
	EXPECT_EQ(spawnsides[3].sector, sides[3].sector);

	uint8_t digest[16];
	// The digest covers the bytes of the map text; the node lump does not enter into it.
	const std::string text = map.text.Text();
	md5_buffer(text.data(), text.size(), digest);
	EXPECT_EQ(0, std::memcmp(mapmd5, digest, 16));
	EXPECT_NE(log.find("Making MD5"), std::string::npos);
	EXPECT_NE(log.find("MD5 calc took"), std::string::npos);

	ASSERT_NE(blockmap, nullptr);
	EXPECT_EQ(bmapwidth, 2);
	EXPECT_EQ(rejectmatrix, nullptr);
}

TEST_F(MapLoad, TreeWithoutNodesAnswersItsOneSubsector)
{
	ScopedTextures tex({"WALL"});
	ScopedMapLumps lumps(RoomGrid(1, 1));
	ASSERT_TRUE(LoadMap()) << log;
	EXPECT_EQ(numnodes, 0u);
	// The point lies far above the room, whose top is 128. With no node to test against, the
	// lookup still answers subsector 0.
	EXPECT_EQ(R_PointInSubsector(5 * FRACUNIT, 300 * FRACUNIT), &subsectors[0]);
	fixed16_t box[4];
	P_GetMapBounds(box);
	EXPECT_EQ(box[BOXLEFT], 0);
	EXPECT_EQ(box[BOXBOTTOM], 0);
	EXPECT_EQ(box[BOXRIGHT], 128 * FRACUNIT);
	EXPECT_EQ(box[BOXTOP], 128 * FRACUNIT);
}

TEST_F(MapLoad, BoundsOfATreeAreTheRootsChildBoxes)
{
	ScopedTextures tex({"WALL"});
	ScopedMapLumps lumps(RoomGrid(3, 2));
	ASSERT_TRUE(LoadMap()) << log;
	fixed16_t box[4];
	P_GetMapBounds(box);
	EXPECT_EQ(box[BOXLEFT], 0);
	// Rooms are 128 wide and start every 160 units, so the third column ends at 2 * 160 + 128 =
	// 448.
	EXPECT_EQ(box[BOXRIGHT], (2 * 160 + 128) * FRACUNIT);
	EXPECT_EQ(box[BOXTOP], (160 + 128) * FRACUNIT);
	// Every room's centre finds its own subsector through the tree.
	for (std::size_t k = 0; k < 6; k++)
	{
		// Room 4, for example, is in column 4 % 3 = 1 and row 4 / 3 = 1, with its centre at (224,
		// 224).
		const fixed16_t x = static_cast<fixed16_t>((k % 3) * 160 + 64) * FRACUNIT;
		const fixed16_t y = static_cast<fixed16_t>((k / 3) * 160 + 64) * FRACUNIT;
		EXPECT_EQ(R_PointInSubsector(x, y)->sector, &sectors[k]) << k;
	}
}

// Changes to the split room's tree that still load.
TEST_F(MapLoad, ExtendedTreeVariants)
{
	ScopedTextures tex({"WALL"});
	{
		SCOPED_TRACE("XGL3: only the low 16 bits name the line; all ones is a minisegment");
		RoomMap map = SplitRoom("XGL3");
		// The low 16 bits are 3, the line this seg already had, so the set high bit must change
		// nothing.
		map.nodes.segs[2].line = 0x00010003;
		ScopedMapLumps lumps(map);
		ASSERT_TRUE(LoadMap()) << log;
		EXPECT_EQ(segs[2].linedef, &lines[3]);
		EXPECT_TRUE(segs[3].minisegment);
		EXPECT_EQ(nodes[0].x, 64 * FRACUNIT);
		P_UnloadLevel();
	}
	{
		SCOPED_TRACE("a subsector starting with a minisegment starts at its first wall");
		RoomMap map = SplitRoom();
		auto &s = map.nodes.segs;
		// Moves the minisegment, seg 3, to the front; the other three keep their order behind it.
		std::rotate(s.begin(), s.begin() + 3, s.begin() + 4);
		ScopedMapLumps lumps(map);
		ASSERT_TRUE(LoadMap()) << log;
		EXPECT_TRUE(segs[0].minisegment);
		// The minisegment stays in the seg table but drops out of the subsector's range, which
		// becomes segs 1 to 3.
		EXPECT_EQ(subsectors[0].firstline, 1);
		EXPECT_EQ(subsectors[0].numlines, 3);
		// A seg ends where the next one starts and the last wraps round to the first, so skipping
		// the minisegment must not break this chain.
		EXPECT_EQ(segs[0].v2, segs[1].v1);
		EXPECT_EQ(segs[3].v2, segs[0].v1); // the loop still closes
		P_UnloadLevel();
	}
	{
		SCOPED_TRACE("10 new vertices on a map of 500");
		// 125 rooms of four corners make the 500 vertices. The new ones take indices 500 to 509,
		// so the last has x = 9.
		RoomMap map = RoomGrid(125, 1);
		for (int i = 0; i < 10; i++)
			map.nodes.newvertices.push_back({i * FRACUNIT, -FRACUNIT});
		ScopedMapLumps lumps(map);
		ASSERT_TRUE(LoadMap()) << log;
		EXPECT_EQ(numvertexes, 510u);
		EXPECT_EQ(num_orig_vertexes, 500u);
		EXPECT_EQ(vertexes[509].x, 9 * FRACUNIT);
		EXPECT_EQ(lines[499].v2, &vertexes[496]);
		P_UnloadLevel();
	}
	{
		SCOPED_TRACE("a subsector child with bit 31 and low bits 7 becomes 0x8007");
		// Eight rooms give subsectors 0 to 7, so one node has to name the last of them.
		ScopedMapLumps lumps(RoomGrid(4, 2));
		ASSERT_TRUE(LoadMap()) << log;
		bool found = false;
		for (std::size_t i = 0; i < numnodes; i++)
			found |= nodes[i].children[0] == 0x8007 || nodes[i].children[1] == 0x8007;
		EXPECT_TRUE(found);
	}
}

// One way to break a valid tree: change edits the split room before its lumps are built, and
// message is a pattern the error output must match.
struct RefusedTree
{
	const char *name;
	std::function<void(RoomMap &)> change;
	const char *message;
};

TEST_F(MapLoad, BrokenTreesAreRefused)
{
	// The counts come in pairs. 30000 subsectors pass the limit but do not fit the lump, while
	// 32769 is one more than a 15-bit index can name. Dropping a seg from subsector 1 leaves 4 + 3
	// = 7 against 8 in the tree. A child that is its own node would make a walk down the tree go
	// round forever. In 0xC0000001, bits 31 and 30 move to bits 15 and 14, giving 0xc001, a
	// subsector the map does not have.
	const RefusedTree cases[] = {
		{"XNOD in ZNODES", [](RoomMap &m) { m.nodes.signature = "XNOD"; },
			"Unsupported BSP format detected.*Map .* is corrupt: .*Invalid or corrupt map"},
		{"compressed GL", [](RoomMap &m) { m.nodes.signature = "ZGLN"; }, "Unsupported BSP format detected"},
		{"compressed", [](RoomMap &m) { m.nodes.signature = "ZNOD"; }, "Unsupported BSP format detected"},
		{"unknown", [](RoomMap &m) { m.nodes.signature = "QQQQ"; }, "Unsupported BSP format detected"},
		{"vertex count", [](RoomMap &m) { m.nodes.mapvertices = 5; },
			"Vertex count in map data and nodes differ!.*is corrupt.*Invalid or corrupt map"},
		{"bad vertex", [](RoomMap &m) { m.nodes.segs[5].v1 = 99; }, "Seg 5 in subsector 1 has invalid vertex 99!"},
		{"bad line", [](RoomMap &m) { m.nodes.segs[1].line = 77; }, "Seg 1 in subsector 0 has invalid linedef 77!"},
		{"bad side", [](RoomMap &m) { m.nodes.segs[1].side = 2; }, "corrupt: seg 1 has side 2.*Invalid"},
		{"missing side", [](RoomMap &m) { m.nodes.segs[1].side = 1; },
			"P_InitializeSeg: Seg 1 refers to side 1 of linedef 2, which doesn't exist!"},
		{"only minisegments",
			[](RoomMap &m) { m.nodes.segs[4].line = m.nodes.segs[5].line = m.nodes.segs[6].line = 0xFFFF; },
			"Subsector 1 does not have any valid segs!"},
		{"seg counts disagree", [](RoomMap &m) { m.nodes.subsectors[1] = 3; },
			"the subsectors hold 7 segs, the tree 8"},
		{"new vertices beyond the lump", [](RoomMap &m) { m.nodes.newvertexcount = 0x40000000; },
			"extra vertices: 1073741824 records do not fit"},
		{"subsectors beyond the lump", [](RoomMap &m) { m.nodes.subsectorcount = 30000; },
			"subsectors: 30000 records do not fit"},
		{"too many subsectors", [](RoomMap &m) { m.nodes.subsectorcount = 32769; }, "has 32769 subsectors"},
		{"no subsectors", [](RoomMap &m) { m.nodes.subsectorcount = 0; }, "has 0 subsectors"},
		{"nodes beyond the lump", [](RoomMap &m) { m.nodes.nodecount = 5; }, "nodes: 5 records do not fit"},
		{"too many nodes", [](RoomMap &m) { m.nodes.nodecount = 40000; }, "has 40000 nodes"},
		{"child names its own node", [](RoomMap &m) { m.nodes.nodes[0].children[1] = 0; }, "node 0 has child 0x0000"},
		{"child names a missing subsector", [](RoomMap &m) { m.nodes.nodes[0].children[0] = kSubsector | 2; },
			"node 0 has child 0x8002"},
		{"bit 30 makes another subsector", [](RoomMap &m) { m.nodes.nodes[0].children[0] = 0xC0000001; },
			"node 0 has child 0xc001"},
	};
	for (const RefusedTree &c : cases)
	{
		// Each row starts from a fresh room, so one change cannot hide behind the one before it.
		RoomMap map = SplitRoom();
		c.change(map);
		ScopedMapLumps lumps(map);
		// The load dies in a child process, which leaves this process without a half-loaded level
		// for the next row.
		EXPECT_DEATH(P_LoadMapFromFile(), c.message) << c.name;
	}
}

TEST_F(MapLoad, CutOrMissingTreesAreRefused)
{
	const RoomMap map = SplitRoom();
	const Bytes whole = map.nodes.Build();
	ScopedMapLumps lumps(map);
	// The cuts fall inside the signature, inside the header after it, in the middle of the tree,
	// and one byte before its end.
	for (std::size_t cut : {std::size_t{2}, std::size_t{10}, whole.size() / 2, whole.size() - 1})
	{
		lumps.Add("ZNODES", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
		EXPECT_DEATH(P_LoadMapFromFile(), kCorrupt) << "cut at " << cut;
	}
	// An empty lump and a missing one must give the same message.
	lumps.Add("ZNODES", Bytes{});
	EXPECT_DEATH(P_LoadMapFromFile(), "Level has no nodes \\(does your map have at least 2 sectors\\?\\)");
	lumps.Remove("ZNODES");
	EXPECT_DEATH(P_LoadMapFromFile(), "Level has no nodes");
}

TEST_F(MapLoad, CorruptMapsNameTheirMapHeader)
{
	mapheader_t header{};
	char name[] = "RR_TESTMAP";
	header.lumpname = name;
	// A header table counts from 0 while maps count from 1, so this single entry belongs to map 1.
	mapheader_t *table[] = {&header};
	mapheaderinfo = table;
	nummapheaders = 1;
	yrvo::test::UseGameMap(1);
	EXPECT_DEATH(CorruptMapError("broken"),
		"Map RR_TESTMAP is corrupt: broken\n.*Invalid or corrupt map.\nLook in log file or text console for technical "
		"details.");
	// Map 3 lies beyond the table and has no name to show, so the message falls back to its index,
	// 3 - 1 = 2.
	yrvo::test::UseGameMap(3);
	EXPECT_DEATH(CorruptMapError("broken"), "Map ID 2 is corrupt: broken");
	yrvo::test::UseGameMap(1);
	// The table and header are locals of this test, so the global pointer is cleared before they
	// go.
	mapheaderinfo = nullptr;
	nummapheaders = 0;
}

TEST_F(MapLoad, MapsWithoutTextAreReadAsBinaryAndScanErrorsReturnFalse)
{
	ScopedMapLumps lumps;
	// Without a TEXTMAP lump the map is taken as binary, and that reader stops at the first lump
	// it misses.
	lumps.Add("LINEDEFS", Bytes(14));
	EXPECT_DEATH(P_LoadMapFromFile(), "THINGS lump not found");

	// The text now decides the format although LINEDEFS is still there. A scan error is reported
	// by the return value and does not end the process.
	lumps.Add("TEXTMAP", ToBytes("vertex { x = 0; y = 0; }"));
	EXPECT_FALSE(LoadMap());
	EXPECT_NE(log.find("No namespace at beginning of lump!"), std::string::npos) << log;
}

TEST_F(MapLoad, LinksSharedAndLonelySectors)
{
	ScopedTextures tex({"WALL"});
	RoomMap map = SplitRoom();
	// A second sector that no line touches, and line 0 with the room on both sides.
	map.text.Block("sector",
		{{"heightfloor", "8"}, {"heightceiling", "64"}, {"texturefloor", TextmapWriter::Quote("F")},
			{"textureceiling", TextmapWriter::Quote("C")}});
	// The room's own sides are 0 to 3, so this one is side 4.
	map.text.Block("sidedef", {{"sector", "0"}});
	map.text.Set("linedef", 0, "sideback", "4");
	map.text.Set("linedef", 0, "twosided", "true");
	// Line 1 claims a back side the map does not have.
	map.text.Set("linedef", 1, "sideback", "99");
	map.text.Set("linedef", 1, "twosided", "true");
	ScopedMapLumps lumps(map);
	ASSERT_TRUE(LoadMap()) << log;
	EXPECT_EQ(sectors[0].linecount, 4u);
	EXPECT_EQ(sectors[1].linecount, 0u);
	EXPECT_EQ(sectors[1].lines, nullptr);
	// Without lines there is no box to take a middle from, so x stays 0, while the height still
	// follows the floor at 8.
	EXPECT_EQ(sectors[1].soundorg.x, 0);
	EXPECT_EQ(sectors[1].soundorg.z, 8 * FRACUNIT);
	EXPECT_NE(log.find("P_LinkMapData: sector 1 has no lines"), std::string::npos) << log;
	EXPECT_EQ(lines[0].backsector, &sectors[0]);
	EXPECT_EQ(segs[5].backsector, &sectors[0]);
	// Side 99 does not exist, so the line loses both its back side and its two-sided flag, and seg
	// 0 on it gets no back sector.
	EXPECT_EQ(lines[1].backsector, nullptr);
	EXPECT_FALSE(lines[1].flags & ML_TWOSIDED);
	EXPECT_EQ(segs[0].backsector, nullptr);
}

TEST_F(MapLoad, LinkingRefusesSubsectorsWithoutASide)
{
	ScopedTextures tex({"WALL"});
	ScopedMapLumps lumps(SplitRoom());
	ASSERT_TRUE(LoadMap()) << log;
	// The eight segs are numbered 0 to 7, so 8 is the first index past the end.
	subsectors[1].firstline = 8;
	EXPECT_DEATH(P_LinkMapData(), "P_LinkMapData: ss->firstline invalid \\(subsector 1, firstline refers to 8 of 8\\)");
	// Seg 3 is the minisegment on the partition, which has no side to take a sector from.
	subsectors[1].firstline = 3;
	EXPECT_DEATH(P_LinkMapData(), "P_LinkMapData: seg->sidedef is NULL \\(subsector 1, firstline is 3\\)");
	// Seg 4 is a proper wall on side 3, so the check gets past the side and fails on its missing
	// sector.
	subsectors[1].firstline = 4;
	sides[3].sector = nullptr;
	EXPECT_DEATH(P_LinkMapData(),
		"P_LinkMapData: seg->sidedef->sector is NULL \\(subsector 1, firstline is 4, sidedef is 3\\)");
}

} // namespace

} // namespace unity_world_map_load_test
