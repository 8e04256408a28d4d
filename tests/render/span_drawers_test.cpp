// The span drawers against a per-pixel reference: every pixel operation, flat
// and sloped rows, with and without brightmap, power-of-two and any-size
// sources, in a 64 x 16 area of a screen whose every other byte must stay;
// the screen-end guard, water, fog and the flat-colour drawers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "drawers_test_util.h"
#include "fixtures/archive_builder.h"
#include "render/r_data.h"
#include "render/r_draw.h"
#include "render/r_plane.h"
#include "resources/r_textures.h"

namespace unity_render_span_drawers_test
{

namespace
{

enum class Op
{
	Plain,
	Translucent,
	Splat,
	TranslucentSplat,
	Sprite,
	TranslucentSprite,
	Water
};

struct SpanKind
{
	const char *name;
	Op op;
	int flatkind, slopedkind;
};
const SpanKind kSpanKinds[] = {
	{"plain", Op::Plain, SPANKIND_BASE, SPANKIND_TILTED},
	{"translucent", Op::Translucent, SPANKIND_TRANS, SPANKIND_TILTEDTRANS},
	{"splat", Op::Splat, SPANKIND_SPLAT, SPANKIND_TILTEDSPLAT},
	{"translucent splat", Op::TranslucentSplat, SPANKIND_TRANSSPLAT, SPANKIND_TILTEDTRANSSPLAT},
	{"floor sprite", Op::Sprite, SPANKIND_SPRITE, SPANKIND_TILTEDSPRITE},
	{"translucent floor sprite", Op::TranslucentSprite, SPANKIND_TRANSSPRITE, SPANKIND_TILTEDTRANSSPRITE},
	{"water", Op::Water, SPANKIND_WATER, SPANKIND_TILTEDWATER},
};

bool IsSprite(Op op)
{
	return op == Op::Sprite || op == Op::TranslucentSprite;
}

int64_t FloorMod(int64_t value, int64_t size)
{
	const int64_t rest = value % size;
	return rest < 0 ? rest + size : rest;
}

// The low 32 bits of a truncation to 64 bits; 0 for what has no such value.
uint32_t Trunc(double value)
{
	if (std::isnan(value) || value >= 9.2233720368547758e18 || value < -9.2233720368547758e18)
		return 0;
	return static_cast<uint32_t>(static_cast<int64_t>(value));
}

spanfunc_t *Table(bool brightmapped, bool anySize)
{
	if (brightmapped)
		return anySize ? spanfuncs_bm_npo2 : spanfuncs_bm;
	return anySize ? spanfuncs_npo2 : spanfuncs;
}

// The 64 x 16 area the golden tests draw in, inside the 320 x 200 screen.
constexpr int32_t kAreaX = 128, kAreaY = 100, kAreaWidth = 64, kAreaHeight = 16;

class SpanDrawers : public DrawerTest
{
protected:
	SpanDrawers() { UseTables(ds_); }

	// A width x height source: 8-bit texels with a 255 every seventh, or
	// 16-bit ones transparent every fifth; brightmaps of the same form.
	void Source(int32_t width, int32_t height, bool sixteen)
	{
		const std::size_t count = static_cast<std::size_t>(width) * height;
		source8_.assign(count, 0);
		bright8_.assign(count, 0);
		source16_.assign(count, 0);
		bright16_.assign(count, 0);
		for (std::size_t i = 0; i < count; i++)
		{
			source8_[i] = i % 7 == 3 ? 255 : static_cast<uint8_t>(i * 11 + i / width * 5 + 2);
			bright8_[i] = i % 3 == 0 ? 0 : static_cast<uint8_t>(i % 4 + 1);
			source16_[i] = i % 5 == 1 ? static_cast<uint16_t>(i % 256)
									  : static_cast<uint16_t>(0x100 * (i % 3 + 1) + (i * 13) % 256);
			const uint16_t brights[] = {0xFF00, 0x0000, 0xFF01, 0x0100, 0x00FF};
			bright16_[i] = brights[i % 5];
		}
		ds_.srcwidth = static_cast<uint16_t>(width);
		ds_.srcheight = static_cast<uint16_t>(height);
		ds_.source = sixteen ? reinterpret_cast<const uint8_t *>(source16_.data()) : source8_.data();
		ds_.brightmap = sixteen ? reinterpret_cast<const uint8_t *>(bright16_.data()) : bright8_.data();
		if (width == height && (width & (width - 1)) == 0)
			R_CheckFlatLength(&ds_, count);
	}

