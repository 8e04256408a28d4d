// The window and context the driver benchmarks draw in: made once, with the
// legacy renderer's driver started on it. A step that fails ends the program
// with the SDL error.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "hardware/r_opengl.h"

[[noreturn]] inline void DriverBenchFail(const char *what)
{
	std::fprintf(stderr, "benchmark: %s: %s\n", what, SDL_GetError());
	std::exit(1);
}

inline void DriverBenchSetup(int side)
{
	static bool ready = false;
	if (ready)
		return;
	if (SDL_Init(SDL_INIT_VIDEO) != 0)
		DriverBenchFail("SDL_Init");
	SDL_Window *window = SDL_CreateWindow("bench", 0, 0, side, side, SDL_WINDOW_OPENGL);
	if (!window || !SDL_GL_CreateContext(window))
		DriverBenchFail("window");
	if (!ogl::Init())
		DriverBenchFail("driver");
	ogl::SetupGLFunc4();
	ogl::SetModelView(side, side);
	ogl::SetStates();
	ready = true;
}
