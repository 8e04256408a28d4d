// The column drawers against a per-pixel reference: every kind with and
// without brightmap, power-of-two and repeating sources, light bands, fog,
// drop shadows, flat colour, and the columns that draw nothing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "drawers_test_util.h"
#include "fixtures/archive_builder.h"
#include "render/r_data.h"
#include "render/r_draw.h"
#include "world/p_specials.h"

namespace unity_render_column_drawers_test
{

namespace
{

// The texture row a column drawer reads at row y: the position at the
// view's centre row stepped to y, wrapped by the source's period.
uint32_t ColumnIndex(const drawcolumndata_t &dc, int32_t y)
{
	// Working in 64 bits keeps the huge-step shape exact: its start of 0x7FF00000 plus one step of
	// 0x7FFFFFFF no longer fits in 32. A column with fromtop set begins at texel 0 on row y1,
	// wherever the centre row lies.
	const int64_t start = dc.fromtop
		? 0
		: dc.midfrac + ((static_cast<int64_t>((dc.y1 << 16) - centeryfrac) * dc.step) >> 16);
	// Only lengths that are not powers of two take their period from wrapheight, so those tests
	// must set it. A 40-texel post in a 64-high texture repeats every 64 texels, not every 40.
	const bool powerOfTwo = (dc.sourcelength & (dc.sourcelength - 1)) == 0;
	const int64_t period = static_cast<int64_t>(powerOfTwo ? dc.sourcelength : dc.wrapheight) << 16;
	int64_t frac = (start + static_cast<int64_t>(y - dc.y1) * dc.step) % period;
	// The remainder of a negative position is negative in C++. A 100-texel column that starts at
	// 18.0 and steps by -1.5 reaches -27.0 after 30 rows, and adding the period gives texel 73.
	if (frac < 0)
		frac += period;
	// The clamp matters when the period exceeds the source: the 40-texel post starts at 10 - 20 =
	// -10, which wraps to 54 and reads its last texel, 39.
	return std::min(static_cast<uint32_t>(frac >> 16), static_cast<uint32_t>(dc.sourcelength - 1));
}

// The kind indexes both colfuncs and colfuncs_bm; the flags choose the steps Reference applies, so
// a new textured kind needs only a row in the table below.
struct ColumnKind
{
	const char *name;
	int kind;
	bool translucent, translated, holes;
};
const ColumnKind kTexturedKinds[] = {
	{"base", COLKIND_BASE, false, false, false},
	{"translucent", COLKIND_TRANS, true, false, false},
	{"translated", COLKIND_TRANSLATED, false, true, false},
	{"translated translucent", COLKIND_TRANSTRANSLATED, true, true, false},
	{"holes", COLKIND_2SMULTIPATCH, false, false, true},
	{"translucent holes", COLKIND_2SMULTIPATCHTRANS, true, false, true},
};

// The tests share one drawer record, dc_, whose fields keep their values between draws within a
// test.
class ColumnDrawers : public DrawerTest
{
protected:
	ColumnDrawers() { UseTables(dc_); }

	// A source of length texels, a hole (255) every seventh, and its brightmap
	// marking every third texel bright.
	void Source(int32_t length)
	{
		// Resizing can move the vectors' storage, so the record's pointers are set again below on
		// every call. wrapheight is left to the caller.
		source_.resize(static_cast<std::size_t>(length));
		brightmap_.resize(source_.size());
		for (int32_t i = 0; i < length; i++)
		{
			// Texel 23 also comes out as 255 (23 * 11 + 2), so a hole is recognised by its value
			// and not by its index.
			source_[i] = i % 7 == 3 ? 255 : static_cast<uint8_t>(i * 11 + 2);
			// Zero marks a bright texel. The others get 1 to 5, so that any value but zero has to
			// count as not bright.
			brightmap_[i] = i % 3 == 0 ? 0 : static_cast<uint8_t>(i % 5 + 1);
		}
		dc_.source = source_.data();
		dc_.brightmap = brightmap_.data();
		dc_.sourcelength = length;
	}

	// What a textured kind writes over pixel s at row y.
	uint8_t Reference(const ColumnKind &kind, bool brightmapped, const drawcolumndata_t &dc, int32_t y, uint8_t s) const
	{
		const uint32_t index = ColumnIndex(dc, y);
		const uint8_t texel = dc.source[index];
		// The hole test looks at the raw texel, before translation and light, either of which
		// could produce or hide a 255.
		if (kind.holes && texel == 255)
			return s;
		const uint8_t *light = brightmapped && dc.brightmap[index] == 0 ? dc.fullbright : dc.colormap;
		// Translation comes before light. Texel 2 lights to 2 * 5 + 1 = 11, but translated it
		// becomes 23 first and then 116.
		const uint8_t lit = kind.translated ? light[dc.translation[texel]] : light[texel];
		// The new colour picks the row and the screen pixel the column. For lit 10 over 20 the
		// table gives 10 * 7 + 20 * 3 + 1 = 131; swapped it would give 171, so a mix-up shows.
		return kind.translucent ? dc.transmap[lit * 256 + s] : lit;
	}

