/*
 * Runs short Lua scripts against small levels built in memory and checks how the level bindings
 * answer: records, arrays, iterators, tag lists, 3D floors, slopes, polyobjects, map headers and
 * the blockmap search. A case goes from ExpectOutcomes through ExpectOutcome into RunScript and
 * comes back as the script global result or as printed error text. Scripts and C++ share one
 * level, so many tests write on one side and look on the other. The fixtures build the level and
 * set gamestate before their tests run, and cases in one list see what earlier ones changed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fixtures/polyobj_map.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "core/z_zone.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/level_specials_fixture.h"
#include "world/polyobj_test_util.h"
#include "world/p_polyobj.h"
#include "world/p_slopes.h"
#include "support/scoped_value.h"

namespace unity_lua_lua_maplib_test
{

using testing::HasSubstr;
using yrvo::fixtures::RoomSpec;
using yrvo::test::RunScript;
using yrvo::test::Scoped;
using yrvo::test::ScriptGlobal;

struct script_case
{
	// Statements placed right after "local result", so they may declare locals of their own. A
	// script that assigns nothing leaves nil, which differs from an expected error text, so a
	// write that should be refused but passes fails its case.
	std::string script;
	std::string expected; // the value of result, or the error's text
};

// Runs the script and expects the value it leaves in its local result, or the text of the error it raises.
void ExpectOutcome(const std::string &script, const std::string &expected)
{
	SCOPED_TRACE(script);
	// Script and export form one chunk: an error in the script stops it before rawset, and the
	// global then keeps the value of an earlier case. rawset stores without going through a
	// metamethod of _G.
	const std::string output = RunScript("local result " + script + " rawset(_G, 'result', tostring(result))");
	// Printed text is taken as a failure, so the possibly stale global is compared only when
	// nothing was printed. A script run through here must not print when it succeeds.
	if (output.empty())
		EXPECT_EQ(ScriptGlobal("result"), expected);
	else
		EXPECT_THAT(output, HasSubstr(expected));
}

void ExpectOutcomes(const std::vector<script_case> &cases)
{
	// The order of the cases matters: they run on the same level, and a later one may read what an
	// earlier one wrote, as the tag list cases do.
	for (const script_case &c : cases)
		ExpectOutcome(c.script, c.expected);
}

// Room 0 (tag 5) holds a 3D floor of control room 1; room 2 (tag 5 too) is plain.
class ScriptMap : public LevelSpecialsTest
{
protected:
	void SetUp() override
	{
		LevelSpecialsTest::SetUp();
		LoadRooms({RoomSpec{.tag = 5, .ceiling = 256},
			RoomSpec{.tag = 7, .floor = 32, .ceiling = 64, .special = 100, .args = {5}, .linetag = 9},
			RoomSpec{.tag = 5}});
		// At the title screen scripts are refused the level arrays, so the state has to be set
		// before a test reads one.
		gamestate = GS_LEVEL;
		rover = AddFakeFloor(0, 1, FOF_EXISTS | FOF_SOLID | FOF_RENDERALL);
		RunScript(""); // the state's greeting is printed once
	}

	// Lets a test set the 3D floor's fields directly and compare them with what a script sees
	// through sectors[0].ffloors().
	ffloor_t *rover = nullptr;
};

TEST_F(ScriptMap, SectorFieldsReadWriteAndRefuse)
{
	sectors[0].lightlevel = 160;
	ExpectOutcomes({
		{"result = sectors[0].valid and sectors[0][nil]", "true"},
		{"result = #sectors[2]", "2"},
		{"result = sectors[0].nothing", "invalid option 'nothing'"},
		{"result = sectors[0].floorheight", "0"},
		{"result = sectors[1].ceilingheight == 64 * FRACUNIT", "true"},
		{"result = sectors[0].heightsec", "nil"},
		{"sectors[0].lightlevel = 65536 + 200 result = sectors[0].lightlevel", "200"},
		{"sectors[0].floorlightabsolute = 1", "boolean expected, got number"},
		{"sectors[0].ceilingpic = 'NEWFLAT' result = sectors[0].ceilingpic", "NEWFLAT"},
		{"sectors[0].friction = 1", "sector_t field 'friction' cannot be set."},
		{"sectors[0].taglist = nil", "sector_t field 'taglist' cannot be set directly."},
		{"sectors[0].valid = false", "sector_t field 'valid' cannot be set."},
		{"sectors[0].tag = 40000 result = sectors[0].tag", "40000"},
		{"result = #sectors[0].lines .. ' ' .. tostring(sectors[0].lines[4]) .. ' ' .. #sectors[0].lines[0]",
			"4 nil 0"},
		{"result = sectors[0].lines[-1]", "nil"},
		{"result = sectors[0].args[9] .. ' ' .. #sectors[0].args .. ' ' .. #sectors[0].stringargs", "0 10 2"},
		{"result = sectors[0].args[10]", "'sector_t.args' index cannot be 10"},
		{"result = lines[4].args[0] .. ' ' .. tostring(lines[4].stringargs[1])", "5 nil"},
		{"result = lines[4].stringargs[2]", "'line_t.stringargs' index cannot be 2"},
		{"result = lines[4].sidenum[1] .. ' ' .. tostring(lines[4].sidenum[2]) .. ' ' .. "
		 "tostring(lines[4].backside)",
			"65535 nil nil"},
		{"result = lines[4].frontside.sector == sectors[1] and lines[4].frontsector == sectors[1]", "true"},
		{"result = lines[4].tag .. ' ' .. lines[4].special .. ' ' .. lines[4].slopetype", "9 100 vertical"},
		{"lines[4].special = 1", "attempt to index"},
		{"sides[0].rowoffset = 8 result = sides[0].rowoffset", "8"},
		{"sides[0].line = nil", "side_t field 'line' cannot be set."},
		{"result = sides[0].line == lines[0] and #sides[0]", "0"},
		{"result = vertexes[1].x .. ' ' .. tostring(vertexes[1].floorzset) .. ' ' .. #vertexes[1]",
			std::to_string(vertexes[1].x) + " false 1"},
		{"result = subsectors[0].sector == sectors[0] and subsectors.nothing", "invalid option 'nothing'"},
		{"result = sectors[-1]", "nil"},
		{"result = #sectors .. ' ' .. #lines .. ' ' .. #sides .. ' ' .. #vertexes .. ' ' .. #subsectors",
			std::to_string(numsectors) + " " + std::to_string(numlines) + " " + std::to_string(numsides) + " " +
				std::to_string(numvertexes) + " " + std::to_string(numsubsectors)},
	});
	// Looked up on the C side as well, because a binding that merely remembered the script's value
	// would pass the cases above.
	EXPECT_EQ(sectors[0].lightlevel, 200);
	EXPECT_EQ(sides[0].rowoffset, 8);

	// Cleared first, so that the flag can only be true afterwards if the script's write to the
	// sector flags raised it.
	CheckForReverseGravity = false;
	RunScript("sectors[2].flags = 128");
	EXPECT_TRUE(CheckForReverseGravity);
}

TEST_F(ScriptMap, HudAndCommandHooksMayNotChangeSectorsButMaySides)
{
	{
		// The block ends the HUD state before the command state begins, so each refusal text can
		// be put down to one of them.
		const Scoped<int32_t> hud(hud_running, 1);
		ExpectOutcome("sectors[0].special = 1", "Do not alter sector_t in HUD rendering code!");
		ExpectOutcome("sides[0].toptexture = 2 result = sides[0].toptexture", "2");
	}
	const Scoped<int32_t> cmd(hook_cmd_running, 1);
	ExpectOutcome("sectors[0].special = 1", "Do not alter sector_t in CMD building code!");
	// Walking the 3D floors is allowed in this state; the assignment inside the loop is what gets
	// refused.
	ExpectOutcome("for r in sectors[0].ffloors() do r.alpha = 1 end", "Do not alter ffloor_t in CMD building code!");
}

TEST_F(ScriptMap, ArraysAndRecordListsIterate)
{
	// Both objects stand in room 0. The script accepts either one at each step, so the test does
	// not depend on the order in which the sector's list returns them.
	mobj_t *a = PlaceObject(0, 0, MT_RING);
	mobj_t *b = PlaceObject(0, 0, MT_RING);
	yrvo::test::SetScriptGlobal("a", a, "MOBJ_T*");
	yrvo::test::SetScriptGlobal("b", b, "MOBJ_T*");
	// sectors.iterate is handed to the loop uncalled: Lua's generic for calls it with a state and
	// a control value, while the bare sectors.iterate() passes no arguments and is refused.
	// thinglist, ffloors and polyList are different, as they are called once and return the step
	// function to loop with.
	ExpectOutcomes({
		{"local n = 0 for s in sectors.iterate do n = n + 1 end result = n", std::to_string(numsectors)},
		{"local n = 0 for s in vertexes.iterate do n = n + 1 end result = n", std::to_string(numvertexes)},
		{"result = sectors.iterate()", "Don't call sectors.iterate() directly, use it as 'for sector in"},
		{"result = sides.iterate(nil, lines[0])", "SIDE_T* expected, got userdata"},
		{"local s = '' for mo in sectors[0].thinglist() do s = s .. tostring(mo == a or mo == b) .. ' ' end result = s",
			"true true "},
		{"local n = 0 for mo in sectors[2].thinglist() do n = n + 1 end result = n", "0"},
		{"local n = 0 for r in sectors[0].ffloors() do n = n + 1 result = r.sector == sectors[1] end", "true"},
		{"local n = 0 for po in subsectors[0].polyList() do n = n + 1 end result = n", "0"},
	});
	// A removed object handed back to the walk ends it.
	RunScript("rawset(_G, 'walk', {sectors[0].thinglist()})");
	P_RemoveMobj(a);
	P_RemoveMobj(b);
	// walk holds what thinglist returned before the removal: walk[1] is the step function and
	// walk[2] its state. Passing a as the control value imitates a loop whose current object was
	// removed by its body.
	ExpectOutcome("result = walk[1](walk[2], a)", "nil");
}

TEST_F(ScriptMap, PlaneWritesCarryWhatStandsOnThem)
{
	mobj_t *mo = PlaceObject(2, 0);
	ASSERT_EQ(mo->floorz, 0);
	// A height write runs a position check that uses the shared try-move state. Its value from
	// before is kept, because a move in progress would lose its object if the write left another
	// one there.
	mobj_t *const moving = g_tm.thing;
	// The floor rises from 0 to 8 units, and the object's z must follow from 0 to 8 units with it.
	RunScript("sectors[2].floorheight = 8 * FRACUNIT");
	EXPECT_EQ(sectors[2].floorheight, 8 * FRACUNIT);
	EXPECT_EQ(mo->z, 8 * FRACUNIT) << "the object stood on the floor";
	EXPECT_EQ(g_tm.thing, moving) << "the try-move state was put back";

	RunScript("for r in sectors[0].ffloors() do r.topheight = 48 * FRACUNIT end");
	EXPECT_EQ(sectors[1].ceilingheight, 48 * FRACUNIT) << "a 3D floor's top is its control sector's ceiling";
}

TEST_F(ScriptMap, FlagLayoutsTranslateBothWays)
{
	// One row pairs the three separate engine fields with the single flags word that scripts read
	// for them.
	struct flag_case
	{
		uint32_t fofflags;
		uint8_t busttype;
		uint32_t bustflags;
		uint32_t oldflags; // as read
	};
	// The first two rows differ in busttype alone, which shows that BT_TOUCH adds 0x8000000. In
	// the third, FOF_PLATFORM brings FOF_REVERSEPLATFORM along. FOF_BOUNCY and FOF_SPLAT add
	// nothing to the fourth: they have no bit in this word.
	const flag_case reads[] = {
		{FOF_EXISTS | FOF_RIPPLE, BT_REGULAR, 0, FOF_EXISTS | 0x40000000u},
		{FOF_EXISTS | FOF_RIPPLE, BT_TOUCH, 0, FOF_EXISTS | 0x40000000u | 0x8000000u},
		{FOF_PLATFORM, BT_REGULAR, 0, FOF_PLATFORM | FOF_REVERSEPLATFORM},
		{FOF_BOUNCY | FOF_SPLAT | FOF_COLORMAPONLY, BT_STRONG, 0, 0x80000000u | 0x20000000u},
		{0, BT_SPINBUST, FB_ONLYBOTTOM, 0x10000000u | 0x200000u},
	};
	for (const flag_case &c : reads)
	{
		// Each row sets all three fields, so nothing of the previous row leaks into the word being
		// read.
		rover->fofflags = c.fofflags, rover->busttype = c.busttype, rover->bustflags = c.bustflags;
		// Scripts see the word as a signed 32-bit number, so the expected value is cast before it
		// is printed: 0x80000000 | 0x20000000 becomes -1610612736.
		ExpectOutcome("for r in sectors[0].ffloors() do result = r.flags end",
			std::to_string(static_cast<int32_t>(c.oldflags)));
	}

	// These bits cannot be expressed in the script's flags word. They are set here to show that
	// writing the word leaves them alone instead of clearing them.
	rover->fofflags = FOF_BOUNCY | FOF_SPLAT;
	rover->bustflags = FB_PUSHABLES;
	// One write is spread over three fields: it adds FOF_GOOWATER and FOF_EXISTS to fofflags and
	// FB_ONLYBOTTOM to bustflags, and 0x8000000 turns the BT_SPINBUST left by the last row into
	// BT_TOUCH.
	RunScript("for r in sectors[0].ffloors() do r.flags = 0x200000 | 0x8000000 | 1 end");
	EXPECT_EQ(rover->fofflags, FOF_BOUNCY | FOF_SPLAT | FOF_GOOWATER | FOF_EXISTS);
	EXPECT_EQ(rover->bustflags, FB_PUSHABLES | FB_ONLYBOTTOM);
	EXPECT_EQ(rover->busttype, BT_TOUCH);

	// The mark belongs to sector 0, which holds the 3D floor, and not to its control sector.
	// Writing fofflags back unchanged must leave it false; writing 1 drops the other bits, so it
	// counts as a change.
	sectors[0].moved = false;
	RunScript("for r in sectors[0].ffloors() do r.fofflags = r.fofflags end");
	EXPECT_FALSE(sectors[0].moved) << "an unchanged value";
	RunScript("for r in sectors[0].ffloors() do r.fofflags = 1 end");
	EXPECT_TRUE(sectors[0].moved);
	// busttype has no direct write; a script changes it through flags, as above.
	ExpectOutcome("for r in sectors[0].ffloors() do r.busttype = 1 end", "ffloor_t field 'busttype' cannot be set.");
}

TEST_F(ScriptMap, SlopesAndVectors)
{
	pslope_t *slope = P_AddSlope(0);
	sectors[2].f_slope = slope;
	// The angles 0x40000000 and 0xC0000000 are a quarter and three quarters of a turn, where the
	// slope would stand vertical, so they are refused. A vector takes its parts by position or by
	// name and fills the missing ones with 0: {1, 2} gives 1 2 0, and {z = 5, 1} gives x 1 and z
	// 5. The d vector has no z, which reads as nil.
	ExpectOutcomes({
		{"local s = sectors[2].f_slope s.zangle = 0 result = s.zdelta", "0"},
		{"sectors[2].f_slope.zangle = 0x40000000", "invalid zangle for slope!"},
		{"sectors[2].f_slope.zangle = 0xC0000000", "invalid zangle for slope!"},
		{"local s = sectors[2].f_slope s.o = {1, 2} result = s.o.x .. ' ' .. s.o.y .. ' ' .. s.o.z", "1 2 0"},
		{"local s = sectors[2].f_slope s.o = {z = 5, 1} result = s.o.x .. ' ' .. s.o.z", "1 5"},
		{"sectors[2].f_slope.o = 3", "table expected, got number"},
		{"sectors[2].f_slope.o = {x = 'a'}", "number expected"},
		{"result = sectors[2].f_slope.d.z", "nil"},
		{"sectors[2].f_slope.flags = 1", "pslope_t field 'flags' cannot be set."},
		{"result = sectors[0].f_slope", "nil"},
	});
	// The two refused writes came after {z = 5, 1}, so the 5 still being there shows that they
	// changed nothing.
	EXPECT_EQ(slope->o.z, 5);
}

TEST_F(ScriptMap, RecordsAndViewsOfAnUnloadedLevelRefuse)
{
	// The slope exists so that a handle to it and one to its o vector can be collected below.
	pslope_t *slope = P_AddSlope(0);
	sectors[2].f_slope = slope;
	// The handles have to be taken while the level is valid; afterwards a script could no longer
	// reach the old records to obtain them.
	RunScript("rawset(_G, 'k', {s = sectors[0], a = sectors[0].args, l = lines[0], la = lines[0].args, "
			  "sn = lines[0].sidenum, ls = sectors[0].lines, v = vertexes[0], side = sides[0], "
			  "slope = sectors[2].f_slope, o = sectors[2].f_slope.o, tl = sectors[0].taglist})");
	// The C arrays stay in place and gamestate is still GS_LEVEL, so the refusals below come from
	// the invalidation alone.
	LUA_InvalidateLevel();
	// valid is the field that may still be read on a dead record; other reads and lengths raise. A
	// view such as args, sidenum or lines dies with its record and names that record in the error.
	// Writing valid differs by type: on a dead sector it raises, on a dead side it is ignored.
	ExpectOutcomes({
		{"result = k.s.valid", "false"},
		{"result = k.s.floorheight", "accessed sector_t doesn't exist anymore."},
		{"result = #k.s", "accessed sector_t doesn't exist anymore."},
		{"k.s.valid = true", "accessed sector_t doesn't exist anymore."},
		{"result = k.a[0]", "accessed sector_t doesn't exist anymore."},
		{"result = #k.a", "accessed sector_t doesn't exist anymore."},
		{"result = k.la[0]", "accessed line_t doesn't exist anymore."},
		{"result = k.sn[0]", "accessed line_t doesn't exist anymore."},
		{"result = k.sn.valid", "false"},
		{"result = k.ls.valid", "false"},
		{"result = k.ls[0]", "accessed sector_t doesn't exist anymore."},
		{"result = #k.v", "accessed vertex_t doesn't exist anymore."},
		{"k.side.valid = 1 result = k.side.valid", "false"},
		{"k.side.rowoffset = 1", "accessed side_t doesn't exist anymore."},
		{"result = k.slope.zdelta", "accessed pslope_t doesn't exist anymore."},
		{"result = k.o.x", "accessed vector3_t doesn't exist anymore."},
		{"result = k.tl.valid", "false"},
		{"result = #k.tl", "accessed taglist doesn't exist anymore"},
	});
}

TEST_F(ScriptMap, TagListsAndGroups)
{
	ExpectOutcomes({
		{"local s = '' for sec in sectors.tagged(5) do s = s .. #sec .. ' ' end result = s", "0 2 "},
		{"result = #sectors.tagged(5) .. ' ' .. #sectors.tagged(-1) .. ' ' .. #sectors.tagged(3)",
			"2 " + std::to_string(numsectors) + " 0"},
		{"result = sectors.tagged()[2] == sectors[1] and sectors.tagged(5)[3]", "nil"},
		{"result = sectors.tagged(40000)", "tag out of range"},
		{"result = sectors.tagged(1, 2)", "too many arguments"},
		{"result = lines.tagged(9)[1] == lines[4]", "true"},
		{"result = tostring(sectors[0].taglist[0]) .. ' ' .. sectors[0].taglist[1]", "nil 5"},
		{"taglist.add(sectors[0].taglist, 6) taglist.add(sectors[0].taglist, 6) result = #sectors[0].taglist", "2"},
		{"result = #sectors.tagged(6) .. ' ' .. tostring(taglist.has(sectors[0].taglist, 6))", "1 true"},
		{"result = taglist.shares(sectors[0].taglist, sectors[2].taglist)", "true"},
		{"local s = '' for t in taglist.iterate(sectors[0].taglist) do s = s .. t .. ' ' end result = s", "5 6 "},
		{"taglist.remove(sectors[0].taglist, 5) result = sectors[0].tag .. ' ' .. #sectors.tagged(5)", "6 1"},
		{"taglist.remove(sectors[0].taglist, 6) result = sectors[0].tag .. ' ' .. #sectors[0].taglist", "0 1"},
		{"taglist.add(lines[4].taglist, 1)", "sector_t.taglist expected, got userdata"},
		{"result = taglist.find(5, 1)", "must be a tag list"},
		{"result = sectors[2].taglist == sectors[2].taglist", "true"},
		{"taglist.add(sectors[2].taglist, 9) taglist.remove(sectors[2].taglist, 5) "
		 "result = sectors[2].taglist == lines[4].taglist",
			"true"},
		{"local s = '' for t in tags.iterate do s = s .. t .. ' ' end result = s", "0 7 9 "},
		{"result = tags.iterate(nil, 'x')", "nil"},
		// Metamethods taken out of their metatables refuse what is not their record.
		{"result = getmetatable(sectors[0].taglist).__index(5, 1)", "taglist expected, got number"},
		{"result = getmetatable(sectors[0].taglist).__len(sectors)", "taglist expected, got userdata"},
		{"result = getmetatable(sectors[0].args).__len(sectors)", "SECTOR_T*ARGS expected, got userdata"},
		{"result = getmetatable(sectors[0]).__index(lines[0], 'tag')", "SECTOR_T* expected, got userdata"},
	});
}

TEST_F(ScriptMap, LevelArraysNeedALevelButHeadersDoNot)
{
	// This map has no polyobjects. The upper bound in the message is the count minus one, hence 0
	// - -1. The extra parentheses around GetForNum cut its results to exactly one value, so
	// tostring always gets an argument.
	ExpectOutcomes({
		{"result = #polyobjects .. ' ' .. tostring((polyobjects.GetForNum(1)))", "0 nil"},
		{"result = polyobjects[0]", "polyobjects[] index 0 out of range (0 - -1)"},
		{"local n = 0 for po in polyobjects.iterate do n = n + 1 end result = n", "0"},
	});
	gamestate = GS_TITLESCREEN;
	ExpectOutcome("result = sectors[0]", "This can only be used in a level!");
	// The loop body is empty on purpose: the first step of the iterator already raises the error.
	ExpectOutcome("for s in sides.iterate do end", "This can only be used in a level!");
	ExpectOutcome("result = mapheaderinfo[0]", "nil");
	ExpectOutcome("result = #mapheaderinfo", std::to_string(nummapheaders));
}

TEST_F(ScriptMap, HeadersReadTheirFieldsAndCustomOptions)
{
	// Taken before the allocation, so it is the first unused slot. C counts headers from 0 and
	// scripts from 1, which makes this one id + 1 in a script and id + 2 the first index past the
	// end.
	const int16_t id = static_cast<int16_t>(nummapheaders);
	P_AllocMapHeader(id);
	mapheader_t *header = mapheaderinfo[id];
	std::snprintf(header->lvlttl, sizeof header->lvlttl, "Test Zone");
	std::snprintf(header->musname[0], sizeof header->musname[0], "RACE1");
	// The script's list length comes from this count, not from the names stored, so #musname is 1
	// and the untouched encore list has length 0.
	header->musname_size = 1;
	header->numlaps = 3;
	header->gravity = FRACUNIT / 2;
	header->customoptions = static_cast<customoption_t *>(Z_Calloc(2 * sizeof(customoption_t), ZT_STATIC, nullptr));
	header->customoptioncount = 2;
	std::snprintf(header->customoptions[0].name, sizeof header->customoptions[0].name, "mood");
	std::snprintf(header->customoptions[0].value, sizeof header->customoptions[0].value, "sunny");
	// This option shares its name with a real header field. Reading gravity must give the field's
	// FRACUNIT / 2 and not "heavy", so custom options are a fallback for names the header does not
	// have.
	std::snprintf(header->customoptions[1].name, sizeof header->customoptions[1].name, "gravity");
	std::snprintf(header->customoptions[1].value, sizeof header->customoptions[1].value, "heavy");
	const std::string h = "mapheaderinfo[" + std::to_string(id + 1) + "]";
	gamestate = GS_TITLESCREEN; // headers are read in any state
	ExpectOutcomes({
		{"result = " + h + ".lvlttl .. ' ' .. " + h + ".numlaps", "Test Zone 3"},
		{"result = #" + h + ".musname .. ' ' .. " + h + ".musname[1] .. ' ' .. #" + h + ".encoremusname", "1 RACE1 0"},
		{"result = " + h + ".mood", "sunny"},
		{"result = " + h + ".gravity == FRACUNIT / 2", "true"},
		{"result = " + h + ".nothing", "nil"},
		{"result = mapheaderinfo[0]", "nil"},
		{"result = mapheaderinfo[" + std::to_string(id + 2) + "]", "nil"},
	});
}

// ------------------------------------------------------------ polyobjects

// A 64-unit square polyobject (id 3) standing around (300, 300).
class ScriptPolyobjects : public PolyTest
{
protected:
	void SetUp() override
	{
		PolyTest::SetUp();
		yrvo::fixtures::PolyMap map;
		// The outline starts at (100, 100) with sides of 64 units, so its centre is at 100 + 32 =
		// 132. Placing that point at (300, 300) makes the square cover 268 to 332 on both axes.
		map.outlines.push_back(yrvo::fixtures::SquareOutline(3, 100, 100, 64));
		LoadMap(map);
		Place(3, Units(300), Units(300), Units(132), Units(132));
		Build();
		gamestate = GS_LEVEL;
		// A fatal failure here leaves SetUp before PolyObjects[0] is touched and keeps the test
		// body from running.
		ASSERT_EQ(numPolyObjects, 1) << log;
		PolyObjects[0].triggertag = 12;
		RunScript("");
	}
};

TEST_F(ScriptPolyobjects, FieldsListsAndArray)
{
	// The index is 0 and the id is 3, and GetForNum searches by id. An index past the polyobjects
	// raises, while a vertex index of 4 or -1 reads nil. The point (300, 300) is the centre of the
	// square and (0, 0) lies far outside its edge at 268.
	ExpectOutcomes({
		{"result = #polyobjects .. ' ' .. #polyobjects[0] .. ' ' .. polyobjects[0].id", "1 0 3"},
		{"result = polyobjects[1]", "polyobjects[] index 1 out of range (0 - 0)"},
		{"result = polyobjects.GetForNum(3) == polyobjects[0] and polyobjects.GetForNum(4)", "nil"},
		{"local po = polyobjects[0] result = #po.vertices .. ' ' .. tostring(po.vertices[4]) .. ' ' .. "
		 "tostring(po.vertices[-1]) .. ' ' .. tostring(po.vertices[3] ~= nil)",
			"4 nil nil true"},
		{"result = polyobjects[0].vertices.count", "invalid option 'count'"},
		{"result = polyobjects[0].lines.valid and #polyobjects[0].lines", "4"},
		{"result = polyobjects[0].triggertag .. ' ' .. tostring(polyobjects[0].sector ~= nil)", "12 true"},
		{"polyobjects[0].angle = 1", "Use the function 'polyobj:rotate(angle)' instead."},
		{"polyobjects[0].id = 1", "'polyobj_t' field 'id' cannot be modified."},
		{"polyobjects[0].flags = 6 result = polyobjects[0].flags", "6"},
		{"local n = 0 for po in polyobjects.iterate do n = n + 1 end result = n", "1"},
		{"result = polyobjects[0]:pointInside(300 * FRACUNIT, 300 * FRACUNIT) and "
		 "not polyobjects[0]:pointInside(0, 0)",
			"true"},
		{"result = polyobjects[0].lines[0].polyobj == polyobjects[0]", "true"},
	});
}

TEST_F(ScriptPolyobjects, MovesAndTheirGuards)
{
	const fixed16_t x = PolyObjects[0].vertices[0]->x;
	ExpectOutcome("result = polyobjects[0]:moveXY(16 * FRACUNIT, 0)", "true");
	EXPECT_EQ(PolyObjects[0].vertices[0]->x, x + 16 * FRACUNIT);
	ExpectOutcome("result = polyobjects[0]:rotate(ANGLE_90, nil, false)", "true");
	EXPECT_EQ(PolyObjects[0].angle, ANGLE_90);
	{
		const Scoped<int32_t> hud(hud_running, 1);
		ExpectOutcome("polyobjects[0]:moveXY(1, 1)", "HUD rendering code should not call this function!");
		ExpectOutcome("polyobjects[0].flags = 1", "Do not alter polyobj_t in HUD rendering code!");
	}
	// moveXY is fetched now because reading a field of the dead polyobject, even a method, would
	// raise before the call could be tried.
	RunScript("rawset(_G, 'kept', polyobjects[0]) rawset(_G, 'verts', kept.vertices) rawset(_G, 'move', kept.moveXY)");
	LUA_InvalidateLevel();
	ExpectOutcomes({
		{"result = kept.valid", "false"},
		{"result = kept.id", "accessed polyobj_t doesn't exist anymore"},
		{"result = #kept", "accessed polyobj_t doesn't exist anymore."},
		{"result = kept:pointInside(0, 0)", "accessed polyobj_t doesn't exist anymore"},
		{"result = verts.valid", "false"},
		{"result = verts[0]", "accessed polyobj_t.vertices doesn't exist anymore."},
		{"result = polyobjects.iterate(nil, kept)", "nil"},
	});
	gamestate = GS_TITLESCREEN;
	const Scoped<int32_t> hud(hud_running, 1);
	// Three things are wrong at once: the polyobject is dead, no level is running and the HUD is
	// drawing. The message shows that the HUD check comes first.
	ExpectOutcome("move(kept, 1, 1)", "HUD rendering code should not call this function!");
}

// ------------------------------------------------------------ blockmap search

class ScriptBlockmap : public TestWorld
{
protected:
	void SetUp() override
	{
		LoadMap(yrvo::fixtures::RoomGrid(2, 1));
		gamestate = GS_LEVEL;
		searcher = P_SpawnMobj(64 * FRACUNIT, 64 * FRACUNIT, 0, MT_RING);
		// Three objects near the searcher, so an object search that is not cut short makes three
		// calls. The searcher itself is not passed to the callback.
		for (fixed16_t x : {40, 80, 100})
			near.push_back(P_SpawnMobj(x * FRACUNIT, 64 * FRACUNIT, 0, MT_RING));
		RunScript("");
		yrvo::test::SetScriptGlobal("me", searcher, "MOBJ_T*");
	}

	// A test that lets a script remove this object has to spawn a new one and set the global me
	// again before the next search.
	mobj_t *searcher = nullptr;
	std::vector<mobj_t *> near;
};

TEST_F(ScriptBlockmap, CallbacksSteerTheSearch)
{
	// A callback that returns nothing lets the search go on, and the result is true. In the second
	// case n ~= 1 and nil gives false on the first call, which stops the search after that call
	// with result false; returning true does the same. The limits of the area come as four numbers
	// or not at all, so three are refused. 1 << 30 is 16384 map units, well beyond this small map.
	ExpectOutcomes({
		{"local n = 0 local r = searchBlockmap('objects', function(a, b) n = n + 1 assert(b ~= me) end, me) "
		 "result = tostring(r) .. ' ' .. n",
			"true 3"},
		{"local n = 0 result = tostring(searchBlockmap('objects', function() n = n + 1 return n ~= 1 and nil end, "
		 "me)) .. ' ' .. n",
			"false 1"},
		{"local n = 0 result = tostring(searchBlockmap('objects', function() n = n + 1 return true end, me)) .. "
		 "' ' .. n",
			"false 1"},
		{"result = searchBlockmap(nil, function() end, me, 0, 1, 2)", "arguments 4 to 6 not all given"},
		{"result = searchBlockmap('things', function() end, me)", "invalid option 'things'"},
		{"result = searchBlockmap('objects', 5, me)", "function expected, got number"},
		// Wholly outside the blockmap: nothing is called.
		{"local n = 0 result = tostring(searchBlockmap('lines', function() n = n + 1 end, me, 1 << 30, "
		 "(1 << 30) + 1, 1 << 30, (1 << 30) + 1)) .. ' ' .. n",
			"true 0"},
	});
	// Each line once, however many cells it crosses; the count is the first room's lines.
	ExpectOutcome(
		"local seen, twice = {}, false searchBlockmap('lines', function(_, l) twice = twice or seen[#l] == true "
		"seen[#l] = true end, me, -1024 * FRACUNIT, 1024 * FRACUNIT, -1024 * FRACUNIT, 1024 * FRACUNIT) "
		"local n = 0 for _ in pairs(seen) do n = n + 1 end result = tostring(twice) .. ' ' .. n",
		"false " + std::to_string(numlines));
}

TEST_F(ScriptBlockmap, RemovalsAndErrorsEndWhatTheyMust)
{
	yrvo::test::SetScriptGlobal("first", near[0], "MOBJ_T*");
	// Removing the searcher ends the search with false even when the callback returned nothing.
	ExpectOutcome("result = searchBlockmap('objects', function() P_RemoveMobj(me) end, me)", "false");

	// The previous searcher was removed by its own callback, so the script needs a live one.
	searcher = P_SpawnMobj(64 * FRACUNIT, 64 * FRACUNIT, 0, MT_RING);
	yrvo::test::SetScriptGlobal("me", searcher, "MOBJ_T*");
	// RunScript is used directly because here the error is printed and the statement still
	// completes. ExpectOutcome would look at the printed text and ignore the result.
	const std::string output = RunScript(
		"rawset(_G, 'r', searchBlockmap('objects', function() error('bad callback') end, me))");
	EXPECT_EQ(ScriptGlobal("r"), "true");
	std::size_t count = 0;
	// Moves on by one character after each hit to count the reports. There must be a single one,
	// although three objects are in reach.
	for (std::size_t at = output.find("bad callback"); at != std::string::npos;
		 at = output.find("bad callback", at + 1))
		count++;
	EXPECT_EQ(count, 1u) << output;

	// A search inside a callback keeps its own marks: the outer one still sees every line once.
	ExpectOutcome("local outer = 0 local area = {-1024 * FRACUNIT, 1024 * FRACUNIT, -1024 * FRACUNIT, "
				  "1024 * FRACUNIT} searchBlockmap('lines', function() outer = outer + 1 "
				  "searchBlockmap('lines', function() end, me, unpack(area)) end, me, unpack(area)) result = outer",
		std::to_string(numlines));
}

} // namespace unity_lua_lua_maplib_test