	// What the operation writes over screen pixel s with light table light
	// (the normal one) for texel index; b is the water background.
	uint8_t Pixel(Op op, bool brightmapped, const uint8_t *light, uint32_t index, uint8_t s, uint8_t b) const
	{
		uint8_t lit;
		if (IsSprite(op))
		{
			const uint16_t texel = source16_[index];
			if (texel < 256)
				return s;
			const uint16_t bright = bright16_[index];
			if (brightmapped && bright >= 256 && bright % 256 == 0)
				light = ds_.fullbright;
			lit = light[ds_.translation[texel % 256]];
		}
		else
		{
			const uint8_t texel = source8_[index];
			if ((op == Op::Splat || op == Op::TranslucentSplat) && texel == 255)
				return s;
			if (brightmapped && bright8_[index] == 0)
				light = ds_.fullbright;
			lit = light[texel];
		}
		switch (op)
		{
		case Op::Translucent:
		case Op::TranslucentSplat:
		case Op::TranslucentSprite: return ds_.transmap[lit * 256 + s];
		case Op::Water: return ds_.transmap[lit * 256 + b];
		default: return lit;
		}
	}

	// The texel index at pixel k of a flat row: the position stepped k
	// times, each axis wrapped by the source's side.
	uint32_t FlatIndex(Op op, int32_t k) const
	{
		const int64_t yfrac = ds_.yfrac + (op == Op::Water ? ds_.wateryofs : 0);
		const int64_t column = FloorMod(ds_.xfrac + static_cast<int64_t>(k) * ds_.xstep, ds_.srcwidth * 65536LL) >> 16;
		const int64_t row = FloorMod(yfrac + static_cast<int64_t>(k) * ds_.ystep, ds_.srcheight * 65536LL) >> 16;
		return static_cast<uint32_t>(row * ds_.srcwidth + column);
	}

	// Expects what a flat row of the kind draws.
	void ExpectFlatRow(Op op, bool brightmapped)
	{
		for (int32_t x = ds_.x1; x <= ds_.x2; x++)
		{
			const uint8_t b = Before(x, ds_.y + ds_.bgrowofs, 1);
			ExpectedAt(x, ds_.y) = Pixel(op, brightmapped, ds_.colormap, FlatIndex(op, x - ds_.x1), Before(x, ds_.y),
				b);
		}
	}

	// The texture positions of a sloped row, pixel by pixel: divided out at
	// every 16th pixel and at the row's end, stepped in between.
	std::vector<std::pair<uint32_t, uint32_t>> SlopedPositions() const
	{
		const float dx = static_cast<float>(ds_.x1 - centerx), dy = static_cast<float>(centery - ds_.y);
		double iz = ds_.sz.x * dx + ds_.sz.y * dy + ds_.sz.z;
		double uz = ds_.su.x * dx + ds_.su.y * dy + ds_.su.z;
		double vz = ds_.sv.x * dx + ds_.sv.y * dy + ds_.sv.z;
		const int32_t width = ds_.x2 - ds_.x1 + 1;
		std::vector<std::pair<uint32_t, uint32_t>> positions;
		double startu = uz * (1.0 / iz), startv = vz * (1.0 / iz);
		for (int32_t block = 0; block * 16 < width; block++)
		{
			const int32_t pixels = std::min(16, width - block * 16);
			double endu, endv, share;
			if (pixels == 16)
			{
				iz += static_cast<double>(ds_.sz.x * 16.0f);
				uz += static_cast<double>(ds_.su.x * 16.0f);
				vz += static_cast<double>(ds_.sv.x * 16.0f);
				endu = uz * (1.0 / iz);
				endv = vz * (1.0 / iz);
				share = 0.0625;
			}
			else
			{
				const double endz = 1.0 / (iz + static_cast<double>(ds_.sz.x) * pixels);
				endu = endz * (uz + static_cast<double>(ds_.su.x) * pixels);
				endv = endz * (vz + static_cast<double>(ds_.sv.x) * pixels);
				share = 1.0 / pixels;
			}
			const uint32_t ustep = Trunc((endu - startu) * share);
			const uint32_t vstep = Trunc((endv - startv) * share);
			for (int32_t i = 0; i < pixels; i++)
				positions.emplace_back(Trunc(startu) + ustep * i, Trunc(startv) + vstep * i);
			startu = endu;
			startv = endv;
		}
		return positions;
	}

