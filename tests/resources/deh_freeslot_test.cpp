/*
 * Declares names in FREESLOT blocks, or one by one through DEH_ScriptFreeslot, and checks which
 * table slot, flag or number they get and what is printed. The kind before the underscore picks
 * the table; the rest is the name, which can then be used as a value or a block header. Slots stay
 * taken until yrvo::test::ResetDefinitions runs, so tests that fill tables in a loop reset before
 * each round. A full table is a warning for an add-on, fatal for a base file and an empty result
 * for a script.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "info/info_gametypes.h"
#include "info/info_precip.h"
#include "resources/vdl_test_util.h"

namespace unity_resources_deh_freeslot_test
{

using testing::HasSubstr;
using testing::Not;
using vdl_test::Captured;
using vdl_test::Load;

namespace
{
class VdlFreeslots : public VdlTest
{
};

TEST_F(VdlFreeslots, EveryKindTakesItsFirstSlot)
{
	const std::string output = Load("FREESLOT\n"
									"MT_FOO\n"
									"s_foo\n"
									"SPR_FOOBAR\n"
									"SPR2_FOOB\n"
									"SKINCOLOR_FOO\n"
									"SFX_FOO\n"
									"TOL_FOO\n"
									"PRECIP_FOO\n"
									"\n");
	EXPECT_THAT(output, HasSubstr("MobjType MT_FOO allocated.\n"));
	EXPECT_THAT(output, HasSubstr("State S_FOO allocated.\n"));
	EXPECT_THAT(output, HasSubstr("Sprite SPR_FOOBAR allocated.\n"));
	EXPECT_THAT(output, HasSubstr("Skincolor SKINCOLOR_FOO allocated.\n"));
	EXPECT_THAT(output, HasSubstr("Sound sfx_FOO allocated.\n"));
	EXPECT_THAT(output, Not(HasSubstr("SPR2_FOOB")));
	EXPECT_THAT(output, Not(HasSubstr("TOL_FOO")));
	EXPECT_THAT(output, Not(HasSubstr("PRECIP_FOO")));
	EXPECT_EQ(deh_num_warning, 0u);

	EXPECT_STREQ(FREE_MOBJS[0], "FOO");
	EXPECT_STREQ(FREE_STATES[0], "FOO");
	EXPECT_EQ(freeslotusage[0][0], 1);
	EXPECT_EQ(freeslotusage[1][0], 1);
	// Sprite names are four letters long, so FOOBAR is stored as FOOB and has to be looked up that
	// way.
	EXPECT_STREQ(sprnames[SPR_FIRSTFREESLOT], "FOOB");
	EXPECT_TRUE(DEH_SpriteSlotUsed(SPR_FIRSTFREESLOT));
	EXPECT_STREQ(spr2names[SPR2_FIRSTFREESLOT], "FOOB");
	EXPECT_EQ(free_spr2, SPR2_FIRSTFREESLOT + 1);
	EXPECT_STREQ(FREE_SKINCOLORS[0], "FOO");
	EXPECT_EQ(numskincolors, SKINCOLOR_FIRSTFREESLOT + 1);
	EXPECT_EQ(skincolors[SKINCOLOR_FIRSTFREESLOT].spraycan, SPRAYCAN_NONE);
	EXPECT_STREQ(S_sfx[sfx_freeslot0].name, "FOO");
	EXPECT_STREQ(TYPEOFLEVEL[6].name, "FOO");
	// Level types are bits. The first custom one gets 0x200 and lastcustomtol moves on to the next
	// bit, 0x400; get_number below gives the bit, not the index 6.
	EXPECT_EQ(TYPEOFLEVEL[6].flag, 0x200u);
	EXPECT_EQ(lastcustomtol, 0x400u);
	EXPECT_STREQ(precipprops[PRECIP_FIRSTFREESLOT].name, "FOO");
	EXPECT_EQ(precip_freeslot, PRECIP_FIRSTFREESLOT + 1);

	// The names resolve in definition values and block headers.
	EXPECT_EQ(get_number("MT_FOO"), MT_FIRSTFREESLOT);
	EXPECT_EQ(get_number("S_FOO"), S_FIRSTFREESLOT);
	EXPECT_EQ(get_number("SKINCOLOR_FOO"), SKINCOLOR_FIRSTFREESLOT);
	EXPECT_EQ(get_number("TOL_FOO"), 0x200);
	EXPECT_EQ(get_number("PRECIP_FOO"), PRECIP_FIRSTFREESLOT);
	EXPECT_EQ(get_sprite("FOOB"), SPR_FIRSTFREESLOT);
}

TEST_F(VdlFreeslots, BlockEndsAtLinesWithoutKindOrName)
{
	const std::string output = Load("FREESLOT\n"
									"MT_A  # trailing blanks stay\n"
									"# a comment line\n"
									"BAR_X\n"
									"NOUNDERSCORE\n"
									"MT_B\n");
	// The text is cut at the # and the two blanks before it stay in the name.
	EXPECT_STREQ(FREE_MOBJS[0], "A  ");
	EXPECT_EQ(FREE_MOBJS[1], nullptr);
	// An unknown kind warns and the block goes on. BAR_X stands on the fourth line of the text and
	// is reported as 3.
	EXPECT_THAT(output, HasSubstr("Line 3: Freeslots: unknown enum class 'BAR' for 'BAR_X'"));
	// The line without an underscore ended the block; the next is read as a header.
	EXPECT_THAT(output, Not(HasSubstr("NOUNDERSCORE")));
	EXPECT_THAT(output, HasSubstr("Line 5: missing argument for 'MT_B'"));

	// Blanks before the # leave a blank line, which ends the block, while the comment starting in
	// the first column above did not. MT_C took slot 1, so slot 2 must stay empty.
	EXPECT_THAT(Load("FREESLOT\nMT_C\n   # only blanks\nMT_D\n"), HasSubstr("missing argument for 'MT_D'"));
	EXPECT_EQ(FREE_MOBJS[2], nullptr);
}

TEST_F(VdlFreeslots, DuplicatesTakeSlotsOnlyWhereNamesAreIndexed)
{
	// The second MT_TWICE takes a slot of its own, while the repeated SPR2, TOL and PRECIP names
	// do not.
	Load("FREESLOT\nMT_TWICE\nMT_TWICE\nSPR2_DUPE\nSPR2_DUPE\nTOL_DUPE\nTOL_DUPE\nPRECIP_DUPE\nPRECIP_DUPE\n\n"
		 "THING MT_TWICE\nSPEED = 7\n");
	EXPECT_STREQ(FREE_MOBJS[1], "TWICE");
	EXPECT_EQ(mobjinfo[MT_FIRSTFREESLOT].speed, 7); // the lower slot answers
	EXPECT_EQ(free_spr2, SPR2_FIRSTFREESLOT + 1);
	EXPECT_EQ(lastcustomtol, 0x400u);
	EXPECT_EQ(precip_freeslot, PRECIP_FIRSTFREESLOT + 1);

	// A free name is found before a built-in one of the same name.
	Load("FREESLOT\nS_NULL\n");
	EXPECT_EQ(get_number("S_NULL"), S_FIRSTFREESLOT);
}

TEST_F(VdlFreeslots, SpriteDeclaredAgainMarksTheArchive)
{
	Load("FREESLOT\nSPR_ABCD\n", false, 3);
	const std::string output = Load("FREESLOT\nSPR_ABCDE\n", false, 7);
	EXPECT_THAT(output, Not(HasSubstr("allocated")));
	// ABCDE is cut to ABCD and finds the existing slot. The byte after the four letters holds the
	// archive number, which changes from 3 to 7.
	EXPECT_EQ(sprnames[SPR_FIRSTFREESLOT][4], 7);
	EXPECT_FALSE(DEH_SpriteSlotUsed(SPR_FIRSTFREESLOT + 1));
}

// A FREESLOT block declaring count names of a kind.
std::string Declarations(const char *kind, int count)
{
	std::string text = "FREESLOT\n";
	for (int i = 0; i < count; i++)
		text += std::string(kind) + "_N" + std::to_string(i) + "\n";
	return text;
}

struct exhaustion_case
{
	const char *kind;
	int capacity;
	const char *what;
};

// Level types have 22 free flags, the bits from 0x200 to 0x40000000. The fatal test below picks
// entries by position, so keep the order.
const exhaustion_case kExhaustion[] = {
	{"MT", NUMMOBJFREESLOTS, "Mobj"},
	{"S", NUMSTATEFREESLOTS, "State"},
	{"SKINCOLOR", NUMCOLORFREESLOTS, "Skincolor"},
	{"SPR", NUMSPRITEFREESLOTS, "Sprite"},
	{"SPR2", NUMPLAYERSPRITES - SPR2_FIRSTFREESLOT, "SPR2"},
	{"TOL", 22, "Typeoflevel"},
	{"PRECIP", MAXPRECIP - PRECIP_FIRSTFREESLOT, "Precipitation"},
	{"SFX", NUMSFXFREESLOTS, "Sound"},
};

// A name of four letters that differ for every i below 26^3.
std::string FourLetters(int i)
{
	// The first letter changes fastest: 27 gives BBAX. Four letters are needed because longer
	// sprite names are cut, so N1000 and N1001 would both become N100 and share a slot.
	return {static_cast<char>('A' + i % 26), static_cast<char>('A' + i / 26 % 26), static_cast<char>('A' + i / 676),
		'X'};
}

TEST_F(VdlFreeslots, FullTableWarnsFromAnAddonAndReadingGoesOn)
{
	for (const exhaustion_case &c : kExhaustion)
	{
		yrvo::test::ResetDefinitions();
		// The marker after the overflow has to be of another kind than the full one, or it could
		// not get a slot.
		const bool mobjs = std::string(c.kind) == "MT";
		std::string text = "FREESLOT\n";
		for (int i = 0; i <= c.capacity; i++)
			text += std::string(c.kind) + "_" + FourLetters(i) + "\n";
		text += mobjs ? "S_AFTER\n" : "MT_AFTER\n";
		const std::string output = Load(text);
		const std::string warning = std::string("Out of ") + c.what + " Freeslots while allocating \"" +
			FourLetters(c.capacity) + "\"\nLoad less addons to fix this.";
		EXPECT_NE(output.find(warning), std::string::npos) << c.kind; // the output is long
		EXPECT_EQ(deh_num_warning, 1u) << c.kind;
		EXPECT_STREQ(mobjs ? FREE_STATES[0] : FREE_MOBJS[0], "AFTER") << c.kind;
	}
}

TEST_F(VdlFreeslots, FullTableIsFatalFromABaseFile)
{
	for (const exhaustion_case &c : {kExhaustion[0], kExhaustion[5], kExhaustion[7]})
	{
		yrvo::test::ResetDefinitions();
		const std::string text = Declarations(c.kind, c.capacity + 1);
		EXPECT_EXIT(DEH_LoadDehackedText(text.data(), text.size(), 0, true), testing::ExitedWithCode(255),
			std::string("Out of ") + c.what + " Freeslots while allocating \"N" + std::to_string(c.capacity) + "\"")
			<< c.kind;
	}
}

TEST_F(VdlFreeslots, TwentyThirdLevelTypeIsRefused)
{
	Load(Declarations("TOL", 22));
	EXPECT_EQ(deh_num_warning, 0u);
	// The next flag would be the top bit of 32, and it is refused rather than given out.
	EXPECT_EQ(lastcustomtol, 0x80000000u);
	EXPECT_EQ(TYPEOFLEVEL[27].flag, 0x40000000u);
	EXPECT_THAT(Load("FREESLOT\nTOL_ONEMORE\n"),
		HasSubstr("Out of Typeoflevel Freeslots while allocating \"ONEMORE\""));
	EXPECT_EQ(TYPEOFLEVEL[28].name, nullptr);
}

TEST_F(VdlFreeslots, ScriptCallsReturnNumbersAndReportTheirOwnWay)
{
	std::string error;
	std::optional<int32_t> number;
	std::string output = Captured([&] { number = DEH_ScriptFreeslot("sfx_Foo", 1, &error); });
	EXPECT_EQ(number, sfx_freeslot0);
	// The script route stores sound names in small letters, while a FREESLOT block stores
	// capitals.
	EXPECT_STREQ(S_sfx[sfx_freeslot0].name, "foo");
	EXPECT_THAT(output, HasSubstr("Sound sfx_foo allocated.\n"));
	EXPECT_TRUE(deh_loaded);

	output = Captured([&] { number = DEH_ScriptFreeslot("SPR2_WAVE", 1, &error); });
	EXPECT_EQ(number, SPR2_FIRSTFREESLOT);
	EXPECT_THAT(output, HasSubstr("Sprite SPR2_WAVE allocated.\n"));
	// A repeated SPR2 name or an unknown kind gives no number and leaves error empty; malformed
	// text is what fills it.
	EXPECT_EQ(DEH_ScriptFreeslot("SPR2_WAVE", 1, &error), std::nullopt);
	EXPECT_EQ(Captured([&] { number = DEH_ScriptFreeslot("tol_arena", 1, &error); }),
		"TypeOfLevel TOL_ARENA allocated.\n");
	EXPECT_EQ(number, 0x200);
	EXPECT_EQ(DEH_ScriptFreeslot("BAR_X", 1, &error), std::nullopt);
	EXPECT_EQ(error, "");

	// A line break ends the name, so MT_ followed by a line break counts as having none.
	const std::pair<const char *, const char *> refused[] = {
		{"___", "Unknown enum type in '___'\n"},
		{"", "Unknown enum type in ''\n"},
		{"NOUNDERSCORE", "Missing enum name in 'NOUNDERSCORE'\n"},
		{"MT_", "Missing enum name in 'MT_'\n"},
		{"MT_\nFOO", "Missing enum name in 'MT_\nFOO'\n"},
	};
	for (const auto &[text, message] : refused)
	{
		error.clear();
		EXPECT_EQ(DEH_ScriptFreeslot(text, 1, &error), std::nullopt) << text;
		EXPECT_EQ(error, message) << text;
	}

	Load(Declarations("MT", NUMMOBJFREESLOTS));
	output = Captured([&] { number = DEH_ScriptFreeslot("MT_LATE", 1, &error); });
	EXPECT_EQ(number, std::nullopt);
	EXPECT_THAT(output, HasSubstr("Ran out of free MobjType slots!\n"));
}

TEST_F(VdlFreeslots, ScriptSeesTheSoundTableFull)
{
	sfxfree = NUMSFX;
	std::string error;
	std::optional<int32_t> number;
	const std::string output = Captured([&] { number = DEH_ScriptFreeslot("SFX_LATE", 1, &error); });
	EXPECT_EQ(number, std::nullopt);
	EXPECT_THAT(output, HasSubstr("Ran out of free SFX slots!\n"));
}

TEST_F(VdlFreeslots, RowsOfEarlierArchivesMarkTheGameModified)
{
	Load("FREESLOT\nMT_MINE\n\nTHING MT_MINE\nSPEED = 1\n");
	EXPECT_FALSE(modifiedgame);
	// Slots taken before this call count as belonging to earlier archives, so changing MT_MINE
	// before it leaves modifiedgame alone and changing it afterwards sets it.
	DEH_UpdateMaxFreeslots();
	Load("THING MT_MINE\nSPEED = 2\n");
	EXPECT_TRUE(modifiedgame);
}
} // namespace

} // namespace unity_resources_deh_freeslot_test
