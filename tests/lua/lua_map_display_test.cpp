// An add-on's floor lift as a player meets it: the real program on the X
// display with a script whose command raises floors in view of player 1.
// The window read back through the X server differs from a run of the same
// add-on without the command.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game/game_process.h"
#include "game/game_status.h"
#include "game/x_session.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_lua_map_display_test
{

namespace
{

using namespace std::chrono_literals;

// The command raises the floor of every sector but the one under player 1's kart: walls rise round the kart's
// sector, in view. It prints nothing, so that only the floors tell the runs apart.
constexpr const char *kLiftScript = "local pending = 0\n"
									"COM_AddCommand('raisefloor', function(p, units) pending = tonumber(units) end)\n"
									"addHook('ThinkFrame', function()\n"
									"	local p = displayplayers[0]\n"
									"	if pending == 0 or not p or not p.mo then return end\n"
									"	local own = p.mo.subsector.sector\n"
									"	for s in sectors.iterate do\n"
									"		if s ~= own then s.floorheight = s.floorheight + pending * FRACUNIT end\n"
									"	end\n"
									"	pending = 0\n"
									"end)\n";

// Frames of MAP01's grid with the kart still on it, one every 150 ms once the level's title card is gone (the HUD
// hidden), with the add-on loaded and the extra arguments given. The machine hosts a game of its own: a Grand Prix
// would fill the grid with bots, whose items and dust change the view from run to run.
std::vector<RgbFrame> StartFrames(XSession &x, const std::vector<std::string> &extra, std::string *output)
{
	TempDir home;
	const std::string script = home.file("lift.lua");
	write_file(script, kLiftScript);
	std::vector<std::string> args = {"-server", "-bindaddr", "127.0.0.1", "-file", script, "-warp", "MAP01", "+showhud",
		"No"};
	args.insert(args.end(), extra.begin(), extra.end());
	GameProcess game(WindowedGame(home, args));
	std::vector<RgbFrame> frames;
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	if (!window)
		return frames;
	WatchWindow(x, window, game, Scaled(15s), [](const RgbFrame &frame) { return DistinctColours(frame) > 16; });
	// The title card slides in and out at a pace of its own, so the frames are taken once the game says it is gone:
	// the view then only holds the kart and the bobbing item boxes (ten frames a second and a half long find their
	// phase). Alone on the grid, the kart waits for no start signal.
	const auto cardgone = [](const GameStatus &status) { return status.cardend > 0 && !status.CardShown(); };
	if (!cardgone(WaitForGameStatus(TestStatusPath(home.path().string()), Scaled(90s), cardgone)))
	{
		*output = "the title card never went: " + game.output();
		return frames;
	}
	for (int i = 0; i < 10; i++)
	{
		frames.push_back(x.Capture(window));
		std::this_thread::sleep_for(Scaled(150ms));
	}
	x.Close(window);
	game.WaitForExit(Scaled(10s));
	*output = game.output();
	return frames;
}

// How near the frames come to those of the reference run: for each, its best match among them; the median.
double Nearness(const std::vector<RgbFrame> &frames, const std::vector<RgbFrame> &reference)
{
	std::vector<double> best;
	for (const RgbFrame &frame : frames)
	{
		double share = 0.0;
		for (const RgbFrame &other : reference)
			share = std::max(share, MatchingShare(frame, other));
		best.push_back(share);
	}
	std::sort(best.begin(), best.end());
	return best.empty() ? 0.0 : best[best.size() / 2];
}

} // namespace

TEST(AnAddOnAuthorMeetsTheMap, AScriptCommandRaisesTheFloorInViewOfPlayerOne)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	std::string plainlog, againlog, raisedlog;
	const std::vector<RgbFrame> plain = StartFrames(x, {}, &plainlog);
	const std::vector<RgbFrame> again = StartFrames(x, {}, &againlog);
	const std::vector<RgbFrame> raised = StartFrames(x, {"+raisefloor", "1024"}, &raisedlog);
	ASSERT_FALSE(plain.empty()) << plainlog;
	ASSERT_FALSE(again.empty()) << againlog;
	ASSERT_FALSE(raised.empty()) << raisedlog;
	// A second run without the command tells how near the start's frames come by themselves.
	const double unchanged = Nearness(again, plain), changed = Nearness(raised, plain);
	EXPECT_LT(changed, unchanged - 0.03) << "the raised floor shows in the view";
	RecordProperty("nearness", std::to_string(unchanged) + " " + std::to_string(changed));
}

} // namespace unity_lua_map_display_test
