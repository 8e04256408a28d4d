// The services over the foundation, with no module above them: an archive
// loads and reads, with only the hooks it calls installed by the test, as app/
// installs them for the game.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "resources/w_hooks.h"
#include "resources/w_wad.h"
#include "temp_dir.hpp"

namespace
{
// A WAD of one lump: the header, the lump's bytes, the directory.
std::string OneLumpWad(const std::string &name, const std::string &data)
{
	auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
	std::string lump_name = name;
	lump_name.resize(8, '\0');
	return "PWAD" + le32(1) + le32(12 + static_cast<uint32_t>(data.size())) + data + le32(12) +
		le32(static_cast<uint32_t>(data.size())) + lump_name;
}

TEST(ServicesAlone, AnArchiveLoadsAndItsLumpReads)
{
	const resourcehooks_t saved = resource_hooks;
	int addons_noted = 0;
	static int *noted = nullptr;
	noted = &addons_noted;
	resource_hooks.addon_loaded = [] { ++*noted; };
	resource_hooks.load_file_shaders = [](uint16_t, bool) {};
	resource_hooks.init_terrain = [](uint16_t) {};
	TempDir dir;
	const std::string path = dir.file("one.wad");
	std::ofstream(path, std::ios::binary) << OneLumpWad("GREETING", "hello");
	ASSERT_EQ(W_InitFile(path.c_str(), false, false), 1);
	EXPECT_EQ(addons_noted, 1);
	const lumpnum_t lump = W_CheckNumForName("GREETING");
	ASSERT_NE(lump, LUMPERROR);
	ASSERT_EQ(W_LumpLength(lump), 5u);
	char text[6] = {};
	W_ReadLump(lump, text);
	EXPECT_STREQ(text, "hello");
	W_Shutdown();
	EXPECT_EQ(W_CheckNumForName("GREETING"), LUMPERROR);
	resource_hooks = saved;
}
} // namespace
