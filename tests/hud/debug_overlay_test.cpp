// The developer's read-outs: each switched-on category's lines at the right
// edge, stacked upward from the base line without overlapping.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/music.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "playsim/p_user.h"
#include "playsim/player_fixture.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "support/scoped_value.h"

namespace unity_hud_debug_overlay_test
{
namespace
{

using yrvo::test::Scoped;

class DebugOverlay : public PlayerTest
{
protected:
	void SetUp() override { LoadRow(1); }

	// Flattens each line to "y text", with an "s" after the y for a small line, so one string
	// comparison checks row, size and wording: "12 s      Visplanes:" is a small line at y 12.
	static std::vector<std::string> Texts(const std::vector<debugline_t> &lines)
	{
		std::vector<std::string> texts;
		for (const debugline_t &line : lines)
			texts.push_back(std::to_string(line.y) + (line.small ? " s " : " ") + line.text);
		return texts;
	}
};

TEST_F(DebugOverlay, EachCategoryDrawsItsLinesAboveTheLast)
{
	player_t *p = AddPlayer(0, 32, 64);
	// The read-outs follow the player shown in view 0, so the player just added has to be put
	// there.
	displayplayers[0] = 0;
	p->mo->angle = ANGLE_90;
	// Speeds and positions are fixed point, so 12 * FRACUNIT reads as 12 in the text.
	p->speed = 12 * FRACUNIT;
	p->mo->momz = -3 * FRACUNIT;
	const Scoped<int32_t> fps(cv_ticrate.value, 0);
	const Scoped<uint32_t> flags(cht_debug, DBG_BASIC | DBG_DETAILED | DBG_RENDER | DBG_MEMORY);
	const std::vector<std::string> texts = Texts(ST_DebugLines());
	// Basic, detailed, render and memory lines in that order. This is an ASSERT because the
	// indexes below, up to 17, would run past a shorter list.
	ASSERT_EQ(texts.size(), 4u + 10u + 3u + 1u);
	EXPECT_EQ(texts[0], "148 X:     32");
	EXPECT_EQ(texts[1], "156 Y:     64");
	EXPECT_EQ(texts[3], "172 A:     90");
	EXPECT_EQ(texts[4], "36 SCALE:   100%") << "the detailed column starts 40 above the base";
	EXPECT_EQ(texts[12], "124 MOMZ:     -3");
	EXPECT_EQ(texts[13], "132 SPEED:     12");
	EXPECT_THAT(texts[14], testing::StartsWith("12 s      Visplanes:"));
	EXPECT_THAT(texts[17], testing::StartsWith("-4 Heap used:"));

	// No two lines share a row.
	std::vector<int32_t> rows;
	for (const debugline_t &line : ST_DebugLines())
		rows.push_back(line.y);
	// Sorting brings equal rows next to each other, which is where adjacent_find looks; reaching
	// the end means that no y occurs twice.
	std::sort(rows.begin(), rows.end());
	EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end());
}

TEST_F(DebugOverlay, TheFrameCounterRaisesTheBaseAndTheCameraStandsInForSpectators)
{
	player_t *p = AddPlayer(0, 32, 64);
	displayplayers[0] = 0;
	const Scoped<int32_t> fps(cv_ticrate.value, 1);
	const Scoped<uint32_t> flags(cht_debug, DBG_BASIC);
	// The camera's 500 differs from the player's 32, so the X line tells which of the two was
	// read.
	camera[0].x = 500 * FRACUNIT;
	camera[0].freecam = true;
	// With the counter on, the X line sits at 128 rather than 148, so the base is 20 higher.
	EXPECT_EQ(Texts(ST_DebugLines())[0], "128 X:    500");
	camera[0].freecam = false;
	EXPECT_EQ(Texts(ST_DebugLines())[0], "128 X:     32");
	p->spectator = 1;
	EXPECT_EQ(Texts(ST_DebugLines())[0], "128 X:    500");
	// The camera is a global set here without a Scoped guard, so it is put back by hand.
	camera[0] = camera_t{};

	// The object is removed while p->mo still points to it; clearing the pointer then gives the
	// state under test.
	P_RemoveMobj(p->mo);
	p->mo = nullptr;
	EXPECT_TRUE(ST_DebugLines().empty()) << "a player without an object shows nothing";
}

// The music lines: the tune heard, then the song's times, format, name and
// its definition's volumes, upward; the next category starts 4 above the last.
TEST_F(DebugOverlay, TheMusicLinesShowTheTuneAndItsSong)
{
	AddPlayer(0, 32, 64);
	displayplayers[0] = 0;
	const Scoped<int32_t> fps(cv_ticrate.value, 0);
	const Scoped<uint32_t> flags(cht_debug, DBG_MUSIC | DBG_RENDER);
	// Being static, this can be used by the hook's lambda without a capture, and only a
	// captureless lambda converts to a plain function pointer.
	static hud_musicstate_t shown;
	const Scoped<void (*)(hud_musicstate_t *)> hook(hud_hooks.music_state,
		[](hud_musicstate_t *state) { *state = shown; });
	struct Case
	{
		const char *what;
		hud_musicstate_t state;
		// The music lines from the bottom up, then the beginning of the first render line, which
		// shows where the next category starts.
		std::vector<std::string> lines;
	};
	// Times are in milliseconds: 83450 is 83.45 seconds, shown as 01:23.45. A looping song labels
	// its length Loop B and adds Loop A for the loop point; otherwise the label is Duration.
	// Without a format its line is left out, and a debug volume adds a line below Volume.
	const Case cases[] = {
		{"no song", {.tune = "level"}, {"172 s     Tune:    level", "164 s Song: <NOTHING>", "160 s      Visplanes:"}},
		{"a looping song with a definition",
			{.tune = "level",
				.song = "ringrc",
				.loaded = true,
				.loops = true,
				.format = "OGG",
				.position = 83450,
				.length = 125000,
				.loop_point = 8000,
				.has_musicdef = true,
				.volume = 80},
			{"172 s     Tune:    level", "164 s  Elapsed: 01:23.45", "160 s   Loop B: 02:05.00",
				"156 s   Loop A: 00:08.00", "152 s   Format:      OGG", "144 s     Song:   ringrc",
				"136 s   Volume:   80/100", "132 s      Visplanes:"}},
		{"a jingle with a debug volume",
			{.tune = "finish",
				.song = "krwin",
				.loaded = true,
				.position = 500,
				.length = 7000,
				.has_musicdef = true,
				.volume = 100,
				.debug_volume = 50},
			{"172 s     Tune:   finish", "164 s  Elapsed: 00:00.50", "160 s Duration: 00:07.00",
				"156 s     Song:    krwin", "148 s Debug Volume:   50/100", "144 s   Volume:  100/100",
				"140 s      Visplanes:"}},
	};
	for (const Case &c : cases)
	{
		shown = c.state;
		const std::vector<debugline_t> lines = ST_DebugLines();
		std::vector<std::string> texts = Texts(lines);
		// The render category has three lines and the expected list names only the first, hence
		// the extra 2: the case without a song expects 3 + 2 = 5.
		ASSERT_EQ(texts.size(), c.lines.size() + 2) << c.what;
		texts.resize(c.lines.size());
		// Cuts the render line to the expected prefix, since the figures after it are not fixed by
		// the test.
		texts.back() = texts.back().substr(0, c.lines.back().size());
		EXPECT_EQ(texts, c.lines) << c.what;
		// Runs over the untrimmed lines, so the render lines must be uncoloured too.
		for (const debugline_t &line : lines)
			EXPECT_EQ(line.flags, line.text.starts_with("Debug") ? static_cast<int32_t>(V_YELLOWMAP) : 0) << line.text;
	}
}

} // namespace
} // namespace unity_hud_debug_overlay_test
