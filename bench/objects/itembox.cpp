// Item boxes, beside their reference in one run:
//
// - The look of 100 item boxes with 16 karts in the level (each box finds the
//   nearest player who may take it), beside the bare loop of the same 1,600
//   3D distances (target: within 2x).
#include <benchmark/benchmark.h>

#include <climits>
#include <vector>

#include "game/p_setup_level.h"
#include "info/info.h"
#include "kart_rooms.h"
#include "objects/k_objects_think.h"
#include "playsim/p_mobj.h"
#include "world/r_geometry.h"

namespace
{

constexpr int32_t kBoxes = 100, kKarts = 16;

std::vector<mobj_t *> SpawnBoxes()
{
	std::vector<mobj_t *> boxes;
	for (int32_t i = 0; i < kBoxes; i++)
	{
		const fixed16_t x = ((i % 16) * 128 + 16 + (i * 37) % 96) * FRACUNIT;
		const fixed16_t y = (16 + (i * 53) % 96) * FRACUNIT;
		boxes.push_back(P_SpawnMobj(x, y, 0, MT_RANDOMITEM));
	}
	return boxes;
}

void BM_BoxLooks(benchmark::State &state)
{
	if (!LoadKartRow(kKarts))
		return state.SkipWithError("the room row did not load");
	const std::vector<mobj_t *> boxes = SpawnBoxes();
	for (auto _ : state)
		for (mobj_t *box : boxes)
			Obj_RandomItemVisuals(box);
	state.SetItemsProcessed(state.iterations() * kBoxes);
	P_ResetLevelState();
}
BENCHMARK(BM_BoxLooks)->Name("ItemBoxes/100_box_looks_16_karts")->Unit(benchmark::kMicrosecond);

void BM_BareDistances(benchmark::State &state)
{
	if (!LoadKartRow(kKarts))
		return state.SkipWithError("the room row did not load");
	const std::vector<mobj_t *> boxes = SpawnBoxes();
	for (auto _ : state)
		for (mobj_t *box : boxes)
		{
			fixed16_t best = INT32_MAX;
			for (int32_t i = 0; i < kKarts; i++)
			{
				const mobj_t *kart = players[i].mo;
				const fixed16_t d = FixedHypot(R_PointToDist2(box->x, box->y, kart->x, kart->y), kart->z - box->z);
				best = d < best ? d : best;
			}
			benchmark::DoNotOptimize(best);
		}
	state.SetItemsProcessed(state.iterations() * kBoxes);
	P_ResetLevelState();
}
BENCHMARK(BM_BareDistances)->Name("ItemBoxes/100_boxes_bare_distances")->Unit(benchmark::kMicrosecond);

} // namespace
