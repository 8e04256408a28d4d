#include <benchmark/benchmark.h>

#include <mutex>

#include "sdl/i_threads.h"

// A lock and unlock of a mutex created on first use, against the standard
// recursive mutex that it competes with.

static void BM_LazyMutexLockUnlock(benchmark::State &state)
{
	static bool started = false;
	if (!started)
	{
		I_start_threads();
		started = true;
	}
	static lazy_mutex_t mutex = nullptr;
	for (auto _ : state)
	{
		I_lock_mutex(&mutex);
		I_unlock_mutex(mutex);
	}
}
BENCHMARK(BM_LazyMutexLockUnlock);

static void BM_StdRecursiveMutexLockUnlock(benchmark::State &state)
{
	static std::recursive_mutex mutex;
	for (auto _ : state)
	{
		mutex.lock();
		mutex.unlock();
	}
}
BENCHMARK(BM_StdRecursiveMutexLockUnlock);
