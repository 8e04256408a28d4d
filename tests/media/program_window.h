// The real program started on the X display, waited for until its window shows.
#pragma once

#include <chrono>
#include <thread>

#include "game/x_session.h"
#include "process_helpers.h"

struct ProgramWindow
{
	pid_t pid = -1;
	int output_fd = -1;
	unsigned long window = 0; // 0: none appeared within 30 s (scaled)
};

// Starts the program and focuses its window once it appears.
inline ProgramWindow StartWithWindow(XSession &x, const ProgramOptions &options)
{
	using namespace std::chrono_literals;
	ProgramWindow started;
	started.pid = start_program(options, &started.output_fd);
	if (started.pid <= 0)
		return started;
	for (const auto end = std::chrono::steady_clock::now() + Scaled(30s);
		 !started.window && std::chrono::steady_clock::now() < end;)
	{
		started.window = x.FindWindow(started.pid);
		std::this_thread::sleep_for(30ms);
	}
	if (started.window)
		x.Focus(started.window);
	return started;
}
