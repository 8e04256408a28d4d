// The HUD widgets read back from the 2D batch: the battle power-up icons with
// their seconds, the input display by control state and its fade, and the
// emerald-win banner's emeralds and fade.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/st_stuff.h"
#include "menus/k_menu_screens.h"
#include "hud_batch.h"
#include "playsim/d_player.h"
#include "playsim/d_ticcmd.h"
#include "playsim/p_mobj.h"
#include "game/g_game.h"
#include "render/r_fps.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "race/k_battle.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"

namespace unity_hud_hud_widgets_test
{

using yrvo::fixtures::SolidPatch;
using yrvo::test::Scoped;

namespace
{
constexpr int32_t kMode320x200 = 17;

// The fixture calls this twice, first to make the lumps and then to map the loaded patches back to
// names, so both passes must see the same list. A picture that a test expects by name has to be
// added here.
std::vector<std::string> PictureNames()
{
	std::vector<std::string> names = {"MISSING", "EMRCA0", "VIEWA0", "VIEWB0D0", "VIEWC0E0", "YOUGOTEM"};
	for (int32_t i = 1; i <= 25; i++)
		names.push_back(fmt::format("K_CHAL{:02}", i));
	// The number is the character's code in three digits: 'J' is 74 and becomes "TNYFN074". The
	// spectator test turns it back into the letter.
	for (const char c : std::string("JoinFrecam+-Dt"))
		names.push_back(fmt::format("TNYFN{:03}", static_cast<int32_t>(c)));
	// The letter goes in twice, so 'A' gives "PWRUALAR" for a single view and "PWRSALAR" for the
	// split-screen ones.
	for (char letter = 'A'; letter <= 'F'; letter++)
	{
		names.push_back(fmt::format("PWRU{0}L{0}R", letter));
		names.push_back(fmt::format("PWRS{0}L{0}R", letter));
	}
	// Digits are named by character code too: '0' is 48, so 40 seconds reads back as "OPPRF052",
	// "OPPRF048".
	for (char digit = '0'; digit <= '9'; digit++)
	{
		names.push_back(fmt::format("OPPRF{:03}", static_cast<int32_t>(digit)));
		names.push_back(fmt::format("PINGF{:03}", static_cast<int32_t>(digit)));
	}
	for (const char *style : {"2", "3", "4", "_"})
	{
		for (const char *part : {"CONT", "JOY1", "JOY2"})
			names.push_back(fmt::format("PR{}{}", style, part));
		for (const char *pad : {"N", "U", "D", "L", "R", "UL", "UR", "DL", "DR"})
			names.push_back(fmt::format("PR{}PAD{}", style, pad));
		// Each button has a plain picture and a pressed one with a further "B", so "PR2BTB" is the
		// B button at rest and "PR2BTBB" is the same button held.
		for (const char letter : std::string("ABCXYZLRS"))
		{
			names.push_back(fmt::format("PR{}BT{}", style, letter));
			names.push_back(fmt::format("PR{}BT{}B", style, letter));
		}
	}
	return names;
}

class HudWidgets : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(kMode320x200);
		std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps;
		// All the pictures are the same 6 x 8 patch, so a test can tell them apart only by their
		// patch pointer, and centred positions follow from the width of 6.
		for (const std::string &name : PictureNames())
			lumps.emplace_back(name, SolidPatch(6, 8));
		AddLumps(lumps);
		// The loads from here on look pictures up by name, so they must come after AddLumps.
		W_LoadMissingPatch();
		yrvo::test::Captured([] {
			HU_LoadGraphics();
			ST_LoadGraphics();
		});
		// The lookup relies on the cache handing back the same pointer that the widgets draw with.
		// Two names sharing one pointer would leave only the later one in the map.
		for (const std::string &name : PictureNames())
			names_[W_CachePatchName(name.c_str(), ZT_HUDGFX)] = name;
		yrvo::test::JoinPlayers(2);
		yrvo::test::UseDisplayPlayer(0, 0);
		yrvo::test::UseDisplayPlayer(1, 1);
		stplyr = &players[0];
		R_SetViewContext(0);
	}
	// Each entry reads "NAME@x,y", such as "YOUGOTEM@157,28", in the order drawn.
	template <typename Fn>
	std::vector<std::string> Drawn(Fn draw)
	{
		return yrvo::test::DrawnPictures(names_, draw);
	}
	// The pictures' names alone, in drawing order.
	template <typename Fn>
	std::vector<std::string> Names(Fn draw)
	{
		std::vector<std::string> out;
		for (const std::string &picture : Drawn(draw))
			out.push_back(picture.substr(0, picture.find('@')));
		return out;
	}
	// The alpha of each picture the draw put in the batch.
	template <typename Fn>
	static std::vector<float> Alphas(Fn draw)
	{
		// Without the clearing, quads left by an earlier draw would be counted with this one's,
		// and index 0 would no longer be the widget's first picture.
		yrvo::test::ClearTwodee();
		draw();
		std::vector<float> out;
		for (const auto *q : yrvo::test::BatchQuads())
			out.push_back(q->a);
		return out;
	}

