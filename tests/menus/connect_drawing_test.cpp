// What a joining player sees while the client connects, read from the frame's
// 2D batch: the walking bar while the server is sought, the file count while
// add-ons are checked, and the two download bars filled to their shares.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/i_time.h"
#include "menus/k_menu_connect.h"
#include "net/d_clisrv.h"
#include "net/d_netfil.h"
#include "screen/screen_test_util.h"

namespace unity_menus_connect_drawing_test
{
namespace
{
using testing::HasSubstr;
using yrvo::test::ClearTwodee;
using yrvo::test::PrintCommands;

constexpr int32_t kMode320x200 = 17;

struct cell_t
{
	int32_t x;
	std::string colour;
};

// The filled cells of the bar row whose top is y, left to right.
std::vector<cell_t> BarCells(const std::string &drawn, int32_t y)
{
	std::vector<cell_t> cells;
	const std::regex rect(fmt::format(R"(untextured rect (\d+) {} \d+ {} rgba ([^a-z]+))", y, y + 8));
	for (auto it = std::sregex_iterator(drawn.begin(), drawn.end(), rect); it != std::sregex_iterator(); ++it)
		cells.push_back({std::stoi((*it)[1]), (*it)[2]});
	return cells;
}

class ConnectionScreen : public ScreenTest
{
protected:
	void SetUp() override
	{
		// The menu background's scrolling bands, which it measures.
		AddLumps({{"PLAYPAL", yrvo::fixtures::TestPalette()}, {"MENUBGT1", yrvo::fixtures::SolidPatch(16, 16)},
			{"MENUBGT2", yrvo::fixtures::SolidPatch(16, 16)}});
		UseMode(kMode320x200);
		LoadPalette("PLAYPAL");
		saved_ = g_time.time;
		g_time.time = 1000;
	}
	void TearDown() override
	{
		g_time.time = saved_;
		ScreenTest::TearDown();
	}
	static std::string Drawn()
	{
		ClearTwodee();
		CL_DrawConnectionStatus();
		return PrintCommands();
	}
	static void NeedFiles(std::initializer_list<filestatus_t> statuses)
	{
		fileneedednum = 0;
		for (filestatus_t status : statuses)
			fileneeded[fileneedednum++].status = status;
	}

private:
	uint32_t saved_ = 0;
};

TEST_F(ConnectionScreen, WhileSeekingTheServerTheBarsCellsWalkEveryFourTics)
{
	cl_mode = CL_SEARCHING;
	const std::vector<cell_t> before = BarCells(Drawn(), 148);
	ASSERT_EQ(before.size(), 16u) << Drawn();
	for (int32_t k = 0; k < 16; k++)
		EXPECT_EQ(before[k].x, 32 + 16 * k);
	g_time.time += 4;
	const std::vector<cell_t> after = BarCells(Drawn(), 148);
	ASSERT_EQ(after.size(), 16u);
	for (int32_t k = 0; k + 1 < 16; k++)
		EXPECT_EQ(after[k].colour, before[k + 1].colour) << "cell " << k;
	EXPECT_NE(after[0].colour, before[0].colour);
}

TEST_F(ConnectionScreen, FileChecksAndDownloadsFillTheirBarsToTheirShare)
{
	// Three of four add-ons checked: three quarters of the 256-wide bar.
	cl_mode = CL_CHECKFILES;
	NeedFiles({FS_FOUND, FS_NOTFOUND, FS_FOUND, FS_UNCHECKED});
	EXPECT_THAT(Drawn(), HasSubstr("untextured rect 32 148 224 156 ")) << Drawn();

	// A file a quarter through, the whole download half through.
	cl_mode = CL_DOWNLOADFILES;
	NeedFiles({FS_FOUND, FS_DOWNLOADING});
	std::snprintf(fileneeded[1].filename, sizeof fileneeded[1].filename, "%s", "bigtrack.pk3");
	fileneeded[1].currentsize = 1024;
	fileneeded[1].totalsize = 4096;
	downloadcompletedsize = 3000;
	totalfilesrequestedsize = 6000;
	const std::string drawn = Drawn();
	EXPECT_THAT(drawn, HasSubstr("untextured rect 32 136 96 144 ")) << drawn;
	EXPECT_THAT(drawn, HasSubstr("untextured rect 32 174 160 182 ")) << drawn;

	// A download whose size is not known yet walks instead.
	fileneeded[1].totalsize = UNKNOWNFILESIZE;
	EXPECT_EQ(BarCells(Drawn(), 148).size(), 16u);
}

} // namespace
} // namespace unity_menus_connect_drawing_test
