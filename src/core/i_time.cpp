#include "core/i_time.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "core/console_hooks.h"
#include "core/platform_hooks.h"

timestate_t g_time;

static uint64_t enterprecise, oldenterprecise;
static double tictimer;
static int32_t entertic, oldentertics;

bool (*I_HalfSpeedHook)() = nullptr;

static precisetimer_t timer_source;

void I_SetPreciseTimer(const precisetimer_t *source)
{
	timer_source = source ? *source : precisetimer_t{};
}

// The system's monotonic clock counts nanoseconds.
uint64_t I_GetPreciseTime()
{
	if (timer_source.now)
		return timer_source.now();
	const auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
	return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since_boot).count());
}

uint64_t I_GetPrecisePrecision()
{
	if (timer_source.now)
		return timer_source.frequency;
	return 1'000'000'000;
}

void I_Sleep(uint32_t ms)
{
	if (timer_source.sleep)
		timer_source.sleep(ms);
	else
		std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The game clock at zero, counting from the precise timer's reading now: the
// counter's value since boot is not game time.
static void StartClock()
{
	g_time.time = 0;
	g_time.timefrac = 0;
	tictimer = 0.0;
	entertic = oldentertics = 0;
	enterprecise = oldenterprecise = I_GetPreciseTime();
}

void I_InitializeTime()
{
	core_console_hooks.register_timer_settings();
	platform_hooks.start_frame_timer();
	StartClock();
}

void I_ResetTime()
{
	timer_source = {};
	StartClock();
}

uint32_t I_GetTime()
{
	return g_time.time;
}

int32_t I_GetTimeScale()
{
	if (I_HalfSpeedHook && I_HalfSpeedHook())
		return 1 << 15;
	// Zero until the timer settings are registered: the clock runs at normal speed.
	const int32_t scale = core_console_hooks.time_scale();
	return scale > 0 ? scale : 1 << 16;
}

static double TicRate()
{
	const float scale = static_cast<float>(I_GetTimeScale()) * (1.0f / 65536.0f);
	return static_cast<double>(scale) * TICRATE;
}

void I_UpdateTime()
{
	const double rate = TicRate();
	enterprecise = I_GetPreciseTime();
	tictimer += static_cast<double>(enterprecise - oldenterprecise) / static_cast<double>(I_GetPrecisePrecision());

	const double ticlength = 1.0 / rate;
	while (tictimer > ticlength)
	{
		tictimer -= ticlength;
		entertic++;
	}

	g_time.time += static_cast<uint32_t>(entertic - oldentertics);
	oldentertics = entertic;
	oldenterprecise = enterprecise;

	double whole;
	const float frac = static_cast<float>(std::modf(rate * tictimer, &whole));
	const int32_t timefrac = static_cast<int32_t>(frac * 65536.0);
	// Rounding to single precision can turn 0.99999... into 1.0; a fraction stays below one tic.
	g_time.timefrac = timefrac > 0xFFFF ? 0xFFFF : timefrac;
}

void I_SleepDuration(int64_t duration)
{
	const int32_t step = core_console_hooks.sleep_step();
	const uint64_t start = I_GetPreciseTime();
	const uint64_t end = start + static_cast<uint64_t>(duration);

	if (duration <= 0)
		return;

	if (step <= 0)
	{
		while (static_cast<int64_t>(end - I_GetPreciseTime()) > 0)
			;
		return;
	}

	// On the system's clock the thread sleeps to the deadline itself: the
	// kernel's timer wakes it within its slack, with no spinning.
	if (!timer_source.now)
	{
		const auto deadline = std::chrono::steady_clock::time_point(
			std::chrono::nanoseconds(static_cast<int64_t>(end)));
		while (std::chrono::steady_clock::now() < deadline)
			std::this_thread::sleep_until(deadline);
		return;
	}

	// Another clock (a test's) advances only as its own sleep is called: sleep
	// while more than 2.1 steps remain, then poll to the exact end.
	const uint64_t frequency = I_GetPrecisePrecision();
	const int64_t threshold = std::llround(static_cast<double>(frequency / 1000) * step * 2.1);
	int64_t remaining = duration;
	while (remaining > 0)
	{
		if (remaining > threshold)
			I_Sleep(static_cast<uint32_t>(step));
		remaining = static_cast<int64_t>(end - I_GetPreciseTime());
	}
}
