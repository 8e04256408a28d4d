#include "d_main.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

#include "command.h"
#include "d_event.h"
#include "d_netcmd.h"
#include "i_system.h"
#include "m_argv.h"

char yrvohome[256] = ".";
char yrvopath[256] = ".";

bool dedicated = false;

inputevent_t events[MAXEVENTS];
int32_t eventhead = 0;
int32_t eventtail = 0;

void D_PostEvent(const inputevent_t *ev)
{
	events[eventhead] = *ev;
	eventhead = (eventhead + 1) & (MAXEVENTS - 1);
}

const char *D_Home()
{
	if (M_CheckParm("-home") && M_IsNextParm())
		return M_GetNextParm();
	return std::getenv("HOME");
}

// Stand-in: the real start-up also finds the data folder, checks the base
// archives and starts every subsystem in order behind the loading bar. This
// one expands the response file, sets the home folder, and queues the "+"
// commands.
void D_YRVOMain()
{
	M_FindResponseFile();
	dedicated = M_CheckParm("-dedicated") != 0;

	const char *home = D_Home();
	if (!home)
		I_Error("Please set $HOME to your home directory\n");
	if (std::snprintf(yrvohome, sizeof yrvohome, "%s/quelvarine", home) >= static_cast<int>(sizeof yrvohome))
		I_Error("The home folder path is too long: %s", home);
	mkdir(home, 0755);
	mkdir(yrvohome, 0755);

	COM_Init();
	D_RegisterClientCommands();
	M_PushSpecialParameters();
}

// Stand-in: the real main loop counts due tics and hands them to the tic
// runner, draws frames and paces them. This one runs the command buffer once
// per tic and answers quit requests.
void D_YRVOLoop()
{
	using clock = std::chrono::steady_clock;
	constexpr auto tic = std::chrono::nanoseconds(1'000'000'000 / 35);
	auto next = clock::now();
	for (;;)
	{
		I_HandleQuitRequest();
		COM_BufTicker();
		next += tic;
		std::this_thread::sleep_until(next);
	}
}
