// The race HUD frame for four views, each element it calls drawing one more
// picture, and one frame of the level title card, against recording the same
// quads straight into the 2D batch through its builder (no flush in either).
//   K_drawZudaHUD and ST_drawTitleCard: each within 2x of the builder
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/z_zone.h"
#include "game/g_game.h"
#include "hud/hu_stuff.h"
#include "hud/hud_bench_screen.h"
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
#include "resources/p_mapheader.h"

namespace
{

// A 1280 x 800 software screen with the base archives' pictures and fonts,
// MAP01's title, and the card at its 50th tic.
bool Setup()
{
	static const bool ready = [] {
		if (!LoadHudScreen())
			return false;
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

// Each element the frame calls draws one more picture: the item box at the item anchor.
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

void BM_ZudaHUDFourViews(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	r_splitscreen = 3;
	K_HudElementHook = DrawOnePicture;
	const std::size_t quads = Recorded(DrawFourViews).size();
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		DrawFourViews();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(quads));
	K_HudElementHook = nullptr;
	r_splitscreen = 0;
}
BENCHMARK(BM_ZudaHUDFourViews);

void BM_BuilderFourViewsQuads(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	r_splitscreen = 3;
	K_HudElementHook = DrawOnePicture;
	const std::vector<yrvo::hwr2::Draw2dPatchQuad> quads = Recorded(DrawFourViews);
	K_HudElementHook = nullptr;
	r_splitscreen = 0;
	Builder(state, quads);
}
BENCHMARK(BM_BuilderFourViewsQuads);

void BM_TitleCardFrame(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	Timed(state, DrawCard);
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
