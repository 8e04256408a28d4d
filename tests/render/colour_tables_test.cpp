// The colour tables of the software renderer: the nearest-colour index,
// translucency and blend tables with their thread, the base light tables and
// their Encore rows, level colormap lumps, and extra colormaps' light tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "colour_test_util.h"
#include "console/console.h"
#include "core/z_zone.h"
#include "render/r_data.h"
#include "render/r_draw.h"
#include "resources/picture_test_util.h"
#include "resources/w_wad.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "world/r_defs.h"

namespace unity_render_colour_tables_test
{

using namespace colourtest;
using picturetest::ScopedTestPalette;
using testing::HasSubstr;

namespace
{

// Compares the renderer's colour tables with results worked out the slow way: each blend is
// computed in full colour and then matched to the nearest palette entry. Most tests install a
// palette first, then add an archive with the table lumps, then call the start-up function under
// test, because the tables are built from both. Palette, tables and colormap list are global
// state, so a palette change or a reset affects what later calls return. Table entries are
// addressed as row * 256 + column throughout.
constexpr int32_t AST_COPY = 0, AST_TRANSLUCENT = 1;

// Packs red into the lowest byte and alpha into the highest, the layout ASTBlendPixel takes. Alpha
// is widened to unsigned first, since a value of 128 or more shifted by 24 would not fit a signed
// int.
uint32_t ColourOf(const RGBA_t &c)
{
	return c.red | c.green << 8 | c.blue << 16 | static_cast<uint32_t>(c.alpha) << 24;
}

// The reference answer for the blend tables: blends two palette colours at full depth, then
// searches the palette for the result. The background comes first, and the blended alpha byte is
// ignored.
uint8_t NearestOfBlend(const RGBA_t *palette, uint8_t background, uint8_t foreground, int32_t style, uint8_t alpha)
{
	const uint32_t blended = ASTBlendPixel(ColourOf(palette[background]), ColourOf(palette[foreground]), style, alpha);
	return NearestPaletteColor(blended & 0xFF, (blended >> 8) & 0xFF, (blended >> 16) & 0xFF, palette);
}

// ------------------------------------------------------------------ nearest colour

TEST(NearestColorIndex, AnswersAsTheFullSearchForEveryKindOfPalette)
{
	// A fixed seed gives the same palette on every run, so a mismatch can be reproduced.
	std::mt19937 random(7);
	Bytes randomPalette(768);
	for (uint8_t &byte : randomPalette)
		byte = static_cast<uint8_t>(random());
	// Only red varies, from 0 to 3: entry 5 gets red 5 % 4 = 1. Each colour occurs 64 times, so
	// nearly every search here ends in a tie.
	Bytes clustered(768); // every entry in one corner, many of them equal
	for (int i = 0; i < 768; i++)
		clustered[i] = static_cast<uint8_t>(i % 3 == 0 ? i / 3 % 4 : 0);
	const Bytes palettes[] = {yrvo::fixtures::TestPalette(), randomPalette, clustered, Bytes(768, 128)};
	for (const Bytes &bytes : palettes)
	{
		std::array<RGBA_t, 256> palette;
		for (int i = 0; i < 256; i++)
			palette[i] = {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 255};
		const NearestColorIndex index(palette.data());
		// The steps of 5, 3 and 7 test 52 * 86 * 37 = 165464 colours per palette instead of all
		// 16.7 million.
		for (int r = 0; r < 256; r += 5)
			for (int g = 0; g < 256; g += 3)
				for (int b = 0; b < 256; b += 7)
					ASSERT_EQ(index.Find(r, g, b), NearestPaletteColor(r, g, b, palette.data()))
						<< r << "," << g << "," << b;
		// Channels below 0 or above 255 must give the full search's answer too, so the index has
		// to cope with values outside its own range.
		for (const auto &[r, g, b] : {std::array{-1, 0, 0}, {256, 255, 255}, {300, -40, 1000}, {255, 255, 255}})
			EXPECT_EQ(index.Find(r, g, b), NearestPaletteColor(r, g, b, palette.data()));
	}
}

TEST(NearestColorIndex, TiesGoToTheLowestIndex)
{
	// Entries 3 and 9 are the same colour; 5 and 6 lie as far from (100, 100, 100).
	std::array<RGBA_t, 256> palette;
	// White fills every entry not set below, so the search for white has 252 equal candidates and
	// must answer 0.
	palette.fill({255, 255, 255, 255});
	palette[3] = palette[9] = {40, 40, 40, 255};
	palette[5] = {90, 100, 100, 255};
	palette[6] = {110, 100, 100, 255};
	const NearestColorIndex index(palette.data());
	EXPECT_EQ(index.Find(40, 40, 40), 3);
	EXPECT_EQ(index.Find(41, 40, 40), 3);
	// Entries 5 and 6 are both 10 away in red only, one below and one above, so nothing but the
	// index order decides.
	EXPECT_EQ(index.Find(100, 100, 100), 5);
	EXPECT_EQ(index.Find(255, 255, 255), 0);
}

// ------------------------------------------------------------------ pixel blending

TEST(TextureBlending, TranslucentTexelsKeepOrReplaceOutsideTheThresholds)
{
	const uint32_t background = 0xFF102030, foreground = 0xFFC0B0A0;
	struct Case
	{
		uint8_t alpha;
		uint32_t expected;
	};
	// Alpha up to 22 leaves the background and alpha from 232 gives the foreground unblended. 23
	// and 231 are the first and last values that really blend.
	const Case cases[] = {
		{0, background},
		{22, background},
		{232, foreground},
		{255, foreground},
		{23, ASTBlendPixel(background, foreground, AST_TRANSLUCENT, 23)},
		{231, ASTBlendPixel(background, foreground, AST_TRANSLUCENT, 231)},
	};
	for (const Case &c : cases)
		EXPECT_EQ(ASTBlendTexturePixel(background, foreground, AST_TRANSLUCENT, c.alpha), c.expected) << int(c.alpha);
	// Other styles blend as ASTBlendPixel at every alpha.
	EXPECT_EQ(ASTBlendTexturePixel(background, foreground, AST_ADD, 10),
		ASTBlendPixel(background, foreground, AST_ADD, 10));
	// Copying ignores alpha: even 0 gives the foreground, where the translucent style would keep
	// the background.
	EXPECT_EQ(ASTBlendTexturePixel(background, foreground, AST_COPY, 0), foreground);
}

class ColourTableTest : public TestWorld
{
protected:
	// Adds the archive; true when it loaded.
	bool Add(const WadBuilder &wad, std::string *output = nullptr)
	{
		// AddArchive reports failure as INT16_MAX. The counter gives every archive of a test its
		// own name, colour1.wad, then colour2.wad.
		return AddArchive("colour" + std::to_string(++archives_) + ".wad", wad.Build(), output) != INT16_MAX;
	}
	int archives_ = 0;
};

TEST_F(ColourTableTest, PaletteIndexesBlendThroughTheTranslucencyTables)
{
	ScopedTestPalette palette;
	// Before start-up reads the tables, translucency blends the colours.
	EXPECT_EQ(ASTBlendPaletteIndexes(10, 200, AST_TRANSLUCENT, 100),
		NearestOfBlend(pMasterPalette, 10, 200, AST_TRANSLUCENT, 100));
	ASSERT_TRUE(Add(colourtest::ColourTables()));
	R_InitTranslucencyTables();
	struct Case
	{
		uint8_t alpha;
		int table; // 0: none
	};
	// Alphas 23 to 231 are spread over tables 1 to 9, so neighbours share one: 23 and 24 both use
	// table 1, 230 and 231 both table 9.
	const Case cases[] = {{23, 1}, {24, 1}, {100, 4}, {230, 9}, {231, 9}};
	for (const Case &c : cases)
		EXPECT_EQ(ASTBlendPaletteIndexes(10, 200, AST_TRANSLUCENT, c.alpha), TransEntry(c.table, 10, 200))
			<< int(c.alpha);
	// Just outside the blending range no table is read: 22 returns the background index 10, and
	// 232 below returns the foreground index 200.
	EXPECT_EQ(ASTBlendPaletteIndexes(10, 200, AST_TRANSLUCENT, 22), 10);
	EXPECT_EQ(ASTBlendPaletteIndexes(10, 200, AST_TRANSLUCENT, 232), 200);
	// A background of index 255 stays 255 at this alpha, whatever the table holds for that pair.
	EXPECT_EQ(ASTBlendPaletteIndexes(255, 200, AST_TRANSLUCENT, 100), 255);
	EXPECT_EQ(ASTBlendPaletteIndexes(10, 200, AST_COPY, 0), 200);
	// Additive blending of two indexes takes its alpha directly, so the expected value comes from
	// the full computation at 128, not from a table level.
	EXPECT_EQ(ASTBlendPaletteIndexes(10, 200, AST_ADD, 128), NearestOfBlend(pMasterPalette, 10, 200, AST_ADD, 128));
}

// ------------------------------------------------------------------ translucency and blend tables

// Blend tables kept over a reset and a new start-up read are the ones filled
// afresh from the palettes of then: kept as they were for the same palettes,
// filled again after a change.
TEST_F(ColourTableTest, KeptBlendTablesMatchTheirPalettes)
{
	ScopedTestPalette palette;
	ASSERT_TRUE(Add(colourtest::ColourTables()));
	// Copies the bytes out, because a reset may discard or refill the tables the pointers refer
	// to. One level is enough for a comparison between two fillings.
	auto tables = [] {
		std::vector<uint8_t> bytes;
		for (int32_t style : {int32_t{AST_ADD}, int32_t{AST_SUBTRACT}, int32_t{AST_MODULATE}})
		{
			const uint8_t *table = R_GetBlendTable(style, 4);
			bytes.insert(bytes.end(), table, table + BLEND_TABLE_SIZE);
		}
		return bytes;
	};
	auto fresh = [&tables] {
		R_ResetColourTables();
		R_InitTranslucencyTables();
		return tables();
	};
	// The true argument lets the blend tables outlive the reset. The start-up read that follows
	// must then decide whether they still fit the palette.
	auto kept = [&tables] {
		R_ResetColourTables(true);
		R_InitTranslucencyTables();
		return tables();
	};
	R_InitTranslucencyTables();
	const uint8_t *first = R_GetBlendTable(AST_ADD, 4);
	const std::vector<uint8_t> before = tables();
	EXPECT_EQ(kept(), before);
	EXPECT_EQ(R_GetBlendTable(AST_ADD, 4), first) << "kept, not filled again";
	// Changes 86 of the 256 entries in place without telling the table code, so the next start-up
	// read has to notice the difference by itself.
	for (int i = 0; i < 256; i += 3)
		pMasterPalette[i] = {static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i), 40, 0xFF};
	const std::vector<uint8_t> changed = kept();
	EXPECT_NE(changed, before);
	// The kept tables were copied before this call, since fresh() throws them away and fills new
	// ones from the same changed palette.
	EXPECT_EQ(changed, fresh());
	// A full reset, so that tables filled from the altered palette do not remain after this test.
	R_ResetColourTables();
}

TEST_F(ColourTableTest, TablesByLevelAndStyle)
{
	EXPECT_EQ(R_GetTranslucencyTable(3), nullptr) << "none before start-up";
	EXPECT_EQ(R_GetBlendTable(AST_ADD, 0), nullptr);
	ScopedTestPalette palette;
	ASSERT_TRUE(Add(colourtest::ColourTables()));
	R_InitTranslucencyTables();
	// The translucency tables lie one after another and levels count from 1, so level 3 starts two
	// tables in.
	auto trans = [](int level) { return transtables + (level - 1) * BLEND_TABLE_SIZE; };
	struct Case
	{
		int32_t level;
		int table;
	};
	// Levels are clamped to 1 to 9: -5 and 0 give table 1, and 12 gives table 9.
	for (const Case &c : {Case{-5, 1}, {0, 1}, {1, 1}, {5, 5}, {9, 9}, {12, 9}})
		EXPECT_EQ(R_GetTranslucencyTable(c.level), trans(c.table)) << c.level;
	EXPECT_EQ(R_GetTranslucencyTable(3)[7 * 256 + 2], TransEntry(3, 7, 2)) << "read whole, row by row";

	// These styles have no blend tables of their own and borrow the translucency tables. Unlike
	// R_GetTranslucencyTable, which clamps level 0 up to table 1, R_GetBlendTable answers null for
	// level 0 and below.
	for (int32_t style : {AST_COPY, AST_TRANSLUCENT, int32_t{AST_OVERLAY}})
	{
		EXPECT_EQ(R_GetBlendTable(style, 0), nullptr);
		EXPECT_EQ(R_GetBlendTable(style, -1), nullptr);
		EXPECT_EQ(R_GetBlendTable(style, 3), trans(3));
		EXPECT_EQ(R_GetBlendTable(style, 40), trans(9));
	}
	// For these styles level 0 is a real table, so low levels clamp to 0 instead of giving null,
	// and the highest level given is 8. The levels of one style lie next to each other in memory.
	for (int32_t style : {int32_t{AST_ADD}, int32_t{AST_SUBTRACT}, int32_t{AST_REVERSESUBTRACT}})
	{
		EXPECT_NE(R_GetBlendTable(style, 0), nullptr);
		EXPECT_EQ(R_GetBlendTable(style, -3), R_GetBlendTable(style, 0));
		EXPECT_EQ(R_GetBlendTable(style, 9), R_GetBlendTable(style, 8)) << "level 9 is built, never given";
		EXPECT_EQ(R_GetBlendTable(style, 8) - R_GetBlendTable(style, 0),
			8 * static_cast<std::ptrdiff_t>(BLEND_TABLE_SIZE));
	}
	// Modulation has a single table, so the level makes no difference.
	EXPECT_EQ(R_GetBlendTable(AST_MODULATE, 5), R_GetBlendTable(AST_MODULATE, 0));
	EXPECT_NE(R_GetBlendTable(AST_ADD, 0), R_GetBlendTable(AST_SUBTRACT, 0));
}

TEST_F(ColourTableTest, BlendTablesHoldTheNearestColourOfEachBlend)
{
	// The first four entries are picked so that some blends can be checked by hand: white is 0,
	// near-white 1, black 2 and a brown 3.
	ScopedTestPalette palette(PaletteWith({{255, 255, 255}, {250, 250, 250}, {0, 0, 0}, {128, 64, 32}}));
	ASSERT_TRUE(Add(colourtest::ColourTables()));
	R_InitTranslucencyTables();
	const RGBA_t *p = pMasterPalette;
	// Level i blends at alpha 255, 229, 204, ..., 51 (level 8).
	const uint8_t alphas[] = {255, 229, 204, 178, 153, 127, 102, 76, 51};
	for (int level = 0; level <= 8; level += 4)
		for (int32_t style : {int32_t{AST_ADD}, int32_t{AST_SUBTRACT}, int32_t{AST_REVERSESUBTRACT}})
		{
			const uint8_t *table = R_GetBlendTable(style, level);
			// The row is the colour drawn and the column the background, hence the swapped order
			// in the call to NearestOfBlend. Steps of 17 and 13 sample 16 rows and 20 columns.
			for (int row = 0; row < 256; row += 17)
				for (int column = 0; column < 256; column += 13)
					ASSERT_EQ(table[row * 256 + column], NearestOfBlend(p, column, row, style, alphas[level]))
						<< style << " level " << level << " row " << row << " column " << column;
		}
	const uint8_t *modulate = R_GetBlendTable(AST_MODULATE, 0);
	for (int row = 0; row < 256; row += 11)
		for (int column = 0; column < 256; column += 7)
			ASSERT_EQ(modulate[row * 256 + column], NearestOfBlend(p, column, row, AST_MODULATE, 0));
	// White over white saturates: the entry nearest to pure white.
	EXPECT_EQ(R_GetBlendTable(AST_ADD, 0)[0 * 256 + 0], 0);
	// 250 + 250 is capped at 255 in each channel, so the result is pure white, entry 0, and not
	// the near-white entry 1.
	EXPECT_EQ(R_GetBlendTable(AST_ADD, 0)[1 * 256 + 1], 0);
	// Rows are the colour drawn: black drawn on white stays white, white on black turns white.
	EXPECT_EQ(R_GetBlendTable(AST_ADD, 0)[2 * 256 + 0], 0);
	EXPECT_EQ(R_GetBlendTable(AST_SUBTRACT, 0)[0 * 256 + 3], 2) << "white taken from a colour leaves black";
	EXPECT_EQ(R_GetBlendTable(AST_SUBTRACT, 0)[3 * 256 + 0], NearestOfBlend(p, 0, 3, AST_SUBTRACT, 255));
}

TEST_F(ColourTableTest, TranslucencyLumpsMustBeWholeTables)
{
	ScopedTestPalette palette;
	// One byte short and one row too long: both must be refused. The death check runs in a child
	// process, so this process goes on to the second size, whose archive then supplies TRANS40.
	for (std::size_t size : {BLEND_TABLE_SIZE - 1, BLEND_TABLE_SIZE + 256})
	{
		ASSERT_TRUE(Add(colourtest::ColourTables(4, size)));
		EXPECT_DEATH(R_InitTranslucencyTables(), "TRANS40 is " + std::to_string(size) + " bytes");
	}
}

// A dedicated server draws nothing: it still refuses a bad translucency lump,
// but keeps no translucency table and makes no light table.
TEST_F(ColourTableTest, ADedicatedServerKeepsNoTableItWouldOnlyDrawWith)
{
	ScopedTestPalette palette;
	// Must come before the start-up read, which is where the choice to keep no translucency tables
	// shows.
	yrvo::test::UseDedicatedServer();
	ASSERT_TRUE(Add(colourtest::ColourTables()));
	R_InitTranslucencyTables();
	EXPECT_EQ(R_GetTranslucencyTable(5), nullptr);
	EXPECT_EQ(R_GetBlendTable(AST_TRANSLUCENT, 5), nullptr);
	EXPECT_EQ(ASTBlendPaletteIndexes(10, 200, AST_TRANSLUCENT, 100),
		NearestOfBlend(pMasterPalette, 10, 200, AST_TRANSLUCENT, 100))
		<< "without the tables a blend is worked out";
	// An ordinary colormap with a palette in place, so the null below comes from the dedicated
	// server and not from missing input.
	customcolormap_t colormap{};
	colormap.fadergba = DEFAULT_FADERGBA;
	colormap.fadeend = 31;
	EXPECT_EQ(R_CreateLightTable(&colormap), nullptr);

	ASSERT_TRUE(Add(colourtest::ColourTables(4, BLEND_TABLE_SIZE - 1)));
	EXPECT_DEATH(R_InitTranslucencyTables(), "TRANS40 is " + std::to_string(BLEND_TABLE_SIZE - 1) + " bytes");
}

// ------------------------------------------------------------------ base light tables

TEST_F(ColourTableTest, LevelLumpsReplaceTheBaseRowsByPaletteNumber)
{
	ScopedTestPalette palette;
	WadBuilder wad = colourtest::ColourTables();
	// The lump number is the palette number less one: palette 1 reads CLM0000 and palette 5 reads
	// CLM0004. The second argument is the shift per row, which tells afterwards which lump a row
	// came from.
	wad.Lump("CLM0000", ColormapLump(32, 2)).Lump("CLM0004", ColormapLump(32, 5));
	wad.Lump("CLM0001", ColormapLump(8, 7)).Lump("CLM0002", ColormapLump(40, 9));
	ASSERT_TRUE(Add(wad));
	R_InitColormaps();
	ASSERT_NE(colormaps, nullptr);
	// Entry i of a row holds i + row * shift, so with COLORMAP's shift of 1 this is 4 + 31 = 35.
	EXPECT_EQ(colormaps[31 * 256 + 4], 35);

	struct Case
	{
		uint16_t palette;
		int shift;    // of the rows read
		int rowsRead; // rows of the level lump; the rest COLORMAP's
		bool warned;
	};
	const Case cases[] = {
		{0, 1, 32, false},     // COLORMAP
		{1, 2, 32, false},     // CLM0000
		{5, 5, 32, false},     // CLM0004
		{10001, 1, 32, false}, // outside 1-10000: COLORMAP
		{9, 1, 32, false},     // CLM0008 is missing: COLORMAP
		{2, 7, 8, true},       // short: its rows, then COLORMAP's
		{3, 9, 32, true},      // long: read to COLORMAP's length
	};
	for (const Case &c : cases)
	{
		const std::string printed = yrvo::test::Captured([&] { R_ReInitColormaps(c.palette, nullptr); });
		EXPECT_EQ(printed.find("lump size does not match COLORMAP") != std::string::npos, c.warned) << printed;
		for (int row = 0; row < 32; row++)
		{
			// For palette 2, row 7 still comes from the level lump, 10 + 7 * 7 = 59, while row 8
			// falls back to COLORMAP, 10 + 8 = 18. Sums above 255 wrap, as the stored bytes do.
			const int shift = row < c.rowsRead ? c.shift : 1;
			ASSERT_EQ(colormaps[row * 256 + 10], static_cast<uint8_t>(10 + row * shift)) << c.palette << " row " << row;
		}
		EXPECT_EQ(encoremap, nullptr);
		// Reading the base tables again also restarts the list of extra colormaps, so pointers
		// into the former list should not be relied on after this call.
		ASSERT_NE(extra_colormaps, nullptr);
		EXPECT_EQ(extra_colormaps->next, nullptr) << "a new list with the default head";
	}
	EXPECT_THAT(yrvo::test::Captured([] { R_ReInitColormaps(2, nullptr); }),
		HasSubstr("CLM0001 lump size does not match COLORMAP, results may be unexpected."));
}

TEST_F(ColourTableTest, ReadsStayInsideTheTables)
{
	ScopedTestPalette palette;
	ASSERT_TRUE(Add(colourtest::ColourTables()));
	R_InitColormaps();
	// An add-on's COLORMAP of 80 rows: the tables grow to hold it.
	ASSERT_TRUE(Add(WadBuilder().Lump("COLORMAP", ColormapLump(80, 3))));
	R_ReInitColormaps(0, nullptr);
	// The last of the 80 rows, 1 + 79 * 3 = 238, shows that the whole lump was read. The heap
	// check then looks for writes past the end of a block.
	EXPECT_EQ(colormaps[79 * 256 + 1], static_cast<uint8_t>(1 + 79 * 3));
	Z_CheckHeap(-1);
	// An empty COLORMAP reads nothing of a level lump, however long.
	ASSERT_TRUE(Add(WadBuilder().Lump("COLORMAP", Bytes{}).Lump("CLM0000", ColormapLump(120, 2))));
	yrvo::test::Captured([] { R_ReInitColormaps(1, nullptr); });
	// The read length follows COLORMAP, here 0, so the 120 rows of CLM0000 are not copied and the
	// 238 from the step before is still there.
	EXPECT_EQ(colormaps[79 * 256 + 1], static_cast<uint8_t>(1 + 79 * 3));
	Z_CheckHeap(-1);
}

TEST_F(ColourTableTest, EncoreRowsFollowTheRemap)
{
	ScopedTestPalette palette;
	ASSERT_TRUE(Add(colourtest::ColourTables()));
	R_InitColormaps();
	// Reverses the palette order, so that a remapped lookup rarely agrees with a plain one: entry
	// 5 becomes 250.
	std::array<uint8_t, 256> remap;
	for (int i = 0; i < 256; i++)
		remap[i] = static_cast<uint8_t>(255 - i);
	R_ReInitColormaps(0, remap.data());
	ASSERT_NE(encoremap, nullptr);
	// Encore rows start 32 rows after the normal ones. Entry 5 of Encore row 2 must equal entry
	// 250 of row 2, which is 250 + 2 = 252.
	for (int row = 0; row < 32; row++)
		for (int i = 0; i < 256; i += 5)
			ASSERT_EQ(colormaps[(32 + row) * 256 + i], colormaps[row * 256 + remap[i]]);
	// Light tables made now carry Encore rows too.
	const customcolormap_t *tinted = R_CreateColormap(0x0C0000FF, DEFAULT_FADERGBA, 0, 31, 0);
	ASSERT_NE(tinted->lighttable, nullptr);
	for (int row = 0; row < 32; row += 3)
		for (int i = 0; i < 256; i += 7)
			ASSERT_EQ(tinted->lighttable[(32 + row) * 256 + i], tinted->lighttable[row * 256 + remap[i]]);
	// A colormap line's tint turns with the palette in Encore mode.
	const customcolormap_t *line = R_CreateColormapFromLinedef("#C80037m", "", "");
	// The line's colour C80037 is red 200, green 0, blue 55, and the letter m gives strength 12.
	// In Encore mode the tint is matched to a palette entry, sent through the remap, and that
	// entry's colour is used.
	const RGBA_t turned = pMasterPalette[remap[NearestPaletteColor(200, 0, 55, pMasterPalette)]];
	EXPECT_EQ(line->rgba, static_cast<uint32_t>(turned.red | turned.green << 8 | turned.blue << 16 | 12u << 24));
	R_ReInitColormaps(0, nullptr);
	EXPECT_EQ(encoremap, nullptr);
	// Without a remap the tint keeps its exact value and is not rounded to a palette colour: blue
	// 0x37, green 0, red 0xC8, under strength 0x0C.
	EXPECT_EQ(R_CreateColormapFromLinedef("#C80037m", "", "")->rgba, 0x0C3700C8u);
}

TEST_F(ColourTableTest, ColormapLumpIsNeededAtStartUp)
{
	EXPECT_DEATH(R_InitColormaps(), "W_GetNumForName: COLORMAP not found!");
}

// ------------------------------------------------------------------ extra colormap light tables

class LightTables : public ColourTableTest
{
protected:
	// Builds a table straight from the values, with no flags and without the colormap list, so
	// finding an existing list entry plays no part in these tests.
	const uint8_t *Table(uint32_t rgba, uint32_t fadergba, uint8_t fadestart, uint8_t fadeend)
	{
		customcolormap_t colormap{};
		colormap.rgba = rgba;
		colormap.fadergba = fadergba;
		colormap.fadestart = fadestart;
		colormap.fadeend = fadeend;
		return R_CreateLightTable(&colormap);
	}
};

TEST_F(LightTables, NoPaletteNoTable)
{
	// No test palette is installed here, and without palette colours there is nothing to build
	// from, so the answer is null.
	EXPECT_EQ(Table(0, DEFAULT_FADERGBA, 0, 31), nullptr);
}

TEST_F(LightTables, WorkingChannelsRoundUpFromOneHalfAndNeverReachZero)
{
	// Half-strength black tint halves every channel: entries 0-4 give 0, 0.5,
	// 1, 1.5 and 2.5; entries 5-7 are their only matches (1,1,1) (2,1,1) (3,1,1).
	ScopedTestPalette palette(
		PaletteWith({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {5, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}}));
	const uint8_t *table = Table(12u << 24, 0, 0, 31);
	ASSERT_NE(table, nullptr);
	// After halving, red 0, 0.5 and 1 all become 1, entry 5. 1.5 rounds up to 2, entry 6, and 2.5
	// to 3, entry 7. Green and blue are raised from 0 to 1 in each case.
	const uint8_t expected[] = {5, 5, 5, 6, 7};
	for (int i = 0; i < 5; i++)
		EXPECT_EQ(table[i], expected[i]) << i;
}

TEST_F(LightTables, FadesStepRowByRowTowardTheFadeColour)
{
	ScopedTestPalette palette(PaletteWith({{255, 255, 255}, {0, 0, 0}, {40, 200, 90}, {250, 10, 10}}));
	const uint8_t white = 0;
	struct Case
	{
		const char *name;
		uint8_t fadestart, fadeend;
		int lastUnfaded; // rows up to this one show the palette's own colours
		int firstFaded;  // rows from this one on show the fade colour
	};
	// Equal ends fade in a single step, so row 16 is already white. With the ends reversed, 10 -
	// 20 wraps to 246 in eight bits, and firstFaded is 32 because none of the 32 rows gets there.
	const Case cases[] = {
		{"whole range", 0, 31, 0, 31}, {"from 10 to 20", 10, 20, 10, 20}, {"equal ends", 15, 15, 15, 16},
		{"ends reversed", 20, 10, 20, 32}, // 246 steps: barely moves
	};
	for (const Case &c : cases)
	{
		const uint8_t *table = Table(0, 0x18FFFFFF, c.fadestart, c.fadeend);
		ASSERT_NE(table, nullptr);
		for (int row = 0; row < 32; row++)
			for (int i = 0; i < 256; i++)
			{
				// Rows strictly between the two limits hold partly faded colours and are left
				// unchecked.
				if (row <= c.lastUnfaded)
				{
					ASSERT_EQ(table[row * 256 + i], i) << c.name << " row " << row;
				}
				else if (row >= c.firstFaded)
				{
					ASSERT_EQ(table[row * 256 + i], white) << c.name << " row " << row << " entry " << i;
				}
			}
	}
	// A fade colour of no strength never moves.
	const uint8_t *still = Table(0, 0x00FFFFFF, 0, 31);
	// The last row is where a fade would be strongest. With the top byte of the fade colour at 0
	// it still shows the palette's own colours.
	for (int i = 0; i < 256; i++)
		ASSERT_EQ(still[31 * 256 + i], i);
}

TEST_F(LightTables, EqualFadeEndsFromAColormapLine)
{
	ScopedTestPalette palette(PaletteWith({{0, 0, 0}, {255, 255, 255}}));
	R_ClearColormaps();
	// After the leading 0, the digits 15 and 15 are the start and end of the fade. The fade colour
	// carries no strength letter, yet the rows below show that it fades fully to white.
	const customcolormap_t *colormap = R_CreateColormapFromLinedef("", "#01515", "#FFFFFF");
	ASSERT_NE(colormap, nullptr);
	EXPECT_EQ(colormap->fadestart, 15);
	EXPECT_EQ(colormap->fadeend, 15);
	ASSERT_NE(colormap->lighttable, nullptr);
	for (int i = 0; i < 256; i++)
	{
		// Row 15 is the start itself and still unfaded. The next row is entirely white, entry 1 of
		// this palette.
		ASSERT_EQ(colormap->lighttable[15 * 256 + i], i);
		ASSERT_EQ(colormap->lighttable[16 * 256 + i], 1);
	}
}

TEST_F(LightTables, EqualColormapsShareOneTable)
{
	ScopedTestPalette palette;
	R_ClearColormaps();
	customcolormap_t *a = R_CreateColormap(0x0A00FF00, DEFAULT_FADERGBA, 2, 28, 4);
	customcolormap_t *b = R_CreateColormap(0x0A00FF00, DEFAULT_FADERGBA, 2, 28, 4);
	// One unit of red is enough to make another colormap with a table of its own.
	customcolormap_t *c = R_CreateColormap(0x0A00FF01, DEFAULT_FADERGBA, 2, 28, 4);
	ASSERT_NE(a->lighttable, nullptr);
	EXPECT_EQ(a, b);
	EXPECT_EQ(a->lighttable, b->lighttable);
	EXPECT_NE(a->lighttable, c->lighttable);
	EXPECT_EQ(R_CreateColormap(0, DEFAULT_FADERGBA, 0, 31, 0), nullptr);
	// A green tint pulls colours toward green.
	const uint8_t grey = NearestPaletteColor(128, 128, 128, pMasterPalette);
	// The first row carries the tint without any fade, so looking up the grey entry there shows
	// the tint alone.
	const RGBA_t tinted = pMasterPalette[a->lighttable[grey]];
	EXPECT_GT(tinted.green, tinted.red);
}

// Tables are kept by their values across level loads: each table made is the level's own copy, and a new palette
// makes its tables anew.
TEST_F(LightTables, AKeptTableIsACopyAndFollowsThePalette)
{
	// A half-strength black tint halves every colour: white becomes the grey.
	const uint32_t halving = 12u << 24;
	{
		ScopedTestPalette palette(PaletteWith({{255, 255, 255}, {128, 128, 128}}));
		uint8_t *first = const_cast<uint8_t *>(Table(halving, 0, 0, 31));
		ASSERT_NE(first, nullptr);
		// White halves to 127.5 and rounds up to 128, which is the grey in entry 1.
		EXPECT_EQ(first[0], 1);
		// Writes a wrong value into the first copy. If the kept rows were handed out directly, the
		// next table with equal values would show 99 here.
		first[0] = 99;
		const uint8_t *again = Table(halving, 0, 0, 31);
		EXPECT_NE(again, first);
		EXPECT_EQ(again[0], 1) << "the level's copy was changed, not the kept rows";
		// Apart from the byte changed above, the two copies must agree in all 32 rows of 256
		// entries.
		EXPECT_EQ(std::memcmp(again + 1, first + 1, 32 * 256 - 1), 0);
	}
	// The same values under a palette with white and grey exchanged. Rows kept for the earlier
	// palette hold indexes into the old order, so they must not be used again.
	ScopedTestPalette swapped(PaletteWith({{128, 128, 128}, {255, 255, 255}}));
	EXPECT_EQ(Table(halving, 0, 0, 31)[1], 0) << "white is entry 1 of this palette, the grey entry 0";
}

} // namespace

} // namespace unity_render_colour_tables_test
