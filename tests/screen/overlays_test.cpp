// The end-of-frame overlays that read other modules' tables: the closed
// captions with their fades and slide, and the connection figures, read back
// from the 2D batch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include <fmt/format.h>

#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "game/fake_clock.h"
#include "game/g_game.h"
#include "hud/hu_stuff.h"
#include "kart/k_color.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "render/r_draw.h"
#include "resources/dehacked.h"
#include "screen/screen_test_util.h"
#include "support/engine_states.h"

namespace unity_screen_overlays_test
{

using yrvo::fixtures::SolidPatch;
using yrvo::test::ClearTwodee;

namespace
{

constexpr int32_t kMode320x200 = 17;

std::vector<const yrvo::hwr2::Draw2dPatchQuad *> Quads()
{
	std::vector<const yrvo::hwr2::Draw2dPatchQuad *> quads;
	for (const auto &list : yrvo::g_2d.lists)
		for (const auto &cmd : list.cmds)
			if (const auto *q = std::get_if<yrvo::hwr2::Draw2dPatchQuad>(&cmd))
				quads.push_back(q);
	return quads;
}

class Captions : public ScreenTest
{
protected:
	// Console-font glyphs, 6 x 8, for the note and position marks, the
	// brackets and the letters.
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(kMode320x200);
		std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps;
		for (int c : std::string("\x19\x1E[]ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
			lumps.emplace_back(fmt::format("STCFN{:03d}", c), SolidPatch(6, 8));
		AddLumps(lumps);
	}

	// Each drawn line as "y:text@right end/alpha", top line first.
	static std::vector<std::string> Lines()
	{
		const font_t *font = HU_Font(0);
		std::map<float, std::pair<std::string, float>> rows;
		std::map<float, float> right;
		for (const auto *q : Quads())
		{
			for (int i = 0; i < font->size; i++)
				if (q->patch && font->font[i] == q->patch)
					rows[q->ymin].first += static_cast<char>(font->start + i);
			rows[q->ymin].second = q->a;
			right[q->ymin] = std::max(right[q->ymin], q->xmax);
		}
		std::vector<std::string> lines;
		for (const auto &[y, row] : rows)
			lines.push_back(fmt::format("{:g}:{}@{:g}/{:g}", y, row.first, right[y], row.second));
		return lines;
	}
};

TEST_F(Captions, LinesStackUpwardWithTheirMarksAndFadeOutInTheirLastTics)
{
	yrvo::test::Captured([] {
		const std::string sound = "SOUND DSTHOK\nCAPTION = Thok\n";
		DEH_LoadDehackedText(sound.data(), sound.size(), 1, false);
	});
	struct Line
	{
		int32_t line, sfx;
		bool placed;
		uint16_t tics;
	};
	// A caption with t tics left fades by (20 - t) / 2 levels; at 0 it is
	// half of the HUD's opacity.
	const Line lines[] = {{0, 19, true, 70}, {1, 169, false, 19}, {2, 19, false, 15}, {3, 169, true, 1},
		{5, 169, false, 0}};
	for (const Line &l : lines)
		yrvo::test::UseCaption(l.line, l.sfx, l.placed, l.tics, 0);
	SCR_ClosedCaptions();
	EXPECT_EQ(Lines(),
		(std::vector<std::string>{"130:[radio]@300/0.5", "150:\x1E[radio]@300/0.1", "160:[Thok]@300/0.8",
			"170:[radio]@300/1", "180:\x1E[Thok]@300/1"}));
}

TEST_F(Captions, BaseLineFollowsTheGameStateAndTheViews)
{
	yrvo::test::UseCaption(0, 169, false, 70, 0);
	yrvo::test::UseCaption(1, 169, false, 70, 0);
	const auto baseline = [] {
		ClearTwodee();
		SCR_ClosedCaptions();
		const std::vector<std::string> lines = Lines();
		return lines.empty() ? std::string("none") : lines.back().substr(0, lines.back().find(':'));
	};
	EXPECT_EQ(baseline(), "180") << "outside a level";
	yrvo::test::UseDisplayedGamestate(GS_LEVEL, true);
	EXPECT_EQ(baseline(), "180") << "one view";
	yrvo::test::UseSplitScreen(1);
	EXPECT_EQ(baseline(), "172") << "two views";
	yrvo::test::UseDisplayedGamestate(GS_LEVEL, false);
	EXPECT_EQ(baseline(), "none") << "until the wipe into the state ended";
}

TEST_F(Captions, MusicCaptionBlinksAtTheEndAndFreshLinesSlideIntoPlace)
{
	struct Case
	{
		uint16_t tics;
		bool shown;
	};
	// The flashing time is 52 tics: below it the odd tics are skipped.
	const Case cases[] = {{200, true}, {53, true}, {52, true}, {51, false}, {50, true}, {1, false}};
	for (const Case &c : cases)
	{
		yrvo::test::UseCaption(0, sfx_None, false, c.tics, 0);
		ClearTwodee();
		SCR_ClosedCaptions();
		EXPECT_EQ(Lines().size(), c.shown ? 1u : 0u) << c.tics;
	}
	yrvo::test::UseCaption(0, sfx_None, false, 70, 0);
	ClearTwodee();
	SCR_ClosedCaptions();
	EXPECT_EQ(Lines(), (std::vector<std::string>{"180:\x19[none]@300/1"}));

	// A fresh line stands 2 units higher and comes down one unit each new tic.
	yrvo::test::UseCaption(1, 169, false, 70, 2);
	std::vector<std::string> heights;
	for (const bool newtic : {false, true, true, true})
	{
		yrvo::test::UseNewRenderTic(newtic);
		ClearTwodee();
		SCR_ClosedCaptions();
		heights.push_back(Lines().front().substr(0, 3));
	}
	EXPECT_EQ(heights, (std::vector<std::string>{"168", "168", "169", "170"}));
}

class PingFigures : public ScreenTest
{
protected:
	// Bar graphics told apart by their heights, the units by their widths,
	// and the ping digits 5 wide.
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(kMode320x200);
		std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps = {{"PLAYPAL", yrvo::fixtures::TestPalette()},
			{"PINGGFXL", SolidPatch(12, 6)}, {"PINGD", SolidPatch(3, 7)}, {"PINGMS", SolidPatch(9, 7)}};
		for (int i = 1; i <= 5; i++)
			lumps.emplace_back(fmt::format("PINGGFX{}", i), SolidPatch(12, i));
		for (int d = 0; d < 10; d++)
			lumps.emplace_back(fmt::format("PINGN{}", d), SolidPatch(5, 7));
		AddLumps(lumps);
		LoadPalette("PLAYPAL");
	}

