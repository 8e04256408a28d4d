/*
 * Checks the definition reader from its smallest parts up: reading and decoding lines, splitting
 * an assignment, dispatching block headers, and creating cups. The first tests call the reading
 * functions directly on buffers built here; the others pass whole texts to Load and look at the
 * output, the warning count and the globals. dbg_line is shared by all of them: it is -1 outside a
 * load, and the tests that set it put it back to -1.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "info/info_cups.h"
#include "resources/vdl_test_util.h"

namespace unity_resources_dehacked_test
{

using testing::HasSubstr;
using testing::Not;
using vdl_test::Load;

namespace
{
// Reads every line of a text with myfgets; the bytes get no terminator after
// them, so a read past the end shows up under the address sanitizer.
std::vector<std::string> ReadLines(const std::string &text, std::size_t size = MAXLINELEN)
{
	std::vector<char> bytes(text.begin(), text.end());
	// Both pointers start at the first byte, the start of the text and the position being read.
	deffile_t f{bytes.data(), bytes.data(), bytes.size(), 0, false};
	std::vector<char> buffer(size);
	std::vector<std::string> lines;
	// myfgets returns null once the text is used up, which ends the loop. Each string keeps its
	// newline if it had one.
	while (myfgets(buffer.data(), size, &f))
		lines.emplace_back(buffer.data());
	return lines;
}

struct escape_case
{
	const char *text;
	std::vector<std::string> lines;
};

TEST(VdlLineReader, DecodesEscapesAndDropsCarriageReturns)
{
	// A backslash takes two hex digits in either case: \4a is 0x4A, the letter J. A wrong digit
	// turns the escape into one question mark, and the characters read for it are lost: \4z.
	// leaves "?.". A caret adds one hex digit to 0x80, so ^b is 0x8B; any other character gives
	// 0x80, and a double caret stands for itself.
	const escape_case cases[] = {
		{"a\\\\b\n", {"a\\b\n"}},
		{"\\41\\4a\\4F\n", {"AJO\n"}},
		{"\\zq", {"?q"}},
		{"\\4z.", {"?."}},
		{"^^x ^3 ^b ^F ^z", {"^x \x83 \x8B \x8F \x80"}},
		{"a\r\nb\r\n", {"a\n", "b\n"}},
		{"\\\nnext\n", {"?next\n"}}, // a backslash takes the newline with it
		// Escapes cut by the lump's end stop there.
		{"ab\\", {"ab?"}},
		{"ab\\4", {"ab?"}},
		{"ab^", {"ab\x80"}},
	};
	for (const escape_case &c : cases)
		EXPECT_EQ(ReadLines(c.text), c.lines) << c.text;
}

TEST(VdlLineReader, CutsLongLinesAndCountsThem)
{
	dbg_line = -1;
	const std::string text = fmt::format("{}\nend", std::string(1030, 'x'));
	const std::vector<std::string> lines = ReadLines(text);
	ASSERT_EQ(lines.size(), 3u);
	// The buffer keeps room for a terminator, so 1023 of the 1030 letters fit and the other 7 come
	// as a second line.
	EXPECT_EQ(lines[0], std::string(1023, 'x'));
	EXPECT_EQ(lines[1], std::string(7, 'x') + "\n");
	EXPECT_EQ(lines[2], "end");
	// Each piece counts as a line, also the one made by the cut: from -1, three reads lead to 2.
	EXPECT_EQ(dbg_line, 2);
	dbg_line = -1;
}

TEST(VdlLineReader, HashTextSpansLinesUpToTheNumberSign)
{
	dbg_line = 0;
	std::string text = "Hello\r\nWor^1ld#rest";
	deffile_t f{text.data(), text.data(), text.size(), 0, false};
	char buffer[64];
	// The number sign is consumed but not stored, so the next call starts at "rest" and runs to
	// the end of the text.
	ASSERT_NE(myhashfgets(buffer, sizeof buffer, &f), nullptr);
	EXPECT_STREQ(buffer, "Hello\nWor\x81ld");
	// One newline was passed inside the text, and it is counted even though the text is a single
	// read.
	EXPECT_EQ(dbg_line, 1);
	ASSERT_NE(myhashfgets(buffer, sizeof buffer, &f), nullptr);
	EXPECT_STREQ(buffer, "rest");
	EXPECT_EQ(myhashfgets(buffer, sizeof buffer, &f), nullptr);
	dbg_line = -1;
}

TEST(VdlAssignment, SplitsKeyAndValueInsideTheLine)
{
	// An empty key or an empty value still counts as a split; only a line without an equals sign
	// is refused.
	struct split_case
	{
		const char *line;
		bool found;
		const char *key;
		const char *value;
	} cases[] = {
		{"name = Value", true, "NAME", "Value"},
		{"= 5", true, "", "5"},
		{"caption =", true, "CAPTION", ""},
		{"=", true, "", ""},
		{"no equals", false, "", ""},
	};
	for (const split_case &c : cases)
	{
		// The splitter wants writable characters and hands back plain pointers, so each case gets
		// its own copy, which lives until both have been compared.
		std::string line = c.line;
		char *key = nullptr;
		char *value = nullptr;
		ASSERT_EQ(deh_splitassignment(line.data(), &key, &value), c.found) << c.line;
		if (!c.found)
			continue;
		EXPECT_STREQ(key, c.key) << c.line;
		EXPECT_STREQ(value, c.value) << c.line;
	}
}

class VdlDispatch : public VdlTest
{
};

struct dispatch_case
{
	std::string text;
	// Passed on to Load. Medal, unlockable and condition blocks get as far as their range check
	// only when this is true.
	bool mainfile;
	std::string warning; // empty: no warning at all
	uint32_t count = 1;  // warnings the text gives
};

TEST_F(VdlDispatch, ChecksEveryBlockHeader)
{
	const dispatch_case cases[] = {
		{"THING 0\n", false, "Line 0: Thing 0 out of range (1 - 1709)"},
		{"OBJECT 0ABC\n", false, "Thing 0 out of range (1 - 1709)"},
		{"MOBJ 1710\n", false, "Thing 1710 out of range (1 - 1709)"},
		{"MOBJ MT_NOSUCH\n", false, "Couldn't find mobjtype named 'MT_NOSUCH'", 2}, // then out of range
		{"SKINCOLOR 170\n", false, "Skincolor 170 out of range (1 - 169)"},
		{"SPRITE2 33\n", false, "Sprite2 number 33 out of range (34 - 33)"},
		{"LIGHT 0\n", false, "Light number 0 out of range (1 - 59)"},
		{"LIGHT 60\n", false, "Light number 60 out of range (1 - 59)"},
		{"LEVEL " + std::string(64, 'M') + "\n", false,
			"Map header's lumpname " + std::string(64, 'M') + " is too long (64 characters VS 63 max)"},
		{"LEVEL " + std::string(63, 'M') + "\n", false, ""},
		{"CUTSCENE 129\n", false, "Cutscene number 129 out of range (1 - 128)"},
		{"PROMPT 291\n", false, ""},
		{"PROMPT 292\n", false, "Prompt number 292 out of range (1 - 291)"},
		{"FRAME 10357\n", false, "Frame 10357 out of range (0 - 10356)"},
		{"STATE S_NOSUCH\n", false, "Couldn't find state named 'S_NOSUCH'"}, // then state 0
		{"SOUND 11396\n", false, "Sound 11396 out of range (1 - 11395)"},
		{"EMBLEM 1\n", false, "You must define a custom gamedata to use \"EMBLEM\""},
		{"UNLOCKABLE 1\n", false, "You must define a custom gamedata to use \"UNLOCKABLE\""},
		{"EMBLEM 4097\n", true, "Emblem number 4097 out of range (1 - 4096)"},
		{"UNLOCKABLE 1025\n", true, "Unlockable number 1025 out of range (1 - 1024)"},
		{"CONDITIONSET 0\n", true, "Condition set number 0 out of range (1 - 1024)"},
		{"CUP ABCDEFGHIJKLMNOP\n", false, "Cup header's name ABCDEFGHIJKLMNOP is too long (16 characters VS 15 max)"},
		{"WEATHER 71\n", false, "Weather number 71 out of range (1 - 70)"},
		{"PRECIP NOSUCH\n", false, "Couldn't find weather type named 'PRECIP_NOSUCH'"}, // then rain
		{"PRECIPITATION PREC\n", false, "Couldn't find weather type named 'PRECIP_'"},  // stops at the text's end
		{"WEATHER PRECIP_SNOW\n", false, ""},
		{"QUELVARINE X\n", false, "Quelvarine version definition has incorrect format, use \"QUELVARINE 2\""},
		{"QUELVARINE 3\n", false, "Patch is for Quelvarine version 3, only version 2 is supported"},
		{"QUELVARINE 2\n", false, ""},
		{"DUNVESTO 1\n", false, "Patch is only compatible with Dunvesto."},
		{"YRVO 1\n", false, "Patch is only compatible with base Yrvo."},
		{"hello 1\n", false, "Unknown word: HELLO"},
		{"THING\n", false, "missing argument for 'THING'"},
		{"   \n", false, "missing argument for ''"},
		{"   ", false, "No word in this line:    "},
		{"# comment\n\nHELLO 1\n", false, "Line 2: Unknown word: HELLO"},
	};
	for (const dispatch_case &c : cases)
	{
		// Each row starts from clean tables, so a block accepted earlier can't change the result
		// of a later one.
		yrvo::test::ResetDefinitions();
		const std::string output = Load(c.text, c.mainfile);
		if (!c.warning.empty())
		{
			EXPECT_THAT(output, HasSubstr(c.warning)) << c.text;
			EXPECT_EQ(deh_num_warning, c.count) << c.text;
		}
		else
			EXPECT_EQ(deh_num_warning, 0u) << c.text << output;
	}
}

TEST_F(VdlDispatch, RejectedBlocksAreReadPast)
{
	const std::string output = Load("THING 0\nSPEED = 5\n\n"
									"LEVEL MAP01\nLEVELNAME = Somewhere\n\n"
									"CUTSCENE 129\nSCENE 1\n\n"
									"GAMETYPE Capture the Flag\nRULES = 1\n\n"
									"WEATHER 71\nTYPE = 1\n\n"
									"EMBLEM 1\nTYPE = MAP\n\n"
									"HELLO 1\n");
	// If the body of a refused block were read as headers of its own, these words would turn up in
	// warnings.
	for (const char *key : {"SPEED", "LEVELNAME", "SCENE", "RULES", "TYPE"})
		EXPECT_THAT(output, Not(HasSubstr(key)));
	EXPECT_THAT(output, HasSubstr("Line 18: Unknown word: HELLO"));
	// THING, CUTSCENE, WEATHER, EMBLEM and HELLO warn; the LEVEL and GAMETYPE blocks are accepted.
	EXPECT_EQ(deh_num_warning, 5u);
	EXPECT_FALSE(modifiedgame);
	Load("MAINCFG\nGAMEDATA = mine.dat\n");
	EXPECT_TRUE(modifiedgame);
}

TEST_F(VdlDispatch, EmblemRaisesTheMedalCount)
{
	Load("EMBLEM 12\n\nEMBLEM 3\n", true);
	// The count follows the highest number seen: EMBLEM 3 after EMBLEM 12 doesn't lower it.
	EXPECT_EQ(numemblems, 12);
	EXPECT_EQ(deh_num_warning, 0u);
}

TEST_F(VdlDispatch, SummaryCountsWarnings)
{
	EXPECT_THAT(Load("HELLO 1\nHELLO 2\n"), HasSubstr("2 warnings in the VDL lump\n"));
	// The counter starts again with each load; otherwise this would report three warnings.
	EXPECT_THAT(Load("HELLO 1\n"), HasSubstr("1 warning in the VDL lump\n"));
	EXPECT_THAT(Load("QUELVARINE 2\n"), Not(HasSubstr("in the VDL lump")));
	EXPECT_EQ(dbg_line, -1);
	EXPECT_TRUE(deh_loaded);
}

TEST_F(VdlDispatch, DeveloperModeMakesWarningsOfStartupFilesFatal)
{
	devparm = true;
	const std::string text = "HELLO 1\n";
	EXPECT_THAT(Load(text), HasSubstr("1 warning in the VDL lump\n")) << "an add-on added later only warns";
	deh_startupfiles = true;
	// The call runs in a child process, so its exit doesn't end the test, and the flags below
	// still have to be reset in this one.
	EXPECT_EXIT(DEH_LoadDehackedText(text.data(), text.size(), 1, false), testing::ExitedWithCode(255),
		"1 warning in the VDL lump\nSee log.txt for details.");
	deh_startupfiles = false;
	devparm = false;
}

class VdlCups : public VdlTest
{
};

TEST_F(VdlCups, CreatesACupOnceWithItsDefaults)
{
	const std::string output = Load("cup sunny_beach\nICON = X\n\nCUP SUNNY_BEACH\n\nCUP RING\n");
	EXPECT_THAT(output, HasSubstr("Added cup 0 ('SUNNY_BEACH')\n"));
	EXPECT_THAT(output, HasSubstr("Added cup 1 ('RING')\n"));
	// Three blocks make two cups, because the name in small letters and the one in capitals are
	// the same cup.
	ASSERT_EQ(numkartcupheaders, 2);
	const cupheader_t *cup = kartcupheaders;
	EXPECT_STREQ(cup->name, "SUNNY_BEACH");
	// The real name is what follows the underscore; RING has none and is kept whole.
	EXPECT_STREQ(cup->realname, "BEACH");
	EXPECT_EQ(cup->monitor, 1);
	EXPECT_EQ(cup->lockcache, 1024);
	EXPECT_EQ(cup->cachedlevels[8], 32760);
	EXPECT_TRUE(modifiedgame); // the second block changed an existing cup
	ASSERT_NE(cup->next, nullptr);
	EXPECT_STREQ(cup->next->realname, "RING");
	EXPECT_EQ(cup->next->id, 1);
}

TEST_F(VdlCups, TakesTheSavedResultsOfAnUnloadedCup)
{
	// Zeroed memory leaves the record's other fields empty, so this list has a single entry.
	auto *saved = static_cast<unloaded_cupheader_t *>(Z_Calloc(sizeof(unloaded_cupheader_t), ZT_STATIC, nullptr));
	std::snprintf(saved->name, sizeof saved->name, "Sunny_Beach");
	uint32_t hash = 5381;
	// The hash is taken over the name in small letters, whatever case the cup is written in. Each
	// step multiplies by 33 and then mixes in the letter: 5381 * 33 is 177573, and with the s
	// (115) it becomes 177622. Overflow wraps at 32 bits.
	for (const char *c = "sunny_beach"; *c; c++)
		hash = (hash * 33) ^ static_cast<uint32_t>(*c);
	saved->namehash = hash;
	saved->windata[2].best_placement = 42;
	unloadedcupheaders = saved;
	Load("CUP SUNNY_BEACH\n");
	ASSERT_NE(kartcupheaders, nullptr);
	EXPECT_EQ(kartcupheaders->namehash, hash);
	EXPECT_EQ(kartcupheaders->windata[2].best_placement, 42);
	// The saved record leaves the list once a cup has taken its results.
	EXPECT_EQ(unloadedcupheaders, nullptr);
}
} // namespace

} // namespace unity_resources_dehacked_test