	// The light level of each pixel of a sloped row, 0 to 47.
	std::vector<int32_t> SlopedLevels() const
	{
		const int32_t width = ds_.x2 - ds_.x1 + 1;
		const float dx = static_cast<float>(ds_.x1 - centerx), dy = static_cast<float>(centery - ds_.y);
		const float iz = ds_.sz.x * dx + ds_.sz.y * dy + ds_.sz.z;
		const float factor = (fovtan[0] / 65536.0f) * (static_cast<float>(102400 / kWidth) / ds_.zeroheight / 21.0f);
		const auto l0 = static_cast<int32_t>(Trunc(factor * iz * 65536.0f));
		const auto l1 = static_cast<int32_t>(
			Trunc(static_cast<float>(static_cast<double>(factor) * (iz + static_cast<double>(ds_.sz.x) * (width - 1))) *
				65536.0f));
		const int32_t step = static_cast<int32_t>(static_cast<uint32_t>(l1) - static_cast<uint32_t>(l0)) / width;
		std::vector<int32_t> levels;
		for (int32_t i = 0; i < width; i++)
		{
			const auto light = static_cast<int32_t>(static_cast<uint32_t>(l0) + static_cast<uint32_t>(step) * i);
			levels.push_back(std::clamp(light >> 16, 0, 47));
		}
		return levels;
	}

	// The texel index of a sloped position.
	uint32_t SlopedIndex(uint32_t u, uint32_t v, bool powerOfTwo) const
	{
		if (powerOfTwo)
			return ((v >> ds_.yshift) & ds_.ymask) | (u >> ds_.xshift);
		const int64_t column = FloorMod(static_cast<int32_t>(u) >> 16, ds_.srcwidth);
		const int64_t row = FloorMod(static_cast<int32_t>(v) >> 16, ds_.srcheight);
		return static_cast<uint32_t>(row * ds_.srcwidth + column);
	}

	// Draws with every pixel operation, brightmap and size class: draw gets
	// the operation and the drawer after the source is made and the
	// expectation reset; then the screens must be as expected.
	template <typename F>
	void ForEveryDrawer(bool sloped, F draw)
	{
		for (const SpanKind &kind : kSpanKinds)
			for (bool brightmapped : {false, true})
				for (bool anySize : {false, true})
				{
					SCOPED_TRACE(std::string(kind.name) + (brightmapped ? " brightmapped" : "") +
						(anySize ? " 100 x 60" : " 64 x 64"));
					Source(anySize ? 100 : 64, anySize ? 60 : 64, IsSprite(kind.op));
					Expected() = Screens();
					const int slot = sloped ? kind.slopedkind : kind.flatkind;
					draw(kind.op, brightmapped, anySize, Table(brightmapped, anySize)[slot]);
					if (FirstDifference() != "same")
						return ADD_FAILURE() << FirstDifference();
				}
	}

