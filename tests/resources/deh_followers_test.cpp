/*
 * Feeds short follower and follower category blocks to Load, which runs the definition reader and
 * returns what it printed, then compares the global tables followers and followercategories, their
 * counts and the warning count with the expected values. The tests go from a block with a name
 * alone, through a full one, to bad values, repeated names and full tables. Blocks are read in
 * text order, so a category has to be defined before a follower names it. Table contents stay
 * between two loads of one test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "info/info_followers.h"
#include "kart/k_follower.h"
#include "resources/vdl_test_util.h"

namespace unity_resources_deh_followers_test
{

using testing::HasSubstr;
using testing::Not;
using vdl_test::Load;

namespace
{
using VdlFollowers = VdlTest;

TEST_F(VdlFollowers, ANameAloneGetsTheDefaults)
{
	const std::string out = Load("FOLLOWER\nNAME = Pal\n");
	ASSERT_EQ(numfollowers, 1);
	const followerdef_t &f = followers[0];
	EXPECT_STREQ(f.name, "Pal");
	EXPECT_STREQ(f.icon, "MISSING");
	EXPECT_EQ(f.category, FOLLOWERCATEGORY_NONE);
	EXPECT_EQ(f.defaultcolor, FOLLOWERCOLOR_MATCH);
	EXPECT_EQ(f.mode, FOLLOWERMODE_FLOAT);
	EXPECT_EQ(f.scale, FRACUNIT);
	EXPECT_EQ(f.bubblescale, 0);
	EXPECT_EQ(f.atangle, 230 * ANG1);
	EXPECT_EQ(f.dist, 32 * FRACUNIT);
	EXPECT_EQ(f.height, 16 * FRACUNIT);
	EXPECT_EQ(f.zoffs, 32 * FRACUNIT);
	EXPECT_EQ(f.horzlag, 3 * FRACUNIT);
	EXPECT_EQ(f.vertlag, 6 * FRACUNIT);
	EXPECT_EQ(f.anglelag, 8 * FRACUNIT);
	EXPECT_EQ(f.bobamp, 4 * FRACUNIT);
	EXPECT_EQ(f.bobspeed, 70);
	EXPECT_EQ(f.hitconfirmtime, 35);
	EXPECT_EQ(f.ringtime, 10);
	EXPECT_EQ(f.hornsound, 1093);
	for (int32_t state :
		{f.idlestate, f.followstate, f.hurtstate, f.winstate, f.losestate, f.hitconfirmstate, f.ringstate})
		EXPECT_EQ(state, 2); // S_INVISIBLE
	// With no state given there is also no IDLESTATE to fall back on, so each of the seven keys
	// gets its own message and the state stays 2.
	for (const char *key :
		{"IDLESTATE", "FOLLOWSTATE", "HURTSTATE", "LOSESTATE", "WINSTATE", "HITCONFIRMSTATE", "RINGSTATE"})
		EXPECT_THAT(out,
			HasSubstr(std::string("Follower 'Pal' is missing state definition for '") + key +
				"', no idlestate fallback was found"));
	EXPECT_EQ(deh_num_warning, 7u);
	EXPECT_THAT(out, HasSubstr("Added follower 'Pal'"));
}

TEST_F(VdlFollowers, ReadsEveryKey)
{
	// Birds becomes category 0 and Fish category 1, so CATEGORY = fish below must give 1 and also
	// shows that case does not matter.
	Load("FOLLOWERCATEGORY\nNAME = Birds\n\nFOLLOWERCATEGORY\nNAME = Fish\nICON = FISHICON\n");
	const std::string out = Load("FOLLOWER\n"
								 "NAME = Tiny_Bird\n"
								 "ICON = BIRDICONLONG\n"
								 "CATEGORY = fish\n"
								 "MODE = ground\n"
								 "DEFAULTCOLOR = opposite\n"
								 "SCALE = 3*FRACUNIT/2\n"
								 "BUBBLESCALE = FRACUNIT\n"
								 "ATANGLE = 90\n"
								 "DISTANCE = 40*FRACUNIT\n"
								 "HEIGHT = 20*FRACUNIT\n"
								 "ZOFFS = 8*FRACUNIT\n"
								 "HORZLAG = 2*FRACUNIT\n"
								 "VERTLAG = 2*FRACUNIT\n"
								 "ANGLELAG = 2*FRACUNIT\n"
								 "BOBAMP = 0\n"
								 "BOBSPEED = 35\n"
								 "IDLESTATE = 2\n"
								 "HITSTATE = s_badnik_explosion2\n"
								 "HITTIME = 9\n"
								 "RINGTIME = 4\n"
								 "HORNSOUND = 12 # a comment\n"
								 "WINGS = 2\n");
	ASSERT_EQ(numfollowers, 1);
	const followerdef_t &f = followers[0];
	// Underscores in NAME become spaces in the stored name, while the log line checked further
	// down prints the name as written.
	EXPECT_STREQ(f.name, "Tiny Bird");
	EXPECT_STREQ(f.icon, "BIRDICON");
	EXPECT_EQ(f.category, 1);
	EXPECT_EQ(f.mode, FOLLOWERMODE_GROUND);
	EXPECT_EQ(f.defaultcolor, FOLLOWERCOLOR_OPPOSITE);
	EXPECT_EQ(f.scale, 3 * FRACUNIT / 2);
	EXPECT_EQ(f.bubblescale, FRACUNIT);
	// ATANGLE counts in whole steps of one degree, 11930465 units each: 90 * 11930465 =
	// 1073741850, which is 26 above an exact quarter turn of 2^30.
	EXPECT_EQ(f.atangle, 1073741850u);
	EXPECT_EQ(f.dist, 40 * FRACUNIT);
	EXPECT_EQ(f.height, 20 * FRACUNIT);
	EXPECT_EQ(f.zoffs, 8 * FRACUNIT);
	EXPECT_EQ(f.horzlag, 2 * FRACUNIT);
	EXPECT_EQ(f.bobamp, 0);
	EXPECT_EQ(f.bobspeed, 35);
	// The state name was written in small letters and still resolves; it is the last built-in
	// state, just below the first free slot.
	EXPECT_EQ(f.hitconfirmstate, S_FIRSTFREESLOT - 1);
	EXPECT_EQ(f.hitconfirmtime, 9);
	EXPECT_EQ(f.ringtime, 4);
	EXPECT_EQ(f.hornsound, 12);
	// Every other state takes the idle state, without warnings.
	for (int32_t state : {f.idlestate, f.followstate, f.hurtstate, f.winstate, f.losestate, f.ringstate})
		EXPECT_EQ(state, 2);
	EXPECT_THAT(out, HasSubstr("Follower 0: unknown word 'WINGS'"));
	EXPECT_EQ(deh_num_warning, 1u) << out;
	EXPECT_THAT(out, HasSubstr("Added follower 'Tiny_Bird'"));
	EXPECT_EQ(followercategories[1].numincategory, 1);
	EXPECT_EQ(followercategories[0].numincategory, 0);
	// The lookup ignores case but compares with the stored name, so the spelling with the
	// underscore finds nothing and gives -1.
	EXPECT_EQ(K_FollowerAvailable("TINY BIRD"), 0);
	EXPECT_EQ(K_FollowerAvailable("Tiny_Bird"), -1);
}

TEST_F(VdlFollowers, BadValuesWarnAndMinimumsApply)
{
	// IDLESTATE is given so that missing states take 7 without warnings and the count below covers
	// the bad values alone. The category Later follows its user in the text, which makes the name
	// unknown when the follower asks for it.
	const std::string out = Load("FOLLOWER\n"
								 "NAME = Low\n"
								 "IDLESTATE = 7\n"
								 "HEIGHT = 0\n"
								 "HORZLAG = 32768\n"
								 "DIST = -5\n"
								 "SCALE = 0\n"
								 "RINGTIME = 0\n"
								 "MODE = WALK\n"
								 "CATEGORY = Later\n"
								 "DEFAULTCOLOR = Plaid\n"
								 "FOLLOWSTATE = 999999\n"
								 "HORNSOUND = -1\n"
								 "HORNSOUND = 0\n"
								 "\n"
								 "FOLLOWERCATEGORY\n"
								 "NAME = Later\n");
	const followerdef_t &f = followers[0];
	EXPECT_EQ(f.height, 1);
	EXPECT_EQ(f.horzlag, FRACUNIT);
	EXPECT_EQ(f.dist, 0);
	EXPECT_EQ(f.scale, 1);
	EXPECT_EQ(f.ringtime, 1);
	EXPECT_EQ(f.mode, FOLLOWERMODE_FLOAT);
	EXPECT_EQ(f.category, FOLLOWERCATEGORY_NONE);
	EXPECT_EQ(f.defaultcolor, FOLLOWERCOLOR_MATCH);
	EXPECT_EQ(f.followstate, 7); // an out-of-range state counts as not given
	// Neither -1 nor 0 replaces the default sound, but just the -1 line warns, which is why the
	// list below has one entry for HORNSOUND.
	EXPECT_EQ(f.hornsound, 1093);
	const char *const warnings[] = {
		"Follower 'Low': Value for 'HEIGHT' is too low! Minimum should be 1. Value was overwritten to 1.",
		"Follower 'Low': Value for 'HORZLAG' is too low! Minimum should be 65536. Value was overwritten to 65536.",
		"Follower 'Low': Value for 'DIST' is too low! Minimum should be 0. Value was overwritten to 0.",
		"Follower 'Low': Value for 'SCALE' is too low! Minimum should be 1.",
		"Follower 'Low': Value for 'RINGTIME' is too low! Minimum should be 1.",
		"Follower 0: unknown follower mode 'WALK'",
		"Follower 0: unknown follower category 'Later'",
		"Follower 0: unknown follower color 'Plaid'",
		"Follower 0: FOLLOWSTATE 999999 out of range",
		"Follower 0: HORNSOUND -1 out of range",
	};
	for (const char *warning : warnings)
		EXPECT_THAT(out, HasSubstr(warning));
	EXPECT_EQ(deh_num_warning, std::size(warnings));
	EXPECT_EQ(followercategories[0].numincategory, 0);
}

TEST_F(VdlFollowers, DuplicateNamesAndCategories)
{
	// Names that differ in case alone clash for followers. The two categories repeat one name of
	// twenty letters, yet both are added, and the unknown key WHATEVER gives no warning.
	const std::string out = Load("FOLLOWER\nNAME = Tiny_Bird\nIDLESTATE = 3\n\n"
								 "FOLLOWER\nNAME = tiny_bird\nIDLESTATE = 3\n\n"
								 "FOLLOWERCATEGORY\nNAME = " +
		std::string(20, 'c') + "\nICON = " + std::string(12, 'i') +
		"\nWHATEVER = 1\n\n"
		"FOLLOWERCATEGORY\nNAME = cccccccccccccccccccc\n");
	ASSERT_EQ(numfollowers, 2);
	EXPECT_STREQ(followers[1].name, "Follower1");
	EXPECT_THAT(out, HasSubstr("Follower1: Name \"tiny_bird\" already in use!"));
	EXPECT_EQ(numfollowercategories, 2);
	// Category names are cut to 16 characters and icons to 8.
	EXPECT_EQ(std::string(followercategories[0].name), std::string(16, 'c'));
	EXPECT_EQ(std::string(followercategories[0].icon), std::string(8, 'i'));
	EXPECT_STREQ(followercategories[1].icon, "MISSING");
	EXPECT_THAT(out, HasSubstr("Added follower category 'cccccccccccccccc'"));
	EXPECT_EQ(deh_num_warning, 1u);
}

TEST_F(VdlFollowers, FullTables)
{
	numfollowers = MAXFOLLOWERS;
	const std::string text = "FOLLOWER\nNAME = One Too Many\nIDLESTATE = 3\n";
	// The last argument marks a base file, where a full table ends the program. The death test
	// runs in a child process, so the tables here are unchanged for the add-on load that follows.
	EXPECT_DEATH(DEH_LoadDehackedText(text.data(), text.size(), 0, true),
		"Out of Followers\nLoad less addons to fix this.");
	const std::string out = Load(text);
	EXPECT_THAT(out, HasSubstr("Out of Followers"));
	EXPECT_THAT(out, Not(HasSubstr("Added follower")));
	EXPECT_EQ(numfollowers, MAXFOLLOWERS);
	EXPECT_EQ(deh_num_warning, 1u);

	numfollowercategories = MAXFOLLOWERCATEGORIES;
	const std::string category = "FOLLOWERCATEGORY\nNAME = Extra\n";
	EXPECT_DEATH(DEH_LoadDehackedText(category.data(), category.size(), 0, true),
		"Out of Follower categories\nLoad less addons to fix this.");
	EXPECT_THAT(Load(category), HasSubstr("Out of Follower categories"));
	EXPECT_EQ(numfollowercategories, MAXFOLLOWERCATEGORIES);
}
} // namespace

} // namespace unity_resources_deh_followers_test