	std::map<const patch_t *, std::string> names_;
	// Tic 1000 is far beyond tic 52, where the input display has finished fading in, so tests that
	// are not about the fade find it fully opaque.
	Scoped<uint32_t> tic_{leveltime, 1000};
};

TEST_F(HudWidgets, PowerUpIconsSoonestFirstWithTheirSeconds)
{
	EXPECT_TRUE(Drawn([] { K_drawZudaPowerUps(); }).empty()) << "no power-up, nothing";

	const struct
	{
		const char *what;
		// One less than the number of views: 0 is a single view and 3 is four.
		uint8_t views;
		uint8_t view;
		// Time left in tics, 35 to the second, rounded to the nearest second on screen: 18 tics
		// are just over half a second and show 1, while 1 tic shows 0. Zero means no icon.
		uint16_t smonitor, barrier, badge;
		std::vector<std::string> drawn;
	} rows[] = {
		{"one view: the 5-second one first, the next 35 left", 0, 0, 5 * 35, 40 * 35, 0,
			{"PWRUALAR@290,65", "OPPRF053", "PWRUBLBR@255,65", "OPPRF052", "OPPRF048"}},
		{"1 tic shows 0 seconds, 18 tics 1", 0, 0, 1, 0, 18,
			{"PWRUALAR@290,65", "OPPRF048", "PWRUDLDR@255,65", "OPPRF049"}},
		{"two views, the bottom one", 1, 1, 35, 70, 0,
			{"PWRSALAR@309,153", "PINGF049", "PWRSBLBR@290,153", "PINGF050"}},
		{"four views, the left column: longest first, rightward", 3, 2, 35, 70, 0,
			{"PWRSBLBR@12,152", "PINGF050", "PWRSALAR@31,152", "PINGF049"}},
	};
	for (const auto &row : rows)
	{
		SCOPED_TRACE(row.what);
		yrvo::test::UseSplitScreen(row.views);
		R_SetViewContext(row.view);
		player_t &p = players[0];
		// All three are set for every row, so no power-up carries over from the row before.
		p.smonitortics = row.smonitor, p.barriertics = row.barrier, p.badgetics = row.badge;
		std::vector<std::string> drawn;
		// The rfind from position 0 is a prefix test. Icons keep their position for the
		// comparison, while digits are reduced to their names.
		for (const std::string &picture : Drawn([] { K_drawZudaPowerUps(); }))
			drawn.push_back(picture.rfind("PWR", 0) == 0 ? picture : picture.substr(0, picture.find('@')));
		EXPECT_EQ(drawn, row.drawn);
	}
}

