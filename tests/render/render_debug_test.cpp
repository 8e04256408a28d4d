// Render debugging aids: the highlight command as typed, the light
// adjustment, the blinking line colours and the frame's texture list.
#include <gtest/gtest.h>

#include <string>

#include "../game/fake_clock.h"
#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "render/r_debug.h"
#include "render/r_fps.h"
#include "support/test_world.h"
#include "world/p_mapheader.h"
#include "world/r_defs.h"

namespace
{

class RenderDebug : public TestWorld
{
protected:
	void TearDown() override
	{
		CV_Set(&cv_debugrender_contrast, "0.0");
		CV_StealthSet(&cv_cheats, "Off");
		FakeClock::Stop();
		TestWorld::TearDown();
	}
	// Runs a console line; what it printed.
	static std::string Type(const std::string &line)
	{
		return yrvo::test::Captured([&] { COM_ImmedExecute(line.c_str()); });
	}
};

TEST_F(RenderDebug, HighlightCommandAsTyped)
{
	EXPECT_NE(Type("debugrender_highlight planes").find("Cheats must be enabled."), std::string::npos);
	EXPECT_EQ(debugrender_highlight, 0u);
	CV_StealthSet(&cv_cheats, "On");

	struct Case
	{
		const char *line;
		uint32_t set;
		int warnings; // " makes no sense"
	};
	const Case cases[] = {
		{"debugrender_highlight planes sprites", DEBUGRENDER_PLANES | DEBUGRENDER_SPRITES, 0},
		{"debugrender_highlight s", DEBUGRENDER_SPRITES | DEBUGRENDER_SKY, 0},
		{"debugrender_highlight WALLS walls", DEBUGRENDER_WALLS, 1},
		{"debugrender_highlight fof,mid.nonsense",
			DEBUGRENDER_FOFPLANES | DEBUGRENDER_FOFSIDES | DEBUGRENDER_MIDTEXTURES, 1},
		{"debugrender_highlight planesx", 0, 1}, {"debugrender_highlight no", 0, 0},
		{"debugrender_highlight none sky", DEBUGRENDER_SKY, 1}, // with two words "none" is a word like any other
	};
	for (const Case &c : cases)
	{
		Type("debugrender_highlight planes");
		const std::string out = Type(c.line);
		EXPECT_EQ(debugrender_highlight, c.set) << c.line;
		int warnings = 0;
		for (std::size_t at = out.find(" makes no sense"); at != std::string::npos;
			 at = out.find(" makes no sense", at + 1))
			warnings++;
		EXPECT_EQ(warnings, c.warnings) << c.line << "\n" << out;
	}
	EXPECT_NE(Type("debugrender_highlight walls walls").find("\"walls\" makes no sense"), std::string::npos);
}

TEST_F(RenderDebug, HighlightListing)
{
	CV_StealthSet(&cv_cheats, "On");
	const std::string set = Type("debugrender_highlight sky planes");
	EXPECT_EQ(set,
		"\x83 ON\x80 \x87planes\x80 - Sector floor/ceiling\n"
		"\x83 ON\x80 \x87sky\x80 - Sky texture\n");
	const std::string all = Type("debugrender_highlight");
	EXPECT_EQ(debugrender_highlight, DEBUGRENDER_PLANES | DEBUGRENDER_SKY) << "no arguments only lists";
	EXPECT_NE(all.find("\x85OFF\x80 \x87walls\x80 - Sector upper/lower texture, one-sided midtexture\n"),
		std::string::npos);
	EXPECT_NE(all.find("\x83 ON\x80 \x87sky"), std::string::npos);
	EXPECT_NE(all.find("\x87    debugrender_highlight none\n"), std::string::npos);
}

TEST_F(RenderDebug, HighlightColoursByCategory)
{
	R_CheckDebugHighlight(DEBUGRENDER_PLANES);
	const uint8_t untouched = r8_flatcolor;
	CV_StealthSet(&cv_cheats, "On");
	Type("debugrender_highlight planes sky");
	const struct
	{
		uint32_t category;
		uint8_t colour;
	} cases[] = {{DEBUGRENDER_PLANES, 150}, {DEBUGRENDER_SKY, 15}, {DEBUGRENDER_WALLS, 31}, {DEBUGRENDER_SPRITES, 31}};
	for (const auto &c : cases)
	{
		R_CheckDebugHighlight(c.category);
		EXPECT_EQ(r8_flatcolor, c.colour) << c.category;
	}
	EXPECT_EQ(untouched, 0) << "nothing changes while nothing is highlighted";
}

TEST_F(RenderDebug, AdjustLightLevel)
{
	struct Case
	{
		const char *contrast;
		bool highlight;
		int32_t light, expected;
	};
	const Case cases[] = {
		{"0.0", false, 0, 0},
		{"0.0", false, 31, 31},
		{"0.0", true, 0, 15},
		{"0.0", true, 31, 15},
		{"0.5", true, 10, 7},    // 15.5 - 7.75
		{"-1.0", true, 10, 31},  // 15.5 + 15.5
		{"0.25", false, 31, 30}, // 31 - 0.25
		{"0.25", false, 0, 31},  // negative: full bright
		{"-0.5", false, 31, 31}, // capped
		{"-0.5", false, 3, 3},
	};
	CV_StealthSet(&cv_cheats, "On");
	for (const Case &c : cases)
	{
		CV_Set(&cv_debugrender_contrast, c.contrast);
		Type(c.highlight ? "debugrender_highlight planes" : "debugrender_highlight none");
		EXPECT_EQ(R_AdjustLightLevel(c.light), c.expected) << c.contrast << " " << c.highlight << " " << c.light;
	}
}

TEST_F(RenderDebug, DarknessDimsBrightLightMost)
{
	P_AllocMapHeader(0);
	gamemap = 1; // the level flow's current map (its darkness is 1.0 by default), without loading one
	g_darkness.value[0] = FRACUNIT;
	const struct
	{
		int32_t light, expected;
	} cases[] = {{31, 0}, {0, 0}, {16, 13}, {24, 12}};
	for (const auto &c : cases)
		EXPECT_EQ(R_AdjustLightLevel(c.light), c.expected) << c.light;
	g_darkness.value[0] = FRACUNIT / 2;
	EXPECT_EQ(R_AdjustLightLevel(31), 15);
}

TEST_F(RenderDebug, FinishLinesBlinkWithTheClock)
{
	FakeClock::Start(0);
	line_t line{};
	const struct
	{
		int16_t special;
		uint8_t first, second;
	} cases[] = {{2001, 31, 73}, {2003, 35, 0}, {2005, 134, 54}, {2002, 0, 0}};
	for (const auto &c : cases)
	{
		line.special = c.special;
		FakeClock::Start(0);
		I_UpdateTime();
		EXPECT_EQ(R_DebugLineColor(&line), c.first) << c.special;
		FakeClock::Advance(35);
		I_UpdateTime();
		EXPECT_EQ(R_DebugLineColor(&line), c.second) << c.special;
		FakeClock::Advance(35);
		I_UpdateTime();
		EXPECT_EQ(R_DebugLineColor(&line), c.first) << c.special;
	}
}

TEST_F(RenderDebug, FrameTextureListOnlyWhileRenderDebuggingIsOn)
{
	yrvo::r_debug::add_texture_to_frame_list(5);
	EXPECT_EQ(yrvo::r_debug::frame_list_size(), 0);
	cht_debug |= DBG_RENDER;
	for (int32_t texture : {5, 9, 5})
		yrvo::r_debug::add_texture_to_frame_list(texture);
	EXPECT_EQ(yrvo::r_debug::frame_list_size(), 2);
	EXPECT_TRUE(yrvo::r_debug::frame_list_contains(9));
	yrvo::r_debug::clear_frame_list();
	EXPECT_EQ(yrvo::r_debug::frame_list_size(), 0);
}

} // namespace
