// One MAP01 view at 1920 x 1080 in the game's window (run under xvfb-run with
// Mesa's llvmpipe): the software renderer's frame on the thread pool, then,
// after the game switched renderers as the "renderer" setting does, the
// legacy renderer's frame of the same view with glFinish, in the same run.
// llvmpipe draws with as many threads as the pool has workers.
//   within 1.0x; the batching counters reported
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "console/m_argv.h"
#include "core/platform_hooks.h"
#include "core/thread_pool.h"
#include "render/r_main.h"
#include "hardware/hw_batching.h"
#include "rendershot_setup.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "state/g_state.h"

namespace
{
namespace shot = yrvo::rendershot;

void StartOnce()
{
	static bool started = false;
	if (started)
		return;
	started = true;
	setenv("HOME", BenchScratch().c_str(), 1);
	// The frames are measured without sound: the sound library would leave its
	// runtime folder in the temporary folder.
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	// Before the first context: Mesa reads it when the driver starts. The pool
	// counts the processors the run may use (a pinned run has fewer).
	const std::size_t workers = yrvo::thread_pool_worker_count(platform_hooks.usable_processors());
	setenv("LP_NUM_THREADS", std::to_string(workers).c_str(), 1);
	if (chdir(YRVO_DATA_DIR) != 0)
		std::abort();
	static shot::Options options;
	options.map = "MAP01";
	options.width = 1920;
	options.height = 1080;
	options.tics = 10;
	options.window = true;
	static std::vector<std::string> words = shot::GameArguments(options);
	words.insert(words.end(), {"-win"});
	static std::vector<char *> args;
	for (std::string &word : words)
		args.push_back(word.data());
	args.push_back(nullptr);
	myargc = static_cast<int>(words.size());
	myargv = args.data();
	shot::UseSteppedClock();
	shot::StartGame(options, true);
	if (!shot::RunTics(options))
		std::abort();
	SCR_SetScreenSize(options.width, options.height);
	SCR_Recalc();
	R_ExecuteSetViewSize();
	SCR_SetDrawFuncs();
}

void BM_SoftwareFrame(benchmark::State &state)
{
	StartOnce();
	if (rendermode != render_soft)
	{
		state.SkipWithError("the software renderer has been left");
		return;
	}
	for (auto _ : state)
	{
		shot::DrawViews();
		benchmark::ClobberMemory();
	}
	state.counters["width"] = vid.width;
	state.counters["height"] = vid.height;
	state.counters["workers"] = static_cast<double>(
		yrvo::g_main_threadpool ? yrvo::g_main_threadpool->worker_count() : 0);
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMicrosecond);

void BM_LegacyFrame(benchmark::State &state)
{
	StartOnce();
	if (rendermode != render_opengl)
	{
		setrenderneeded = render_opengl;
		VID_CheckRenderer();
	}
	using Finish = void (*)();
	const auto finish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"));
	if (rendermode != render_opengl || !finish)
	{
		state.SkipWithError("no OpenGL context for the legacy renderer");
		return;
	}
	for (auto _ : state)
	{
		shot::DrawViews();
		finish();
	}
	state.counters["width"] = vid.width;
	state.counters["height"] = vid.height;
	state.counters["drawcalls"] = ps_hw_numcalls;
	state.counters["polygons"] = ps_hw_numpolys;
	state.counters["vertices"] = ps_hw_numverts;
	state.counters["shaders"] = ps_hw_numshaders;
	state.counters["textures"] = ps_hw_numtextures;
	state.counters["polyflags"] = ps_hw_numpolyflags;
	state.counters["colours"] = ps_hw_numcolors;
	const char *threads = std::getenv("LP_NUM_THREADS");
	state.counters["llvmpipe_threads"] = threads ? std::atoi(threads) : 0;
}
BENCHMARK(BM_LegacyFrame)->Unit(benchmark::kMicrosecond);

} // namespace
