// One tic of 1,000 polyobjects of 8 lines each (half turning for ever, half
// sliding as doors), with no objects near, beside the bare vertex updates of
// the same motions without any relinking (the reference: the difference is
// the cost of lines, links and the object walks). The "tic_%" counter is the
// share of one 1/35 s tic. And the id lookup over all 1,000 ids beside a
// std::unordered_map of the same ids.
#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/z_zone.h"
#include "fixtures/polyobj_map.h"
#include "info/info.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "render/r_data.h"
#include "world/p_polyobj.h"
#include "world/p_polyobj_movers.h"
#include "world/p_setup.h"
#include "world/taglist.h"

namespace
{

using namespace yrvo::fixtures;

constexpr int POLYOBJECTS = 1000;
constexpr int COLUMNS = 32;
constexpr int SPACING = 96;
constexpr fixed16_t DOORSPEED = FRACUNIT;
constexpr fixed16_t DOORDISTANCE = 16 * FRACUNIT;
constexpr int DOORDELAY = 10;

// An octagon of radius 32 around (x, y), counter-clockwise.
PolyOutline Octagon(int id, int x, int y)
{
	PolyOutline o;
	o.id = id;
	const int p[8][2] = {{32, -13}, {32, 13}, {13, 32}, {-13, 32}, {-32, 13}, {-32, -13}, {-13, -32}, {13, -32}};
	for (const auto &v : p)
		o.points.push_back({x + v[0], y + v[1]});
	return o;
}

std::pair<int, int> Centre(int k)
{
	return {64 + (k % COLUMNS) * SPACING, 64 + (k / COLUMNS) * SPACING};
}

void Marker(mobjtype_t type, int x, int y, int16_t tid)
{
	mobj_t *mo = static_cast<mobj_t *>(Z_Calloc(sizeof(mobj_t), ZT_LEVEL, nullptr));
	mo->thinker.function = P_MobjThinker;
	P_AddThinker(THINK_MOBJ, &mo->thinker);
	mo->type = type;
	mo->x = x * FRACUNIT;
	mo->y = y * FRACUNIT;
	mo->tid = tid;
	mo->flags = MF_NOBLOCKMAP | MF_NOSECTOR;
}

bool IsDoor(int k)
{
	return k % 2 == 1;
}

void StartMovers()
{
	for (int k = 0; k < POLYOBJECTS; k++)
	{
		if (IsDoor(k))
			EV_DoPolyDoor(k, POLY_DOOR_SLIDE, DOORSPEED, 0, DOORDISTANCE, DOORDELAY);
		else
			EV_DoPolyObjRotate(k, 1, 8, 0, 0x4);
	}
}

// The level, built once: its map, nodes, blockmap and polyobjects.
void MakeLevel()
{
	static bool made = false;
	if (made)
		return;
	made = true;
	PolyMap map;
	map.size = 64 + COLUMNS * SPACING;
	for (int k = 0; k < POLYOBJECTS; k++)
		map.outlines.push_back(Octagon(k, Centre(k).first, Centre(k).second));
	static RoomMap room = map.Build();
	static std::string text = room.text.Text();
	static Bytes nodedata = room.nodes.Build();
	static const char *const xnod[] = {"XNOD", nullptr};
	P_LoadTextmapMap(text.data(), text.size());
	P_LoadExtendedNodes(nodedata.data(), nodedata.size(), xnod);
	P_LoadBlockMap(nullptr, 0);
	P_LinkMapData();
	Taglist_InitGlobalTables();

	P_InitThinkers();
	const mobjtype_t anchor = MT_FIRSTFREESLOT, spot = MT_FIRSTFREESLOT + 1;
	mobjinfo[anchor].doomednum = POLYOBJ_ANCHOR_DOOMEDNUM;
	mobjinfo[spot].doomednum = POLYOBJ_SPAWN_DOOMEDNUM;
	for (int k = 0; k < POLYOBJECTS; k++)
	{
		Marker(spot, Centre(k).first, Centre(k).second, static_cast<int16_t>(k));
		Marker(anchor, Centre(k).first, Centre(k).second, static_cast<int16_t>(k));
	}
	Polyobj_InitLevel();
	StartMovers();
}

void BM_PolyobjectTic(benchmark::State &state)
{
	MakeLevel();
	for (auto _ : state)
	{
		P_RunThinkerList(THINK_POLYOBJ);
		for (int k = 1; k < POLYOBJECTS; k += 2)
			if (!PolyObjects[k].thinker)
				EV_DoPolyDoor(k, POLY_DOOR_SLIDE, DOORSPEED, 0, DOORDISTANCE, DOORDELAY);
	}
	state.counters["tic_%"] = benchmark::Counter(static_cast<double>(state.iterations()) / 3500.0,
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PolyobjectTic)->Unit(benchmark::kMicrosecond);

// The same motions on plain copies of the vertices: turning rebuilds the
// shape from rest, sliding adds the step; doors run their distance back and forth.
void BM_BareVertexUpdates(benchmark::State &state)
{
	MakeLevel();
	struct Shape
	{
		std::vector<vertex_t> rest, now;
		fixed16_t ox, oy;
		binangle_t angle = 0;
		fixed16_t travelled = 0;
		int direction = 1;
	};
	std::vector<Shape> shapes(POLYOBJECTS);
	for (int k = 0; k < POLYOBJECTS; k++)
	{
		const polyobj_t &po = PolyObjects[k];
		shapes[k].rest.assign(po.restverts, po.restverts + po.numvertices);
		for (std::size_t i = 0; i < po.numvertices; i++)
			shapes[k].now.push_back(*po.vertices[i]);
		shapes[k].ox = po.origin.x;
		shapes[k].oy = po.origin.y;
	}
	for (auto _ : state)
	{
		for (int k = 0; k < POLYOBJECTS; k++)
		{
			Shape &s = shapes[k];
			if (IsDoor(k))
			{
				const fixed16_t step = s.direction * DOORSPEED;
				for (vertex_t &v : s.now)
					v.x += step;
				s.travelled += DOORSPEED;
				if (s.travelled >= DOORDISTANCE)
				{
					s.travelled = 0;
					s.direction = -s.direction;
				}
			}
			else
			{
				s.angle += ANG1;
				const uint32_t fine = s.angle >> ANGLETOFINESHIFT;
				const fixed16_t c = finecosine[fine], sn = finesine[fine];
				for (std::size_t i = 0; i < s.now.size(); i++)
				{
					s.now[i].x = FixedMul(s.rest[i].x, c) - FixedMul(s.rest[i].y, sn) + s.ox;
					s.now[i].y = FixedMul(s.rest[i].x, sn) + FixedMul(s.rest[i].y, c) + s.oy;
				}
			}
		}
		benchmark::DoNotOptimize(shapes.data());
		benchmark::ClobberMemory();
	}
	state.counters["tic_%"] = benchmark::Counter(static_cast<double>(state.iterations()) / 3500.0,
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareVertexUpdates)->Unit(benchmark::kMicrosecond);

void BM_GetForNum(benchmark::State &state)
{
	MakeLevel();
	for (auto _ : state)
		for (int id = 0; id < POLYOBJECTS; id++)
			benchmark::DoNotOptimize(Polyobj_GetForNum(id));
	state.SetItemsProcessed(state.iterations() * POLYOBJECTS);
}
BENCHMARK(BM_GetForNum);

void BM_UnorderedMapReference(benchmark::State &state)
{
	MakeLevel();
	std::unordered_map<int, polyobj_t *> byid;
	for (int k = 0; k < POLYOBJECTS; k++)
		byid[PolyObjects[k].id] = &PolyObjects[k];
	for (auto _ : state)
		for (int id = 0; id < POLYOBJECTS; id++)
			benchmark::DoNotOptimize(byid.find(id)->second);
	state.SetItemsProcessed(state.iterations() * POLYOBJECTS);
}
BENCHMARK(BM_UnorderedMapReference);

} // namespace
