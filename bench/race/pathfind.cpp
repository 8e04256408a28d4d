// The path search against plain standard-library forms: the binary heap on a
// mix of pushes, value changes and pops beside std::priority_queue (changes
// pushed again and stale entries skipped; target: within 1.5x), and
// K_PathfindToWaypoint round a whole lap of generated tracks of 100, 1,000 and
// 5,000 waypoints beside a plain A* over std::priority_queue with lazy
// deletion on the same graph (target: within 2x; the path lengths must agree).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <queue>
#include <utility>
#include <vector>

#include "game/p_setup_level.h"
#include "race/k_bheap.h"
#include "race/k_pathfind.h"
#include "race/k_waypoint.h"
#include "waypoint_track.h"
#include "world/p_setup.h"

namespace
{

constexpr int kItems = 1024;

// The mix's values: a fixed pseudo-random sequence.
uint32_t Value(uint32_t i)
{
	return (i * 2654435761u) >> 12;
}

size_t g_slots[kItems];

void Heard(void *data, size_t index)
{
	g_slots[*static_cast<int *>(data)] = index;
}

void BM_BHeapMix(benchmark::State &state)
{
	static int ids[kItems];
	for (int i = 0; i < kItems; i++)
		ids[i] = i;
	for (auto _ : state)
	{
		minheap_t heap{};
		K_BHeapInit(&heap, 16);
		for (int i = 0; i < kItems; i++)
			K_BHeapPush(&heap, &ids[i], Value(static_cast<uint32_t>(i)), Heard);
		for (int i = 0; i < kItems; i += 4)
			K_UpdateBHeapItemValue(&heap.array[g_slots[i]], Value(static_cast<uint32_t>(i + kItems)) >> 1);
		minheapitem_t item{};
		uint64_t sum = 0;
		while (K_BHeapPop(&heap, &item))
			sum += item.value;
		benchmark::DoNotOptimize(sum);
		K_BHeapFree(&heap);
	}
	state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_BHeapMix);

void BM_PriorityQueueMix(benchmark::State &state)
{
	for (auto _ : state)
	{
		using Entry = std::pair<uint32_t, int>;
		std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
		std::vector<uint32_t> current(kItems);
		for (int i = 0; i < kItems; i++)
		{
			current[static_cast<size_t>(i)] = Value(static_cast<uint32_t>(i));
			queue.push({current[static_cast<size_t>(i)], i});
		}
		for (int i = 0; i < kItems; i += 4)
		{
			current[static_cast<size_t>(i)] = Value(static_cast<uint32_t>(i + kItems)) >> 1;
			queue.push({current[static_cast<size_t>(i)], i});
		}
		uint64_t sum = 0;
		while (!queue.empty())
		{
			const Entry top = queue.top();
			queue.pop();
			if (top.first != current[static_cast<size_t>(top.second)])
				continue; // a stale entry
			current[static_cast<size_t>(top.second)] = UINT32_MAX;
			sum += top.first;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PriorityQueueMix);

// The lap's search: from the finish line's first next waypoint back to it.
struct Lap
{
	waypoint_t *from;
	waypoint_t *to;
};

bool SetUpLap(benchmark::State &state, Lap &lap)
{
	if (!waypoint_track::Generate(static_cast<int32_t>(state.range(0))) || !K_SetupWaypointList())
	{
		state.SkipWithError("the track did not build");
		return false;
	}
	lap.to = K_GetFinishLineWaypoint();
	lap.from = lap.to ? lap.to->nextlinks[0] : nullptr;
	return lap.from != nullptr;
}

void BM_PathfindToWaypoint(benchmark::State &state)
{
	Lap lap{};
	if (!SetUpLap(state, lap))
		return;
	pathresult_t path{};
	for (auto _ : state)
	{
		K_PathfindToWaypoint(lap.from, lap.to, &path, false, false);
		benchmark::DoNotOptimize(path.totaldist);
		K_FreePath(&path);
	}
	K_PathfindToWaypoint(lap.from, lap.to, &path, false, false);
	if (path.totaldist != waypoint_track::PlainAStar(lap.from, lap.to))
		state.SkipWithError("the two searches disagree on the path's length");
	state.counters["length"] = path.totaldist;
	K_FreePath(&path);
	P_ResetLevelState();
}
BENCHMARK(BM_PathfindToWaypoint)->Arg(100)->Arg(1000)->Arg(5000);

void BM_PlainAStar(benchmark::State &state)
{
	Lap lap{};
	if (!SetUpLap(state, lap))
		return;
	uint32_t length = 0;
	for (auto _ : state)
	{
		length = waypoint_track::PlainAStar(lap.from, lap.to);
		benchmark::DoNotOptimize(length);
	}
	state.counters["length"] = length;
	P_ResetLevelState();
}
BENCHMARK(BM_PlainAStar)->Arg(100)->Arg(1000)->Arg(5000);

} // namespace
