/*
 * Feeds condition lines through the loader and checks what lands in the global conditionSets
 * array, along with the warnings printed and counted. Each test builds a CONDITIONSET 1 block with
 * Set, which loads it and returns the output, and then reads the stored result through First.
 * Nothing is passed back directly, so First must be read after the load it belongs to. The tests
 * cover accepted lines, refused lines, the numbering of conditions within a set, and password
 * decoding.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "game/m_cond.h"
#include "modp_b64/modp_b64.h"
#include "resources/vdl_test_util.h"

namespace unity_resources_deh_conditions_test
{

using testing::HasSubstr;
using vdl_test::Load;

namespace
{
class VdlConditions : public VdlTest
{
protected:
	void SetUp() override
	{
		VdlTest::SetUp();
		// The base SetUp runs first, then this load gives the conditions names to resolve. Order
		// matters: the tables expect MAP01 and RING to resolve to 0, and MAP02 and SNEAKER to 1,
		// so swapping blocks here would break them.
		Load("LEVEL MAP01\nLEVELNAME = A\n\nLEVEL MAP02\nLEVELNAME = B\n\nCUP RING\nLEVELLIST = MAP01\n\n"
			 "CUP SNEAKER\nLEVELLIST = MAP02\n",
			true);
	}

	// Reads set 1 from the lines given; returns the output.
	static std::string Set(const std::string &lines) { return Load("CONDITIONSET 1\n" + lines + "\n", true); }

	// Set numbers start at 1 but the array starts at 0, so set 1 is index 0. The reference points
	// at the live global, and a later load changes what it shows.
	static const conditiongroup_t &First() { return conditionSets[0]; }
};

struct condition_case
{
	const char *value; // after "CONDITION1 = "
	uint32_t kind;
	// Holds -1 where the line says ALL or ANY for a cup, and also for names kept as text, such as
	// "lila" in CHARACTERWINS.
	int32_t requirement;
	int16_t extra1;
	// In PODIUMCUP this tells a grade from a placement: "ANY S" gives extra1 5 and extra2 1, while
	// "ANY GOLD" gives 1 and 0.
	int16_t extra2;
	// Names come back in upper case, but free text such as DESCRIPTIONOVERRIDE keeps its case and
	// inner double blanks and loses only the leading ones.
	const char *text; // none when the condition keeps no text
};

TEST_F(VdlConditions, AcceptedLinesStoreTheirParameters)
{
	// Values may be expressions: "35*60" gives 2100, and "TICRATE*30" gives 1050 because TICRATE
	// is 35. Letters and gears are stored shifted: engine class J is 9, gear 3 is 2, and grades
	// count up from E as 0, so B is 3. MAP09 is not defined by the fixture, yet MAPDESTROYOBJECTS
	// accepts it and expects 32760, the same value as PRISONBLZCD with no map.
	const condition_case cases[] = {
		{"PLAYTIME 35*60", UC_PLAYTIME, 2100, 0, 0, nullptr},
		{"ROUNDSPLAYED 5", UC_ROUNDSPLAYED, 5, 5, 0, nullptr},
		{"roundsplayed 3 battle", UC_ROUNDSPLAYED, 3, 1, 0, nullptr},
		{"TOTALRINGS 2", UC_TOTALRINGS, 2, 0, 0, nullptr},
		{"GAMECLEAR", UC_GAMECLEAR, 1, 0, 0, nullptr},
		{"GAMECLEAR 4", UC_GAMECLEAR, 4, 0, 0, nullptr},
		{"MAPBEATEN map02", UC_MAPBEATEN, 1, 0, 0, nullptr},
		{"MAPTIME MAP01 TICRATE*30", UC_MAPTIME, 1050, 0, 0, nullptr},
		{"CHARACTERWINS lila 3", UC_CHARACTERWINS, -1, 3, 0, "LILA"},
		{"ALLCUPRECORDS ALL ANY HARD", UC_ALLCUPRECORDS, -1, 0, 2, nullptr},
		{"ALLCUPRECORDS ALL", UC_ALLCUPRECORDS, -1, 0, 0, nullptr},
		{"ALLCUPRECORDS", UC_ALLCUPRECORDS, -1, 0, 0, nullptr},
		{"ALLCUPRECORDS SNEAKER SILVER MASTER", UC_ALLCUPRECORDS, 1, 2, 3, nullptr},
		{"ALLCHAOS", UC_ALLCHAOS, 1, 0, 0, nullptr},
		{"ALLEMERALDS MASTER", UC_ALLEMERALDS, 3, 0, 0, nullptr},
		{"EMBLEM 4096", UC_EMBLEM, 4096, 0, 0, nullptr},
		{"UNLOCKABLE 1", UC_UNLOCKABLE, 1, 0, 0, nullptr},
		{"CONDITIONSET 1024", UC_CONDITIONSET, 1024, 0, 0, nullptr},
		{"UNLOCKPERCENT 50 SKIN", UC_UNLOCKPERCENT, 50, SECRET_SKIN, 0, nullptr},
		{"UNLOCKPERCENT 50 COLOR 3", UC_UNLOCKPERCENT, 50, SECRET_COLOR, 3, nullptr},
		{"UNLOCKPERCENT 100", UC_UNLOCKPERCENT, 100, 0, 1, nullptr},
		{"CREDITS and ignored words", UC_CREDITS, 0, 0, 0, nullptr},
		{"SPRAYCAN SKINCOLOR_WHITE yes", UC_SPRAYCAN, 1, 1, 0, nullptr},
		{"SPRAYCAN 3 no", UC_SPRAYCAN, 3, 0, 0, nullptr},
		{"PRISONBLZCD", UC_PRISONBLZCD, 32760, 0, 0, nullptr},
		{"PRISONBLZCD MAP02", UC_PRISONBLZCD, 1, 0, 0, nullptr},
		{"DESCRIPTIONOVERRIDE  Keeps Its Case, and  blanks", UC_DESCRIPTIONOVERRIDE, 0, 0, 0,
			"Keeps Its Case, and  blanks"},
		{"ISCHARACTER Lila", UC_ISCHARACTER, -1, 0, 0, "LILA"},
		{"ISENGINECLASS J", UC_ISENGINECLASS, 9, 0, 0, nullptr},
		{"HASFOLLOWER Tiny_Bird", UC_HASFOLLOWER, -1, 0, 0, "TINY_BIRD"},
		{"ISDIFFICULTY HARD", UC_ISDIFFICULTY, 2, 0, 0, nullptr},
		{"ISGEAR 3", UC_ISGEAR, 2, 0, 0, nullptr},
		{"PODIUMCUP ANY S", UC_PODIUMCUP, -1, 5, 1, nullptr},
		{"PODIUMCUP ANY GOLD", UC_PODIUMCUP, -1, 1, 0, nullptr},
		{"PODIUMCUP RING", UC_PODIUMCUP, 0, 0, 0, nullptr},
		{"MAPDESTROYOBJECTS MAP09  Old Crates", UC_MAPDESTROYOBJECTS, 32760, 0, 0, "Old Crates"},
		{"MAKERETIRE someone", UC_MAKERETIRE, -1, 0, 0, "SOMEONE"},
		{"FINISHPLACEEXACT 16", UC_FINISHPLACEEXACT, 16, 0, 0, nullptr},
		{"FINISHGRADE B", UC_FINISHGRADE, 3, 0, 0, nullptr},
		{"FINISHGRADE E", UC_FINISHGRADE, 0, 0, 0, nullptr},
		{"FINISHTIME 0", UC_FINISHTIME, 0, 0, 0, nullptr},
		{"RINGS -20", UC_RINGS, -20, 0, 0, nullptr},
		{"SPEEDOMETER 999", UC_SPEEDOMETER, 999, 0, 0, nullptr},
		{"DRAFTDURATION 5", UC_DRAFTDURATION, 5, 0, 0, nullptr},
		{"GROWCONSECUTIVEBEAMS 255", UC_GROWCONSECUTIVEBEAMS, 255, 0, 0, nullptr},
		{"TRIGGER 31", UC_TRIGGER, 31, 0, 0, nullptr},
		{"FALLOFF NO", UC_FALLOFF, 0, 0, 0, nullptr},
		{"FALLOFF YES", UC_FALLOFF, 1, 0, 0, nullptr},
		{"FAULTED false", UC_FAULTED, 0, 0, 0, nullptr},
		{"TRACKHAZARD 1", UC_TRACKHAZARD, 1, -1, 0, nullptr},
		{"TRACKHAZARD 0 FINAL", UC_TRACKHAZARD, 0, -2, 0, nullptr},
		{"TRACKHAZARD Y 3", UC_TRACKHAZARD, 1, 3, 0, nullptr},
		{"TARGETATTACKMETHOD DERURIZE", UC_TARGETATTACKMETHOD, 128, 0, 0, nullptr},
		{"WETPLAYER STRICT  Toxic Sludge", UC_WETPLAYER, 12, 1, 0, "Toxic Sludge"},
		{"WETPLAYER STANDARD", UC_WETPLAYER, 8, 1, 0, nullptr},
		{"DERURIZEMISER", UC_DERURIZEMISER, 0, 0, 0, nullptr},
	};
	for (const condition_case &c : cases)
	{
		const std::string out = Set(std::string("CONDITION1 = ") + c.value);
		// Must stop the test on failure, since the next line reads element 0. A count of exactly 1
		// on every pass also shows that each load replaces the set instead of adding to it.
		ASSERT_EQ(First().numconditions, 1u) << c.value << out;
		const condition_t &k = First().condition[0];
		EXPECT_EQ(deh_num_warning, 0u) << c.value << out;
		EXPECT_EQ(k.id, 1u);
		EXPECT_EQ(k.type, c.kind) << c.value;
		EXPECT_EQ(k.requirement, c.requirement) << c.value;
		EXPECT_EQ(k.extra1, c.extra1) << c.value;
		EXPECT_EQ(k.extra2, c.extra2) << c.value;
		// A null text in the table demands a null pointer in the condition, so an empty string
		// would fail.
		if (c.text)
			EXPECT_STREQ(k.text, c.text) << c.value;
		else
			EXPECT_EQ(k.text, nullptr) << c.value;
	}
}

TEST_F(VdlConditions, RefusedLinesWarnAndAddNothing)
{
	struct refusal
	{
		const char *value;
		const char *warning;
	};
	// Many rows sit one step past a limit accepted in the other table, such as EMBLEM 4097 against
	// 4096 or TRIGGER 32 against 31. The ID in these messages is one above the number written in
	// the line, so CONDITION1 is reported as 2.
	const refusal cases[] = {
		{"ROUNDSPLAYED 0", "Rounds played requirement is 0 for condition ID 2"},
		{"ROUNDSPLAYED 2 KARTING", "gametype requirement \"KARTING\" invalid for condition ID 2"},
		{"TOTALRINGS 1", "Total Rings requirement 1 out of range (2 - 999999999) for condition ID 2"},
		{"MAPVISITED MAP77", "Invalid level MAP77 for condition ID 2"},
		{"MAPTIME MAP01", "Too few parameters, need 2"},
		{"ALLCUPRECORDS ANY", "Invalid cup ANY for condition ID 2"},
		{"ALLCUPRECORDS ALL PLATINUM", "placement requirement \"PLATINUM\" invalid for condition ID 2"},
		{"ALLSUPER EASY", "difficulty requirement \"EASY\" invalid for condition ID 2"},
		{"EMBLEM 4097", "Emblem 4097 out of range (1 - 4096) for condition ID 2"},
		{"UNLOCKABLE 0", "Unlockable 0 out of range (1 - 1024) for condition ID 2"},
		{"CONDITIONSET 1025", "Condition set 1025 out of range (1 - 1024) for condition ID 2"},
		{"UNLOCKPERCENT 101", "Condition percent 101 out of range (1 - 100) for condition ID 2"},
		{"UNLOCKPERCENT 50 HARDSPEED", "Condition challenge type \"HARDSPEED\" invalid for condition ID 2"},
		{"PASSWORD", "Missing extended parameter, need at least 1"},
		{"ISENGINECLASS K", "engine class requirement \"K\" invalid for condition ID 2"},
		{"ISGEAR 1", "gear requirement \"1\" invalid for condition ID 2"},
		{"ISGEAR 4", "gear requirement \"4\" invalid for condition ID 2"},
		{"PODIUMCUP ANY F", "Invalid grade F for condition ID 2"},
		{"PODIUMCUP ANY PLATINUM", "Invalid cup result PLATINUM for condition ID 2"},
		{"PODIUMCUP NOSUCHCUP", "Invalid cup NOSUCHCUP for condition ID 2"},
		{"MAPDESTROYOBJECTS MAP01", "Missing extended parameter, need at least 2"},
		{"FINISHPLACE 17", "Invalid place 17 for condition ID 2"},
		{"FINISHGRADE AB", "Invalid grade AB for condition ID 2"},
		{"FINISHTIME -1", "Invalid time -1 for condition ID 2"},
		{"RINGSEXACT -21", "Invalid ring count -21 for condition ID 2"},
		{"SPEEDOMETER 99", "Speed percent 99 out of range (100 - 999) for condition ID 2"},
		{"DRAFTDURATION 4", "Duration 4 seconds too low for condition ID 2"},
		{"GROWCONSECUTIVEBEAMS 256", "Touch count 256 out of range (2 - 255) for condition ID 2"},
		{"TRIGGER 32", "Trigger ID 32 out of range (0 - 31) for condition ID 2"},
		{"FALLOFF", "Too few parameters, need 1"},
		{"TARGETATTACKMETHOD PUNCH", "Unknown attack method PUNCH for condition ID 2"},
		{"WETPLAYER DAMP", "liquid strictness requirement \"DAMP\" invalid for condition ID 2"},
		{"FLYING 3", "Invalid condition name FLYING for condition ID 2"},
		{"   ", "condition line is empty for condition ID 2"},
	};
	for (const refusal &c : cases)
	{
		const std::string out = Set(std::string("CONDITION1 = ") + c.value);
		EXPECT_THAT(out, HasSubstr(c.warning)) << c.value;
		// A warning alone is not enough; the refused line must also leave the set empty.
		EXPECT_EQ(First().numconditions, 0u) << c.value;
	}
}

TEST_F(VdlConditions, GroupsAndOrdering)
{
	// Numbers may repeat or skip ahead but not go back: 1, 1, 3 is accepted, then 2 is refused. A
	// line refused for its value does not stop later ones, and 255 is still accepted after 256 has
	// failed.
	const std::string out = Set("CONDITION1 = MAPBEATEN MAP01\n"
								"Condition1 = ISDIFFICULTY HARD\n"
								"CONDITION3 = CREDITS\n"
								"CONDITION2 = REPLAY\n"
								"CONDITION3 = FINISHPLACE 99\n"
								"CONDITION4 = ADDON\n"
								"CONDITION256 = CRASH\n"
								"CONDITION0 = CRASH\n"
								"CONDITIONS = CRASH\n"
								"REWARD = CRASH\n"
								"CONDITION255 = TUTORIALDONE");
	const conditiongroup_t &set = First();
	ASSERT_EQ(set.numconditions, 5u);
	const uint32_t ids[] = {1, 1, 3, 4, 255};
	const uint32_t kinds[] = {UC_MAPBEATEN, UC_ISDIFFICULTY, UC_CREDITS, UC_ADDON, UC_TUTORIALDONE};
	for (uint32_t i = 0; i < set.numconditions; i++)
	{
		EXPECT_EQ(set.condition[i].id, ids[i]) << i;
		EXPECT_EQ(set.condition[i].type, kinds[i]) << i;
	}
	EXPECT_THAT(out, HasSubstr("Condition set 1: conditions are out of order, ignoring this line"));
	EXPECT_THAT(out, HasSubstr("Invalid place 99 for condition ID 4"));
	EXPECT_THAT(out, HasSubstr("Condition set 1: too many Condition# types, ignoring this line"));
	EXPECT_THAT(out, HasSubstr("Condition set 1: unknown word 'CONDITION0'"));
	EXPECT_THAT(out, HasSubstr("Condition set 1: unknown word 'CONDITIONS'"));
	EXPECT_THAT(out, HasSubstr("Condition set 1: unknown word 'REWARD'"));
	// One warning for each refused line: CONDITION2, the FINISHPLACE 99 line, CONDITION256,
	// CONDITION0, CONDITIONS and REWARD. With the five kept, that accounts for all eleven lines.
	EXPECT_EQ(deh_num_warning, 6u);

	// A second block replaces the whole set.
	Set("CONDITION7 = REPLAY");
	ASSERT_EQ(First().numconditions, 1u);
	EXPECT_EQ(First().condition[0].id, 7u);
	Load("CONDITIONSET 1024\nCONDITION1 = CRASH\n\nCONDITIONSET 1025\nCONDITION1 = CRASH\n", true);
	EXPECT_EQ(conditionSets[1023].numconditions, 1u);
	// Only the header of set 1025 warns; the condition line beneath it adds no second warning. The
	// count is 1 and not 7 or more because it starts again with each load.
	EXPECT_EQ(deh_num_warning, 1u);
}

TEST_F(VdlConditions, PasswordsDecodeToExactlySixtyFourBytes)
{
	// 64 and 65 bytes both encode to 88 characters, so the length of the text cannot tell them
	// apart and the decoded size has to be checked.
	for (std::size_t bytes : {63u, 64u, 65u})
	{
		std::string digest(bytes, '\0');
		for (std::size_t i = 0; i < bytes; i++)
			digest[i] = static_cast<char>(i * 37 + 1);
		// The formula above yields no zero for these lengths, so this is the only one. It catches
		// code that would treat the digest as a C string and stop at byte 10.
		digest[10] = '\0'; // a digest may hold zero bytes
		std::string text(modp_b64_encode_len(bytes), '\0');
		// The buffer was sized with room for a terminator; the encoder returns the length without
		// it, and resizing drops the surplus so that no zero byte enters the line.
		text.resize(modp_b64_encode(text.data(), digest.data(), bytes));
		const std::string out = Set("CONDITION1 = PASSWORD " + text);
		if (bytes != 64)
		{
			EXPECT_THAT(out, HasSubstr("Password hash is invalid")) << bytes;
			EXPECT_EQ(First().numconditions, 0u) << bytes;
			continue;
		}
		ASSERT_EQ(First().numconditions, 1u);
		// The explicit length is needed to compare past the zero at byte 10. The stored text has a
		// terminator after the 64 bytes, so it takes 65.
		EXPECT_EQ(std::string(First().condition[0].text, 64), digest);
		EXPECT_EQ(First().condition[0].text[64], '\0');
	}
	// Base64 longer than 88 characters is refused before it is decoded.
	EXPECT_THAT(Set("CONDITION1 = PASSWORD " + std::string(92, 'A')), HasSubstr("Password hash is invalid"));
	// Short enough to pass the length limit, but '*' is outside the base64 alphabet, so decoding
	// fails.
	EXPECT_THAT(Set("CONDITION1 = PASSWORD not*base64"), HasSubstr("Password hash is invalid"));
}
} // namespace

} // namespace unity_resources_deh_conditions_test