	// The batch as "bar N@x,y", "unit@x,y", "digits@x,y" (the leftmost
	// digit's x) with the number's colour, and "box x,y wxh colour".
	static std::string Drawn()
	{
		static const std::map<std::pair<int, int>, std::string> kNames = {{{12, 1}, "bar 1"}, {{12, 2}, "bar 2"},
			{{12, 3}, "bar 3"}, {{12, 4}, "bar 4"}, {{12, 5}, "bar 5"}, {{12, 6}, "bar L"}, {{3, 7}, "d"},
			{{9, 7}, "ms"}};
		static const std::pair<uint16_t, const char *> kColours[] = {{68, "Ridu"}, {54, "Mint"}, {36, "Gold"},
			{21, "Raspberry"}, {91, "Magenta"}, {1, "White"}};
		std::string text, colour;
		int digits = 0;
		float digitx = 0, digity = 0;
		for (const auto *q : Quads())
		{
			if (!q->patch)
			{
				text += fmt::format("box {:g},{:g} {:g}x{:g} {} ", q->xmin, q->ymin, q->xmax - q->xmin,
					q->ymax - q->ymin, PaletteIndex(q->r, q->g, q->b));
				continue;
			}
			for (const auto &[index, name] : kColours)
				if (q->colormap && q->colormap == R_GetTranslationColormap(TC_RAINBOW, index, GTC_CACHE))
					colour = name;
			const auto name = kNames.find({q->patch->width, q->patch->height});
			if (name != kNames.end())
				text += fmt::format("{}@{:g},{:g} ", name->second, q->xmin, q->ymin);
			else
			{
				digits++;
				digitx = q->xmin;
				digity = q->ymin;
			}
		}
		return text + fmt::format("{} digits@{:g},{:g} {}", digits, digitx, digity, colour);
	}

