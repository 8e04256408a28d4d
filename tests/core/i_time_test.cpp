#include <gtest/gtest.h>

#include <vector>

#include "support/test_world.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "game/f_finale.h"
#include "game/g_demo.h"
#include "core/i_time.h"
#include "sdl/i_timer.h"

namespace unity_core_i_time_test
{

namespace
{

// A counter that the test moves by hand; every read advances it by `drift`
// counts so that spinning loops end, and sleeping advances it by the slept time.
struct FakeTimer
{
	static inline uint64_t now = 0;
	static inline uint64_t drift = 0;
	static inline uint64_t frequency = 1'000'000;
	static inline std::vector<uint32_t> sleeps;

	static uint64_t Read()
	{
		const uint64_t value = now;
		now += drift;
		return value;
	}
	static void Sleep(uint32_t ms)
	{
		sleeps.push_back(ms);
		now += ms * frequency / 1000;
	}
};

class GameClock : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		FakeTimer::now = 123'456'789'000; // the counter runs from system start
		FakeTimer::drift = 0;
		FakeTimer::frequency = 1'000'000;
		FakeTimer::sleeps.clear();
		Use(1'000'000);
		cv_timescale.value = 1 << 16;
		cv_sleep.value = 1;
		COM_Init(); // "cheats" before the timer settings, as at start-up
		I_InitializeTime();
	}
	void TearDown() override
	{
		I_SetPreciseTimer(nullptr);
		cv_timescale.value = 1 << 16;
		cv_sleep.value = 1;
		TestWorld::TearDown();
	}

	static void Use(uint64_t frequency)
	{
		FakeTimer::frequency = frequency;
		const precisetimer_t source{FakeTimer::Read, frequency, FakeTimer::Sleep};
		I_SetPreciseTimer(&source);
	}

	// Runs the clock for `steps` updates `counts` apart.
	static void Run(int steps, uint64_t counts)
	{
		for (int i = 0; i < steps; i++)
		{
			FakeTimer::now += counts;
			I_UpdateTime();
		}
	}
};

