// The HUD's pictures: the font table and its glyphs, the patch loader with
// its placeholder, the race HUD's slots and button glyphs, item icons and map
// thumbnails, and what an add-on replaces.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "playsim/d_player.h"
#include "resources/r_patch.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "support/engine_states.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "game/g_demo.h"
#include "render/r_fps.h"
#include "support/scoped_value.h"

#include <map>
#include "game/g_game.h"

namespace unity_hud_hud_graphics_test
{

using yrvo::fixtures::SolidPatch;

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

class HudGraphics : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(kMode320x200);
	}
	// A base archive with the placeholder picture (4 x 4) and these lumps,
	// loaded as start-up loads it.
	void UseBase(std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps)
	{
		lumps.emplace_back("MISSING", SolidPatch(4, 4));
		AddLumps(lumps);
		W_LoadMissingPatch();
	}
	// Adds an archive the way the running game does, through the add-on set-up.
	void AddAddon(const std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> &lumps)
	{
		yrvo::fixtures::WadBuilder wad;
		for (const auto &[name, bytes] : lumps)
			wad.Lump(name, bytes);
		const std::string path = Write("addon" + std::to_string(++addons_) + ".wad", wad.Build());
		log += yrvo::test::Captured([&] { ASSERT_TRUE(P_AddWadFile(path.c_str())); });
	}
	int addons_ = 0;
};

// Fonts ----------------------------------------------------------------------------

TEST_F(HudGraphics, TheGameRegistersItsFontsInTheirNumbering)
{
	UseBase({});
	HU_ResetFonts();
	HU_RegisterFonts();
	ASSERT_EQ(fontc, HU_FONTS);
	struct Row
	{
		int32_t number;
		const char *prefix;
		int start, size, digits;
	};
	const Row rows[] = {{0, "STCFN", 22, 105, 3}, {5, "LTFNT", 33, 94, 3}, {6, "CRFNT", 33, 58, 3},
		{11, "STTNUM", 0, 10, 1}, {14, "PRFN", 0, 10, 1}, {15, "ROLNUM", 48, 10, 2}, {18, "TMFNT", 34, 24, 3},
		{24, "PINGF", 34, 24, 3}};
	for (const Row &row : rows)
	{
		SCOPED_TRACE(row.number);
		EXPECT_STREQ(fontv[row.number].prefix, row.prefix);
		EXPECT_EQ(fontv[row.number].font.start, row.start);
		EXPECT_EQ(fontv[row.number].font.size, row.size);
		EXPECT_EQ(fontv[row.number].settings & 3, row.digits);
	}
}

// The lump of a glyph is the prefix and the character code in the font's
// digits; a font without lumps stays registered with empty glyphs.
TEST_F(HudGraphics, GlyphsLoadByPrefixAndDigitsAndMissingOnesStayEmpty)
{
	UseBase({{"STCFN065", SolidPatch(6, 8)}, {"STTNUM7", SolidPatch(5, 9)}, {"ROLNUM48", SolidPatch(7, 7)},
		{"TNYFN065", SolidPatch(3, 5)}});
	HU_ResetFonts();
	const struct
	{
		int32_t font;
		int code, width;
	} glyphs[] = {{0, 'A', 6}, {11, 7, 5}, {15, '0', 7}, {2, 'A', 3}};
	for (const auto &g : glyphs)
	{
		SCOPED_TRACE(g.font);
		const font_t *font = HU_Font(g.font);
		ASSERT_NE(font, nullptr);
		patch_t *glyph = font->font[g.code - font->start];
		ASSERT_NE(glyph, nullptr);
		EXPECT_EQ(glyph->width, g.width);
	}
	EXPECT_EQ(HU_Font(0)->font['B' - 22], nullptr) << "an optional glyph never takes the placeholder";
	const font_t *empty = HU_Font(8);
	for (int i = 0; i < empty->size; i++)
		ASSERT_EQ(empty->font[i], nullptr);
	EXPECT_EQ(HU_Font(HU_FONTS), nullptr);
	EXPECT_EQ(HU_Font(-1), nullptr);
}

