// What the add-ons browser and the join-requests screen draw, read from the
// frame's 2D batch: the listing's scroll thumb by the number of entries, and
// the queue of waiting requests stacked above the one being answered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "menus/k_menu.h"
#include "menus/k_menu_addons.h"
#include "menus/k_menu_online_requests.h"
#include "menus/m_menu.h"
#include "net/discord.h"
#include "resources/filesrch.h"
#include "screen/screen_test_util.h"

namespace unity_menus_online_drawing_test
{
namespace
{
using testing::HasSubstr;
using testing::Not;
using yrvo::test::ClearTwodee;
using yrvo::test::PrintCommands;

constexpr int32_t kMode320x200 = 17;

class OnlineDrawing : public ScreenTest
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
		dirmenu = nullptr;
		sizedirmenu = 0;
		for (char *entry : entries_)
			std::free(entry);
		while (discordRequestList)
			DRPC_RemoveRequest(discordRequestList);
		M_ResetMenus();
		ScreenTest::TearDown();
	}
	static std::string Fill(int32_t x, int32_t y, int32_t w, int32_t h)
	{
		return fmt::format("untextured rect {} {} {} {} ", x, y, x + w, y + h);
	}
	// A listing of count add-on files, shown as the browser's own.
	void Listing(std::size_t count)
	{
		for (char *entry : entries_)
			std::free(entry);
		entries_.clear();
		for (std::size_t i = 0; i < count; i++)
		{
			const std::string name = fmt::format("addon{}.wad", i);
			char *entry = static_cast<char *>(std::malloc(DIR_STRING + name.size() + 1));
			entry[DIR_TYPE] = EXT_WAD;
			entry[DIR_LEN] = static_cast<char>(name.size() + 1);
			std::memcpy(entry + DIR_STRING, name.c_str(), name.size() + 1);
			entries_.push_back(entry);
		}
		dirmenu = entries_.data();
		sizedirmenu = count;
		menudepthleft = MENUDEPTH - 1;
		dir_on[menudepthleft] = 0;
	}
	std::vector<char *> entries_;
};

TEST_F(OnlineDrawing, TheAddonsThumbFillsTheBoxUntilTheListOutgrowsIt)
{
	currentMenu = &MISC_AddonsDef;
	itemOn = 1;
	const int32_t mx = MISC_AddonsDef.x, my = MISC_AddonsDef.y;
	const struct
	{
		std::size_t count;
		int32_t height;
	} cases[] = {{9, 145}, {10, 130}, {40, 32}};
	for (const auto &c : cases)
	{
		Listing(c.count);
		ClearTwodee();
		M_DrawAddons();
		const std::string drawn = PrintCommands();
		EXPECT_THAT(drawn, HasSubstr(Fill(mx + 240, my + 13, 1, c.height))) << c.count << " entries\n" << drawn;
	}
	// With the last entry highlighted the thumb sits at the bottom of the box.
	dir_on[menudepthleft] = 39;
	ClearTwodee();
	M_DrawAddons();
	EXPECT_THAT(PrintCommands(), HasSubstr(Fill(mx + 240, my + 13 + 145 - 32, 1, 32)));
}

TEST_F(OnlineDrawing, WaitingRequestsStackAboveTheAnsweredOne)
{
	for (const char *name : {"Ashgrove", "Birchwood", "Cedarline", "Dunmere"})
	{
		drpcjoinrequest_t *last = discordRequestList;
		while (last && last->next)
			last = last->next;
		auto *request = new drpcjoinrequest_t{name, name, nullptr, last};
		(last ? last->next : discordRequestList) = request;
	}
	currentMenu = &MISC_DiscordRequestsDef;
	M_DrawDiscordRequests();
	const std::string drawn = PrintCommands();
	// The big stickers' plates (11 high): the shown request at 131, the three waiting at 114, 102 and 90.
	for (int32_t y : {131, 114, 102, 90})
		EXPECT_THAT(drawn, testing::ContainsRegex(fmt::format("untextured rect 100 {} [0-9]+ {} ", y, y + 11)))
			<< y << "\n"
			<< drawn;
	EXPECT_THAT(drawn, Not(HasSubstr("untextured rect 100 78 "))) << "no fifth one";
}

} // namespace
} // namespace unity_menus_online_drawing_test