	drawspandata_t ds_ = {};
	std::vector<uint8_t> source8_, bright8_;
	std::vector<uint16_t> source16_, bright16_;
};

TEST_F(SpanDrawers, FlatRowsOfEveryKindBrightmapAndSize)
{
	ForEveryDrawer(false, [&](Op op, bool brightmapped, bool, spanfunc_t drawer) {
		for (int32_t r = 0; r < kAreaHeight; r++)
		{
			// Rows of every length from empty to the area's width, starting
			// anywhere in the texture and moving either way along both axes.
			ds_.y = kAreaY + r;
			ds_.x1 = kAreaX + (r * 5) % 9;
			ds_.x2 = r == 3 ? ds_.x1 - 1 : r == 4 ? ds_.x1 : kAreaX + kAreaWidth - 1 - r % 4;
			ds_.xfrac = (r * 37 - 250) * 20011;
			ds_.yfrac = (90 - r * 23) * 30011;
			ds_.xstep = (r % 2 ? -1 : 1) * (r * 9000 + 40000);
			ds_.ystep = (r % 3 ? 1 : -1) * (r * 17000 + 3000);
			ds_.wateryofs = r * 16384;
			ds_.bgrowofs = r % 5 - 2;
			ExpectFlatRow(op, brightmapped);
			drawer(&ds_);
		}
	});
}

TEST_F(SpanDrawers, PowerOfTwoSidesWrapBothWays)
{
	for (int32_t side = 8; side <= 2048; side *= 2)
	{
		SCOPED_TRACE(side);
		Source(side, side, false);
		Expected() = Screens();
		for (int32_t r = 0; r < 4; r++)
		{
			ds_.y = kAreaY + r;
			ds_.x1 = kAreaX;
			ds_.x2 = kAreaX + kAreaWidth - 1;
			// Start a few texels before the edge and cross it.
			ds_.xfrac = (r % 2 ? side - 3 : 2) * FRACUNIT + 1234;
			ds_.yfrac = (r / 2 ? side - 2 : 1) * FRACUNIT;
			ds_.xstep = (r % 2 ? 1 : -1) * (FRACUNIT / 4 + 77);
			ds_.ystep = (r / 2 ? 1 : -1) * (FRACUNIT / 8);
			ExpectFlatRow(Op::Plain, false);
			R_DrawSpan(&ds_);
		}
		ASSERT_EQ(FirstDifference(), "same");
	}
}

TEST_F(SpanDrawers, FirstTexelsAtTheEdgesOfTheSource)
{
	struct Case
	{
		int32_t width, height;
		fixed16_t xfrac, xstep;
		std::vector<int32_t> columns; // of the first pixels
	};
	const Case cases[] = {
		{64, 64, -FRACUNIT, FRACUNIT, {63, 0, 1}},
		{100, 60, -100 * FRACUNIT, FRACUNIT, {0, 1}},
		{100, 60, 250 * FRACUNIT, FRACUNIT, {50, 51}},
		{100, 60, FRACUNIT, -FRACUNIT, {1, 0, 99, 98}},
	};
	for (const Case &c : cases)
	{
		Source(c.width, c.height, false);
		ds_.y = 10;
		ds_.x1 = 20;
		ds_.x2 = 20 + static_cast<int32_t>(c.columns.size()) - 1;
		ds_.xfrac = c.xfrac;
		ds_.xstep = c.xstep;
		ds_.yfrac = ds_.ystep = 0;
		(c.width == c.height ? R_DrawSpan : R_DrawSpan_NPO2)(&ds_);
		for (std::size_t i = 0; i < c.columns.size(); i++)
			EXPECT_EQ(screens[0][10 * kWidth + 20 + i], light_[source8_[c.columns[i]]])
				<< c.width << " x " << c.height << " pixel " << i;
	}
}

TEST_F(SpanDrawers, AnySizeRowsWithStillAndOversizedSteps)
{
	// Steps of nothing, of a whole side, of more than a side and onto the edge
	// (either way) still wrap every pixel into the texture.
	struct Case
	{
		fixed16_t xfrac, xstep, ystep;
	};
	const Case cases[] = {
		{97 * FRACUNIT + 4321, 0, 0},
		{97 * FRACUNIT + 4321, 0, FRACUNIT / 3},
		{97 * FRACUNIT + 4321, 100 * FRACUNIT, 0},
		{97 * FRACUNIT + 4321, -100 * FRACUNIT, 60 * FRACUNIT},
		{97 * FRACUNIT + 4321, 150 * FRACUNIT + 777, -61 * FRACUNIT},
		{97 * FRACUNIT + 4321, -(250 * FRACUNIT + 5), 7 * 60 * FRACUNIT + 3},
		{97 * FRACUNIT + 4321, 99 * FRACUNIT, -(59 * FRACUNIT)},
		// Steps that land exactly on the far edge, and on 0 going back.
		{90 * FRACUNIT, FRACUNIT, 2 * FRACUNIT},
		{10 * FRACUNIT, -FRACUNIT, -2 * FRACUNIT},
	};
	Source(100, 60, false);
	Expected() = Screens();
	for (std::size_t r = 0; r < std::size(cases); r++)
	{
		ds_.y = kAreaY + static_cast<int32_t>(r);
		ds_.x1 = kAreaX;
		ds_.x2 = kAreaX + kAreaWidth - 1;
		ds_.xfrac = cases[r].xfrac;
		ds_.yfrac = 2 * FRACUNIT;
		ds_.xstep = cases[r].xstep;
		ds_.ystep = cases[r].ystep;
		ExpectFlatRow(Op::Plain, false);
		R_DrawSpan_NPO2(&ds_);
	}
	ASSERT_EQ(FirstDifference(), "same");
}

TEST_F(SpanDrawers, FlatRowsStopAtTheEndOfTheScreen)
{
	// Rows on the bottom line that start in its last 7 bytes draw their pixels
	// there; the part of a row past the end (into screen 1) is not drawn.
	for (bool anySize : {false, true})
		for (const auto &[x1, x2] : {std::pair{314, 319}, {316, 323}, {300, 319}, {319, 330}})
		{
			SCOPED_TRACE(std::to_string(x1) + "-" + std::to_string(x2) + (anySize ? " any size" : ""));
			Source(anySize ? 100 : 64, anySize ? 60 : 64, false);
			Expected() = Screens();
			ds_.y = kHeight - 1;
			ds_.x1 = x1;
			ds_.x2 = x2;
			ds_.xfrac = 5 * FRACUNIT;
			ds_.yfrac = 9 * FRACUNIT;
			ds_.xstep = FRACUNIT;
			ds_.ystep = 0;
			const int32_t last = ds_.x2;
			ds_.x2 = std::min(last, kWidth - 1);
			ExpectFlatRow(Op::Plain, false);
			ds_.x2 = last;
			(anySize ? R_DrawSpan_NPO2 : R_DrawSpan)(&ds_);
			ASSERT_EQ(FirstDifference(), "same");
		}
}

TEST_F(SpanDrawers, WaterBlendsWithTheCopyBgrowofsRowsAway)
{
	Source(64, 64, false);
	ds_.y = 50;
	ds_.x1 = 10;
	ds_.x2 = 20;
	ds_.xstep = FRACUNIT;
	ds_.ystep = 0;
	for (int32_t rows : {0, 3, -2})
	{
		ds_.bgrowofs = rows;
		R_DrawTranslucentWaterSpan(&ds_);
		for (int32_t x = ds_.x1; x <= ds_.x2; x++)
			EXPECT_EQ(screens[0][50 * kWidth + x],
				trans_[light_[source8_[x - ds_.x1]] * 256 + screens[1][(50 + rows) * kWidth + x]])
				<< rows;
	}
	// A quarter texel further in y reaches the next row a quarter sooner.
	ds_.xstep = 0;
	ds_.yfrac = 3 * FRACUNIT / 4;
	ds_.ystep = FRACUNIT / 4;
	ds_.bgrowofs = 0;
	for (const auto &[offset, nextRowAt] : {std::pair{0, 1}, {FRACUNIT / 4, 0}})
	{
		ds_.wateryofs = offset;
		R_DrawTranslucentWaterSpan(&ds_);
		EXPECT_EQ(screens[0][50 * kWidth + 10 + nextRowAt],
			trans_[light_[source8_[64]] * 256 + screens[1][50 * kWidth + 10 + nextRowAt]]);
	}
}

TEST_F(SpanDrawers, FogAndFlatColourRows)
{
	ds_.y = 30;
	ds_.x1 = 300;
	ds_.x2 = 319;
	ds_.flatcolor = 77;
	// Fog: the source and brightmap fields are not read.
	ds_.source = ds_.brightmap = nullptr;
	Expected() = Screens();
	for (int32_t x = ds_.x1; x <= ds_.x2; x++)
		ExpectedAt(x, ds_.y) = light_[Before(x, ds_.y)];
	R_DrawFogSpan(&ds_);
	EXPECT_EQ(FirstDifference(), "same");
	for (int32_t x = ds_.x1; x <= ds_.x2; x++)
		ExpectedAt(x, ds_.y) = light_[77];
	R_DrawSpan_Flat(&ds_);
	EXPECT_EQ(FirstDifference(), "same");
	// Neither guards the end of the screen: the bottom row's last pixels are drawn.
	ds_.y = kHeight - 1;
	ds_.x1 = kWidth - 3;
	ds_.x2 = kWidth - 1;
	R_DrawSpan_Flat(&ds_);
	for (int32_t x = ds_.x1; x <= ds_.x2; x++)
		ExpectedAt(x, ds_.y) = light_[77];
	EXPECT_EQ(FirstDifference(), "same");
}

// ------------------------------------------------------------------ sloped rows

class SlopedSpans : public SpanDrawers
{
protected:
	SlopedSpans()
	{
		yrvo::fixtures::WadBuilder wad;
		yrvo::fixtures::Bytes colormap(32 * 256);
		for (std::size_t i = 0; i < colormap.size(); i++)
			colormap[i] = static_cast<uint8_t>(i % 256 * 3 + i / 256 * 7);
		wad.Lump("COLORMAP", colormap);
		EXPECT_NE(AddArchive("colormap.wad", wad.Build()), INT16_MAX);
		R_InitColormaps();
		// 48 light levels over the first 24 rows of the base tables, so that
		// an extra block of up to 8 rows further on stays inside them.
		for (int level = 0; level < 48; level++)
			lightrow_[level] = colormaps + (level / 2) * 256;
		ds_.lightrow = lightrow_;
		ds_.colormap = colormaps; // no extra colormap
		ds_.zeroheight = 320.0f;
		fovtan[0] = 21 * FRACUNIT;
	}

