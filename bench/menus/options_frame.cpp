// The options pages' cost: M_DrawGenericOptions of the longest page (the
// server page, the cursor on its server name) against issuing the same V_
// calls directly, the tooltip strip and the title button drawn by the same
// shared drawers on both sides (so the 2D batch's own cost cancels out); and
// the screen-mode list built from 200 modes of 30 distinct names against
// std::sort and std::unique over the same names.
//   the page: within 1.3x of the direct calls; the mode list: within 2x of sort and unique
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_font.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/g_game.h"
#include "hwr2/twodee.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "core/z_zone.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"
#include "state/g_state.h"

namespace
{

constexpr int32_t kFontMenu = 1;

// The server page settled long ago, the cursor on "Server Name".
void UseServerPage()
{
	rendermode = render_soft;
	vid.width = 1280;
	vid.height = 800;
	V_Recalc();
	v_hooks.font = BenchFont;
	G_SetGamestate(GS_MENU);
	menuactive = true;
	currentMenu = &OPTIONS_ServerDef;
	itemOn = 1;
	menutransition = {};
	g_time.time = 1000;
	optionsmenu = {};
	optionsmenu.section_row = 0;
	optionsmenu.section_tic = 0;
	optionsmenu.button_tic = 0;
}

void Text(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	V_DrawStringScaled(x * FRACUNIT, y * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, flags, nullptr, kFontMenu, text);
}

int32_t Width(uint32_t flags, const char *text)
{
	return V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, flags, kFontMenu, text) / FRACUNIT;
}

void OrangeLine(int32_t x, int32_t y, int32_t w, int32_t h)
{
	const uint8_t *map = V_GetStringColormap(V_ORANGEMAP);
	V_DrawFill(x, y, w, h, map ? map[0] : 0);
	V_DrawFill(x + 1, y + 1, w, h, 31);
}

void TextBox(int32_t x, int32_t o, bool selected, const consvar_t &cv)
{
	V_DrawFill(x + 5, o + 5, 230, 15, 159);
	if (selected)
		Text(x + 7 + skullAnimCounter / 5, o + 9, V_AQUAMAP, "\x1D");
	M_DrawCaretString(x + (selected ? 16 : 14), o + 9, cv.string ? cv.string : "", 0);
}

void Value(int32_t x, int32_t o, const consvar_t &cv)
{
	const char *value = cv.string ? cv.string : "";
	const bool atDefault = CV_IsSetToDefault(&cv);
	const uint32_t flags = atDefault ? V_AQUAMAP : V_ORANGEMAP;
	Text(320 - x - Width(flags, value), o, flags, value);
	if (!atDefault)
		Text(325 - x, o - 2, V_ORANGEMAP, ".");
}

// The same calls, with the positions worked out as the drawer does: the open
// "Advertising..." section with its three rows, the other headers closed, the
// gap and the "Advanced..." row, and the cursor.
void DrawServerPageDirect()
{
	const menuitem_t *rows = OPTIONS_ServerDef.items;
	const int32_t x = OPTIONS_ServerDef.x;
	int32_t o = OPTIONS_ServerDef.y;
	M_DrawMenuTooltip();
	M_DrawOptionsMovingButton();
	OrangeLine(x - 20, o + 4, 360 - 2 * x, 2);
	Text(x - 16, o, V_ORANGEMAP, rows[0].text);
	const int32_t header = o;
	o += 10;
	V_DrawFill(x - 1, o + 5, 331 - 2 * x, 2, 31);
	const int32_t cursor = o;
	Text(x + 1, o, V_AQUAMAP, rows[1].text);
	TextBox(x, o, true, *rows[1].action.cvar);
	o += 22;
	Text(x, o, V_GRAYMAP, rows[2].text);
	TextBox(x, o, false, *rows[2].action.cvar);
	o += 22;
	Text(x, o, 0, rows[3].text);
	Value(x, o, *rows[3].action.cvar);
	o += 9;
	OrangeLine(x - 20, header + 4, 1, std::max(0, o - header - 2));
	OrangeLine(338 - x, header + 4, 1, std::max(0, o - header - 2));
	OrangeLine(x - 20, o + 2, 360 - 2 * x, 2);
	for (int32_t i : {4, 10, 14, 18})
	{
		Text(x, o, V_ORANGEMAP, rows[i].text);
		o += 10;
	}
	o += 4;
	Text(x + 8, o, 0, rows[23].text);
	Text(x, o - 1, 0, "\x1D");
	V_DrawStretchyFixedPatch((x - 24 - ((I_GetTime() / 8) & 1)) * FRACUNIT, cursor * FRACUNIT, FRACUNIT, FRACUNIT, 0,
		W_CachePatchName("M_CURSOR", ZT_CACHE), nullptr);
}

// Vertices recorded by the last frame: both sides show the same picture.
double Vertices()
{
	size_t count = 0;
	for (const yrvo::hwr2::Draw2dList &list : yrvo::g_2d.lists)
		count += list.vertices.size();
	return static_cast<double>(count);
}

void BM_ServerPage(benchmark::State &state)
{
	UseServerPage();
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		M_DrawGenericOptions();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
	state.counters["vertices"] = Vertices();
}
BENCHMARK(BM_ServerPage);

void BM_ServerPageCallsDirect(benchmark::State &state)
{
	UseServerPage();
	for (auto _ : state)
	{
		yrvo::g_2d.clear();
		DrawServerPageDirect();
		benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
	}
	state.counters["vertices"] = Vertices();
}
BENCHMARK(BM_ServerPageCallsDirect);

// ---------------------------------------------------------------- the mode list

constexpr int32_t kModes = 200, kDistinct = 30;

// The video layer's names: every size more than once, as displays list them.
const std::vector<std::string> &ModeNames()
{
	static const std::vector<std::string> names = [] {
		std::vector<std::string> list;
		for (int32_t i = 0; i < kModes; i++)
		{
			const int32_t size = (i * 7) % kDistinct;
			char name[32];
			std::snprintf(name, sizeof name, "%dx%d", 640 + 64 * size, 360 + 36 * size);
			list.push_back(name);
		}
		return list;
	}();
	return names;
}

const char *ModeName(int32_t i)
{
	return ModeNames()[i].c_str();
}

void BM_ModeList(benchmark::State &state)
{
	ModeNames();
	for (auto _ : state)
	{
		M_BuildVideoModeList(kModes, ModeName, 17);
		benchmark::DoNotOptimize(optionsmenu.vidm_nummodes);
	}
}
BENCHMARK(BM_ModeList);

void BM_ModeNamesSortedAndUnique(benchmark::State &state)
{
	ModeNames();
	std::vector<const char *> names(kModes);
	for (auto _ : state)
	{
		for (int32_t i = 0; i < kModes; i++)
			names[i] = ModeName(i);
		std::sort(names.begin(), names.end(), [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
		const auto end = std::unique(names.begin(), names.end(),
			[](const char *a, const char *b) { return !std::strcmp(a, b); });
		benchmark::DoNotOptimize(end);
	}
}
BENCHMARK(BM_ModeNamesSortedAndUnique);

} // namespace
