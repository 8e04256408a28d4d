// Map scripts that change the map: line specials (sparing the activator's own
// line), render styles, wall textures by side and position, flats, the sounds
// named by scripts, the waits on a tag's movers, a polyobject or a camera, and
// the fields of lines, sides and sectors read and written by property number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acs/acs_environment.h"
#include "acs/acs_interface.h"
#include "acs/map_script_probe.h"
#include "render/r_fps.h"
#include "support/sound_device.h"
#include "world/p_setup.h"
#include "world/specials_test_util.h"

namespace unity_acs_map_changes_test
{
using yrvo::test::MapScriptVar;
using yrvo::test::UseMapScripts;

class MapChanges : public SpecialsTest
{
protected:
	// Two rooms: sector 1 has tag 3, lines 0, 1 and 4 have tag 5.
	void SetUp() override
	{
		SpecialsTest::SetUp();
		TextmapWriter map = Rooms(2);
		map.Set("sector", 1, "id", "3");
		map.Set("sector", 1, "user_speed", "5");
		map.Set("sector", 1, "user_on", "true");
		map.Set("sector", 1, "user_ratio", "1.5");
		map.Set("sector", 1, "user_word", TextmapWriter::Quote("hi"));
		map.Set("linedef", 0, "user_count", "7");
		map.Set("sidedef", 4, "user_count", "8");
		for (int line : {0, 1, 4})
			map.Set("linedef", line, "id", "5");
		LoadRooms(map);
	}
	void Go(const std::string &source, activator_t *activator = nullptr)
	{
		// Replaces the module of an earlier call, which ends that module's threads and gives the
		// new one its own map variables; what scripts wrote to the level stays.
		log = yrvo::test::RunGoScript(source, activator);
	}
	// The word a script's code leaves on the stack.
	int32_t Result(const std::string &strings, const std::string &code, activator_t *activator = nullptr)
	{
		Go(yrvo::test::GoScriptOfResult(strings, code), activator);
		return MapScriptVar(0);
	}
	static std::string Text(int32_t value) { return yrvo::test::ScriptText(value); }
	void Tics(int count)
	{
		for (int i = 0; i < count; i++)
			ACS_Tick();
	}
};

TEST_F(MapChanges, SetLineSpecialSparesTheActivatorsLineAndTheLaterArguments)
{
	for (line_t *line : {&lines[0], &lines[1], &lines[2], &lines[4]})
		for (int32_t &arg : line->args)
			arg = 77;
	lines[0].special = 300;
	activator_t fromLine = LineActivator(&lines[0]);
	fromLine.side = 1;
	// The stack words are the tag, the special and five arguments. lineside then pushes the
	// activator's side, and clearlinespecial zeroes the special of its line, here the 300 set
	// above.
	Go("mapvar 0\nscript \"Go\"\n pushnumber 5\n pushnumber 444\n pushnumber 1\n pushnumber 2\n pushnumber 3\n"
	   " pushnumber 4\n pushnumber 5\n setlinespecial\n lineside\n assignmapvar 0\n clearlinespecial\n terminate\n",
		&fromLine);

	EXPECT_EQ(MapScriptVar(0), 1) << "the activator came from the back";
	EXPECT_EQ(lines[0].special, 0) << "its own line was skipped, then cleared";
	EXPECT_EQ(lines[0].args[0], 77);
	for (line_t *line : {&lines[1], &lines[4]})
	{
		EXPECT_EQ(line->special, 444);
		// Five words reach slots 0 to 4; slots 5 to 9 keep their 77.
		EXPECT_EQ(std::vector<int32_t>(line->args, line->args + 10),
			(std::vector<int32_t>{1, 2, 3, 4, 5, 77, 77, 77, 77, 77}));
	}
	EXPECT_EQ(lines[2].special, 0) << "an untagged line";

	// Without an activator every line of the tag changes, and the side reads 0.
	Go("mapvar 0\nscript \"Go\"\n pushnumber 5\n pushnumber 9\n pushnumber 0\n pushnumber 0\n pushnumber 0\n"
	   " pushnumber 0\n pushnumber 0\n setlinespecial\n lineside\n assignmapvar 0\n clearlinespecial\n terminate\n");
	EXPECT_EQ(MapScriptVar(0), 0);
	// clearlinespecial has no line to clear without an activator, so the 9 written just before it
	// stays.
	EXPECT_EQ(lines[0].special, 9);
}

TEST_F(MapChanges, RenderStylesGiveTheirBlendAndAClampedAlpha)
{
	struct Case
	{
		// Styles 1 to 4 give blend modes 2 to 5, one more than their number; -1, 0 and 7 give 0.
		// Alpha is held between 0 and FRACUNIT: 100000 becomes 65536 and -5 becomes 0.
		int32_t style, alpha;
		uint8_t blend;
		fixed16_t result;
	} cases[] = {{4, 100000, 5, FRACUNIT}, {7, -5, 0, 0}, {1, FRACUNIT / 2, 2, FRACUNIT / 2}, {2, 1, 3, 1},
		{3, FRACUNIT, 4, FRACUNIT}, {-1, FRACUNIT, 0, FRACUNIT}, {0, 0, 0, 0}};
	for (const Case &c : cases)
	{
		lines[2].blendmode = 9;
		Go("script \"Go\"\n pushnumber 5\n pushnumber " + std::to_string(c.style) + "\n pushnumber " +
			std::to_string(c.alpha) + "\n callfunc 3 503\n terminate\n");
		for (line_t *line : {&lines[0], &lines[1], &lines[4]})
		{
			EXPECT_EQ(line->blendmode, c.blend) << c.style;
			EXPECT_EQ(line->alpha, c.result) << c.alpha;
		}
		EXPECT_EQ(lines[2].blendmode, 9) << "an untagged line";
	}
}

TEST_F(MapChanges, SetLineTextureTakesTheSideBitAndThePositionsLowByte)
{
	struct Case
	{
		// Bit 0 of the side picks front or back, so 2 means the front. Only the low byte of the
		// position counts: 1 is the middle, 2 the bottom, and 0 and 3 both the top; 257 is 0x101
		// and acts as 1.
		int32_t side, position;
		int32_t top, bottom, mid;
	} cases[] = {
		{0, 1, 7, 8, 0}, {0, 2, 7, 0, 9}, {0, 0, 0, 8, 9}, {0, 3, 0, 8, 9}, {0, 257, 7, 8, 0}, {2, 2, 7, 0, 9},
		{1, 1, 7, 8, 9}, // the rooms' lines have no back side
	};
	for (const Case &c : cases)
	{
		for (line_t *line : {&lines[0], &lines[4]})
		{
			side_t &front = sides[line->sidenum[0]];
			front.toptexture = 7;
			front.bottomtexture = 8;
			front.midtexture = 9;
		}
		Go("string \"-\"\nscript \"Go\"\n pushnumber 5\n pushnumber " + std::to_string(c.side) + "\n pushnumber " +
			std::to_string(c.position) + "\n pushnumber 0\n setlinetexture\n terminate\n");
		for (line_t *line : {&lines[0], &lines[4]})
		{
			const side_t &front = sides[line->sidenum[0]];
			EXPECT_EQ(front.toptexture, c.top) << c.side << " " << c.position;
			EXPECT_EQ(front.bottomtexture, c.bottom) << c.side << " " << c.position;
			EXPECT_EQ(front.midtexture, c.mid) << c.side << " " << c.position;
		}
	}
}

TEST_F(MapChanges, FlatsChangeOnTheTagsSectorsAndJoinTheLevelsFlats)
{
	// Keeping the old numbers matters for the ceiling: an equal number afterwards proves that
	// CEIL1 was found in the level's list rather than added again under a new number.
	const int32_t floor0 = sectors[0].floorpic, ceiling0 = sectors[0].ceilingpic;
	Go("string \"NEWFLAT\"\nstring \"CEIL1\"\nscript \"Go\"\n pushnumber 3\n pushnumber 0\n changefloor\n"
	   " changeceilingdirect 3 1\n pushnumber 77\n pushnumber 0\n changefloor\n terminate\n");
	ASSERT_LT(static_cast<std::size_t>(sectors[1].floorpic), numlevelflats);
	EXPECT_STREQ(levelflats[sectors[1].floorpic].name, "NEWFLAT");
	EXPECT_STREQ(levelflats[sectors[1].ceilingpic].name, "CEIL1");
	EXPECT_EQ(sectors[1].ceilingpic, ceiling0) << "a flat the level has is not added again";
	EXPECT_EQ(sectors[0].floorpic, floor0) << "an untagged sector; tag 77 has none";
}

TEST_F(MapChanges, SoundNamesSkipTheCapitalPrefixesOnly)
{
	yrvo::test::ListenAt(64 * FRACUNIT, 64 * FRACUNIT, 0);
	struct Case
	{
		// A leading DS or SFX_ is dropped only when written in capitals, and what is left is
		// matched in either case: DSKTALK, KTALK and ktalk all reach sound 1380, while dsktalk is
		// looked up whole and not found.
		const char *name;
		std::vector<int32_t> played;
	} cases[] = {{"DSKTALK", {1380}}, {"SFX_KTALK", {1380}}, {"ktalk", {1380}}, {"KTALK", {1380}}, {"sfx_ktalk", {}},
		{"dsktalk", {}}, {"NOSUCH", {}}};
	for (const Case &c : cases)
	{
		yrvo::test::RecordSounds();
		Go(std::string("string \"") + c.name +
			"\"\nscript \"Go\"\n pushnumber 0\n pushnumber 255\n ambientsound\n"
			" terminate\n");
		EXPECT_EQ(yrvo::test::SoundsStarted(), c.played) << c.name;
		EXPECT_EQ(log,
			c.played.empty() ? std::string("WARNING: Couldn't find sfx named \"") + c.name + "\" for AmbientSound.\n"
							 : "")
			<< c.name;
	}
	// An empty name is sound 0, with no search and no warning.
	Go("string \"\"\nscript \"Go\"\n pushnumber 0\n pushnumber 255\n ambientsound\n terminate\n");
	EXPECT_EQ(log, "");
}

TEST_F(MapChanges, SectorSoundsPlayAtTheActivatorsSectorOrItsLinesFrontSector)
{
	yrvo::test::ListenAt(64 * FRACUNIT, 64 * FRACUNIT, 0);
	// The three runs that play do so at different origins (sector 1, sector 0, none), so each
	// count is 1 without clearing the record between runs.
	const std::string script =
		"string \"ktalk\"\nscript \"Go\"\n pushnumber 0\n pushnumber 200\n sectorsound\n terminate\n";
	activator_t inSector{};
	inSector.sector = &sectors[1];
	Go(script, &inSector);
	EXPECT_EQ(yrvo::test::SoundStarts(1380, &sectors[1].soundorg), 1u);

	activator_t fromLine{};
	fromLine.line = &lines[0];
	Go(script, &fromLine);
	EXPECT_EQ(yrvo::test::SoundStarts(1380, &sectors[0].soundorg), 1u) << "the line's front sector";

	Go(script);
	EXPECT_EQ(yrvo::test::SoundStarts(1380, nullptr), 1u) << "no origin without either";

	Go("string \"nosuch\"\nscript \"Go\"\n pushnumber 0\n pushnumber 200\n sectorsound\n terminate\n");
	EXPECT_EQ(log, "WARNING: Couldn't find sfx named \"nosuch\" for SectorSound.\n");
}

TEST_F(MapChanges, WaitsHoldTheScriptUntilTheirCheckPasses)
{
	struct Case
	{
		const char *name;
		std::string wait;
	} cases[] = {
		{"a still tag", " pushnumber 3\n tagwait\n"},
		{"a tag nothing carries", " tagwaitdirect 99\n"},
		{"no such polyobject", " polywaitdirect 12\n"},
		{"no camera", " pushnumber 3\n callfunc 1 500\n"},
	};
	for (const Case &c : cases)
	{
		// Go stops at the wait even where the check would pass at once, so the increment behind it
		// comes one tic later at the earliest.
		Go("mapvar 0\nscript \"Go\"\n" + c.wait + " incmapvar 0\n terminate\n");
		EXPECT_EQ(MapScriptVar(0), 0) << c.name << ": the wait hands the tic back";
		Tics(1);
		EXPECT_EQ(MapScriptVar(0), 1) << c.name << ": released at the next tic";
	}

	// A mover in one of the tag's sectors holds the wait until it is gone.
	thinker_t mover{};
	// The wait needs only a non-null pointer in floordata or ceilingdata; this thinker is a local
	// that never runs. Both pointers must be null again before the test returns, or the sector
	// would keep the address of a dead local.
	sectors[1].floordata = &mover;
	Go("mapvar 0\nscript \"Go\"\n pushnumber 3\n tagwait\n incmapvar 0\n terminate\n");
	Tics(5);
	EXPECT_EQ(MapScriptVar(0), 0);
	sectors[1].floordata = nullptr;
	sectors[1].ceilingdata = &mover;
	Tics(1);
	EXPECT_EQ(MapScriptVar(0), 0) << "a ceiling mover holds it too";
	sectors[1].ceilingdata = nullptr;
	Tics(1);
	EXPECT_EQ(MapScriptVar(0), 1);
}

TEST_F(MapChanges, LinePropertiesReadWhatTheyWriteInTheirFieldsWidth)
{
	struct Case
	{
		// Property 2 keeps 8 bits, so 0x105 reads back as 5; property 4 keeps 16, so 70000 reads
		// back as 70000 - 65536 = 4464. The other values come back unchanged, the negative one
		// with its sign.
		int32_t property, written, read;
	} cases[] = {{0, 0x41, 0x41}, {1, FRACUNIT / 4, FRACUNIT / 4}, {2, 0x105, 5}, {3, 12, 12}, {4, 70000, 4464},
		{5, -3, -3}, {14, 99, 99}};
	for (const Case &c : cases)
	{
		const std::string n = std::to_string(c.property);
		Go("script \"Go\"\n pushnumber 5\n pushnumber " + n + "\n pushnumber " + std::to_string(c.written) +
			"\n callfunc 3 2\n terminate\n");
		// A second module does the reading, so the value can only come from the line and not from
		// the state of the writing script.
		EXPECT_EQ(Result("", " pushnumber 5\n pushnumber " + n + "\n callfunc 2 1\n"), c.read) << c.property;
		EXPECT_EQ(log, "");
	}
	EXPECT_EQ(lines[4].args[9], 99) << "every line of the tag";
	EXPECT_EQ(lines[2].args[9], 0);

	// Texts: a level copy, and the empty text unsets the argument.
	Go("string \"hello\"\nscript \"Go\"\n pushnumber 5\n pushnumber 16\n pushnumber 0\n callfunc 3 2\n terminate\n");
	ASSERT_NE(lines[1].stringargs[1], nullptr);
	EXPECT_STREQ(lines[1].stringargs[1], "hello");
	EXPECT_EQ(Text(Result("", " pushnumber 5\n pushnumber 16\n callfunc 2 1\n")), "hello");
	Go("string \"\"\nscript \"Go\"\n pushnumber 5\n pushnumber 16\n pushnumber 0\n callfunc 3 2\n terminate\n");
	EXPECT_EQ(lines[1].stringargs[1], nullptr);
	EXPECT_EQ(Text(Result("", " pushnumber 5\n pushnumber 16\n callfunc 2 1\n")), "");
}

TEST_F(MapChanges, TagZeroIsTheActivatorsLineOrSector)
{
	lines[2].special = 475;
	activator_t fromLine = LineActivator(&lines[2]);
	EXPECT_EQ(Result("", " pushnumber 0\n pushnumber 4\n callfunc 2 1\n", &fromLine), 475);
	EXPECT_EQ(Result("", " pushnumber 0\n pushnumber 4\n callfunc 2 1\n"), 0) << "no activator, no line";
	// Different light levels show which sector answers: tag 0 leads from the activator's line to
	// sector 0, which reads 144 and is then set to 9.
	sectors[0].lightlevel = 144;
	sectors[1].lightlevel = 100;
	EXPECT_EQ(Result("", " pushnumber 0\n pushnumber 4\n callfunc 2 4\n", &fromLine), 144);
	Go("script \"Go\"\n pushnumber 0\n pushnumber 4\n pushnumber 9\n callfunc 3 5\n terminate\n", &fromLine);
	EXPECT_EQ(sectors[0].lightlevel, 9);
	EXPECT_EQ(sectors[1].lightlevel, 100);
}

TEST_F(MapChanges, PropertyNumbersPastTheLastWarnOncePerElement)
{
	struct Case
	{
		// A setter visits each tagged element and warns at each, three times for tag 5 and once
		// for tag 3, while a getter warns once. The setters' code ends with a pushed 0 because
		// Result stores one word from the stack.
		const char *code;
		std::string warning;
		int times;
	} cases[] = {
		{" pushnumber 5\n pushnumber 17\n callfunc 2 1\n", "GetLineProperty type 17 out of range (expected 0 - 16).",
			1},
		{" pushnumber 5\n pushnumber -1\n callfunc 2 1\n", "GetLineProperty type -1 out of range (expected 0 - 16).",
			1},
		{" pushnumber 5\n pushnumber 17\n pushnumber 1\n callfunc 3 2\n pushnumber 0\n",
			"SetLineProperty type 17 out of range (expected 0 - 16).", 3},
		{" pushnumber 5\n pushnumber 0\n pushnumber 6\n callfunc 3 7\n",
			"GetSideProperty type 6 out of range (expected 0 - 5).", 1},
		{" pushnumber 3\n pushnumber 26\n pushnumber 1\n callfunc 3 5\n pushnumber 0\n",
			"SetSectorProperty type 26 out of range (expected 0 - 25).", 1},
		{" pushnumber 99\n pushnumber 1000\n callfunc 2 4\n", "", 0}, // nothing selected: no look at the number
		{" pushnumber 99\n pushnumber 1000\n pushnumber 1\n callfunc 3 2\n pushnumber 0\n", "", 0},
	};
	for (const Case &c : cases)
	{
		EXPECT_EQ(Result("", c.code), 0) << c.code;
		std::string expected;
		for (int i = 0; i < c.times; i++)
			expected += "WARNING: " + c.warning + "\n";
		EXPECT_EQ(log, expected) << c.code;
	}
}

TEST_F(MapChanges, SidePropertiesChooseTheirSideAndInterpolateOffsetsOnce)
{
	for (line_t *line : {&lines[0], &lines[1], &lines[4]})
		sides[line->sidenum[0]].toptexture = 7;
	// Side 2 writes both sides (these lines have a front only); 5 the activator's.
	Go("string \"-\"\nscript \"Go\"\n pushnumber 5\n pushnumber 2\n pushnumber 2\n pushnumber 0\n callfunc 4 8\n"
	   " terminate\n");
	for (line_t *line : {&lines[0], &lines[1], &lines[4]})
		EXPECT_EQ(sides[line->sidenum[0]].toptexture, 0);
	EXPECT_EQ(Result("", " pushnumber 5\n pushnumber 1\n pushnumber 5\n callfunc 3 7\n"), 0) << "no back side";

	// Counted before both scripts, because the first one already writes a front offset.
	const std::size_t interpolators = levelinterpolators_len;
	activator_t fromBack = LineActivator(&lines[0]);
	fromBack.side = 1;
	// Side 5 resolves to the activator's side, here 1, and that back side is absent, so the first
	// write is dropped. The second names side 0 and sets the front's row offset to 131072, two
	// units.
	Go("script \"Go\"\n pushnumber 0\n pushnumber 5\n pushnumber 0\n pushnumber 65536\n callfunc 4 8\n"
	   " pushnumber 0\n pushnumber 0\n pushnumber 1\n pushnumber 131072\n callfunc 4 8\n terminate\n",
		&fromBack);
	EXPECT_EQ(sides[lines[0].sidenum[0]].textureoffset, 0) << "the activator's back side does not exist";
	Go("script \"Go\"\n pushnumber 0\n pushnumber 0\n pushnumber 0\n pushnumber 65536\n callfunc 4 8\n"
	   " pushnumber 0\n pushnumber 0\n pushnumber 1\n pushnumber 131072\n callfunc 4 8\n terminate\n",
		&fromBack);
	EXPECT_EQ(sides[lines[0].sidenum[0]].textureoffset, FRACUNIT);
	EXPECT_EQ(sides[lines[0].sidenum[0]].rowoffset, 2 * FRACUNIT);
	// Three offset writes reached the front side in the two scripts (row, texture, row), yet only
	// one interpolator was added.
	EXPECT_EQ(levelinterpolators_len, interpolators + 1) << "one interpolator for the side's first offset write";
	EXPECT_EQ(Result("", " pushnumber 0\n pushnumber 0\n pushnumber 1\n callfunc 3 7\n", &fromBack), 2 * FRACUNIT);
}

TEST_F(MapChanges, SectorPropertiesExchangeFlatsByName)
{
	EXPECT_EQ(Text(Result("", " pushnumber 3\n pushnumber 2\n callfunc 2 4\n")), "FLOOR1");
	// Flats go in and out as string values: property 3 is the ceiling flat, 2 the floor flat.
	// Property 0 is the floor height in fixed point, so 1048576 / 65536 = 16 units.
	Go("string \"NEWFLAT\"\nscript \"Go\"\n pushnumber 3\n pushnumber 3\n pushnumber 0\n callfunc 3 5\n"
	   " pushnumber 3\n pushnumber 0\n pushnumber 1048576\n callfunc 3 5\n terminate\n");
	EXPECT_STREQ(levelflats[sectors[1].ceilingpic].name, "NEWFLAT");
	EXPECT_EQ(sectors[1].floorheight, 16 * FRACUNIT);
	EXPECT_EQ(Text(Result("", " pushnumber 3\n pushnumber 3\n callfunc 2 4\n")), "NEWFLAT");
	EXPECT_EQ(sectors[0].floorheight, 0);
}

TEST_F(MapChanges, UserPropertiesReadByTheirKind)
{
	struct Case
	{
		const char *get;
		// The name is given without its user_ prefix and matched in either case: ON finds user_on,
		// but user_speed finds nothing and reads 0. Whole numbers come back as they are, true as
		// 1, and 1.5 as 98304 in fixed point.
		const char *name;
		int32_t value;
	} cases[] = {{"callfunc 2 6", "speed", 5}, {"callfunc 2 6", "ON", 1}, {"callfunc 2 6", "ratio", 3 * FRACUNIT / 2},
		{"callfunc 2 6", "none", 0}, {"callfunc 2 6", "user_speed", 0}, {"callfunc 2 3", "count", 7}};
	for (const Case &c : cases)
	{
		const int32_t tag = std::string(c.get) == "callfunc 2 3" ? 5 : 3;
		EXPECT_EQ(Result(std::string("string \"") + c.name + "\"\n",
					  " pushnumber " + std::to_string(tag) + "\n pushnumber 0\n " + c.get + "\n"),
			c.value)
			<< c.name;
	}
	EXPECT_EQ(Text(Result("string \"word\"\n", " pushnumber 3\n pushnumber 0\n callfunc 2 6\n")), "hi");
	activator_t fromLine = LineActivator(&lines[4]);
	// The words are tag 0, side 0 and string 0. The 8 was set on sidedef 4 alone, whereas the
	// count of 7 belongs to a line, so the answer must come from the side.
	EXPECT_EQ(Result("string \"count\"\n", " pushnumber 0\n pushnumber 0\n pushnumber 0\n callfunc 3 9\n", &fromLine),
		8)
		<< "the front side of the activator's line";

	// An object without a map thing has no user properties.
	FakeObject spawned;
	activator_t byObject{};
	byObject.mo = spawned.get();
	EXPECT_EQ(Result("string \"speed\"\n", " pushnumber 0\n pushnumber 0\n callfunc 2 12\n", &byObject), 0);
}

} // namespace unity_acs_map_changes_test
