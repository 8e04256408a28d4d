// Binary-format maps: the classic lumps read into the map model and their
// binary meanings converted (texture fields, sector types, things, line types,
// tags and line flags).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/md5.h"
#include "fixtures/binary_map.h"
#include "support/map_lumps.h"
#include "map_test_util.h"
#include "render/r_data.h"
#include "temp_dir.hpp"
#include "world/p_binary.h"

namespace unity_world_binary_map_test
{

namespace
{

using namespace yrvo::fixtures;

class BinaryMapLoad : public MapTest
{
protected:
	void SetUp() override
	{
		MapTest::SetUp();
		// The order sets the texture numbers: WALL1 is 1, while 0 is what the tests expect from a
		// field that holds no texture.
		UseTextures({"AASMELLY", "WALL1", "FLOOR1", "CEIL1"});
	}

	// Tests call this again on the same fixture, so they rely on a lump published later taking the
	// place of the one with the same name.
	void Publish(const BinaryMap &m)
	{
		for (const auto &[name, data] : m.Lumps())
			lumps.Add(name, data);
	}
	// Keeps the console output in log, where tests look for warnings. A failed ASSERT here leaves
	// this helper alone; the calling test goes on.
	void LoadMap(const BinaryMap &m)
	{
		Publish(m);
		testing::internal::CaptureStderr();
		const bool loaded = P_LoadMapFromFile();
		log = testing::internal::GetCapturedStderr();
		ASSERT_TRUE(loaded) << log;
		// P_LoadMapFromFile also serves text maps, so this confirms that the binary path was
		// taken.
		ASSERT_FALSE(udmf);
	}

