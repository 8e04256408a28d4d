// The replay browser's summary: a recorded round's header and standings, and
// files it must mark invalid without failing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "game/g_demo_info.h"
#include "game/replay_fixture.h"
#include "support/hostile_ubjson.h"

namespace unity_game_replay_info_test
{

namespace
{

using namespace replaytest;

// Checks what G_LoadDemoInfo reports for a replay on disk. The tests record a real round, alter
// its bytes in memory and load each variant, so every bad file differs from a good one in a known
// way.
class ReplayInfo : public RecordedRace
{
protected:
	// Writes the bytes to info.lmp, loads that file into a zeroed menudemo_t whose only preset
	// field is filepath, and returns the result. Each call overwrites the same file. The text
	// printed while loading goes to printed when it isn't null.
	menudemo_t Summary(const Bytes &bytes, std::string *printed = nullptr)
	{
		WriteAll(Path("info.lmp"), bytes);
		menudemo_t info{};
		std::snprintf(info.filepath, sizeof info.filepath, "%s", Path("info.lmp").c_str());
		const std::string text = yrvo::test::Captured([&] { G_LoadDemoInfo(&info, false); });
		if (printed)
			*printed = text;
		return info;
	}
};

TEST_F(ReplayInfo, ARecordedRoundIsSummedUpWithItsStandings)
{
	std::string spawn;
	Record("race", 20, &spawn);
	const Bytes file = ReadAll(Path("race.lmp"));
	// The edits below touch bytes 2 and 12 and cut at 130, so a failed or short recording has to
	// stop the test here.
	ASSERT_GT(file.size(), 200u) << log;
	std::string printed;
	menudemo_t info = Summary(file, &printed);
	EXPECT_EQ(info.type, MD_LOADED) << printed;
	EXPECT_EQ(info.map, 0);
	EXPECT_EQ(info.kartspeed, 1) << "no game speed record";

	// The second entry holds the edge cases: character index 200 lies past the recorded list, and
	// "red" differs from "Red" only in case.
	const nlohmann::json standings = {{"standings",
		{{{"ranking", 1}, {"name", "Ann"}, {"demoskin", 0}, {"skincolor", "Red"}, {"timeorscore", 2922}},
			{{"ranking", 2}, {"name", "Bo"}, {"demoskin", 200}, {"skincolor", "red"}, {"timeorscore", 3000}}}}};
	const std::vector<uint8_t> ubjson = nlohmann::json::to_ubjson(standings);
	info = Summary(WithStandings(file, ubjson), &printed);
	ASSERT_EQ(info.type, MD_LOADED) << printed;
	ASSERT_EQ(info.numstandings, 2);
	EXPECT_STREQ(info.standings[0].name, "Ann");
	EXPECT_EQ(info.standings[0].timeorscore, 2922u);
	EXPECT_NE(info.standings[0].color, 0) << "Red names a colour";
	EXPECT_EQ(info.standings[1].color, 0) << "colour names match exactly";
	EXPECT_EQ(info.standings[1].skin, info.standings[0].skin) << "a character past the list reads entry 0";

	// Flipping one bit gives a different version whatever number was recorded, and leaves the rest
	// of the file as it was.
	Bytes other = file;
	other[12] ^= 1; // the version
	EXPECT_EQ(Summary(other).type, MD_OUTDATED);

	struct Case
	{
		const char *what;
		Bytes bytes;
		const char *message;
	};
	Bytes magic = file;
	magic[2] = 'X';
	const Bytes withstandings = WithStandings(file, ubjson);
	// Each entry damages one thing. The cut at byte 130 expects only the file's name in the
	// output, so it doesn't tie the test to one wording.
	const Case cases[] = {
		{"eleven bytes", Bytes(file.begin(), file.begin() + 11), "is corrupt."},
		{"magic", magic, "is not a Quelvarine replay file."},
		{"cut after a record's length", Bytes(withstandings.begin(), withstandings.begin() + file.size() + 4),
			"is corrupt."},
		{"no final byte", Bytes(file.begin(), file.end() - 1), "is corrupt."},
		{"cut in the header", Bytes(file.begin(), file.begin() + 130), "info.lmp"},
		{"not UBJSON", WithStandings(file, {'{', 'X'}), "is corrupt."},
	};
	for (const Case &c : cases)
	{
		info = Summary(c.bytes, &printed);
		EXPECT_EQ(info.type, MD_INVALID) << c.what;
		EXPECT_STREQ(info.title, "INVALID REPLAY") << c.what;
		EXPECT_NE(printed.find(c.message), std::string::npos) << c.what << "\n" << printed;
	}
}

// A replay travels between players: crafted standings mark it invalid, in
// bounded memory, for the browser and for "playdemo" alike.
TEST_F(ReplayInfo, HostileStandingsAreRefusedInBoundedMemory)
{
	std::string spawn;
	Record("race", 20, &spawn);
	const Bytes file = ReadAll(Path("race.lmp"));
	ASSERT_GT(file.size(), 200u) << log;
	for (const yrvo::test::HostileUbjson &hostile : yrvo::test::HostileUbjsonBodies())
	{
		const Bytes bytes = WithStandings(file, hostile.body);
		// The body runs in a child process, so the memory cap doesn't outlast it. The verdict
		// comes back as the exit code: 0 only for MD_INVALID, so a crash or a failed allocation
		// that ends the child fails the case. The load isn't wrapped in Captured here, as the
		// message is matched against the child's stderr.
		EXPECT_EXIT(
			{
				yrvo::test::CapAddressSpaceForChild();
				WriteAll(Path("info.lmp"), bytes);
				menudemo_t info{};
				std::snprintf(info.filepath, sizeof info.filepath, "%s", Path("info.lmp").c_str());
				G_LoadDemoInfo(&info, false); // says why on stderr: "... is corrupt."
				std::_Exit(info.type == MD_INVALID ? 0 : 1);
			},
			testing::ExitedWithCode(0), "info.lmp is corrupt.")
			<< hostile.what;
	}
}

} // namespace

} // namespace unity_game_replay_info_test
