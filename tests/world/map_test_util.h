// Helpers for tests of the map model: the test world around each test, map
// texts loaded with their console output kept, and a small texture table.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "fixtures/textmap_writer.h"
#include "render/r_data.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "support/test_world.h"
#include "world/p_setup.h"
#include "world/taglist.h"

class MapTest : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		cht_debug = DBG_SETUP;
	}

	// Loads a map text; the console output lands in log.
	bool Load(const std::string &text) { return LoadMapText(text); }
	bool Load(const TextmapWriter &map) { return Load(map.Text()); }
};
