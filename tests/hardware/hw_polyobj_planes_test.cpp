// The legacy renderer's polyobject planes: an opaque polyobject's top drawn at
// once at its control sector's ceiling, a translucent one queued, and none
// without plane rendering.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "console/cvar_table.h"
#include "console/cvars.h"
#include "hardware/fake_driver.h"
#include "hardware/legacy_mode.h"
#include "hardware/hw_bsp.h"
#include "hardware/hw_main.h"
#include "render/r_main.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "world/polyobj_test_util.h"

namespace unity_hardware_hw_polyobj_planes_test
{

namespace
{

using yrvo::test::DriverCall;
using yrvo::test::FakeDriver;

class LegacyPolyobjectPlanes : public PolyTest
{
protected:
	void SetUp() override
	{
		PolyTest::SetUp();
		CV_Set(&cv_glbatching, "Off");
	}

	// A 64-unit square polyobject (control sector 0 to 64) in the 1024-unit
	// room, seen from above its top; the draws of its heights.
	polyobj_t *Make(int translucency, int flags)
	{
		yrvo::fixtures::PolyMap map;
		yrvo::fixtures::PolyOutline square = yrvo::fixtures::SquareOutline(1, 100, 100, 64);
		square.translucency = translucency;
		square.flags = flags;
		map.outlines.push_back(square);
		LoadMap(map);
		Place(1, Units(300), Units(300), Units(132), Units(132));
		Build();
		HWR_CreatePlanePolygons(static_cast<int32_t>(numnodes) - 1);
		viewx = Units(200);
		viewy = Units(300);
		viewz = Units(100);
		viewangle = 0;
		viewcos = FRACUNIT;
		viewsin = 0;
		return Polyobj_GetForNum(1);
	}

	// The pass's draws of quads at that height: opaque ones, and translucent ones (from the sorted pass).
	std::pair<int, int> DrawsAt(float height)
	{
		HWR_SetViewSize();
		viewssnum = 0;
		driver_.Clear();
		HWR_RenderViewpoint(&players[0], false, true);
		std::pair<int, int> draws{0, 0};
		for (const DriverCall &call : driver_.Calls("DrawPolygon"))
			if (call.values[0] == 4 && call.vertices[1] == height)
				(call.values[1] & POLY_TRANSLUCENT ? draws.second : draws.first)++;
		return draws;
	}

	yrvo::test::LegacyMode mode_{640, 400};
	FakeDriver &driver_ = mode_.driver;
};

TEST_F(LegacyPolyobjectPlanes, AnOpaqueTopIsDrawnAtOnceAndATranslucentOneQueued)
{
	struct Case
	{
		int translucency;
		uint32_t polyflags;
		int drawn;
		int queued;
	};
	const std::vector<Case> cases = {
		{0, POF_RENDERPLANES, 1, 0},
		{5, POF_RENDERPLANES, 0, 1},
		{0, 0, 0, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.translucency);
		Restart();
		polyobj_t *po = Make(c.translucency, 0);
		ASSERT_NE(po, nullptr) << log;
		po->flags = (po->flags & ~POF_RENDERPLANES) | c.polyflags;
		po->translucency = c.translucency;
		const std::pair<int, int> draws = DrawsAt(64.0f);
		EXPECT_EQ(draws.first, c.drawn);
		EXPECT_EQ(draws.second, c.queued);
	}
}

} // namespace

} // namespace unity_hardware_hw_polyobj_planes_test
