// The menu layer's cost: M_Drawer for a screen over a level under an open
// message box, and the pause wheel's drawer with an offline race's seven
// entries, each against issuing the same V_ calls directly (so the 2D batch's
// own cost cancels out); and one M_Ticker with four players' menu commands
// sampled, against the 4 x 13 G_PlayerInputDown reads alone.
//   M_Drawer and M_DrawPause: within 1.3x of the direct calls; the tic: within 2x of the reads
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_font.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "hwr2/twodee.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "resources/r_patch.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"
#include "state/g_state.h"

namespace
{

constexpr int32_t kFontHud = 0, kFontThin = 2;

menudef_t screen{};

// A level with the menu open on an empty screen and a yes/no box fully shown.
void UseMenuOverLevel()
{
	rendermode = render_soft;
	vid.width = 1280;
	vid.height = 800;
	V_Recalc();
	v_hooks.font = BenchFont;
	G_SetGamestate(GS_LEVEL);
	menuactive = true;
	currentMenu = &screen;
	CV_StealthSetValue(&cv_currprofile, -1);
	M_StartMessage(
		"Overwrite", "A replay of that name exists.\nReplace it with this one?", [](int32_t) {}, MM_YESNO);
	menumessage.fade = 9;
}

void Text(int32_t x, int32_t y, uint32_t flags, int32_t font, const char *text)
{
	V_DrawStringScaled(x * FRACUNIT, y * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, flags, nullptr, font, text);
}

int32_t Width(int32_t font, const char *text)
{
	return V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, 0, font, text) / FRACUNIT;
}

// The keyboard key as the box draws it, unpressed.
void Key(const char *label, int32_t *x, int32_t y)
{
	const int32_t w = Width(kFontHud, label) + 2;
	*x -= w;
	V_DrawFill(*x - 1, y + 10, w, 2, 24);
	V_DrawFill(*x - 1, y, w, 10, 16);
	Text(*x, y + 1, 0, kFontHud, label);
}

// The same calls, with the positions worked out as the drawer does.
void DrawDirect()
{
	V_DrawFadeScreen(122, 3);
	const int32_t y = (200 - menumessage.height) / 2 + 1, x0 = (320 - 255) / 2;
	V_DrawFadeScreen(31, 9);
	V_DrawFill(0, y, 320, menumessage.height, 159);
	Text(x0, y - 10, V_AQUAMAP, kFontThin, "Overwrite");
	const int32_t answery = y + menumessage.height + 1;
	int32_t x = x0 + 255 - Width(kFontThin, "No");
	Text(x, answery, 0, kFontThin, "No");
	x -= 2;
	Key("ESC", &x, answery);
	x -= 12 + Width(kFontThin, "Yes");
	Text(x, answery, 0, kFontThin, "Yes");
	x -= 2;
	Key("ENTER", &x, answery);
	const char *lines[] = {"A replay of that name exists.", "Replace it with this one?"};
	for (int32_t i = 0; i < 2; i++)
		Text(160 - Width(kFontHud, lines[i]) / 2, y + 4 + 8 * i, 0, kFontHud, lines[i]);
}

void BM_MenuDrawerUnderABox(benchmark::State &state)
{
	UseMenuOverLevel();
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		M_Drawer();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
}
BENCHMARK(BM_MenuDrawerUnderABox);

void BM_SameCallsDirect(benchmark::State &state)
{
	UseMenuOverLevel();
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		DrawDirect();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
}
BENCHMARK(BM_SameCallsDirect);

// ---------------------------------------------------------------- the pause wheel

constexpr int32_t kOfflineRaceRows[] = {PAUSE_GAMETYPE, PAUSE_CHANGEMAP, PAUSE_RESTARTMAP, PAUSE_RESUME,
	PAUSE_PLAYERSETUP, PAUSE_OPTIONS, PAUSE_EXITGAME};

