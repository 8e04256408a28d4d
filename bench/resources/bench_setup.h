// Start-up of the definition tables for benchmarks, with the console quiet.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "resources/sounds.h"
#include "info/info.h"
#include "resources/dehacked.h"

// Runs calls with standard error sent to /dev/null (the allocation lines of free slots).
template <typename F>
void Quietly(F &&calls)
{
	std::fflush(stderr);
	const int saved = dup(2);
	const int null = open("/dev/null", O_WRONLY);
	dup2(null, 2);
	calls();
	std::fflush(stderr);
	dup2(saved, 2);
	close(null);
	close(saved);
}

// The tables as at start-up, with count free states S_BENCH<n> and as many free
// object types MT_BENCH<n> as fit.
inline void PrepareDefinitions(int states)
{
	P_PatchInfoTables();
	P_BackupTables();
	S_InitRuntimeSounds();
	std::string text = "FREESLOT\n";
	for (int i = 0; i < states; i++)
	{
		text += "S_BENCH" + std::to_string(i) + "\n";
		if (i < NUMMOBJFREESLOTS)
			text += "MT_BENCH" + std::to_string(i) + "\n";
	}
	Quietly([&] { DEH_LoadDehackedText(text.data(), text.size(), 1, false); });
}
