// The information and view commands in a hosted level of two racers, as a player or host types them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "console/command.h"
#include "info/info.h"
#include "resources/deh_tables.h"
#include "resources/dehacked.h"
#include "net/d_netxcmd.h"
#include "net/netcmd_test_util.h"
#include "playsim/d_player.h"
#include "state/g_state.h"
#include "support/scoped_value.h"

namespace unity_net_info_view_test
{
namespace
{
using yrvo::test::Scoped;

// Adds nothing to the hosted level. It gives these tests a suite name of their own and is the base
// from which MapThingNumbers and Linters take that level.
class InfoCommands : public HostedLevelTest
{
};

// regex_match has to cover the whole output, so an extra or missing line fails a case. The empty
// pattern for a bare "eval" therefore demands that nothing is printed.
TEST_F(InfoCommands, ReportTheRunningGame)
{
	struct reportcase_t
	{
		const char *line, *pattern;
	};
	// "eval" prints its result as a 16.16 fixed-point number with the raw integer in brackets:
	// 65536*2+65536/2 is 163840, and 163840/65536 is 2.5. In 1+2*3 the product comes first, giving
	// 7, and 7/65536 rounds to 0.000107. A dot in these patterns does not match a newline, so each
	// ".*" stays within one line.
	const reportcase_t cases[] = {
		{"showmap", "MAP01 \\(1\\): .*\n"},
		{"mapmd5", "MAP01: [0-9a-f]{32}\n"},
		{"gametype", "Current gametype is Race\n"},
		{"mod_details", "Mod App Name: Quelvarine\nMod Version: 4\nCode Base:220\n"},
		{"showscores", "Racer0's score is 0\nRacer1's score is 0\nThe pointlimit is 0\n"},
		{"showtime", "The current time is [0-9.]+\\.\nThe timelimit is 0\\.000000\n"},
		{"eval 65536*2+65536/2", "2\\.500000 \\(163840\\)\n"},
		{"eval 1+2*3", "0\\.000107 \\(7\\)\n"},
		{"eval", ""},
		{"version", "Quelvarine v2\\.3 \\(.* .* .* .*\\) SDL Linux 64-bit (Release|Debug) .*\n"},
		{"isgamemodified", "The game has (not )?been modified.*\n"},
		{"listwad", "There are [0-9]+ wads loaded:\n(.*\n)* IWAD: level\\.pk3\n"},
	};
	for (const reportcase_t &c : cases)
	{
		log = Run(c.line);
		EXPECT_TRUE(std::regex_match(log, std::regex(c.pattern))) << c.line << ":\n" << log;
	}
}

TEST_F(InfoCommands, RefuseOutsideWhereTheyWork)
{
	{
		// Lives only inside this block, so the netgame refusals further down are not tried on the
		// title screen.
		const Scoped<gamestate_t> title(gamestate, GS_TITLESCREEN);
		EXPECT_EQ(Run("showmap"), "You must be in a level to use this.\n");
		EXPECT_EQ(Run("mapmd5"), "You must be in a level to use this.\n");
	}
	// Both flags are off together, so the refusals below do not tell which of the two a command
	// looks at.
	const Scoped<bool> alone(netgame, false);
	const Scoped<bool> single(multiplayer, false);
	EXPECT_EQ(Run("showtime"), "This only works in a netgame.\n");
	EXPECT_EQ(Run("showscores"), "This only works in a netgame.\n");
}

class ViewCommands : public HostedLevelTest
{
};

TEST_F(ViewCommands, TheFirstViewFollowsThePlayerNamed)
{
	EXPECT_EQ(Run("view3"), "You must be viewing a multiplayer replay to use this.\n") << "no replay plays";
	EXPECT_EQ(Run("view"), "Currently viewing (0) Racer0.\n");
	struct lookupcase_t
	{
		const char *line, *warning;
	};
	// The form of the argument picks the lookup, and the warning shows which one ran: 9 is
	// answered as an empty slot, 99 as an unknown name, and "#9" as a place in the race.
	const lookupcase_t cases[] = {
		{"view 9", "There is no player using that slot!"},
		{"view 99", "There is no player by that name!"},
		{"view Nobody", "There is no player by that name!"},
		{"view #9", "There is no player in that place! Last place is"},
	};
	for (const lookupcase_t &c : cases)
	{
		log = Run(c.line);
		EXPECT_NE(log.find(c.warning), std::string::npos) << c.line << ": " << log;
		// A failed lookup must leave the first view where it was, on player 0.
		EXPECT_EQ(displayplayers[0], 0) << c.line;
	}
	players[1].position = 2;
	log = Run("view racer1");
	// Compares two truths: either the first view is on player 1 and the message says so, or
	// neither holds. The name is typed in lower case, while the message carries the player's own
	// spelling.
	EXPECT_EQ(displayplayers[0] == 1, log.find("Now viewing (1) Racer1.\n") != std::string::npos) << log;
}

TEST_F(ViewCommands, SetviewsKeepsOneToFourViews)
{
	EXPECT_EQ(Run("setviews"), "setviews <views>: set the number of split screens\n");
	struct viewcase_t
	{
		const char *line;
		uint8_t splitscreen;
	};
	// r_splitscreen holds the number of views less one, so 2 views give 1. A request for 9 is cut
	// to 4 views and gives 3; a request for 0 is raised to one view and gives 0. The order
	// matters: the 0 case starts from four views, and the last case leaves the single view that
	// the table below expects.
	const viewcase_t cases[] = {{"setviews 2", 1}, {"setviews 9", 3}, {"setviews 0", 0}, {"setviews 1", 0}};
	for (const viewcase_t &c : cases)
	{
		Run(c.line);
		EXPECT_EQ(r_splitscreen, c.splitscreen) << c.line;
	}
	// The heading's spaces follow from the cells: "local party" is 11 wide, plus one space before
	// the 0. "(0) Racer0" is 10 wide, so the 0 is followed by 9 spaces of padding and one
	// separator.
	log = Run("displayplayer");
	// The console shows no colour bytes; every column as wide as its widest cell.
	EXPECT_TRUE(std::regex_match(log,
		std::regex(" {11} 0 {10}1 2 3\ng_local     \\(0\\) Racer0\n"
				   "display     \\(0\\) Racer0\nlocal party \\(0\\) Racer0\n"
				   "final party \\(0\\) Racer0\n")))
		<< log;
}
} // namespace
} // namespace unity_net_info_view_test

