// Typing a 4,000-character page: the typewriter, eight characters a tic until
// its display buffer is full, beside a loop copying the same characters eight
// at a time with memcpy (target: within 2 times).
// A title frame on a 1920 x 1080 screen: a 64 x 64 sky scrolling behind the
// title's pictures, beside issuing the same drawing calls directly with the
// pictures in hand (target: within 2 times).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "console/command.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "game/d_main.h"
#include "app/d_startup_settings.h"
#include "game/f_finale.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "hwr2/twodee.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"

namespace
{
constexpr std::size_t kPage = 4000;
constexpr std::size_t kShown = 1023; // the display buffer's room

const std::string &Page()
{
	static const std::string page = [] {
		std::string text;
		while (text.size() < kPage)
			text += "The quick kart passes the slow one on the inside line. ";
		text.resize(kPage);
		return text;
	}();
	return page;
}

// Reference: the typed characters copied eight per step into a buffer of the same size.
void BM_TypePageReference(benchmark::State &state)
{
	const std::string &page = Page();
	char shown[kShown + 1];
	for (auto _ : state)
	{
		std::memset(shown, 0, sizeof shown);
		for (std::size_t at = 0; at < kShown; at += 8)
		{
			std::memcpy(shown + at, page.data() + at, std::min<std::size_t>(8, kShown - at));
			benchmark::ClobberMemory();
		}
		benchmark::DoNotOptimize(shown);
	}
}
BENCHMARK(BM_TypePageReference);

void BM_TypePage(benchmark::State &state)
{
	const std::string &page = Page();
	for (auto _ : state)
	{
		F_StartTyping(page.c_str(), 0, 0);
		F_SetTypingBoost(true);
		do
			g_time.time++;
		while (F_WriteText());
		benchmark::DoNotOptimize(F_TypedText());
	}
}
BENCHMARK(BM_TypePage);

// ---------------------------------------------------------------- a title frame

constexpr int32_t kSky = 64;
// The title's pictures over the sky, in drawing order, then the notice.
const char *const kTitlePictures[] = {"KTSTAIL1", "KTSELCT1", "KTSCHAR1", "KTSPART1", "KTSBUMPR1", "KTSCR"};

yrvo::fixtures::Bytes Picture(int32_t width, int32_t height)
{
	yrvo::fixtures::IndexedPicture picture;
	picture.width = width;
	picture.height = height;
	for (int32_t y = 0; y < height; y++)
		for (int32_t x = 0; x < width; x++)
			picture.pixels.push_back(static_cast<int16_t>((x + y) % 240));
	return yrvo::fixtures::PatchLump(picture);
}

// The engine with the title's pictures and a finished first run, on a 1920 x
// 1080 software screen; the title screen started once.
void StartTitleOnce()
{
	static const bool started = [] {
		std::FILE *quiet = std::freopen("/dev/null", "w", stderr);
		(void)quiet;
		COM_Init();
		D_RegisterBuiltinSettings();
		yrvo::fixtures::WadBuilder wad;
		wad.Lump("TITLESKY", Picture(kSky, kSky));
		for (const char *name : kTitlePictures)
			wad.Lump(name, Picture(320, 200));
		for (int32_t n = 2; n <= 6; n++)
			wad.Lump("KTSELCT" + std::to_string(n), Picture(320, 200));
		const std::string path = (BenchScratch() / "title.wad").string();
		yrvo::fixtures::WriteBytes(path, wad.Build());
		W_InitFile(path.c_str(), true, true);
		M_NewGameDataStruct();
		gamedata->gonerlevel = GDGONER_DONE;
		rendermode = render_soft;
		vid.width = 1920;
		vid.height = 1080;
		V_Recalc();
		F_StartTitleScreen();
		for (int i = 0; i < 60; i++)
			F_TitleScreenTicker(false);
		return true;
	}();
	(void)started;
}

void BM_TitleFrame(benchmark::State &state)
{
	StartTitleOnce();
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		F_TitleScreenDrawer();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
}
BENCHMARK(BM_TitleFrame);

// Reference: the frame's calls with the pictures already in hand: the fill,
// the sky's tiles, the pictures and the version.
void BM_TitleFrameReference(benchmark::State &state)
{
	StartTitleOnce();
	patch_t *sky = W_CachePatchName("TITLESKY", ZT_CACHE);
	std::vector<patch_t *> pictures;
	for (const char *name : kTitlePictures)
		pictures.push_back(W_CachePatchName(name, ZT_CACHE));
	const int32_t d = std::min(vid.dupx, vid.dupy), tile = kSky * d;
	const int32_t columns = (vid.width + tile - 1) / tile + 2, rows = (vid.height + tile - 1) / tile + 2;
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		V_DrawFill(0, 0, vid.width, vid.height, 31 | V_NOSCALESTART);
		for (int32_t row = 0; row < rows; row++)
			for (int32_t column = 0; column < columns; column++)
				V_DrawStretchyFixedPatch((column - 2) * tile * FRACUNIT, (row - 2) * tile * FRACUNIT, FRACUNIT,
					FRACUNIT, V_NOSCALESTART, sky, nullptr);
		for (patch_t *picture : pictures)
			V_DrawStretchyFixedPatch(0, 0, FRACUNIT, FRACUNIT, 0, picture, nullptr);
		V_DrawStringScaled(vid.dupx * FRACUNIT, (vid.height - 10 * vid.dupy) * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT,
			V_NOSCALESTART | V_50TRANS, nullptr, 2, "v2.3");
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
}
BENCHMARK(BM_TitleFrameReference);

} // namespace
