// The HUD benchmarks' screen: 1280 x 800 in software, with the base archives'
// pictures and fonts loaded as start-up loads them.
#pragma once

#include <benchmark/benchmark.h>

#include <variant>
#include <vector>

#include "bench_pictures.h"
#include "hud/hu_stuff.h"
#include "hud/st_stuff.h"
#include "hwr2/twodee.h"

// False when the base archives are missing.
inline bool LoadHudScreen()
{
	if (!BenchScreenWithBasePictures())
		return false;
	HU_LoadGraphics();
	ST_LoadGraphics();
	return true;
}

// The quads a drawing call recorded (glyphs of its strings included), to
// record again through the builder.
inline std::vector<yrvo::hwr2::Draw2dPatchQuad> Recorded(void (*draw)())
{
	yrvo::g_2d.clear();
	draw();
	std::vector<yrvo::hwr2::Draw2dPatchQuad> quads;
	for (const auto &list : yrvo::g_2d.lists)
		for (const auto &cmd : list.cmds)
			if (const auto *q = std::get_if<yrvo::hwr2::Draw2dPatchQuad>(&cmd))
				quads.push_back(*q);
	yrvo::g_2d.clear();
	return quads;
}

// The reference: the same quads recorded straight into the 2D batch.
inline void Builder(benchmark::State &state, const std::vector<yrvo::hwr2::Draw2dPatchQuad> &quads)
{
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		for (const auto &q : quads)
			yrvo::hwr2::Draw2dQuadBuilder(yrvo::g_2d)
				.patch(q.patch)
				.color(q.r, q.g, q.b, q.a)
				.rect(q.xmin, q.ymin, q.xmax, q.ymax)
				.done();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(quads.size()));
}

// The drawing call itself, a frame each iteration, counted in the quads it records.
inline void Timed(benchmark::State &state, void (*draw)())
{
	const std::size_t quads = Recorded(draw).size();
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		draw();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(quads));
}
