// A precise clock for the game-flow tests: microseconds that only the test
// and sleeping move, with an optional drift on every reading so that pacing
// loops see time pass.
#pragma once

#include <cstdint>

#include "core/i_time.h"

struct FakeClock
{
	static constexpr uint64_t kSecond = 1'000'000;
	static inline uint64_t now = 0;
	static inline uint64_t drift = 0;
	static inline int sleeps = 0;

	static uint64_t Read()
	{
		const uint64_t value = now;
		now += drift;
		return value;
	}
	static void Sleep(uint32_t ms)
	{
		sleeps++;
		now += (ms ? ms : 1) * 1000ull;
	}
	// Installs the clock at the time and starts the game clock there.
	static void Start(uint64_t at)
	{
		now = at;
		drift = 0;
		sleeps = 0;
		static const precisetimer_t fake{Read, kSecond, Sleep};
		I_SetPreciseTimer(&fake);
		I_InitializeTime();
	}
	static void Stop() { I_SetPreciseTimer(nullptr); }
	// Moves the clock by whole tics, and a little more so that they are past.
	static void Advance(uint32_t tics) { now += tics * kSecond / TICRATE + 10; }
};
