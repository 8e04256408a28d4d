// The race simulator's sixteen places on the base data's circuit, on a fixed
// seed: the field through the finish within its bound, the order changing,
// few respawns, and one world digest in every build; the race's replay plays
// back to the same standings and digest. Its Grand Prix: the base data's cup
// of four courses and a generated cup of five rounds, each round to one world digest and the
// cup to one grade in every build.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "fixtures/cup_builder.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_race_racesim_digest_test
{

namespace
{

// The world as the race leaves it once every bot but the last has finished.
constexpr const char *kRaceDigest = "c3695fde41ebba72";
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

// One round of a cup as racesim prints it.
struct CupRound
{
	std::string map, digest;
	int32_t racers = 0;
	uint32_t playerpoints = 0;
};

std::vector<CupRound> Rounds(const std::string &output)
{
	std::vector<CupRound> rounds;
	const std::regex heading("\nround [0-9]+: ([A-Z0-9]+)\n"),
		row("^ *[0-9]+ +[0-9]+ .* ([0-9]+) [0-9]+ +[0-9]+ [-+][0-9]+( \\(player\\))?$"),
		digest("^world digest: ([0-9a-f]+) \\(round");
	for (auto it = std::sregex_iterator(output.begin(), output.end(), heading); it != std::sregex_iterator(); ++it)
	{
		CupRound round;
		round.map = (*it)[1].str();
		std::size_t at = output.find('\n', static_cast<std::size_t>(it->position() + 1)) + 1;
		at = output.find('\n', at) + 1; // past the column names
		for (std::size_t end; (end = output.find('\n', at)) != std::string::npos; at = end + 1)
		{
			const std::string line = output.substr(at, end - at);
			std::smatch match;
			if (std::regex_match(line, match, row))
			{
				round.racers++;
				if (match[2].matched)
					round.playerpoints = static_cast<uint32_t>(std::stoul(match[1].str()));
				continue;
			}
			if (std::regex_search(line, match, digest))
				round.digest = match[1].str();
			break;
		}
		rounds.push_back(round);
	}
	return rounds;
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
	// A bot stuck at a wall builds a ring shooter, and the racers that drive through the finished device are sent back
	// by it too: a few respawns, not one a lap for every racer.
	EXPECT_LE(std::stoi("0" + Field(race.output, "respawns")), 12) << race.output;
	EXPECT_EQ(Field(race.output, "world digest"), kRaceDigest) << race.output;

	const ProgramRun replay = RunRaceSim(home.path().string(), {"-playdemo", "race.lmp"});
	ASSERT_TRUE(WIFEXITED(replay.status)) << replay.output;
	ASSERT_EQ(WEXITSTATUS(replay.status), 0) << replay.output;
	EXPECT_EQ(Table(replay.output), Table(race.output)) << replay.output;
	EXPECT_EQ(Field(replay.output, "world digest"), kRaceDigest) << replay.output;
}

// A replay kept from an earlier build of the game plays back on this one, in step, to the standings that build
// recorded: its player records (names, characters, colours, followers, driving preferences) and tic commands read as
// they were written. Made by the build of revision db1f6e0f (from before the player records took their present form)
// with "racesim -seed 7 -bots 4 -tics 800 -record race", which printed this table. The world digest is the one this
// build plays it to: MAP01's rings have moved since onto the line the karts take, and the karts collect them and
// carry indicator objects that build did not make (the earlier build's world read d05496f0a63949e3); and the
// course's waypoints are unseen markers now, whose own look, flags and height the digest reads.
TEST(RaceSimulator, AReplayOfAnEarlierBuildPlaysBackToItsRecordedWorld)
{
	constexpr const char *kRecordedTable = "place slot name skin difficulty finished time\n"
										   " 1  3 Tinvarro D       tinvarro      5 no  390\n"
										   " 2  4 Tinvarro E       tinvarro      5 no  390\n"
										   " 3  2 Bolzan           bolzan        5 no  390\n"
										   " 4  1 Tinvarro         tinvarro      5 no  390\n"
										   "position changes: 103\n"
										   "respawns: 0\n";
	TempDir home;
	std::filesystem::create_directories(home.path() / "quelvarine");
	std::filesystem::copy_file(std::filesystem::path(YRVO_SOURCE_ROOT) / "tests/fixtures/replays/four-bots-seed7.lmp",
		home.path() / "quelvarine/earlier.lmp");
	const ProgramRun replay = RunRaceSim(home.path().string(), {"-playdemo", "earlier.lmp"});
	ASSERT_TRUE(WIFEXITED(replay.status)) << replay.output;
	ASSERT_EQ(WEXITSTATUS(replay.status), 0) << replay.output;
	EXPECT_EQ(replay.output.find("desynced"), std::string::npos) << replay.output;
	EXPECT_EQ(Table(replay.output), kRecordedTable) << replay.output;
	EXPECT_NE(replay.output.find("world digest: 758e0d35a36978dc (level tic 798)"), std::string::npos) << replay.output;
}

// A race of eight on each generated course of the base data's first cup: every racer but the last finishes its three
// laps within a minute and a half without a respawn, so the route's waypoints lead the bots round the road.
TEST(RaceSimulator, BotsRaceEveryGeneratedCourseOfTheFirstCupToTheFinish)
{
	constexpr int kCourseFinishBound = 35 * 90;
	for (const char *course : {"COASTBND", "CANYONHP", "THREECRN"})
	{
		SCOPED_TRACE(course);
		TempDir home;
		const ProgramRun race = RunRaceSim(home.path().string(),
			{"-map", course, "-bots", "8", "-seed", "5", "-tics", "9000"});
		ASSERT_TRUE(WIFEXITED(race.status)) << race.output;
		ASSERT_EQ(WEXITSTATUS(race.status), 0) << race.output;
		const std::regex standing("\\n *[0-9]+ +[0-9]+ .* (yes|no ) ([0-9]+)");
		int32_t racers = 0, finished = 0;
		for (auto it = std::sregex_iterator(race.output.begin(), race.output.end(), standing);
			 it != std::sregex_iterator(); ++it)
		{
			racers++;
			if ((*it)[1].str() == "yes")
			{
				finished++;
				EXPECT_LE(std::stoi((*it)[2].str()), kCourseFinishBound) << race.output;
			}
		}
		EXPECT_EQ(racers, 8) << race.output;
		EXPECT_EQ(finished, 7) << "the round ends on the last racer" << race.output;
		EXPECT_EQ(Field(race.output, "respawns"), "0") << race.output;
	}
}

// Each cup plays from its start through its rounds to the podium: eight karts
// a round, the player's points adding up, each round's world and the grade as
// recorded. The base data's first cup is four courses, MAP01 and the three generated ones; the generated cup is five
// copies of the base data's circuit.
TEST(RaceSimulator, CupsPlayTheirRoundsToRecordedDigestsAndGrades)
{
	struct Case
	{
		std::string cup;
		bool generated;
		std::vector<std::string> maps, digests;
		const char *grade;
	};
	const Case cases[] = {
		{"Ring", false, {"MAP01", "CANYONHP", "THREECRN", "COASTBND"},
			{"e3a1053c39c6497f", "0e61fd0b607b6a1c", "5513958f7670b165", "fc21da5bec1774c7"}, "B"},
		{"Five", true, {"MAP02", "MAP03", "MAP04", "MAP05", "MAP06"},
			{"e3a1053c39c6497f", "b4fdeda3fb661bdd", "1a2079f5fb033b54", "e897bde9d55eb6f5", "6605f020312861f8"}, "A"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.cup);
		TempDir home;
		std::vector<std::string> args = {"-cup", c.cup};
		if (c.generated)
		{
			const std::string addon = home.file("cup.pk3");
			yrvo::fixtures::WriteBytes(addon,
				yrvo::fixtures::BaseMapCup(YRVO_DATA_SOURCES, YRVO_NODEBUILDER, home.path().string()).Build());
			args.insert(args.end(), {"-file", addon});
		}
		const ProgramRun run = RunRaceSim(home.path().string(), args);
		ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
		ASSERT_EQ(WEXITSTATUS(run.status), 0) << run.output;
		const std::vector<CupRound> rounds = Rounds(run.output);
		ASSERT_EQ(rounds.size(), c.maps.size()) << run.output;
		uint32_t points = 0;
		for (std::size_t k = 0; k < rounds.size(); k++)
		{
			SCOPED_TRACE("round " + std::to_string(k + 1));
			EXPECT_EQ(rounds[k].map, c.maps[k]);
			EXPECT_EQ(rounds[k].racers, 8) << "seven bots beside the player" << run.output;
			EXPECT_GE(rounds[k].playerpoints, points) << "the player's points add up" << run.output;
			points = rounds[k].playerpoints;
			EXPECT_EQ(rounds[k].digest, c.digests[k]) << run.output;
		}
		EXPECT_GT(points, 0u) << run.output;
		std::smatch grade;
		ASSERT_TRUE(std::regex_search(run.output, grade, std::regex("\ngrade: ([EDCBAS]) "))) << run.output;
		EXPECT_EQ(grade[1].str(), c.grade) << run.output;
		EXPECT_NE(run.output.find("ceremony finished"), std::string::npos) << run.output;
	}
}

} // namespace unity_race_racesim_digest_test