TEST_F(HudGraphics, TheThirtyThirdFontIsRefusedAndChangesNothing)
{
	UseBase({{"EXTRA065", SolidPatch(2, 2)}});
	HU_ResetFonts();
	HU_RegisterFonts();
	hufont_t spec = {};
	spec.font.start = 65;
	spec.font.size = 1;
	std::snprintf(spec.prefix, sizeof spec.prefix, "EXTRA");
	spec.settings = 3;
	for (int32_t n = HU_FONTS; n < MAX_FONTS; n++)
		ASSERT_EQ(Font_Register(spec), n);
	EXPECT_EQ(fontv[MAX_FONTS - 1].font.font[0]->width, 2) << "Font_Register loads at once";
	EXPECT_EQ(Font_DumbRegister(spec), -1);
	EXPECT_EQ(Font_Register(spec), -1);
	EXPECT_EQ(fontc, MAX_FONTS);
}

// The loader and the placeholder -----------------------------------------------------

TEST_F(HudGraphics, RequiredSlotsTakeThePlaceholderAndOptionalOnesKeepTheirPicture)
{
	UseBase({{"K_THERE", SolidPatch(3, 3)}, {"K_LONGNA", SolidPatch(5, 5)}});
	patch_t *slot = nullptr;
	EXPECT_EQ(HU_UpdateOrBlankPatch(&slot, true, "K_%s", "THERE")->width, 3);
	patch_t *kept = slot;
	EXPECT_EQ(HU_UpdateOrBlankPatch(&slot, false, "K_GONE"), kept);
	EXPECT_EQ(HU_UpdateOrBlankPatch(&slot, true, "K_GONE"), missingpat);
	EXPECT_EQ(HU_UpdateOrBlankPatch(nullptr, true, "K_THERE"), kept) << "no slot: the picture is only returned";
	EXPECT_EQ(HU_UpdateOrBlankPatch(&slot, true, "K_LONGNAME")->width, 5) << "names are cut to 8 characters";
}

TEST_F(HudGraphics, StartingWithoutThePlaceholderIsFatal)
{
	AddLumps({{"STCFN065", SolidPatch(6, 8)}});
	EXPECT_DEATH(HU_Init(), "HU_LoadGraphics: \"MISSING\" patch not present in resource files.");
}

// HU_Init loads the placeholder first, then the fonts and shared pictures;
// a dedicated server gets no fonts.
TEST_F(HudGraphics, StartUpLoadsThePlaceholderThenFontsAndSharedPictures)
{
	AddLumps({{"MISSING", SolidPatch(4, 4)}, {"STCFN065", SolidPatch(6, 8)}, {"FRAMESL", SolidPatch(2, 9)}});
	HU_Init();
	ASSERT_NE(missingpat, nullptr);
	EXPECT_EQ(fontc, HU_FONTS);
	EXPECT_EQ(HU_Font(0)->font['A' - 22]->width, 6);
	EXPECT_EQ(HU_FrameSlash()->width, 2);
	EXPECT_EQ(HU_BlankLevelPatch(), missingpat) << "a missing shared picture shows the placeholder";

	HU_ResetFonts();
	yrvo::test::UseDedicatedServer();
	HU_Init();
	EXPECT_EQ(fontc, 0);
}

// The race HUD's slots ------------------------------------------------------------

