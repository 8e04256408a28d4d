// The built-in rows: a walk over every state and object type that names the
// bad rows it finds, effects that leave, the editor-number table, and
// definition files resetting rows they changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "objects/p_actions.h"
#include "objects/p_enemy.h"
#include "playsim/p_mapthing.h"
#include "resources/vdl_test_util.h"

namespace unity_info_info_rows_test
{

namespace
{

bool NamedAction(actionfn_t action)
{
	if (!action || action == A_BlendEyeBlubboHack)
		return true;
	for (int32_t i = 0; i < NUMACTIONS; i++)
		if (actionpointers[i].action == action)
			return true;
	return false;
}

bool InStates(int32_t state)
{
	return state >= 0 && state < NUMSTATES;
}

// Every fault of the built-in rows, each naming its row.
std::vector<std::string> WalkBuiltinRows()
{
	std::vector<std::string> faults;
	for (int32_t s = 0; s < S_FIRSTFREESLOT; s++)
	{
		const state_t &row = states[s];
		const std::string name = STATE_LIST[static_cast<std::size_t>(s)];
		if (row.sprite < 0 || row.sprite >= SPR_FIRSTFREESLOT)
			faults.push_back(name + ": sprite " + std::to_string(row.sprite));
		if (!InStates(row.nextstate))
			faults.push_back(name + ": next state " + std::to_string(row.nextstate));
		if (!NamedAction(row.action))
			faults.push_back(name + ": an action outside the action table");
		if (row.tics < -1)
			faults.push_back(name + ": tics " + std::to_string(row.tics));
	}
	std::map<int32_t, std::string> numbers;
	for (int32_t t = 1; t < MT_FIRSTFREESLOT; t++)
	{
		const mobjinfo_t &info = mobjinfo[t];
		const std::string name = MOBJTYPE_LIST[static_cast<std::size_t>(t)];
		for (int32_t state : {info.spawnstate, info.seestate, info.painstate, info.meleestate, info.missilestate,
				 info.deathstate, info.xdeathstate, info.raisestate})
			if (!InStates(state))
				faults.push_back(name + ": state " + std::to_string(state));
		if (info.radius <= 0 || info.height <= 0)
			faults.push_back(name + ": no body");
		if (info.doomednum == -1)
			continue;
		// A text map's thing type is 16 bits wide (a binary map's only 12: numbers above 4095 are text maps' own).
		if (info.doomednum < 1 || info.doomednum > UINT16_MAX)
			faults.push_back(name + ": editor number " + std::to_string(info.doomednum));
		else if (!numbers.emplace(info.doomednum, name).second)
			faults.push_back(
				name + ": editor number " + std::to_string(info.doomednum) + " is " + numbers[info.doomednum] + "'s");
	}
	return faults;
}

class BuiltinRows : public VdlTest
{
};

TEST_F(BuiltinRows, EveryRowIsInRangeAndABadRowIsNamed)
{
	EXPECT_EQ(WalkBuiltinRows(), std::vector<std::string>{});

	struct bad_case
	{
		void (*spoil)();
		const char *fault;
	} cases[] = {
		{[] { states[S_BUMP].nextstate = NUMSTATES; }, "S_BUMP: next state 10357"},
		{[] { states[S_RING].sprite = SPR_FIRSTFREESLOT; }, "S_RING: sprite 566"},
		{[] { mobjinfo[MT_RANDOMITEM].deathstate = -4; }, "MT_RANDOMITEM: state -4"},
		{[] { mobjinfo[MT_FLAME].height = 0; }, "MT_FLAME: no body"},
		{[] { mobjinfo[MT_FLAME].doomednum = mobjinfo[MT_RING].doomednum; },
			"MT_FLAME: editor number 300 is MT_RING's"},
		{[] { mobjinfo[MT_BANANA].doomednum = 65536; }, "MT_BANANA: editor number 65536"},
	};
	for (const bad_case &c : cases)
	{
		c.spoil();
		EXPECT_EQ(WalkBuiltinRows(), std::vector<std::string>{c.fault});
		P_ResetData(RESET_STATES | RESET_MOBJINFO);
	}
}

// The numbers the level start, the map converters and the start checks use
// for their own things belong to no type.
TEST_F(BuiltinRows, FixedNumbersStayFreeAndFixedTypesKeepTheirs)
{
	std::set<int32_t> reserved = {750, 777, 778, 1705, 1713};
	for (int32_t n = 1; n <= 35; n++)
		reserved.insert(n);
	for (int32_t n = 600; n <= 611; n++)
		reserved.insert(n);
	for (int32_t t = 0; t < MT_FIRSTFREESLOT; t++)
		EXPECT_EQ(reserved.count(mobjinfo[t].doomednum), 0u) << MOBJTYPE_LIST[static_cast<std::size_t>(t)];

	const std::pair<int32_t, int32_t> fixed[] = {{MT_WAYPOINT, 2001}, {MT_WAYPOINT_RISER, 2002},
		{MT_WAYPOINT_ANCHOR, 2003}, {MT_ITEMCAPSULE, 2010}, {MT_BATTLECAPSULE, 2333}, {MT_EMBLEM, 322},
		{MT_MINIMAPBOUND, 770}, {MT_AXIS, 1700}, {MT_AXISTRANSFER, 1701}, {MT_AXISTRANSFERLINE, 1702},
		{MT_LOOPENDPOINT, 2020}, {MT_LOOPCENTERPOINT, 2021}, {MT_RING, 300}, {MT_RANDOMITEM, 301}, {MT_POLYANCHOR, 760},
		{MT_POLYSPAWN, 761}};
	for (const auto &[type, number] : fixed)
	{
		EXPECT_EQ(mobjinfo[type].doomednum, number) << MOBJTYPE_LIST[static_cast<std::size_t>(type)];
		EXPECT_EQ(P_GetMobjtype(static_cast<uint16_t>(number)), type) << number;
	}
	EXPECT_EQ(mobjinfo[MT_BUMP].doomednum, -1) << "effects are not placed";
}

// Each effect the karts leave is gone within 200 tics of its spawn, through its
// states alone; the objects that items and map things become hold.
TEST_F(BuiltinRows, EffectsLeaveAndPlacedObjectsHold)
{
	// The tics from entering state until S_NULL; -1 when it never gets there.
	const auto life = [](int32_t state) {
		int32_t tics = 0;
		for (int32_t step = 0; step < 64 && state != S_NULL; step++)
		{
			if (states[state].tics < 0)
				return -1;
			tics += states[state].tics;
			state = states[state].nextstate;
		}
		return state == S_NULL ? tics : -1;
	};
	for (int32_t type : {MT_BUMP, MT_WIPEOUTTRAIL, MT_DRIFTDUST, MT_DRAFTDUST, MT_SPINDASHDUST, MT_SPINDASHWIND,
			 MT_BRAKEDUST, MT_FASTDUST, MT_SIGNSPARKLE, MT_CHARGERELEASE, MT_CHARGEEXTRA, MT_DRIFTELECTRICSPARK,
			 MT_DRIFTCLIPSPARK, MT_SNEAKERTRAIL, MT_SPARKLETRAIL, MT_WATERTRAIL, MT_WATERTRAILUNDERLAY, MT_FASTLINE,
			 MT_DOWNLINE, MT_DRIFTEXPLODE, MT_DRIFTCLIP, MT_GROW_PARTICLE, MT_BOOSTSMOKE, MT_SOFTLANDING, MT_HOLDBUBBLE,
			 MT_GAINAX, MT_THOK, MT_POWERCLASH, MT_GUARDBREAK, MT_INVULNFLASH, MT_SPBEXPLOSION, MT_SMOKE,
			 MT_BOOMEXPLODE, MT_BOOMPARTICLE, MT_EXPLODE, MT_JANKSPARK, MT_SPARK, MT_CRUMBLEOBJ})
	{
		const int32_t tics = life(mobjinfo[type].spawnstate);
		EXPECT_GT(tics, 0) << MOBJTYPE_LIST[static_cast<std::size_t>(type)];
		EXPECT_LT(tics, 200) << MOBJTYPE_LIST[static_cast<std::size_t>(type)];
		EXPECT_TRUE(mobjinfo[type].flags & MF_NOBLOCKMAP) << MOBJTYPE_LIST[static_cast<std::size_t>(type)];
	}
	for (int32_t state : {S_KSPARK1, S_KLIT1, S_LZIO11, S_LZIO21, S_KARTINVULN1, S_KARTINVULNB1, S_GAINAX_HUGE,
			 S_GAINAX_TINY, S_OPAQUESMOKE1, S_CHECKPOINT_SPARK1, S_DRIFTWARNSPARK1, S_KARTINVLINES1})
	{
		const int32_t tics = life(state);
		EXPECT_GT(tics, 0) << STATE_LIST[static_cast<std::size_t>(state)];
		EXPECT_LT(tics, 200) << STATE_LIST[static_cast<std::size_t>(state)];
	}
	for (int32_t type : {MT_RING, MT_RANDOMITEM, MT_ITEMCAPSULE, MT_WAVINGFLAG1, MT_FLAME, MT_BANANA, MT_SSMINE})
		EXPECT_EQ(life(mobjinfo[type].spawnstate), -1) << MOBJTYPE_LIST[static_cast<std::size_t>(type)];
	EXPECT_GT(mobjinfo[MT_GHOST].damage, 0) << "after-images fade: their fuse";
}

// The object thinker hands these types to their routines only as scenery: without the flag a real tic would skip them.
TEST_F(BuiltinRows, TypesWithSceneryRoutinesAreScenery)
{
	for (int32_t type : {MT_ITEMCAPSULE_PART, MT_INSTAWHIP_RECHARGE, MT_POWERUP_AURA, MT_GOTPOWERUP, MT_MEGABARRIER,
			 MT_MONITOR_SHARD, MT_SUPER_PIPPIT_CONTROLLER, MT_SHADOW, MT_RINGSHOOTER})
		EXPECT_TRUE(mobjinfo[type].flags & MF_SCENERY) << MOBJTYPE_LIST[static_cast<std::size_t>(type)];
}

TEST_F(BuiltinRows, PlaceholdersKeepOneForm)
{
	const state_t &row = states[S_BATTLECAPSULE_SIDE2];
	EXPECT_EQ(row.sprite, SPR_UNKN);
	EXPECT_EQ(row.tics, -1);
	EXPECT_EQ(row.action, nullptr);
	EXPECT_EQ(row.nextstate, S_NULL);
	const mobjinfo_t &info = mobjinfo[MT_SNOWMAN];
	EXPECT_EQ(info.spawnstate, S_UNKNOWN);
	EXPECT_EQ(info.spawnhealth, 1);
	EXPECT_EQ(info.radius, 16 * FRACUNIT);
	EXPECT_EQ(info.height, 32 * FRACUNIT);
	EXPECT_EQ(info.flags, 0);
	EXPECT_EQ(info.doomednum, -1);
}

// "RESETDATA" in a definition file: 6 gives the built-in states and types
// back, 0 and 16 change nothing; a renamed free sprite gets its digit name
// back and claimed colours read back empty.
TEST_F(BuiltinRows, ResetDataGivesBuiltInRowsBack)
{
	const int32_t tics = states[S_BUMP].tics, radius = mobjinfo[MT_RING].radius;
	const char *const change = "FREESLOT\nSPR_MINE\nSKINCOLOR_MINE\n\nSKINCOLOR SKINCOLOR_MINE\nNAME = Mine\n\n"
							   "STATE S_BUMP\nDURATION = 99\n\nTHING MT_RING\nRADIUS = 5\n";
	struct reset_case
	{
		const char *value;
		bool rows, sprite, color;
	} cases[] = {{"6", true, false, false}, {"0", false, false, false}, {"16", false, false, false},
		{"15", true, true, true}};
	for (const reset_case &c : cases)
	{
		yrvo::test::ResetDefinitions();
		vdl_test::Load(change);
		ASSERT_EQ(states[S_BUMP].tics, 99);
		ASSERT_STRNE(sprnames[SPR_FIRSTFREESLOT], "0001");
		vdl_test::Load(std::string("MAINCFG\nRESETDATA = ") + c.value + "\n", true);
		EXPECT_EQ(states[S_BUMP].tics == tics, c.rows) << c.value;
		EXPECT_EQ(mobjinfo[MT_RING].radius == radius, c.rows) << c.value;
		EXPECT_EQ(std::strcmp(sprnames[SPR_FIRSTFREESLOT], "0001") == 0, c.sprite) << c.value;
		EXPECT_EQ(skincolors[SKINCOLOR_FIRSTFREESLOT].name[0] == '\0', c.color) << c.value;
		EXPECT_EQ(numskincolors, SKINCOLOR_FIRSTFREESLOT + 1) << "claimed colours stay counted";
	}
}

// Every built-in colour has a name, a ramp from the palette running from
// light to dark, and an opposite among the built-in colours; the given rows
// keep their values.
TEST_F(BuiltinRows, ColoursHaveRampsOppositesAndTextColours)
{
	for (int32_t color = 1; color < SKINCOLOR_FIRSTFREESLOT; color++)
	{
		const skincolor_t &row = skincolors[color];
		SCOPED_TRACE(COLOR_ENUMS[color]);
		EXPECT_NE(row.name[0], '\0');
		EXPECT_LT(row.invcolor, SKINCOLOR_FIRSTFREESLOT);
		EXPECT_EQ(row.spraycan, SPRAYCAN_NONE);
		if (color == 146) // CHAOSEMERALD1's ramp is given with a tail of zeros
			continue;
		int32_t lit = 0;
		for (int32_t i = 1; i < 16; i++)
			lit += row.ramp[i] < row.ramp[i - 1] && row.ramp[i - 1] / 16 == row.ramp[i] / 16;
		EXPECT_EQ(lit, 0) << "each shade no brighter than the one before it";
		EXPECT_NE(row.ramp[15], 0) << "a ramp of its own";
	}
	const uint8_t posnum[16] = {8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 23, 24, 26, 27, 29, 30};
	EXPECT_EQ(std::memcmp(skincolors[154].ramp, posnum, 16), 0);
	const uint8_t emerald[16] = {0, 88, 188, 98, 114, 116, 117, 119};
	EXPECT_EQ(std::memcmp(skincolors[146].ramp, emerald, 16), 0);
	EXPECT_EQ(skincolors[146].invcolor, 0) << "no opposite";
	EXPECT_EQ(skincolors[68].invcolor, 98);
	EXPECT_EQ(skincolors[68].chatcolor, 0x8000);
	EXPECT_EQ(skincolors[3].invcolor, 3);
	EXPECT_STREQ(skincolors[155].name, "Position Win 1");
	EXPECT_EQ(skincolors[SKINCOLOR_GREEN].ramp[0], 96) << "green is the run that colours replace";
}

} // namespace

} // namespace unity_info_info_rows_test
