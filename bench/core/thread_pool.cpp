// One group of 4096 jobs of about 2 µs each, and of empty jobs for the
// per-job cost: the pool with 1, 3 and 7 workers against running the jobs
// serially and against oneTBB's task_group with as many threads (its workers
// plus the waiting thread, like the pool's main thread that helps).
#include "core/thread_pool.h"

#include <benchmark/benchmark.h>

#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <cstdint>

namespace
{

constexpr int kJobs = 4096;

// Roughly 2 µs of dependent arithmetic.
constexpr int kWorkRounds = 1000;

std::uint64_t work(std::uint64_t seed, int rounds)
{
	std::uint64_t x = seed | 1;
	for (int i = 0; i < rounds; i++)
	{
		x ^= x << 13;
		x ^= x >> 7;
		x ^= x << 17;
	}
	return x;
}

struct JobArgs
{
	std::uint64_t *out;
	int rounds;
};

void BM_Serial(benchmark::State &state)
{
	const int rounds = static_cast<int>(state.range(0));
	std::vector<std::uint64_t> out(kJobs);
	for (auto _ : state)
	{
		for (int i = 0; i < kJobs; i++)
			out[i] = work(i, rounds);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * kJobs);
}

void BM_Pool(benchmark::State &state)
{
	const int rounds = static_cast<int>(state.range(0));
	yrvo::ThreadPool pool(static_cast<std::size_t>(state.range(1)));
	std::vector<std::uint64_t> out(kJobs);
	for (auto _ : state)
	{
		pool.begin_sema();
		for (int i = 0; i < kJobs; i++)
		{
			std::uint64_t *slot = &out[i];
			pool.schedule([slot, i, rounds] { *slot = work(i, rounds); });
		}
		yrvo::ThreadPool::Sema sema = pool.end_sema();
		pool.notify_sema(sema);
		pool.wait_sema(sema);
		benchmark::DoNotOptimize(out.data());
	}
	pool.shutdown();
	state.SetItemsProcessed(state.iterations() * kJobs);
}

void BM_Tbb(benchmark::State &state)
{
	const int rounds = static_cast<int>(state.range(0));
	const int threads = static_cast<int>(state.range(1)) + 1;
	tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
	tbb::task_arena arena(threads);
	std::vector<std::uint64_t> out(kJobs);
	for (auto _ : state)
	{
		arena.execute([&] {
			tbb::task_group group;
			for (int i = 0; i < kJobs; i++)
			{
				std::uint64_t *slot = &out[i];
				group.run([slot, i, rounds] { *slot = work(i, rounds); });
			}
			group.wait();
		});
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * kJobs);
}

void Args2us(benchmark::internal::Benchmark *b)
{
	for (int workers : {1, 3, 7})
		b->Args({kWorkRounds, workers});
}

void ArgsEmpty(benchmark::internal::Benchmark *b)
{
	for (int workers : {1, 3, 7})
		b->Args({0, workers});
}

} // namespace

BENCHMARK(BM_Serial)->Arg(kWorkRounds)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pool)->Apply(Args2us)->Apply(ArgsEmpty)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tbb)->Apply(Args2us)->Apply(ArgsEmpty)->UseRealTime()->Unit(benchmark::kMicrosecond);
