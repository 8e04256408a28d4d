// The map vote as a host meets it: the real program on the X display hosts
// MAP01 with its bots and an add-on of four race levels, the round ends, and
// after the standings the window shows the vote (its background changing its
// colour tic by tic behind the offered levels) until the next level loads.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "game/game_process.h"
#include "game/x_session.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_hud_vote_display_test
{

namespace
{

using namespace std::chrono_literals;

// The commonest colour of the box (320 x 200 units) and its share of the box.
std::pair<uint32_t, double> Dominant(const RgbFrame &frame, int x0, int y0, int x1, int y1)
{
	std::map<uint32_t, int> counts;
	int total = 0;
	for (int y = y0 * frame.height / 200; y < y1 * frame.height / 200; y++)
		for (int x = x0 * frame.width / 320; x < x1 * frame.width / 320; x++, total++)
		{
			const uint8_t *p = frame.at(x, y);
			counts[p[0] << 16 | p[1] << 8 | p[2]]++;
		}
	std::pair<uint32_t, double> best{0, 0.0};
	for (const auto &[colour, count] : counts)
		if (count > best.second)
			best = {colour, static_cast<double>(count)};
	best.second /= std::max(1, total);
	return best;
}

// The vote's background: one plain colour at the top left, away from the levels, the band and the banner.
std::pair<uint32_t, bool> PlainCorner(const RgbFrame &frame)
{
	if (frame.empty())
		return {0, false};
	const auto [colour, share] = Dominant(frame, 4, 4, 40, 28);
	return {colour, share >= 0.95};
}

TEST(TheHostMeetsTheVote, AfterTheRoundTheVoteShowsAndThePickedLevelLoads)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	const std::filesystem::path folder = home.path() / "quelvarine";
	std::filesystem::create_directories(folder);
	yrvo::fixtures::WriteBytes((folder / "levels.pk3").string(),
		yrvo::fixtures::RaceLevelsArchive({"MAP50", "MAP51", "MAP52", "MAP53"}));
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	// The bots' votes are a server cheat; the host ends the round soon after its start. Its wait counts the windowed
	// program's own frames, so a slower build stretches it already: it is not scaled again.
	GameProcess game(WindowedGame(home,
		{"-server", "-port", port, "-bindaddr", "127.0.0.1", "-warp", "MAP01", "-file",
			(folder / "levels.pk3").string(), "+cheats", "On", "+bots", "Lv.5", "+botscanvote", "Yes", "+votetime",
			"10", "+drawpickups", "No", "+wait", "105", "+exitlevel"},
		folder));
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	ASSERT_TRUE(Waited([&] { return game.output().find("The round has ended.") != std::string::npos; }, Scaled(30s)))
		<< game.output();

	// The background takes the next of its colours every tic: two plain corners of different colours.
	std::pair<uint32_t, bool> last{0, false};
	const Watch vote = WatchWindow(x, window, game, Scaled(40s), [&](const RgbFrame &frame) {
		const std::pair<uint32_t, bool> now = PlainCorner(frame);
		const bool changed = now.second && last.second && now.first != last.first;
		last = now;
		return changed;
	});
	KeepFrameIn(YRVO_PLAYTEST_DIR, vote.frame, "vote-screen.png");
	ASSERT_TRUE(vote.found) << "no vote after the round (see " << YRVO_PLAYTEST_DIR << "/vote-screen.png)\n"
							<< game.output();

	const auto loads = [&] {
		const std::string &out = game.output();
		const std::size_t first = out.find("Map is now");
		return first != std::string::npos && out.find("Map is now", first + 1) != std::string::npos;
	};
	ASSERT_TRUE(Waited(loads, Scaled(40s))) << "the picked level never loaded\n" << game.output();
	const Watch level = WatchWindow(x, window, game, Scaled(15s), [](const RgbFrame &frame) {
		return !frame.empty() && !PlainCorner(frame).second && DistinctColours(frame) > 16;
	});
	KeepFrameIn(YRVO_PLAYTEST_DIR, level.frame, "vote-next-level.png");
	EXPECT_TRUE(level.found) << "the vote stayed on the window (see " << YRVO_PLAYTEST_DIR << "/vote-next-level.png)\n"
							 << game.output();
	EXPECT_TRUE(game.Running()) << game.output();
	x.Close(window);
	game.WaitForExit(Scaled(10s));
}

} // namespace

} // namespace unity_hud_vote_display_test
