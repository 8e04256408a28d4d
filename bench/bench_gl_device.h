// The OpenGL 2 device the graphics benchmarks draw with: a small window with a
// 2.1 context and the base shaders archive loaded. A step that fails ends the
// program with the SDL error.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "resources/w_wad.h"
#include "rhi/gl2/gl2_rhi.h"
#include "rhi/gl2/gl2_platform.h"

[[noreturn]] inline void BenchFail(const char *what)
{
	std::fprintf(stderr, "benchmark: %s: %s\n", what, SDL_GetError());
	std::exit(1);
}

struct BenchDevice
{
	SDL_Window *window = nullptr;
	std::unique_ptr<yrvo::rhi::Gl2Rhi> rhi;
};

inline BenchDevice OpenBenchDevice(const char *shaders)
{
	BenchDevice device;
	if (SDL_Init(SDL_INIT_VIDEO) != 0)
		BenchFail("SDL_Init");
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
	device.window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL);
	if (!device.window || !SDL_GL_CreateContext(device.window))
		BenchFail("window");
	if (W_InitFile(shaders, true, true) == INT16_MAX)
		BenchFail("shaders.pk3");
	device.rhi = std::make_unique<yrvo::rhi::Gl2Rhi>(std::make_unique<yrvo::rhi::WindowGl2Platform>(device.window),
		SDL_GL_GetProcAddress);
	return device;
}
