// Zone memory against the system allocator, and the frame arena against a
// standard monotonic buffer.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory_resource>
#include <new>
#include <vector>

#include "core/memory.h"
#include "core/z_zone.h"

namespace
{

// Sizes from small records to pictures, visited in a scrambled order.
constexpr std::array<std::size_t, 16> mixed_sizes = {24, 4096, 64, 200, 16, 1500, 96, 48, 8192, 32, 640, 128, 3000, 40,
	256, 72};
constexpr int LIVE = 64;

void BM_MallocFreeMixed(benchmark::State &state)
{
	std::array<void *, LIVE> live{};
	std::size_t i = 0;
	for (auto _ : state)
	{
		std::size_t slot = i % LIVE;
		std::free(live[slot]);
		live[slot] = std::malloc(mixed_sizes[i % mixed_sizes.size()]);
		benchmark::DoNotOptimize(live[slot]);
		i++;
	}
	for (void *p : live)
		std::free(p);
}
BENCHMARK(BM_MallocFreeMixed);

void BM_ZoneMallocFreeMixed(benchmark::State &state)
{
	std::array<void *, LIVE> live{};
	std::size_t i = 0;
	for (auto _ : state)
	{
		std::size_t slot = i % LIVE;
		Z_Free(live[slot]);
		live[slot] = Z_Malloc(mixed_sizes[i % mixed_sizes.size()], ZT_LEVEL, nullptr);
		benchmark::DoNotOptimize(live[slot]);
		i++;
	}
	for (void *p : live)
		Z_Free(p);
}
BENCHMARK(BM_ZoneMallocFreeMixed);

// Temporary buffers: each block is freed right after it was taken.
void BM_MallocFreeImmediate(benchmark::State &state)
{
	std::size_t i = 0;
	for (auto _ : state)
	{
		void *p = std::malloc(mixed_sizes[i++ % mixed_sizes.size()]);
		benchmark::DoNotOptimize(p);
		std::free(p);
	}
}
BENCHMARK(BM_MallocFreeImmediate);

void BM_ZoneMallocFreeImmediate(benchmark::State &state)
{
	std::size_t i = 0;
	for (auto _ : state)
	{
		void *p = Z_Malloc(mixed_sizes[i++ % mixed_sizes.size()], ZT_LEVEL, nullptr);
		benchmark::DoNotOptimize(p);
		Z_Free(p);
	}
}
BENCHMARK(BM_ZoneMallocFreeImmediate);

void BM_ZoneFreeTags(benchmark::State &state)
{
	const auto blocks = static_cast<int>(state.range(0));
	for (auto _ : state)
	{
		state.PauseTiming();
		for (int i = 0; i < blocks; i++)
			Z_Malloc(mixed_sizes[i % mixed_sizes.size()] / 8 + 8, i % 2 ? ZT_LEVEL : ZT_LEVSPEC, nullptr);
		state.ResumeTiming();
		Z_FreeTags(ZT_LEVEL, ZT_LEVSPEC);
	}
	state.SetItemsProcessed(state.iterations() * blocks);
}
BENCHMARK(BM_ZoneFreeTags)->Arg(100000)->Unit(benchmark::kMillisecond);

// The list walk alone, which every tag-range free makes first: it shows how
// much of the time above goes to visiting the blocks rather than releasing them.
void BM_ZoneCheckHeap(benchmark::State &state)
{
	const auto blocks = static_cast<int>(state.range(0));
	for (int i = 0; i < blocks; i++)
		Z_Malloc(mixed_sizes[i % mixed_sizes.size()] / 8 + 8, ZT_LEVEL, nullptr);
	for (auto _ : state)
		Z_CheckHeap(0);
	Z_FreeTags(ZT_LEVEL, ZT_LEVEL);
	state.SetItemsProcessed(state.iterations() * blocks);
}
BENCHMARK(BM_ZoneCheckHeap)->Arg(100000)->Unit(benchmark::kMillisecond);

// Releasing the same blocks one by one, newest first, without any walk.
void BM_ZoneFreeEach(benchmark::State &state)
{
	const auto blocks = static_cast<std::size_t>(state.range(0));
	std::vector<void *> payloads(blocks);
	for (auto _ : state)
	{
		state.PauseTiming();
		for (std::size_t i = 0; i < blocks; i++)
			payloads[i] = Z_Malloc(mixed_sizes[i % mixed_sizes.size()] / 8 + 8, i % 2 ? ZT_LEVEL : ZT_LEVSPEC, nullptr);
		state.ResumeTiming();
		for (std::size_t i = blocks; i-- > 0;)
			Z_Free(payloads[i]);
	}
	state.SetItemsProcessed(state.iterations() * blocks);
}
BENCHMARK(BM_ZoneFreeEach)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FrameAlloc(benchmark::State &state)
{
	for (auto _ : state)
	{
		Z_Frame_Reset();
		for (int i = 0; i < 1000; i++)
			benchmark::DoNotOptimize(Z_Frame_Alloc(mixed_sizes[i % mixed_sizes.size()] / 4));
	}
	state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameAlloc);

void BM_MonotonicBufferAlloc(benchmark::State &state)
{
	static std::vector<std::byte> storage(FRAME_ARENA_SIZE);
	for (auto _ : state)
	{
		std::pmr::monotonic_buffer_resource arena(storage.data(), storage.size(), std::pmr::null_memory_resource());
		for (int i = 0; i < 1000; i++)
			benchmark::DoNotOptimize(arena.allocate(mixed_sizes[i % mixed_sizes.size()] / 4, 16));
	}
	state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MonotonicBufferAlloc);

} // namespace
