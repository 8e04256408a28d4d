// Helpers for tests of the map model: a clean level around each test, map
// texts loaded with their console output kept, and a small texture table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/z_zone.h"
#include "fixtures/textmap_writer.h"
#include "resources/w_wad.h"
#include "render/r_data.h"
#include "resources/w_wad.h"
#include "resources/r_textures.h"
#include "world/p_setup.h"
#include "world/taglist.h"

// Frees the level and empties every table that points into it.
inline void ResetLevel()
{
	P_UnloadLevel();
	udmf = false;
	udmf_version = 0;
	curmapvirt = nullptr;
	Taglist_InitGlobalTables();
}

class MapTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ResetLevel();
		cht_debug = DBG_SETUP;
	}
	void TearDown() override
	{
		ResetLevel();
		cht_debug = 0;
	}

	// Loads a map text; the console output lands in log.
	bool Load(const std::string &text)
	{
		testing::internal::CaptureStderr();
		const bool loaded = P_LoadTextmapMap(text.data(), text.size());
		log = testing::internal::GetCapturedStderr();
		return loaded;
	}
	bool Load(const TextmapWriter &map) { return Load(map.Text()); }

	std::string log;
};

// A texture table of the given names, numbered from 0, for one scope.
class ScopedTextures
{
public:
	explicit ScopedTextures(const std::vector<const char *> &names) : store_(names.size())
	{
		for (std::size_t i = 0; i < names.size(); i++)
		{
			std::memcpy(store_[i].name, names[i], std::min(std::strlen(names[i]), sizeof(store_[i].name)));
			store_[i].hash = quickncasehash(store_[i].name, 8);
			pointers_.push_back(&store_[i]);
		}
		textures = pointers_.data();
		numtextures = static_cast<int32_t>(names.size());
		R_ReindexTextures();
	}
	~ScopedTextures()
	{
		textures = nullptr;
		numtextures = 0;
		R_ReindexTextures();
	}
	ScopedTextures(const ScopedTextures &) = delete;
	ScopedTextures &operator=(const ScopedTextures &) = delete;

private:
	std::vector<texture_t> store_;
	std::vector<texture_t *> pointers_;
};