TEST_F(HudGraphics, EveryItemKindHasItsIconNameAndSlot)
{
	struct Row
	{
		int32_t item;
		const char *large, *small;
	};
	const Row rows[] = {{KITEM_SNEAKER, "K_ITSHOE", "K_ISSHOE"}, {KRITEM_DUALSNEAKER, "K_ITSHOE", "K_ISSHOE"},
		{KRITEM_TRIPLESNEAKER, "K_ITSHOE", "K_ISSHOE"}, {KITEM_ROCKETSNEAKER, "K_ITRSHE", "K_ISRSHE"},
		{KITEM_INVINCIBILITY, "K_ITINV1", "K_ISINV1"}, {KITEM_BANANA, "K_ITBANA", "K_ISBANA"},
		{KRITEM_TRIPLEBANANA, "K_ITBANA", "K_ISBANA"}, {KITEM_BOLZAN, "K_ITBLZM", "K_ISBLZM"},
		{KITEM_ZEDEROVO, "K_ITORB1", "K_ISORBN"}, {KRITEM_TRIPLEZEDEROVO, "K_ITORB3", "K_ISORBN"},
		{KRITEM_QUADZEDEROVO, "K_ITORB4", "K_ISORBN"}, {KITEM_RIDU, "K_ITRIDU", "K_ISRIDU"},
		{KRITEM_DUALJAWZ, "K_ITRIDU", "K_ISRIDU"}, {KITEM_MINE, "K_ITMINE", "K_ISMINE"},
		{KITEM_LANDMINE, "K_ITLNDM", "K_ISLNDM"}, {KITEM_RUVAZED, "K_ITBHOG", "K_ISBHOG"},
		{KITEM_SPB, "K_ITSPB", "K_ISSPB"}, {KITEM_GROW, "K_ITGROW", "K_ISGROW"}, {KITEM_SHRINK, "K_ITSHRK", "K_ISSHRK"},
		{KITEM_LIGHTNINGSHIELD, "K_ITTHNS", "K_ISTHNS"}, {KITEM_BUBBLESHIELD, "K_ITBUBS", "K_ISBUBS"},
		{KITEM_FLAMESHIELD, "K_ITFLMS", "K_ISFLMS"}, {KITEM_VEDEVAR, "K_ITHYUD", "K_ISHYUD"},
		{KITEM_POGOSPRING, "K_ITPOGO", "K_ISPOGO"}, {KITEM_SUPERRING, "K_ITRING", "K_ISRING"},
		{KITEM_KITCHENSINK, "K_ITSINK", "K_ISSINK"}, {KITEM_DROPTARGET, "K_ITDTRG", "K_ISDTRG"},
		{KITEM_GARDENTOP, "K_ITGTOP", "K_ISGTOP"}, {KITEM_DERURIZE, "K_ITGBOM", "K_ISGBOM"},
		{KRITEM_TRIPLEDERURIZE, "K_ITGBOM", "K_ISGBOM"}, {KITEM_NONE, "K_ITSAD", "K_ISSAD"},
		{KITEM_SAD, "K_ITSAD", "K_ISSAD"}, {NUMKARTRESULTS, "K_ITSAD", "K_ISSAD"}, {-77, "K_ITSAD", "K_ISSAD"}};
	for (const Row &row : rows)
	{
		SCOPED_TRACE(row.item);
		EXPECT_STREQ(K_GetItemPatch(row.item, false), row.large);
		EXPECT_STREQ(K_GetItemPatch(row.item, true), row.small);
	}

	// Each kind's three slots hold the pictures of its three names.
	std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps;
	for (int32_t item = KITEM_SNEAKER; item < NUMKARTITEMS; item++)
	{
		const std::string large = K_GetItemPatch(item, false), small = K_GetItemPatch(item, true);
		lumps.emplace_back(large, SolidPatch(item, 1));
		lumps.emplace_back(small, SolidPatch(item, 2));
		if (item != KITEM_ZEDEROVO && item != KITEM_INVINCIBILITY)
			lumps.emplace_back("ISPY" + large.substr(4), SolidPatch(item, 3));
	}
	lumps.emplace_back("ISPYINV1", SolidPatch(KITEM_INVINCIBILITY, 3));
	lumps.emplace_back("ISPYORBN", SolidPatch(KITEM_ZEDEROVO, 3));
	lumps.emplace_back("K_ITSAD", SolidPatch(40, 1));
	UseBase(lumps);
	K_LoadZudaHUDGraphics();
	for (int32_t item = KITEM_SNEAKER; item < NUMKARTITEMS; item++)
		for (int32_t size = 0; size < 3; size++)
		{
			SCOPED_TRACE(fmt::format("item {} size {}", item, size));
			const patch_t *icon = K_ItemIconSlot(item, size);
			ASSERT_NE(icon, nullptr);
			EXPECT_EQ((std::pair<int32_t, int32_t>(icon->width, icon->height)),
				(std::pair<int32_t, int32_t>(item, size + 1)));
		}
	EXPECT_EQ(K_ItemIconSlot(KITEM_NONE, 0)->width, 40);
	EXPECT_EQ(K_ItemIconSlot(NUMKARTITEMS, 1), missingpat);
	EXPECT_EQ(K_ItemIconSlot(KITEM_SAD, 2), nullptr) << "the sad face has no spy size";
}

