// The legacy renderer's frame of the local views, reached as the main loop
// reaches it: each view's pass in its own window, the colour cleared under
// the first view only.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "hardware/fake_driver.h"
#include "hardware/hw_bsp.h"
#include "hardware/hw_main.h"
#include "hardware/legacy_mode.h"
#include "net/d_netxcmd.h"
#include "playsim/p_user.h"
#include "render/level_view.h"

namespace unity_hardware_hw_frame_test
{

namespace
{

using namespace yrvo::test::levelview;
using yrvo::test::DriverCall;

class LegacyFrame : public LevelView
{
protected:
	void TearDown() override
	{
		for (player_t &player : players)
			player.mo = nullptr;
		LevelView::TearDown();
	}
	mobj_t bodies_[4]{};
};

TEST_F(LegacyFrame, FourViewsDrawInTheirQuartersAndOnlyTheFirstClearsTheColour)
{
	Start(true, false, kMode640x400);
	Load(yrvo::fixtures::SplitRoom());
	addedtogame = true;
	for (int32_t p = 0; p < 4; p++)
		G_AddPlayer(p, 0);
	ASSERT_EQ(r_splitscreen, 3);
	const Spot spots[4] = {{32, 32, 41, 0}, {96, 32, 41, ANGLE_90}, {32, 96, 41, ANGLE_180}, {96, 96, 41, ANGLE_270}};
	for (int32_t p = 0; p < 4; p++)
		PlaceBody(bodies_[p], p, spots[p]);
	yrvo::test::LegacyMode mode(640, 400);
	HWR_CreatePlanePolygons(static_cast<int32_t>(numnodes) - 1);
	HWR_SetViewSize();
	mode.driver.Clear(); // the loading screen's frames
	CV_Set(&cv_glshaders, "On");
	D_RenderLevelViews();
	CV_Set(&cv_glshaders, cv_glshaders.defaultvalue);

	std::vector<DriverCall> clears = mode.driver.Calls("ClearBuffer");
	int colourclears = 0;
	for (const DriverCall &call : clears)
		colourclears += call.values[0] != 0;
	EXPECT_EQ(colourclears, 1);
	ASSERT_FALSE(clears.empty());
	EXPECT_EQ(clears[0].values, (std::vector<long long>{1, 0})) << "the first call: the colour under view 0";
	std::set<std::vector<long long>> windows;
	for (const DriverCall &call : mode.driver.Calls("GClipRect"))
		if (call.values != std::vector<long long>{0, 0, 640, 400})
			windows.insert(call.values);
	EXPECT_EQ(windows,
		(std::set<std::vector<long long>>{{0, 0, 320, 200}, {320, 0, 640, 200}, {0, 200, 320, 400},
			{320, 200, 640, 400}}));
	EXPECT_FALSE(mode.driver.Calls("DrawIndexedTriangles").empty()) << "the views drew their planes";
	// Each quarter view lights its walls by a scale half the whole screen's, as the software mode's quarter views.
	int scales = 0;
	for (const DriverCall &call : mode.driver.Calls("SetShaderInfo"))
		if (call.values[0] == SHADERINFO_LIGHT_SCALE)
		{
			scales++;
			EXPECT_EQ(call.values[1], kFullViewLightScale / 2);
		}
	EXPECT_EQ(scales, 4) << "one scale a view";
}

// The screen texture is read only by the water and heat grids: a frame without them copies nothing into it,
// a frame with one copies the view before the grid draws it and the grid's picture after.
TEST_F(LegacyFrame, TheScreenIsCopiedIntoItsTextureOnlyForTheWaveGrid)
{
	Start(true, false, kMode640x400);
	Load(yrvo::fixtures::SplitRoom());
	addedtogame = true;
	G_AddPlayer(0, 0);
	PlaceBody(bodies_[0], 0, {32, 32, 41, 0});
	yrvo::test::LegacyMode mode(640, 400);
	HWR_CreatePlanePolygons(static_cast<int32_t>(numnodes) - 1);
	HWR_SetViewSize();
	struct Row
	{
		int32_t effect;
		std::vector<std::string> calls;
	};
	const Row rows[] = {{0, {}}, {3, {}}, {1, {"MakeScreenTexture", "PostImgRedraw", "MakeScreenTexture"}},
		{4, {"MakeScreenTexture", "PostImgRedraw", "MakeScreenTexture"}}};
	for (const Row &row : rows)
	{
		postimgtype[0] = row.effect;
		mode.driver.Clear();
		D_RenderLevelViews();
		std::vector<std::string> seen;
		for (const DriverCall &call : mode.driver.calls())
			if (call.name == "MakeScreenTexture" || call.name == "PostImgRedraw")
				seen.push_back(call.name);
		EXPECT_EQ(seen, row.calls) << "post-image effect " << row.effect;
	}
	P_ResetChaseCameraState();
}

} // namespace

} // namespace unity_hardware_hw_frame_test
