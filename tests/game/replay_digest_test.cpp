// A round recorded through the tic runner from scripted keys plays back to the
// state the recording ended with.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/replay_fixture.h"

namespace
{

using namespace replaytest;

TEST_F(ReplayPlayback, ARecordedRoundPlaysBackBitForBit)
{
	const std::string recorded = RecordRound("round", 40);
	const std::string path = Path("round.lmp");
	ASSERT_TRUE(std::filesystem::exists(path)) << log;
	ASSERT_NE(recorded.find("p0:"), std::string::npos) << recorded;

	std::string printed;
	const std::string played = PlayBack(path, 200, &printed);
	EXPECT_EQ(played, recorded) << printed;
	EXPECT_EQ(printed.find("desynced"), std::string::npos) << printed;
	EXPECT_FALSE(G_DemoReadable()) << "the end marker ended the data";
}

} // namespace