TEST_F(HudWidgets, TheInputDisplayMirrorsTheTicCommand)
{
	const auto display = [] { K_DrawInputDisplay(100, 50, 0, '2', 0, false, false); };
	const struct
	{
		const char *what;
		int16_t turning, throwdir;
		uint16_t buttons;
		std::vector<std::string> parts;
	} rows[] = {
		{"at rest", 0, 0, 0,
			{"PR2CONT", "PR2PADN", "PR2BTA", "PR2BTB", "PR2BTC", "PR2BTX", "PR2BTY", "PR2BTZ", "PR2BTL", "PR2BTR",
				"PR2BTS"}},
		{"accelerate alone: A, not C", 0, 0, BT_ACCELERATE,
			{"PR2CONT", "PR2PADN", "PR2BTAB", "PR2BTB", "PR2BTC", "PR2BTX", "PR2BTY", "PR2BTZ", "PR2BTL", "PR2BTR",
				"PR2BTS"}},
		{"accelerate, drift and brake: A, R, X and C", 0, 0, BT_ACCELERATE | BT_DRIFT | BT_BRAKE,
			{"PR2CONT", "PR2PADN", "PR2BTAB", "PR2BTB", "PR2BTCB", "PR2BTXB", "PR2BTY", "PR2BTZ", "PR2BTL", "PR2BTRB",
				"PR2BTS"}},
		{"every bit: S is never pressed by a command", 0, 0, 0xFFFF,
			{"PR2CONT", "PR2PADN", "PR2BTAB", "PR2BTBB", "PR2BTCB", "PR2BTXB", "PR2BTYB", "PR2BTZB", "PR2BTLB",
				"PR2BTRB", "PR2BTS"}},
	};
	for (const auto &row : rows)
	{
		SCOPED_TRACE(row.what);
		players[0].cmd.turning = row.turning, players[0].cmd.throwdir = row.throwdir;
		players[0].cmd.buttons = row.buttons;
		EXPECT_EQ(Names(display), row.parts);
	}

	// The pad by direction: turning right is a negative turn.
	const struct
	{
		int16_t turning, throwdir;
		const char *pad;
	} pads[] = {{0, 800, "PR2PADU"}, {0, -800, "PR2PADD"}, {800, 0, "PR2PADL"}, {-800, 0, "PR2PADR"},
		{800, 400, "PR2PADUL"}, {-1, -1, "PR2PADDR"}};
	// Clears the 0xFFFF left by the last row above, so that only the direction varies.
	players[0].cmd.buttons = 0;
	for (const auto &pad : pads)
	{
		players[0].cmd.turning = pad.turning, players[0].cmd.throwdir = pad.throwdir;
		// Index 1 is the pad, drawn straight after the controller body. The pair -1, -1 shows that
		// the smallest deflection already counts as a direction.
		EXPECT_EQ(Names(display)[1], pad.pad) << pad.turning << " " << pad.throwdir;
	}
}

TEST_F(HudWidgets, TheStickStylesMoveTheKnobOnlyWithTheAnalogStick)
{
	players[0].cmd.turning = -800; // full right
	players[0].cmd.throwdir = 0;
	const auto display = [] { K_DrawInputDisplay(100, 50, 0, '4', 0, false, false); };
	std::vector<std::string> drawn = Drawn(display);
	// Thirteen pictures are the eleven of style '2' plus the stick's two, JOY1 at index 11 and
	// JOY2 at 12. The assertion also guards the indexing below.
	ASSERT_EQ(drawn.size(), 13u);
	EXPECT_EQ(drawn[1], "PR4PADR@100,50") << "a digital pad shows its direction";
	EXPECT_EQ(drawn[12], "PR4JOY2@100,50") << "and the knob stays";
	// The same full turn now goes to the stick: the pad falls back to neutral, JOY1 stays at 100
	// and only JOY2 moves, to 103.
	players[0].pflags |= PF_ANALOGSTICK;
	drawn = Drawn(display);
	ASSERT_EQ(drawn.size(), 13u);
	EXPECT_EQ(drawn[1], "PR4PADN@100,50");
	EXPECT_EQ(drawn[11], "PR4JOY1@100,50");
	EXPECT_EQ(drawn[12], "PR4JOY2@103,50") << "three units right at full turn";
}

