// Input on SDL's dummy video driver: translating a full ring of key events, and
// typing into the console's input line.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "console/command.h"
#include "console/con_display.h"
#include "console/con_input.h"
#include "game/d_event.h"
#include "sdl/i_video.h"
#include "console/m_argv.h"

namespace
{

void start_graphics()
{
	static bool started = false;
	if (started)
		return;
	started = true;
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	COM_Init();
	// The start-up prints the mode list; keep the benchmark's output clean.
	std::fflush(stderr);
	int saved = dup(2);
	int null = open("/dev/null", O_WRONLY);
	dup2(null, 2);
	I_StartupGraphics();
	std::fflush(stderr);
	dup2(saved, 2);
	close(null);
	close(saved);
}

void push_keys()
{
	SDL_Event event{};
	for (int i = 0; i < MAXEVENTS - 1; i++)
	{
		event.type = (i & 1) ? SDL_KEYUP : SDL_KEYDOWN;
		event.key.keysym.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (i / 2) % 26);
		SDL_PushEvent(&event);
	}
}

// Reference: SDL's own queue, the same events pushed and drained untranslated.
void BM_PollReference(benchmark::State &state)
{
	start_graphics();
	SDL_Event event;
	for (auto _ : state)
	{
		push_keys();
		while (SDL_PollEvent(&event))
			benchmark::DoNotOptimize(event.key.keysym.scancode);
	}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (MAXEVENTS - 1));
}
BENCHMARK(BM_PollReference)->Name("Poll/reference_sdl_queue");

void BM_PollTranslated(benchmark::State &state)
{
	start_graphics();
	for (auto _ : state)
	{
		push_keys();
		I_OsPolling();
		eventtail = eventhead;
	}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (MAXEVENTS - 1));
}
BENCHMARK(BM_PollTranslated)->Name("Poll/translated_to_ring");

// Reference: appending the same 200 characters to a plain buffer.
void BM_TypeReference(benchmark::State &state)
{
	char buffer[256];
	for (auto _ : state)
	{
		size_t length = 0;
		for (int i = 0; i < 200; i++)
			buffer[length++] = static_cast<char>('a' + i % 26);
		buffer[length] = '\0';
		benchmark::DoNotOptimize(buffer);
	}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 200);
}
BENCHMARK(BM_TypeReference)->Name("Type/reference_append");

void BM_TypeIntoConsole(benchmark::State &state)
{
	consoleready = true;
	inputevent_t event;
	event.type = ev_keydown;
	for (auto _ : state)
	{
		CON_InputClear();
		for (int i = 0; i < 200; i++)
		{
			event.data1 = 'a' + i % 26;
			CON_Responder(&event);
		}
		benchmark::DoNotOptimize(inputlines[inputline]);
	}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 200);
}
BENCHMARK(BM_TypeIntoConsole)->Name("Type/console_responder");

} // namespace