// The wheel settled (opened long ago, no turn running) on RESUME GAME.
void UsePauseWheel()
{
	UseMenuOverLevel();
	menumessage.active = false;
	M_ResetPauseMenu();
	for (int32_t row : kOfflineRaceRows)
		PAUSE_Main[row].status = MIK_CALL | MID_TEXT;
	currentMenu = &PAUSE_MainDef;
	itemOn = PAUSE_RESUME;
	g_time.time = 1000;
}

// The strip, the entries above and below the selected one 14 pixels apart, the selected one and the heading.
void DrawPauseDirect()
{
	V_DrawFill(176, 0, 144, 200, 159);
	constexpr int32_t kAbove[] = {PAUSE_RESTARTMAP, PAUSE_CHANGEMAP, PAUSE_GAMETYPE};
	constexpr int32_t kBelow[] = {PAUSE_PLAYERSETUP, PAUSE_OPTIONS, PAUSE_EXITGAME};
	for (int32_t i = 0; i < 3; i++)
	{
		Text(200, 100 - 14 * (i + 1), V_GRAYMAP, kFontThin, PAUSE_Main[kAbove[i]].text);
		Text(200, 100 + 14 * (i + 1), V_GRAYMAP, kFontThin, PAUSE_Main[kBelow[i]].text);
	}
	Text(192, 100, V_YELLOWMAP, kFontThin, PAUSE_Main[PAUSE_RESUME].text);
	Text(88 - Width(kFontHud, "Paused") / 2, 24, V_FORCEUPPERCASE, kFontHud, "Paused");
}

void BM_PauseWheel(benchmark::State &state)
{
	UsePauseWheel();
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		M_DrawPause();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
}
BENCHMARK(BM_PauseWheel);

void BM_PauseWheelCallsDirect(benchmark::State &state)
{
	UsePauseWheel();
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		DrawPauseDirect();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
}
BENCHMARK(BM_PauseWheelCallsDirect);

// ---------------------------------------------------------------- the tic

void Nothing(int32_t) {}

menuitem_t rows[3] = {
	{MIK_CALL | MID_TEXT, "One", nullptr, nullptr, Nothing, 0, 0},
	{MIK_CALL | MID_TEXT, "Two", nullptr, nullptr, Nothing, 0, 0},
	{MIK_CALL | MID_TEXT, "Three", nullptr, nullptr, Nothing, 0, 0},
};
menudef_t list{3, nullptr, 0, rows, 40, 40, 0, 0, 0, nullptr, 0, 0};

void UseMenuWithControls()
{
	G_DefineDefaultControls();
	for (int32_t p = 0; p < MAXSPLITSCREENPLAYERS; p++)
		G_ApplyControlScheme(p, gamecontroldefault);
	G_SetGamestate(GS_LEVEL);
	menuactive = true;
	currentMenu = &list;
	menumessage.active = false;
}

void BM_MenuTicWithFourPlayers(benchmark::State &state)
{
	UseMenuWithControls();
	for (auto _ : state)
	{
		for (int32_t p = 0; p < MENUCMD_PLAYERS; p++)
			M_UpdateMenuCMD(p, false);
		menucmd[0].delay = 0;
		M_Ticker();
		benchmark::DoNotOptimize(menucmd);
	}
}
BENCHMARK(BM_MenuTicWithFourPlayers);

void BM_ControlReadsAlone(benchmark::State &state)
{
	UseMenuWithControls();
	static constexpr int32_t kControls[] = {gc_up, gc_down, gc_left, gc_right, gc_a, gc_b, gc_c, gc_x, gc_y, gc_z, gc_l,
		gc_r, gc_start};
	for (auto _ : state)
	{
		int32_t down = 0;
		for (int32_t p = 0; p < MENUCMD_PLAYERS; p++)
			for (int32_t control : kControls)
				down += G_PlayerInputDown(p, control, 1);
		benchmark::DoNotOptimize(down);
	}
}
BENCHMARK(BM_ControlReadsAlone);

} // namespace
