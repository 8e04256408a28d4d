// The colour tables against brute-force nearest-colour passes over the same
// colours, and a cached translation map against a two-level array lookup.
// Targets: the 31 blend tables within 0.25x and one light table within 0.5x
// of the brute-force pass; a cached translation within 2x of the lookup.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/archive_builder.h"
#include "../resources/bench_setup.h"
#include "core/z_zone.h"
#include "fixtures/picture_builder.h"
#include "render/r_data.h"
#include "render/r_draw.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"
#include "sdl/i_threads.h"
#include "world/r_defs.h"

namespace
{

using yrvo::fixtures::Bytes;

// An archive with a palette and nine translucency tables, loaded, its
// palette made the game's.
class Tables
{
public:
	Tables()
	{
		I_start_threads();
		std::string pattern = (std::filesystem::temp_directory_path() / "yrvo-bench-XXXXXX").string();
		root_ = mkdtemp(pattern.data());
		const std::string path = (root_ / "colour.wad").string();
		yrvo::fixtures::WadBuilder wad;
		wad.Lump("PLAYPAL", yrvo::fixtures::TestPalette());
		for (int level = 1; level <= 9; level++)
			wad.Lump("TRANS" + std::to_string(level) + "0", Bytes(BLEND_TABLE_SIZE, static_cast<uint8_t>(level)));
		wad.Write(path);
		Quietly([&] { W_InitFile(path.c_str(), true, true); });
		LoadPalette("PLAYPAL");
	}
	~Tables()
	{
		R_ResetColourTables();
		W_Shutdown();
		std::filesystem::remove_all(root_);
	}

private:
	std::filesystem::path root_;
};

const Tables &Shared()
{
	static const Tables tables;
	return tables;
}

uint32_t ColourOf(const RGBA_t &c)
{
	return c.red | c.green << 8 | c.blue << 16 | static_cast<uint32_t>(c.alpha) << 24;
}

void BM_BlendTables(benchmark::State &state)
{
	Shared();
	for (auto _ : state)
	{
		R_InitTranslucencyTables();
		benchmark::DoNotOptimize(R_GetBlendTable(AST_ADD, 0)); // waits for the thread
	}
}
BENCHMARK(BM_BlendTables)->Unit(benchmark::kMillisecond);

// Reference: the same 31 tables of blends, each matched by the full search.
void BM_BlendTablesBruteForce(benchmark::State &state)
{
	Shared();
	std::vector<uint8_t> table(BLEND_TABLE_SIZE);
	// Subtraction is measured in the palette as loaded, the other styles in
	// linear light (the gamma-corrected palette).
	auto fill = [&](int32_t style, uint8_t alpha) {
		const RGBA_t *p = style == AST_SUBTRACT ? pMasterPalette : pGammaCorrectedPalette;
		for (int k = 0; k < 256; k++)
			for (int j = 0; j < 256; j++)
			{
				const uint32_t c = ASTBlendPixel(ColourOf(p[j]), ColourOf(p[k]), style, alpha);
				table[k * 256 + j] = NearestPaletteColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, p);
			}
	};
	for (auto _ : state)
	{
		for (int level = 0; level < 10; level++)
		{
			const auto alpha = static_cast<uint8_t>((10 - level) * 25.5f);
			fill(AST_ADD, alpha);
			fill(AST_SUBTRACT, alpha);
			fill(AST_REVERSESUBTRACT, alpha);
		}
		fill(AST_MODULATE, 0);
		benchmark::DoNotOptimize(table.data());
	}
	// The last table filled is the modulating one: the same entries, ties alike.
	R_InitTranslucencyTables();
	if (!std::equal(table.begin(), table.end(), R_GetBlendTable(AST_MODULATE, 0)))
		state.SkipWithError("the blend table differs from the full search");
}
BENCHMARK(BM_BlendTablesBruteForce)->Unit(benchmark::kMillisecond);

customcolormap_t FadingTint()
{
	customcolormap_t colormap{};
	colormap.rgba = 0x0C2080FF;
	colormap.fadergba = 0x19402010;
	colormap.fadestart = 4;
	colormap.fadeend = 28;
	return colormap;
}

