// The open chat with a full log, against drawing the same lines already
// wrapped; and "minigen" of a 10,000-line map ten times the minimap's size,
// against writing the same picture with libpng.
//   HU_DrawChat, 64 lines: within 1.5x of the prewrapped lines
//   AM_MinimapGenerate x10 and the PNG: within 3x of M_SavePNG alone
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_scratch.h"
#include "console/cvar_table.h"
#include "hud/am_map.h"
#include "hud/hu_chat.h"
#include "hud/hu_stuff.h"
#include "hud/hud_bench_screen.h"
#include "hwr2/twodee.h"
#include "media/m_screenshot.h"
#include "net/d_netxcmd.h"
#include "playsim/p_tick.h"
#include "screen/v_video.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

namespace
{

bool ChatSetup()
{
	static const bool ready = [] {
		if (!LoadHudScreen())
			return false;
		netgame = true;
		// The chat's settings at their defaults (no start-up registered them here).
		cv_chatwidth.value = 150, cv_chatheight.value = 8, cv_chattime.value = 8, cv_consolechat.value = 0;
		for (int32_t i = 0; i < 64; i++)
			HU_AddChatText(("\x82<Player " + std::to_string(i % 16) +
							   ">\x80 a line of chat long enough to wrap once or twice in the log window, number " +
							   std::to_string(i))
							   .c_str(),
				false);
		chat_on = true;
		return true;
	}();
	return ready;
}

void BM_OpenChatFullLog(benchmark::State &state)
{
	if (!ChatSetup())
		return state.SkipWithError("no base archives");
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		HU_DrawChat();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
}
BENCHMARK(BM_OpenChatFullLog);

// The log's newest lines, as many as the window shows, wrapped beforehand and drawn alone.
void BM_PrewrappedLines(benchmark::State &state)
{
	if (!ChatSetup())
		return state.SkipWithError("no base archives");
	HU_DrawChat(); // wraps the lines
	const std::size_t shown = static_cast<std::size_t>(cv_chatheight.value);
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		for (std::size_t i = chat_nummsg_log - shown; i < chat_nummsg_log; i++)
			V_DrawStringScaled(15 * FRACUNIT, static_cast<fixed16_t>(i) * 6 * FRACUNIT, FRACUNIT / 2, FRACUNIT,
				FRACUNIT, V_SNAPTOBOTTOM | V_SNAPTOLEFT, nullptr, 0, chat_log[i].wrapped.c_str());
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
}
BENCHMARK(BM_PrewrappedLines);

// 10,000 one-sided lines: a grid of short walls over a 4096-unit square.
struct LineField
{
	std::vector<vertex_t> vertices;
	std::vector<sector_t> sector = std::vector<sector_t>(1);
	std::vector<line_t> field;
};

void MinigenSetup()
{
	static LineField level = [] {
		LineField f;
		constexpr int32_t kSide = 100, kStep = 40;
		f.vertices.reserve(2 * kSide * kSide);
		for (int32_t row = 0; row < kSide; row++)
			for (int32_t col = 0; col < kSide; col++)
			{
				f.vertices.push_back({col * kStep * FRACUNIT, row * kStep * FRACUNIT, 0, 0, 0, 0});
				f.vertices.push_back({(col * kStep + 30) * FRACUNIT, (row * kStep + 20) * FRACUNIT, 0, 0, 0, 0});
			}
		f.sector[0].ceilingheight = 128 * FRACUNIT;
		f.field.resize(kSide * kSide);
		for (std::size_t i = 0; i < f.field.size(); i++)
		{
			line_t &line = f.field[i];
			line.v1 = &f.vertices[2 * i];
			line.v2 = &f.vertices[2 * i + 1];
			line.frontsector = &f.sector[0];
			line.sidenum[0] = 0;
			line.sidenum[1] = UINT16_MAX;
		}
		return f;
	}();
	lines = level.field.data();
	numlines = level.field.size();
	P_InitThinkers();
	// The picture's text chunks read the player's name, which no start-up set here.
	if (!cv_playername[0].string)
		cv_playername[0].string = "bench";
	// Nor were the compression settings registered: zlib refuses their zeros, and every write would fail at once.
	cv_zlib_level.value = 6, cv_zlib_memory.value = 7, cv_zlib_window_bits.value = 15;
	minimapinfo.min_x = 0, minimapinfo.min_y = 0, minimapinfo.max_x = 4000, minimapinfo.max_y = 4000;
	minimapinfo.map_w = 4000, minimapinfo.map_h = 4000;
	minimapinfo.minimap_w = 100, minimapinfo.minimap_h = 100;
}

uint8_t g_palette[256 * 3];

void BM_MinigenTimesTen(benchmark::State &state)
{
	MinigenSetup();
	const std::string path = (BenchScratch() / "minigen.png").string();
	for (auto _ : state)
	{
		const minimappicture_t picture = AM_MinimapGenerate(10);
		benchmark::DoNotOptimize(
			M_SavePNG(path.c_str(), picture.pixels.data(), picture.width, picture.height, g_palette));
	}
}
BENCHMARK(BM_MinigenTimesTen);

void BM_PngOfTheSamePicture(benchmark::State &state)
{
	MinigenSetup();
	const minimappicture_t picture = AM_MinimapGenerate(10);
	const std::string path = (BenchScratch() / "minigen.png").string();
	for (auto _ : state)
		benchmark::DoNotOptimize(
			M_SavePNG(path.c_str(), picture.pixels.data(), picture.width, picture.height, g_palette));
}
BENCHMARK(BM_PngOfTheSamePicture);

} // namespace
