// A loaded fixture map for tests of slopes and movers: the map text with its
// tree made current and loaded whole.
#pragma once

#include "map_test_util.h"
#include "world/p_slopes.h"

class WorldMapTest : public MapTest
{
protected:
	void SetUp() override
	{
		MapTest::SetUp();
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
	}

	// P_SpawnSlopes with its console output in log.
	void SpawnSlopes(bool fromnetsave = false)
	{
		log = yrvo::test::Captured([&] { P_SpawnSlopes(fromnetsave); });
	}
};
