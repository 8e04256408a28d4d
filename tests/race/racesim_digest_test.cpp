// The race simulator's sixteen places on the base data's circuit, on a fixed
// seed: the field through the finish within its bound, the order changing,
// few respawns, and one world digest in every build; the race's replay plays
// back to the same standings and digest.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <regex>
#include <string>

#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_race_racesim_digest_test
{

namespace
{

// The world as the race leaves it once every bot but the last has finished.
constexpr const char *kRaceDigest = "9f16295d8347efcb";
constexpr int kFinishBound = 35 * 60; // tics of the clock a finisher may take

ProgramRun RunRaceSim(const std::string &home, std::vector<std::string> args)
{
	args.insert(args.begin(), {"-home", home});
	return run_program({args, home, "", "", YRVO_RACESIM_PATH});
}

// The standings, from their heading to the line before the speed.
std::string Table(const std::string &output)
{
	const std::size_t from = output.find("place slot"), to = output.find("tics:");
	return from == std::string::npos || to == std::string::npos ? "" : output.substr(from, to - from);
}

std::string Field(const std::string &output, const char *name)
{
	std::smatch match;
	return std::regex_search(output, match, std::regex(std::string("\\n") + name + ": ([0-9a-f]+)")) ? match[1].str()
																									 : "";
}

} // namespace

TEST(RaceSimulator, SixteenPlacesOnAFixedSeedRaceToOneDigestAndReplayIt)
{
	TempDir home;
	const ProgramRun race = RunRaceSim(home.path().string(), {"-seed", "3", "-tics", "8000", "-record", "race"});
	ASSERT_TRUE(WIFEXITED(race.status)) << race.output;
	ASSERT_EQ(WEXITSTATUS(race.status), 0) << race.output;

	const std::regex standing("\\n *[0-9]+ +[0-9]+ .* (yes|no ) ([0-9]+)");
	int32_t racers = 0, finished = 0;
	for (auto it = std::sregex_iterator(race.output.begin(), race.output.end(), standing); it != std::sregex_iterator();
		 ++it)
	{
		racers++;
		if ((*it)[1].str() == "yes")
		{
			finished++;
			EXPECT_LE(std::stoi((*it)[2].str()), kFinishBound) << race.output;
		}
	}
	EXPECT_EQ(racers, 15) << "the dedicated server's own slot stays empty" << race.output;
	EXPECT_EQ(finished, 14) << "the round ends on the last racer" << race.output;
	EXPECT_GT(std::stoi("0" + Field(race.output, "position changes")), 0) << race.output;
	EXPECT_LE(std::stoi("0" + Field(race.output, "respawns")), 4) << race.output;
	EXPECT_EQ(Field(race.output, "world digest"), kRaceDigest) << race.output;

	const ProgramRun replay = RunRaceSim(home.path().string(), {"-playdemo", "race.lmp"});
	ASSERT_TRUE(WIFEXITED(replay.status)) << replay.output;
	ASSERT_EQ(WEXITSTATUS(replay.status), 0) << replay.output;
	EXPECT_EQ(Table(replay.output), Table(race.output)) << replay.output;
	EXPECT_EQ(Field(replay.output, "world digest"), kRaceDigest) << replay.output;
}

} // namespace unity_race_racesim_digest_test