	drawcolumndata_t dc_ = {};
	std::vector<uint8_t> source_, brightmap_;
};

TEST_F(ColumnDrawers, EveryKindWithAndWithoutBrightmapOverEverySourceShape)
{
	struct Shape
	{
		const char *name;
		int32_t length, wrapheight;
		// Both are 16.16 fixed point: 3 << 15 is a step of 1.5 texels a row.
		fixed16_t midfrac, step;
		int32_t y1, y2;
		uint8_t fromtop;
	};
	const Shape shapes[] = {
		{"power of two, wrapping down", 128, 128, 130 << 16, 3 << 15, 20, 60, 0},
		{"power of two, stepping up", 64, 64, -5 << 16, -(5 << 14), 0, 33, 0},
		{"one texel", 1, 1, 7 << 16, FRACUNIT, 150, 199, 0},
		{"repeating 100", 100, 100, 40 << 16, 7 << 15, 0, 199, 0},
		{"repeating 100 from the top", 100, 100, 0, 5 << 16, 30, 70, 1},
		{"post shorter than its texture", 40, 64, 10 << 16, FRACUNIT, 80, 140, 0},
		{"repeating, stepping up", 100, 100, 3 << 16, -(3 << 15), 90, 120, 0},
		{"repeating, huge steps", 100, 100, 0x7FF00000, 0x7FFFFFFF, 100, 111, 0},
		{"one pixel", 100, 100, 0, FRACUNIT, 5, 5, 0},
	};
	for (const ColumnKind &kind : kTexturedKinds)
		for (bool brightmapped : {false, true})
			for (const Shape &shape : shapes)
			{
				SCOPED_TRACE(std::string(kind.name) + (brightmapped ? " brightmapped, " : ", ") + shape.name);
				Source(shape.length);
				dc_.wrapheight = shape.wrapheight;
				dc_.midfrac = shape.midfrac;
				dc_.step = shape.step;
				dc_.y1 = shape.y1;
				dc_.y2 = shape.y2;
				dc_.fromtop = shape.fromtop;
				dc_.x = 100 + kind.kind;
				// Every shape of a kind draws over the same column, so the expectation starts from
				// the screen as the last draw left it; holes and translucency depend on those
				// pixels.
				const std::vector<uint8_t> before = Screens();
				Expected() = before;
				for (int32_t y = dc_.y1; y <= dc_.y2; y++)
					ExpectedAt(dc_.x, y) = Reference(kind, brightmapped, dc_, y, before[y * kWidth + dc_.x]);
				(brightmapped ? colfuncs_bm : colfuncs)[kind.kind](&dc_);
				ASSERT_EQ(FirstDifference(), "same");
			}
}

TEST_F(ColumnDrawers, PositionsAtTheWrapPickTheRightTexel)
{
	// A 128-texel column at 130.0 draws texel 2; a 100-texel one at -1.0 draws texel 99.
	Source(128);
	dc_.x = 10;
	// On the centre row the distance to the centre is zero, so midfrac alone is the position.
	dc_.y1 = dc_.y2 = centery;
	dc_.midfrac = 130 << 16;
	dc_.step = FRACUNIT;
	R_DrawColumn(&dc_);
	EXPECT_EQ(screens[0][centery * kWidth + 10], light_[source_[2]]);
	Source(100);
	// 100 is not a power of two, so the period now comes from wrapheight; -1.0 + 100 gives texel
	// 99.
	dc_.wrapheight = 100;
	dc_.midfrac = -1 << 16;
	R_DrawColumn(&dc_);
	EXPECT_EQ(screens[0][centery * kWidth + 10], light_[source_[99]]);
}

TEST_F(ColumnDrawers, ColumnsOffTheScreenOrEmptyDrawNothing)
{
	// The expectation stays the fixture's first pattern for all the cases, so a stray pixel from
	// any of them still shows in the later comparisons.
	Source(64);
	dc_.wrapheight = 64;
	dc_.step = FRACUNIT;
	struct Case
	{
		int32_t x, y1, y2;
	};
	const Case cases[] = {
		{10, 20, 19},       // empty
		{kWidth, 0, 10},    // the column right of the screen
		{-1, 0, 10},        // left of it
		{10, -1, 10},       // starting above it
		{10, 190, kHeight}, // ending below it: skipped whole, not clipped
		{10, kHeight, kHeight + 2},
	};
	for (const Case &c : cases)
	{
		dc_.x = c.x;
		dc_.y1 = c.y1;
		dc_.y2 = c.y2;
		for (int kind = 0; kind < COLDRAWFUNC_MAX; kind++)
			if (kind != COLKIND_DROPSHADOW)
			{
				colfuncs[kind](&dc_);
				// Fog and drop shadow have no brightmapped drawer; their entries in this table are
				// null.
				if (colfuncs_bm[kind])
					colfuncs_bm[kind](&dc_);
			}
		// flatcolormap is still null here, so the flat drawer must return before it looks up a
		// colour.
		R_DrawColumn_Flat(&dc_);
		EXPECT_EQ(FirstDifference(), "same") << c.x << " " << c.y1 << "-" << c.y2;
	}
	dc_.x = 10;
	dc_.y1 = 20;
	dc_.y2 = 19;
	R_DrawDropShadowColumn(&dc_);
	EXPECT_EQ(FirstDifference(), "same");
}

TEST_F(ColumnDrawers, FogShadowAndFlatColumnsRewriteTheScreen)
{
	dc_.x = 200;
	dc_.y1 = 3;
	dc_.y2 = 150;
	dc_.shadowcolor = 9;
	// Colour 40 through this table is 40 ^ 0xA5 = 141, the value expected on every row of the flat
	// column.
	dc_.flatcolormap = bright_;
	dc_.flatcolor = 40;
	struct Case
	{
		const char *name;
		colfunc_t drawer;
		// A plain function pointer is enough because the lambdas capture nothing; what they need
		// comes from the record and the old pixel s.
		uint8_t (*pixel)(const drawcolumndata_t &, uint8_t s);
	};
	const Case cases[] = {
		{"fog", R_DrawFogColumn, [](const drawcolumndata_t &dc, uint8_t s) { return dc.colormap[s]; }},
		{"drop shadow", R_DrawDropShadowColumn,
			[](const drawcolumndata_t &dc, uint8_t s) { return dc.transmap[dc.shadowcolor * 256 + s]; }},
		{"flat colour", R_DrawColumn_Flat,
			[](const drawcolumndata_t &dc, uint8_t) { return dc.flatcolormap[dc.flatcolor]; }},
	};
	for (const Case &c : cases)
	{
		// Fog and drop shadow read the pixel they replace, so each case starts from what the one
		// before it drew.
		Expected() = Screens();
		for (int32_t y = dc_.y1; y <= dc_.y2; y++)
			ExpectedAt(dc_.x, y) = c.pixel(dc_, Expected()[y * kWidth + dc_.x]);
		c.drawer(&dc_);
		EXPECT_EQ(FirstDifference(), "same") << c.name;
	}
}

class ShadowedColumns : public ColumnDrawers
{
protected:
	ShadowedColumns()
	{
		yrvo::fixtures::WadBuilder wad;
		yrvo::fixtures::Bytes colormap(32 * 256);
		for (std::size_t i = 0; i < colormap.size(); i++)
			colormap[i] = static_cast<uint8_t>(i % 256 + i / 256 * 3 + 100);
		wad.Lump("COLORMAP", colormap);
		// The archive has to be in before R_InitColormaps, so that colormaps holds this lump: row
		// r maps i to i + 3r + 100.
		EXPECT_NE(AddArchive("colormap.wad", wad.Build()), INT16_MAX);
		R_InitColormaps();
		// The three tables are 2i, 3i + 50 and 4i + 100 mod 256; texel 10 gives 20, 80 or 140,
		// which tells the bands apart.
		for (int band = 0; band < 3; band++)
			for (int i = 0; i < 256; i++)
				bandlight_[band][i] = static_cast<uint8_t>(i * (band + 2) + 50 * band);
	}

