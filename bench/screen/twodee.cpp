// The 2D batch: 1,000 picture quads recorded through V_DrawStretchyFixedPatch
// (snapping, translucency, the batch emptied each frame), against Dear ImGui's
// ImDrawList building the same quads; and a colour lookup filled at once
// (InitColorLUT with makecolors), against a bare brute-force nearest-colour
// pass over the same cells.
//   picture quads: within 2x of ImDrawList; InitColorLUT: 0.25x of the
//   brute-force pass (with the shared nearest-colour index it is about 1x:
//   building the index costs more than the 65,536 look-ups save)
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <memory>

#include "fixtures/picture_builder.h"
#include "hwr2/twodee.h"
#include "render/r_draw.h"
#include "resources/r_patch.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"

namespace
{

constexpr int kQuads = 1000;

// A 1280 x 800 software screen, as a mode change leaves it.
void UseScreen()
{
	rendermode = render_soft;
	vid.width = 1280;
	vid.height = 800;
	V_Recalc();
}

void BM_RecordPictureQuads(benchmark::State &state)
{
	UseScreen();
	patch_t picture = {};
	picture.width = 24;
	picture.height = 16;
	picture.leftoffset = 2;
	picture.topoffset = 3;
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		for (int i = 0; i < kQuads; i++)
			V_DrawStretchyFixedPatch((i % 300) * FRACUNIT, (i % 190) * FRACUNIT, FRACUNIT, FRACUNIT,
				V_SNAPTOLEFT | V_30TRANS, &picture, nullptr);
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
	state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_RecordPictureQuads);

void BM_ImDrawListQuads(benchmark::State &state)
{
	ImGui::CreateContext();
	ImGui::GetIO().Fonts->Build();
	{
		ImDrawList list(ImGui::GetDrawListSharedData());
		const auto texture = reinterpret_cast<ImTextureID>(uintptr_t{1});
		for (auto _ : state)
		{
			list._ResetForNewFrame();
			list.PushClipRectFullScreen();
			for (int i = 0; i < kQuads; i++)
			{
				const float x = static_cast<float>((i % 300) * 4 - 8), y = static_cast<float>((i % 190) * 4 - 12);
				list.AddImage(texture, ImVec2(x, y), ImVec2(x + 96, y + 64), ImVec2(0, 0), ImVec2(1, 1),
					IM_COL32(255, 255, 255, 178));
			}
			benchmark::DoNotOptimize(list.VtxBuffer.Data);
		}
	}
	ImGui::DestroyContext();
	state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_ImDrawListQuads);

const RGBA_t *BenchPalette()
{
	static RGBA_t palette[256];
	const yrvo::fixtures::Bytes bytes = yrvo::fixtures::TestPalette();
	for (int i = 0; i < 256; i++)
		palette[i] = {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 0xFF};
	return palette;
}

void BM_InitColorLUT_MakeColors(benchmark::State &state)
{
	const RGBA_t *palette = BenchPalette();
	auto lut = std::make_unique<colorlookup_t>();
	for (auto _ : state)
	{
		lut->init = false;
		InitColorLUT(lut.get(), palette, true);
		benchmark::DoNotOptimize(lut->table);
	}
}
BENCHMARK(BM_InitColorLUT_MakeColors)->Unit(benchmark::kMillisecond);

// The reference: every cell computed once by the brute-force search.
void BM_BruteForceNearestPass(benchmark::State &state)
{
	const RGBA_t *palette = BenchPalette();
	auto cells = std::make_unique<uint16_t[]>(0x10000);
	for (auto _ : state)
	{
		std::fill(cells.get(), cells.get() + 0x10000, 0xFFFF);
		for (int r = 0; r < 255; r++)
			for (int g = 0; g < 255; g++)
				for (int b = 0; b < 255; b++)
				{
					uint16_t &cell = cells[((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)];
					if (cell == 0xFFFF)
						cell = NearestPaletteColor(r, g, b, palette);
				}
		benchmark::DoNotOptimize(cells.get());
	}
}
BENCHMARK(BM_BruteForceNearestPass)->Unit(benchmark::kMillisecond);

} // namespace
