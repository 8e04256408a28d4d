// The developer's read-outs: each switched-on category's lines at the right
// edge, stacked upward from the base line without overlapping.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cvar_table.h"
#include "hud/st_stuff.h"
#include "playsim/p_user.h"
#include "playsim/player_fixture.h"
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
	displayplayers[0] = 0;
	p->mo->angle = ANGLE_90;
	p->speed = 12 * FRACUNIT;
	p->mo->momz = -3 * FRACUNIT;
	const Scoped<int32_t> fps(cv_ticrate.value, 0);
	const Scoped<uint32_t> flags(cht_debug, DBG_BASIC | DBG_DETAILED | DBG_RENDER | DBG_MEMORY);
	const std::vector<std::string> texts = Texts(ST_DebugLines());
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
	std::sort(rows.begin(), rows.end());
	EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end());
}

TEST_F(DebugOverlay, TheFrameCounterRaisesTheBaseAndTheCameraStandsInForSpectators)
{
	player_t *p = AddPlayer(0, 32, 64);
	displayplayers[0] = 0;
	const Scoped<int32_t> fps(cv_ticrate.value, 1);
	const Scoped<uint32_t> flags(cht_debug, DBG_BASIC);
	camera[0].x = 500 * FRACUNIT;
	camera[0].freecam = true;
	EXPECT_EQ(Texts(ST_DebugLines())[0], "128 X:    500");
	camera[0].freecam = false;
	EXPECT_EQ(Texts(ST_DebugLines())[0], "128 X:     32");
	p->spectator = 1;
	EXPECT_EQ(Texts(ST_DebugLines())[0], "128 X:    500");
	camera[0] = camera_t{};

	P_RemoveMobj(p->mo);
	p->mo = nullptr;
	EXPECT_TRUE(ST_DebugLines().empty()) << "a player without an object shows nothing";
}

} // namespace
} // namespace unity_hud_debug_overlay_test
