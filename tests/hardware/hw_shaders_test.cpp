// SHADERS lumps: an archive's shader list names programs and the lumps that
// hold their sources; what reaches the driver, and what is refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixtures/archive_builder.h"
#include "hardware/fake_driver.h"
#include "hardware/hw_shaders.h"
#include "resources/w_wad.h"
#include "support/test_world.h"

namespace unity_hardware_hw_shaders_test
{

using testing::HasSubstr;
using yrvo::fixtures::Pk3Builder;
using yrvo::fixtures::ToBytes;
using yrvo::fixtures::WadBuilder;
using yrvo::test::DriverCall;
using yrvo::test::FakeDriver;

// Each read packs its entries into a fresh archive, adds it to the loaded ones and runs the list
// reader on it with the output captured. A test can then compare the returned text with the calls
// the fake driver recorded.
class ShaderLumps : public TestWorld
{
protected:
	// Adds a WAD of these lumps and reads its shader list; what was printed.
	std::string ReadWad(const std::vector<std::pair<std::string, std::string>> &lumps)
	{
		WadBuilder wad;
		for (const auto &[name, text] : lumps)
			wad.Lump(name, ToBytes(text));
		// The counter gives each archive its own name, since one test may add several. The check
		// is EXPECT because ASSERT can't be used in a function that returns a value.
		EXPECT_NE(AddArchive("shaders" + std::to_string(++count_) + ".wad", wad.Build()), INT16_MAX);
		// The newest archive has the highest number, so this must be taken right after the add.
		const uint16_t number = static_cast<uint16_t>(numwadfiles - 1);
		return yrvo::test::Captured([&] { HWR_LoadCustomShadersFromFile(number, false); });
	}
	std::string ReadPk3(const std::vector<std::pair<std::string, std::string>> &files)
	{
		Pk3Builder pk3;
		for (const auto &[path, text] : files)
			pk3.File(path, std::string_view(text));
		EXPECT_NE(AddArchive("shaders" + std::to_string(++count_) + ".pk3", pk3.Build()), INT16_MAX);
		const uint16_t number = static_cast<uint16_t>(numwadfiles - 1);
		return yrvo::test::Captured([&] { HWR_LoadCustomShadersFromFile(number, true); });
	}
	// Calls pile up until driver_.Clear(), so a test that reads a second archive clears first.
	std::vector<DriverCall> Loaded() const { return driver_.Calls("LoadCustomShader"); }