// Button glyphs: the pair of the kind and glyph set, at rest or pressed, and
// pressed for 16 tics then at rest for 16 when animated.
TEST_F(HudGraphics, ButtonsDrawTheirGlyphAtRestOrPressed)
{
	UseBase({{"TLB_A", SolidPatch(10, 1)}, {"TLB_AB", SolidPatch(10, 2)}, {"TLB_N", SolidPatch(11, 1)},
		{"TLB_NB", SolidPatch(11, 2)}, {"TLB_T", SolidPatch(12, 1)}, {"TLB_TB", SolidPatch(12, 2)},
		{"TLB_G", SolidPatch(13, 1)}});
	K_LoadZudaHUDGraphics();
	struct Case
	{
		int32_t button, version, pressed; // pressed -1: animated at tics
		uint32_t tics;
		int width, height;
	};
	const Case cases[] = {{0, 0, 0, 0, 10, 1}, {0, 0, 1, 0, 10, 2}, {0, 1, 0, 0, 11, 1}, {0, 7, 1, 0, 11, 2},
		{13, 0, 0, 0, 12, 1}, {13, 1, 1, 0, 12, 2}, {6, 0, 0, 0, 13, 1}, {0, 0, -1, 15, 10, 2}, {0, 0, -1, 16, 10, 1},
		{0, 0, -1, 32, 10, 2}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(fmt::format("button {} version {} pressed {} tics {}", c.button, c.version, c.pressed, c.tics));
		buttonpair_t pair;
		ASSERT_TRUE(K_ButtonPair(c.button, c.version, &pair));
		yrvo::test::ClearTwodee();
		if (c.pressed < 0)
			K_drawButtonAnim(4 * FRACUNIT, 5 * FRACUNIT, 0, pair, c.tics);
		else
			K_drawButton(4 * FRACUNIT, 5 * FRACUNIT, 0, pair, c.pressed == 1);
		const auto quads = Quads();
		ASSERT_EQ(quads.size(), 1u);
		EXPECT_EQ((std::pair<int32_t, int32_t>(quads[0]->patch->width, quads[0]->patch->height)),
			(std::pair<int32_t, int32_t>(c.width, c.height)));
		EXPECT_EQ(quads[0]->xmin, 4);
	}
	EXPECT_EQ(kp_button_start[1], missingpat) << "TLB_GB is missing";
	buttonpair_t none;
	EXPECT_FALSE(K_ButtonPair(14, 0, &none));
}

