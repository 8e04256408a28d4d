// The race HUD's element drawers, read back from the 2D batch: the clock and
// its shake, the position digits and rankings column, laps, the gauges, the
// item box by its rules and the minimap on a frame the test sets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "game/g_records.h"
#include "game/m_cond.h"
#include "hud/hu_stuff.h"
#include "hud_batch.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/k_hud_slots.h"
#include "hud/st_stuff.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_position.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "race/k_boss.h"
#include "race/k_specialstage.h"
#include "render/r_fps.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

namespace unity_hud_hud_elements_test
{

using yrvo::fixtures::SolidPatch;
using yrvo::test::Scoped;

namespace
{
// The expected coordinates below count on this mode mapping HUD units one to one onto batch units:
// a clock asked for at 100,20 reads back at 100,20, and a quad's xmin can be compared with a HUD x
// directly.
constexpr int32_t kMode320x200 = 17;

// The pictures the fixture archive holds, by name and size.
const std::vector<std::tuple<std::string, int32_t, int32_t>> &Pictures()
{
	// Built once and then walked twice by SetUp, first to write the lumps and then to look them up
	// again. The sizes matter as well as the names, since centred icons, digit widths and
	// right-aligned numbers in the expected positions are worked out from them.
	static const std::vector<std::tuple<std::string, int32_t, int32_t>> pictures = [] {
		std::vector<std::tuple<std::string, int32_t, int32_t>> list = {{"K_STTIMW", 130, 16}, {"K_STLAPW", 130, 16},
			{"K_STLAPS", 40, 12}, {"K_STTIMS", 30, 12}, {"K_ITBG", 50, 50}, {"K_ITBGD", 50, 50}, {"K_ISBG", 26, 26},
			{"K_ISBGD", 26, 26}, {"K_ITMUL", 50, 50}, {"K_ISMUL", 26, 26}, {"K_ITX", 6, 6}, {"K_ITIMER", 28, 4},
			{"K_TRNULL", 1, 1}, {"K_ITSAD", 48, 48}, {"K_ISSAD", 24, 24}, {"K_SPDMBG", 40, 12}, {"K_STIKE2", 4, 11},
			{"RDEBTMIN", 5, 5}, {"K_SPDML1", 9, 7}, {"K_SPDML2", 9, 7}, {"K_SPDML3", 9, 7}, {"K_SPDML4", 9, 7},
			{"MMAPDOT", 3, 3}, {"MMAPWANT", 12, 12}, {"K_CHILI1", 16, 16}, {"NEEDIT", 5, 5}, {"K_EMERC", 7, 7},
			{"K_EMERW", 7, 7}, {"K_EMERBK", 70, 16}, {"K_SPTLAP", 10, 9}, {"SMRNGBGA", 40, 10}};
		// Each reel symbol has a 50 unit picture for the large box and a 26 unit one for the small
		// box used with more views. Items follow the same pairing further down, at 48 and 24.
		for (const char *reel : {"BG", "BAR", "BAR2", "BAR3", "RING", "SEV", "JACK"})
		{
			list.emplace_back(std::string("K_RB") + reel, 50, 50);
			list.emplace_back(std::string("K_SB") + reel, 26, 26);
		}
		// One unit wide, because the boss bar is put together from single columns: its test
		// expects neighbouring segments exactly 1 apart.
		for (int32_t i = 1; i <= 8; i++)
			list.emplace_back(fmt::format("K_BOSB{:02}", i), 1, 6);
		list.emplace_back("UFOMAP", 8, 8);
		list.emplace_back("EMEMAP", 8, 8);
		list.emplace_back("SUPMAP", 8, 8);
		list.emplace_back("MINIPROG", 120, 6);
		list.emplace_back("SPBMMAP", 8, 8);
		for (const char *code : {"SHOE", "RSHE", "BANA", "BLZM", "RIDU", "SPB", "FLMS", "THNS", "SINK"})
		{
			list.emplace_back(std::string("K_IT") + code, 48, 48);
			list.emplace_back(std::string("K_IS") + code, 24, 24);
		}
		for (int32_t i = 1; i <= 7; i++)
			list.emplace_back(fmt::format("K_ITINV{}", i), 48, 48);
		for (int32_t i = 1; i <= 4; i++)
			list.emplace_back(fmt::format("K_ITORB{}", i), 48, 48);
		// Widths that the position tests rely on: a large position digit is 20 wide, so the number
		// 12 covers 40 units, from 60 to 100 when it ends at 100.
		for (int32_t d = 0; d <= 9; d++)
		{
			list.emplace_back(fmt::format("KRNKBA{}", d), 20, 30);
			list.emplace_back(fmt::format("KRNKBB{}", d), 20, 30);
			list.emplace_back(fmt::format("KRNKSA{}", d), 10, 15);
			list.emplace_back(fmt::format("KRNKSB{}", d), 10, 15);
			list.emplace_back(fmt::format("PINGN{}", d), 3, 5);
		}
		// Numbered in two digits from 00 to 16. The same pictures serve as places in the rankings,
		// as lap digits in four views and as the speedometer's digits.
		for (int32_t n = 0; n <= 16; n++)
			list.emplace_back(fmt::format("OPPRNK{:02}", n), 6, 7);
		// The clock's digits and separators, and the small and points fonts.
		for (const char *font : {"TMFNT", "OPPRF", "PINGF"})
			for (int32_t c : {34, 39, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57})
				list.emplace_back(fmt::format("{}{:03}", font, c), 8, 10);
		return list;
	}();
	return pictures;
}

// Every test starts from four joined players, each shown in the view of the same number, with view
// 0 selected. GoogleTest builds a new fixture for each test, so the objects start zeroed, while
// globals changed without a Scoped guard have to be reset by the test itself.
class HudElements : public ScreenTest
{
protected:
	// The order matters. The lumps must exist before the missing patch and the HUD graphics are
	// loaded from them, and the names are gathered from the same cache tag afterwards. The map is
	// keyed by patch pointer, so a drawn picture gets its name only if the drawer used the very
	// pointer the cache returned here.
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(kMode320x200);
		std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps = {{"MISSING", SolidPatch(2, 2)}};
		for (const auto &[name, w, h] : Pictures())
			lumps.emplace_back(name, SolidPatch(w, h));
		AddLumps(lumps);
		W_LoadMissingPatch();
		yrvo::test::Captured([] {
			HU_LoadGraphics();
			ST_LoadGraphics();
		});
		for (const auto &[name, w, h] : Pictures())
			names_[W_CachePatchName(name.c_str(), ZT_HUDGFX)] = name;
		yrvo::test::JoinPlayers(4);
		// The objects are plain members that no spawning code has set up, so their thinker
		// function is filled in by hand. Players get their object only later, through Racing, so
		// tests that need none run without one.
		for (int32_t i = 0; i < 4; i++)
		{
			yrvo::test::UseDisplayPlayer(static_cast<uint8_t>(i), i);
			mobjs_[i].thinker.function = P_MobjThinker;
		}
		View(0);
	}

	// The drawers take no player argument; they read the viewed player from stplyr and the view
	// from the render context. Both are set together here, because changing one alone would draw
	// one player's numbers at another view's place.
	void View(int32_t view)
	{
		stplyr = &players[displayplayers[view]];
		R_SetViewContext(static_cast<uint8_t>(view));
	}
	// Gives the first count players objects and places 1 to count in order.
	void Racing(int32_t count)
	{
		// Touches only the first count players, so a test can start with one racer and call it
		// again with more. Player 0 gets place 1, which makes it the leader unless a test changes
		// the places.
		for (int32_t i = 0; i < count; i++)
		{
			players[i].mo = &mobjs_[i];
			players[i].position = static_cast<uint8_t>(i + 1);
		}
	}

	// What a drawing call put in the batch: "NAME@x,y" for each named picture.
	template <typename Fn>
	std::vector<std::string> Drawn(Fn draw)
	{
		// After it returns, the batch still holds this call's pictures. Several tests use that by
		// calling Quads next, to check the colour, blend or clip of what they have just compared
		// by name.
		return yrvo::test::DrawnPictures(names_, draw);
	}
	static std::vector<const yrvo::hwr2::Draw2dPatchQuad *> Quads() { return yrvo::test::BatchQuads(); }
	// The characters of a font's glyphs drawn, left to right in drawing order.
	template <typename Fn>
	std::string Text(const char *font, Fn draw)
	{
		// Glyph lumps end in the character's code in three digits, so TMFNT049 gives "049", then
		// 49, then '1'. Codes 34, 39 and 47 are the double quote, the apostrophe and the slash,
		// which is how a clock reads back as 01'01"14 and a lap count as 2/3.
		std::string text;
		for (const std::string &d : Drawn(draw))
			if (d.starts_with(font))
				text += static_cast<char>(std::stoi(d.substr(std::strlen(font), 3)));
		return text;
	}

