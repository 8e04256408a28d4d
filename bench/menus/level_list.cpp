// The level lists' cost: rebuilding the cup grid (with the lost-and-found walk
// over every map) and counting a cup's list over 2,000 generated map headers
// in 100 cups, against one filtering pass over the same header fields into a
// vector.
//   M_LevelListFromGametype(-1) and a cup's count: within 2x of the filtering pass
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "game/g_game.h"
#include "info/info_cups.h"
#include "menus/k_menu_screens.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

namespace
{
constexpr int32_t kMaps = 2000, kCups = 100, kMapsPerCup = kMaps / kCups;

std::vector<cupheader_t> cups(kCups);

// Maps of the race type, each in a cup whose first eight level slots name its first maps.
bool Setup()
{
	static const bool ready = [] {
		for (int32_t map = 0; map < kMaps; map++)
		{
			P_AllocMapHeader(static_cast<int16_t>(map));
			mapheader_t &header = *mapheaderinfo[map];
			header.maplump = map;
			header.typeoflevel = G_TOLFlag(0);
			header.menuflags = LF2_NOVISITNEEDED;
			header.maplockcache = MAXUNLOCKABLES;
		}
		nummapheaders = kMaps;
		for (int32_t c = 0; c < kCups; c++)
		{
			cupheader_t &cup = cups[c];
			cup.id = static_cast<uint16_t>(c);
			std::snprintf(cup.name, sizeof cup.name, "CUP%d", c);
			cup.lockcache = MAXUNLOCKABLES;
			cup.next = c + 1 < kCups ? &cups[c + 1] : nullptr;
			for (int32_t slot = 0; slot < CUPCACHE_MAX; slot++)
				cup.cachedlevels[slot] = slot < 8 ? static_cast<uint16_t>(c * kMapsPerCup + slot) : NEXTMAP_INVALID;
			for (int32_t map = c * kMapsPerCup; map < (c + 1) * kMapsPerCup; map++)
				mapheaderinfo[map]->cup = &cup;
		}
		kartcupheaders = cups.data();
		numkartcupheaders = basenumkartcupheaders = kCups;
		G_SetGamestate(GS_MENU);
		levellist.levelsearch = {G_TOLFlag(0), nullptr, false, false, false, true, true};
		levellist.newgametype = 0;
		levellist.guessgt = LEVELLIST_GUESSNORMAL;
		return M_LevelListFromGametype(-1);
	}();
	return ready;
}

void BM_CupGridAndCupList(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no cup grid");
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(M_LevelListFromGametype(-1));
		levelsearch_t search = levellist.levelsearch;
		search.cup = &cups[kCups / 2];
		benchmark::DoNotOptimize(M_CountLevelsToShowInList(&search));
	}
	state.SetItemsProcessed(state.iterations() * kMaps);
}
BENCHMARK(BM_CupGridAndCupList);

void BM_FilteringPassIntoAVector(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no cup grid");
	const uint32_t tol = G_TOLFlag(0);
	for (auto _ : state)
	{
		std::vector<uint16_t> shown;
		for (int32_t map = 0; map < nummapheaders; map++)
		{
			const mapheader_t *header = mapheaderinfo[map];
			if (header && header->maplump != -1 && (header->typeoflevel & tol) &&
				!(header->menuflags & LF2_HIDEINMENU) && header->cup)
				shown.push_back(static_cast<uint16_t>(map));
		}
		benchmark::DoNotOptimize(shown.data());
	}
	state.SetItemsProcessed(state.iterations() * kMaps);
}
BENCHMARK(BM_FilteringPassIntoAVector);

} // namespace
