// The legacy renderer's OpenGL driver on a real context (run under Xvfb with
// Mesa's llvmpipe): SetBlend with the flags already set against an empty
// indirect call, the conversion of an 8-bit palette texture against copying
// the RGBA result, and the driver's upload against glTexImage2D of the same
// ready RGBA pixels.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_context.h"
#include "hardware/r_opengl.h"

namespace
{

constexpr int kSide = 256;
constexpr int kCalls = 1000;

// One window with the driver started on its context.
void Setup()
{
	DriverBenchSetup(64);
}

struct Palette
{
	RGBA_t colours[256];
	std::vector<uint8_t> indices = std::vector<uint8_t>(kSide * kSide);
	std::vector<uint8_t> rgba = std::vector<uint8_t>(kSide * kSide * 4, 0x5A);
	Palette()
	{
		for (int i = 0; i < 256; i++)
			colours[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2), 255};
		for (std::size_t i = 0; i < indices.size(); i++)
			indices[i] = static_cast<uint8_t>(i * 7);
	}
};

[[gnu::noinline]] void Empty(uint32_t flags)
{
	benchmark::DoNotOptimize(flags);
}

void BM_SetBlendUnchanged(benchmark::State &state)
{
	Setup();
	void (*volatile set_blend)(uint32_t) = ogl::SetBlend;
	const uint32_t flags = POLY_TRANSLUCENT | POLY_MODULATED;
	set_blend(flags);
	for (auto _ : state)
		for (int i = 0; i < kCalls; i++)
			set_blend(flags);
}
BENCHMARK(BM_SetBlendUnchanged);

void BM_EmptyIndirectCall(benchmark::State &state)
{
	void (*volatile call)(uint32_t) = Empty;
	for (auto _ : state)
		for (int i = 0; i < kCalls; i++)
			call(POLY_TRANSLUCENT);
}
BENCHMARK(BM_EmptyIndirectCall);

void BM_ConvertPalette8(benchmark::State &state)
{
	Setup();
	static Palette palette;
	ogl::SetPalette(palette.colours);
	glmiplevel_t record = {};
	record.format = GLTEX_PALETTE8;
	record.data = palette.indices.data();
	record.width = record.height = kSide;
	for (auto _ : state)
		benchmark::DoNotOptimize(ogl::ConvertTexture(record));
}
BENCHMARK(BM_ConvertPalette8);

void BM_CopyRgba(benchmark::State &state)
{
	static Palette palette;
	std::vector<uint8_t> out(palette.rgba.size());
	for (auto _ : state)
	{
		std::memcpy(out.data(), palette.rgba.data(), out.size());
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_CopyRgba);

void BM_DriverUpload(benchmark::State &state)
{
	Setup();
	static Palette palette;
	glmiplevel_t record = {};
	record.format = GLTEX_RGBA;
	record.data = palette.rgba.data();
	record.width = record.height = kSide;
	for (auto _ : state)
	{
		ogl::UpdateTexture(&record);
		ogl::DeleteTexture(&record);
	}
}
BENCHMARK(BM_DriverUpload);

void BM_DirectUpload(benchmark::State &state)
{
	Setup();
	static Palette palette;
	const ogl::Functions &gl = ogl::gl;
	const GLint format = ogl::State().textureformatGL;
	for (auto _ : state)
	{
		GLuint name = 0;
		gl.glGenTextures(1, &name);
		gl.glBindTexture(GL_TEXTURE_2D, name);
		gl.glTexImage2D(GL_TEXTURE_2D, 0, format, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, palette.rgba.data());
		gl.glDeleteTextures(1, &name);
	}
}
BENCHMARK(BM_DirectUpload);

} // namespace
