// One pass of the legacy renderer through the recording driver: the view
// windows of one to four views, shearing, the floors and ceilings the level
// walk draws (flat and sloped), and the horizon effect of special 41.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/calltrace.h"
#include "fixtures/node_writer.h"
#include "hardware/fake_driver.h"
#include "hardware/legacy_mode.h"
#include "hardware/hw_bsp.h"
#include "hardware/hw_main.h"
#include "playsim/d_player.h"
#include "render/r_main.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"

namespace unity_hardware_hw_walk_test
{

namespace
{

using yrvo::test::DriverCall;
using yrvo::test::FakeDriver;

class LegacyPass : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		LoadMap(yrvo::fixtures::SplitRoom());
		HWR_CreatePlanePolygons(static_cast<int32_t>(numnodes) - 1);
		// In the left half, looking east at eye height 64.
		viewx = 32 * FRACUNIT;
		viewy = 64 * FRACUNIT;
		viewz = 64 * FRACUNIT;
		viewangle = 0;
		viewsin = 0;
		viewcos = FRACUNIT;
		aimingangle = 0;
	}
	void Pass(uint8_t splits = 0, uint8_t view = 0)
	{
		yrvo::test::UseSplitScreen(splits);
		HWR_SetViewSize();
		viewssnum = view;
		driver_.Clear();
		HWR_RenderViewpoint(&players[0], false, true);
	}

	// Every polygon drawn, as its vertices (x, y, s, t each; y of the driver is the map's z).
	std::vector<std::vector<float>> Polygons() const
	{
		std::vector<std::vector<float>> out;
		for (const DriverCall &call : driver_.Calls("DrawPolygon"))
			out.push_back(call.vertices);
		return out;
	}

	yrvo::test::LegacyMode mode_{640, 400};
	FakeDriver &driver_ = mode_.driver;
};

TEST_F(LegacyPass, EachViewDrawsInItsOwnWindowOfTheScreen)
{
	struct Case
	{
		uint8_t splits, view;
		std::vector<long long> rect; // left, top, right, bottom
	};
	const std::vector<Case> cases = {
		{0, 0, {0, 0, 640, 400}},
		{1, 0, {0, 0, 640, 200}},
		{1, 1, {0, 200, 640, 400}},
		{2, 2, {0, 200, 320, 400}},
		{3, 0, {0, 0, 320, 200}},
		{3, 1, {320, 0, 640, 200}},
		{3, 2, {0, 200, 320, 400}},
		{3, 3, {320, 200, 640, 400}},
	};
	for (const Case &c : cases)
	{
		Pass(c.splits, c.view);
		const std::vector<DriverCall> clips = driver_.Calls("GClipRect");
		ASSERT_EQ(clips.size(), 2u);
		EXPECT_EQ(clips[0].values, c.rect) << int{c.splits} << " splits, view " << int{c.view};
		// Back to the whole screen for the 2D drawing after it.
		EXPECT_EQ(clips[1].values, (std::vector<long long>{0, 0, 640, 400}));
		// A pass clears depth only: the other views' colour stays.
		const std::vector<DriverCall> clears = driver_.Calls("ClearBuffer");
		ASSERT_EQ(clears.size(), 1u);
		EXPECT_EQ(clears[0].values, (std::vector<long long>{0, 1}));
		EXPECT_EQ(atransform.splitprojection, c.splits);
	}
}

TEST_F(LegacyPass, ShearingLooksUpWithoutPitchingTheCamera)
{
	aimingangle = 20 * ANG1;
	CV_Set(&cv_glshearing, "Off");
	Pass();
	EXPECT_EQ(atransform.shearing, 0);
	EXPECT_NEAR(atransform.anglex, 20.0f, 0.05f);
	EXPECT_EQ(gl_aimingangle, 20 * ANG1);

	CV_Set(&cv_glshearing, "On");
	Pass();
	EXPECT_EQ(atransform.shearing, 1);
	EXPECT_EQ(atransform.anglex, 0.0f);
	EXPECT_EQ(gl_aimingangle, 0u);
	// tan(20 degrees) * 160 over the view's field-of-view tangent.
	const float expected = std::tan(20.0f * 3.14159265f / 180.0f) * 160.0f / (fovtan[0] / 65536.0f);
	EXPECT_NEAR(atransform.viewaiming, expected, 1.0f);

	viewroll = 0;
	Pass();
	EXPECT_EQ(atransform.roll, 0);
	viewroll = 90 * ANG1;
	Pass();
	EXPECT_EQ(atransform.roll, 1);
	EXPECT_NEAR(atransform.rollangle, 90.0f, 0.01f);
	viewroll = 0;
}

