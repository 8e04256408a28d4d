// The extras' costly screens: a challenges frame over a 100-column grid whose
// every tile is unlocked but not yet revealed (each sweeps its colour band),
// against drawing the same tiles as plain patches without the band; and
// building the statistics' character page over the most characters there may be
// (255: the skin table holds no more, so not the 1,000 once asked for), against a
// std::sort of the same (rounds, number) pairs plus one summing pass.
//   the frame: within 3x of the plain patches; the page: within 2x of the sort
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/z_zone.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "hwr2/twodee.h"
#include "menus/k_menu_extras.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "resources/r_patch.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"
#include "state/g_state.h"

namespace
{
constexpr uint16_t kColumns = 100;
constexpr int32_t kSkins = MAXSKINS;

// Every picture the frame asks for is this one.
patch_t tile = {19, 19, 0, 0, nullptr, nullptr, nullptr, {}, nullptr};

// 500 small tiles, every one unlocked and waiting to be revealed.
void UseUnseenGrid()
{
	rendermode = render_soft;
	vid.width = 1280;
	vid.height = 800;
	V_Recalc();
	missingpat = &tile;
	G_SetGamestate(GS_MENU);
	M_NewGameDataStruct();
	gamedata->gonerlevel = GDGONER_DONE;
	const int32_t cells = kColumns * CHALLENGEGRIDHEIGHT;
	for (int32_t i = 0; i < cells; i++)
	{
		unlockables[i].conditionset = 1;
		unlockables[i].type = SECRET_ENCORE;
		gamedata->unlocked[i] = true;
		gamedata->unlockpending[i] = true;
	}
	gamedata->gridwidth = kColumns;
	gamedata->challengegrid = static_cast<uint16_t *>(Z_Malloc(cells * sizeof(uint16_t), ZT_STATIC, nullptr));
	for (int32_t i = 0; i < cells; i++)
		gamedata->challengegrid[i] = static_cast<uint16_t>(i);
	challengesmenu.extradata.assign(cells, {});
	challengesmenu.flip.assign(cells, 0);
	challengesmenu.currentunlock = MAXUNLOCKABLES;
	currentMenu = &MISC_ChallengesDef;
}

// The tiles the frame shows, each as its border and its category icon.
void DrawPlainTiles()
{
	const int32_t mx = MISC_ChallengesDef.x, my = MISC_ChallengesDef.y;
	for (int32_t c = 0; c < kColumns; c++)
	{
		int32_t x = mx - 21 + 22 * c;
		x = ((x + 44) % (22 * kColumns) + 22 * kColumns) % (22 * kColumns) - 44;
		if (x < -44 || x > 320)
			continue;
		for (int32_t r = 0; r < CHALLENGEGRIDHEIGHT; r++)
		{
			V_DrawStretchyFixedPatch(x * FRACUNIT, (my + 22 * r) * FRACUNIT, FRACUNIT, FRACUNIT, 0, &tile, nullptr);
			V_DrawStretchyFixedPatch((x + 2) * FRACUNIT, (my + 22 * r + 2) * FRACUNIT, FRACUNIT, FRACUNIT, 0, &tile,
				nullptr);
		}
	}
}

void BM_ChallengesFrameUnseen(benchmark::State &state)
{
	UseUnseenGrid();
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		M_DrawChallenges();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
}
BENCHMARK(BM_ChallengesFrameUnseen);

void BM_PlainTilePatches(benchmark::State &state)
{
	UseUnseenGrid();
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		DrawPlainTiles();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
}
BENCHMARK(BM_PlainTilePatches);

// ---------------------------------------------------------------- the statistics' characters

void UseManyCharacters()
{
	numskins = kSkins;
	for (int32_t i = 0; i < kSkins; i++)
	{
		skins[i].kartspeed = static_cast<uint8_t>(1 + i % 9);
		skins[i].kartweight = static_cast<uint8_t>(1 + i / 9 % 9);
		skins[i].records.wins = static_cast<uint32_t>(i * 7 % 13);
		skins[i].records.rounds = static_cast<uint32_t>(i * 31 % 97);
	}
	statisticsmenu.page = statisticspage_chars;
}

void BM_StatisticsCharacterPage(benchmark::State &state)
{
	UseManyCharacters();
	for (auto _ : state)
	{
		M_StatisticsPageInit();
		benchmark::DoNotOptimize(statisticsmenu.maplist);
	}
}
BENCHMARK(BM_StatisticsCharacterPage);

void BM_SortOfTheSamePairs(benchmark::State &state)
{
	UseManyCharacters();
	std::vector<std::pair<uint32_t, int32_t>> pairs(kSkins);
	for (auto _ : state)
	{
		for (int32_t i = 0; i < kSkins; i++)
			pairs[i] = {skins[i].records.rounds, i};
		std::sort(pairs.begin(), pairs.end(),
			[](const auto &a, const auto &b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
		uint64_t sum = 0;
		for (int32_t i = 0; i < kSkins; i++)
			sum += skins[i].records.wins;
		benchmark::DoNotOptimize(sum);
		benchmark::DoNotOptimize(pairs.data());
	}
}
BENCHMARK(BM_SortOfTheSamePairs);
} // namespace
