// The services over the foundation, with no module above them: an archive
// loads and reads, with only the hooks it calls installed by the test, as app/
// installs them for the game.
#include <gtest/gtest.h>

#include <string>

#include "core/finally.h"
#include "fixtures/archive_builder.h"
#include "resources/w_hooks.h"
#include "resources/w_wad.h"
#include "temp_dir.hpp"

namespace
{
TEST(ServicesAlone, AnArchiveLoadsAndItsLumpReads)
{
	static int addons_noted;
	addons_noted = 0;
	const yrvo::Finally restore_hooks([saved = resource_hooks] { resource_hooks = saved; });
	resource_hooks.addon_loaded = [] { addons_noted++; };
	resource_hooks.load_file_shaders = [](uint16_t, bool) {};
	resource_hooks.init_terrain = [](uint16_t) {};
	TempDir dir;
	const std::string path = dir.file("one.wad");
	yrvo::fixtures::WadBuilder().Lump("GREETING", "hello").Write(path);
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
}
} // namespace
