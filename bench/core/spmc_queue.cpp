// The work-stealing queue against a std::deque behind a mutex: the producer's
// push and pop, push then steal on one thread, and one producer feeding three
// stealing consumers.
#include "core/spmc_queue.hpp"
#include "core/thread_pool.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace
{

// Runs the same templates over the lock-free queue and a mutex-guarded deque, so both see
// identical work. BM_PushTake stays on one thread and empties each batch from one end;
// BM_ContendedSteal starts its own thieves and counts items until all are taken. Items are built
// from their index by make, for plain integers as well as for pool tasks.
constexpr int kBatch = 1024;

// Matches the calls the benchmarks make on the queue: the owner's end is the back, the thieves'
// end the front. Each method holds the mutex for its whole body, so the empty check and the
// removal are one step.
template <typename T>
class LockedDeque
{
public:
	// The capacity is ignored; the parameter lets both queue types be built with Q queue(2048).
	explicit LockedDeque(std::size_t) {}
	void push(const T &v)
	{
		std::lock_guard lock(mutex_);
		items_.push_back(v);
	}
	std::optional<T> pop()
	{
		std::lock_guard lock(mutex_);
		if (items_.empty())
			return std::nullopt;
		T v = items_.back();
		items_.pop_back();
		return v;
	}
	std::optional<T> steal()
	{
		std::lock_guard lock(mutex_);
		if (items_.empty())
			return std::nullopt;
		T v = items_.front();
		items_.pop_front();
		return v;
	}
	bool empty()
	{
		std::lock_guard lock(mutex_);
		return items_.empty();
	}

private:
	std::mutex mutex_;
	std::deque<T> items_;
};

template <typename T>
T make(std::int64_t i)
{
	T v{};
	// Writes the index over the first eight bytes of the value, so T must be at least that large.
	// The rest stays as value-initialised.
	std::memcpy(static_cast<void *>(&v), &i, sizeof i);
	return v;
}

// Fills a batch, then takes it all back from the bottom (pop) or the top (steal).
template <typename Q, typename T, bool FromTop>
void BM_PushTake(benchmark::State &state)
{
	Q queue(2048);
	for (auto _ : state)
	{
		for (int i = 0; i < kBatch; i++)
			queue.push(make<T>(i));
		for (int i = 0; i < kBatch; i++)
		{
			if constexpr (FromTop)
				benchmark::DoNotOptimize(queue.steal());
			else
				benchmark::DoNotOptimize(queue.pop());
		}
	}
	state.SetItemsProcessed(state.iterations() * kBatch);
}

// One producer pushes a batch while three consumers steal it all.
template <typename Q, typename T>
void BM_ContendedSteal(benchmark::State &state)
{
	constexpr int kItems = 64 * 1024;
	constexpr int kThieves = 3;
	for (auto _ : state)
	{
		Q queue(2048);
		std::atomic<int> taken{0};
		std::vector<std::thread> thieves;
		for (int k = 0; k < kThieves; k++)
			thieves.emplace_back([&] {
				// A failed steal just retries, so thieves spin while the queue is empty. Relaxed
				// order is enough because the counter only decides when to stop; join does the
				// final synchronising.
				while (taken.load(std::memory_order_relaxed) < kItems)
					if (queue.steal())
						taken.fetch_add(1, std::memory_order_relaxed);
			});
		for (int i = 0; i < kItems; i++)
			queue.push(make<T>(i));
		// The thieves use queue and taken by reference, so they must end before both go out of
		// scope.
		for (auto &t : thieves)
			t.join();
	}
	state.SetItemsProcessed(state.iterations() * kItems);
}

using Task = yrvo::ThreadPool::Task;

} // namespace

BENCHMARK(BM_PushTake<yrvo::SpMcQueue<std::uint64_t>, std::uint64_t, false>);
BENCHMARK(BM_PushTake<LockedDeque<std::uint64_t>, std::uint64_t, false>);
BENCHMARK(BM_PushTake<yrvo::SpMcQueue<Task>, Task, false>);
BENCHMARK(BM_PushTake<LockedDeque<Task>, Task, false>);
BENCHMARK(BM_PushTake<yrvo::SpMcQueue<std::uint64_t>, std::uint64_t, true>);
BENCHMARK(BM_PushTake<LockedDeque<std::uint64_t>, std::uint64_t, true>);
BENCHMARK(BM_PushTake<yrvo::SpMcQueue<Task>, Task, true>);
BENCHMARK(BM_PushTake<LockedDeque<Task>, Task, true>);
// Wall time is used because much of the work happens on the thieves, outside the main thread's
// processor time.
BENCHMARK(BM_ContendedSteal<yrvo::SpMcQueue<std::uint64_t>, std::uint64_t>)
	->UseRealTime()
	->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContendedSteal<LockedDeque<std::uint64_t>, std::uint64_t>)->UseRealTime()->Unit(benchmark::kMillisecond);