	// Perspective vectors for row y: depth growing to the right, the texture
	// moving both ways, positions in the source's form.
	void Vectors(bool powerOfTwo)
	{
		const float scale = powerOfTwo ? 65536.0f * static_cast<float>(1 << ds_.shiftup) : 65536.0f;
		ds_.sz = {0.02f, 0.01f, 20.0f};
		ds_.su = {scale * 7.3f, scale * -2.0f, scale * 33.0f};
		ds_.sv = {scale * -3.1f, scale * 4.5f, scale * -79.0f};
	}

	void ExpectSlopedRow(Op op, bool brightmapped, bool powerOfTwo)
	{
		const auto positions = SlopedPositions();
		const auto levels = SlopedLevels();
		const std::ptrdiff_t block = ds_.colormap - colormaps;
		for (int32_t x = ds_.x1; x <= ds_.x2; x++)
		{
			const auto [u, v] = positions[x - ds_.x1];
			const uint8_t *light = IsSprite(op) ? ds_.colormap : ds_.lightrow[levels[x - ds_.x1]] + block;
			ExpectedAt(x, ds_.y) = Pixel(op, brightmapped, light, SlopedIndex(u, v, powerOfTwo), Before(x, ds_.y),
				Before(x, ds_.y + ds_.bgrowofs, 1));
		}
	}

