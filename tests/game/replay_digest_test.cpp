// A race on the base data's first track, recorded through the tic runner from
// scripted keys, plays back tic for tic to the state the recording had; a
// replay whose seed check disagrees warns once and takes the recorded seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "game/replay_fixture.h"

namespace
{

using namespace replaytest;

std::size_t Count(const std::string &text, const std::string &what)
{
	std::size_t n = 0;
	for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
		n++;
	return n;
}

TEST_F(RecordedRace, EveryTicPlaysBackToTheRecordedState)
{
	std::string spawn;
	const Trail recorded = Record("race", 200, &spawn);
	ASSERT_TRUE(std::filesystem::exists(Path("race.lmp"))) << log;
	ASSERT_GE(recorded.size(), 190u);
	const std::string last = recorded.rbegin()->second;
	EXPECT_NE(last.find("p0:50,"), std::string::npos) << "the accelerate key reached the command\n" << last;
	EXPECT_NE(Position(), spawn) << "the kart drove away from its start";
	EXPECT_GT(players[0].speed, 0);

	std::string printed;
	const Trail played = Play(Path("race.lmp"), &printed);
	EXPECT_EQ(printed.find("desynced"), std::string::npos) << printed;
	std::size_t compared = 0;
	for (const auto &[tic, digest] : recorded)
	{
		const auto it = played.find(tic);
		if (it == played.end())
			continue;
		compared++;
		ASSERT_EQ(it->second, digest) << "tic " << tic;
	}
	EXPECT_GE(compared + 2, recorded.size()) << "playback covered the recorded tics";
	EXPECT_FALSE(G_DemoReadable()) << "the end marker ended the data";
}

TEST_F(RecordedRace, ADisagreeingSeedCheckWarnsOnceAndTakesTheRecordedSeed)
{
	std::string spawn;
	Record("race", 140, &spawn);
	Bytes bytes = ReadAll(Path("race.lmp"));
	ASSERT_GT(bytes.size(), 1000u) << log;

	// The seed check of tic 128: 0xFE, then every seed as it was before that tic.
	uint32_t atcheck[PRNUMSYNCED] = {};
	std::string printed = yrvo::test::Captured([&] {
		G_DoPlayDemoEx(Path("race.lmp").c_str(), LUMPERROR);
		while (demo.playback && G_DemoReadable() && leveltime < 128)
			Tic();
	});
	ASSERT_EQ(leveltime, 128u) << printed;
	for (randclass_t c = 0; c < PRNUMSYNCED; c++)
		atcheck[c] = P_GetRandSeed(c);
	G_StopDemo();
	Bytes record{DW_RNG};
	for (uint32_t seed : atcheck)
		for (int b = 0; b < 4; b++)
			record.push_back(static_cast<uint8_t>(seed >> (8 * b)));
	const auto at = std::search(bytes.begin() + DEMO_BODY_OFFSET, bytes.end(), record.begin(), record.end());
	ASSERT_NE(at, bytes.end()) << "the seed check of tic 128";
	constexpr randclass_t changed = 3;
	const std::size_t byte = static_cast<std::size_t>(at - bytes.begin()) + 1 + 4 * changed;
	bytes[byte] ^= 0x5A;
	WriteAll(Path("changed.lmp"), bytes);

	printed = yrvo::test::Captured([&] {
		G_DoPlayDemoEx(Path("changed.lmp").c_str(), LUMPERROR);
		while (demo.playback && G_DemoReadable() && leveltime < 128)
			Tic();
		Tic(); // the tic that reads the check
	});
	EXPECT_EQ(Count(printed, "Demo playback has desynced"), 1u) << printed;
	EXPECT_NE(printed.find("Demo playback has desynced (RNG class 3)!"), std::string::npos) << printed;
	EXPECT_FALSE(demosynced);
}

} // namespace
