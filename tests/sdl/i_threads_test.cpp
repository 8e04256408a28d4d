/*
 * Drives the thread service from a child process per test and judges it by the exit code and the
 * one line the child prints on standard error. Workers and the child's main thread share
 * file-level handles and counters; the handles start null, so whichever thread uses one first has
 * to create it. Both scenarios start the service, spawn threads, shut it down, print what they saw
 * and leave through _exit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include "sdl/i_threads.h"

namespace unity_sdl_i_threads_test
{

// The thread service is stopped once for good, so each test runs in a child.

namespace
{

lazy_mutex_t counter_mutex = nullptr;
lazy_mutex_t done_mutex = nullptr;
lazy_cond_t done_cond = nullptr;
int counter = 0;
int finished = 0;

constexpr int WORKERS = 4;
constexpr int ROUNDS = 5000;

void count_up(void *)
{
	for (int i = 0; i < ROUNDS; i++)
	{
		// Lock takes the address so the first caller can fill in the null handle. Four workers
		// compete for that, and a second creation would raise the mutex count above 2.
		I_lock_mutex(&counter_mutex);
		I_lock_mutex(&counter_mutex); // recursive
		counter++;
		I_unlock_mutex(counter_mutex);
		I_unlock_mutex(counter_mutex);
	}
	I_lock_mutex(&done_mutex);
	finished++;
	I_wake_all_cond(&done_cond);
	I_unlock_mutex(done_mutex);
}

bool wait_for_no_threads()
{
	// A worker that has signalled may still be registered, so this polls for up to about a second.
	for (int i = 0; i < 1000; i++)
	{
		if (I_threads_registry_counts().threads == 0)
			return true;
		usleep(1000);
	}
	return false;
}

void contend_then_stop()
{
	I_start_threads();
	for (int i = 0; i < WORKERS; i++)
		I_spawn_thread("counter", count_up, nullptr);

	I_lock_mutex(&done_mutex);
	// Each worker wakes the waiter, so the count is tested again after every wake, still under
	// done_mutex.
	while (finished < WORKERS)
		I_hold_cond(&done_cond, done_mutex);
	I_unlock_mutex(done_mutex);

	const I_thread_registry_counts counts = I_threads_registry_counts();
	const bool threads_left = wait_for_no_threads();
	I_shutdown_threads();
	// Stopping twice must return normally, or the line below is never printed.
	I_shutdown_threads();
	std::fprintf(stderr, "counter=%d mutexes=%zu conds=%zu finished threads gone=%d stopped=%d\n", counter,
		counts.mutexes, counts.conds, threads_left, I_thread_is_stopped());
	_exit(0);
}

std::atomic<int> late_done{0};

void slow_job(void *)
{
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	late_done++;
}

void never_runs(void *)
{
	std::fputs("ran after stop\n", stderr);
}

void stop_waits_for_running_threads()
{
	I_start_threads();
	lazy_mutex_t old_mutex = nullptr;
	lazy_cond_t old_cond = nullptr;
	I_lock_mutex(&old_mutex);
	I_wake_all_cond(&old_cond);
	I_unlock_mutex(old_mutex);
	for (int i = 0; i < 3; i++)
		I_spawn_thread("slow", slow_job, nullptr);
	I_shutdown_threads();
	// Printing late in a shutdown may still reach for a mutex.
	I_lock_mutex(&old_mutex);
	I_wake_all_cond(&old_cond);
	I_unlock_mutex(old_mutex);
	const int done_at_stop = late_done.load();
	I_spawn_thread("late", never_runs, nullptr);
	// Gives a wrongly started thread time to print, which would break the anchored pattern.
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	std::fprintf(stderr, "done at stop=%d\n", done_at_stop);
	_exit(0);
}

} // namespace

TEST(Threads, LazyMutexesAndConditionsAreCreatedOnceUnderContention)
{
	EXPECT_EXIT(contend_then_stop(), testing::ExitedWithCode(0),
		"^counter=20000 mutexes=2 conds=1 finished threads gone=1 stopped=1\n$");
}

TEST(Threads, StoppingWaitsForRunningThreadsAndStartsNoMore)
{
	EXPECT_EXIT(stop_waits_for_running_threads(), testing::ExitedWithCode(0), "^done at stop=3\n$");
}

} // namespace unity_sdl_i_threads_test