// An add-on replaces exactly the pictures it holds: one glyph of one font,
// one slot of the race HUD; the older archive's pictures stay.
TEST_F(HudGraphics, AnAddonReplacesOnlyThePicturesItHolds)
{
	UseBase({{"STCFN065", SolidPatch(6, 8)}, {"STCFN066", SolidPatch(6, 8)}, {"K_ITSHOE", SolidPatch(30, 30)},
		{"K_ISSHOE", SolidPatch(15, 15)}, {"TLB_A", SolidPatch(10, 10)}, {"HUD_TV1", SolidPatch(8, 8)}});
	HU_LoadGraphics();
	ST_LoadGraphics();
	patch_t *b = HU_Font(0)->font['B' - 22];
	patch_t *small = K_ItemIconSlot(KITEM_SNEAKER, 1);
	patch_t *button = kp_button_a[0][0];
	ASSERT_EQ(K_ItemIconSlot(KITEM_BANANA, 0), missingpat);

	AddAddon({{"STCFN065", SolidPatch(9, 9)}, {"K_ITSHOE", SolidPatch(31, 31)}, {"K_ITBANA", SolidPatch(20, 20)}});
	EXPECT_EQ(HU_Font(0)->font['A' - 22]->width, 9);
	EXPECT_EQ(HU_Font(0)->font['B' - 22], b);
	EXPECT_EQ(K_ItemIconSlot(KITEM_SNEAKER, 0)->width, 31);
	EXPECT_EQ(K_ItemIconSlot(KITEM_SNEAKER, 1), small);
	EXPECT_EQ(K_ItemIconSlot(KITEM_BANANA, 0)->width, 20) << "a placeholder slot takes the add-on's picture";
	EXPECT_EQ(kp_button_a[0][0], button);

	// A second add-on without those names leaves the first one's pictures.
	AddAddon({{"K_ITBANA", SolidPatch(21, 21)}});
	EXPECT_EQ(K_ItemIconSlot(KITEM_SNEAKER, 0)->width, 31);
	EXPECT_EQ(K_ItemIconSlot(KITEM_BANANA, 0)->width, 21);
}

TEST_F(HudGraphics, AnAddonPictureThatIsNoPictureShowsThePlaceholderWithOneError)
{
	UseBase({{"K_ITSHOE", SolidPatch(30, 30)}});
	K_LoadZudaHUDGraphics();
	AddAddon({{"K_ITSHOE", yrvo::fixtures::Bytes{1, 2, 3}}});
	EXPECT_EQ(K_ItemIconSlot(KITEM_SNEAKER, 0), missingpat);
	EXPECT_THAT(log, testing::HasSubstr("K_ITSHOE"));
	const std::string twice = yrvo::test::Captured([] { ST_LoadGraphics(); });
	EXPECT_EQ(twice.find("K_ITSHOE"), std::string::npos) << "the broken lump is named once";
}

// Thumbnails: the header's picture, the blank-level picture without one, the
// no-level picture past the table; a mirrored one covers the same box.
TEST_F(HudGraphics, MapThumbnailsScaleToTheirWidthAndFallBack)
{
	UseBase({{"BLANKLVL", SolidPatch(320, 200)}, {"M_NOLVL", SolidPatch(320, 100)}});
	P_AllocMapHeader(0);
	P_AllocMapHeader(1);
	yrvo::fixtures::IndexedPicture picture;
	picture.width = 320;
	picture.height = 180;
	picture.pixels.assign(320 * 180, 5);
	const yrvo::fixtures::Bytes lump = yrvo::fixtures::PatchLump(picture);
	mapheaderinfo[1]->picture = Patch_Create(lump.data(), lump.size(), nullptr);
	const struct
	{
		uint16_t map;
		uint32_t flags;
		float xmin, xmax, ymax;
	} cases[] = {{0, 0, 100, 180, 50}, {1, 0, 100, 180, 45}, {static_cast<uint16_t>(nummapheaders), 0, 100, 180, 25},
		{1, V_FLIP, 100, 180, 45}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.map);
		yrvo::test::ClearTwodee();
		K_DrawMapThumbnail(100 * FRACUNIT, 0, 80 * FRACUNIT, c.flags, c.map, nullptr);
		const auto quads = Quads();
		ASSERT_EQ(quads.size(), 1u);
		EXPECT_EQ(quads[0]->xmin, c.xmin);
		EXPECT_EQ(quads[0]->xmax, c.xmax);
		EXPECT_EQ(quads[0]->ymax, c.ymax);
		EXPECT_EQ(quads[0]->flip, (c.flags & V_FLIP) != 0);
	}
	Patch_Free(mapheaderinfo[1]->picture);
	mapheaderinfo[1]->picture = nullptr;
}

