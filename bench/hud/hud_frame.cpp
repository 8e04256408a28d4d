// The race HUD frame for four views, each element stand-in drawing one
// picture, and one frame of the level title card, against recording the same
// quads straight into the 2D batch through its builder (no flush in either).
//   K_drawZudaHUD and ST_drawTitleCard: each within 2x of the builder
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_pictures.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "hwr2/twodee.h"
#include "playsim/d_player.h"
#include "render/r_fps.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "world/p_mapheader.h"

namespace
{

// A 1280 x 800 software screen with the base archives' pictures and fonts,
// MAP01's title, and the card at its 50th tic.
bool Setup()
{
	static const bool ready = [] {
		if (!BenchScreenWithBasePictures())
			return false;
		HU_LoadGraphics();
		ST_LoadGraphics();
		P_AllocMapHeader(0);
		std::strcpy(mapheaderinfo[0]->lvlttl, "Quelvarine Ring");
		gamemap = 1;
		ST_startTitleCard();
		while (lt_ticker < 50)
			ST_runTitleCard();
		return true;
	}();
	return ready;
}

// Each element stand-in draws one picture: the item box at the item anchor.
void DrawOnePicture(const char *)
{
	static patch_t *picture = W_CachePatchName("K_ITBG", ZT_HUDGFX);
	V_DrawStretchyFixedPatch(ITEM_X * FRACUNIT, ITEM_Y * FRACUNIT, FRACUNIT, FRACUNIT, V_SPLITSCREEN | V_SNAPTOLEFT,
		picture, nullptr);
}

void DrawFourViews()
{
	for (uint8_t view = 0; view < 4; view++)
	{
		stplyr = &players[view];
		R_SetViewContext(view);
		K_drawZudaHUD();
	}
}

void DrawCard()
{
	lt_lasttic = lt_ticker;
	ST_drawTitleCard();
}

// The quads a drawing call recorded, to record again through the builder.
std::vector<yrvo::hwr2::Draw2dPatchQuad> Recorded(void (*draw)())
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

void Builder(benchmark::State &state, const std::vector<yrvo::hwr2::Draw2dPatchQuad> &quads)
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

void BM_ZudaHUDFourViews(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	r_splitscreen = 3;
	K_HudElementStandInHook = DrawOnePicture;
	const std::size_t quads = Recorded(DrawFourViews).size();
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		DrawFourViews();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(quads));
	K_HudElementStandInHook = nullptr;
	r_splitscreen = 0;
}
BENCHMARK(BM_ZudaHUDFourViews);

void BM_BuilderFourViewsQuads(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	r_splitscreen = 3;
	K_HudElementStandInHook = DrawOnePicture;
	const std::vector<yrvo::hwr2::Draw2dPatchQuad> quads = Recorded(DrawFourViews);
	K_HudElementStandInHook = nullptr;
	r_splitscreen = 0;
	Builder(state, quads);
}
BENCHMARK(BM_BuilderFourViewsQuads);

void BM_TitleCardFrame(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	const std::size_t quads = Recorded(DrawCard).size();
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		DrawCard();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(quads));
}
BENCHMARK(BM_TitleCardFrame);

void BM_BuilderTitleCardQuads(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	Builder(state, Recorded(DrawCard));
}
BENCHMARK(BM_BuilderTitleCardQuads);

} // namespace