namespace unity_net_info_view_test
{
namespace
{
// The console shows neither colour bytes nor tabs. A free-slot type an add-on's definition gave a map-thing number the
// rings already use.
class MapThingNumbers : public InfoCommands
{
protected:
	void SetUp() override
	{
		InfoCommands::SetUp();
		// Entry 0 here names the type MT_FIRSTFREESLOT, so the name and the number set below
		// describe the same object. Only the pointer is stored, which is why TearDown clears it
		// before name_ goes away with the fixture.
		FREE_MOBJS[0] = name_;
		saved_ = mobjinfo[MT_FIRSTFREESLOT].doomednum;
		mobjinfo[MT_FIRSTFREESLOT].doomednum = 601;
	}
	void TearDown() override
	{
		// The table is global: a number left at 601 would show up as a double in later tests of
		// the same process, such as the one that expects none in the base data.
		mobjinfo[MT_FIRSTFREESLOT].doomednum = saved_;
		FREE_MOBJS[0] = nullptr;
		InfoCommands::TearDown();
	}
	// Exactly nine letters and the terminator. The commands print it with "MT_" in front.
	char name_[10] = "ADDONRING";
	int32_t saved_ = 0;
};

TEST_F(MapThingNumbers, ListTheRangeAndTheDoubles)
{
	struct listcase_t
	{
		const char *line, *pattern;
	};
	// Valid numbers run from 1 to 4095, and a refusal names the argument at fault. A range given
	// backwards is turned round: 50 10 prints 10 to 50, which is 41 lines, the first, 39 between
	// and the last. Despite its name, "-nodoubles" leaves only numbers defined twice in the usage
	// list, so 700 to 800 prints none.
	const listcase_t cases[] = {
		{"listmapthings 1 2 3", "listmapthings: too many arguments!\n"},
		{"listmapthings 0", "arg 1: doomednum 0 out of range \\(1-4095\\)\n"},
		{"listmapthings 5 4096", "arg 2: doomednum 4096 out of range \\(1-4095\\)\n"},
		{"listmapthings 50 10",
			"Checking for double defines...\nPrinting doomednum usage...\n"
			"doomednum 10 is used by hardcode MT_PLAYER\n(doomednum .*\n){39}"
			"doomednum 50 is (free! \\(Don't freeslot this low...\\)|used by .*)\n"},
		{"listmapthings 601",
			"Checking for double defines...\n"
			"doomednum 601 is double-defined by freeslot MT_ADDONRING\n"
			"Printing doomednum usage...\ndoomednum 601 is used by hardcode MT_RING\n"},
		{"listmapthings -nodoubles 700 800", "Checking for double defines...\nPrinting doomednum usage...\n"},
	};
	for (const listcase_t &c : cases)
	{
		log = Run(c.line);
		EXPECT_TRUE(std::regex_match(log, std::regex(c.pattern))) << c.line << ":\n" << log;
	}
	log = Run("listmapthings -nodoubles");
	EXPECT_NE(log.find("doomednum 601 is used by hardcode MT_RING\n"), std::string::npos) << log;
	EXPECT_EQ(log.find("free!"), std::string::npos) << "only the doubles";
}

// An add-on's definitions with faults the linters look for: a free-slot object on a map-thing number the rings use, a
// free sprite nothing draws, condition sets that can never hold or read oddly, a challenge without conditions and a
// time medal beyond the map's staff ghosts.
constexpr const char *kFaultyDefinitions = "FREESLOT\nMT_ADDONRING\nSPR_ADRG\nSPR_ADRH\n\n"
										   "THING MT_ADDONRING\nMAPTHINGNUM = 601\n\n"
										   "CONDITIONSET 1\nCONDITION1 = AND\nCONDITION1 = SURVIVE\n\n"
										   "CONDITIONSET 2\nCONDITION1 = PREFIX_GRANDPRIX\nCONDITION1 = COMMA\n"
										   "CONDITION1 = SURVIVE\n\n"
										   "CONDITIONSET 3\nCONDITION1 = DESCRIPTIONOVERRIDE Shouting\n\n"
										   "CONDITIONSET 4\nCONDITION2 = SURVIVE\nCONDITION2 = MAPVISITED MAP01\n\n"
										   "CONDITIONSET 5\nCONDITION1 = ISMAP MAP01\nCONDITION1 = ISMAP MAP01\n"
										   "CONDITION3 = ISMAP MAP01\nCONDITION3 = SMASHUFO\n\n"
										   "CONDITIONSET 6\nCONDITION1 = SURVIVE\n\n"
										   "UNLOCKABLE 1\nNAME = Nothing\nTYPE = SKIN\nCONDITIONSET = 9\n\n"
										   "EMBLEM 1\nTYPE = TIME\nMAPNAME = MAP01\nTAG = 5\nVAR = 2000\n";

class Linters : public InfoCommands
{
protected:
	// Loads the text as an add-on's definitions would be and returns what the loader printed. The
	// length is passed along with the pointer.
	static std::string Define(const std::string &text)
	{
		return yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	}
};

TEST_F(Linters, TheBaseDataHasNoFindings)
{
	log = Run("cxdiag");
	EXPECT_EQ(log,
		"Welcome to the Challenge eXception Diagnostic.\nEvaluating ConditionSets...\n"
		"Evaluating Challenges...\nEvaluating Time Medals...\nNo errors detected! Good job\n");
	log = Run("listmapthings -nodoubles");
	// Compared whole, so a single double definition in the base data fails here.
	EXPECT_EQ(log, "Checking for double defines...\nPrinting doomednum usage...\n");
	log = Run("listunusedsprites");
	// Only the start is fixed, which leaves room for base sprites that nothing uses.
	EXPECT_THAT(log, testing::StartsWith("Printing sprite non-usage...\n"));
	EXPECT_EQ(log.find("freeslot"), std::string::npos) << "no free sprite is allocated";
}

TEST_F(Linters, AnAddOnsFaultsAreEachReportedOnce)
{
	log = Define(kFaultyDefinitions);
	log = Run("cxdiag");
	// "entry" counts conditions through the whole set, while the bracket names the group: the
	// second line of Condition3 in set 5 is entry 4. Sets 1 to 4 give one finding each, set 5
	// gives two, the challenge and the medal one each; the closing total of 8 rules out a ninth.
	for (const char *finding :
		{"ConditionSet 1 entry 1 (Condition1) - Conjunction immediately follows start - this just looks plain weird!\n",
			"ConditionSet 2 entry 2 (Condition1) - Conjunction immediately follows Prefix type - this just looks plain "
			"weird!\n",
			"ConditionSet 3 entry 1 (Condition1) - Description override begins with capital letter",
			"ConditionSet 4 entry 2 (Condition2) combines Playing condition and Statistics condition - will never be "
			"achieved\n",
			"ConditionSet 5 entry 2 (Condition1) has multiple courses specified\n",
			"ConditionSet 5 entry 4 (Condition3) is Sealed Star-based, but with Race course\n",
			"Unlockable 1 has ConditionSet 9, which has no Conditions successfully set - will never be unlocked?\n",
			"Time Medal 1 (level MAP01) has tag 5, which is greater than the number of associated Staff Ghosts (0)\n",
			"8 errors detected.\n"})
		EXPECT_THAT(log, testing::HasSubstr(finding));
	// Set 6 holds one ordinary condition and must draw no finding.
	EXPECT_EQ(log.find("ConditionSet 6"), std::string::npos) << log;

	log = Run("listmapthings 601");
	EXPECT_THAT(log, testing::HasSubstr("doomednum 601 is double-defined by freeslot MT_ADDONRING\n"));
	log = Run("listunusedsprites");
	EXPECT_THAT(log, testing::EndsWith("freeslot SPR_ADRG\nfreeslot SPR_ADRH\n"))
		<< "the two allocated free sprites, then the walk ends at the first free one";
}
} // namespace
} // namespace unity_net_info_view_test
