// The legacy renderer's plane polygons with T-junction repair on a generated
// map of 10,000 subsectors (a 100 x 100 grid of rooms under a balanced tree)
// against loading that map (its text, tree and links) without the legacy
// renderer, in the same run.
//   within 1x
#include <benchmark/benchmark.h>

#include <string>

#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "hardware/hw_bsp.h"
#include "hardware/hw_glob.h"
#include "world/p_setup.h"
#include "world/taglist.h"

namespace
{

using namespace yrvo::fixtures;

const RoomMap &Grid()
{
	static const RoomMap map = RoomGrid(100, 100);
	return map;
}

const Bytes &GridNodes()
{
	static const Bytes nodes = Grid().nodes.Build();
	return nodes;
}

void LoadGrid()
{
	static const std::string text = Grid().text.Text();
	static const char *const extended[] = {"XGLN", nullptr};
	P_LoadTextmapMap(text.data(), text.size());
	P_LoadExtendedNodes(GridNodes().data(), GridNodes().size(), extended);
	P_LinkMapData();
	Taglist_InitGlobalTables();
}

void FreeGrid()
{
	HWR_FreeExtraSubsectors();
	M_TokenizerClose();
	P_ResetLevelState();
}

void BM_LoadGrid(benchmark::State &state)
{
	for (auto _ : state)
	{
		LoadGrid();
		benchmark::DoNotOptimize(numsubsectors);
		state.PauseTiming();
		FreeGrid();
		state.ResumeTiming();
	}
}
BENCHMARK(BM_LoadGrid)->Unit(benchmark::kMillisecond);

void BM_LegacyPlanePolygons(benchmark::State &state)
{
	LoadGrid();
	cv_glsolvetjoin.value = 1;
	for (auto _ : state)
	{
		HWR_CreatePlanePolygons(static_cast<int32_t>(numnodes) - 1);
		benchmark::DoNotOptimize(HWR_SubsectorPolygon(0));
		state.PauseTiming();
		Z_FreeTags(ZT_HWR_PLANE, ZT_HWR_PLANE);
		state.ResumeTiming();
	}
	state.counters["subsectors"] = static_cast<double>(numsubsectors);
	FreeGrid();
}
BENCHMARK(BM_LegacyPlanePolygons)->Unit(benchmark::kMillisecond);

} // namespace
