// The information and view commands in a hosted level of two racers, as a player or host types them.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "console/command.h"
#include "info/info.h"
#include "resources/deh_tables.h"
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

class InfoCommands : public HostedLevelTest
{
};

TEST_F(InfoCommands, ReportTheRunningGame)
{
	struct reportcase_t
	{
		const char *line, *pattern;
	};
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
		const Scoped<gamestate_t> title(gamestate, GS_TITLESCREEN);
		EXPECT_EQ(Run("showmap"), "You must be in a level to use this.\n");
		EXPECT_EQ(Run("mapmd5"), "You must be in a level to use this.\n");
	}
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
		EXPECT_EQ(displayplayers[0], 0) << c.line;
	}
	players[1].position = 2;
	log = Run("view racer1");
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
	const viewcase_t cases[] = {{"setviews 2", 1}, {"setviews 9", 3}, {"setviews 0", 0}, {"setviews 1", 0}};
	for (const viewcase_t &c : cases)
	{
		Run(c.line);
		EXPECT_EQ(r_splitscreen, c.splitscreen) << c.line;
	}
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
		FREE_MOBJS[0] = name_;
		saved_ = mobjinfo[MT_FIRSTFREESLOT].doomednum;
		mobjinfo[MT_FIRSTFREESLOT].doomednum = 601;
	}
	void TearDown() override
	{
		mobjinfo[MT_FIRSTFREESLOT].doomednum = saved_;
		FREE_MOBJS[0] = nullptr;
		InfoCommands::TearDown();
	}
	char name_[10] = "ADDONRING";
	int32_t saved_ = 0;
};

TEST_F(MapThingNumbers, ListTheRangeAndTheDoubles)
{
	struct listcase_t
	{
		const char *line, *pattern;
	};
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
} // namespace
} // namespace unity_net_info_view_test
