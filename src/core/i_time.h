// The game clock (tics at 35 per second, scaled), the precise timer and sleeping.
#pragma once

#include <cstdint>

// Game tics per second at normal speed.
constexpr int32_t TICRATE = 35;

struct timestate_t
{
	uint32_t time;    // whole tics since the clock started
	int32_t timefrac; // 16.16 fraction of the tic in progress at the last update
};

extern timestate_t g_time;

// True while the game clock runs at half speed: the title screen's attract
// replay fading out. Installed by the game; null means never.
extern bool (*I_HalfSpeedHook)();

void I_InitializeTime();
// The system's precise timer again, and the game clock started over from zero.
void I_ResetTime();
uint32_t I_GetTime();
int32_t I_GetTimeScale();
void I_UpdateTime();
// Waits until the precise timer has advanced duration counts past its reading at the call.
void I_SleepDuration(int64_t duration);

// The precise timer: the system's monotonic clock, in counts of
// I_GetPrecisePrecision() per second.
uint64_t I_GetPreciseTime();
uint64_t I_GetPrecisePrecision();
void I_Sleep(uint32_t ms);

// Replaces the high-resolution counter and the sleep call (tests drive the clock
// with a fake source); nullptr restores the system ones.
struct precisetimer_t
{
	uint64_t (*now)();
	uint64_t frequency;
	void (*sleep)(uint32_t ms);
};
void I_SetPreciseTimer(const precisetimer_t *source);
