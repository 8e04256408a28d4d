// Text drawing: 1,000 glyphs through V_DrawStringScaled against recording
// the same quads through the batch's builder directly; and a full console
// drawn by CON_Drawer on a 1920 x 1080 screen against the same glyphs
// through V_DrawStringScaled, one string per row.
//   V_DrawStringScaled: within 1.5x of the builder; CON_Drawer: within 1.5x
//   of V_DrawStringScaled
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_font.h"
#include "console/con_display.h"
#include "console/con_hooks.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "hwr2/twodee.h"
#include "resources/r_patch.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"

namespace
{

constexpr int kGlyphs = 1000;
constexpr int kPerLine = 50;

void UseScreen(int32_t width, int32_t height)
{
	rendermode = render_soft;
	vid.width = width;
	vid.height = height;
	V_Recalc();
	v_hooks.font = BenchFont;
}

const std::string &Line()
{
	static const std::string line(kPerLine, 'A');
	return line;
}

void BM_DrawStringScaled(benchmark::State &state)
{
	UseScreen(1280, 800);
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		for (int row = 0; row < kGlyphs / kPerLine; row++)
			V_DrawStringScaled(0, row * 8 * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, V_SNAPTOLEFT, nullptr, 0,
				Line().c_str());
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
	state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_DrawStringScaled);

// The quads V_DrawStringScaled records, made through the builder directly.
void BM_BuilderGlyphQuads(benchmark::State &state)
{
	UseScreen(1280, 800);
	patch_t *glyph = BenchFont(0)->font['A' - 22];
	const auto scale = static_cast<float>(vid.dupx);
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		for (int row = 0; row < kGlyphs / kPerLine; row++)
			for (int i = 0; i < kPerLine; i++)
			{
				const float x = static_cast<float>(i * 7) * scale, y = static_cast<float>(row * 8) * scale;
				yrvo::hwr2::Draw2dQuadBuilder(yrvo::g_2d)
					.patch(glyph)
					.color(1, 1, 1, 1)
					.rect(x, y, x + 8 * scale, y + 8 * scale)
					.done();
			}
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
	state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_BuilderGlyphQuads);

// A full console: every row of the screen filled with text.
void OpenFullConsole()
{
	UseScreen(1920, 1080);
	con_hooks.screen_width = [] { return vid.width; };
	con_hooks.screen_height = [] { return vid.height; };
	con_hooks.graphics_started = [] { return true; };
	CON_ResetBuffer(1);
	CON_RecalcSize();
	const std::string row(con_width - 12, 'A');
	for (std::size_t i = 0; i < con_totallines; i++)
		CONS_Printf("%s\n", row.c_str());
	con_forcepic = false;
	con_destlines = con_curlines = vid.height;
}

int32_t ConsoleRows()
{
	return (con_curlines - 20 * con_scalefactor) / (8 * con_scalefactor) + 1;
}

void BM_ConsoleDrawer(benchmark::State &state)
{
	OpenFullConsole();
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		CON_Drawer();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
	state.SetItemsProcessed(state.iterations() * ConsoleRows() * static_cast<int64_t>(con_width - 12));
}
BENCHMARK(BM_ConsoleDrawer);

// The console's glyphs, a string per row.
void BM_ConsoleRowsAsStrings(benchmark::State &state)
{
	OpenFullConsole();
	const std::string row(con_width - 12, 'A');
	const int32_t rows = ConsoleRows(), cell = 8 * con_scalefactor;
	const uint32_t flags = V_NOSCALESTART | static_cast<uint32_t>(cv_constextsize.value);
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		for (int32_t k = 0; k < rows; k++)
			V_DrawStringScaled(cell * FRACUNIT, k * cell * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, flags, nullptr, 0,
				row.c_str());
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
	state.SetItemsProcessed(state.iterations() * rows * static_cast<int64_t>(row.size()));
}
BENCHMARK(BM_ConsoleRowsAsStrings);

} // namespace