TEST_F(GameClock, FirstUpdateDoesNotCountTimeSinceBoot)
{
	I_UpdateTime();
	EXPECT_EQ(I_GetTime(), 0u);
	EXPECT_EQ(g_time.timefrac, 0);
	Run(1, 100'000); // a tenth of a second
	EXPECT_EQ(I_GetTime(), 3u);
}

// The time scale sets the tic rate, except while the title screen's attract
// replay fades out, which runs at half speed.
TEST_F(GameClock, TicRateFollowsTimeScaleAndAttractFade)
{
	struct Case
	{
		int32_t setting;
		int32_t playback;
		uint8_t attract;
		uint32_t countdown;
		int32_t scale;
		uint32_t tics; // after 4.01 seconds in updates 10 ms apart
	};
	const uint32_t none = UINT32_MAX;
	const Case cases[] = {
		{1 << 16, 0, DEMO_ATTRACT_OFF, none, 1 << 16, 140},
		{0, 0, DEMO_ATTRACT_OFF, none, 1 << 16, 140}, // not registered yet
		{1 << 17, 0, DEMO_ATTRACT_OFF, none, 1 << 17, 280},
		{3276, 0, DEMO_ATTRACT_OFF, none, 3276, 7},
		{20 << 16, 0, DEMO_ATTRACT_OFF, none, 20 << 16, 2807},
		{1 << 17, 1, DEMO_ATTRACT_TITLE, 15, 1 << 15, 70},
		{1 << 16, 1, DEMO_ATTRACT_TITLE, 0, 1 << 15, 70},
		{1 << 16, 1, DEMO_ATTRACT_TITLE, 16, 1 << 16, 140},
		{1 << 16, 0, DEMO_ATTRACT_TITLE, 10, 1 << 16, 140},
		{1 << 16, 1, DEMO_ATTRACT_OFF, 10, 1 << 16, 140},
		{1 << 16, 1, 2, 10, 1 << 16, 140},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(
			::testing::Message() << c.setting << " " << c.playback << "/" << int(c.attract) << "/" << c.countdown);
		cv_timescale.value = c.setting;
		demo.playback = c.playback;
		demo.attract = c.attract;
		attractcountdown = c.countdown;
		I_InitializeTime();
		Run(401, 10'000);
		EXPECT_EQ(I_GetTimeScale(), c.scale);
		EXPECT_EQ(I_GetTime(), c.tics);
	}
}

// A test's fake timer, far from the system's reading, goes with its session:
// the next one's clock starts at zero on the system timer and does not leap.
TEST_F(GameClock, ANewSessionsClockStartsOverOnTheSystemTimer)
{
	Run(36, 1'000'000);
	ASSERT_GT(I_GetTime(), 0u);
	yrvo::test::ResetEngine();
	EXPECT_EQ(I_GetTime(), 0u);
	FakeTimer::now += 1'000'000'000;
	I_UpdateTime();
	EXPECT_LT(I_GetTime(), 10u * TICRATE) << "the clock still reads the fake timer, or leapt";
}

TEST_F(GameClock, TimeScaleSettingChangesTheRate)
{
	CV_Set(&cv_cheats, "On"); // the clock speed is a cheat
	CV_Set(&cv_timescale, "2.5");
	I_InitializeTime();
	Run(401, 10'000);
	EXPECT_EQ(I_GetTimeScale(), 5 << 15);
	EXPECT_EQ(I_GetTime(), 350u);
	CV_Set(&cv_cheats, "Off");
	EXPECT_EQ(I_GetTimeScale(), 1 << 16) << "switching cheats off restores normal speed";
}

TEST_F(GameClock, TicCountsOnlyWhenMoreThanATicHasPassed)
{
	// At 35000 counts per second one tic is exactly 1000 counts.
	Use(35'000);
	I_InitializeTime();
	Run(1, 1000);
	EXPECT_EQ(I_GetTime(), 0u);
	Run(1, 1);
	EXPECT_EQ(I_GetTime(), 1u);
	EXPECT_EQ(g_time.timefrac, 65536 / 1000);
}

TEST_F(GameClock, FractionFollowsTheTicInProgress)
{
	Use(35'000);
	I_InitializeTime();
	Run(1, 500);
	EXPECT_EQ(g_time.timefrac, 32768);
	Run(1, 499);
	EXPECT_GT(g_time.timefrac, 65400);
	EXPECT_LT(g_time.timefrac, 65536);
	EXPECT_EQ(I_GetTime(), 0u);
	Run(1, 1001);
	EXPECT_EQ(I_GetTime(), 1u);
	EXPECT_EQ(g_time.timefrac, 0);
}

TEST_F(GameClock, SleepDurationSleepsInStepsThenSpinsToTheEnd)
{
	struct Case
	{
		int32_t step;
		int64_t duration;
		std::vector<uint32_t> sleeps;
	};
	const Case cases[] = {
		{1, 10'000, std::vector<uint32_t>(8, 1)}, // stops sleeping once 2.1 ms or less remain
		{4, 10'000, {4}},
		{4, 8'000, {}},
		{0, 10'000, {}},
		{-3, 10'000, {}},
		{28, 100'000, {28, 28}},
	};
	FakeTimer::drift = 1;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(::testing::Message() << c.step << "/" << c.duration);
		cv_sleep.value = c.step;
		FakeTimer::sleeps.clear();
		const uint64_t start = FakeTimer::now;
		I_SleepDuration(c.duration);
		EXPECT_EQ(FakeTimer::sleeps, c.sleeps);
		const uint64_t end = start + static_cast<uint64_t>(c.duration);
		EXPECT_GE(FakeTimer::now, end);
		EXPECT_LE(FakeTimer::now, end + 4); // within a few reads of the end
	}
}

TEST_F(GameClock, SleepDurationOfNothingReturnsAtOnce)
{
	FakeTimer::drift = 1;
	for (const int64_t duration : {0, -1, -1'000'000})
	{
		const uint64_t before = FakeTimer::now;
		I_SleepDuration(duration);
		EXPECT_TRUE(FakeTimer::sleeps.empty());
		EXPECT_LE(FakeTimer::now - before, 2u);
	}
}

TEST_F(GameClock, FrameTimeCountsCappedFramesFromStartUp)
{
	// The frame cap is 35 while nothing is rendered.
	Use(35'000);
	I_InitializeTime();
	EXPECT_DOUBLE_EQ(I_GetFrameTime(), 0.0);
	FakeTimer::now += 2'500;
	EXPECT_DOUBLE_EQ(I_GetFrameTime(), 2.5);
	FakeTimer::now += 500;
	EXPECT_DOUBLE_EQ(I_GetFrameTime(), 3.0);
}

TEST(PreciseTimer, SystemCounterMovesForward)
{
	I_SetPreciseTimer(nullptr);
	EXPECT_GT(I_GetPrecisePrecision(), 0u);
	const uint64_t first = I_GetPreciseTime();
	EXPECT_GE(I_GetPreciseTime(), first);
}

} // namespace

} // namespace unity_core_i_time_test