	uint8_t bandlight_[3][256];
};

TEST_F(ShadowedColumns, LightBandsSwitchTheLightAndCutsSkipRows)
{
	const auto band = [](int32_t row, const uint8_t *light, int32_t flags = 0, int32_t bottom = 0) {
		seglight_t entry = {};
		// Light heights are screen rows with 12 fractional bits, unlike the 16 of the texture
		// positions.
		entry.height = row << 12;
		entry.botheight = bottom << 12;
		entry.rcolormap = light;
		entry.flags = flags;
		return entry;
	};
	// The first boundary lies above the column: it only changes the light.
	// The cut's top and bottom are given swapped: the drawer orders them.
	const seglight_t lights[] = {
		band(5, bandlight_[0]),
		band(20, bandlight_[1]),
		band(40, bandlight_[2], FOF_CUTSOLIDS, 30),
	};
	Source(64);
	dc_.wrapheight = 64;
	dc_.step = 3 << 14;
	dc_.midfrac = 9 << 16;
	dc_.x = 77;
	dc_.y1 = 10;
	dc_.y2 = 60;
	dc_.lights = lights;
	dc_.lightcount = 3;
	for (bool brightmapped : {false, true})
	{
		SCOPED_TRACE(brightmapped ? "brightmapped" : "plain");
		const std::vector<uint8_t> before = Screens();
		Expected() = before;
		for (int32_t y = dc_.y1; y <= dc_.y2; y++)
		{
			// Both edges of the cut are drawn: row 30 in the second light and row 40 in the third.
			// Rows 31 to 39 keep their old pixels.
			if (y > 30 && y < 40)
				continue; // cut
			// A boundary row still has the light from above it. Rows 20 and 21 both read texel 13,
			// colour 145, which gives 34 in the first light and 145 * 3 + 50 = 229 in the second.
			const uint8_t *light = y <= 20 ? bandlight_[0] : y <= 30 ? bandlight_[1] : bandlight_[2];
			const uint32_t index = ColumnIndex(dc_, y);
			// Below a boundary, bright texels use row 0 of colormaps and not the record's
			// fullbright, which here is a different table.
			if (brightmapped && brightmap_[index] == 0)
				light = colormaps;
			ExpectedAt(dc_.x, y) = light[source_[index]];
		}
		(brightmapped ? R_DrawColumnShadowed_Brightmap : R_DrawColumnShadowed)(&dc_);
		EXPECT_EQ(FirstDifference(), "same");
	}
}

TEST_F(ShadowedColumns, InEncoreEveryBandAndTheBrightTexelsTakeTheEncoreRows)
{
	// The rows above the first boundary keep the record's own light; each band
	// after it takes its light row 32 rows on, and bright texels the first
	// Encore row.
	std::array<uint8_t, 256> remap;
	for (int i = 0; i < 256; i++)
		remap[static_cast<std::size_t>(i)] = static_cast<uint8_t>(255 - i);
	const struct
	{
		const char *name;
		const uint8_t *remap;
		std::ptrdiff_t rows; // how far the bands' light moves
	} cases[] = {{"plain", nullptr, 0}, {"encore", remap.data(), 32 * 256}};
	Source(64);
	dc_.wrapheight = 64;
	dc_.step = 3 << 14;
	dc_.midfrac = 9 << 16;
	dc_.x = 40;
	dc_.y1 = 10;
	dc_.y2 = 60;
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		R_ReInitColormaps(0, c.remap);
		ASSERT_EQ(encoremap != nullptr, c.remap != nullptr);
		// The light pointers are taken again after each R_ReInitColormaps call, so they point into
		// the table as it now stands.
		seglight_t lights[2] = {};
		lights[0].height = 25 << 12;
		lights[0].rcolormap = colormaps + 4 * 256;
		lights[1].height = 45 << 12;
		lights[1].rcolormap = colormaps + 9 * 256;
		dc_.lights = lights;
		dc_.lightcount = 2;
		dc_.colormap = colormaps + 2 * 256;
		dc_.fullbright = colormaps;
		for (bool brightmapped : {false, true})
		{
			SCOPED_TRACE(brightmapped ? "brightmapped" : "plain");
			Expected() = Screens();
			for (int32_t y = dc_.y1; y <= dc_.y2; y++)
			{
				const uint32_t index = ColumnIndex(dc_, y);
				const bool first = y <= 25;
				// The list holds unshifted rows and the drawer adds the offset itself: in Encore,
				// row 30 of the screen uses light row 4 + 32 = 36, and row 50 uses 9 + 32 = 41.
				const uint8_t *light = first ? dc_.colormap : (y <= 45 ? lights[0] : lights[1]).rcolormap + c.rows;
				if (brightmapped && brightmap_[index] == 0)
					light = first ? dc_.fullbright : colormaps + c.rows;
				ExpectedAt(dc_.x, y) = light[source_[index]];
			}
			(brightmapped ? R_DrawColumnShadowed_Brightmap : R_DrawColumnShadowed)(&dc_);
			EXPECT_EQ(FirstDifference(), "same");
		}
	}
	// Encore is global state; passing null turns it off again.
	R_ReInitColormaps(0, nullptr);
}

} // namespace

} // namespace unity_render_column_drawers_test
