// The replay browser's scan: the version folders of a tree of 2,000 generated
// replay files in 20 folders, counted, dated and sorted, with the first
// folder's list opened, against one recursive walk of the same tree with one
// status call per entry; and a frame of the browser's grid with every cell a
// replay, against the same yrvo::Draw calls issued directly (so the 2D batch's
// own cost cancels out).
//   BlzTVData over the tree: within 2x of the recursive walk
//   the full grid's frame: within 1.3x of the direct calls
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench_scratch.h"
#include "hwr2/twodee.h"
#include "menus/k_menu_blztv.h"
#include "menus/k_menu_blztv_data.h"
#include "net/d_clisrv.h"
#include "render/r_draw.h"
#include "resources/r_patch.h"
#include "screen/screen.h"
#include "screen/v_draw.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"

namespace
{
namespace fs = std::filesystem;

constexpr int kFolders = 20, kReplaysPerFolder = 100;

const fs::path &Tree()
{
	static const fs::path root = [] {
		const fs::path made = BenchScratch() / "online";
		for (int f = 0; f < kFolders; f++)
		{
			const fs::path folder = made / ("v2." + std::to_string(f));
			fs::create_directories(folder);
			for (int r = 0; r < kReplaysPerFolder; r++)
				std::ofstream(folder / (std::to_string(1700000000 + r) + "-MAP01.lmp")) << "replay";
		}
		return made;
	}();
	return root;
}

void BM_BrowserScan(benchmark::State &state)
{
	const fs::path &root = Tree();
	for (auto _ : state)
	{
		yrvo::menus::blz_tv::BlzTVData data(root);
		data.open(0);
		benchmark::DoNotOptimize(data.replay_count());
	}
	state.SetItemsProcessed(state.iterations() * kFolders * kReplaysPerFolder);
}
BENCHMARK(BM_BrowserScan);

void BM_RecursiveWalkWithStatus(benchmark::State &state)
{
	const fs::path &root = Tree();
	for (auto _ : state)
	{
		std::size_t files = 0;
		std::error_code error;
		for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root))
			files += fs::status(entry.path(), error).type() == fs::file_type::regular;
		benchmark::DoNotOptimize(files);
	}
	state.SetItemsProcessed(state.iterations() * kFolders * kReplaysPerFolder);
}
BENCHMARK(BM_RecursiveWalkWithStatus);

// ---------------------------------------------------------------- the grid's frame

using yrvo::menus::blz_tv::BlzTV;
using yrvo::menus::blz_tv::BlzTVData;

constexpr int kGridReplays = 25; // five full rows: four of them on the screen

// A font of 8 x 8 glyphs for every code from 22 to 126.
const font_t *Font(int32_t)
{
	static std::vector<patch_t> glyphs(105);
	static std::vector<patch_t *> table = [] {
		std::vector<patch_t *> made;
		for (patch_t &glyph : glyphs)
		{
			glyph.width = glyph.height = 8;
			made.push_back(&glyph);
		}
		return made;
	}();
	static font_t font = {table.data(), 22, 105};
	return &font;
}

// A browser on the grid of one folder whose replays all read as one-player races.
std::unique_ptr<BlzTV> GridOfReplays()
{
	rendermode = render_soft;
	vid.width = 1280;
	vid.height = 800;
	V_Recalc();
	v_hooks.font = Font;
	const fs::path root = BenchScratch() / "grid";
	fs::create_directories(root / "v2.3");
	for (int r = 0; r < kGridReplays; r++)
		std::ofstream(root / "v2.3" / (std::to_string(r) + ".lmp")) << "replay";
	auto tv = std::make_unique<BlzTV>(root);
	tv->select();
	gametic += 100; // the switch and the grid's power-on have ended
	BlzTVData::Replay race;
	race.invalid = false;
	race.gametype_name = "Race";
	race.standings.push_back({"Racer", std::nullopt, 5, 35 * 60, std::nullopt});
	for (std::size_t i = 0; i < kGridReplays; i++)
	{
		tv->data().replay(i);
		*tv->data().ref(i)->replay = race;
	}
	return tv;
}

yrvo::Draw::Chain At(int32_t x, int32_t y)
{
	return yrvo::Draw::Chain(static_cast<float>(x), static_cast<float>(y));
}

// The same calls as the grid's frame.
void DrawGridDirect(const std::vector<std::string> &dates)
{
	using Font = yrvo::Draw::Font;
	At(0, 0).patch((gametic & 2) ? "RHETSCB2" : "RHETSCB1");
	for (int32_t row = 0, y = 47; y < 174; row++, y += 37)
		for (int32_t column = 0, x = 15; column < BlzTV::kColumns; column++, x += 58)
		{
			At(x, y).width(58).thumbnail(0);
			At(x + 1, y + 20).colormap(R_GetTranslationColormap(TC_RAINBOW, 5, GTC_CACHE)).patch("M_NORANK");
			At(x + 40, y + 1).patch("RHGT1");
			At(x + 55, y + 25)
				.align(yrvo::Draw::Align::kRight)
				.text(dates[static_cast<std::size_t>(row * BlzTV::kColumns + column)]);
		}
	At(15, 47).patch("RHGRID");
	At(15, 47).colormap(R_GetTranslationColormap(TC_RAINBOW, 0, GTC_CACHE)).patch("RHTVSQSL");
	At(0, 0).flags(V_MODULATE).patch("RHTVMOD");
	At(0, 0).patch("RHETTV");
	At(160, 3).font(Font::kGamemode).align(yrvo::Draw::Align::kCenter).text("Blz TV");
	const uint8_t *colormap = R_GetTranslationColormap(TC_DEFAULT, 74, GTC_CACHE);
	At(311, 41).colormap(colormap).patch("RHSBRU");
	At(311, 191).colormap(colormap).patch("RHSBRD");
	At(311, 48).colormap(colormap).patch("RHSBR01");
	At(311, 51).colormap(colormap).height(108).stretch(yrvo::Draw::Stretch::kHeight).patch("RHSBR02");
	At(311, 159).colormap(colormap).patch("RHSBR03");
}

void BM_BrowserGridFrame(benchmark::State &state)
{
	const std::unique_ptr<BlzTV> tv = GridOfReplays();
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		tv->draw();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
}
BENCHMARK(BM_BrowserGridFrame);

void BM_GridCallsDirect(benchmark::State &state)
{
	const std::unique_ptr<BlzTV> tv = GridOfReplays();
	std::vector<std::string> dates;
	for (std::size_t i = 0; i < kGridReplays; i++)
		dates.push_back(tv->data().ref(i)->grid_day);
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		DrawGridDirect(dates);
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
}
BENCHMARK(BM_GridCallsDirect);

} // namespace
