// The scripts' HUD draw lists: a tic's 500 recorded items (fills and texts)
// replayed on four frames, against pushing the same records into a vector
// and issuing the same 2D calls.
//   BM_HudDrawList: within 1.5x of BM_HudDrawListReference
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "hud/hud_bench_screen.h"
#include "hwr2/twodee.h"
#include "lua/lua_hudlib_drawlist.h"
#include "screen/screen.h"
#include "screen/v_video.h"

namespace
{
constexpr int kItems = 500, kFrames = 4;

struct Record
{
	int32_t x, y, w, h, c;
	std::string text;
};

// Half fills, half short texts, spread over the screen.
void RecordTic(huddrawlist_h list)
{
	for (int i = 0; i < kItems; i++)
		if (i % 2)
			LUA_HUD_AddDrawFill(list, i % 300, i % 190, 4, 4, i % 256);
		else
			LUA_HUD_AddDrawString(list, i % 300, i % 190, "LAP 3/3", 0, HUDALIGN_LEFT);
}

// The screen and the fonts, loaded once for both benchmarks.
bool HudScreen()
{
	static const bool loaded = LoadHudScreen();
	return loaded;
}

void BM_HudDrawList(benchmark::State &state)
{
	if (!HudScreen())
	{
		state.SkipWithError("no base archives");
		return;
	}
	huddrawlist_h list = LUA_HUD_CreateDrawList();
	for (auto _ : state)
	{
		LUA_HUD_ClearDrawList(list);
		RecordTic(list);
		for (int frame = 0; frame < kFrames; frame++)
		{
			yrvo::g_2d.clear();
			LUA_HUD_DrawList(list);
		}
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
	LUA_HUD_DestroyDrawList(list);
	state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_HudDrawList);

void BM_HudDrawListReference(benchmark::State &state)
{
	if (!HudScreen())
	{
		state.SkipWithError("no base archives");
		return;
	}
	std::vector<Record> records;
	for (auto _ : state)
	{
		records.clear();
		for (int i = 0; i < kItems; i++)
			records.push_back(
				i % 2 ? Record{i % 300, i % 190, 4, 4, i % 256, {}} : Record{i % 300, i % 190, 0, 0, 0, "LAP 3/3"});
		for (int frame = 0; frame < kFrames; frame++)
		{
			yrvo::g_2d.clear();
			for (const Record &r : records)
				if (r.text.empty())
					V_DrawFill(r.x, r.y, r.w, r.h, r.c);
				else
					V_DrawStringScaled(r.x << FRACBITS, r.y << FRACBITS, FRACUNIT, FRACUNIT, FRACUNIT, 0, nullptr, 0,
						r.text.c_str());
		}
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
	state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_HudDrawListReference);

} // namespace
