// The GIF movie mode's costs at 1920 x 1080, each beside its reference:
// - a busy frame (every pixel changed, d = 1) through GIF_frame_rgb24 (colour
//   conversion, changed rectangle, LZW, write) against giflib's EGifPutLine
//   encoding the same indexed frame to a file (target: within 1.5x);
// - a static frame's rectangle search against a memcmp of both screens
//   (target: within 1.2x).
// Compare the "real_time" columns.
#include <benchmark/benchmark.h>

#include <gif_lib.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "media/m_anigif.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"

namespace
{

constexpr int kWidth = 1920, kHeight = 1080;

// The game's palette from a small archive, the screen made 1920 x 1080, and
// the GIF settings registered with their defaults but the base scale off.
void Prepare()
{
	static const bool ready = [] {
		const std::string path = (BenchScratch() / "palette.wad").string();
		yrvo::fixtures::WadBuilder wad;
		wad.Lump("PLAYPAL", yrvo::fixtures::TestPalette());
		wad.Write(path);
		W_InitFile(path.c_str(), true, true);
		LoadPalette("PLAYPAL");
		rendermode = render_soft;
		vid.width = kWidth;
		vid.height = kHeight;
		V_Recalc();
		for (consvar_t *var : {&cv_gif_optimize, &cv_gif_downscale, &cv_gif_localcolortable, &cv_gif_dynamicdelay,
				 &cv_screenshot_colorprofile})
			CV_RegisterVar(var);
		CV_StealthSet(&cv_gif_downscale, "Off");
		return true;
	}();
	(void)ready;
}

// Two indexed screens of fine detail, the second differing from the first in
// every pixel.
struct Screens
{
	std::vector<uint8_t> indices[2];
	std::vector<uint8_t> rgb[2];
};

const Screens &Busy()
{
	static const Screens screens = [] {
		Prepare();
		Screens s;
		uint32_t seed = 99;
		for (int k = 0; k < 2; k++)
		{
			s.indices[k].resize(static_cast<std::size_t>(kWidth) * kHeight);
			s.rgb[k].resize(s.indices[k].size() * 3);
		}
		for (std::size_t i = 0; i < s.indices[0].size(); i++)
		{
			const int x = static_cast<int>(i % kWidth), y = static_cast<int>(i / kWidth);
			seed = seed * 1664525u + 1013904223u;
			s.indices[0][i] = static_cast<uint8_t>(((x / 6) ^ (y / 4)) * 5 + ((seed >> 29) & 3));
		}
		// Each screen through the game's own conversion, so that both sides encode the same indices.
		colorlookup_t lookup{};
		InitColorLUT(&lookup, pMasterPalette, true);
		for (std::size_t i = 0; i < s.indices[0].size(); i++)
			for (int k = 0; k < 2; k++)
			{
				const RGBA_t c = pMasterPalette[static_cast<uint8_t>(s.indices[0][i] + k * 97)];
				uint8_t *p = &s.rgb[k][i * 3];
				p[0] = c.red, p[1] = c.green, p[2] = c.blue;
				s.indices[k][i] = GetColorLUTDirect(&lookup, c.red, c.green, c.blue);
			}
		return s;
	}();
	return screens;
}

void BM_GifBusyFrame(benchmark::State &state)
{
	const Screens &screens = Busy();
	const std::string path = (BenchScratch() / "busy.gif").string();
	if (!GIF_open(path.c_str()))
	{
		state.SkipWithError("the GIF was not opened");
		return;
	}
	int k = 0;
	for (auto _ : state)
	{
		if (!GIF_frame_rgb24(kWidth, kHeight, screens.rgb[k].data()))
			state.SkipWithError("the frame was not written");
		k ^= 1;
	}
	GIF_close();
}
BENCHMARK(BM_GifBusyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: giflib writing the same indexed frames, one image each, row by row.
void BM_GiflibPutLine(benchmark::State &state)
{
	const Screens &screens = Busy();
	const std::string path = (BenchScratch() / "reference.gif").string();
	int error = 0;
	GifFileType *gif = EGifOpenFileName(path.c_str(), false, &error);
	GifColorType colours[256];
	for (int i = 0; i < 256; i++)
		colours[i] = {pMasterPalette[i].red, pMasterPalette[i].green, pMasterPalette[i].blue};
	ColorMapObject *map = GifMakeMapObject(256, colours);
	if (!gif || EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map) != GIF_OK)
	{
		state.SkipWithError("giflib did not open the file");
		GifFreeMapObject(map);
		return;
	}
	int k = 0;
	for (auto _ : state)
	{
		bool ok = EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
		for (int y = 0; ok && y < kHeight; y++)
			ok = EGifPutLine(gif, const_cast<GifPixelType *>(screens.indices[k].data()) + y * kWidth, kWidth) == GIF_OK;
		if (!ok)
			state.SkipWithError("giflib failed");
		k ^= 1;
	}
	EGifCloseFile(gif, &error);
	GifFreeMapObject(map);
}
BENCHMARK(BM_GiflibPutLine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GifStaticRectangle(benchmark::State &state)
{
	const Screens &screens = Busy();
	const std::vector<uint8_t> copy = screens.indices[0];
	for (auto _ : state)
		benchmark::DoNotOptimize(GIF_ChangedRect(screens.indices[0].data(), copy.data(), kWidth, kHeight));
}
BENCHMARK(BM_GifStaticRectangle)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reference: one memcmp of both screens.
void BM_MemcmpScreens(benchmark::State &state)
{
	const Screens &screens = Busy();
	const std::vector<uint8_t> copy = screens.indices[0];
	for (auto _ : state)
		benchmark::DoNotOptimize(std::memcmp(screens.indices[0].data(), copy.data(), copy.size()));
}
BENCHMARK(BM_MemcmpScreens)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
