// A battle as a player meets it: the real program hosts a battle on an arena
// add-on made by the fixture builder ("-server -gametype Battle -file arena.pk3
// -warp ARENA01 +bots Lv.5"), in a window read back through the X server. The
// bumpers orbit the karts, drawn in the tan of the item orb's picture, which
// nothing else of a standing battle shows; once the arena's script has knocked
// out every bot, the player is the last one with bumpers and the round ends
// with the round-end screens.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures/level_builder.h"
#include "game/frame_plates.h"
#include "game/game_process.h"
#include "game/x_session.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_race_k_battle_display_test
{

namespace
{

using namespace std::chrono_literals;

// Six seconds after the start signal the script knocks out every bot.
constexpr const char *kKnockoutScript = R"(addHook("ThinkFrame", function()
	if leveltime ~= starttime + 6 * TICRATE then return end
	for p in players.iterate do
		if p.bot and p.mo and p.mo.health > 0 then P_KillMobj(p.mo) end
	end
end)
)";

// The arena: four bright rooms in a row with a start in each, and the script.
std::string WriteArena(const TempDir &folder)
{
	yrvo::fixtures::LevelPk3 level = yrvo::fixtures::BrightBattleArena("ARENA01", 4);
	for (int x : {64, 192, 320, 448})
		level.text.Block("thing", {{"type", "33"}, {"x", std::to_string(x)}, {"y", "64"}, {"angle", "0"}});
	const std::string script = kKnockoutScript;
	level.files.push_back({"Lua/knockout.lua", yrvo::fixtures::Bytes(script.begin(), script.end())});
	const std::string path = folder.file("arena.pk3");
	yrvo::fixtures::WriteBytes(path, level.Build());
	return path;
}

// The item orb's picture, a bumper's, is shade 2 of the base palette's tan ramp; at full light it is drawn as is.
bool BumperColour(const uint8_t *p)
{
	return std::abs(p[0] - 231) + std::abs(p[1] - 201) + std::abs(p[2] - 171) <= 12;
}

// Which pixels of the view (below the clock and the meters) show a bumper.
std::vector<bool> BumperMask(const RgbFrame &frame)
{
	std::vector<bool> mask(static_cast<std::size_t>(frame.width) * frame.height, false);
	for (int y = frame.height / 5; y < frame.height * 17 / 20; y++)
		for (int x = 0; x < frame.width; x++)
			mask[static_cast<std::size_t>(y) * frame.width + x] = BumperColour(frame.at(x, y));
	return mask;
}

int Count(const std::vector<bool> &mask)
{
	int n = 0;
	for (bool b : mask)
		n += b;
	return n;
}

// Pixels that show a bumper in one mask and not in the other.
int Moved(const std::vector<bool> &a, const std::vector<bool> &b)
{
	int n = 0;
	for (std::size_t i = 0; i < a.size() && i < b.size(); i++)
		n += a[i] != b[i];
	return n;
}

TEST(ThePlayerMeetsTheBattle, BumpersOrbitTheKartsAndTheRoundEndsByBumpers)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	GameProcess game(WindowedGame(home,
		{"-server", "-gametype", "Battle", "-file", WriteArena(home), "-warp", "ARENA01", "+cheats", "On",
			"+maxplayers", "4", "+forcebots", "Yes", "+bots", "Lv.5", "+drawpickups", "No"}));
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	x.Focus(window);

	// Bumpers in the view, and a fifth of a second later as many again, but most of them elsewhere: they go round.
	const int area = [&] {
		const RgbFrame first = WatchWindow(x, window, game, Scaled(15s), [](const RgbFrame &frame) {
			return DistinctColours(frame) > 16;
		}).frame;
		return first.width * first.height;
	}();
	std::vector<bool> before;
	int seen = 0, moved = 0;
	auto last = std::chrono::steady_clock::now();
	const Watch orbit = WatchWindow(x, window, game, Scaled(20s), [&](const RgbFrame &frame) {
		if (std::chrono::steady_clock::now() - last < 200ms)
			return false;
		last = std::chrono::steady_clock::now();
		const std::vector<bool> now = BumperMask(frame);
		seen = Count(now);
		moved = before.empty() ? 0 : Moved(before, now);
		before = now;
		return seen * 2000 >= area && moved * 4000 >= area;
	});
	KeepFrameIn(YRVO_PLAYTEST_DIR, orbit.frame, "battle-bumpers.png");
	ASSERT_TRUE(orbit.found) << "no bumpers going round the karts (" << seen << " pixels, " << moved << " moved; see "
							 << YRVO_PLAYTEST_DIR << "/battle-bumpers.png)\n"
							 << game.output();

	// The bots knocked out, the player's bumpers end the round.
	const Watch end = WatchWindow(x, window, game, Scaled(40s), ShowsHeaderBand);
	KeepFrameIn(YRVO_PLAYTEST_DIR, end.frame, "battle-round-end.png");
	EXPECT_TRUE(end.found) << "the round never ended (see " << YRVO_PLAYTEST_DIR << "/battle-round-end.png)\n"
						   << game.output();
	x.Close(window);
	EXPECT_TRUE(game.WaitForExit(Scaled(20s))) << "closing the window did not end the program";
}

} // namespace

} // namespace unity_race_k_battle_display_test
