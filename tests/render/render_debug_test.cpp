// Render debugging aids: the highlight command as typed, the light
// adjustment, the blinking line colours and the frame's texture list.
#include <gtest/gtest.h>

#include <string>

#include "../game/fake_clock.h"
#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "app/d_startup_settings.h"
#include "game/g_game.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "render/r_bbox.h"
#include "render/r_debug.h"
#include "render/r_fps.h"
#include "support/test_world.h"
#include "resources/p_mapheader.h"
#include "world/r_defs.h"
#include "support/engine_states.h"

namespace unity_render_render_debug_test
{

namespace
{

// Fixture for the debugging aids, which keep their state in globals and console variables.
// TearDown puts back the contrast and the cheats setting and stops the fake clock before the world
// goes down, so that these do not reach the next test. A test that changes another setting has to
// put it back itself.
class RenderDebug : public TestWorld
{
protected:
	RenderDebug() { D_RegisterBuiltinSettings(); }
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
	// With cheats off the command only prints its refusal, and the mask stays 0.
	EXPECT_NE(Type("debugrender_highlight planes").find("Cheats must be enabled."), std::string::npos);
	EXPECT_EQ(debugrender_highlight, 0u);
	CV_StealthSet(&cv_cheats, "On");

	struct Case
	{
		const char *line;
		uint32_t set;
		int warnings; // " makes no sense"
	};
	// A word selects each category whose name it begins, in either case: "s" takes sprites and
	// sky, "fof" both kinds of FOF surface. Commas and full stops separate words as spaces do. A
	// word longer than the name, such as "planesx", matches nothing and is warned about, and so is
	// a category named a second time. "no" alone is short for "none" and clears the mask without a
	// warning.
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
		// Starting from planes shows that the command replaces the mask and does not add to it:
		// "planesx" must leave 0, not planes.
		Type("debugrender_highlight planes");
		const std::string out = Type(c.line);
		EXPECT_EQ(debugrender_highlight, c.set) << c.line;
		int warnings = 0;
		// Counts the warnings by searching on from one character past the last hit.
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
	// Typed as sky then planes but listed planes first: the listing has its own order, and after a
	// change it names just the categories that are on.
	const std::string set = Type("debugrender_highlight sky planes");
	// The log shows the lines without their colour codes.
	EXPECT_EQ(set, " ON planes - Sector floor/ceiling\n ON sky - Sky texture\n");
	// Without arguments the categories that are off are listed too, followed by the usage hint.
	const std::string all = Type("debugrender_highlight");
	EXPECT_EQ(debugrender_highlight, DEBUGRENDER_PLANES | DEBUGRENDER_SKY) << "no arguments only lists";
	EXPECT_NE(all.find("OFF walls - Sector upper/lower texture, one-sided midtexture\n"), std::string::npos);
	EXPECT_NE(all.find(" ON sky"), std::string::npos);
	EXPECT_NE(all.find("\n\nYou can change the highlights by using a command like:\n\n    debugrender_highlight planes "
					   "sprites\n    debugrender_highlight none\n"),
		std::string::npos);
}

TEST_F(RenderDebug, HighlightColoursByCategory)
{
	R_CheckDebugHighlight(DEBUGRENDER_PLANES);
	// Copied now because the calls below overwrite the global.
	const uint8_t untouched = r8_flatcolor;
	CV_StealthSet(&cv_cheats, "On");
	Type("debugrender_highlight planes sky");
	// Planes and sky are highlighted and get colours of their own. Walls and sprites are not, and
	// share 31 for as long as something else is highlighted.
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
	// Light runs from 0 to 31. With a highlight on, the given light is ignored: the result starts
	// from the middle, 15.5, and loses contrast times 15.5. Without one, the light itself loses
	// contrast times 31. Fractions are dropped, so 7.75 gives 7.
	const Case cases[] = {
		{"0.0", false, 0, 0}, {"0.0", false, 31, 31}, {"0.0", true, 0, 15}, {"0.0", true, 31, 15},
		{"0.5", true, 10, 7},                                                 // 15.5 - 7.75
		{"-1.0", true, 10, 31},                                               // 15.5 + 15.5
		{"0.25", false, 31, 23},                                              // 31 - 7.75
		{"0.25", false, 0, 31},                                               // negative: full bright
		{"0.5", false, 31, 15},                                               // 31 - 15.5
		{"0.5", false, 20, 4}, {"1.0", false, 31, 0}, {"1.0", false, 20, 31}, // 20 - 31 is negative: full bright
		{"-0.5", false, 31, 31},                                              // capped
		{"-0.5", false, 3, 18},                                               // 3 + 15.5
	};
	CV_StealthSet(&cv_cheats, "On");
	for (const Case &c : cases)
	{
		CV_Set(&cv_debugrender_contrast, c.contrast);
		// The mask outlives a case, so the cases without a highlight have to clear it.
		Type(c.highlight ? "debugrender_highlight planes" : "debugrender_highlight none");
		EXPECT_EQ(R_AdjustLightLevel(c.light), c.expected) << c.contrast << " " << c.highlight << " " << c.light;
	}
}

TEST_F(RenderDebug, DarknessDimsBrightLightMost)
{
	P_AllocMapHeader(0);
	yrvo::test::UseGameMap(1); // the level flow's current map (its darkness is 1.0 by default), without loading one
	// FRACUNIT is 1.0, full darkness. The loss grows faster than the light: 16 loses 3, 24 loses
	// 12 and 31 loses everything.
	g_darkness.value[0] = FRACUNIT;
	const struct
	{
		int32_t light, expected;
	} cases[] = {{31, 0}, {0, 0}, {16, 13}, {24, 12}};
	for (const auto &c : cases)
		EXPECT_EQ(R_AdjustLightLevel(c.light), c.expected) << c.light;
	g_darkness.value[0] = FRACUNIT / 2;
	// Half the darkness takes half as much: 31 - 15.5, cut to 15.
	EXPECT_EQ(R_AdjustLightLevel(31), 15);
}

TEST_F(RenderDebug, FinishLinesBlinkWithTheClock)
{
	FakeClock::Start(0);
	line_t line{};
	// The first three specials swap between two colours each time the clock moves on by 35 and are
	// back at the first after 70. 2002 stays at 0 in both phases.
	const struct
	{
		int16_t special;
		uint8_t first, second;
	} cases[] = {{2001, 31, 73}, {2003, 35, 0}, {2005, 134, 54}, {2002, 0, 0}};
	for (const auto &c : cases)
	{
		line.special = c.special;
		// Restarting at 0 puts each special in the same phase. I_UpdateTime has to follow each
		// change of the clock, before the colour is asked for.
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
	// Ignored, as the debug flag is not set yet.
	yrvo::r_debug::add_texture_to_frame_list(5);
	EXPECT_EQ(yrvo::r_debug::frame_list_size(), 0);
	cht_debug |= DBG_RENDER;
	// The second 5 is already listed, so three calls leave two entries.
	for (int32_t texture : {5, 9, 5})
		yrvo::r_debug::add_texture_to_frame_list(texture);
	EXPECT_EQ(yrvo::r_debug::frame_list_size(), 2);
	EXPECT_TRUE(yrvo::r_debug::frame_list_contains(9));
	yrvo::r_debug::clear_frame_list();
	EXPECT_EQ(yrvo::r_debug::frame_list_size(), 0);
}

TEST_F(RenderDebug, HitboxesShownByKindAndColouredByFlags)
{
	CV_StealthSet(&cv_cheats, "On");
	// Zeroed objects that differ just in the type and flags set below. The ghost is solid but
	// carries MF_NOCLIPTHING, which makes it count as intangible.
	mobj_t ring{}, waypoint{}, solid{}, ghost{}, scenery{};
	ring.type = MT_RING;
	ring.flags = MF_SPECIAL;
	waypoint.type = MT_WAYPOINT;
	solid.flags = MF_SOLID | MF_SHOOTABLE;
	ghost.flags = MF_SOLID | MF_NOCLIPTHING;
	scenery.flags = MF_NOCLIP;
	const struct
	{
		const char *setting;
		bool ring, waypoint, solid, ghost, scenery;
	} cases[] = {
		{"Off", false, false, false, false, false},
		{"Tangible", false, false, true, false, false},
		{"All", true, false, true, true, true},
		{"Intangible", false, false, false, true, true},
		{"Rings", true, false, false, false, false},
	};
	for (const auto &c : cases)
	{
		CV_Set(&cv_renderhitbox, c.setting);
		EXPECT_EQ(R_ThingBoundingBoxVisible(&ring), c.ring) << c.setting;
		EXPECT_EQ(R_ThingBoundingBoxVisible(&waypoint), c.waypoint) << c.setting;
		EXPECT_EQ(R_ThingBoundingBoxVisible(&solid), c.solid) << c.setting;
		EXPECT_EQ(R_ThingBoundingBoxVisible(&ghost), c.ghost) << c.setting;
		EXPECT_EQ(R_ThingBoundingBoxVisible(&scenery), c.scenery) << c.setting;
	}
	// TearDown does not restore this setting.
	CV_Set(&cv_renderhitbox, "Off");

	player_t player{};
	mobj_t kart{}, missile{};
	kart.player = &player;
	kart.flags = MF_NOCLIPTHING;
	missile.flags = MF_MISSILE | MF_NOCLIP;
	// Several flags can apply at once, and these cases fix which one wins. The kart has
	// MF_NOCLIPTHING like the ghost, but its player gives it 255 and not 7. The missile has
	// MF_NOCLIP like the scenery, but MF_MISSILE gives it 35 and not 152. For the ghost,
	// MF_NOCLIPTHING goes before MF_SOLID.
	EXPECT_EQ(R_GetBoundingBoxColor(&kart), 255);
	EXPECT_EQ(R_GetBoundingBoxColor(&ghost), 7);
	EXPECT_EQ(R_GetBoundingBoxColor(&ring), 73);
	EXPECT_EQ(R_GetBoundingBoxColor(&missile), 35);
	EXPECT_EQ(R_GetBoundingBoxColor(&scenery), 152);
	EXPECT_EQ(R_GetBoundingBoxColor(&solid), 0);
}

} // namespace

} // namespace unity_render_render_debug_test
