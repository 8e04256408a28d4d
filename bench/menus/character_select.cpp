// Character select's cost: entering the screen over a full skin table (the
// grid filled by speed, weight and number) against std::stable_sort of the
// same triples; and a frame with four joined players against issuing the
// same picture and text calls directly.
//   M_CharacterSelectInit: within 2x of the sort; the frame: within 1.5x of the direct calls
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "bench_pictures.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "game/k_profiles.h"
#include "hwr2/twodee.h"
#include "kart/k_color.h"
#include "menus/k_menu_charsel.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "render/r_draw.h"
#include "resources/r_patch.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"
#include "state/g_state.h"

namespace
{

// The whole skin table, speeds and weights spread over the grid.
void FillSkins()
{
	// Set first because the loop below, the items counts and the sort's input all take their
	// length from it.
	numskins = MAXSKINS;
	for (int32_t i = 0; i < numskins; i++)
	{
		// Clears the whole entry first, so a field not set below is zero rather than left over
		// from earlier use.
		skins[i] = {};
		std::snprintf(skins[i].name, sizeof skins[i].name, "skin%d", i);
		// Speeds run from 1 to 9. As 7 and 9 share no factor, any nine skins in a row get nine
		// different speeds: skins 0, 1 and 2 get 1, 8 and 6.
		skins[i].kartspeed = static_cast<uint8_t>(1 + (i * 7) % 9);
		// The integer division makes the weights step unevenly: skins 0 to 3 get 1, 2, 4 and 6.
		// Speed and weight together repeat every 27 skins, so skins 0 and 27 both have speed 1 and
		// weight 1, and only the number orders them.
		skins[i].kartweight = static_cast<uint8_t>(1 + (i * 5 / 3) % 9);
		skins[i].prefcolor = static_cast<uint16_t>(1 + i % 8);
	}
}

bool Setup()
{
	// The initialiser runs on the first call only, and its result is kept, failure included. The
	// benchmarks here therefore share one skin table and one guest profile, whichever of them runs
	// first.
	static const bool ready = [] {
		if (!BenchScreenWithBasePictures())
			return false;
		FillSkins();
		// The profile names "skin0", which FillSkins has just given to entry 0, so the table is
		// filled before this.
		PR_AddProfile(PR_MakeProfile(GUESTPROFILENAME, "Guest", "skin0", 0, "None", 0, gamecontroldefault, true));
		G_SetGamestate(GS_MENU);
		return true;
	}();
	return ready;
}

void BM_CharacterSelectInit(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	for (auto _ : state)
	{
		M_CharacterSelectInit();
		benchmark::DoNotOptimize(setup_chargrid);
	}
	// Counts skins rather than screen entries, so the rate compares directly with the sort's.
	state.SetItemsProcessed(state.iterations() * numskins);
}
BENCHMARK(BM_CharacterSelectInit);

void BM_StableSortOfTheTriples(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	// Built outside the timed loop. Arrays compare element by element, so the default order is
	// speed, then weight, then number.
	std::vector<std::array<int32_t, 3>> triples;
	for (int32_t i = 0; i < numskins; i++)
		triples.push_back({skins[i].kartspeed, skins[i].kartweight, i});
	for (auto _ : state)
	{
		// Each round sorts a fresh copy; sorting in place would hand later rounds an already
		// sorted list. The copy is part of the measured time.
		std::vector<std::array<int32_t, 3>> sorted = triples;
		std::stable_sort(sorted.begin(), sorted.end());
		benchmark::DoNotOptimize(sorted.data());
	}
	state.SetItemsProcessed(state.iterations() * numskins);
}
BENCHMARK(BM_StableSortOfTheTriples);

// ---------------------------------------------------------------- the frame

// Four players in: two on the grid, two ready.
void FourPlayers()
{
	// Comes first because the loop reads its skins from setup_chargrid.
	M_CharacterSelectInit();
	const uint8_t stages[] = {CSSTEP_CHARS, CSSTEP_CHARS, CSSTEP_READY, CSSTEP_READY};
	for (int32_t i = 0; i < MENUCMD_PLAYERS; i++)
	{
		setup_player_t &p = setup_player[i];
		p.mdepth = stages[i];
		// Puts the four players on separate cells: (0,1), (2,2), (4,3) and (6,4).
		p.gridx = static_cast<int8_t>(2 * i);
		p.gridy = static_cast<int8_t>(i + 1);
		p.skin = setup_chargrid[p.gridx][p.gridy].skinlist[0];
		p.color = static_cast<uint16_t>(1 + i);
		M_NewPlayerColors(&p);
	}
	setup_numplayers = MENUCMD_PLAYERS;
	setup_animcounter = 3;
	optionsmenu.profile = nullptr;
	menutransition = {};
}

void Patch(int32_t x, int32_t y, uint32_t flags, patch_t *patch, const uint8_t *colormap = nullptr)
{
	V_DrawStretchyFixedPatch(x * FRACUNIT, y * FRACUNIT, FRACUNIT, FRACUNIT, flags, patch, colormap);
}

void Text(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	V_DrawStringScaled(x * FRACUNIT, y * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, flags, nullptr, 2, text);
}

// The same calls with the pictures and maps looked up once, outside the timing.
struct DirectFrame
{
	patch_t *missing = W_CachePatchName("MISSING", ZT_CACHE);
	patch_t *button = W_CachePatchName("TLB_C", ZT_CACHE), *info = W_CachePatchName("TLB_R", ZT_CACHE);
	patch_t *shadow = W_CachePatchName("ICONBACK", ZT_CACHE), *backdrop = W_CachePatchName("STATGRPH", ZT_CACHE);
	patch_t *dot = W_CachePatchName("ALTSDOT", ZT_CACHE), *panel = W_CachePatchName("PREVBACK", ZT_CACHE);
	patch_t *tag = W_CachePatchName("FILEBACK", ZT_CACHE), *hover = W_CachePatchName("CHHOV2", ZT_CACHE);
	patch_t *ready = W_CachePatchName("CHCNFRM0", ZT_CACHE);
	patch_t *letters[4] = {W_CachePatchName("CHARSELA", ZT_CACHE), W_CachePatchName("CHARSELB", ZT_CACHE),
		W_CachePatchName("CHARSELC", ZT_CACHE), W_CachePatchName("CHARSELD", ZT_CACHE)};
	patch_t *badges[4] = {W_CachePatchName("CSELHA", ZT_CACHE), W_CachePatchName("CSELHB", ZT_CACHE),
		W_CachePatchName("CSELHC", ZT_CACHE), W_CachePatchName("CSELHD", ZT_CACHE)};
	// One map serves every cell and cursor, so no colormap lookup falls inside the timed loop.
	const uint8_t *grey = R_GetTranslationColormap(TC_RAINBOW, 3, GTC_CACHE);

