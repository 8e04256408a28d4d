// What the first-run screen draws, read from the frame's 2D batch: the plain
// "no signal" screen before the sound stage, the scenery after it (unless
// blacked out), the notice while the player reads back, and the command row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "game/m_cond.h"
#include "menus/k_menu_goner.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "screen/screen_test_util.h"

namespace
{

using testing::HasSubstr;
using testing::Not;
using yrvo::test::ClearTwodee;
using yrvo::test::PrintCommands;

constexpr int32_t kMode320x200 = 17;

class FirstRunDrawing : public ScreenTest
{
protected:
	void SetUp() override
	{
		AddLumps({{"PLAYPAL", yrvo::fixtures::TestPalette()}, {"GON_EB", yrvo::fixtures::SolidPatch(10, 12)}});
		UseMode(kMode320x200);
		LoadPalette("PLAYPAL");
		M_NewGameDataStruct();
		ClearTwodee();
	}
	void TearDown() override
	{
		M_ResetMenus();
		ScreenTest::TearDown();
	}
	static std::string Fill(int32_t x, int32_t y, int32_t w, int32_t h)
	{
		return fmt::format("untextured rect {} {} {} {} ", x, y, x + w, y + h);
	}
	// The colour of the first fill of that place, as the batch prints it.
	static std::string FillColour(const std::string &drawn, const std::string &fill)
	{
		const std::size_t at = drawn.find(fill);
		return at == std::string::npos ? std::string() : drawn.substr(at, drawn.find('\n', at) - at);
	}
	// The notice's box: 10 high from y 146, its left and right edges.
	static std::optional<std::pair<int, int>> NoticeBox(const std::string &drawn)
	{
		std::smatch m;
		if (!std::regex_search(drawn, m, std::regex("untextured rect (-?[0-9]+) 146 (-?[0-9]+) 156 ")))
			return std::nullopt;
		return std::make_pair(std::stoi(m[1]), std::stoi(m[2]));
	}
	static std::string Background(uint8_t stage, int32_t blackout = 0)
	{
		gamedata->gonerlevel = stage;
		goner.background.blackout = blackout;
		ClearTwodee();
		M_DrawGonerBack();
		return PrintCommands();
	}
};

TEST_F(FirstRunDrawing, NoSignalUntilTheSoundStageThenTheSceneryUnlessBlackedOut)
{
	const std::string before = Background(2);
	EXPECT_THAT(before, HasSubstr(Fill(0, 0, 320, 200))) << before;
	EXPECT_THAT(before, Not(HasSubstr("patch 10x12"))) << "no scenery before the sound stage";

	// At rest the camera looks at nobody: the first speaker stands at (-60, 20) + (0, 20).
	const std::string after = Background(3);
	EXPECT_THAT(after, HasSubstr(Fill(0, 0, 320, 200)));
	EXPECT_THAT(after, HasSubstr("patch 10x12 rect -60 40 -50 52")) << after;
	EXPECT_NE(FillColour(before, Fill(0, 0, 320, 200)), FillColour(after, Fill(0, 0, 320, 200)))
		<< "the sound stage's screen is not the no-signal colour";

	EXPECT_THAT(Background(3, 5), Not(HasSubstr("patch 10x12"))) << "a blackout shows the plain fill only";
}

TEST_F(FirstRunDrawing, ReadingBackShowsTheNoticeAndTheRowShowsTheCursorsDot)
{
	gamedata->gonerlevel = 4;
	menuactive = true;
	currentMenu = &MAIN_GonerDef;
	MAIN_GonerDef.itemcount = 4;
	itemOn = 3;
	ClearTwodee();
	M_GonerDrawer();
	std::string drawn = PrintCommands();
	// The dots of the seven commands from x 135, 8 apart; the cursor's a 4 x 4 square.
	EXPECT_THAT(drawn, HasSubstr(Fill(134 + 8 * 3, 176, 4, 4))) << drawn;
	EXPECT_THAT(drawn, HasSubstr(Fill(135, 177, 2, 2)));
	EXPECT_THAT(drawn, HasSubstr(Fill(135 + 8 * 6, 177, 2, 2)));
	EXPECT_FALSE(NoticeBox(drawn)) << "no notice while the newest line is in focus";

	goner.scroll = 1;
	ClearTwodee();
	M_GonerDrawer();
	drawn = PrintCommands();
	const std::optional<std::pair<int, int>> box = NoticeBox(drawn);
	ASSERT_TRUE(box) << drawn;
	EXPECT_LE(std::abs(box->first + box->second - 320), 1) << "the notice's box stands centred";
}

} // namespace
