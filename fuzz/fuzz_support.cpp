#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "console/command.h"
#include "console/con_input.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "app/d_hooks.h"
#include "game/d_main.h"
#include "net/d_net.h"
#include "app/d_startup_settings.h"
#include "fixtures/level_builder.h"
#include "sdl/i_tty.h"
#include "temp_dir.hpp"
#include "world/p_setup.h"

// The scratch home goes with the process's other statics at its end (a crash keeps it, beside the input).
const std::string &fuzz_home()
{
	static const TempDir folder;
	static const std::string home = folder.path().string();
	if (home.empty())
		std::abort();
	return home;
}

namespace
{
// Starts at the system clock's reading, so that the game clock's next update
// sees no jump; a sleep moves it at once by its length, and every reading by a
// microsecond, so that a loop that spins on the clock ends too.
struct InstantClock
{
	static inline uint64_t now = 0;
	static inline uint64_t frequency = 1;
	static uint64_t Read() { return now += frequency / 1'000'000 + 1; }
	static void Sleep(uint32_t ms) { now += (ms ? ms : 1) * frequency / 1000; }
};
} // namespace

void fuzz_use_instant_clock()
{
	static const bool installed = [] {
		InstantClock::frequency = I_GetPrecisePrecision();
		InstantClock::now = I_GetPreciseTime();
		static const precisetimer_t clock{InstantClock::Read, InstantClock::frequency, InstantClock::Sleep};
		I_SetPreciseTimer(&clock);
		return true;
	}();
	(void)installed;
}

void fuzz_start_console()
{
	static bool started = false;
	if (started)
		return;
	started = true;
	framebuffer = 1; // the log is closed; nothing reaches standard error
	std::snprintf(yrvohome, sizeof yrvohome, "%s", fuzz_home().c_str());
	if (chdir(fuzz_home().c_str()) != 0)
		std::abort();
	COM_Init();
	D_RegisterBuiltinSettings();
	CV_RegisterList(cvlist_execversion);
	CON_InputInit();
	// The program opens its packet buffer at start-up, before any network game.
	D_SetDoomcom();
}

std::string fuzz_write_file(const char *name, const uint8_t *data, std::size_t size)
{
	std::string path = fuzz_home() + "/" + name;
	std::FILE *f = std::fopen(path.c_str(), "wb");
	if (!f)
		std::abort();
	if (size && std::fwrite(data, 1, size, f) != size)
		std::abort();
	std::fclose(f);
	return path;
}

namespace
{
struct QuitAsked
{
};
} // namespace

extern "C" [[noreturn]] void __wrap__Z6I_Quitv()
{
	throw QuitAsked{};
}

void fuzz_until_quit(void (*run)(const void *context), const void *context)
{
	try
	{
		run(context);
	}
	catch (const QuitAsked &)
	{
		COM_BufClear();
	}
}

void fuzz_run_buffer()
{
	COM_BufExecute();
	for (int tic = 0; tic < 8 && COM_BufSize() > 0; tic++)
		COM_BufTicker();
}

// libFuzzer calls this first thing, before the first input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	D_InstallHooks();
	return 0;
}

void fuzz_load_race_archive_once()
{
	static bool loaded = false;
	if (loaded)
		return;
	loaded = true;
	yrvo::fixtures::LevelPk3 level;
	level.headerkeys = "TYPEOFLEVEL = Race\n";
	const yrvo::fixtures::Bytes bytes = level.Build();
	const std::string path = fuzz_write_file("level.pk3", bytes.data(), bytes.size());
	P_AddWadFile(path.c_str());
}