TEST_F(HudWidgets, TheInputDisplayFadesInAfterTheFirstSecond)
{
	const auto display = [] { K_DrawInputDisplay(100, 50, 0, '2', 0, false, false); };
	// The rows fit a level of 9 * (tic - 35) / 17, rounded down and held at 9. Tic 44 gives 81 /
	// 17 = 4, so alpha 0.5; tic 36 gives level 0, which draws nothing.
	const struct
	{
		uint32_t tic;
		float alpha; // of the controller body (level n of 9 shows (n + 1) tenths), 0 for nothing drawn
	} rows[] = {{0, 0}, {35, 0}, {36, 0}, {37, 0.2f}, {44, 0.5f}, {51, 0.9f}, {52, 1.0f}, {500, 1.0f}};
	for (const auto &row : rows)
	{
		Scoped<uint32_t> tic(leveltime, row.tic);
		const std::vector<float> alphas = Alphas(display);
		if (row.alpha == 0)
			EXPECT_TRUE(alphas.empty()) << row.tic;
		else
		{
			ASSERT_FALSE(alphas.empty()) << row.tic;
			EXPECT_NEAR(alphas[0], row.alpha, 0.01f) << row.tic;
		}
	}
	// A moving kart halves the body's fade; the menu's style is opaque from the start.
	EXPECT_NEAR(Alphas([] { K_DrawInputDisplay(100, 50, 0, '2', 0, false, true); })[0], 0.5f, 0.01f);
	// At tic 0 style '2' draws nothing, so an opaque '_' here proves that it skips the fade.
	Scoped<uint32_t> start(leveltime, 0);
	EXPECT_NEAR(Alphas([] { K_DrawInputDisplay(100, 50, 0, '_', 0, false, false); })[0], 1.0f, 0.01f);
}

TEST_F(HudWidgets, TheControlsScreenShowsTheMenuControllerWhereItsFocusRests)
{
	Scoped<uint32_t> start(leveltime, 0); // no fade-in on a menu
	Scoped<int16_t> trying(optionsmenu.try_timer, 35);
	Scoped<int16_t> panx(optionsmenu.input_x_offset, 10), pany(optionsmenu.input_y_offset, 20);
	const std::vector<std::string> drawn = Drawn([] { M_DrawProfileControls(); });
	// The same count as style '2': the body, the pad and nine buttons.
	ASSERT_EQ(drawn.size(), 11u);
	EXPECT_EQ(drawn[0], "PR_CONT@203,80");
	EXPECT_EQ(drawn[1], "PR_PADN@203,80") << "no device: the pad at rest";
	EXPECT_EQ(drawn[2], "PR_BTA@203,80");
}

TEST_F(HudWidgets, ADirectedSpectatorsHintsRiseFromJoinToDirector)
{
	players[0].spectator = 1;
	// Player 0 spectates and view 0 follows player 1, who is the only racer until player 2 joins
	// further down.
	yrvo::test::UseDisplayPlayer(0, 1);
	// The first letter of each row's label, by row from the bottom.
	const auto rows = [this] {
		// Keyed by height on screen, which grows downwards, so walking the map backwards gives the
		// rows from the bottom up.
		std::map<float, std::string> firsts;
		for (const std::string &picture : Drawn([] { K_drawSpectatorHUD(true); }))
		{
			const size_t at = picture.find('@');
			const float y = std::stof(picture.substr(picture.find(',', at) + 1));
			const std::string glyph = picture.substr(0, at);
			// Only font glyphs count, and the first one drawn at a height wins: "TNYFN074" yields
			// 74, which is 'J'.
			if (glyph.rfind("TNYFN", 0) == 0 && !firsts.count(y))
				firsts[y] = std::string(1, static_cast<char>(std::stoi(glyph.substr(5))));
		}
		std::vector<std::string> bottomup;
		for (auto it = firsts.rbegin(); it != firsts.rend(); ++it)
			bottomup.push_back(it->second);
		return bottomup;
	};
	EXPECT_EQ(rows(), (std::vector<std::string>{"J", "F", "D"})) << "one racer: nobody to switch to";
	yrvo::test::JoinPlayer(2);
	EXPECT_EQ(rows(), (std::vector<std::string>{"J", "F", "+", "D"}));
}

