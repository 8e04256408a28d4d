/*
 * Checks the built-in sprite, state, object type and colour tables, first as they stand after
 * start-up and then after a definition script has changed them. The first two tests only read the
 * tables. The last one loads a script that alters one entry in each of the four tables, calls
 * P_ResetData with a set of flag bits, and looks at which entries went back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resources/vdl_test_util.h"

namespace
{
class InfoTables : public VdlTest
{
};

TEST_F(InfoTables, StartUpPreparesTheFreeSlots)
{
	EXPECT_STREQ(sprnames[SPR_FIRSTFREESLOT], "0001");
	EXPECT_STREQ(sprnames[SPR_LASTFREESLOT], "1024");
	EXPECT_STREQ(sprnames[NUMSPRITES], "");
	EXPECT_STREQ(sprnames[SPR_FIRSTFREESLOT - 1], "VIEW");
	EXPECT_STREQ(sprnames[4], "PLAY");
	for (int32_t type : {MT_FIRSTFREESLOT, MT_LASTFREESLOT})
	{
		EXPECT_EQ(mobjinfo[type].doomednum, -1);
		EXPECT_EQ(mobjinfo[type].spawnstate, 0);
	}
	const state_t empty{};
	// Comparing with a zeroed state_t covers the whole last free state at once, so a field added
	// later is checked too.
	EXPECT_EQ(std::memcmp(&states[S_LASTFREESLOT], &empty, sizeof empty), 0);
	EXPECT_STREQ(skincolors[SKINCOLOR_FIRSTFREESLOT].name, "");
	EXPECT_EQ(numskincolors, 170);
}

TEST_F(InfoTables, BuiltInColoursAndAnimationSets)
{
	// The rows sit on both sides of where accessibility or naming changes: 100 is accessible and
	// 101 is not, and 169 is the last index because the count is 170.
	struct name_case
	{
		int32_t color;
		const char *name;
		bool accessible;
	} names[] = {
		{0, "Default", false},
		{1, "White", true},
		{100, "Taffy", true},
		{101, "Super Silver 1", false},
		{145, "Super Tan 5", false},
		{146, "Vuviv Urezizu 1", false},
		{153, "Invinc Flash", false},
		{154, "Position", false},
		{169, "Intermission 3", false},
	};
	for (const name_case &c : names)
	{
		EXPECT_STREQ(skincolors[c.color].name, c.name);
		EXPECT_EQ(skincolors[c.color].accessible != 0, c.accessible) << c.name;
		EXPECT_EQ(skincolors[c.color].spraycan, SPRAYCAN_NONE) << c.name;
	}
	const uint8_t white[16] = {0, 0, 0, 0, 1, 2, 5, 8, 9, 11, 14, 17, 20, 22, 25, 28};
	EXPECT_EQ(std::memcmp(skincolors[1].ramp, white, 16), 0);
	EXPECT_EQ(skincolors[1].invcolor, 5);
	EXPECT_EQ(skincolors[3].chatcolor, 0x9000);
	EXPECT_EQ(skincolors[68].invshade, 10);

	EXPECT_STREQ(spr2names[33], "TALK");
	EXPECT_EQ(spr2defaults[5], 3);   // STLL falls back to STGL
	EXPECT_EQ(spr2defaults[12], 10); // SLLL to SLGL
	EXPECT_EQ(spr2defaults[31], 29); // SSIG to SIGN
	EXPECT_EQ(spr2defaults[33], 0);
}

TEST_F(InfoTables, ResetRestoresOnlyTheChosenTables)
{
	// Bit 1 restores sprites, 8 colours, and 2 and 4 together states and types; 16 restores none
	// of them.
	struct reset_case
	{
		int32_t flags;
		bool sprites, states, types, colors;
	} cases[] = {
		{0, false, false, false, false},
		{6, false, true, true, false},
		{16, false, false, false, false},
		{1 | 8, true, false, false, true},
		{15, true, true, true, true},
	};
	for (const reset_case &c : cases)
	{
		// Each row must start from fresh tables, or the new names would not land in the first free
		// slots that the checks below read.
		yrvo::test::ResetDefinitions();
		vdl_test::Load("FREESLOT\nSPR_MINE\nSKINCOLOR_MINE\n\nSKINCOLOR SKINCOLOR_MINE\nNAME = Mine\n\n"
					   "FRAME 2165\nDURATION = 9\n\nTHING 686\nSPEED = 4\n");
		P_ResetData(c.flags);
		EXPECT_EQ(!std::strcmp(sprnames[SPR_FIRSTFREESLOT], "0001"), c.sprites) << c.flags;
		EXPECT_EQ(states[S_FIRSTFREESLOT].tics == 0, c.states) << c.flags;
		EXPECT_EQ(mobjinfo[MT_FIRSTFREESLOT].speed == 0, c.types) << c.flags;
		EXPECT_EQ(skincolors[SKINCOLOR_FIRSTFREESLOT].name[0] == '\0', c.colors) << c.flags;
		// The count stays at 170 + 1 even when the colours were restored: the slot is blanked, not
		// given back.
		EXPECT_EQ(numskincolors, 171) << c.flags;
	}
}
} // namespace