TEST_F(LegacyPass, TheSkyIsADomeTurnedWithTheViewAtTheOriginOrTheFlatQuad)
{
	CV_Set(&cv_glbatching, "Off");
	viewangle = ANGLE_90;
	auto skypass = [&](bool drawsky) {
		HWR_SetViewSize();
		viewssnum = 0;
		driver_.Clear();
		HWR_RenderViewpoint(&players[0], drawsky, true);
		return driver_.calls();
	};
	CV_Set(&cv_glskydome, "On");
	const std::vector<DriverCall> dome = skypass(true);
	const auto drawn = std::find_if(dome.begin(), dome.end(),
		[](const DriverCall &c) { return c.name == "RenderSkyDome"; });
	ASSERT_NE(drawn, dome.end());
	ASSERT_GE(drawn - dome.begin(), 2);
	const DriverCall &transform = *(drawn - 1), &shader = *(drawn - 2);
	ASSERT_EQ(transform.name, "SetTransform");
	EXPECT_EQ(shader.values, (std::vector<long long>{SHADER_SKY}));
	// x, y, z at the origin, the yaw a quarter turn past the view's.
	ASSERT_EQ(transform.vertices.size(), 7u);
	EXPECT_EQ(std::vector<float>(transform.vertices.begin(), transform.vertices.begin() + 3),
		(std::vector<float>{0, 0, 0}));
	EXPECT_FLOAT_EQ(transform.vertices[4], 180.0f);
	EXPECT_FLOAT_EQ(atransform.angley, 90.0f) << "the level keeps the view's own yaw";
	EXPECT_FLOAT_EQ(atransform.x, 32.0f);

	CV_Set(&cv_glskydome, "Off");
	int quads = 0;
	for (const DriverCall &call : skypass(true))
	{
		EXPECT_NE(call.name, "RenderSkyDome");
		if (call.name == "DrawPolygon" && call.depths == std::vector<float>{5, 5, 5, 5})
			quads++;
	}
	EXPECT_EQ(quads, 1) << "the flat sky behind everything";

	CV_Set(&cv_glskydome, "On");
	for (const DriverCall &call : skypass(false))
		EXPECT_NE(call.name, "RenderSkyDome") << "a pass asked for no sky draws none";
	viewangle = 0;
}

TEST_F(LegacyPass, TheWalkDrawsEveryFloorAndCeilingOnceAtTheirHeights)
{
	CV_Set(&cv_glbatching, "Off");
	Pass();
	const std::vector<std::vector<float>> polygons = Polygons();
	ASSERT_EQ(polygons.size(), 4u) << "two subsectors, a floor and a ceiling each";
	int floors = 0, ceilings = 0;
	for (const std::vector<float> &p : polygons)
	{
		ASSERT_EQ(p.size(), 16u);
		const bool floor = p[1] == 0.0f;
		for (std::size_t i = 1; i < p.size(); i += 4)
			EXPECT_EQ(p[i], floor ? 0.0f : 128.0f);
		(floor ? floors : ceilings)++;
	}
	EXPECT_EQ(floors, 2);
	EXPECT_EQ(ceilings, 2);
	EXPECT_GT(ps_numbspcalls, 0);

	// Batched, the same four polygons come in the sorted runs.
	CV_Set(&cv_glbatching, "On");
	Pass();
	long long indices = 0;
	for (const DriverCall &call : driver_.Calls("DrawIndexedTriangles"))
		indices += call.values[0];
	EXPECT_EQ(indices, 4 * 6);
	EXPECT_TRUE(driver_.Calls("DrawPolygon").empty());
}