TEST_F(HudWidgets, TheFirstPersonCutOutLeansAStepAFrame)
{
	mobj_t kart{};
	kart.thinker.function = P_MobjThinker;
	kart.scale = FRACUNIT;
	// The kart is a local, so the pointer has to be cleared before the test returns.
	players[0].mo = &kart;
	Scoped<uint32_t> even(leveltime, 1000);
	// Each call draws one frame and moves the lean on by a step, so the number of calls matters.
	// Quads whose patch is not in names_ are left out.
	const auto lean = [this] {
		std::vector<std::string> out;
		yrvo::test::ClearTwodee();
		K_drawZudaFirstPerson();
		for (const auto *q : yrvo::test::BatchQuads())
			if (auto it = names_.find(q->patch); it != names_.end())
				out.push_back(it->second + (q->flip ? " flipped" : ""));
		return out;
	};
	std::vector<std::string> frames;
	players[0].steering = 800;
	// Two steps reach the full lean, and the third frame shows that it stops there. From +2, the
	// four frames the other way pass through 1, 0 and -1 to -2, the negative side being the same
	// pictures flipped.
	for (int32_t i = 0; i < 3; i++)
		frames.push_back(lean().at(0));
	players[0].steering = -800;
	for (int32_t i = 0; i < 4; i++)
		frames.push_back(lean().at(0));
	EXPECT_EQ(frames,
		(std::vector<std::string>{"VIEWB0D0", "VIEWC0E0", "VIEWC0E0", "VIEWB0D0", "VIEWA0", "VIEWB0D0 flipped",
			"VIEWC0E0 flipped"}));
	EXPECT_EQ(K_FirstPersonState(0).pnum, -2);
	players[0].mo = nullptr;
}

TEST_F(HudWidgets, TheChallengerSignRunsOverTheMapReset)
{
	// A smaller count is later in the reset: 105 shows the first picture, and 54, which is 51 tics
	// on, the last, which then stays. The pictures do not advance evenly: 103 to 71 covers
	// fourteen in 32 tics, 60 to 54 four in only 6.
	const struct
	{
		uint32_t reset;
		const char *picture;
	} rows[] = {{105, "K_CHAL01"}, {103, "K_CHAL02"}, {71, "K_CHAL16"}, {60, "K_CHAL21"}, {54, "K_CHAL25"},
		{2, "K_CHAL25"}};
	for (const auto &row : rows)
	{
		Scoped<uint32_t> reset(mapreset, row.reset);
		EXPECT_EQ(Names([] { K_drawChallengerScreen(); }), (std::vector<std::string>{row.picture})) << row.reset;
	}
}

