/*
 * Keeps a running total of frames: I_GetFrameTime adds the precise-clock ticks since the previous
 * call, divided by the ticks one frame takes. I_StartupTimer must run first, because it reads the
 * clock frequency behind that division.
 */
#include "sdl/i_timer.h"

#include "core/i_time.h"

timerhooks_t timer_hooks = {.framerate_cap = [] { return TICRATE; }};

// Frame-time state of the frame-rate cap.
static uint64_t timer_frequency;
static int32_t frame_rate;
static uint64_t frame_epoch;
static double frame_frequency;
static double elapsed_frames;

void I_WaitVBL(int32_t)
{
	I_Sleep(1);
}

static void SetFrameRate(int32_t rate)
{
	frame_rate = rate;
	// A clock of 1,000,000 ticks a second capped at 50 frames gives 20,000 ticks a frame.
	frame_frequency = rate ? static_cast<double>(timer_frequency) / rate : 1.0;
}

void I_StartupTimer()
{
	timer_frequency = I_GetPrecisePrecision();
	SetFrameRate(timer_hooks.framerate_cap());
	// Frames count from start-up, not from the counter's origin.
	frame_epoch = I_GetPreciseTime();
	elapsed_frames = 0.0;
}

void I_ResetFrameTimer()
{
	timer_frequency = 0;
	frame_rate = 0;
	frame_epoch = 0;
	frame_frequency = elapsed_frames = 0.0;
}

double I_GetFrameTime()
{
	const uint64_t now = I_GetPreciseTime();
	const int32_t cap = timer_hooks.framerate_cap();
	if (cap != frame_rate)
	{
		// A changed cap restarts the interval at now, so time that passed under the old cap is not
		// measured at the new rate.
		SetFrameRate(cap);
		frame_epoch = now;
	}
	// Without a cap each call counts as one whole frame, whatever time has passed.
	if (frame_rate)
		elapsed_frames += static_cast<double>(now - frame_epoch) / frame_frequency;
	else
		elapsed_frames += 1.0;
	frame_epoch = now;
	return elapsed_frames;
}
