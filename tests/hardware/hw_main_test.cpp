// The renderer's front door as the driver table sees it: start-up, the
// switch, view sizes, the setting handlers, the driver's name lookup and the
// pure rules of the driver (extensions, screen texture sizes, letterboxing).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/command.h"
#include "console/cvar_table.h"
#include "hardware/fake_driver.h"
#include "hardware/hw_main.h"
#include "hardware/r_opengl.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "support/test_world.h"

namespace unity_hardware_hw_main_test
{

using testing::HasSubstr;
using yrvo::test::FakeDriver;

class LegacyRenderer : public TestWorld
{
protected:
	// The tests write the screen size straight into the global vid. It is saved after the base
	// set-up and put back before the base tear-down.
	void SetUp() override
	{
		TestWorld::SetUp();
		saved_width_ = vid.width;
		saved_height_ = vid.height;
	}
	void TearDown() override
	{
		vid.width = saved_width_;
		vid.height = saved_height_;
		// The split-screen count is a global too and goes back to a single view, whatever the last
		// row left in it.
		r_splitscreen = 0;
		TestWorld::TearDown();
	}
	int32_t saved_width_ = 0, saved_height_ = 0;
};

TEST_F(LegacyRenderer, ViewSizeHalvesHeightForTwoViewsAndBothForThreeOrFour)
{
	struct Row
	{
		uint8_t extra_views;
		float width, height;
	};
	// A second view halves the height alone; with two or three extra views the width is halved as
	// well, so three views are as large as four.
	const Row rows[] = {{0, 640, 400}, {1, 640, 200}, {2, 320, 200}, {3, 320, 200}};
	FakeDriver driver;
	vid.width = 640;
	vid.height = 400;
	for (const Row &row : rows)
	{
		r_splitscreen = row.extra_views;
		// Dropping the earlier calls lets each row count its own single flush of the screen
		// textures.
		driver.Clear();
		HWR_SetViewSize();
		EXPECT_EQ(gl_viewwidth, row.width) << int(row.extra_views);
		EXPECT_EQ(gl_viewheight, row.height) << int(row.extra_views);
		// The centre is half of one view, not of the screen: 160 by 100 with four views on 640 by
		// 400.
		EXPECT_EQ(gl_basewindowcenterx, row.width / 2);
		EXPECT_EQ(gl_basewindowcentery, row.height / 2);
		EXPECT_EQ(gl_baseviewwindowx, 0);
		EXPECT_EQ(driver.Calls("FlushScreenTextures").size(), 1u);
	}
}

TEST_F(LegacyRenderer, StartupDoesItsOneTimeWorkOnceAndNotesFailedShaders)
{
	FakeDriver driver;
	// A failed compile must not stop the start-up: it shows as gl_shadersavailable 0, while the
	// session commands are still added.
	driver.SetCompileResult(false);
	std::string printed = yrvo::test::Captured([] { HWR_Startup(); });
	EXPECT_THAT(printed, HasSubstr("HWR_Startup()...\n"));
	EXPECT_EQ(driver.Calls("CompileShaders").size(), 1u);
	EXPECT_EQ(gl_shadersavailable, 0);
	EXPECT_EQ(gl_sessioncommandsadded, 1);

	// The second start prints no banner and does not compile again, even though the first compile
	// failed.
	driver.Clear();
	printed = yrvo::test::Captured([] { HWR_Startup(); });
	EXPECT_THAT(printed, testing::Not(HasSubstr("HWR_Startup()")));
	EXPECT_TRUE(driver.Calls("CompileShaders").empty());
}

TEST_F(LegacyRenderer, SwitchHandsTheFilterAnisotropyAndShaderSettingsToTheDriver)
{
	FakeDriver driver;
	CV_StealthSet(&cv_glfiltermode, "Trilinear");
	CV_StealthSet(&cv_glshaders, "On");
	CV_StealthSet(&cv_glallowshaders, "Off");
	HWR_Switch();
	const auto states = driver.Calls("SetSpecialState");
	// The assertion ends the test before the indexing below can run past a shorter list. The order
	// is checked as well: filter, anisotropy, then shaders.
	ASSERT_EQ(states.size(), 3u);
	EXPECT_EQ(states[0].values, (std::vector<long long>{HWSTATE_TEXTUREFILTER, 2}));
	EXPECT_EQ(states[1].values, (std::vector<long long>{HWSTATE_ANISOTROPY, cv_glanisotropicmode.value}));
	// Custom programs stay out while the server does not allow them.
	EXPECT_EQ(states[2].values, (std::vector<long long>{HWSTATE_SHADERS, SHADERS_BUILTINONLY}));
	// Settings outlive the test, so those changed to values of its own return to their defaults.
	CV_StealthSet(&cv_glfiltermode, cv_glfiltermode.defaultvalue);
	CV_StealthSet(&cv_glallowshaders, cv_glallowshaders.defaultvalue);
}

TEST_F(LegacyRenderer, FilterSettingReachesTheDriverOnlyInOpenGLMode)
{
	FakeDriver driver;
	CV_Set(&cv_glfiltermode, "Bilinear");
	EXPECT_TRUE(driver.Calls("SetSpecialState").empty()) << "software mode";

	// For the handlers to reach the driver, the test sets both the render mode and the state of
	// the OpenGL library.
	rendermode = render_opengl;
	vid.glavailable = VID_GL_LIBRARY_LOADED;
	CV_Set(&cv_glfiltermode, "Nearest_Mipmap");
	CV_Set(&cv_glanisotropicmode, "4");
	const auto states = driver.Calls("SetSpecialState");
	// The size of two shows that one change sends one state. Nearest_Mipmap arrives as the number
	// 5, the anisotropy 4 as it was typed.
	ASSERT_EQ(states.size(), 2u);
	EXPECT_EQ(states[0].values, (std::vector<long long>{HWSTATE_TEXTUREFILTER, 5}));
	EXPECT_EQ(states[1].values, (std::vector<long long>{HWSTATE_ANISOTROPY, 4}));
	rendermode = render_soft;
	vid.glavailable = VID_GL_LIBRARY_NOTLOADED;
	CV_StealthSet(&cv_glfiltermode, cv_glfiltermode.defaultvalue);
	CV_StealthSet(&cv_glanisotropicmode, cv_glanisotropicmode.defaultvalue);
}

TEST(LegacyDriverTable, HwSymGivesTheDriversOperationsAndReportsOtherNames)
{
	// hwSym returns one generic function type, so the driver's own functions are cast to it before
	// their addresses are compared.
	EXPECT_EQ(hwSym("Init", nullptr), reinterpret_cast<hwfunc_t>(&ogl::Init));
	EXPECT_EQ(hwSym("SetPalette", nullptr), reinterpret_cast<hwfunc_t>(&ogl::SetPalette));
	// A slot may have no name and is then skipped; each slot with a name must resolve to a
	// function.
	for (int slot = 0; slot < HW_NUMSLOTS; slot++)
	{
		if (hwdriver_slotnames[slot])
		{
			EXPECT_NE(hwSym(hwdriver_slotnames[slot], nullptr), nullptr) << hwdriver_slotnames[slot];
		}
	}
	// A start value other than null proves that the null checked below came from hwSym.
	hwfunc_t missing = reinterpret_cast<hwfunc_t>(1);
	const std::string printed = yrvo::test::Captured([&] { missing = hwSym("NoSuchOperation", nullptr); });
	EXPECT_EQ(missing, nullptr);
	EXPECT_THAT(printed, HasSubstr("hwSym for NoSuchOperation: "));
	const std::string opened = yrvo::test::Captured([] { EXPECT_EQ(hwOpen("nosuchlib.so"), nullptr); });
	EXPECT_THAT(opened, HasSubstr("hwOpen of nosuchlib.so: "));
}

// Number 4 lies between named programs and -1 outside the range; both give "Unknown" instead of a
// null pointer.
TEST(LegacyDriverTable, ShaderNamesFollowTheLumpNamesOfEachProgram)
{
	EXPECT_STREQ(HWR_GetShaderName(0), "Default");
	EXPECT_STREQ(HWR_GetShaderName(3), "Sprite");
	EXPECT_STREQ(HWR_GetShaderName(9), "Sky");
	EXPECT_STREQ(HWR_GetShaderName(4), "Unknown");
	EXPECT_STREQ(HWR_GetShaderName(-1), "Unknown");
}

TEST(LegacyDriverRules, ExtensionsMatchOnlyWholeWords)
{
	// The longer name stands before the one that is its beginning, so a search that gave up at the
	// first partial match would miss the real entry.
	const char *list = "GL_ARB_foo GL_EXT_texture_filter_anisotropic_x GL_EXT_texture_filter_anisotropic";
	EXPECT_TRUE(ogl::isExtAvailable("GL_ARB_foo", list));
	EXPECT_TRUE(ogl::isExtAvailable("GL_EXT_texture_filter_anisotropic", list));
	// A name cut short at its end, one cut at its start, an empty name, a name with a space in it
	// and a null list are each refused.
	EXPECT_FALSE(ogl::isExtAvailable("GL_ARB_fo", list));
	EXPECT_FALSE(ogl::isExtAvailable("ARB_foo", list));
	EXPECT_FALSE(ogl::isExtAvailable("", list));
	EXPECT_FALSE(ogl::isExtAvailable("GL_ARB_foo GL", list));
	EXPECT_FALSE(ogl::isExtAvailable("GL_ARB_foo", nullptr));
}

TEST(LegacyDriverRules, ScreenTexturesAreThePowerOfTwoThatHoldsTheWidth)
{
	// The size is the smallest power of two not below the width: 1024 stays as it is, and a single
	// pixel more doubles it to 2048.
	EXPECT_EQ(ogl::ScreenTextureSize(512), 512);
	EXPECT_EQ(ogl::ScreenTextureSize(640), 1024);
	EXPECT_EQ(ogl::ScreenTextureSize(1024), 1024);
	EXPECT_EQ(ogl::ScreenTextureSize(1025), 2048);
}

TEST(LegacyDriverRules, TheFinalImageIsLetterboxedWithoutStretching)
{
	struct Row
	{
		int frame_w, frame_h, window_w, window_h;
		float x, y;
	};
	// The extents are the parts of the window that the image fills. 1280x720 in 1280x1024 fills
	// the width and 720 / 1024 = 0.703125 of the height; in 2560x720 it fills 1280 / 2560 = 0.5 of
	// the width.
	const Row rows[] = {{1280, 720, 1280, 1024, 1.0f, 0.703125f}, {1280, 720, 2560, 720, 0.5f, 1.0f},
		{320, 200, 640, 400, 1.0f, 1.0f}};
	for (const Row &row : rows)
	{
		float x = 0, y = 0;
		ogl::LetterboxExtents(row.frame_w, row.frame_h, row.window_w, row.window_h, x, y);
		EXPECT_FLOAT_EQ(x, row.x) << row.window_w << "x" << row.window_h;
		EXPECT_FLOAT_EQ(y, row.y) << row.window_w << "x" << row.window_h;
	}
}

TEST(LegacyDriverRules, ShaderInfoStoresFixedPointLightAsFloats)
{
	// Light positions are 16.16 fixed point, so 65536 is read back as 1.0 and -32768 as -0.5.
	// Contrast and scale are stored as plain numbers.
	ogl::SetShaderInfo(SHADERINFO_LIGHT_X, 65536);
	ogl::SetShaderInfo(SHADERINFO_LIGHT_Z, -32768);
	ogl::SetShaderInfo(SHADERINFO_LIGHT_CONTRAST, 7);
	// This default must be read before the next line replaces it.
	EXPECT_FLOAT_EQ(ogl::Shader_InfoValue(SHADERINFO_LIGHT_SCALE), 5120.0f) << "a view as wide as the screen";
	ogl::SetShaderInfo(SHADERINFO_LIGHT_SCALE, 2560);
	EXPECT_FLOAT_EQ(ogl::Shader_InfoValue(SHADERINFO_LIGHT_SCALE), 2560.0f);
	EXPECT_FLOAT_EQ(ogl::Shader_InfoValue(SHADERINFO_LIGHT_X), 1.0f);
	EXPECT_FLOAT_EQ(ogl::Shader_InfoValue(SHADERINFO_LIGHT_Z), -0.5f);
	EXPECT_FLOAT_EQ(ogl::Shader_InfoValue(SHADERINFO_LIGHT_CONTRAST), 7.0f);
	// The values are kept by the driver, not by the test, and have to be cleared for whatever runs
	// next.
	ogl::Shader_Reset();
}

} // namespace unity_hardware_hw_main_test
