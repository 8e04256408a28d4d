// A loaded fixture map for tests of slopes and movers: the map text with its
// tree made current, loaded whole, with the slope list emptied first.
#pragma once

#include <memory>

#include "map_lumps.h"
#include "map_test_util.h"
#include "world/p_slopes.h"

class WorldMapTest : public MapTest
{
protected:
	void SetUp() override
	{
		MapTest::SetUp();
		P_InitSlopes();
	}
	void TearDown() override
	{
		lumps_.reset();
		P_InitSlopes();
		MapTest::TearDown();
	}

	// Loads the map; the console output lands in log.
	void LoadMap(const yrvo::fixtures::RoomMap &map)
	{
		lumps_.reset(); // its end clears the current map
		lumps_ = std::make_unique<ScopedMapLumps>(map);
		testing::internal::CaptureStderr();
		const bool loaded = P_LoadMapFromFile();
		log = testing::internal::GetCapturedStderr();
		ASSERT_TRUE(loaded) << log;
	}
	// P_SpawnSlopes with its console output in log.
	void SpawnSlopes(bool fromnetsave = false)
	{
		testing::internal::CaptureStderr();
		P_SpawnSlopes(fromnetsave);
		log = testing::internal::GetCapturedStderr();
	}

	ScopedTextures textures_{{"WALL", "FLOOR1", "CEIL1"}};
	std::unique_ptr<ScopedMapLumps> lumps_;
};
