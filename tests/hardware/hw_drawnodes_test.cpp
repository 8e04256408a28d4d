// The legacy renderer's sorted pass through the recording driver: queued
// translucent planes, walls and items drawn from the last queued (farthest)
// to the first, runs of planes by their distance from the eye height.
#include <gtest/gtest.h>

#include <vector>

#include "console/cvar_table.h"
#include "console/cvars.h"
#include "fixtures/node_writer.h"
#include "hardware/fake_driver.h"
#include "hardware/hw_bsp.h"
#include "hardware/hw_drawnodes.h"
#include "hardware/hw_main.h"
#include "hardware/legacy_mode.h"
#include "render/r_data.h"
#include "render/r_main.h"
#include "support/test_world.h"
#include "world/p_setup.h"

namespace unity_hardware_hw_drawnodes_test
{

namespace
{

using yrvo::test::DriverCall;

class SortedPass : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		LoadMap(yrvo::fixtures::SplitRoom());
		HWR_CreatePlanePolygons(static_cast<int32_t>(numnodes) - 1);
		CV_Set(&cv_glbatching, "Off");
		viewz = 64 * FRACUNIT;
		drawcount = 0;
	}
	void TearDown() override
	{
		HWR_ResetDrawNodes();
		TestWorld::TearDown();
	}

	void Plane(float height, int32_t light = 255, customcolormap_t *colormap = nullptr)
	{
		HWR_AddTransparentFloor(nullptr, HWR_SubsectorPolygon(0), false, static_cast<fixed16_t>(height * FRACUNIT),
			POLY_TRANSLUCENT, light, 128, nullptr, colormap, false);
	}
	void Wall(float height)
	{
		FPolyVertex quad[4];
		for (int i = 0; i < 4; i++)
			quad[i] = {static_cast<float>(i), height, 0, 0, 0};
		FSurfaceInfo surface{};
		surface.poly_color[3] = 100;
		HWR_AddTransparentWall(quad, &surface, 0, 0, POLY_TRANSLUCENT | POLY_NOTEXTURE, false, 255, nullptr, false);
	}

	// The height of each polygon the pass drew, in order.
	std::vector<float> Pass()
	{
		driver_.Clear();
		HWR_RenderDrawNodes();
		std::vector<float> heights;
		for (const DriverCall &call : driver_.Calls("DrawPolygon"))
			heights.push_back(call.vertices.at(1));
		return heights;
	}

	yrvo::test::LegacyMode mode_{640, 400};
	yrvo::test::FakeDriver &driver_ = mode_.driver;
};

TEST_F(SortedPass, TheLastQueuedIsDrawnFirstAndPlaneRunsGoByDistanceFromTheEye)
{
	struct Case
	{
		const char *name;
		std::vector<float> planes, walls; // heights; a plane before a wall of the same step
		std::vector<char> kinds;          // 'p' or 'w' in walk order
		std::vector<float> drawn;
	};
	const std::vector<Case> cases = {
		{"walls back to front", {}, {10, 20, 30}, {'w', 'w', 'w'}, {30, 20, 10}},
		// Met one after the other: the plane farther from the eye height (64) first.
		{"a run of planes", {0, 100, 60}, {}, {'p', 'p', 'p'}, {0, 100, 60}},
		// A wall between two planes breaks the run: walk order reversed.
		{"a wall between planes", {60, 0}, {50}, {'p', 'w', 'p'}, {0, 50, 60}},
	};
	for (const Case &c : cases)
	{
		drawcount = 0;
		std::size_t p = 0, w = 0;
		for (char kind : c.kinds)
			kind == 'p' ? Plane(c.planes[p++]) : Wall(c.walls[w++]);
		EXPECT_EQ(Pass(), c.drawn) << c.name;
		EXPECT_EQ(ps_numdrawnodes, static_cast<int32_t>(c.kinds.size())) << c.name;
		EXPECT_FALSE(HWR_HasDrawNodes()) << c.name << ": the queues are emptied";
	}
}

TEST_F(SortedPass, APassWithNothingQueuedDrawsNothing)
{
	EXPECT_FALSE(HWR_HasDrawNodes());
	driver_.Clear();
	HWR_RenderDrawNodes();
	EXPECT_TRUE(driver_.calls().empty());
}

TEST_F(SortedPass, QueuedWallsKeepTheirAlphaAndPlanesTheirLightOnlyUnderFog)
{
	Wall(10);
	Plane(20, 64);
	Plane(30, 255);
	// Sorted: the planes 30, 20 (one run: 20 lies farther from the eye, so it comes first), then the wall.
	driver_.Clear();
	HWR_RenderDrawNodes();
	const std::vector<DriverCall> drawn = driver_.Calls("DrawPolygon");
	ASSERT_EQ(drawn.size(), 3u);
	EXPECT_EQ(drawn[0].vertices.at(1), 20.0f);
	EXPECT_EQ(drawn[1].vertices.at(1), 30.0f);
	EXPECT_EQ(drawn[0].colour, drawn[1].colour) << "without a fog colormap a queued plane is fully lit";
	EXPECT_EQ(drawn[2].colour.at(3), 100) << "the wall keeps its alpha through the lighting";
	EXPECT_TRUE(drawn[2].values[1] & POLY_MODULATED);

	// Under a fog colormap the plane keeps its own light.
	customcolormap_t fog{};
	fog.flags = CMF_FOG;
	Plane(20, 64, &fog);
	Plane(30, 255, &fog);
	driver_.Clear();
	HWR_RenderDrawNodes();
	const std::vector<DriverCall> fogged = driver_.Calls("DrawPolygon");
	ASSERT_EQ(fogged.size(), 2u);
	EXPECT_NE(fogged[0].colour, fogged[1].colour);
}

TEST_F(SortedPass, AnItemTakesItsPlaceAmongTheSurfaces)
{
	static yrvo::test::FakeDriver *driver = nullptr;
	static std::size_t drawnbefore = 0;
	driver = &driver_;
	drawnbefore = 99;
	Wall(10);
	HWR_AddSortedItem([](void *) { drawnbefore = driver->Calls("DrawPolygon").size(); }, nullptr);
	Wall(30);
	EXPECT_EQ(Pass(), (std::vector<float>{30, 10}));
	EXPECT_EQ(drawnbefore, 1u) << "drawn after the farther wall, before the nearer one";
	driver = nullptr;
}

} // namespace

} // namespace unity_hardware_hw_drawnodes_test