	FakeDriver driver_;
	int count_ = 0;
};

TEST_F(ShaderLumps, TypeLinesChooseTheStageOfTheSourcesThatFollow)
{
	// The list lump is SHADERSX, so the name may carry a suffix. Keywords and shader names match
	// in either case, and the spaces around "=" are optional.
	const std::string printed = ReadWad({{"SHADERSX",
											 "# the sprite and the floor\n"
											 "GLSL FRAGMENT\n"
											 "Sprite = glow\n"
											 "glsl vertex\n"
											 "flat=wave\n"},
		{"SH_glow", "fragment text"}, {"SH_wave", "vertex text"}});
	EXPECT_EQ(printed, "");
	const auto loaded = Loaded();
	ASSERT_EQ(loaded.size(), 2u);
	// The first value is the shader's slot, the second its stage: Sprite gives 3 with 1 for
	// fragment, flat gives 1 with 0 for vertex.
	EXPECT_EQ(loaded[0].values, (std::vector<long long>{3, 1}));
	EXPECT_EQ(loaded[0].text, "fragment text");
	EXPECT_EQ(loaded[1].values, (std::vector<long long>{1, 0}));
	EXPECT_EQ(loaded[1].text, "vertex text");
}

TEST_F(ShaderLumps, APk3LooksInItsShadersFolderAndAWadAtItsLumpNames)
{
	ReadPk3({{"SHADERS.txt", "GLSL FRAGMENT\nSky = foo\n"}, {"Shaders/sh_foo.glsl", "pk3 text"}});
	ASSERT_EQ(Loaded().size(), 1u);
	EXPECT_EQ(Loaded()[0].values, (std::vector<long long>{9, 1}));
	EXPECT_EQ(Loaded()[0].text, "pk3 text");

	// Without this the PK3's Sky load would still be recorded and the check for no loads would
	// fail.
	driver_.Clear();
	// The PK3 name form means nothing in a WAD.
	const std::string printed = ReadWad({{"SHADERS", "GLSL FRAGMENT\nSky = foo\n"}});
	EXPECT_TRUE(Loaded().empty());
	EXPECT_THAT(printed, HasSubstr("HWR_LoadCustomShadersFromFile: Missing shader source SH_foo (file "));
}

TEST_F(ShaderLumps, AShaderBeforeAnyTypeAbandonsTheRestOfTheList)
{
	// The later Flat line has a type and an existing source, so only abandoning the list explains
	// that nothing loads.
	const std::string printed = ReadWad(
		{{"SHADERS", "Sprite = glow\nGLSL FRAGMENT\nFlat = glow\n"}, {"SH_glow", "text"}});
	EXPECT_THAT(printed, HasSubstr("HWR_LoadCustomShadersFromFile: Missing shader type (file "));
	EXPECT_THAT(printed, HasSubstr(", line 1)\n"));
	EXPECT_TRUE(Loaded().empty());
}

TEST_F(ShaderLumps, BadLinesAreSkippedAndTheRestIsRead)
{
	struct Case
	{
		const char *list;
		const char *message;
	};
	// The valid Fog line follows the bad one where reading must go on, and precedes it where the
	// text has to end in mid-line.
	const Case cases[] = {
		{"GLSL FRAGMENT\nSprite = nosuch\nFog = glow\n", "Missing shader source SH_nosuch"},
		{"GLSL FRAGMENT\nFog = glow\nSprite", "Missing shader target"},
		{"GLSL FRAGMENT\nFog = glow\nGLSL", "Missing shader type"},
		// A target is a lump name: no folders.
		{"GLSL FRAGMENT\nSprite = ../glow\nFog = glow\n", "Missing shader source SH_../glow"},
	};
	for (const Case &c : cases)
	{
		driver_.Clear();
		const std::string printed = ReadWad({{"SHADERS", c.list}, {"SH_glow", "fog text"}});
		EXPECT_THAT(printed, HasSubstr(c.message)) << c.list;
		const auto loaded = Loaded();
		ASSERT_EQ(loaded.size(), 1u) << c.list;
		// Slot 8 is Fog, so the single load came from the valid line.
		EXPECT_EQ(loaded[0].values[0], 8);
	}
}

TEST_F(ShaderLumps, ACommentEndingItsLineLeavesTheNextLineAlone)
{
	// If skipping a comment swallowed the following line too, the bare "#" would cost the type
	// line and the "//" one the Fog line.
	ReadWad({{"SHADERS", "#\nGLSL FRAGMENT // the fragment stage\nFog = glow\n"}, {"SH_glow", "text"}});
	ASSERT_EQ(Loaded().size(), 1u);
	EXPECT_EQ(Loaded()[0].values, (std::vector<long long>{8, 1}));
}

TEST_F(ShaderLumps, ASourceOverTheSizeLimitIsRefused)
{
	// One byte over the limit, 65537 in all, is enough to be refused; Sky then shows that reading
	// goes on.
	const std::string printed = ReadWad({{"SHADERS", "GLSL FRAGMENT\nFog = big\nSky = small\n"},
		{"SH_big", std::string(kMaxShaderLumpSize + 1, 'x')}, {"SH_small", "ok"}});
	EXPECT_THAT(printed, HasSubstr("Shader source SH_big is too large, over 65536 bytes"));
	// The refused source is reported once, as too large and not also as missing.
	EXPECT_THAT(printed, testing::Not(HasSubstr("Missing shader source")));
	ASSERT_EQ(Loaded().size(), 1u);
	EXPECT_EQ(Loaded()[0].values[0], 9);
}

TEST_F(ShaderLumps, OnlyTheFirstListIsReadAndAnArchiveWithoutOneGivesNothing)
{
	// Both lists name a source that exists, so the slot tells which was read: 8 for Fog, not 9 for
	// Sky.
	ReadWad({{"SHADERS1", "GLSL FRAGMENT\nFog = a\n"}, {"SHADERS2", "GLSL FRAGMENT\nSky = a\n"}, {"SH_a", "a"}});
	ASSERT_EQ(Loaded().size(), 1u);
	EXPECT_EQ(Loaded()[0].values[0], 8);
	driver_.Clear();
	EXPECT_EQ(ReadWad({{"SHADERZ", "GLSL FRAGMENT\nFog = a\n"}, {"SH_a", "a"}}), "");
	EXPECT_TRUE(Loaded().empty());
}

} // namespace unity_hardware_hw_shaders_test
