// The race HUD's elements for four views with 16 players in the race and 100
// icons on the minimap, against recording the same pictures straight into the
// 2D batch through its builder and the same texts through the text drawer
// (no flush in either).
//   K_drawZudaHUD, four views: within 2.5x of the builder and the text drawer
#include <benchmark/benchmark.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/z_zone.h"
#include "game/g_game.h"
#include "hud/hu_stuff.h"
#include "hud/hud_bench_screen.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "hwr2/twodee.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "render/r_fps.h"
#include "resources/r_patch.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

namespace
{

constexpr int32_t kPlayers = 16, kTracked = 100 - kPlayers;
mobj_t karts[kPlayers], tracked[kTracked];

// A 1280 x 800 software screen with the base archives' pictures and fonts, a
// race of 16 with items, rings and laps, and a minimap frame of 84 SPBs.
bool Setup()
{
	static const bool ready = [] {
		if (!LoadHudScreen())
			return false;
		gamestate = GS_LEVEL;
		gametyperules = GTR_CIRCUIT;
		numlaps = 3;
		starttime = 10;
		leveltime = 1000;
		r_splitscreen = 3;
		for (int32_t i = 0; i < kPlayers; i++)
		{
			mobj_t &mo = karts[i];
			mo.thinker.function = P_MobjThinker;
			mo.x = mo.old_x = (i * 64 - 512) * FRACUNIT;
			mo.y = mo.old_y = (i * 32 - 256) * FRACUNIT;
			mo.health = 1;
			mo.color = static_cast<uint16_t>(1 + i);
			playeringame[i] = 1;
			player_t &p = players[i];
			p.mo = &mo;
			p.position = static_cast<uint8_t>(i + 1);
			p.laps = 1;
			p.rings = static_cast<int8_t>(i);
			p.realtime = 35 * 75 + static_cast<uint32_t>(i);
			p.itemtype = 1 + i % 20;
			p.itemamount = 1 + i % 3;
			p.dye = static_cast<uint16_t>(1 + i);
		}
		for (int32_t i = 0; i < 4; i++)
			displayplayers[i] = i;
		// One character, its minimap face a picture of the base data.
		numskins = 1;
		faceprefix[0][0] = faceprefix[0][2] = W_CachePatchName("K_CHILI1", ZT_HUDGFX);
		for (mobj_t &mo : karts)
			mo.skin = &skins[0];
		for (int32_t i = 0; i < kTracked; i++)
		{
			mobj_t &mo = tracked[i];
			mo.thinker.function = P_MobjThinker;
			mo.type = MT_SPB;
			mo.health = 1;
			mo.x = mo.old_x = ((i % 12) * 80 - 480) * FRACUNIT;
			mo.y = mo.old_y = ((i / 12) * 80 - 280) * FRACUNIT;
			mo.trackernext = i + 1 < kTracked ? &tracked[i + 1] : nullptr;
		}
		trackercap = &tracked[0];
		minimapinfo.minimap_pic = W_CachePatchName("K_ITBG", ZT_HUDGFX);
		minimapinfo.map_w = minimapinfo.map_h = 1024;
		minimapinfo.zoom = FRACUNIT / 16;
		return true;
	}();
	return ready;
}

// The texts of the frame, as the HUD draws them, to draw again.
struct Text
{
	fixed16_t x, y;
	uint32_t flags;
	int32_t font;
	std::string text;
};

void DrawFourViews()
{
	for (uint8_t view = 0; view < 4; view++)
	{
		stplyr = &players[view];
		R_SetViewContext(view);
		K_drawZudaHUD();
	}
}

// The patch quads of one frame, and how many 2D commands it made.
std::vector<yrvo::hwr2::Draw2dPatchQuad> Recorded(std::size_t *commands)
{
	yrvo::g_2d.clear();
	DrawFourViews();
	std::vector<yrvo::hwr2::Draw2dPatchQuad> quads;
	*commands = 0;
	for (const auto &list : yrvo::g_2d.lists)
	{
		*commands += list.cmds.size();
		for (const auto &cmd : list.cmds)
			if (const auto *q = std::get_if<yrvo::hwr2::Draw2dPatchQuad>(&cmd))
				quads.push_back(*q);
	}
	yrvo::g_2d.clear();
	return quads;
}

void BM_ZudaHUDElementsFourViews(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	std::size_t commands = 0;
	Recorded(&commands);
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		DrawFourViews();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
	state.counters["2d_commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_ZudaHUDElementsFourViews);

// Whether a picture is a glyph of one of the HUD's fonts.
bool IsGlyph(const patch_t *patch)
{
	static const std::set<const patch_t *> glyphs = [] {
		std::set<const patch_t *> set;
		for (int32_t n = 0; n < HU_FONTS; n++)
			if (const font_t *font = HU_Font(n))
				for (int32_t i = 0; i < font->size; i++)
					if (font->font[i])
						set.insert(font->font[i]);
		return set;
	}();
	return glyphs.contains(patch);
}

// The frame's pictures but the glyphs through the builder; its texts (the two
// second counters and the stacks' counts) through the text drawer.
void BM_BuilderAndTextsFourViews(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	std::size_t commands = 0;
	std::vector<yrvo::hwr2::Draw2dPatchQuad> quads = Recorded(&commands);
	std::erase_if(quads, [](const yrvo::hwr2::Draw2dPatchQuad &q) { return IsGlyph(q.patch); });
	std::vector<Text> texts = {{159 * FRACUNIT, FRACUNIT, V_SNAPTOTOP | V_HUDTRANS, 23, "075"},
		{159 * FRACUNIT, 191 * FRACUNIT, V_SNAPTOBOTTOM | V_HUDTRANS, 23, "075"}};
	for (int32_t view = 0; view < 4; view++)
		if (players[view].itemamount >= 2)
			texts.push_back({24 * FRACUNIT, 23 * FRACUNIT, V_SPLITSCREEN | V_HUDTRANS, 0,
				"x" + std::to_string(players[view].itemamount)});
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		for (const auto &q : quads)
			yrvo::hwr2::Draw2dQuadBuilder(yrvo::g_2d)
				.patch(q.patch)
				.color(q.r, q.g, q.b, q.a)
				.rect(q.xmin, q.ymin, q.xmax, q.ymax)
				.done();
		for (const Text &t : texts)
			V_DrawStringScaled(t.x, t.y, FRACUNIT, FRACUNIT, FRACUNIT, t.flags, nullptr, t.font, t.text.c_str());
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
	state.counters["2d_commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_BuilderAndTextsFourViews);

} // namespace