	const uint8_t *lightrow_[48];
};

TEST_F(SlopedSpans, EveryKindBrightmapAndSize)
{
	ForEveryDrawer(true, [&](Op op, bool brightmapped, bool anySize, spanfunc_t drawer) {
		Vectors(!anySize);
		// Rows of 1, 16, 17, 20 and more pixels, left and right of the centre.
		const int32_t widths[] = {1, 16, 17, 20, 64, 33, 2, 15};
		for (int32_t r = 0; r < kAreaHeight; r++)
		{
			ds_.y = kAreaY - 60 + r * 7;
			ds_.x1 = r % 2 ? kAreaX : 10 + r;
			ds_.x2 = ds_.x1 + widths[r % 8] - 1;
			ds_.bgrowofs = r % 3;
			ExpectSlopedRow(op, brightmapped, !anySize);
			drawer(&ds_);
		}
	});
}

TEST_F(SlopedSpans, LightLevelsClampPerColumnAndFollowTheColormapBlock)
{
	// Depth rising steeply across the row: the first columns are below level
	// 0, the last ones above 47.
	Source(64, 64, false);
	Vectors(true);
	ds_.sz = {1.5f, 0.0f, 0.0f};
	ds_.y = centery;
	ds_.x1 = 100;
	ds_.x2 = 230;
	const auto levels = SlopedLevels();
	ASSERT_EQ(levels.front(), 0);
	ASSERT_EQ(levels.back(), 47);
	for (const uint8_t *colormap : {colormaps, colormaps + 5 * 256})
	{
		ds_.colormap = colormap;
		Expected() = Screens();
		ExpectSlopedRow(Op::Plain, false, true);
		R_DrawSpan_Tilted(&ds_);
		EXPECT_EQ(FirstDifference(), "same");
	}
	// The flat-colour drawer takes flatcolor through each level's own table.
	ds_.colormap = colormaps + 5 * 256;
	ds_.flatcolor = 12;
	Expected() = Screens();
	for (int32_t x = ds_.x1; x <= ds_.x2; x++)
		ExpectedAt(x, ds_.y) = lightrow_[levels[x - ds_.x1]][12];
	R_DrawTiltedSpan_Flat(&ds_);
	EXPECT_EQ(FirstDifference(), "same");
	// Sloped fog lights what is on the screen.
	Expected() = Screens();
	const std::vector<uint8_t> before = Screens();
	for (int32_t x = ds_.x1; x <= ds_.x2; x++)
		ExpectedAt(x, ds_.y) = (lightrow_[levels[x - ds_.x1]] + 5 * 256)[before[ds_.y * kWidth + x]];
	R_DrawFogSpan_Tilted(&ds_);
	EXPECT_EQ(FirstDifference(), "same");
}

TEST_F(SlopedSpans, EdgeOnPlanesDrawTexelZeroInTheFirstLight)
{
	// A depth of 0 divides to infinities and a plane height of 0 makes the
	// light undefined: texel row and column 0, light level 0, no fault.
	for (bool anySize : {false, true})
	{
		Source(anySize ? 100 : 64, anySize ? 60 : 64, false);
		Vectors(!anySize);
		ds_.sz = {0.0f, 0.0f, 0.0f};
		ds_.zeroheight = 0.0f;
		ds_.y = 20;
		ds_.x1 = 0;
		ds_.x2 = 40;
		(anySize ? R_DrawSpan_Tilted_NPO2 : R_DrawSpan_Tilted)(&ds_);
		for (int32_t x = ds_.x1; x <= ds_.x2; x++)
			ASSERT_EQ(screens[0][20 * kWidth + x], lightrow_[0][source8_[0]]) << x;
	}
}

TEST_F(SlopedSpans, AnySizeColumnsWrapByFloorModulo)
{
	// Flat depth, one texel per pixel from column -3: -3, -2, -1 map to 97,
	// 98, 99, then 0; -100 maps to 0.
	Source(100, 60, false);
	ds_.sz = {0.0f, 0.0f, 1.0f};
	ds_.sv = {0.0f, 0.0f, 0.0f};
	ds_.y = 40;
	ds_.x1 = 10;
	ds_.x2 = 14;
	for (const auto &[start, columns] :
		{std::pair{-3, std::vector<int>{97, 98, 99, 0, 1}}, {-100, std::vector<int>{0, 1, 2, 3, 4}}})
	{
		ds_.su = {65536.0f, 0.0f, 65536.0f * static_cast<float>(start - (ds_.x1 - centerx))};
		R_DrawSpan_Tilted_NPO2(&ds_);
		for (int32_t i = 0; i < 5; i++)
			EXPECT_EQ(screens[0][40 * kWidth + 10 + i], (lightrow_[SlopedLevels()[i]])[source8_[columns[i]]])
				<< start << " pixel " << i;
	}
}

} // namespace

} // namespace unity_render_span_drawers_test
