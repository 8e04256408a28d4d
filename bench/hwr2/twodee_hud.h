// The HUD load the 2D benchmarks draw: 2,000 quads of 8 x 8 pixels from 48
// pictures of 64 x 64, in runs of 40 from one picture each, every fifth run
// translated and every seventh additive.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/picture_builder.h"
#include "hwr2/patch_atlas.h"
#include "hwr2/twodee.h"
#include "hwr2/twodee_renderer.h"
#include "rhi/rhi.h"
#include "resources/r_patch.h"

namespace yrvo::benchhud
{

constexpr int kHudQuads = 2000;
constexpr int kHudPictures = 48;

// A picture of w x h with its top row and left column empty.
inline patch_t *Picture(int w, int h, int index)
{
	fixtures::IndexedPicture picture;
	picture.width = w;
	picture.height = h;
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			picture.pixels.push_back(x == 0 || y == 0 ? int16_t{-1} : static_cast<int16_t>((index + x + y) % 240));
	const fixtures::Bytes lump = fixtures::PatchLump(picture);
	return Patch_Create(lump.data(), lump.size(), nullptr);
}

// Where quad i lies and what it draws.
struct HudQuad
{
	int picture;
	bool translated, additive;
	float x, y;
};

inline HudQuad QuadOf(int i)
{
	const int run = i / 40;
	return {run * 13 % kHudPictures, run % 5 == 0, run % 7 == 0, static_cast<float>(i % 40 * 8),
		static_cast<float>(run % 25 * 8)};
}

// The HUD load recorded into a batch, the pictures from three atlases. With
// the pictures placed, changes counts the runs whose atlas, colormap or blend
// differ from the run before.
inline void RecordHud(hwr2::Twodee &batch, const std::vector<patch_t *> &hud, const std::vector<uint8_t> &colormap,
	const hwr2::PatchAtlasCache &cache, int &changes)
{
	changes = 0;
	int last_atlas = -1, last_colormap = -1, last_blend = -1;
	for (int i = 0; i < kHudQuads; i++)
	{
		const HudQuad q = QuadOf(i);
		const auto placed = cache.entry_of_patch.find(hud[static_cast<std::size_t>(q.picture)]);
		const int atlas = placed == cache.entry_of_patch.end() ? -1 : static_cast<int>(placed->second);
		const int translated = q.translated, additive = q.additive;
		if (atlas != last_atlas || translated != last_colormap || additive != last_blend)
			changes++;
		last_atlas = atlas, last_colormap = translated, last_blend = additive;
		hwr2::Draw2dQuadBuilder(batch)
			.patch(hud[static_cast<std::size_t>(q.picture)])
			.colormap(q.translated ? colormap.data() : nullptr)
			.blend(q.additive ? hwr2::Draw2dBlend::kAdditive : hwr2::Draw2dBlend::kAlpha)
			.color(1, 1, 1, 1)
			.rect(q.x, q.y, q.x + 8, q.y + 8)
			.done();
	}
}

// The flush of the HUD load into target, timed, on a device.
inline void FlushHud(benchmark::State &state, rhi::Rhi &rhi, const std::vector<patch_t *> &hud,
	rhi::Handle<rhi::RenderPass> pass, rhi::Handle<rhi::Texture> target)
{
	hwr2::PaletteManager palettes;
	hwr2::FlatTextureManager flats;
	// 256-texel atlases: the 48 pictures fill exactly three.
	hwr2::PatchAtlasCache cache(256, 3);
	hwr2::TwodeeRenderer renderer(palettes, flats, cache);
	const std::vector<uint8_t> colormap(256, 9);
	int changes = 0, resets = 0, flushes = 0;
	// One batch for every frame, as the game's own: the flush empties it and
	// keeps its memory.
	hwr2::Twodee batch;
	// One frame with the flush timed between the calls.
	const auto frame = [&](const std::function<void()> &before, const std::function<void()> &after) {
		RecordHud(batch, hud, colormap, cache, changes);
		const auto ctx = rhi.begin_graphics();
		palettes.update(rhi, ctx);
		rhi.begin_render_pass(ctx, {pass, target, std::nullopt, {0, 0, 0, 1}});
		const std::size_t atlases_before = cache.atlases.size();
		before();
		renderer.flush(rhi, ctx, batch);
		after();
		flushes++;
		resets += atlases_before > 0 && cache.atlases.empty();
		rhi.end_render_pass(ctx);
		palettes.destroy_per_frame_resources(rhi);
		rhi.end_graphics(ctx);
		rhi.finish();
	};
	// The first frame places the pictures.
	frame([] {}, [] {});
	for (auto _ : state)
	{
		state.PauseTiming();
		frame([&] { state.ResumeTiming(); }, [&] { state.PauseTiming(); });
		state.ResumeTiming();
	}
	if (static_cast<int>(renderer.last_draw_count()) != changes)
		state.SkipWithError(("merged draws " + std::to_string(renderer.last_draw_count()) + " differ from the " +
			std::to_string(changes) + " changes of atlas, colormap and blend key; atlases " +
			std::to_string(cache.atlases.size()))
								.c_str());
	state.counters["draws"] = renderer.last_draw_count();
	state.counters["key_changes"] = changes;
	state.counters["resets_per_flush"] = flushes ? static_cast<double>(resets) / flushes : 0;
}
} // namespace yrvo::benchhud