	ScopedMapLumps lumps;
};

TEST_F(BinaryMapLoad, TheRecordsFillTheMapModel)
{
	BinaryMap m = BinaryMap::TwoSectors();
	// Tags are signed 16-bit values, so 0xFFFE arrives as -2.
	m.sectors[1].tag = 0xFFFE;
	m.lines[0].flags = 0x8001; // sign-extended
	// The top four bits of the type are an extra parameter: 0x3BB8 splits into 3 and 0xBB8, which
	// is 3000. The height sits in the flags above the low four bits, so 0x1A5 gives 0x1A, or 26.
	m.things.push_back({10, 20, 270, 0x3BB8, 0x01A5});
	// Type 1705 is turned into 1713 during the load. Its low four flag bits are used up on the
	// way, so 0x123 is left as 0x120.
	m.things.push_back({10, 20, 0, 1705, 0x0123});
	LoadMap(m);

	ASSERT_EQ(numvertexes, 6u);
	ASSERT_EQ(numsectors, 2u);
	ASSERT_EQ(numsides, 8u);
	ASSERT_EQ(numlines, 7u);
	ASSERT_EQ(nummapthings, 4u);
	// Map units are whole numbers in the lump and fixed point in the model.
	EXPECT_EQ(vertexes[3].x, 128 * FRACUNIT);
	EXPECT_FALSE(vertexes[3].floorzset);
	EXPECT_EQ(sectors[1].floorheight, 16 * FRACUNIT);
	EXPECT_EQ(sectors[1].ceilingheight, 128 * FRACUNIT);
	EXPECT_STREQ(levelflats[sectors[1].floorpic].name, "FLOOR1");
	EXPECT_STREQ(levelflats[sectors[1].ceilingpic].name, "CEIL1");
	EXPECT_EQ(sectors[1].lightlevel, 160);
	EXPECT_EQ(Tag_FGet(&sectors[1].taglist), -2);
	EXPECT_EQ(sectors[1].gravity, FRACUNIT);
	EXPECT_EQ(sectors[1].friction, 0xF500);
	EXPECT_EQ(sectors[1].flags, MSF_FLIPSPECIAL_FLOOR);
	EXPECT_EQ(lines[0].flags, 0xFFFF8001u);
	EXPECT_EQ(lines[0].alpha, FRACUNIT);
	EXPECT_EQ(lines[6].frontsector, &sectors[1]);
	EXPECT_EQ(lines[6].backsector, &sectors[0]);
	EXPECT_EQ(sides[0].midtexture, 1);
	EXPECT_EQ(sides[0].toptexture, 0);
	EXPECT_EQ(sectors[0].linecount, 4u);

	const mapthing_t &t = mapthings[2];
	EXPECT_EQ(t.type, 3000);
	EXPECT_EQ(t.extrainfo, 3);
	EXPECT_EQ(t.options, 0x1A5);
	EXPECT_EQ(t.z, 26);
	EXPECT_EQ(t.angle, 270);
	EXPECT_EQ(t.scale, FRACUNIT);
	EXPECT_EQ(t.absolutez, INT32_MAX);
	EXPECT_EQ(mapthings[3].z, 0x123) << "1705 keeps the whole flags as its height";
	EXPECT_EQ(mapthings[3].type, 1713);
	EXPECT_EQ(mapthings[3].options, 0x120);

	// The digest adds the four lumps' digests byte by byte.
	uint8_t sum[16] = {};
	for (const char *name : {"LINEDEFS", "SECTORS", "THINGS", "SIDEDEFS"})
	{
		uint8_t d[16];
		const Bytes &data = lumps.Data(name);
		md5_buffer(reinterpret_cast<const char *>(data.data()), data.size(), d);
		// Each byte wraps at 256 and addition has no order, so the sequence of the four names
		// doesn't affect the result. VERTEXES takes no part in the digest.
		for (int i = 0; i < 16; i++)
			sum[i] = static_cast<uint8_t>(sum[i] + d[i]);
	}
	EXPECT_EQ(std::memcmp(mapmd5, sum, 16), 0);
}

TEST_F(BinaryMapLoad, MissingLumpsAreFatalInOrder)
{
	const BinaryMap m = BinaryMap::TwoSectors();
	for (const char *name : {"THINGS", "VERTEXES", "SECTORS", "SIDEDEFS", "LINEDEFS"})
	{
		// Publishing the whole map again brings back the lump removed in the round before, so one
		// lump at a time is absent.
		Publish(m);
		lumps.Remove(name);
		EXPECT_DEATH(P_LoadMapFromFile(), std::string(name) + " lump not found");
	}
	Publish(m);
	// With two lumps gone, the message names the one checked first, which pins the order of the
	// checks.
	lumps.Remove("LINEDEFS").Remove("THINGS");
	EXPECT_DEATH(P_LoadMapFromFile(), "THINGS lump not found");
}

// The map's classic tree as an extended one (XNOD) in its NODES lump.
NodeLump ExtendedTree(const BinaryMap &m)
{
	NodeLump tree;
	tree.signature = "XNOD";
	tree.mapvertices = static_cast<uint32_t>(m.vertices.size());
	// XNOD stores just a seg count for each subsector and implies the first seg from the running
	// total, so the segs below must keep their subsector order.
	for (const ClassicNodes::Subsector &ss : m.nodes.subsectors)
		tree.subsectors.push_back(ss.count);
	for (const ClassicNodes::Seg &seg : m.nodes.segs)
		tree.segs.push_back({static_cast<uint32_t>(seg.v1), static_cast<uint32_t>(seg.v2),
			static_cast<uint32_t>(seg.line), static_cast<uint8_t>(seg.side)});
	// The classic leaf flag 0x8000 is masked off and the extended one set instead, so 0x8001
	// becomes kSubsector | 1. Both children are marked as leaves without a test, so this fits a
	// tree whose node has two subsectors below it, not a deeper one.
	for (const ClassicNodes::Node &node : m.nodes.nodes)
		tree.nodes.push_back({node.x, node.y, node.dx, node.dy, node.bbox,
			{kSubsector | (node.children[0] & 0x7FFF), kSubsector | (node.children[1] & 0x7FFF)}});
	return tree;
}

// A node builder writing an extended tree leaves SEGS and SSECTORS empty: the
// lumps after them still belong to the map, behind a WAD's map marker as in a
// map WAD inside a PK3.
TEST_F(BinaryMapLoad, ExtendedTreeLoadsFromAWadAndFromAPk3)
{
	const BinaryMap m = BinaryMap::TwoSectors();
	std::vector<std::pair<std::string, Bytes>> maplumps = m.Lumps();
	for (auto &[name, data] : maplumps)
		if (name == "SEGS" || name == "SSECTORS")
			data.clear();
		else if (name == "NODES")
			data = ExtendedTree(m).Build();
	const Bytes mapwad = MapWad("MAP01", maplumps, false);
	TempDir dir;
	const struct
	{
		const char *name;
		Bytes file;
	} cases[] = {{"map.wad", mapwad}, {"map.pk3", Pk3Builder().File("maps/MAP01.wad", mapwad).Build()}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		WriteBytes(dir.file(c.name), c.file);
		testing::internal::CaptureStderr();
		ASSERT_NE(W_InitFile(dir.file(c.name).c_str(), true, true), UINT16_MAX);
		// The map is looked up in the opened archive here, so the fixture's own published lumps
		// play no part in this test.
		curmapvirt = vres_GetMap(W_CheckNumForMap("MAP01", true));
		const bool loaded = P_LoadMapFromFile();
		log = testing::internal::GetCapturedStderr();
		EXPECT_TRUE(loaded) << log;
		EXPECT_EQ(numsectors, 2u);
		EXPECT_EQ(numsubsectors, 2u);
		// One seg for each of the eight sides.
		EXPECT_EQ(numsegs, 8u);
		EXPECT_EQ(subsectors[1].sector, &sectors[0]);
		// MAP01 must come from the file of the current case, so the engine is reset before the
		// next one is opened.
		yrvo::test::ResetEngine();
	}
}

TEST_F(BinaryMapLoad, TextureFieldsCarryTextNumbersAndColormaps)
{
	BinaryMap m = BinaryMap::TwoSectors();
	// Line 6 is two-sided: 332 joins the front text and the back text.
	m.lines[6].special = 332;
	m.sides[6].upper = "HELLO";
	m.sides[7].upper = "WORLD";
	// Line 0: upper, dash, middle.
	m.lines[0].special = 331;
	// The side fields run x offset, y offset, upper, lower, middle, sector. The dash stands for an
	// empty field and adds nothing to the joined text.
	m.sides[0] = {0, 0, "ABC", "-", "DEF", 0};
	// Line 1: a trigger with MT_NULL gives no text.
	m.lines[1].special = 9;
	// Lower case and the trailing letter don't stop the name from counting as MT_NULL.
	m.sides[1] = {0, 0, "mt_nullx", "LOW", "MID", 0};
	// Line 2: a number after the hash sign.
	m.sides[2].upper = "#1289";
	// Line 3: a colormap from the three fields.
	m.lines[3].special = 606;
	// The upper field is the light colour with a strength letter, the lower one the fade colour
	// without a letter, and the middle one packs a flag digit, a two-digit start and a two-digit
	// end: 1, 05, 30.
	m.sides[3] = {0, 0, "#FF0000J", "#104520", "#10530", 1};
	// Line 4: only the upper field of the front side.
	m.lines[4].special = 414;
	m.sides[4] = {0, 0, "NAME", "LOW", "MID", 1};
	LoadMap(m);

	EXPECT_STREQ(lines[6].stringargs[0], "HELLOWORLD");
	EXPECT_EQ(lines[6].stringargs[1], nullptr);
	EXPECT_STREQ(lines[0].stringargs[0], "ABCDEF");
	EXPECT_EQ(sides[0].midtexture, 0);
	EXPECT_EQ(lines[1].stringargs[0], nullptr);
	EXPECT_EQ(sides[1].toptexture, 0);
	// The first three digits form a number, the fourth counts thousands, and one is added: 128 + 9
	// * 1000 + 1 = 9129. The "#" fields of the line cases further down follow the same rule.
	EXPECT_EQ(sides[2].toptexture, 100 + 20 + 8 + 1 + 9000);
	EXPECT_EQ(sides[2].bottomtexture, sides[2].toptexture);
	EXPECT_EQ(sides[2].midtexture, 1) << "the middle field stays a texture";
	ASSERT_NE(sides[3].colormap, nullptr);
	// Colours are stored with red in the lowest byte and the strength in the highest. J is the
	// tenth letter and A counts as 0, so it gives 9.
	EXPECT_EQ(sides[3].colormap->rgba, 0x090000FFu);
	// A colour without a letter gets the strength 0x19, or 25; 10, 45 and 20 appear in reverse
	// because red is lowest.
	EXPECT_EQ(sides[3].colormap->fadergba, 0x19204510u);
	EXPECT_EQ(sides[3].colormap->flags, 1);
	EXPECT_EQ(sides[3].colormap->fadestart, 5);
	EXPECT_EQ(sides[3].colormap->fadeend, 30);
	EXPECT_STREQ(lines[4].stringargs[0], "NAME");
}

TEST_F(BinaryMapLoad, WrappedMiddleTexturesTakeTheirRepeatCountFromTheOffset)
{
	BinaryMap m = BinaryMap::TwoSectors();
	m.lines[6].flags = 0x4 | 0x400;
	// The top four bits hold the repeat count and the low 11 bits the offset. 0x3805 gives 3 and
	// 5, and the bit 0x800 between them is dropped.
	m.sides[6].xoffset = static_cast<int16_t>(0x3805);
	m.sides[7].xoffset = static_cast<int16_t>(0x3805);
	m.lines[6].special = 0;
	LoadMap(m);
	EXPECT_EQ(sides[6].repeatcnt, 3);
	EXPECT_EQ(sides[6].textureoffset, 5 * FRACUNIT);
}

TEST_F(BinaryMapLoad, CustomFofNeedsItsNumberAndItsBackSide)
{
	BinaryMap m = BinaryMap::TwoSectors();
	m.lines[6].special = 259;
	m.sides[7].upper = "xyz";
	Publish(m);
	EXPECT_DEATH(P_LoadMapFromFile(),
		"Custom FOF \\(line id 6\\) needs a value in the linedef's back side upper texture field.");
	m = BinaryMap::TwoSectors();
	m.lines[0].special = 259;
	Publish(m);
	EXPECT_DEATH(P_LoadMapFromFile(), "Custom FOF \\(tag 0\\) found without a linedef back side!");
}

TEST_F(BinaryMapLoad, SectorTypesBecomeFlagsAndSettings)
{
	BinaryMap m = BinaryMap::TwoSectors();
	// Each hex digit is its own setting, read from the lowest: 3 is offroad strength 2, 1 is the
	// line trigger, 0 is nothing and the top 1 is the cheat check activator. The trigger takes its
	// tag from the sector's tag, 7.
	m.sectors[0].special = 0x1013;
	m.sectors[0].tag = 7;
	m.sectors[1].special = 0x85FB; // stumble, invert encore, speed pad, zoom tube start
	LoadMap(m);
	const sector_t &s = sectors[0];
	EXPECT_EQ(s.offroad, 2 * FRACUNIT);
	EXPECT_EQ(s.triggertag, 7);
	EXPECT_TRUE(s.flags & MSF_TRIGGERLINE_PLANE);
	EXPECT_EQ(s.triggerer, TO_MOBJ);
	EXPECT_EQ(s.specialflags, SSF_CHEATCHECKACTIVATOR);
	// The settings are derived beside the number, which stays in place.
	EXPECT_EQ(s.special, 0x1013);
	EXPECT_NE(log.find("Offroad specials will be deprecated soon. Use the TERRAIN effect!"), std::string::npos);

	const sector_t &t = sectors[1];
	EXPECT_EQ(t.damagetype, SD_STUMBLE);
	EXPECT_TRUE(t.flags & MSF_INVERTENCORE);
	EXPECT_EQ(t.specialflags, SSF_ZOOMTUBESTART);
	EXPECT_NE(log.find("Speed Pad special is deprecated. Use the TERRAIN effect!"), std::string::npos);
}

struct ThingCase
{
	const char *name;
	BinaryMap::Thing thing;
	// Receives the map thing built from this entry and checks the fields that the conversion is
	// meant to fill.
	std::function<void(const mapthing_t &)> check;
};

TEST_F(BinaryMapLoad, ThingFieldsBecomeArguments)
{
	const uint16_t EXTRA = 1, SPECIAL = 4, AMBUSH = 8;
	// All entries load together as one map. In the 502 case, 725 / 360 is 2 full turns, and 2 * 15
	// plus the extra parameter 1 gives 31.
	const ThingCase cases[] = {
		{"119 with special and extra", {0, 0, 0, 119, SPECIAL | EXTRA},
			[](const mapthing_t &t) {
				EXPECT_EQ(t.args[0], 0);
				EXPECT_EQ(t.args[1], 0);
			}},
		{"119 with special", {0, 0, 0, 119, SPECIAL | AMBUSH},
			[](const mapthing_t &t) {
				EXPECT_EQ(t.args[0], 2);
				EXPECT_EQ(t.args[1], 1);
			}},
		{"player start with ambush", {0, 0, 0, 5, AMBUSH}, [](const mapthing_t &t) { EXPECT_EQ(t.args[0], 1); }},
		{"135 extra", {0, 0, 0, 135 | 0x2000, 0}, [](const mapthing_t &t) { EXPECT_EQ(t.args[0], 3); }},
		{"204", {0, 0, 0, 204 | 0x3000, EXTRA | AMBUSH},
			[](const mapthing_t &t) {
				EXPECT_EQ(t.args[4], -305);
				EXPECT_EQ(t.args[5], 3);
			}},
		{"502 angle and extra", {0, 0, 725, 502 | 0x1000, 0}, [](const mapthing_t &t) { EXPECT_EQ(t.args[0], 31); }},
		{"753", {0, 0, 0x1234, 753, 0},
			[](const mapthing_t &t) {
				// The angle isn't a direction for this type: its high byte and low byte become two
				// separate arguments.
				EXPECT_EQ(t.args[0], 0x12);
				EXPECT_EQ(t.args[1], 0x34);
			}},
		{"1300 negative angle", {0, 0, static_cast<int16_t>(0xE400), 1300 | 0x2000, AMBUSH},
			[](const mapthing_t &t) {
				// 0xE400 is negative as a 16-bit angle. Its top three bits are -1 as a signed
				// number and the next three are 1, each in half seconds of 35 tics, so -35 / 2 and
				// 35 / 2 truncate to -17 and 17.
				EXPECT_EQ(t.args[0], -17);
				EXPECT_EQ(t.args[1], 17);
				// 80 less 5 for each step of the extra parameter: 80 - 5 * 2 = 70.
				EXPECT_EQ(t.args[2], 70);
				EXPECT_EQ(t.args[3], 1);
			}},
		{"1703 special and extra", {0, 0, 0x2005, 1703 | 0x2000, SPECIAL | EXTRA | AMBUSH},
			[](const mapthing_t &t) {
				// The angle 0x2005 splits into 2 and 5. The 5 is kept as it is, while the 2 and
				// the extra parameter 2 are each multiplied by 32, giving 64 twice.
				EXPECT_EQ(t.args[0], 5);
				EXPECT_EQ(t.args[1], 64);
				EXPECT_EQ(t.args[2], 64);
				EXPECT_EQ(t.args[3], 2);
				EXPECT_EQ(t.args[4], 1);
			}},
		{"1704 pitch", {0, 0, 0, 1704, 0x0005},
			[](const mapthing_t &t) {
				// The low four flag bits count steps of 30 degrees from a shifted zero: (5 + 9) %
				// 12 = 2, so 60 degrees. The bits are then cleared so that they aren't read as
				// ordinary flags.
				EXPECT_EQ(t.pitch, 60);
				EXPECT_EQ(t.options, 0);
			}},
		{"1713 angles", {0, 0, static_cast<int16_t>(0x8040), 1713, 0x0013},
			[](const mapthing_t &t) {
				// The high and low bytes are fractions of a full turn in 256 steps: 0x80 * 360 /
				// 256 = 180 and 0x40 * 360 / 256 = 90. The byte has to be read as unsigned, or the
				// first would come out as -180.
				EXPECT_EQ(t.angle, 180);
				EXPECT_EQ(t.pitch, 90);
				// The low four flag bits set the size: 3 * 16 + 32 = 80.
				EXPECT_EQ(t.args[0], 80);
				EXPECT_EQ(t.options, 0x10);
			}},
		{"2001 waypoint without its line", {0, 0, 12, 2001 | 0x1000, (40 << 4) | SPECIAL},
			[](const mapthing_t &t) {
				// The angle field carries the id. The height 40 moves from the flags to args[0],
				// which is why z ends at 0.
				EXPECT_EQ(t.tid, 12);
				EXPECT_EQ(t.args[0], 40);
				EXPECT_EQ(t.z, 0);
				EXPECT_EQ(t.args[2], 8 | 2);
			}},
		{"3441", {0, 0, 0, 3441 | 0x5000, 0xF},
			[](const mapthing_t &t) {
				EXPECT_EQ(t.args[0], 0xD);
				EXPECT_EQ(t.args[1], 5);
			}},
		{"290 takes its id from the extra parameter", {0, 0, 0, 290 | 0x7000, 0},
			[](const mapthing_t &t) { EXPECT_EQ(t.tid, 7); }},
		{"760 polyobject anchor takes its id from the angle", {0, 0, 9, 760, 0},
			[](const mapthing_t &t) { EXPECT_EQ(t.tid, 9); }},
		{"761 polyobject spawn spot takes its id from the angle", {0, 0, 9, 761, 0},
			[](const mapthing_t &t) { EXPECT_EQ(t.tid, 9); }},
	};
	BinaryMap m = BinaryMap::TwoSectors();
	// The default things must go, or mapthings[i] would no longer line up with cases[i].
	m.things.clear();
	for (const ThingCase &c : cases)
		m.things.push_back(c.thing);
	LoadMap(m);
	for (std::size_t i = 0; i < std::size(cases); i++)
	{
		SCOPED_TRACE(cases[i].name);
		cases[i].check(mapthings[i]);
	}
}

struct LineCase
{
	const char *name;
	// Edits a fresh two-sector map before it is loaded; check then reads the engine's globals and
	// the captured output.
	std::function<void(BinaryMap &)> change;
	std::function<void(const std::string &log)> check;
};

TEST_F(BinaryMapLoad, LineTypesBecomeSpecialsAndArguments)
{
	const LineCase cases[] = {
		{"905 translucency", [](BinaryMap &m) { m.lines[6].special = 905; },
			[](const std::string &) {
				EXPECT_EQ(lines[6].special, 905);
				// The last digit sets the strength, but the groups count it differently: 905 gives
				// four tenths, 915 five.
				EXPECT_EQ(lines[6].alpha, 4 * FRACUNIT / 10);
				EXPECT_EQ(lines[6].blendmode, AST_ALPHA);
			}},
		{"915 additive", [](BinaryMap &m) { m.lines[6].special = 915; },
			[](const std::string &) {
				EXPECT_EQ(lines[6].alpha, FRACUNIT / 2);
				EXPECT_EQ(lines[6].blendmode, AST_ADD);
			}},
		{"940 modulate", [](BinaryMap &m) { m.lines[6].special = 940; },
			[](const std::string &) {
				EXPECT_EQ(lines[6].alpha, FRACUNIT);
				EXPECT_EQ(lines[6].blendmode, AST_MODULATE);
			}},
		{"401 with 0x8",
			[](BinaryMap &m) {
				m.lines[6].special = 401;
				m.lines[6].flags = 0x4 | 0x8;
				m.lines[6].tag = 9;
			},
			[](const std::string &) {
				// Type 401 is folded into 400, with the tag moved to args[1] and the variant kept
				// in the other arguments.
				EXPECT_EQ(lines[6].special, 400);
				EXPECT_EQ(lines[6].args[1], 9);
				EXPECT_EQ(lines[6].args[2], 1);
				EXPECT_EQ(lines[6].args[3], 1);
				EXPECT_EQ(lines[6].executordelay, 1);
			}},
		{"7 with both plane flags and 0x2000",
			[](BinaryMap &m) {
				m.lines[0].special = 7;
				// 0x800 and 0x1000 each exclude one plane, so together they leave nothing to
				// align. The load warns, clears both bits and still aligns the floor, leaving the
				// ceiling as it was.
				m.lines[0].flags = 0x800 | 0x1000 | 0x2000;
				m.lines[0].tag = 5;
				m.sectors[1].tag = 5;
				m.sides[0].xoffset = 8;
				m.sides[0].yoffset = 4;
			},
			[](const std::string &log) {
				// The alignment is applied to the tagged sector while loading, so the line has no
				// special left afterwards.
				EXPECT_EQ(lines[0].special, 0);
				EXPECT_EQ(lines[0].flags & 0x1800u, 0u);
				EXPECT_NE(log.find("Flat alignment linedef (tag 5) doesn't have anything to do.\nConsider changing"),
					std::string::npos);
				EXPECT_EQ(sectors[1].floorxoffset, 8 * FRACUNIT);
				EXPECT_EQ(sectors[1].flooryoffset, 4 * FRACUNIT);
				// Angles wrap as unsigned values, so 0 minus 90 degrees is 270.
				EXPECT_EQ(sectors[1].floorangle, ANGLE_270) << "minus the line's angle (north)";
				EXPECT_EQ(sectors[1].ceilingxoffset, 0);
			}},
		{"102 alpha 1128",
			[](BinaryMap &m) {
				m.lines[6].special = 102;
				m.sides[6].upper = "#1271";
			},
			[](const std::string &) {
				EXPECT_EQ(lines[6].special, 100);
				// "#1271" reads as 1000 + 127 + 1 = 1128. The remainder 128 is the alpha and the
				// thousand goes to args[2].
				EXPECT_EQ(lines[6].args[1], 128);
				EXPECT_EQ(lines[6].args[2], 1);
				EXPECT_EQ(lines[6].args[3], 0x10);
			}},
		{"102 alpha 902",
			[](BinaryMap &m) {
				m.lines[6].special = 102;
				m.sides[6].upper = "#901";
			},
			[](const std::string &) {
				EXPECT_EQ(lines[6].args[1], 255);
				EXPECT_EQ(lines[6].args[2], 2);
			}},
		{"102 alpha 256",
			[](BinaryMap &m) {
				m.lines[6].special = 102;
				m.sides[6].upper = "#255";
			},
			[](const std::string &) {
				// 256 is stored without being cut to 255, and args[3] becomes 0x30 where the 1128
				// case has 0x10.
				EXPECT_EQ(lines[6].args[1], 256);
				EXPECT_EQ(lines[6].args[3], 0x30);
			}},
		{"540 friction",
			[](BinaryMap &m) {
				m.lines[0].special = 540;
				m.lines[0].tag = 3;
				m.sectors[1].tag = 3;
				m.sides[0].xoffset = 8;
			},
			[](const std::string &) {
				// The offset 8 is doubled to 16 and lowers the default: 0xF500 - 0x1EB8 * 16 /
				// 0x80 = 62720 - 983 = 61737. The untagged sector keeps the default.
				EXPECT_EQ(sectors[1].friction, 61737);
				EXPECT_EQ(sectors[0].friction, 0xF500);
			}},
		{"97 tags from the front offsets",
			[](BinaryMap &m) {
				m.lines[0].special = 97;
				m.lines[0].flags = 0x2000;
				m.lines[0].tag = 11;
				m.sides[0].xoffset = 3;
			},
			[](const std::string &) {
				const tagset_t &t = sectors[0].taglist;
				// The sector's own tag stays first; the line's tag and the front x offset are
				// added behind it.
				ASSERT_EQ(t.count, 3);
				EXPECT_EQ(t.tags[0], 0);
				EXPECT_EQ(t.tags[1], 11);
				EXPECT_EQ(t.tags[2], 3);
				EXPECT_EQ(Tag_Iterate_Sectors(3, 0), 0) << "the tag groups are built after the binary tags";
			}},
		{"455 with an offset below one unit",
			[](BinaryMap &m) {
				m.lines[0].special = 455;
				m.sides[0].yoffset = 0;
				m.sides[0].upper = "#FF0000";
			},
			[](const std::string &) {
				EXPECT_EQ(lines[0].special, 455);
				EXPECT_EQ(lines[0].args[2], 0);
			}},
		{"455 with an offset",
			[](BinaryMap &m) {
				m.lines[0].special = 455;
				// The sign is dropped and 256 / 5 is rounded up to 52. The zero offset of the case
				// before gives 0, with no division to make.
				m.sides[0].yoffset = -5;
			},
			[](const std::string &) { EXPECT_EQ(lines[0].args[2], 52); }},
		{"8 sector flags",
			[](BinaryMap &m) {
				m.lines[0].special = 8;
				m.lines[0].tag = 4;
				m.lines[0].flags = 0x40 | 0x100 | 0x10;
				m.sectors[1].tag = 4;
			},
			[](const std::string &) {
				EXPECT_EQ(lines[0].special, 0) << "removed unless its front sector's type says otherwise";
				// The comparison is exact: the ceiling flag has replaced the MSF_FLIPSPECIAL_FLOOR
				// that sectors get by default.
				EXPECT_EQ(sectors[1].flags, MSF_FLIPSPECIAL_CEILING | MSF_TRIGGERSPECIAL_TOUCH | MSF_RIPPLE_CEILING);
			}},
		{"61 crusher from the length",
			[](BinaryMap &m) {
				m.lines[0].special = 62;
				m.lines[0].tag = 2;
			},
			[](const std::string &) {
				// Type 62 is folded into 61 with args[1] telling the two apart. The length gives
				// 64, and the second value is a quarter of that.
				EXPECT_EQ(lines[0].special, 61);
				EXPECT_EQ(lines[0].args[1], 1);
				EXPECT_EQ(lines[0].args[2], 64);
				EXPECT_EQ(lines[0].args[3], 16);
			}},
		{"unlisted specials keep their number", [](BinaryMap &m) { m.lines[0].special = 999; },
			[](const std::string &) {
				EXPECT_EQ(lines[0].special, 999);
				EXPECT_EQ(lines[0].args[0], 0);
			}},
		{"lower unpegged toggles the middle peg; 100-299 copy dontpegtop to skewtd",
			[](BinaryMap &m) {
				// 0x100 is the middle peg and 0x10 toggles it back off. 0x8 is then copied to
				// ML_SKEWTD, which is the one of the two flags left.
				m.lines[6].flags = 0x4 | 0x10 | 0x100 | 0x8;
				m.lines[6].special = 100;
			},
			[](const std::string &) { EXPECT_EQ(lines[6].flags & (ML_MIDPEG | ML_SKEWTD), uint32_t{ML_SKEWTD}); }},
	};
	for (const LineCase &c : cases)
	{
		SCOPED_TRACE(c.name);
		// The cases share one fixture, so the level of the previous round is released before the
		// next load fills the same globals.
		P_UnloadLevel();
		BinaryMap m = BinaryMap::TwoSectors();
		c.change(m);
		LoadMap(m);
		c.check(log);
	}
}

} // namespace

} // namespace unity_world_binary_map_test