// A character's faces are the first frames of its "XTRA" sprites; with one
// frame, the other two places show the placeholder.
TEST_F(HudGraphics, FacesAreTheFirstExtraFramesOfEachCharacter)
{
	AddLumps({{"MISSING", SolidPatch(4, 4)}, {"S_SKIN", yrvo::fixtures::ToBytes("name = facer\n")},
		{"STINA0", SolidPatch(8, 8)}, {"XTRAA0", SolidPatch(7, 9)}});
	W_LoadMissingPatch();
	yrvo::test::Captured([] { R_InitSkins(); });
	ASSERT_EQ(numskins, 1);
	ASSERT_NE(faceprefix[0][0], nullptr);
	EXPECT_EQ(faceprefix[0][0]->height, 9);
	EXPECT_EQ(faceprefix[0][1], missingpat);
	EXPECT_EQ(faceprefix[0][2], missingpat);
}

// Under the race time: the restart hint in a live time attack, the recorded
// finish and best lap in an attack replay, each label ending where its time begins.
TEST_F(HudGraphics, TimeAttackShowsTheRestartHintOrTheRecordedTimes)
{
	std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps;
	for (int c = 33; c <= 126; c++)
		lumps.emplace_back(fmt::format("TNYFN{:03d}", c), SolidPatch(4, 6));
	for (int c = 34; c <= 57; c++)
		lumps.emplace_back(fmt::format("OPPRF{:03d}", c), SolidPatch(5, 7));
	UseBase(lumps);
	yrvo::test::JoinPlayers(1);
	stplyr = &players[0];
	R_SetViewContext(0);
	const auto rows = [] {
		yrvo::test::ClearTwodee();
		K_drawZudaHUD();
		std::map<float, std::pair<float, float>> spans; // by top: left and right ends
		for (const auto *q : Quads())
		{
			// The letters of the two fonts (the race HUD's other pictures are the 4 x 4 placeholder).
			if (!q->patch || q->patch->height < 6)
				continue;
			auto [it, added] = spans.try_emplace(q->ymin, q->xmin, q->xmax);
			it->second = {std::min(it->second.first, q->xmin), std::max(it->second.second, q->xmax)};
		}
		return spans;
	};
	yrvo::test::UseAttackMode(1);
	auto live = rows();
	ASSERT_EQ(live.size(), 1u);
	// Right-aligned text ends one unit of letter spacing short of its x.
	EXPECT_EQ(live.begin()->second.second, 301 - 1) << "right-aligned at 301";

	yrvo::test::Scoped<int32_t> playback(demo.playback, 1);
	yrvo::test::Scoped<uint32_t> finish(hu_demotime, 35 * 75 + 7);
	yrvo::test::Scoped<uint32_t> lap(hu_demolap, UINT32_MAX);
	yrvo::test::UseAttackMode(3);
	const auto replay = rows();
	// Two rows of label (at y) and time (at y + 1), 10 apart from TIME_Y + 18.
	ASSERT_EQ(replay.size(), 4u);
	const std::vector<float> tops = {27, 28, 37, 38};
	std::size_t i = 0;
	for (const auto &[top, span] : replay)
		EXPECT_EQ(top, tops[i++]);
	EXPECT_EQ(replay.at(28).second, 300);
	EXPECT_EQ(replay.at(27).second + 1, replay.at(28).first) << "the label ends where the time begins";
	yrvo::test::UseAttackMode(0);
}

} // namespace
} // namespace unity_hud_hud_graphics_test