	void Draw() const
	{
		Patch(98, 3, 0, info);
		Text(114, 6, 0, "Info");
		Patch(172, 5, 0, button);
		Text(188, 6, 0, "Default");
		// Shadows go down in a pass of their own, one pixel right of and below the pictures drawn
		// later at 82, 22.
		for (int32_t i = 0; i < CSCOLS; i++)
			for (int32_t j = 0; j < CSROWS; j++)
				if (setup_chargrid[i][j].numskins)
					Patch(83 + M_CharSelectCellX(i), 23 + M_CharSelectCellY(j), 0, shadow);
		Patch(3, 2, 0, backdrop);
		for (int32_t i = 0; i < CSCOLS; i++)
			for (int32_t j = 0; j < CSROWS; j++)
			{
				if (!setup_chargrid[i][j].numskins)
					continue;
				Patch(82 + M_CharSelectCellX(i), 22 + M_CharSelectCellY(j), 0, missing, grey);
				if (setup_chargrid[i][j].numskins > 1)
					Patch(82 + M_CharSelectCellX(i), 33 + M_CharSelectCellY(j), 0, dot);
			}
		for (int32_t n = 0; n < MENUCMD_PLAYERS; n++)
		{
			// Gives the panels the corners (11,11), (244,11), (11,110) and (244,110) for n from 0
			// to 3.
			const int32_t x = n % 2 ? 244 : 11, y = n < 2 ? 11 : 110;
			Patch(x, y, V_TRANSLUCENT, panel);
			Patch(x, y, 0, tag);
			Patch(x, y, 0, letters[n]);
			Text(x + 16, y + 2, 0, "PLAYER");
		}
		// A second pass, so the cursors are issued after all four panels.
		for (int32_t n = 0; n < MENUCMD_PLAYERS; n++)
		{
			const setup_player_t &p = setup_player[n];
			const int32_t x = 69 + M_CharSelectCellX(p.gridx), y = 10 + M_CharSelectCellY(p.gridy);
			if (p.mdepth == CSSTEP_READY)
				Patch(x, y, 0, ready, grey);
			else
			{
				Patch(x, y, 0, hover, grey);
				Patch(x, y, 0, badges[n]);
			}
		}
	}
};

void BM_CharacterSelectFrame(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	FourPlayers();
	for (auto _ : state)
	{
		// Empties the batch each round, so that draws do not pile up across iterations.
		yrvo::g_2d.clear();
		M_DrawCharacterSelect();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
}
BENCHMARK(BM_CharacterSelectFrame);

void BM_SameCallsDirect(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	FourPlayers();
	// Built after Setup has succeeded, since its members look up their pictures on construction,
	// and before the loop, to keep those lookups untimed.
	const DirectFrame frame;
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		frame.Draw();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
}
BENCHMARK(BM_SameCallsDirect);

} // namespace
