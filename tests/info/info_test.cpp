/*
 * Pins the built-in sprite, state, object type and skin colour tables to fixed names and numbers,
 * and checks how the free slots behind them start out and are reset. Names are checked in both
 * directions: from number to name through the tables, and from name to number through the get_
 * lookups and DEH_ResolveConstant, so an enum and its name list can't drift apart unnoticed. The
 * reset test loads a small definition text over the tables and then restores parts of them. An
 * entry inserted in the middle of an enum shifts those after it and fails here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "resources/vdl_test_util.h"

namespace unity_info_info_test
{

namespace
{
// Adds nothing to VdlTest; it gives these tests that set-up under a suite name of their own.
class InfoTables : public VdlTest
{
};

TEST_F(InfoTables, StartUpPreparesTheFreeSlots)
{
	// Free sprite slots carry four-digit placeholder names counted from 1, checked here at both
	// ends; the entry before them is the last built-in sprite, number 565.
	EXPECT_STREQ(sprnames[SPR_FIRSTFREESLOT], "0001");
	EXPECT_STREQ(sprnames[SPR_LASTFREESLOT], "1024");
	EXPECT_STREQ(sprnames[NUMSPRITES], "");
	EXPECT_STREQ(sprnames[SPR_FIRSTFREESLOT - 1], "VIEW");
	EXPECT_STREQ(sprnames[4], "PLAY");
	for (int32_t type : {MT_FIRSTFREESLOT, MT_LASTFREESLOT})
	{
		// A free type needs doomednum -1 but spawnstate 0, so a row merely cleared to zeros fails.
		EXPECT_EQ(mobjinfo[type].doomednum, -1);
		EXPECT_EQ(mobjinfo[type].spawnstate, 0);
	}
	const state_t empty{};
	EXPECT_EQ(std::memcmp(&states[S_LASTFREESLOT], &empty, sizeof empty), 0);
	EXPECT_STREQ(skincolors[SKINCOLOR_FIRSTFREESLOT].name, "");
	// Built-in colours end at 169, so a count of 170 means that free colour slots don't count
	// until a definition claims one.
	EXPECT_EQ(numskincolors, 170);
}

TEST_F(InfoTables, BuiltInColoursAndAnimationSets)
{
	// The rows sit where a run of colours ends or accessible changes: 100 can be chosen, 101
	// can't. A colour added or dropped between two rows moves the later one.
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
	// Each default is the index of another entry, so inserting a name means renumbering the
	// defaults that point past it.
	EXPECT_EQ(spr2defaults[5], 3);   // STLL falls back to STGL
	EXPECT_EQ(spr2defaults[12], 10); // SLLL to SLGL
	EXPECT_EQ(spr2defaults[31], 29); // SSIG to SIGN
	EXPECT_EQ(spr2defaults[33], 0);
}

TEST_F(InfoTables, ResetRestoresOnlyTheChosenTables)
{
	// flags is a set of bits, and the bools tell which tables must be back at their starting
	// values. 6 (2 | 4) restores states and types, 1 | 8 sprites and colours, 15 all four, while 0
	// and 16 restore none of them.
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
		// Drops what the previous case loaded, so the new names land in the first free slots
		// again.
		yrvo::test::ResetDefinitions();
		// Frame 2165 and thing 686 come right after the last built-in ones, 2164 and 685, which is
		// why the checks below can look in the first free slots.
		vdl_test::Load("FREESLOT\nSPR_MINE\nSKINCOLOR_MINE\n\nSKINCOLOR SKINCOLOR_MINE\nNAME = Mine\n\n"
					   "FRAME 2165\nDURATION = 9\n\nTHING 686\nSPEED = 4\n");
		P_ResetData(c.flags);
		// These comparisons work both ways: a table that wasn't chosen must still hold the loaded
		// value, such as speed 4 when flags is 0.
		EXPECT_EQ(!std::strcmp(sprnames[SPR_FIRSTFREESLOT], "0001"), c.sprites) << c.flags;
		EXPECT_EQ(states[S_FIRSTFREESLOT].tics == 0, c.states) << c.flags;
		EXPECT_EQ(mobjinfo[MT_FIRSTFREESLOT].speed == 0, c.types) << c.flags;
		EXPECT_EQ(skincolors[SKINCOLOR_FIRSTFREESLOT].name[0] == '\0', c.colors) << c.flags;
		// 170 plus SKINCOLOR_MINE. Resetting the colours empties the row but doesn't give the slot
		// back, so the count is the same in each case.
		EXPECT_EQ(numskincolors, 171) << c.flags;
	}
}
// Numbers that saves, replays, map data and other modules rely on.
TEST_F(InfoTables, BuiltInNamesKeepTheirNumbers)
{
	struct number_case
	{
		const char *name;
		int32_t value; // the enumerator
		int32_t number;
	} cases[] = {
		{"MT_NULL", MT_NULL, 0},
		{"MT_RAY", MT_RAY, 1},
		{"MT_UNKNOWN", MT_UNKNOWN, 2},
		{"MT_THOK", MT_THOK, 3},
		{"MT_PLAYER", MT_PLAYER, 5},
		{"MT_BLZTRAP", MT_BLZTRAP, 12},
		{"MT_RING", MT_RING, 14},
		{"MT_SPRAYCAN", MT_SPRAYCAN, 20},
		{"MT_EMERALD", MT_EMERALD, 22},
		{"MT_PRISONBLZDROP", MT_PRISONBLZDROP, 25},
		{"MT_SPIKE", MT_SPIKE, 46},
		{"MT_WALLSPIKE", MT_WALLSPIKE, 47},
		{"MT_SEEDFLOWER1", MT_SEEDFLOWER1, 54},
		{"MT_SEEDFLOWER2", MT_SEEDFLOWER2, 56},
		{"MT_SEED", MT_SEED, 291},
		{"MT_MEDIUMBUBBLE", MT_MEDIUMBUBBLE, 299},
		{"MT_HOOP", MT_HOOP, 312},
		{"MT_HOOPCOLLIDE", MT_HOOPCOLLIDE, 313},
		{"MT_HOOPCENTER", MT_HOOPCENTER, 314},
		{"MT_TELEPORTMAN", MT_TELEPORTMAN, 317},
		{"MT_ALTVIEWMAN", MT_ALTVIEWMAN, 318},
		{"MT_TUBEWAYPOINT", MT_TUBEWAYPOINT, 320},
		{"MT_ANGLEMAN", MT_ANGLEMAN, 325},
		{"MT_SPARK", MT_SPARK, 330},
		{"MT_MONITOR", MT_MONITOR, 361},
		{"MT_INSTAWHIP_RECHARGE", MT_INSTAWHIP_RECHARGE, 367},
		{"MT_HORNCODE", MT_HORNCODE, 378},
		{"MT_SPB", MT_SPB, 424},
		{"MT_BUBBLESHIELDTRAP", MT_BUBBLESHIELDTRAP, 432},
		{"MT_GARDENTOP", MT_GARDENTOP, 433},
		{"MT_WAYPOINT", MT_WAYPOINT, 463},
		{"MT_POLYANCHOR", MT_POLYANCHOR, 491},
		{"MT_POLYSPAWN", MT_POLYSPAWN, 492},
		{"MT_CDUFO", MT_CDUFO, 502},
		{"MT_OVERTIME_CENTER", MT_OVERTIME_CENTER, 542},
		{"MT_BATTLECAPSULE", MT_BATTLECAPSULE, 543},
		{"MT_SUPER_PIPPIT", MT_SUPER_PIPPIT, 562},
		{"MT_BATTLEUFO_SPAWNER", MT_BATTLEUFO_SPAWNER, 564},
		{"MT_RIDEROID", MT_RIDEROID, 572},
		{"MT_PULLUPHOOK", MT_PULLUPHOOK, 685},
		{"S_NULL", S_NULL, 0},
		{"S_UNKNOWN", S_UNKNOWN, 1},
		{"S_INVISIBLE", S_INVISIBLE, 2},
		{"S_ZUDA_STILL", S_ZUDA_STILL, 12},
		{"S_ZUDA_SPINOUT", S_ZUDA_SPINOUT, 39},
		{"S_ZUDA_DEAD", S_ZUDA_DEAD, 40},
		{"S_OBJPLACE_DUMMY", S_OBJPLACE_DUMMY, 43},
		{"S_TRICKINDICATOR_OVERLAY_ARROW", S_TRICKINDICATOR_OVERLAY_ARROW, 1453},
		{"S_BADNIK_EXPLOSION2", S_BADNIK_EXPLOSION2, 2164},
		{"SPR_NULL", SPR_NULL, 0},
		{"SPR_NONE", SPR_NONE, 1},
		{"SPR_UNKN", SPR_UNKN, 2},
		{"SPR_THOK", SPR_THOK, 3},
		{"SPR_PLAY", SPR_PLAY, 4},
		{"SPR_ZUDA", SPR_ZUDA, 5},
		{"SPR_VIEW", SPR_VIEW, 565},
	};
	for (const number_case &c : cases)
	{
		EXPECT_EQ(c.value, c.number) << c.name;
		const std::string name = c.name;
		// sprnames holds the bare four letters, so the prefix is cut off for sprites. The order of
		// the tests doesn't matter, as "SPR_" doesn't start with "S_".
		if (name.starts_with("MT_"))
			EXPECT_STREQ(MOBJTYPE_LIST[c.number], c.name);
		else if (name.starts_with("S_"))
			EXPECT_STREQ(STATE_LIST[c.number], c.name);
		else
			EXPECT_EQ(sprnames[c.number], name.substr(4)) << c.name;
		EXPECT_EQ(DEH_ResolveConstant(c.name, true).number, c.number) << c.name;
	}
}

// Ranges that code walks by number.
TEST_F(InfoTables, RunsOfNamesAreConsecutive)
{
	// Must stay in enum order. The 29 names run from 12 to 40; SPINOUT, at index 27, is 12 + 27 =
	// 39.
	const std::vector<const char *> zuda = {"STILL", "STILL_L", "STILL_R", "STILL_GLANCE_L", "STILL_GLANCE_R",
		"STILL_LOOK_L", "STILL_LOOK_R", "SLOW", "SLOW_L", "SLOW_R", "SLOW_GLANCE_L", "SLOW_GLANCE_R", "SLOW_LOOK_L",
		"SLOW_LOOK_R", "FAST", "FAST_L", "FAST_R", "FAST_GLANCE_L", "FAST_GLANCE_R", "FAST_LOOK_L", "FAST_LOOK_R",
		"DRIFT_L", "DRIFT_L_OUT", "DRIFT_L_IN", "DRIFT_R", "DRIFT_R_OUT", "DRIFT_R_IN", "SPINOUT", "DEAD"};
	for (std::size_t i = 0; i < zuda.size(); i++)
		EXPECT_EQ(STATE_LIST[S_ZUDA_STILL + i], std::string("S_ZUDA_") + zuda[i]);
	for (int32_t i = 1; i <= 16; i++)
		EXPECT_EQ(get_mobjtype(("MT_ROCKCRUMBLE" + std::to_string(i)).c_str()), MT_ROCKCRUMBLE1 + i - 1);
	for (int32_t i = 1; i <= 16; i++)
	{
		char kind[24];
		// Padded to two digits, unlike the rock names above: 3 gives MT_PIPPIT_03. Its _CENTER
		// type must have the same offset in a second run, so a fixed difference leads from one to
		// the other.
		std::snprintf(kind, sizeof kind, "MT_PIPPIT_%02d", i);
		EXPECT_EQ(get_mobjtype(kind), MT_PIPPIT_01 + i - 1) << kind;
		EXPECT_EQ(get_mobjtype((kind + std::string("_CENTER")).c_str()), MT_PIPPIT_01_CENTER + i - 1) << kind;
	}
	EXPECT_EQ(MT_SECRETPIPPIT_02, MT_PIPPIT_16 + 2);
	EXPECT_EQ(MT_SECRETPIPPIT_02_CENTER, MT_PIPPIT_16_CENTER + 2);
	EXPECT_EQ(S_ARKARROW_41, S_ARKARROW_0 + 41);
	// Leaves room for exactly one number between the two states.
	EXPECT_EQ(S_SSMINE_EXPLODE2, S_SSMINE_DEPLOY8 + 2);
	EXPECT_EQ(S_BLENDEYE_BLUBBO_DUST, S_BLENDEYE_BLUBBO_SPAWN_1 + 10);
}

// Every built-in name leads to its own number through the definition reader
// and the script constants, so no two entries share a name.
TEST_F(InfoTables, EveryBuiltInNameRoundTrips)
{
	for (int32_t type = 0; type < MT_FIRSTFREESLOT; type++)
	{
		const char *name = MOBJTYPE_LIST[type];
		// ASSERT stops at the first bad entry, so one shifted table doesn't report a failure for
		// each name behind it.
		ASSERT_EQ(get_mobjtype(name), type) << name;
		ASSERT_EQ(get_mobjtype(name + 3), type) << name << " without its prefix";
		ASSERT_EQ(DEH_ResolveConstant(name, false).number, type) << name;
	}
	for (int32_t state = 0; state < S_FIRSTFREESLOT; state++)
	{
		const char *name = STATE_LIST[state];
		ASSERT_EQ(get_state(name), state) << name;
		ASSERT_EQ(DEH_ResolveConstant(name, false).number, state) << name;
	}
	for (int32_t sprite = 0; sprite < SPR_FIRSTFREESLOT; sprite++)
	{
		const std::string name = std::string("SPR_") + sprnames[sprite];
		ASSERT_EQ(std::strlen(sprnames[sprite]), 4u) << sprite;
		ASSERT_EQ(get_sprite(name.c_str()), sprite) << name;
		ASSERT_EQ(DEH_ResolveConstant(name, false).number, sprite) << name;
	}
}

// The run from the seed to the medium bubble holds no weather type (the
// precipitation types are spawned and removed by their own code).
TEST_F(InfoTables, WeatherTypesStayOutOfTheSeedRun)
{
	// Both ends belong to the run: a weather type numbered 291 to 299 fails.
	for (int32_t type : {MT_RAIN, MT_SNOWFLAKE, MT_BLIZZARDSNOW})
		EXPECT_TRUE(type < MT_SEED || type > MT_MEDIUMBUBBLE) << MOBJTYPE_LIST[type];
}
} // namespace

} // namespace unity_info_info_test