void BM_LightTable(benchmark::State &state)
{
	Shared();
	const customcolormap_t colormap = FadingTint();
	for (auto _ : state)
	{
		uint8_t *table = R_CreateLightTable(&colormap);
		benchmark::DoNotOptimize(table);
		Z_Free(table);
	}
}
BENCHMARK(BM_LightTable)->Unit(benchmark::kMicrosecond);

int RoundChannel(double c)
{
	if (c < 0)
		return 0;
	if (c > 255)
		return 255;
	const auto whole = static_cast<int>(c);
	return static_cast<int>(c - 0.5) >= whole ? whole + 1 : whole;
}

// Reference: the same working colours, stepping toward the fade colour row by
// row, each matched by the full search.
void LightTableBruteForce(const customcolormap_t &colormap, uint8_t *table)
{
	const RGBA_t *p = pMasterPalette;
	auto channel = [](uint32_t c, int shift) { return static_cast<double>((c >> shift) & 0xFF); };
	const double ca = channel(colormap.rgba, 24), other = 1 - ca / 24, mask = ca / 24 / 255;
	const double fade[3] = {channel(colormap.fadergba, 0), channel(colormap.fadergba, 8),
		channel(colormap.fadergba, 16)};
	const double tint[3] = {channel(colormap.rgba, 0), channel(colormap.rgba, 8), channel(colormap.rgba, 16)};
	const double distance = static_cast<uint8_t>(colormap.fadeend - colormap.fadestart);
	const double factor = channel(colormap.fadergba, 24) / 24;
	const double fadeBright = std::sqrt(fade[0] * fade[0] + fade[1] * fade[1] + fade[2] * fade[2]);
	const double fadeMax = std::max({fade[0], fade[1], fade[2]}), fadeMin = std::min({fade[0], fade[1], fade[2]});
	for (int i = 0; i < 256; i++)
	{
		const double own[3] = {double(p[i].red), double(p[i].green), double(p[i].blue)};
		const double bright = std::sqrt(own[0] * own[0] + own[1] * own[1] + own[2] * own[2]);
		double c[3];
		for (int k = 0; k < 3; k++)
			c[k] = std::min(255.0, bright * tint[k] * mask + other * own[k]);
		const double d = bright >= fadeBright ? std::fabs(std::max({own[0], own[1], own[2]}) - fadeMin)
											  : std::fabs(fadeMax - std::min({own[0], own[1], own[2]}));
		const double step = d / distance * factor;
		for (int row = 0; row < 32; row++)
		{
			table[row * 256 + i] = NearestPaletteColor(RoundChannel(c[0]), RoundChannel(c[1]), RoundChannel(c[2]), p);
			if (row >= colormap.fadestart)
				for (int k = 0; k < 3; k++)
					c[k] = step >= std::fabs(c[k] - fade[k]) ? fade[k] : c[k] > fade[k] ? c[k] - step : c[k] + step;
		}
	}
}

void BM_LightTableBruteForce(benchmark::State &state)
{
	Shared();
	const customcolormap_t colormap = FadingTint();
	std::vector<uint8_t> table(32 * 256);
	for (auto _ : state)
	{
		LightTableBruteForce(colormap, table.data());
		benchmark::DoNotOptimize(table.data());
	}
	uint8_t *made = R_CreateLightTable(&colormap);
	if (!std::equal(table.begin(), table.end(), made))
		state.SkipWithError("the light table differs from the full search");
	Z_Free(made);
}
BENCHMARK(BM_LightTableBruteForce)->Unit(benchmark::kMicrosecond);

void BM_CachedTranslation(benchmark::State &state)
{
	Shared();
	uint32_t n = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(
			R_GetTranslationColormap(static_cast<int32_t>(n & 7), static_cast<uint16_t>(1 + (n & 15)), GTC_CACHE));
		n++;
	}
}
BENCHMARK(BM_CachedTranslation);

// Reference: two indexed loads from a table of rows.
void BM_TwoLevelLookup(benchmark::State &state)
{
	static std::vector<std::vector<uint8_t *>> rows(264, std::vector<uint8_t *>(MAXSKINCOLORS));
	static uint8_t map[256];
	for (auto &row : rows)
		for (auto &entry : row)
			entry = map;
	uint32_t n = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(rows[n & 7][1 + (n & 15)]);
		n++;
	}
}
BENCHMARK(BM_TwoLevelLookup);

} // namespace