	static int PaletteIndex(float r, float g, float b)
	{
		for (int i = 0; i < 256; i++)
			if (pMasterPalette[i].red / 255.0f == r && pMasterPalette[i].green / 255.0f == g &&
				pMasterPalette[i].blue / 255.0f == b)
				return i;
		return -1;
	}
};

TEST_F(PingFigures, BarsColoursAndPlacesBySideAndUnit)
{
	struct Case
	{
		uint32_t ping, mindelay, loss;
		int8_t side;
		bool milliseconds;
		std::string drawn;
	};
	// At (100, 50): the bar at x + 2; the unit right of the number, which runs
	// leftward 4 units a digit.
	const Case cases[] = {
		{2, 0, 0, 0, false, "bar 1@102,50 d@110,59 1 digits@106,59 Ridu"},
		{11, 2, 0, 0, false, "bar 5@102,50 d@110,59 2 digits@102,59 Magenta"},
		{2, 2, 0, 0, false, "bar L@102,50 d@110,59 1 digits@106,59 Ridu"},
		{1, 6, 0, 0, false, "bar L@102,50 d@110,59 1 digits@106,59 Gold"},
		{4, 0, 0, 1, false, "bar 2@102,50 d@120,51 1 digits@116,51 Mint"},
		{10, 0, 0, 1, false, "bar 4@102,50 d@124,51 2 digits@116,51 Raspberry"},
		{9, 0, 0, -1, false, "bar 4@102,50 d@100,51 1 digits@96,51 Raspberry"},
		// 7 tics are 200 milliseconds.
		{7, 0, 0, 0, true, "bar 3@102,50 ms@100,59 3 digits@88,59 Gold"},
		{7, 0, 0, 1, true, "bar 3@102,50 ms@124,51 3 digits@112,51 Gold"},
		{7, 0, 0, -1, true, "bar 3@102,50 ms@91,51 3 digits@79,51 Gold"},
		// The box behind the bar takes the packet loss's colour.
		{2, 0, 1, 0, false, "box 101,49 14x3 72 bar 1@102,50 d@110,59 1 digits@106,59 Ridu"},
		{2, 0, 4, 0, false, "box 101,49 14x3 54 bar 1@102,50 d@110,59 1 digits@106,59 Ridu"},
		{2, 0, 6, 0, false, "box 101,49 14x3 35 bar 1@102,50 d@110,59 1 digits@106,59 Ridu"},
		{2, 0, 7, 0, false, "box 101,49 14x3 181 bar 1@102,50 d@110,59 1 digits@106,59 Ridu"},
	};
	for (const Case &c : cases)
	{
		CV_StealthSet(&cv_pingmeasurement, c.milliseconds ? "Milliseconds" : "Frames");
		ClearTwodee();
		HU_drawPing(100 * FRACUNIT, 50 * FRACUNIT, c.ping, c.mindelay, c.loss, 0, c.side);
		EXPECT_EQ(Drawn(), c.drawn) << c.ping << " over " << c.mindelay << ", side " << int{c.side};
	}
	CV_StealthSet(&cv_pingmeasurement, cv_pingmeasurement.defaultvalue);
}

TEST_F(PingFigures, PingOverTheServersLimitBlinksWhite)
{
	// The limit starts at 20 tics; white on the first four tics of eight.
	std::vector<std::string> colours;
	for (int tic = 0; tic < 8; tic++)
	{
		ClearTwodee();
		HU_drawPing(0, 0, 21, 0, 0, 0, 0);
		const std::string drawn = Drawn();
		colours.push_back(drawn.substr(drawn.rfind(' ') + 1));
		HU_Ticker();
	}
	EXPECT_EQ(colours,
		(std::vector<std::string>{"White", "White", "White", "White", "Magenta", "Magenta", "Magenta", "Magenta"}));
	ClearTwodee();
	HU_drawPing(0, 0, 20, 0, 0, 0, 0);
	EXPECT_THAT(Drawn(), testing::EndsWith("Magenta")) << "at the limit";
}

TEST_F(PingFigures, LocalFiguresSitAboveTheFrameRateAndHideUnderSplitViews)
{
	// One machine serving itself: no ping, the delay of "mindelay", measured
	// when a tic has passed.
	CV_StealthSet(&cv_mindelay, "4");
	FakeClock::Start(5 * FakeClock::kSecond);
	FakeClock::Advance(1);
	I_UpdateTime();
	NetUpdate();
	FakeClock::Stop();
	CV_StealthSet(&cv_mindelay, cv_mindelay.defaultvalue);
	ClearTwodee();
	SCR_DisplayLocalPing();
	EXPECT_EQ(Drawn(), "bar L@309,181 d@317,190 1 digits@313,190 Mint");

	CV_StealthSet(&cv_ticrate, "Yes");
	ClearTwodee();
	SCR_DisplayLocalPing();
	EXPECT_EQ(Drawn(), "bar L@309,170 d@317,179 1 digits@313,179 Mint");
	CV_StealthSet(&cv_ticrate, cv_ticrate.defaultvalue);

	yrvo::test::UseDisplayedGamestate(GS_LEVEL, true);
	yrvo::test::UseSplitScreen(1);
	ClearTwodee();
	SCR_DisplayLocalPing();
	EXPECT_TRUE(Quads().empty()) << "two views of a level";
}

} // namespace

} // namespace unity_screen_overlays_test
