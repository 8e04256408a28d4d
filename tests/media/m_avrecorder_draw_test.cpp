// The recording statistics over the frame: the frame rate, the duration and
// the size in the thin font at the bottom right of the base screen, the size
// in yellow within a megabyte of the limit, and nothing when
// "movie_showfps" is off or no recorder runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <sstream>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "media/m_avrecorder.h"
#include "screen/screen_test_util.h"

namespace unity_media_m_avrecorder_draw_test
{

using yrvo::test::ClearTwodee;
using yrvo::test::PrintCommands;

namespace
{

constexpr int32_t kMode320x200 = 17;

class RecordingStatistics : public ScreenTest
{
protected:
	static yrvo::fixtures::Bytes Glyph()
	{
		yrvo::fixtures::IndexedPicture picture;
		picture.width = 4;
		picture.height = 6;
		picture.pixels.assign(24, 1);
		return yrvo::fixtures::PatchLump(picture);
	}

	void SetUp() override
	{
		ScreenTest::SetUp();
		// The thin font's digits, point, "s", "M" and "B".
		std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> glyphs;
		for (int c : {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '.', 's', 'M', 'B'})
			glyphs.push_back({fmt::format("TNYFN{:03d}", c), Glyph()});
		AddLumps(glyphs);
		UseMode(kMode320x200);
		M_AVRecorder_AddCommands();
	}
	void TearDown() override
	{
		M_ResetAVRecorder();
		CV_Set(&cv_movie_showfps, cv_movie_showfps.defaultvalue);
		CV_Set(&cv_movie_size, cv_movie_size.defaultvalue);
		ScreenTest::TearDown();
	}

	// The left edge of each drawn glyph, and whether it had a colour map.
	static std::vector<std::pair<int, bool>> Glyphs()
	{
		std::vector<std::pair<int, bool>> out;
		std::istringstream lines(PrintCommands());
		for (std::string line; std::getline(lines, line);)
		{
			const std::size_t rect = line.find("rect ");
			if (rect == std::string::npos)
				continue;
			out.push_back({std::atoi(line.c_str() + rect + 5), line.find("colormap") != std::string::npos});
		}
		return out;
	}

	TempDir dir_;
};

TEST_F(RecordingStatistics, RateDurationAndSizeAtTheBottomRightWithTheSizeYellowNearTheLimit)
{
	ClearTwodee();
	M_AVRecorder_DrawFrameRate();
	EXPECT_TRUE(Glyphs().empty()) << "no recorder";

	CV_Set(&cv_movie_size, "1");
	yrvo::test::Captured([&] { ASSERT_TRUE(M_AVRecorder_Open(dir_.file("stats.webm").c_str())); });
	ClearTwodee();
	M_AVRecorder_DrawFrameRate();
	const std::vector<std::pair<int, bool>> glyphs = Glyphs();
	// "0", then "0.0s" from 230, then "0.0 MB" from 260 in yellow.
	ASSERT_FALSE(glyphs.empty()) << PrintCommands();
	EXPECT_EQ(glyphs.front(), std::make_pair(200, false));
	const auto at = [&](int x) {
		return std::find_if(glyphs.begin(), glyphs.end(), [x](const auto &g) { return g.first == x; });
	};
	ASSERT_NE(at(230), glyphs.end()) << PrintCommands();
	EXPECT_FALSE(at(230)->second);
	ASSERT_NE(at(260), glyphs.end()) << PrintCommands();
	EXPECT_TRUE(at(260)->second) << "within a megabyte of the limit";

	CV_Set(&cv_movie_showfps, "No");
	ClearTwodee();
	M_AVRecorder_DrawFrameRate();
	EXPECT_TRUE(Glyphs().empty()) << "switched off";
}

} // namespace

} // namespace unity_media_m_avrecorder_draw_test
