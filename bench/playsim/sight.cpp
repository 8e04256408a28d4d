// Sight between objects, beside the straight test of the same segment against
// every line of the map (target: under a quarter of it on a map of about
// 2,000 lines), in one run:
//
// - rows of 64, 128 and 255 rooms joined by open dividers (balanced trees of
//   depth 6, 7 and 8), the two objects in rooms drawn from a fixed sequence;
// - a grid of 32 x 16 closed rooms (2,048 lines, depth 9);
// - each with a REJECT table that parts every pair (hit) and one that parts
//   none (miss).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sight.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

#include "../world/map_lumps.h"

namespace
{

constexpr mobjtype_t kType = MT_FIRSTFREESLOT;
constexpr fixed16_t U = FRACUNIT;

// Map arguments: rooms in a row, or 0 for the 32 x 16 grid.
yrvo::fixtures::RoomMap MapOf(int64_t rooms)
{
	return rooms ? yrvo::fixtures::MakeRoomRow(static_cast<int>(rooms)).map : yrvo::fixtures::RoomGrid(32, 16);
}

struct Pair
{
	mobj_t *a, *b;
};

std::vector<Pair> Load(int64_t rooms, bool rejectAll)
{
	static std::vector<std::unique_ptr<MapLumps>> levels;
	levels.push_back(std::make_unique<MapLumps>(MapOf(rooms)));
	P_ResetLevelState();
	curmapvirt = &levels.back()->vres;
	P_LoadMapFromFile();
	mobjinfo[kType].radius = 8 * U;
	mobjinfo[kType].height = 32 * U;
	mobjinfo[kType].flags = MF_NOGRAVITY;
	std::vector<std::pair<std::size_t, std::size_t>> parted;
	if (rejectAll)
		for (std::size_t i = 0; i < numsectors; i++)
			for (std::size_t j = 0; j < numsectors; j++)
				if (i != j)
					parted.emplace_back(i, j);
	static std::vector<yrvo::fixtures::Bytes> rejects;
	rejects.push_back(yrvo::fixtures::RejectLump(numsectors, parted));
	P_LoadReject(rejects.back().data(), rejects.back().size());
	uint32_t seed = 4321;
	const auto next = [&seed](std::size_t n) {
		seed = seed * 1103515245u + 12345u;
		return static_cast<std::size_t>((seed >> 8) % n);
	};
	std::vector<Pair> pairs;
	for (int i = 0; i < 256; i++)
	{
		const auto centre = [](const subsector_t &sub, fixed16_t *x, fixed16_t *y) {
			int64_t sx = 0, sy = 0;
			for (std::size_t k = 0; k < sub.numlines; k++)
			{
				sx += segs[sub.firstline + k].v1->x;
				sy += segs[sub.firstline + k].v1->y;
			}
			*x = static_cast<fixed16_t>(sx / static_cast<int64_t>(sub.numlines));
			*y = static_cast<fixed16_t>(sy / static_cast<int64_t>(sub.numlines));
		};
		fixed16_t ax, ay, bx, by;
		centre(subsectors[next(numsubsectors)], &ax, &ay);
		centre(subsectors[next(numsubsectors)], &bx, &by);
		mobj_t *a = P_SpawnMobj(ax, ay, 0, kType), *b = P_SpawnMobj(bx, by, 0, kType);
		pairs.push_back({a, b});
	}
	return pairs;
}

// 0 or 1 by the side of (x, y) to the divline.
int Side(fixed16_t x, fixed16_t y, const divline_t &dl)
{
	const int64_t left = static_cast<int64_t>(y - dl.y) * dl.dx, right = static_cast<int64_t>(x - dl.x) * dl.dy;
	return left > right;
}

// Whether the two ends lie on different sides of the line and the line's
// ends on different sides of the segment, for every line of the map.
bool StraightTest(mobj_t *a, mobj_t *b)
{
	const divline_t trace{a->x, a->y, b->x - a->x, b->y - a->y};
	bool clear = true;
	for (std::size_t i = 0; i < numlines; i++)
	{
		const line_t &line = lines[i];
		const divline_t dl{line.v1->x, line.v1->y, line.dx, line.dy};
		const bool s1 = Side(line.v1->x, line.v1->y, trace) != Side(line.v2->x, line.v2->y, trace);
		const bool s2 = Side(a->x, a->y, dl) != Side(b->x, b->y, dl);
		if (s1 && s2 && !line.backsector)
			clear = false;
	}
	return clear;
}

// Asks query of the pairs in turn.
template <bool (*Query)(mobj_t *, mobj_t *)>
void RunQueries(benchmark::State &state, bool rejectAll)
{
	const std::vector<Pair> pairs = Load(state.range(0), rejectAll);
	std::size_t i = 0;
	int64_t seen = 0;
	for (auto _ : state)
	{
		const Pair &p = pairs[i++ % pairs.size()];
		seen += Query(p.a, p.b);
	}
	state.counters["seen"] = static_cast<double>(seen) / static_cast<double>(state.iterations());
	state.counters["lines"] = static_cast<double>(numlines);
}

void BM_CheckSight(benchmark::State &state)
{
	RunQueries<P_CheckSight>(state, state.range(1) != 0);
}

void BM_StraightTestOfEveryLine(benchmark::State &state)
{
	RunQueries<StraightTest>(state, false);
}

} // namespace

BENCHMARK(BM_CheckSight)->ArgsProduct({{64, 128, 255, 0}, {0, 1}})->ArgNames({"rooms", "rejectall"});
BENCHMARK(BM_StraightTestOfEveryLine)->Arg(64)->Arg(128)->Arg(255)->Arg(0)->ArgName("rooms");