TEST_F(HudWidgets, TheRaceHudsInputDisplayStandsByTheLayout)
{
	EXPECT_TRUE(Drawn([] { K_drawInput(); }).empty()) << "off outside the attack modes without \"drawinput\"";
	Scoped<int32_t> on(cv_drawinput.value, 1);
	const struct
	{
		const char *what;
		uint8_t views, view;
		uint8_t tallystate; // 0: no tally
		// A full tally pushes the display 22 units down, from 52 to 74. Three quarters of that is
		// 16.5, which lands on 68.
		fixed16_t transition;
		const char *body;
	} rows[] = {
		{"one view", 0, 0, 0, 0, "PR2CONT@247,156"},
		{"four views, a left-hand view, small", 3, 0, 0, 0, "PR3CONT@6,52"},
		{"four views, a right-hand view (at 122 of its own)", 3, 1, 0, 0, "PR3CONT@282,52"},
		{"four views, under a tally", 3, 0, 4, 0, "PR3CONT@6,74"},
		{"four views, a tally half way in: three quarters of the way down", 3, 0, 1, FRACUNIT / 4, "PR3CONT@6,68"},
	};
	for (const auto &row : rows)
	{
		SCOPED_TRACE(row.what);
		yrvo::test::UseSplitScreen(row.views);
		R_SetViewContext(row.view);
		// View 1 also shows player 0, so the rows differ in layout and tally, not in whose input
		// is drawn.
		stplyr = &players[0];
		players[0].tally.active = row.tallystate != 0;
		players[0].tally.state = row.tallystate;
		players[0].tally.transition = row.transition;
		const std::vector<std::string> drawn = Drawn([] { K_drawInput(); });
		ASSERT_FALSE(drawn.empty());
		EXPECT_EQ(drawn[0], row.body);
	}
	players[0].spectator = 1;
	EXPECT_TRUE(Drawn([] { K_drawInput(); }).empty()) << "not for a spectator";
}

TEST_F(HudWidgets, TheYouGotEmSignStandsCentredNearTheTop)
{
	// Centred for the 6-wide test patch: (320 - 6) / 2 = 157.
	EXPECT_EQ(Drawn([] { K_drawYouGotEm(); }), (std::vector<std::string>{"YOUGOTEM@157,28"}));
}

TEST_F(HudWidgets, TheEmeraldsFallInTurnAndTheOverlayFadesAfterwards)
{
	EXPECT_TRUE(Drawn([] { K_drawEmeraldWin(false); }).empty()) << "no emerald win";
	Scoped<uint32_t> win(g_emeraldWin, 1000);
	// A further emerald appears every 24 tics, since / 24 + 1 in whole numbers: 23 gives 1, 24
	// gives 2 and 144 gives all 7.
	const struct
	{
		uint32_t since;
		size_t emeralds;
	} counts[] = {{0, 1}, {23, 1}, {24, 2}, {144, 7}};
	for (const auto &row : counts)
	{
		Scoped<uint32_t> tic(leveltime, 1000 + row.since);
		EXPECT_EQ(Drawn([] { K_drawEmeraldWin(false); }).size(), row.emeralds) << row.since;
	}
	Scoped<uint32_t> before(leveltime, 999);
	EXPECT_TRUE(Drawn([] { K_drawEmeraldWin(false); }).empty()) << "before the win's tic";

	// The overlay: from 156 to 166 tics, fading to 90% translucency.
	const struct
	{
		// Tics 155 and 167 lie just outside the overlay's span, so both of its ends are checked.
		uint32_t since;
		float alpha; // 0: not drawn
	} fades[] = {{155, 0}, {156, 1.0f}, {166, 0.1f}, {167, 0}};
	for (const auto &row : fades)
	{
		Scoped<uint32_t> tic(leveltime, 1000 + row.since);
		const std::vector<float> alphas = Alphas([] { K_drawEmeraldWin(true); });
		if (row.alpha == 0)
			EXPECT_TRUE(alphas.empty()) << row.since;
		else
		{
			ASSERT_EQ(alphas.size(), 7u) << row.since;
			EXPECT_NEAR(alphas[0], row.alpha, 0.01f) << row.since;
		}
	}
	Scoped<uint8_t> secondview(viewcontext, 1);
	// Overrides the 999 still in force from above. At 100 tics after the win the first view would
	// have emeralds to draw, so an empty batch comes from the view alone.
	Scoped<uint32_t> tic(leveltime, 1100);
	EXPECT_TRUE(Drawn([] { K_drawEmeraldWin(false); }).empty()) << "only the first view";
}
} // namespace
} // namespace unity_hud_hud_widgets_test
