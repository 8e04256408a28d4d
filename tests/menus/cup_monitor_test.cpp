// A cup's monitor read from the frame's 2D batch, drawn from fixture
// pictures: the picture and tint for each trophy, the cup's icon in its frame
// at the icon's own drop, the locked animation in their place, and nothing
// where an archive lacks a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/g_game.h"
#include "hud/hud_batch.h"
#include "info/info_cups.h"
#include "kart/k_color.h"
#include "menus/k_menu_screens.h"
#include "render/r_draw.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"

namespace unity_menus_cup_monitor_test
{
namespace
{

class CupMonitor : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(17); // 320 x 200
		const std::vector<std::string> pictures = {"CUPMON1A", "CUPMON1B", "CUPMON2A", "CUPMON3A", "CUPMONXA",
			"CUPMON0A", "CUPBOX", "CUPICON", "ICONST02"};
		std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps = {
			{"MISSING", yrvo::fixtures::SolidPatch(1, 1)}};
		for (const std::string &name : pictures)
			lumps.push_back({name, yrvo::fixtures::SolidPatch(16, 16)});
		AddLumps(lumps);
		W_LoadMissingPatch();
		for (const std::string &name : pictures)
			names[W_CachePatchName(name.c_str(), ZT_CACHE)] = name;
		names[W_CachePatchName("MISSING", ZT_CACHE)] = "MISSING";
		std::strcpy(cup.icon, "CUPICON");
		cup.monitor = 1;
	}

	// "NAME@x,y" of each picture drawn, and the colormap of the monitor's.
	std::vector<std::string> Drawn(int32_t locked, bool showtrophy, uint8_t trophy, const uint8_t **tint = nullptr)
	{
		const std::vector<std::string> drawn = yrvo::test::DrawnPictures(names,
			[&] { M_DrawCup(&cup, 100 * FRACUNIT, 50 * FRACUNIT, locked, showtrophy, trophy); });
		if (tint)
			for (const auto *q : yrvo::test::BatchQuads())
				if (names.count(q->patch) && names.at(q->patch).rfind("CUPMON", 0) == 0)
					*tint = q->colormap;
		return drawn;
	}

	cupheader_t cup{};
	std::map<const patch_t *, std::string> names;
};

TEST_F(CupMonitor, EachTrophyTakesItsPictureAndTint)
{
	const auto rainbow = [](uint16_t colour) { return R_GetTranslationColormap(TC_RAINBOW, colour, GTC_CACHE); };
	struct
	{
		bool showtrophy;
		uint8_t trophy;
		const char *monitor;
		const uint8_t *tint;
	} cases[] = {
		{false, 1, "CUPMON1A", nullptr}, // a trophy not asked for
		{true, 0, "CUPMON1A", nullptr},
		{true, 1, "CUPMON1B", rainbow(36)}, // gold
		{true, 2, "CUPMON1B", rainbow(2)},  // silver
		{true, 3, "CUPMON1B", rainbow(38)}, // bronze
		{true, 4, "CUPMON1A", rainbow(12)}, // beige
		{true, 255, "CUPMON1A", rainbow(12)},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.showtrophy << " " << int(c.trophy));
		const uint8_t *tint = reinterpret_cast<const uint8_t *>(1);
		const std::vector<std::string> drawn = Drawn(0, c.showtrophy, c.trophy, &tint);
		EXPECT_EQ(drawn,
			(std::vector<std::string>{std::string(c.monitor) + "@100,50", "CUPICON@108,57", "CUPBOX@108,57"}));
		EXPECT_EQ(tint, c.tint);
	}
}

TEST_F(CupMonitor, TheIconDropsByItsMonitorAndTheLockReplacesIt)
{
	const struct
	{
		uint8_t monitor;
		const char *expected;
	} drops[] = {{2, "CUPMON2A@100,50 CUPICON@108,55"}, {3, "CUPMON3A@100,50 CUPICON@108,56"},
		{33, "CUPMONXA@100,50 CUPICON@108,61"}};
	for (const auto &d : drops)
	{
		cup.monitor = d.monitor;
		const std::vector<std::string> drawn = Drawn(0, false, 0);
		ASSERT_GE(drawn.size(), 2u);
		EXPECT_EQ(drawn[0] + " " + drawn[1], d.expected);
	}
	cup.monitor = 1;
	EXPECT_EQ(Drawn(2, false, 0), (std::vector<std::string>{"CUPMON1A@100,50", "ICONST02@108,57"}));
	EXPECT_EQ(Drawn(3, false, 0), (std::vector<std::string>{"CUPMON1A@100,50"})) << "a frame the archive lacks";
	std::strcpy(cup.icon, "NOICON");
	EXPECT_EQ(Drawn(0, false, 0), (std::vector<std::string>{"CUPMON1A@100,50", "CUPBOX@108,57"}));
	cup.monitor = 20; // "CUPMONKA" is missing too: nothing in the monitor's place, never the "missing" picture
	EXPECT_EQ(Drawn(0, false, 0), (std::vector<std::string>{"CUPBOX@108,57"}));
}

} // namespace
} // namespace unity_menus_cup_monitor_test
