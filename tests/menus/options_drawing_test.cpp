// What the options screens draw, read from the frame's 2D batch: the volume
// bars with their blocks, the muted colour and the default tick.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "console/command.h"
#include "console/cvar_table.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "screen/screen_test_util.h"

namespace unity_menus_options_drawing_test
{

using testing::HasSubstr;
using testing::Not;
using yrvo::test::ClearTwodee;
using yrvo::test::PrintCommands;

constexpr int32_t kMode320x200 = 17;

class OptionsDrawing : public ScreenTest
{
protected:
	void SetUp() override
	{
		AddLumps({{"PLAYPAL", yrvo::fixtures::TestPalette()}, {"MENUHINT", yrvo::fixtures::SolidPatch(9, 3)}});
		UseMode(kMode320x200);
		LoadPalette("PLAYPAL");
		ClearTwodee();
	}
	void TearDown() override
	{
		CV_SetValue(&cv_gamedigimusic, 1);
		CV_SetValue(&cv_gamesounds, 1);
		M_ResetMenus();
		ScreenTest::TearDown();
	}
	static std::string Fill(int32_t x, int32_t y, int32_t w, int32_t h)
	{
		return fmt::format("untextured rect {} {} {} {} ", x, y, x + w, y + h);
	}
};

TEST_F(OptionsDrawing, AVolumeBarShowsWholeTensThenTheRestAndGreysWhenMuted)
{
	currentMenu = &OPTIONS_SoundDef;
	itemOn = 0;
	CV_SetValue(&cv_digmusicvolume, 25);
	std::string blockColour[2];
	for (bool muted : {false, true})
	{
		CV_SetValue(&cv_gamedigimusic, !muted);
		ClearTwodee();
		M_DrawSoundOptions();
		const std::string drawn = PrintCommands();
		// The music bar is the third row: x 209 - 48, y 80 + 18.
		const int32_t x = 161, y = 98;
		EXPECT_THAT(drawn, HasSubstr(Fill(x, y + 1, 111, 7))) << drawn;
		EXPECT_THAT(drawn, HasSubstr(Fill(x + 1, y + 2, 10, 4)));
		EXPECT_THAT(drawn, HasSubstr(Fill(x + 12, y + 2, 10, 4)));
		EXPECT_THAT(drawn, HasSubstr(Fill(x + 23, y + 2, 5, 4)));
		EXPECT_THAT(drawn, Not(HasSubstr(Fill(x + 34, y + 2, 10, 4))));
		const int32_t d = std::atoi(cv_digmusicvolume.defaultvalue);
		EXPECT_THAT(drawn, HasSubstr(Fill(x + d + d / 10 + 1, y + 1, 1, 7))) << "the default's tick";
		const std::size_t at = drawn.find(Fill(x + 1, y + 2, 10, 4));
		if (at != std::string::npos)
			blockColour[muted] = drawn.substr(at, drawn.find('\n', at) - at);
	}
	EXPECT_NE(blockColour[0], blockColour[1]) << "a muted bar keeps its colour";
}

TEST_F(OptionsDrawing, TheItemGridDrawsTheCursorsCellLargeAndADisabledItemDark)
{
	AddLumps({{"K_ISBG", yrvo::fixtures::SolidPatch(26, 26)}, {"K_ISBGD", yrvo::fixtures::SolidPatch(25, 25)},
		{"K_ITBG", yrvo::fixtures::SolidPatch(50, 50)}, {"K_ITBGD", yrvo::fixtures::SolidPatch(49, 49)}});
	currentMenu = &OPTIONS_GameplayItemsDef;
	itemOn = 5;                       // column 1, row 1
	CV_SetValue(&cv_items[1 - 1], 0); // the cell below the cursor's column top: "Sneaker", at column 1, row 0
	ClearTwodee();
	M_DrawItemToggles();
	const std::string drawn = PrintCommands();
	// The window of columns starts at column 0 at x 14: column 1 at 49; rows 35 apart from y 40.
	EXPECT_THAT(drawn, HasSubstr("patch 50x50 rect 48 73 98 123")) << drawn;
	EXPECT_THAT(drawn, HasSubstr("patch 25x25 rect 49 40 74 65")) << "the switched-off sneaker";
	EXPECT_THAT(drawn, HasSubstr("patch 26x26 rect 14 40 40 66")) << "the switched-on ring";
	CV_SetValue(&cv_items[1 - 1], 1);
}

} // namespace unity_menus_options_drawing_test
