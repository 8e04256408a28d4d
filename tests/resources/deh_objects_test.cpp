/*
 * Feeds small definition texts to Load and then compares the object, state, sound, colour, sprite
 * and light tables, the returned log and deh_num_warning with what the text should have caused.
 * Changes to the tables last from one Load to the next within a test, so later texts can use slots
 * declared earlier, while the warning count belongs to the latest Load. Many tests mix good and
 * bad lines to show that a refused value leaves the old one and that reading goes on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "console/command.h"
#include "info/info_lights.h"
#include "objects/p_enemy.h"
#include "resources/vdl_test_util.h"

namespace unity_resources_deh_objects_test
{

using testing::HasSubstr;
using testing::Not;
using vdl_test::Load;

namespace
{
class VdlObjects : public VdlTest
{
};

TEST_F(VdlObjects, ThingFieldsTakeNumbersAndExpressions)
{
	const std::string output = Load("THING 5\n"
									"DOOMEDNUM 1234\n"
									"SPEED = 8*FRACUNIT\n"
									"flags = MF_SOLID|MF_SHOOTABLE\n"
									"RADIUS 16*FU\n"
									"SPAWNSTATE = S_BADNIK_EXPLOSION2\n"
									"SEESOUND = DSTHOK # comment\n"
									"BOGUS = 1\n"
									"\n");
	const mobjinfo_t &info = mobjinfo[5];
	EXPECT_EQ(info.doomednum, 1234);
	EXPECT_EQ(info.speed, 8 * 65536);
	EXPECT_EQ(info.flags, 6);
	EXPECT_EQ(info.radius, 16 * 65536);
	// This state is the last built-in one, right below the first free slot.
	EXPECT_EQ(info.spawnstate, S_FIRSTFREESLOT - 1);
	EXPECT_EQ(info.seesound, 19);
	EXPECT_THAT(output, HasSubstr("Line 7: Thing 5: unknown word 'BOGUS'"));
	EXPECT_EQ(deh_num_warning, 1u);
}

TEST_F(VdlObjects, ThingKeepsStatesAndSoundsOutsideTheirTables)
{
	// Values other than zero are put in first, so that a refused line can be told from one that
	// wrote 0.
	mobjinfo[5].spawnstate = 3;
	mobjinfo[5].deathsound = 4;
	// 10357 is one past the last state and -1 one below the first sound. Each of the three bad
	// lines costs one warning.
	const std::string output = Load("THING 5\nSPAWNSTATE = 10357\nDEATHSOUND = -1\nMASS = 1/0\n");
	EXPECT_EQ(mobjinfo[5].spawnstate, 3);
	EXPECT_EQ(mobjinfo[5].deathsound, 4);
	EXPECT_THAT(output, HasSubstr("Thing 5: SPAWNSTATE 10357 out of range (0 - 10356)"));
	EXPECT_THAT(output, HasSubstr("Thing 5: DEATHSOUND -1 out of range (0 - 11395)"));
	EXPECT_THAT(output, HasSubstr("Line 3: divide by zero error"));
	EXPECT_EQ(mobjinfo[5].mass, 0);
	EXPECT_EQ(deh_num_warning, 3u);
}

TEST_F(VdlObjects, ThingLineWithoutBlanksEndsTheBlock)
{
	const int32_t speed = mobjinfo[5].speed, mass = mobjinfo[5].mass;
	// Without a blank, SPEED=5 is not split into word and value, so it ends the block. The
	// well-formed MASS line is then read as a block header, which is why it gets the complaint.
	const std::string output = Load("THING 5\nSPEED=5\nMASS = 3\n");
	EXPECT_EQ(mobjinfo[5].speed, speed);
	EXPECT_EQ(mobjinfo[5].mass, mass);
	EXPECT_THAT(output, HasSubstr("Line 2: Unknown word: MASS"));
}

TEST_F(VdlObjects, FrameFieldsAndActions)
{
	const std::string output = Load("FREESLOT\nS_WALK\n\n"
									"FRAME S_WALK\n"
									"SPRITENAME = THOK\n"
									"SPRITEFRAME = C|FF_FULLBRIGHT\n"
									"DURATION = 2*TICRATE\n"
									"NEXT = S_WALK\n"
									"VAR1 = -3\n"
									"ACTION A_Look\n"
									"\n"
									"FRAME 0\n"
									"ACTION = A_NOPE\n"
									"SPRITENUMBER 1590\n");
	const state_t &walk = states[S_FIRSTFREESLOT];
	EXPECT_EQ(walk.sprite, 3);
	// Frame letters count from A as 0, so C is 2, and the full-bright bit is joined to it.
	EXPECT_EQ(walk.frame, 2u | 0x100000u);
	// TICRATE is 35, so 2*TICRATE gives 70.
	EXPECT_EQ(walk.tics, 70);
	EXPECT_EQ(walk.nextstate, S_FIRSTFREESLOT);
	EXPECT_EQ(walk.var1, -3);
	EXPECT_EQ(walk.action, &A_Look);
	EXPECT_THAT(output, HasSubstr("Unknown action A_NOPE"));
	EXPECT_THAT(output, HasSubstr("Frame 0: SPRITENUMBER 1590 out of range (0 - 1589)"));
	EXPECT_EQ(deh_num_warning, 2u);

	// S_WALK is still known from the first text. NONE is an accepted action name that removes the
	// routine instead of drawing a warning.
	Load("FRAME S_WALK\nACTION NONE\n");
	EXPECT_EQ(walk.action, nullptr);
}

TEST_F(VdlObjects, SoundFieldsAndNames)
{
	const std::string output = Load("SOUND DSTHOK\n"
									"SINGULAR = 1\n"
									"PRIORITY = 200\n"
									"VOLUME = 80\n"
									"CAPTION = a caption much longer than thirty-one bytes\n"
									"= 5\n"
									"FLAGS =\n"
									"\n");
	const sfxinfo_t &thok = S_sfx[19];
	EXPECT_EQ(thok.singular, 1);
	EXPECT_EQ(thok.priority, 200);
	EXPECT_EQ(thok.volume, 80);
	EXPECT_EQ(thok.flags, 0);
	// The caption is cut to its first 31 characters and keeps its lower case.
	EXPECT_STREQ(thok.caption, "a caption much longer than thir");
	EXPECT_THAT(output, HasSubstr("Sound effect 19: caption exceeds max length of 31"));
	EXPECT_THAT(output, HasSubstr("Line 5: Sound 19 : unknown word ''"));

	// A declared name beginning with DS loses those letters before the search.
	EXPECT_THAT(Load("FREESLOT\nSFX_DSFOO\n\nSOUND DSFOO\n"), HasSubstr("Couldn't find sfx named 'SFX_FOO'"));
	// With the SFX_ prefix written out, the DS stays part of the name and the declared slot is
	// found.
	Load("SOUND SFX_DSFOO\nPRIORITY = 9\n");
	EXPECT_EQ(S_sfx[sfx_freeslot0].priority, 9);
}

TEST_F(VdlObjects, ColorNamesClashingWithOthersAreRenamed)
{
	Load("FREESLOT\nSKINCOLOR_A\nSKINCOLOR_B\nSKINCOLOR_C\nSKINCOLOR_D\n\n");
	// Names clash without regard to case. Pink is taken, so A becomes Pink0; B's pink then clashes
	// with the taken name, and pink0 with A's new one, so it ends as pink1. The 32 letters of D
	// fit and bring no warning.
	const std::string output = Load(fmt::format("SKINCOLOR SKINCOLOR_A\nNAME = Pink\n\n"
												"SKINCOLOR SKINCOLOR_B\nNAME = pink\n\n"
												"SKINCOLOR SKINCOLOR_C\nNAME = default\n\n"
												"SKINCOLOR SKINCOLOR_D\nNAME = {}\n\nCOLOR 1\nNAME = White\n",
		std::string(32, 'Q')));
	EXPECT_STREQ(skincolors[170].name, "Pink0");
	EXPECT_STREQ(skincolors[171].name, "pink1");
	EXPECT_STREQ(skincolors[172].name, "default0");
	EXPECT_STREQ(skincolors[1].name, "White");
	EXPECT_THAT(output,
		HasSubstr("Skincolor 170: name Pink is a duplicate of another skincolor's name - renamed to Pink0"));
	EXPECT_THAT(output,
		HasSubstr("Skincolor 171: name pink is a duplicate of another skincolor's name - renamed to pink1"));
	EXPECT_EQ(deh_num_warning, 3u); // White keeps its own name

	Load(fmt::format("SKINCOLOR 2\nNAME = {}\n", std::string(32, 'Q')));
	// Colour D already has this name at full length, so the last letter gives way to the digit: 31
	// letters and a 0.
	EXPECT_EQ(std::string(skincolors[2].name), fmt::format("{}0", std::string(31, 'Q')));
}

TEST_F(VdlObjects, ColorValues)
{
	// Starts as true so that an obeyed ACCESSIBLE = 0 would show.
	skincolors[50].accessible = true;
	const uint8_t kept = skincolors[150].ramp[4];
	const std::string output = Load("SKINCOLOR 150\n"
									"RAMP = 1, 2 , 3*2,4\n"
									"INVCOLOR = 900\n"
									"INVSHADE = -3\n"
									"CHATCOLOR = V_REDMAP\n"
									"ACCESSIBLE = true\n"
									"\n"
									"SKINCOLOR 103\nACCESSIBLE = Yes\nINVSHADE = 17\n\n"
									"SKINCOLOR 50\nACCESSIBLE = 0\n\n"
									"SKINCOLOR NOSUCH\nINVCOLOR = 3\n");
	const skincolor_t &c = skincolors[150];
	EXPECT_EQ(c.ramp[0], 1);
	EXPECT_EQ(c.ramp[2], 6);
	EXPECT_EQ(c.ramp[3], 4);
	EXPECT_EQ(c.ramp[4], kept); // entries not given keep their values
	EXPECT_TRUE(skincolor_modified[150]);
	// 900 is no colour number, and the field falls back to green.
	EXPECT_EQ(c.invcolor, SKINCOLOR_GREEN);
	// A small negative shade survives, whereas 17 on colour 103 wraps round 16 to 1.
	EXPECT_EQ(static_cast<int8_t>(c.invshade), -3);
	EXPECT_EQ(c.chatcolor, 20480);
	EXPECT_FALSE(c.accessible); // lower-case "true" is not true
	EXPECT_TRUE(skincolors[103].accessible);
	EXPECT_EQ(skincolors[103].invshade, 1);
	EXPECT_TRUE(skincolors[50].accessible); // colours up to 101 ignore the key
	// The unknown name in the last header also falls back to green, so its INVCOLOR line lands on
	// that colour.
	EXPECT_EQ(skincolors[SKINCOLOR_GREEN].invcolor, 3);
	EXPECT_THAT(output, HasSubstr("Couldn't find skincolor named 'SKINCOLOR_NOSUCH'"));
	EXPECT_EQ(Color_cons_t[150].value, 150);
}

TEST_F(VdlObjects, Sprite2Fallback)
{
	// The header finds SPR2_WAVE without its prefix. The second DEFAULT is above 127 and refused,
	// so the 3 from SPR2_STGL stays.
	const std::string output = Load("FREESLOT\nSPR2_WAVE\n\n"
									"SPRITE2 WAVE\nDEFAULT = SPR2_STGL\nDEFAULT = 200\nSPEED = 1\n");
	EXPECT_EQ(spr2defaults[SPR2_FIRSTFREESLOT], 3);
	EXPECT_THAT(output, HasSubstr("Sprite2 34: DEFAULT 200 out of range (0 - 127)"));
	EXPECT_THAT(output, HasSubstr("Sprite2 WAVE: unknown word 'SPEED'"));
}

TEST_F(VdlObjects, LightReadsNumbersAfterTheEqualsSign)
{
	const std::string output = Load("LIGHT 5\n"
									"TYPE = 3\n"
									"OFFSETX = -1.5\n"
									"DYNAMICRADIUS = 2.5\n"
									"CORONACOLOR\n"
									"GLOW = 1\n"
									"\n"
									"LIGHT 59\nTYPE = 7\n");
	EXPECT_EQ(lspr[5].type, 3);
	EXPECT_FLOAT_EQ(lspr[5].light_xoffset, -1.5f);
	EXPECT_FLOAT_EQ(lspr[5].dynamic_radius, 2.5f);
	// The squared radius has no line in the text; it follows from DYNAMICRADIUS, 2.5 * 2.5 = 6.25,
	// and the two must stay in step.
	EXPECT_FLOAT_EQ(lspr[5].dynamic_sqrradius, 6.25f);
	EXPECT_EQ(lspr[59].type, 7);
	EXPECT_EQ(deh_num_warning, 3u); // "No value found" twice, then the unknown word
	EXPECT_THAT(output, HasSubstr("Light 5: unknown word 'GLOW'"));
}
} // namespace

} // namespace unity_resources_deh_objects_test