TEST_F(LegacyPass, ASlopedFloorGivesEachVertexItsOwnHeight)
{
	CV_Set(&cv_glbatching, "Off");
	pslope_t slope{};
	slope.d = {FRACUNIT, 0};
	slope.zdelta = FRACUNIT / 4; // a quarter unit up for each unit east
	slope.normal = {0, 0, FRACUNIT};
	sectors[0].f_slope = &slope;
	Pass();
	sectors[0].f_slope = nullptr;
	std::vector<std::pair<float, float>> floorpoints; // x, height
	for (const std::vector<float> &p : Polygons())
		for (std::size_t i = 0; i < p.size(); i += 4)
			if (p[i + 1] < 100)
				floorpoints.emplace_back(p[i], p[i + 1]);
	ASSERT_EQ(floorpoints.size(), 8u);
	for (const auto &[x, z] : floorpoints)
		EXPECT_NEAR(z, x / 4, 0.01f) << x;
}

TEST_F(LegacyPass, AHorizonLineExtendsThePlanesItsFrontFaces)
{
	CV_Set(&cv_glbatching, "Off");
	lines[2].special = 41; // the east wall, facing the view
	Pass();
	lines[2].special = 0;
	std::vector<DriverCall> horizon;
	for (const DriverCall &call : driver_.Calls("DrawPolygon"))
		if (call.values[0] == 6)
			horizon.push_back(call);
	// 128 units of wall 96 units away: one piece for the floor and one for the ceiling.
	ASSERT_EQ(horizon.size(), 2u);
	for (const DriverCall &call : horizon)
	{
		EXPECT_FLOAT_EQ(call.vertices[0], 128.0f) << "starts on the wall";
		const float far = std::hypot(call.vertices[4 * 3] - 32.0f, call.depths[3] - 64.0f);
		EXPECT_NEAR(far, 27000.0f, 1.0f);
		EXPECT_FLOAT_EQ(call.vertices[4 * 5 + 1], 64.0f) << "the fill points at eye height";
	}
}

TEST_F(LegacyPass, ThreeDFloorPlanesAreDrawnAtOnceOrQueuedByTheirTranslucency)
{
	CV_Set(&cv_glbatching, "Off");
	struct Case
	{
		const char *name;
		uint32_t flags;
		int32_t alpha;
		uint8_t blend;
		bool drawn;
	};
	const std::vector<Case> cases = {
		{"solid", 0, 255, 0, true},
		{"translucent", FOF_TRANSLUCENT, 128, 0, false},
		{"translucent at 256 without a blend", FOF_TRANSLUCENT, 256, 0, true},
		{"translucent at 256 with a blend", FOF_TRANSLUCENT, 256, AST_ADD, false},
		{"fog", FOF_FOG, 255, 0, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		Restart();
		// A room to 256 with the slab 32 to 64 of the control room beside it; the view above it.
		LoadMap(yrvo::fixtures::SpecialRooms({yrvo::fixtures::RoomSpec{.tag = 5, .ceiling = 256},
			yrvo::fixtures::RoomSpec{.floor = 32, .ceiling = 64}}));
		P_AddFakeFloor(&sectors[0], &sectors[1], &lines[4], c.alpha, c.blend, FOF_EXISTS | FOF_RENDERPLANES | c.flags,
			nullptr);
		HWR_CreatePlanePolygons(static_cast<int32_t>(numnodes) - 1);
		viewx = viewy = 64 * FRACUNIT;
		viewz = 100 * FRACUNIT;
		CallTrace_Start();
		Pass();
		int slabtops = 0;
		for (const DriverCall &call : driver_.Calls("DrawPolygon"))
			slabtops += call.vertices.size() > 1 && call.vertices[1] == 64.0f;
		EXPECT_EQ(slabtops, 1) << "only the top faces the view";
		// A queued plane is drawn by the sorted pass at the end.
		EXPECT_EQ(ps_numdrawnodes, c.drawn ? 0 : 1);
	}
}

} // namespace

} // namespace unity_hardware_hw_walk_test
