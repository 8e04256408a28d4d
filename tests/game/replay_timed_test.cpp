// Timed replay runs: nothing is reported in the tic the run started; the
// report, the results file's header written once with quoted names, and
// "vid_wait" given back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/g_demo_timed.h"
#include "game/replay_fixture.h"

namespace unity_game_replay_timed_test
{

namespace
{

using namespace replaytest;

class TimedRun : public RecordedRace
{
protected:
	void TearDown() override
	{
		G_ResetTimedRun();
		CV_StealthSet(&cv_vidwait, cv_vidwait.defaultvalue);
		RecordedRace::TearDown();
	}
};

TEST_F(TimedRun, ReportsOnceThePlaybackEndsAndAppendsQuotedRows)
{
	std::string spawn;
	Record("race", 30, &spawn);
	CV_StealthSet(&cv_vidwait, "1");
	for (int run = 0; run < 2; run++)
	{
		timedemo.csv = true;
		timedemo.csv_id = "trial \"1\"";
		timedemo.name = "race \"fast\"";
		std::string printed = yrvo::test::Captured([&] {
			G_TimeDemo("race.lmp"); // from the home folder
			COM_BufExecute();
		});
		ASSERT_TRUE(demo.playback) << printed;
		EXPECT_EQ(cv_vidwait.value, 0) << "the run does not wait for the screen";

		// Still the tic the run started in: nothing is ended or reported.
		printed = yrvo::test::Captured([] { EXPECT_TRUE(G_CheckDemoStatus()); });
		EXPECT_TRUE(demo.playback);
		EXPECT_TRUE(demo.timedrun);
		EXPECT_EQ(printed.find("timed "), std::string::npos) << printed;

		printed = yrvo::test::Captured([&] {
			for (int t = 0; t < 200 && demo.playback; t++)
				Tic();
		});
		EXPECT_FALSE(demo.playback) << printed;
		EXPECT_FALSE(demo.timedrun);
		EXPECT_NE(printed.find("gametics in "), std::string::npos) << printed;
		EXPECT_NE(printed.find(" realtics - "), std::string::npos) << printed;
		EXPECT_NE(printed.find("Timedemo results saved to '" + Path("timedemo.csv") + "'"), std::string::npos)
			<< printed;
		EXPECT_EQ(cv_vidwait.value, 1) << "vid_wait given back";
	}
	std::ifstream in(Path("timedemo.csv"));
	std::string line;
	std::vector<std::string> lines;
	while (std::getline(in, line))
		lines.push_back(line);
	ASSERT_EQ(lines.size(), 3u) << "the header once, a row for each run";
	EXPECT_EQ(lines[0],
		"id,demoname,seconds,avgfps,leveltime,demotime,framecount,ticrate,rendermode,vidmode,vidwidth,vidheight,"
		"procbits");
	for (int row = 1; row <= 2; row++)
		EXPECT_EQ(lines[row].rfind("\"trial \"\"1\"\"\",\"race \"\"fast\"\"\",", 0), 0u) << lines[row];
}

// The console command names the file as "playdemo" does, relative to the
// home folder or by its absolute path, and times it as the command line's
// "-timedemo" does: the run happens and its row is written.
TEST_F(TimedRun, TheConsoleCommandTimesAFileOfTheHomeFolder)
{
	std::string spawn;
	Record("race", 30, &spawn);
	for (const std::string &name : {std::string("race.lmp"), Path("race.lmp")})
	{
		SCOPED_TRACE(name);
		std::string printed = yrvo::test::Captured([&] {
			COM_ImmedExecute(("timedemo \"" + name + "\" -csv trial").c_str());
			COM_BufExecute();
		});
		EXPECT_EQ(printed.find("Failed to read"), std::string::npos) << printed;
		ASSERT_TRUE(demo.playback) << printed;
		EXPECT_TRUE(demo.timedrun);
		printed = yrvo::test::Captured([&] {
			for (int t = 0; t < 200 && demo.playback; t++)
				Tic();
		});
		EXPECT_FALSE(demo.playback) << printed;
		EXPECT_NE(printed.find("Timedemo results saved to '" + Path("timedemo.csv") + "'"), std::string::npos)
			<< printed;
	}
	std::ifstream in(Path("timedemo.csv"));
	std::string line;
	int rows = 0;
	while (std::getline(in, line))
		rows += line.rfind("\"trial\",", 0) == 0;
	EXPECT_EQ(rows, 2);
}

} // namespace

} // namespace unity_game_replay_timed_test
