// A 1920 x 1080 screenshot written by M_SavePNG (its text chunks, the
// library's error trap, the file removed on failure) against libpng and zlib
// alone writing the same rows to the same kind of file with the same
// compression settings. Target: within 1.15x; compare the "real_time" columns.
#include <benchmark/benchmark.h>

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "media/m_screenshot.h"

namespace
{

constexpr int kWidth = 1920, kHeight = 1080;

// A frame of flat areas, gradients and fine detail, as a level's view has.
const std::vector<uint8_t> &Frame()
{
	static const std::vector<uint8_t> rgb = [] {
		std::vector<uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
		uint32_t seed = 12345;
		for (int y = 0; y < kHeight; y++)
			for (int x = 0; x < kWidth; x++)
			{
				uint8_t *p = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 3];
				seed = seed * 1664525u + 1013904223u;
				const uint8_t grain = (seed >> 28) & 7;
				const bool sky = y < kHeight / 3;
				p[0] = static_cast<uint8_t>(sky ? 40 + y / 8 : ((x / 24) ^ (y / 16)) * 13 + grain);
				p[1] = static_cast<uint8_t>(sky ? 90 + y / 6 : ((x / 32) + (y / 24)) * 7 + grain);
				p[2] = static_cast<uint8_t>(sky ? 200 : (x * y / 4096) + grain);
			}
		return pixels;
	}();
	return rgb;
}

void RegisterSettings()
{
	static const bool ready = [] {
		for (consvar_t *var : {&cv_zlib_level, &cv_zlib_memory, &cv_zlib_window_bits, &cv_playername[0]})
			CV_RegisterVar(var);
		return true;
	}();
	(void)ready;
}

void BM_SavePng(benchmark::State &state)
{
	RegisterSettings();
	const std::string path = (BenchScratch() / "shot.png").string();
	for (auto _ : state)
		if (!M_SavePNG(path.c_str(), Frame().data(), kWidth, kHeight, nullptr))
			state.SkipWithError("the screenshot was not written");
}
BENCHMARK(BM_SavePng)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the library's own write of the rows, the writer's settings and
// no text.
void BM_LibpngAlone(benchmark::State &state)
{
	RegisterSettings();
	const std::string path = (BenchScratch() / "reference.png").string();
	const uint8_t *rgb = Frame().data();
	for (auto _ : state)
	{
		std::FILE *file = std::fopen(path.c_str(), "wb");
		png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
		png_infop info = png_create_info_struct(png);
		if (setjmp(png_jmpbuf(png)) == 0)
		{
			png_init_io(png, file);
			png_set_compression_level(png, cv_zlib_level.value);
			png_set_compression_mem_level(png, cv_zlib_memory.value);
			png_set_compression_window_bits(png, cv_zlib_window_bits.value);
			png_set_compression_strategy(png, 1);
			png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
				PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
			png_write_info(png, info);
			for (int y = 0; y < kHeight; y++)
				png_write_row(png, rgb + static_cast<std::size_t>(y) * kWidth * 3);
			png_write_end(png, info);
		}
		else
			state.SkipWithError("libpng failed");
		png_destroy_write_struct(&png, &info);
		std::fclose(file);
	}
}
BENCHMARK(BM_LibpngAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
