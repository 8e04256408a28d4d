// The CPU side of one legacy-renderer view of MAP01 at 1920 x 1080 (camera,
// angle clipper, level walk, recording and the batch's sort, drawn into the
// recording driver) against the software renderer's frame of the same view
// on one thread, in the same run.
//   within 0.3x; draw calls no more than the state changes the sort leaves
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "console/m_argv.h"
#include "hardware/fake_driver.h"
#include "hardware/hw_batching.h"
#include "hardware/hw_bsp.h"
#include "hardware/hw_main.h"
#include "playsim/d_player.h"
#include "render/r_main.h"
#include "rendershot_setup.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "world/p_setup.h"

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
	if (chdir(YRVO_DATA_DIR) != 0)
		std::abort();
	static shot::Options options;
	options.map = "MAP01";
	options.tics = 10;
	static std::vector<std::string> words = shot::GameArguments(options);
	static std::vector<char *> args;
	for (std::string &word : words)
		args.push_back(word.data());
	args.push_back(nullptr);
	myargc = static_cast<int>(words.size());
	myargv = args.data();
	shot::UseSteppedClock();
	shot::StartGame(options, false);
	if (!shot::RunTics(options))
		std::abort();
	SCR_SetScreenSize(1920, 1080);
	SCR_Recalc();
	R_ExecuteSetViewSize();
	SCR_SetDrawFuncs();
}

void BM_SoftwareView(benchmark::State &state)
{
	StartOnce();
	CV_Set(&cv_parallelsoftware, "Off");
	for (auto _ : state)
	{
		shot::DrawViews();
		benchmark::ClobberMemory();
	}
	CV_Set(&cv_parallelsoftware, "On");
}
BENCHMARK(BM_SoftwareView)->Unit(benchmark::kMicrosecond);

void BM_LegacyView(benchmark::State &state)
{
	StartOnce();
	yrvo::test::FakeDriver driver;
	const rendermode_t mode = rendermode;
	const int32_t available = vid.glavailable;
	rendermode = render_opengl;
	vid.glavailable = VID_GL_LIBRARY_LOADED;
	HWR_CreatePlanePolygons(static_cast<int32_t>(numnodes) - 1);
	HWR_SetViewSize();
	for (auto _ : state)
	{
		viewssnum = 0;
		R_SetupFrame(0);
		HWR_RenderViewpoint(&players[displayplayers[0]], false, true);
		state.PauseTiming();
		driver.Clear();
		state.ResumeTiming();
	}
	state.counters["drawcalls"] = ps_hw_numcalls;
	state.counters["statechanges"] = ps_hw_numshaders + ps_hw_numtextures + ps_hw_numpolyflags + ps_hw_numcolors - 3;
	state.counters["polygons"] = ps_hw_numpolys;
	rendermode = mode;
	vid.glavailable = available;
}
BENCHMARK(BM_LegacyView)->Unit(benchmark::kMicrosecond);

} // namespace