	// Keyed by address, so two names that shared one patch would overwrite each other; each
	// picture in the list is therefore its own lump.
	std::map<const patch_t *, std::string> names_;
	mobj_t mobjs_[4] = {};
	// Scoped members put the old values back when the fixture goes, so each test begins in a
	// level, under circuit rules and with three laps, and may nest its own Scoped override on top.
	Scoped<gamestate_t> state_{gamestate, GS_LEVEL};
	Scoped<uint32_t> rules_{gametyperules, GTR_CIRCUIT};
	Scoped<uint8_t> laps_{numlaps, 3};
};

// The clock --------------------------------------------------------------------------

TEST_F(HudElements, TheTimeLimitCountsDownAndShakesNearItsEnd)
{
	// With a limit, the time shown is the limit less the tics: 1000 - 825 = 175, which is 5 * 35
	// and the first value that shakes. In the rows of the last five seconds the sign follows the
	// bit of value 2 in the time shown: 175, 70 and 34 have it and go negative, 69 and 68 lack it
	// and go positive.
	const struct
	{
		uint32_t limit, tics, extra, secret, level;
		uint8_t mode;
		uint32_t shown;
		int32_t shake;
	} rows[] = {
		{0, 500, 0, 0, 0, 0, 500, 0},            // no limit
		{1000, 1000 - 176, 0, 0, 0, 0, 176, 0},  // more than five seconds left
		{1000, 1000 - 175, 0, 0, 0, 0, 175, -1}, // the last five seconds
		{1000, 1000 - 70, 0, 0, 0, 0, 70, -3},   // the two tics of each last whole second
		{1000, 1000 - 69, 0, 0, 0, 0, 69, 3}, {1000, 1000 - 68, 0, 0, 0, 0, 68, 1},
		{1000, 1000 - 34, 0, 0, 0, 0, 34, -3}, {1000, 1000, 0, 0, 0, 0, 0, 2}, // at the limit: zero, shaking by 2
		{1000, 1002, 0, 0, 0, 0, 0, -2}, {1000, 900, 35, 0, 4, 0, 100, 2},     // extra time coming in
		{1000, 900, 35, 0, 5, 0, 100, -2}, {1000, 900, 35, 10, 5, 0, 100, 0},  // waiting to count it in
		{1000, 900, 0, 0, 0, 1, 900, 0},                                       // a stored best time
		{1000, UINT32_MAX, 0, 0, 0, 0, UINT32_MAX, 0},                         // no time
	};
	for (const auto &row : rows)
	{
		Scoped<uint32_t> limit(timelimitintics, row.limit), extra(extratimeintics, row.extra),
			secret(secretextratime, row.secret), level(leveltime, row.level);
		// No row expects 99, so a call that returned without writing the shake would fail even on
		// the rows that expect 0.
		int32_t shake = 99;
		EXPECT_EQ(K_TranslateTimer(row.tics, row.mode, &shake), row.shown) << row.tics;
		EXPECT_EQ(shake, row.shake) << row.tics;
	}
}

TEST_F(HudElements, TheTimestampDrawsItsDigitsAtTheirPlaces)
{
	// 35 * 61 + 5 tics are 61 seconds and 5 tics, and 5 * 100 / 35 truncates to 14 hundredths. The
	// first glyph stands 33 right of and 3 below the given corner, and each further one 12 to the
	// right: 133, 145 and so on up to 217.
	const auto digits = [&](uint32_t tics, uint8_t mode) {
		return Drawn([&] { K_drawZudaTimestamp(tics, 100, 20, 0, mode); });
	};
	// 1'01"14 with no shake: tens and ones on one row.
	EXPECT_EQ(digits(35 * 61 + 5, 0),
		(std::vector<std::string>{"K_STTIMW@100,20", "TMFNT048@133,23", "TMFNT049@145,23", "TMFNT039@157,23",
			"TMFNT048@169,23", "TMFNT049@181,23", "TMFNT034@193,23", "TMFNT049@205,23", "TMFNT052@217,23"}));
	// At the cap the clock reads 99'59"97, the hundredths the tics give, and shakes by 1.
	EXPECT_EQ(Text("TMFNT", [] { K_drawZudaTimestamp(210000, 0, 0, 0, 0); }), "99'59\"97");
	// 210000 tics are 6000 seconds, or 100 minutes, one tic more than the clock can show. The last
	// value it can show ends in 34 tics, and 34 * 100 / 35 gives the 97. The digits' usual row is
	// 23, so 22 and 24 are one unit up and one down.
	const std::vector<std::string> capped = digits(210000, 0);
	EXPECT_EQ(capped[1], "TMFNT057@133,22") << "tens up one on an even tic";
	EXPECT_EQ(capped[2], "TMFNT057@145,24") << "ones down one";
	// A stored best lap of 0: the lap sticker and the separators only.
	EXPECT_EQ(digits(0, 2), (std::vector<std::string>{"K_STLAPW@100,20", "TMFNT039@157,23", "TMFNT034@193,23"}));
	// The greatest unsigned value means that no time is known, which must not be taken for a very
	// long one: the sticker stays, without digits or separators.
	EXPECT_EQ(digits(UINT32_MAX, 0), (std::vector<std::string>{"K_STTIMW@100,20"}));
}

// A stored best time's medal row: walked from the last medal, 6 apart, a
// hidden platinum medal taking no place.
TEST_F(HudElements, TheMedalRowSkipsTheHiddenPlatinumMedal)
{
	// Declared before the Scoped record on purpose. Locals are destroyed in reverse order, so the
	// global record gets its old contents back before the medals it points to cease to exist.
	emblemdef_t platinum{}, gold{}, silver{};
	platinum.type = ET_TIME, platinum.tag = AUTOMEDAL_PLATINUM;
	gold.type = ET_TIME, gold.tag = AUTOMEDAL_GOLD;
	silver.type = ET_TIME, silver.tag = AUTOMEDAL_SILVER;
	Scoped<stickermedalinfo_t> info(stickermedalinfo, stickermedalinfo_t{});
	// Filled by hand with three medals and one uncollected staff medal. Walking back from the last
	// gives silver at 229 - 17 = 212 and gold at 212 + 6 = 218. A visible platinum medal would add
	// a third at 224, so the count of two shows the skip.
	stickermedalinfo.shown = 3;
	stickermedalinfo.uncollectedstaff = 1;
	stickermedalinfo.medals[0] = &platinum, stickermedalinfo.medals[1] = &gold, stickermedalinfo.medals[2] = &silver;
	std::vector<std::string> medals;
	for (const std::string &d : Drawn([] { K_drawZudaTimestamp(35 * 60, 100, 20, 0, 1); }))
		if (d.starts_with("NEEDIT"))
			medals.push_back(d);
	// The row's anchor is x + 129; the first medal stands 17 left of it.
	EXPECT_EQ(medals, (std::vector<std::string>{"NEEDIT@212,38", "NEEDIT@218,38"}));
}

// SPB attack: under the clock the SPB's icon closes in along the bar on the
// player's face by the square root of six times the gap between their edges.
TEST_F(HudElements, TheSPBAttackBarShowsTheSPBClosingIn)
{
	// Any attack mode without the SPB flag would do here; the test combines it with ATTACKING_SPB
	// to show that this flag is what brings up the bar.
	constexpr uint8_t kTimeAttack = 1;
	Racing(1);
	// The face is looked up by skin number, so at least one skin has to count as loaded, and skin
	// 0's picture is replaced with one whose name the batch reader knows.
	Scoped<int32_t> skinsloaded(numskins, std::max(numskins, 1));
	Scoped<patch_t *> face(faceprefix[0][2], W_CachePatchName("K_CHILI1", ZT_HUDGFX));
	Scoped<fixed16_t> scale(mapobjectscale, FRACUNIT);
	// The gap is measured between edges, so both radii come off the distance: 1000 - 16 - 24 =
	// 960. The square root of 6 * 960 = 5760 is just under 76, truncated to 75, which puts the SPB
	// 75 units left of its touching place: 215 - 75 = 140.
	Scoped<fixed16_t> kart(mobjinfo[MT_PLAYER].radius, 16 * FRACUNIT), bomb(mobjinfo[MT_SPB].radius, 24 * FRACUNIT);
	mobj_t spb{};
	spb.thinker.function = P_MobjThinker;
	spb.type = MT_SPB;
	spb.health = 1;
	spb.tracer = players[0].mo;
	Scoped<mobj_t *> tracked(trackercap, &spb);
	// Places the SPB relative to the player, draws a running clock and keeps only the bar's three
	// pictures, in drawing order, so that the clock's own sticker and digits do not matter to the
	// comparison.
	const auto bar = [&](uint8_t attacking, fixed16_t behind, fixed16_t below = 0) {
		Scoped<uint8_t> mode(modeattacking, attacking);
		spb.x = players[0].mo->x - behind;
		spb.z = players[0].mo->z - below;
		std::vector<std::string> drawn;
		for (const std::string &d : Drawn([] { K_drawZudaTimestamp(35 * 20, 10, 10, 0, 0); }))
			if (d.starts_with("MINIPROG") || d.starts_with("K_CHILI1") || d.starts_with("SPBMMAP"))
				drawn.push_back(d);
		return drawn;
	};
	// 600 behind and 800 below is again 1000 apart, hence the same 140. At 30 apart the radii
	// overlap and the gap counts as zero. At 20000 the root would be 346, so the distance is held
	// at the bar's 120 units and the icon stops at 215 - 120 = 95.
	const struct
	{
		const char *what;
		fixed16_t behind, below;
		const char *spb;
	} rows[] = {
		{"1000 behind: a gap of 960", 1000 * FRACUNIT, 0, "SPBMMAP@140,173"},
		{"the gap counts height too", 600 * FRACUNIT, 800 * FRACUNIT, "SPBMMAP@140,173"},
		{"touching: at the face", 30 * FRACUNIT, 0, "SPBMMAP@215,173"},
		{"far off: at the bar's start", 20000 * FRACUNIT, 0, "SPBMMAP@95,173"},
	};
	for (const auto &row : rows)
		EXPECT_EQ(bar(kTimeAttack | ATTACKING_SPB, row.behind, row.below),
			(std::vector<std::string>{"MINIPROG@100,178", "K_CHILI1@213,173", row.spb}))
			<< row.what;
	// Reads the batch left by the last row, so it has to come before the next call of bar. The
	// three bar pictures are the last ones drawn, which is why they are counted from the end.
	const auto quads = Quads();
	ASSERT_GE(quads.size(), 3u);
	const auto *progress = quads[quads.size() - 3];
	EXPECT_NEAR(progress->a, 0.4f, 0.01f) << "the bar is 60% translucent";
	EXPECT_EQ(quads[quads.size() - 1]->a, 1.0f) << "the SPB is solid";

	EXPECT_TRUE(bar(kTimeAttack, 1000 * FRACUNIT).empty()) << "plain time attack has no bar";
	// The bar needs an SPB that is after the viewed player. A target that is another racer and no
	// target at all are tried separately, since the null case must be handled without following
	// the pointer.
	spb.tracer = &mobjs_[1];
	EXPECT_TRUE(bar(kTimeAttack | ATTACKING_SPB, 1000 * FRACUNIT).empty()) << "an SPB after someone else";
	spb.tracer = nullptr;
	EXPECT_TRUE(bar(kTimeAttack | ATTACKING_SPB, 1000 * FRACUNIT).empty()) << "no SPB after the player";
}

TEST_F(HudElements, SplitScreenCountersShowWholeSeconds)
{
	// Whole seconds in three digits: 35 * 12 tics read 012. In four views the top shows the larger
	// of 7 and 12, the bottom the larger of 125 and 3.
	players[0].realtime = 35 * 7 + 3;
	players[1].realtime = 35 * 12;
	players[2].realtime = 35 * 125;
	players[3].realtime = 35 * 3;
	yrvo::test::UseSplitScreen(1);
	View(1);
	EXPECT_EQ(Drawn([] { K_drawZuda2PTimestamp(); })[0], "K_STTIMS@287,156") << "the bottom view's sticker";
	EXPECT_EQ(Text("OPPRF", [] { K_drawZuda2PTimestamp(); }), "012");
	// Four views: the larger of views 0 and 1 on top, of 2 and 3 below; with
	// three views the bottom counter is view 2's alone.
	yrvo::test::UseSplitScreen(3);
	EXPECT_EQ(Text("OPPRF", [] { K_drawZuda4PTimestamp(); }), "012125");
	yrvo::test::UseSplitScreen(2);
	// Player 3 still has 3 seconds, more than these 2. Reading 002 therefore proves that the
	// fourth player is left out when only three views are shown, and not merely outvoted by the
	// larger time.
	players[2].realtime = 35 * 2;
	EXPECT_EQ(Text("OPPRF", [] { K_drawZuda4PTimestamp(); }), "012002");
}

// Position and rankings ---------------------------------------------------------------

TEST_F(HudElements, PositionDigitsTakeTheirColourByPlaceAndState)
{
	// The winner's cycle starts at 161 and has six colours: 15 / 3 = 5 steps gives 166, while 18 /
	// 3 = 6 wraps round to 161. With reduced effects a step takes 12 tics, so a counter of 12 has
	// moved on by just one, to 162.
	const struct
	{
		int32_t num;
		uint32_t counter;
		bool subtract, exit, lastlap, losing, reduce;
		uint16_t colour;
	} rows[] = {
		{3, 0, false, false, false, false, false, 154}, // racing: "Position"
		{1, 0, false, true, false, false, false, 161},  // first and finished: the best cycle
		{1, 15, false, true, false, false, false, 166}, // one step every 3 tics
		{1, 18, false, true, false, false, false, 161},
		{1, 12, false, true, false, false, true, 162}, // every 12 with reduced effects
		{2, 3, false, false, true, false, false, 156}, // last lap, winning
		{2, 3, false, false, true, true, false, 159},  // last lap, losing
		{2, 3, true, false, true, true, false, 156},   // a subtractive level swaps them
		{5, 0, false, true, false, false, false, 155}, // finished, not first
	};
	for (const auto &row : rows)
	{
		Scoped<int32_t> reduce(cv_reducevfx.value, row.reduce);
		EXPECT_EQ(K_PositionNumColor(row.num, row.counter, row.subtract, row.exit, row.lastlap, row.losing), row.colour)
			<< row.num << " at " << row.counter;
	}
}

TEST_F(HudElements, PositionDigitsEndAtARightSnapAndBlendInTwoLayers)
{
	// Clears the batch first, because Quads returns everything in it and the checks below go by
	// index. Two digits with two layers each make four quads, with the tens digit's upper layer
	// last, at index 3.
	const auto draw = [&](uint32_t flags, bool subtract) {
		yrvo::test::ClearTwodee();
		K_DrawZudaPositionNumXY(12, 0, 100 * FRACUNIT, 50 * FRACUNIT, FRACUNIT, flags, 0, subtract, false, false,
			false);
		return Quads();
	};
	// Two layers per digit, the last digit first: B taken from the view under A added.
	auto quads = draw(V_SNAPTORIGHT, false);
	ASSERT_EQ(quads.size(), 4u);
	EXPECT_EQ(names_[quads[0]->patch], "KRNKBB2");
	EXPECT_EQ(names_[quads[1]->patch], "KRNKBA2");
	EXPECT_EQ(quads[0]->blend, yrvo::hwr2::Draw2dBlend::kReverseSubtractive);
	EXPECT_EQ(quads[1]->blend, yrvo::hwr2::Draw2dBlend::kAdditive);
	EXPECT_EQ(std::max(quads[1]->xmin, quads[1]->xmax), 100) << "snapped right, 12 ends at x";
	EXPECT_EQ(std::min(quads[3]->xmin, quads[3]->xmax), 60);
	// Without the snap the number grows rightwards, so the tens digit begins at 100 itself. With
	// it the 20 unit digits fill 60 to 80 and 80 to 100.
	quads = draw(0, true);
	EXPECT_EQ(std::min(quads[3]->xmin, quads[3]->xmax), 100) << "otherwise it starts at x";
	EXPECT_EQ(quads[0]->blend, yrvo::hwr2::Draw2dBlend::kAdditive) << "a subtractive level swaps the blends";
}

TEST_F(HudElements, ThePositionNumberFadesInAfterTheStartAndSwellsOnAChange)
{
	Racing(2);
	Scoped<uint32_t> start(starttime, 100);
	// The start is at 100. Tic 101 still draws nothing and 102 is the first with a number; a
	// single digit in its two layers makes two quads.
	const struct
	{
		uint32_t level;
		std::size_t quads;
		int32_t alpha_level; // translucency level of the digits
	} rows[] = {{101, 0, 0}, {102, 2, 8}, {109, 2, 1}, {110, 2, 0}};
	for (const auto &row : rows)
	{
		Scoped<uint32_t> level(leveltime, row.level);
		yrvo::test::ClearTwodee();
		K_DrawZudaPositionNum(1);
		ASSERT_EQ(Quads().size(), row.quads) << row.level;
	}
	// The swelling adds up to three quarters and falls with the square of the delay: at 5 of 10
	// tics, (5 / 10) squared is 25 per cent of it, so the scale is 1 + 0.1875. At zero the number
	// is back at its plain size.
	players[0].positiondelay = 10;
	EXPECT_EQ(K_PositionNumScale(players[0]), FRACUNIT + 3 * FRACUNIT / 4);
	players[0].positiondelay = 5;
	EXPECT_EQ(K_PositionNumScale(players[0]), FRACUNIT + 25 * (3 * FRACUNIT / 4) / 100);
	players[0].positiondelay = 0;
	EXPECT_EQ(K_PositionNumScale(players[0]), FRACUNIT);
	// Out of lives and dead: no number.
	players[0].lives = 0;
	players[0].playerstate = PST_DEAD;
	// Well past the start, where a living player's number would be drawn, so an empty batch can
	// only come from the player being out.
	Scoped<uint32_t> level(leveltime, 200);
	yrvo::test::ClearTwodee();
	K_DrawZudaPositionNum(1);
	EXPECT_TRUE(Quads().empty());
}

TEST_F(HudElements, TheRankingsWindowFollowsTheViewedPlayer)
{
	const struct
	{
		int32_t lines, own;
		RankingWindow window;
	} rows[] = {{9, 5, {3, 7}}, {9, 7, {4, 8}}, {9, 1, {0, 4}}, {3, 2, {0, 2}}, {6, 3, {1, 5}}, {2, -1, {0, 1}}};
	for (const auto &row : rows)
	{
		const RankingWindow w = K_RankingWindow(row.lines, row.own);
		EXPECT_EQ(std::pair(w.first, w.last), std::pair(row.window.first, row.window.last))
			<< row.lines << " lines, own " << row.own;
	}
}

TEST_F(HudElements, TheRankingListsPlayersInPlaceAndSkipsTheAbsent)
{
	Racing(1);
	EXPECT_EQ(PositionFacesInfo().lines, 0) << "one player: no ranking";
	EXPECT_TRUE(K_drawZudaPositionFaces());

	Racing(4);
	players[0].position = 3, players[1].position = 1, players[2].position = 3, players[3].position = 2;
	View(2);
	PositionFacesInfo info;
	EXPECT_EQ(info.lines, 4);
	EXPECT_THAT(std::vector<int32_t>(info.ranked.begin(), info.ranked.begin() + 5),
		testing::ElementsAre(1, 3, 0, 2, -1));
	EXPECT_EQ(info.own_line, 3);

	// The column: places from the bottom up, 18 apart; a spectator leaves no gap.
	const auto places = [&] {
		std::vector<std::string> out;
		for (const std::string &d : Drawn([] { K_drawZudaPositionFaces(); }))
			if (d.starts_with("OPPRNK"))
				out.push_back(d);
		return out;
	};
	// The column is centred on y 102, which is FACE_Y + 10, whatever its length. Four lines stand
	// at 75 to 129; with one fewer the rest close up around the same middle, at 84, 102 and 120,
	// instead of leaving a hole.
	Scoped<int32_t> facex(FACE_X, 9), facey(FACE_Y, 92);
	EXPECT_EQ(places(),
		(std::vector<std::string>{"OPPRNK03@4,129", "OPPRNK03@4,111", "OPPRNK02@4,93", "OPPRNK01@4,75"}));
	players[3].spectator = true;
	EXPECT_EQ(places(), (std::vector<std::string>{"OPPRNK03@4,120", "OPPRNK03@4,102", "OPPRNK01@4,84"}));
}

TEST_F(HudElements, LapsShowTheLapOfTheTotal)
{
	Scoped<int32_t> x(LAPS_X, 9), y(LAPS_Y, 171);
	players[0].laps = 5;
	EXPECT_EQ(Text("TMFNT", [] { K_drawZudaLaps(); }), "3/3") << "never past the total";
	players[0].laps = 2;
	EXPECT_EQ(Drawn([] { K_drawZudaLaps(); })[0], "K_STLAPS@9,171");
	EXPECT_EQ(Text("TMFNT", [] { K_drawZudaLaps(); }), "2/3");
	// Four views: face digits below ten laps, two small digits from ten on.
	yrvo::test::UseSplitScreen(3);
	// Views in the left half use the LAPS anchor and those on the right the LAPS2 one. Both
	// numbers start 13 from their anchor and the total follows 14 after the current lap, so in
	// view 1 the first digit stands at 117 + 160 + 13 = 290.
	Scoped<int32_t> x2(LAPS2_X, 117), y2(LAPS2_Y, 88);
	const auto digits = [&] {
		std::vector<std::string> out;
		for (const std::string &d : Drawn([] { K_drawZudaLaps(); }))
			if (d.starts_with("OPPRNK") || d.starts_with("PINGN"))
				out.push_back(d);
		return out;
	};
	EXPECT_EQ(digits(), (std::vector<std::string>{"OPPRNK02@22,171", "OPPRNK03@36,171"}));
	// A total of 12 switches both numbers to two small digits 4 apart, so lap 2 is drawn as 02 to
	// keep the columns in line. The total decides this, not the lap the player is on.
	Scoped<uint8_t> many(numlaps, 12);
	View(1);
	players[1].laps = 2;
	// The right-hand anchor, 160 further in the right-hand view.
	EXPECT_EQ(digits(), (std::vector<std::string>{"PINGN0@290,88", "PINGN2@294,88", "PINGN1@304,88", "PINGN2@308,88"}));
}

TEST_F(HudElements, EmeraldsTakeTheirPlacesAndFlashInTurn)
{
	players[0].emeralds = 0b101; // the first and the third
	Scoped<uint32_t> level(leveltime, 2);
	// On an even tic the first emerald (0 xor 2) is plain, the third (2 xor 2) too.
	EXPECT_EQ(Drawn([] { K_drawZudaEmeralds(); }),
		(std::vector<std::string>{"K_EMERBK@235,163", "K_EMERC@269,163", "K_EMERC@278,171"}));
	// An emerald flashes when its index xor the tic is odd: 0 xor 3 = 3 and 2 xor 3 = 1, so both
	// do. The flash is a second picture laid over the first at the same place, not a replacement
	// for it. An emerald with an odd index would flash on the even tics.
	leveltime = 3;
	EXPECT_EQ(Drawn([] { K_drawZudaEmeralds(); }),
		(std::vector<std::string>{"K_EMERBK@235,163", "K_EMERC@269,163", "K_EMERW@269,163", "K_EMERC@278,171",
			"K_EMERW@278,171"}));
	// Four views: no plate, the narrow column at the laps anchor.
	yrvo::test::UseSplitScreen(3);
	Scoped<int32_t> x(LAPS_X, 3);
	leveltime = 2;
	EXPECT_EQ(Drawn([] { K_drawZudaEmeralds(); }), (std::vector<std::string>{"K_EMERC@18,54", "K_EMERC@22,62"}));
}

TEST_F(HudElements, ReachedPointsBobAndFlashTangerine)
{
	Scoped<uint32_t> rules(gametyperules, GTR_BUMPERS | GTR_POINTLIMIT);
	Scoped<int32_t> limit(g_pointlimit, 10), x(LAPS_X, 9), y(LAPS_Y, 171);
	// The flash follows the level's tics, the bob the clock's: both are stepped.
	const auto points = [&](uint32_t tic) {
		// Returns only the glyphs from x 84 on, 75 right of the anchor, which are the digits of
		// the points; the same font is also used further left in this counter.
		Scoped<uint32_t> level(leveltime, tic), clock(g_time.time, tic);
		yrvo::test::ClearTwodee();
		K_drawZudaBumpersOrKarma();
		std::vector<const yrvo::hwr2::Draw2dPatchQuad *> glyphs;
		for (const auto *q : Quads())
			if (names_[q->patch].starts_with("PINGF") && q->xmin >= 9 + 75)
				glyphs.push_back(q);
		return glyphs;
	};
	players[0].roundscore = 7;
	auto glyphs = points(0);
	ASSERT_EQ(glyphs.size(), 2u) << "the points as two digits";
	EXPECT_EQ(glyphs[0]->colormap, nullptr);
	// Kept as a number and not as a quad, because the next call of points clears the batch that
	// the returned pointers refer to.
	const float plain = glyphs[0]->ymin;
	players[0].roundscore = 12;
	glyphs = points(0);
	ASSERT_EQ(glyphs.size(), 2u);
	EXPECT_EQ(glyphs[0]->colormap, K_HudColormap(TC_RAINBOW, 33)) << "tangerine on tics with bit 2 clear";
	EXPECT_EQ(points(4)[0]->colormap, nullptr) << "plain on the others";
	bool bobbed = false;
	// Tries a whole second of tics, since the number passes through its resting height while
	// bobbing and any single tic might find it there.
	for (uint32_t tic = 0; tic < 35; tic++)
		bobbed |= points(tic)[0]->ymin != plain;
	EXPECT_TRUE(bobbed) << "the reached points bob";
}

// Gauges ------------------------------------------------------------------------------

TEST_F(HudElements, TheSpeedometerReadsEachUnit)
{
	Scoped<fixed16_t> scale(mapobjectscale, FRACUNIT);
	// The stats must be set before the top speed is asked for, as the percentage rows compare
	// against the value worked out from them.
	players[0].kartspeed = players[0].kartweight = 5;
	const fixed16_t top = K_GetZudaSpeed(&players[0], false, true);
	ASSERT_GT(top, 0);
	// The speed is divided by the map scale first and truncated last: 10 at scale 2 is 5 map
	// units, which in unit 2 is 5 * 2.17 = 10.85 and reads 10. Results stay within 0 to 999, so
	// neither a negative nor a huge speed can break the three-digit field.
	const struct
	{
		fixed16_t speed, scale;
		int32_t unit, value;
	} rows[] = {
		{FRACUNIT, FRACUNIT, 2, 2},          // 2.17 truncated
		{FRACUNIT, FRACUNIT, 3, 1},          // 1.35
		{10 * FRACUNIT, FRACUNIT, 4, 10},    // map units per tic
		{10 * FRACUNIT, 2 * FRACUNIT, 4, 5}, // at twice the scale
		{10 * FRACUNIT, 2 * FRACUNIT, 2, 10},
		{top, FRACUNIT, 1, 100}, // the top speed is 100 per cent
		{top / 2, FRACUNIT, 1, 50},
		{1000 * FRACUNIT, FRACUNIT, 4, 999}, // capped
		{-FRACUNIT, FRACUNIT, 4, 0},
	};
	for (const auto &row : rows)
	{
		Scoped<fixed16_t> s(mapobjectscale, row.scale);
		players[0].speed = row.speed;
		EXPECT_EQ(K_SpeedometerValue(players[0], row.unit), row.value) << row.unit << " " << row.speed;
	}
	// After the finish the last number holds, with the current unit's label.
	Scoped<int32_t> x(LAPS_X, 9), y(LAPS_Y, 171), unit(cv_kartspeedometer.value, 4);
	players[0].speed = 42 * FRACUNIT;
	// The first call matters beyond its own check: drawing while the player still races is what
	// stores 42. The second call finds the player finished at speed 0 and must repeat that number,
	// while the label already follows the new unit.
	const auto shown = [&] {
		std::vector<std::string> out;
		for (const std::string &d : Drawn([] { K_drawZudaSpeedometer(false); }))
			if (d.starts_with("OPPRNK") || d.starts_with("K_SPDML"))
				out.push_back(d);
		return out;
	};
	EXPECT_EQ(shown(),
		(std::vector<std::string>{"OPPRNK00@16,166", "OPPRNK04@22,166", "OPPRNK02@28,166", "K_SPDML4@38,166"}));
	players[0].exiting = 1;
	players[0].speed = 0;
	cv_kartspeedometer.value = 2;
	EXPECT_EQ(shown(),
		(std::vector<std::string>{"OPPRNK00@16,166", "OPPRNK04@22,166", "OPPRNK02@28,166", "K_SPDML2@38,166"}));
}

TEST_F(HudElements, ANegativeRingCountShowsTheMinusAndFlashes)
{
	Scoped<int32_t> x(LAPS_X, 9), y(LAPS_Y, 171);
	players[0].rings = -5;
	const std::vector<std::string> drawn = Drawn([] { K_drawRingCounter(false); });
	EXPECT_THAT(drawn, testing::Contains("RDEBTMIN@31,180"));
	EXPECT_EQ(Text("PINGF", [] { K_drawRingCounter(false); }), "") << "the digits are the timer's small font";
	// The count flashes while zero or below: coloured on some tics only.
	const auto coloured = [&](uint32_t tic) {
		Scoped<uint32_t> level(leveltime, tic);
		yrvo::test::ClearTwodee();
		K_drawRingCounter(false);
		for (const auto *q : Quads())
			if (names_[q->patch] == "RDEBTMIN")
				return q->colormap != nullptr;
		return false;
	};
	EXPECT_FALSE(coloured(0));
	EXPECT_TRUE(coloured(5));
	players[0].rings = 5;
	EXPECT_THAT(Drawn([] { K_drawRingCounter(false); }), testing::Not(testing::Contains("RDEBTMIN@31,180")));
}

// The item box ------------------------------------------------------------------------

TEST_F(HudElements, EachItemBoxRuleChoosesTheCentre)
{
	patch_t *vedevar = K_ItemIconSlot(KITEM_VEDEVAR, 0), *bolzan = K_ItemIconSlot(KITEM_BOLZAN, 0);
	patch_t *ruvazed = K_ItemIconSlot(KITEM_RUVAZED, 0), *rocket = K_ItemIconSlot(KITEM_ROCKETSNEAKER, 0);
	patch_t *sad = K_ItemIconSlot(KITEM_SAD, 0), *spb = K_ItemIconSlot(KITEM_SPB, 0);
	patch_t *banana = K_ItemIconSlot(KITEM_BANANA, 0);
	// A null patch and kp_nodraw are different answers. Null means that nothing is held, and then
	// not even the box is drawn; kp_nodraw is an empty centre, as during the roulette's start
	// delay, even with an item already in hand.
	const struct
	{
		const char *rule;
		// The lambdas capture nothing, so they convert to plain function pointers and each row can
		// carry its own way of setting up the player.
		void (*set)(player_t &);
		uint32_t tic;
		patch_t *patch;
		bool dark;
		itemblink_t blink;
		int32_t timer, timermax;
	} rows[] = {
		{"being stolen", [](player_t &p) { p.stealingtimer = static_cast<uint8_t>(-3); }, 0, vedevar, false,
			ITEMBLINK_SLOW, 0, 0},
		{"stealing, bit 2", [](player_t &p) { p.stealingtimer = 3; }, 2, vedevar, false, ITEMBLINK_NONE, 0, 0},
		{"Bolzan ticking", [](player_t &p) { p.bolzanexplode = 40; }, 0, bolzan, false, ITEMBLINK_FAST, 0, 0},
		{"Ruvazed charging", [](player_t &p) { p.ruvazedcharge = 9; }, 0, ruvazed, false, ITEMBLINK_FAST, 2, 7},
		{"rocket sneakers", [](player_t &p) { p.rocketsneakertimer = 400; }, 0, rocket, false, ITEMBLINK_FAST, 400,
			840 - 26},
		{"sad face", [](player_t &p) { p.sadtimer = 5; }, 0, sad, false, ITEMBLINK_SLOW, 0, 0},
		{"a roulette's start delay",
			[](player_t &p) {
				p.roulette.holdtics = 3;
				p.itemtype = KITEM_BANANA, p.itemamount = 1;
			},
			0, kp_nodraw, false, ITEMBLINK_NONE, 0, 0},
		{"nothing held", [](player_t &p) { p.itemtype = KITEM_BANANA; }, 0, nullptr, false, ITEMBLINK_NONE, 0, 0},
		{"an SPB", [](player_t &p) { p.itemtype = KITEM_SPB, p.itemamount = 1; }, 0, spb, true, ITEMBLINK_NONE, 0, 0},
		{"a blinking banana",
			[](player_t &p) {
				p.itemtype = KITEM_BANANA, p.itemamount = 1;
				p.itemflags = 2;
			},
			0, banana, false, ITEMBLINK_FAST, 0, 0},
		{"a kind outside the table", [](player_t &p) { p.itemtype = 90, p.itemamount = 1; }, 0, missingpat, false,
			ITEMBLINK_NONE, 0, 0},
		{"a count of no kind", [](player_t &p) { p.itemamount = 1; }, 0, kp_nodraw, false, ITEMBLINK_NONE, 0, 0},
	};
	for (const auto &row : rows)
	{
		// A fresh, zeroed player for each row, so that no earlier row's timer is left to win over
		// the rule being tested.
		player_t p{};
		row.set(p);
		Scoped<uint32_t> level(leveltime, row.tic);
		const itemboxcentre_t c = K_ItemBoxCentre(p, false);
		EXPECT_EQ(c.patch, row.patch) << row.rule;
		EXPECT_EQ(c.dark, row.dark) << row.rule;
		EXPECT_EQ(c.blink, row.blink) << row.rule;
		EXPECT_EQ(std::pair(c.timer, c.timermax), std::pair(row.timer, row.timermax)) << row.rule;
	}
}

TEST_F(HudElements, BlinkingItemsHideOrTurnHalfTranslucent)
{
	// The two blinks differ in their period: fast hides on tic 0 and shows on 1, while slow still
	// hides on 1 and shows on 2.
	const struct
	{
		itemblink_t blink;
		uint32_t tic;
		bool hidden;
	} rows[] = {{ITEMBLINK_FAST, 0, true}, {ITEMBLINK_FAST, 1, false}, {ITEMBLINK_SLOW, 1, true},
		{ITEMBLINK_SLOW, 2, false}, {ITEMBLINK_NONE, 0, false}};
	for (const auto &row : rows)
		EXPECT_EQ(K_ItemBlinkHidden(row.blink, row.tic), row.hidden) << row.blink << " at " << row.tic;

	Scoped<int32_t> x(ITEM_X, 5), y(ITEM_Y, 5);
	players[0].bolzanexplode = 40;
	players[0].itemtype = KITEM_BOLZAN, players[0].itemamount = 1;
	// Returns null when the item's picture is missing from the batch, which is how a hidden tic
	// shows. The quad belongs to the batch and is good only until the next call, so the opacity is
	// copied out below before drawing again.
	const auto bolzan = [&](uint32_t tic) -> const yrvo::hwr2::Draw2dPatchQuad * {
		Scoped<uint32_t> level(leveltime, tic);
		yrvo::test::ClearTwodee();
		K_drawZudaItem();
		for (const auto *q : Quads())
			if (names_[q->patch] == "K_ITBLZM")
				return q;
		return nullptr;
	};
	EXPECT_EQ(bolzan(0), nullptr) << "fast blink: hidden on even tics";
	ASSERT_NE(bolzan(1), nullptr);
	const float opaque = bolzan(1)->a;
	Scoped<int32_t> reduce(cv_reducevfx.value, 1);
	ASSERT_NE(bolzan(0), nullptr) << "with reduced effects nothing blinks";
	EXPECT_LT(bolzan(0)->a, opaque) << "it is half translucent instead";
}

TEST_F(HudElements, StacksShowTheirCount)
{
	Scoped<int32_t> x(ITEM_X, 5), y(ITEM_Y, 5);
	// This item has pictures for one to four orbiters. Three are shown by the picture alone; six
	// keep the picture for four and add the stacked box, the cross and the digit, TMFNT054 being a
	// 6.
	players[0].itemtype = KITEM_ZEDEROVO;
	players[0].itemamount = 3;
	EXPECT_EQ(Drawn([] { K_drawZudaItem(); }), (std::vector<std::string>{"K_ITBG@5,5", "K_ITORB3@5,5"}))
		<< "a large Zederovo stack below 5 shows its orbiters and no count";
	players[0].itemamount = 6;
	EXPECT_EQ(Drawn([] { K_drawZudaItem(); }),
		(std::vector<std::string>{"K_ITBG@5,5", "K_ITMUL@5,5", "K_ITORB4@5,5", "K_ITX@33,46", "TMFNT054@43,41"}));
	players[0].itemtype = KITEM_BANANA;
	players[0].itemamount = 0;
	EXPECT_TRUE(Drawn([] { K_drawZudaItem(); }).empty()) << "nothing held: no box at all";
}

// The reel scrolls by the roulette's offset (here 9 units up: half a slot of
// speed 1 before its last tic): the entry before the window below the centre
// in the player's colour, the next one above it, all inside the clip square.
TEST_F(HudElements, ASpinningReelShowsItsThreeEntriesInsideTheWindow)
{
	// With the frame fraction at 0 nothing is interpolated, so the offset is exactly 9. Entries
	// are 36 apart: the centre stands at 5 - 9 = -4, the one that passed at 32 and the next at
	// -40. The clip square from 12 to 48 is also 36 wide, so it holds one slot's worth of the
	// reel.
	Scoped<int32_t> x(ITEM_X, 5), y(ITEM_Y, 5);
	Scoped<fixed16_t> frac(rendertimefrac, 0);
	player_t &p = players[0];
	p.dye = 22;
	p.roulette.active = 1;
	p.roulette.reellength = 3;
	p.roulette.reel[0] = KITEM_SNEAKER, p.roulette.reel[1] = KITEM_BANANA, p.roulette.reel[2] = KITEM_SPB;
	p.roulette.index = 1, p.roulette.speed = 1, p.roulette.tics = 1;
	EXPECT_EQ(Drawn([] { K_drawZudaItem(); }),
		(std::vector<std::string>{"K_ITBG@5,5", "K_ITSHOE@5,32", "K_ITSPB@5,-40", "K_ITBANA@5,-4"}));
	const auto quads = Quads();
	ASSERT_EQ(quads.size(), 4u);
	EXPECT_EQ(quads[0]->clip, false) << "the box itself is not clipped";
	// The drawing order is the box, the entry below, the entry above and then the centre, so the
	// clipped reel entries are quads 1 to 3.
	for (std::size_t i = 1; i < 4; i++)
	{
		EXPECT_TRUE(quads[i]->clip);
		EXPECT_EQ(std::tuple(quads[i]->clip_left, quads[i]->clip_top, quads[i]->clip_right, quads[i]->clip_bottom),
			std::tuple(12.0f, 12.0f, 48.0f, 48.0f));
	}
	EXPECT_EQ(quads[1]->colormap, K_HudColormap(TC_RAINBOW, 22)) << "the entry that passed";
	EXPECT_EQ(quads[3]->colormap, nullptr);

	// The wrap at the reel's ends, and the small layout's quarter-size steps.
	p.roulette.index = 0;
	EXPECT_THAT(Drawn([] { K_drawZudaItem(); }), testing::Contains("K_ITSPB@5,32"));
	// Three views bring in the small box, with entries 16 apart and a scroll of 4: the centre is
	// at 5 - 4 = 1, its neighbours at 17 and -15. At index 0 the entry before it is the reel's
	// last, the SPB, so stepping back must wrap and not go below zero.
	Scoped<uint8_t> split(r_splitscreen, 2);
	Scoped<int32_t> x2(ITEM2_X, 200);
	EXPECT_EQ(Drawn([] { K_drawZudaItem(); }),
		(std::vector<std::string>{"K_ISBG@5,5", "K_ISSPB@5,17", "K_ISBANA@5,-15", "K_ISSHOE@5,1"}));
	EXPECT_EQ(std::tuple(Quads()[1]->clip_left, Quads()[1]->clip_top), std::tuple(21.0f, 20.0f));
	p.roulette.reellength = 0;
	EXPECT_EQ(Drawn([] { K_drawZudaItem(); }), (std::vector<std::string>{"K_ISBG@5,5"})) << "an empty reel";
}

// After the stop the held item settles by the stop's offset; while the box
// flashes, on odd tics, its neighbours settle with it.
TEST_F(HudElements, AStoppedReelSettlesAndItsNeighboursFlashWithTheCentre)
{
	Scoped<int32_t> x(ITEM_X, 5), y(ITEM_Y, 5);
	player_t &p = players[0];
	p.roulette.reellength = 3;
	p.roulette.reel[0] = KITEM_SNEAKER, p.roulette.reel[1] = KITEM_BANANA, p.roulette.reel[2] = KITEM_SPB;
	p.roulette.index = 1;
	p.itemtype = KITEM_BANANA, p.itemamount = 1;
	// The settling offset pushes the centre down by 4, to 9, and the neighbours with it, to 9 + 36
	// = 45 and 9 - 36 = -27. With reduced effects there is no flash, so the neighbours are absent
	// on odd tics too.
	p.karthud[khud_rouletteoffset] = 4 * FRACUNIT;
	p.karthud[khud_itemblink] = 20;
	const struct
	{
		uint32_t tic;
		bool reducevfx;
		std::vector<std::string> drawn;
	} rows[] = {
		{1, false, {"K_ITBG@5,5", "K_ITSHOE@5,45", "K_ITSPB@5,-27", "K_ITBANA@5,9"}},
		{2, false, {"K_ITBG@5,5", "K_ITBANA@5,9"}},
		{1, true, {"K_ITBG@5,5", "K_ITBANA@5,9"}},
	};
	for (const auto &row : rows)
	{
		Scoped<uint32_t> level(leveltime, row.tic);
		Scoped<int32_t> reduce(cv_reducevfx.value, row.reducevfx);
		EXPECT_EQ(Drawn([] { K_drawZudaItem(); }), row.drawn) << row.tic << (row.reducevfx ? " reduced" : "");
		if (row.tic & 1 && !row.reducevfx)
		{
			// The held item is drawn last, over its neighbours, so it is the batch's final quad.
			EXPECT_EQ(Quads().back()->colormap, K_HudColormap(TC_BLINK, 1)) << "the centre flashes white";
		}
	}
}

TEST_F(HudElements, TheSlotMachineSpinsItsSymbolsAndHidesOnceThePayoutIsDone)
{
	Scoped<int32_t> x(ITEM_X, 5), y(ITEM_Y, 5);
	Scoped<fixed16_t> frac(rendertimefrac, 0);
	player_t &p = players[0];
	p.roulette.ringbox = 1;
	p.roulette.reellength = 4;
	// Values 0 to 5 choose a symbol and 9 is deliberately outside them. The slots are 40 apart:
	// scrolled up by 10, the centre is at 5 - 10 = -5, the one before it at 35 and the next at
	// -45.
	p.roulette.reel[0] = 0, p.roulette.reel[1] = 4, p.roulette.reel[2] = 5, p.roulette.reel[3] = 9;
	p.roulette.index = 1, p.roulette.speed = 1, p.roulette.tics = 1; // 10 units up
	EXPECT_TRUE(Drawn([] { K_drawZudaSlotMachine(); }).empty()) << "stopped, nothing to pay";
	p.roulette.active = 1;
	EXPECT_EQ(Drawn([] { K_drawZudaSlotMachine(); }),
		(std::vector<std::string>{"K_RBBG@5,5", "K_RBBAR@5,35", "K_RBSEV@5,-5", "K_RBJACK@5,-45"}));
	EXPECT_EQ(std::tuple(Quads()[1]->clip_left, Quads()[1]->clip_top, Quads()[1]->clip_right),
		std::tuple(15.0f, 9.0f, 58.0f));
	// The centre stays empty, but its neighbours must still come out right: the one before is
	// entry 2, and the one after wraps round to entry 0.
	p.roulette.index = 3; // a symbol outside the six draws nothing
	EXPECT_EQ(Drawn([] { K_drawZudaSlotMachine(); }),
		(std::vector<std::string>{"K_RBBG@5,5", "K_RBJACK@5,35", "K_RBBAR@5,-45"}));
	p.roulette.active = 0;
	// The reel has stopped, so now the pending payout alone keeps the machine on screen; with
	// neither a spin nor a payout it was empty above.
	p.ringboxdelay = 20;
	p.karthud[khud_rouletteoffset] = 0;
	p.roulette.index = 1;
	EXPECT_EQ(Drawn([] { K_drawZudaSlotMachine(); }),
		(std::vector<std::string>{"K_RBBG@5,5", "K_RBBAR@5,45", "K_RBSEV@5,5", "K_RBJACK@5,-35"}))
		<< "the payout waits on the settled reel";
}

// The boss health bar ------------------------------------------------------------------

TEST_F(HudElements, TheBossBarTakesItsRowLitEdgesAndHitShake)
{
	bossstate_t boss{};
	boss.pinchpoint = 30;
	// The pinch rule comes first: at a shown value of 30, equal to the pinch point, the row is 3
	// although the bar is also draining. Above it, a target below the shown value gives row 2, and
	// a steady or filling bar row 1.
	const struct
	{
		uint8_t shown, target;
		int32_t row;
	} rows[] = {{80, 80, 1}, {80, 60, 2}, {60, 80, 1}, {30, 20, 3}, {10, 10, 3}};
	for (const auto &row : rows)
	{
		boss.shownbar = row.shown, boss.targetbar = row.target;
		EXPECT_EQ(K_BossBarRow(boss), row.row) << int{row.shown} << " to " << int{row.target};
	}
	// A bar of 5 segments of 22: the lit segments are each division's last and the bar's end.
	boss.shownbar = 100;
	boss.segmentlength = 22 * FRACUNIT;
	// Segments of 22 end at 22 - 1 = 21, then 43, 65 and 87. The fifth is cut short by the bar's
	// end, so its lit column is 99.
	std::vector<int32_t> lit;
	for (int32_t i = 0; i < 100; i++)
		if (K_BossBarSegmentEdge(boss, i))
			lit.push_back(i);
	EXPECT_EQ(lit, (std::vector<int32_t>{21, 43, 65, 87, 99}));
	boss.segmentlength = 0;
	EXPECT_FALSE(K_BossBarSegmentEdge(boss, 21)) << "an undivided bar";

	Scoped<bossstate_t> record(bossinfo, bossstate_t{});
	// The bar rests at 175 and shakes only once the exit ticker runs. An even count moves it down
	// and an odd one up: 20 gives +6 and 21 gives -6. The swing is limited, so a count of 60 moves
	// it by just 8.
	const struct
	{
		int32_t exit, impact, y;
	} shakes[] = {{0, 20, 175}, {17, 0, 175}, {17, 20, 181}, {17, 21, 169}, {17, 60, 183}};
	for (const auto &row : shakes)
	{
		Scoped<int32_t> exit(lt_exitticker, row.exit);
		bossinfo.shaketics = row.impact;
		EXPECT_EQ(K_BossBarY(), row.y) << row.exit << ", " << row.impact;
	}
}

TEST_F(HudElements, TheBossBarDrawsItsFrameAndShownHealthLeftwardsFromTheRight)
{
	Scoped<bossstate_t> record(bossinfo, bossstate_t{});
	bossinfo.active = true;
	// The batch then holds the right cap, ten frame columns, four filled ones and the left cap.
	// Both runs start at 297 and go left, so the filled columns begin at index 1 + 10 = 11 and lie
	// over the frame.
	bossinfo.framelength = 10, bossinfo.shownbar = 4, bossinfo.targetbar = 4;
	const std::vector<std::string> drawn = Drawn([] { K_drawBossHealthBar(); });
	ASSERT_EQ(drawn.size(), 1u + 10u + 4u + 1u);
	EXPECT_EQ(drawn.front(), "K_BOSB01@295,175") << "the right cap, mirrored leftwards from 296";
	EXPECT_TRUE(Quads().front()->flip);
	EXPECT_EQ(drawn.back(), "K_BOSB01@287,175") << "the left cap closes the frame";
	for (int32_t i = 0; i < 10; i++)
		EXPECT_EQ(drawn[1 + i], fmt::format("K_BOSB02@{},175", 297 - i));
	// The filled segments, row 1: plain, and lit at the end; one of them jitters a unit.
	int32_t moved = 0;
	// The last column shown is the end of the bar, so it takes the lit picture even though the bar
	// is undivided. Only the x is compared exactly, because one column may be moved vertically.
	for (int32_t i = 0; i < 4; i++)
	{
		const std::string &d = drawn[11 + i];
		EXPECT_TRUE(d.starts_with(fmt::format("K_BOSB0{}@{},", i == 3 ? 4 : 3, 297 - i))) << d;
		moved += !d.ends_with(",175");
	}
	EXPECT_LE(moved, 1);

	bossinfo.framelength = 1;
	EXPECT_TRUE(Drawn([] { K_drawBossHealthBar(); }).empty()) << "a closed frame";
}

// The minimap -------------------------------------------------------------------------

TEST_F(HudElements, MinimapPointsMapIntoTheFrameAndMirrorInEncore)
{
	// World x is scaled and the offset taken off: 320 / 16 - 10 = 10. World y grows upwards and
	// the screen's downwards, so y is negated: -160 / 16 - 4 = -14. Encore then mirrors the
	// finished x alone, giving -10.
	minimapinfo.zoom = FRACUNIT / 16;
	minimapinfo.offs_x = 10 * FRACUNIT;
	minimapinfo.offs_y = -4 * FRACUNIT;
	const struct
	{
		fixed16_t x, y;
		bool encore, shown;
		fixed16_t mx, my;
	} rows[] = {
		{320 * FRACUNIT, 160 * FRACUNIT, false, true, 10 * FRACUNIT, -14 * FRACUNIT},
		{320 * FRACUNIT, 160 * FRACUNIT, true, true, -10 * FRACUNIT, -14 * FRACUNIT},
		{0, 0, false, true, -10 * FRACUNIT, -4 * FRACUNIT},
		// Far outside the frame: clipped, never wrapped back into view.
		{INT32_MAX, 0, false, false, 0, 0},
		{INT32_MIN, INT32_MIN, false, false, 0, 0},
	};
	for (const auto &row : rows)
	{
		Scoped<bool> encore(encoremode, row.encore);
		// The results are compared only for points inside the frame; for the clipped ones the
		// return value is all that counts.
		fixed16_t mx = 0, my = 0;
		ASSERT_EQ(K_MinimapOffset(row.x, row.y, &mx, &my), row.shown) << row.x;
		if (row.shown)
		{
			EXPECT_EQ(std::pair(mx, my), std::pair(row.mx, row.my)) << row.x << (row.encore ? " encore" : "");
		}
	}
	// The minimap record is a plain global with no Scoped guard here, so it is emptied by hand; a
	// later test expects to begin without a picture.
	minimapinfo = {};
}

TEST_F(HudElements, TheProgressBarPlacesDistancesOnItsHundredAndTwentyUnits)
{
	// The bar runs from 0 at the start to 120 at the finish: 2500 of 5000 is 60, and 99 of 100
	// leaves 1.2, which truncates to 1. A total of zero must not be divided by. An unknown
	// distance gives -1, which a caller can tell from a player still at the start.
	const struct
	{
		uint32_t distance, total;
		int32_t units;
	} rows[] = {
		{0, 0, 0},              // no total
		{UINT32_MAX, 5000, -1}, // no distance known
		{0, 5000, 120},         // at the finish
		{5000, 5000, 0},        // at the start
		{2500, 5000, 60},
		{9000, 5000, 0}, // behind the start
		{0, 100, 120},   // totals below 120 take the exact ratio
		{50, 100, 60},
		{99, 100, 1},
		{0, 1, 120},
		{1, 1, 0},
	};
	for (const auto &row : rows)
		EXPECT_EQ(K_ProgressionBarPosition(row.distance, row.total), row.units) << row.distance << " of " << row.total;
}

// Each player's face at its place in the frame, the local player's last with
// its facing dot; the picture tinted by the leader; all mirrored in Encore.
TEST_F(HudElements, MinimapIconsSitOnTheirPlayers)
{
	Racing(3);
	Scoped<int32_t> skinsloaded(numskins, std::max(numskins, 1));
	Scoped<patch_t *> face(faceprefix[0][2], W_CachePatchName("K_CHILI1", ZT_HUDGFX));
	Scoped<int32_t> x(MINI_X, 270), y(MINI_Y, 84);
	// Icons are 16 wide and centred, with y turned upside down: player 1 at (-20, 5) is drawn at
	// 270 - 20 - 8 = 242 and 84 - 5 - 8 = 71. The dot lies 10 units from the player's centre in
	// the facing direction, here along x.
	const fixed16_t places[3][2] = {{10, 0}, {-20, 5}, {0, 0}};
	for (int32_t i = 0; i < 3; i++)
	{
		mobjs_[i].skin = &skins[0];
		// Old and current positions are the same, so interpolation gives this place at whatever
		// fraction of a tic the frame falls.
		mobjs_[i].x = mobjs_[i].old_x = places[i][0] * FRACUNIT;
		mobjs_[i].y = mobjs_[i].old_y = places[i][1] * FRACUNIT;
	}
	players[2].exiting = 1; // finished players leave the map
	// Racing put player 0 in place 1, so its colour is the one that must tint the picture.
	players[0].dye = 22;
	minimapinfo.minimap_pic = W_CachePatchName("K_ITBG", ZT_HUDGFX);
	minimapinfo.map_w = minimapinfo.map_h = 100;
	minimapinfo.zoom = FRACUNIT;
	EXPECT_EQ(Drawn([] { K_drawZudaMinimap(); }),
		(std::vector<std::string>{"K_ITBG@270,84", "K_CHILI1@242,71", "K_CHILI1@272,76", "MMAPDOT@289,83"}));
	ASSERT_NE(K_HudColormap(TC_DEFAULT, 22), nullptr);
	EXPECT_EQ(Quads()[0]->colormap, K_HudColormap(TC_DEFAULT, 22)) << "tinted in the leader's colour";

	// Everything mirrors about x 270: player 0 moves from 280 to 260, so its icon starts at 252,
	// and the dot goes to the other side of it. The 50 wide picture is flipped and now covers 220
	// to 270.
	Scoped<bool> encore(encoremode, true);
	// The picture turns about its offset point (here its left edge).
	EXPECT_EQ(Drawn([] { K_drawZudaMinimap(); }),
		(std::vector<std::string>{"K_ITBG@220,84", "K_CHILI1@282,71", "K_CHILI1@252,76", "MMAPDOT@249,83"}));
	EXPECT_TRUE(Quads()[0]->flip);
	minimapinfo = {};
}

// On a special stage's bar the players and the catcher sit by their distance
// of the stage's total (1200: a unit every 10).
TEST_F(HudElements, TheSpecialStageBarPlacesPlayersAndTheCatcherByTheirDistance)
{
	Racing(2);
	Scoped<int32_t> skinsloaded(numskins, std::max(numskins, 1));
	Scoped<patch_t *> face(faceprefix[0][2], W_CachePatchName("K_CHILI1", ZT_HUDGFX));
	Scoped<specialstageinfo_t> stage(specialstageinfo, specialstageinfo_t{});
	// The bar asks for the catcher's distance through a hook, so the test can supply 300 without
	// running a stage.
	Scoped<uint32_t (*)()> distance(racehooks.ufo_distance, [] { return uint32_t{300}; });
	mobj_t &ufo = mobjs_[3];
	ufo.health = 2;
	// The bar's picture is placed by its middle, 160, and its units run from 100 to 220. Distance
	// 600 of 1200 is 60 units, so the face is at 160 - 8 = 152; the catcher's 300 gives 90 units,
	// and its 8 wide icon starts at 190 - 4 = 186.
	specialstageinfo = {true, &ufo, 1200, 0};
	mobjs_[0].skin = mobjs_[1].skin = &skins[0];
	players[0].distancetofinish = 600;
	players[1].distancetofinish = 1200;
	EXPECT_EQ(Drawn([] { K_drawZudaMinimap(); }),
		(std::vector<std::string>{"MINIPROG@160,180", "K_CHILI1@92,172", "UFOMAP@186,176", "K_CHILI1@152,172"}))
		<< "the other player, the catcher, then the local player";
	ufo.health = 1; // smashed: the emerald it carries takes its place, a super emerald past the seventh
	for (const int32_t number : {1, 7, 8, 14})
	{
		ufo.cvmem = number;
		EXPECT_THAT(Drawn([] { K_drawZudaMinimap(); }),
			testing::Contains(testing::StartsWith(number > 7 ? "SUPMAP@186,176" : "EMEMAP@186,176")))
			<< number;
	}
	// Set to a number that drew an emerald a moment ago, so that its absence below is due to the
	// missing hook.
	ufo.cvmem = 7;
	Scoped<uint32_t (*)()> none(racehooks.ufo_distance, nullptr);
	EXPECT_THAT(Drawn([] { K_drawZudaMinimap(); }), testing::Not(testing::Contains(testing::StartsWith("EMEMAP"))));
}

TEST_F(HudElements, BossWeakSpotsBlinkOnTheMinimapInTheirColour)
{
	Scoped<bossstate_t> record(bossinfo, bossstate_t{});
	bossinfo.active = true;
	mobj_t &spot = mobjs_[3];
	// At full zoom and without an offset the spot maps to 280,84, and the 12 wide marker is
	// centred on it: 280 - 6 = 274 and 84 - 6 = 78.
	spot.x = spot.old_x = 10 * FRACUNIT;
	bossinfo.spots[0] = {&spot, 1, 0, 40, true};
	minimapinfo.minimap_pic = W_CachePatchName("K_ITBG", ZT_HUDGFX);
	minimapinfo.map_w = minimapinfo.map_h = 100;
	minimapinfo.zoom = FRACUNIT;
	Scoped<int32_t> x(MINI_X, 270), y(MINI_Y, 84);
	// The blink runs on the spot's remaining time, not on the level's tics: shown at 100, gone at
	// 99, back at 88. Type 0 marks an unused entry, which stays hidden even though its object is
	// still set.
	const struct
	{
		int32_t time, type;
		bool shown;
	} rows[] = {{100, 1, true}, {99, 1, false}, {88, 1, true}, {0, 1, true}, {50, 0, false}};
	for (const auto &row : rows)
	{
		bossinfo.spots[0].time = row.time, bossinfo.spots[0].type = row.type;
		const std::vector<std::string> drawn = Drawn([] { K_drawZudaMinimap(); });
		EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "MMAPWANT@274,78"), row.shown ? 1 : 0) << row.time;
		if (row.shown)
		{
			EXPECT_EQ(Quads().back()->colormap, K_HudColormap(TC_RAINBOW, 40));
		}
	}
	minimapinfo = {};
}

TEST_F(HudElements, TheMinimapDrawsNothingWithoutAPictureOrAFrame)
{
	Racing(2);
	yrvo::test::ClearTwodee();
	K_drawZudaMinimap();
	EXPECT_TRUE(Quads().empty()) << "no picture";
	// The picture alone is not enough: the frame's width and height are still zero, so there is no
	// area to place anyone in, and the map is left out whole, icons included.
	patch_t *picture = W_CachePatchName("K_ITBG", ZT_HUDGFX);
	minimapinfo.minimap_pic = picture;
	yrvo::test::ClearTwodee();
	K_drawZudaMinimap();
	EXPECT_TRUE(Quads().empty()) << "an empty frame";
	minimapinfo = {};
}

} // namespace
} // namespace unity_hud_hud_elements_test
