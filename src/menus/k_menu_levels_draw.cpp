// Drawers of the difficulty screen, the cup grid and the level list.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "info/info.h"
#include "info/info_cups.h"
#include "kart/k_color.h"
#include "math/m_easing.h"
#include "menus/k_menu.h"
#include "menus/k_menu_drawtools.h"
#include "menus/k_menu_screens.h"
#include "race/k_podium.h"
#include "race/k_rank.h"
#include "render/r_draw.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

using namespace menudraw;

namespace
{
constexpr int32_t kFontThin = 2, kFontMenu = 1;
constexpr int32_t kCupBox = 36, kGridX = 160 - (CUPMENU_COLUMNS * kCupBox) / 2, kGridY = 40;
constexpr int32_t kBlockHeight = 36, kListX = 40, kListY = 40;
constexpr int32_t kSlideTics = 4;

// A framed box: the frame's colour, then the inside.
void DrawBox(int32_t x, int32_t y, int32_t w, int32_t h, int32_t frame, int32_t inside)
{
	V_DrawFill(x, y, w, h, frame);
	V_DrawFill(x + 2, y + 2, w - 4, h - 4, inside);
}

// The slide still to go of a move started at tic start over delta pixels.
int32_t SlideLeft(uint32_t start, int32_t delta)
{
	if (!start)
		return 0;
	const fixed16_t done = M_DueFrac(start, kSlideTics);
	return FixedMul(delta * FRACUNIT, FRACUNIT - done) / FRACUNIT;
}

const char *CupTitle(const cupheader_t *cup)
{
	if (!cup)
		return "";
	return cup->realname[0] ? cup->realname : cup->name;
}

// One cup of the grid: its box, darkened when locked, under the cup's monitor.
void DrawGridCup(const cupheader_t *cup, int32_t x, int32_t y)
{
	const bool locked = cup != &dummy_lostandfound && M_CupLocked(cup);
	DrawBox(x, y, kCupBox - 4, kCupBox - 4, 31, locked ? 26 : 152 + (cup->monitor % 8));
	const int32_t frame = locked ? static_cast<int32_t>(I_GetTime() % 4 + 1) : 0;
	M_DrawCup(cup, x * FRACUNIT, y * FRACUNIT, frame, false, 0);
	if (locked)
		return;
	char initial[2] = {CupTitle(cup)[0], 0};
	CentredText(x + (kCupBox - 4) / 2, y + 10, 0, kFontMenu, initial);
}

// The strip across the top names the cup under the cursor.
void M_DrawCupTitle(const cupheader_t *cup)
{
	Patch(0, 0, 0, "MENUHINT");
	char text[40];
	std::snprintf(text, sizeof text, "%s Cup", cup ? CupTitle(cup) : "No");
	CentredText(160, 12, 0, kFontThin, text);
}

// A picture of the menus' 320 x 200 screen at a fixed-point place; a missing picture draws nothing.
void FixedPicture(fixed16_t x, fixed16_t y, const char *name, const uint8_t *colormap = nullptr)
{
	if (W_LumpExists(name))
		V_DrawStretchyFixedPatch(x, y, FRACUNIT, FRACUNIT, 0, W_CachePatchName(name, ZT_CACHE), colormap);
}

// The monitor's icon character: digits for 0-9, letters from 10 on.
char MonitorCharacter(const cupheader_t *cup)
{
	if (cup == &dummy_lostandfound)
		return '0';
	const int32_t monitor = std::min<int32_t>(cup->monitor, 35);
	return static_cast<char>(monitor < 10 ? '0' + monitor : 'A' + monitor - 10);
}

void DrawRaceRow(const menuitem_t &item, int32_t y, bool selected)
{
	const uint16_t display = item.status & MID_MASK;
	const bool small = display == MID_CAPTION;
	const int32_t x = small ? 60 : 40, h = small ? 14 : 22;
	DrawBox(x, y, 320 - 2 * x, h, selected ? 73 : 31, selected ? 150 : 24);
	Text(x + 6, y + (small ? 3 : 7), selected ? uint32_t{V_YELLOWMAP} : 0u, small ? kFontThin : kFontMenu,
		item.text ? item.text : "");
	if ((item.status & MIK_MASK) == MIK_CVAR && item.action.cvar && item.action.cvar->string)
	{
		const char *value = item.action.cvar->string;
		Text(320 - x - 6 - TextWidth(0, kFontThin, value), y + (small ? 3 : 7), 0, kFontThin, value);
	}
}
} // namespace

namespace
{
constexpr int32_t kSilver = 2, kBeige = 12, kBronze = 38;

const uint8_t *PlacementTint(uint8_t placement)
{
	const int32_t colours[] = {SKINCOLOR_GOLD, kSilver, kBronze};
	return R_GetTranslationColormap(TC_RAINBOW, placement <= 3 ? colours[placement - 1] : kBeige, GTC_CACHE);
}

// The winner's small face in its own colours, or the unknown face for a hidden or unloaded winner.
void DrawWinnerFace(int32_t x, int32_t y, const cupwindata_t &win)
{
	const bool known = win.best_skin < numskins && !win.best_skin_unloaded && faceprefix[win.best_skin][2];
	if (!known)
	{
		Patch(x, y, 0, "HUHMAP");
		return;
	}
	const skin_t &skin = skins[win.best_skin];
	Patch(x, y, 0, faceprefix[win.best_skin][2],
		R_GetTranslationColormap(static_cast<int32_t>(win.best_skin), skin.prefcolor, GTC_CACHE));
}

void DrawEmerald(int32_t x, int32_t y, uint8_t number, bool small)
{
	if (number == 0)
	{
		Text(x, y, 0, kFontThin, "+");
		return;
	}
	char name[16];
	std::snprintf(name, sizeof name, "%s%s", number <= 7 ? "EMEMAP" : "SUPMAP", small ? "B" : "");
	constexpr int32_t kFirstEmeraldColour = 146;
	Patch(x, y, 0, name,
		small ? nullptr : R_GetTranslationColormap(TC_DEFAULT, kFirstEmeraldColour + (number - 1) % 7, GTC_CACHE));
}

// The emerald a cup's win line shows for a difficulty, and whether it was won. Until the special stages are all
// reached through cups, a base cup's emerald is numbered by the order the cups were first won in (its place
// among the sealed swaps, or the first free one), and counts as won when the base cup of that number holds it.
std::pair<uint8_t, bool> CupEmerald(const cupheader_t &cup, int32_t difficulty)
{
	cupheader_t *const *swaps = gamedata->sealedswaps;
	if (swaps[GDMAX_SEALEDSWAPS - 1] || cup.id >= basenumkartcupheaders || M_SecretUnlocked(SECRET_SPECIALATTACK, true))
		return {cup.emeraldnum, cup.windata[difficulty].got_emerald};
	cupheader_t *const *slot = std::find(swaps, swaps + GDMAX_SEALEDSWAPS, &cup);
	if (slot == swaps + GDMAX_SEALEDSWAPS)
		slot = std::find(swaps, swaps + GDMAX_SEALEDSWAPS, nullptr);
	if (slot == swaps + GDMAX_SEALEDSWAPS)
		return {0, false};
	const uint8_t number = static_cast<uint8_t>(slot - swaps + 1);
	const cupheader_t *carrier = K_BaseCupWithEmerald(number);
	return {number, carrier && carrier->windata[difficulty].got_emerald};
}
} // namespace

// The searched cup's courses as thumbnails 82 apart, scrolling left a pixel a tic round and round; a course not yet
// reachable, and every place when there is no cup or it has no course to show, is the unvisited picture.
void M_DrawCupPreview(int32_t y, const levelsearch_t &search)
{
	constexpr int32_t kPitch = 82;
	std::vector<std::pair<uint16_t, bool>> courses; // each with whether it may be shown
	const cupheader_t *cup = search.cup;
	if (cup && (cup == &dummy_lostandfound || !M_CupLocked(cup)))
	{
		levelsearch_t every = search;
		every.checklocked = false;
		uint8_t slot = 0;
		for (uint16_t map = M_GetFirstLevelInList(&slot, &every); map != NEXTMAP_INVALID;
			 map = M_GetNextLevelInList(map, &slot, &every))
			courses.emplace_back(map, M_CanShowLevelInList(static_cast<int16_t>(map), &search));
	}
	const uint32_t anim = cupgrid.previewanim;
	patch_t *unvisited = HU_UnvisitedLevelPatch(anim);
	const fixed16_t left = -static_cast<fixed16_t>(anim % kPitch) * FRACUNIT - rendertimefrac_unpaused;
	std::size_t index = courses.empty() ? 0 : anim / kPitch % courses.size();
	for (fixed16_t x = left; x < 320 * FRACUNIT; x += kPitch * FRACUNIT)
	{
		if (!courses.empty() && courses[index].second)
			K_DrawMapThumbnail(x, (y + 2) * FRACUNIT, 80 * FRACUNIT, 0, courses[index].first, nullptr);
		else if (unvisited)
			K_DrawLikeMapThumbnail(x, (y + 2) * FRACUNIT, 80 * FRACUNIT, 0, unvisited, nullptr);
		if (!courses.empty())
			index = (index + 1) % courses.size();
	}
}

int32_t M_DrawCupWinData(int32_t x, int32_t y, const cupheader_t *cup, int32_t difficulty, bool small, bool spaced)
{
	if (!cup || difficulty < 0 || difficulty > 3)
		return 0;
	const bool emeralds = gamedata && gamedata->everseenspecial && difficulty > 0;
	const int32_t width = !spaced ? 40 : emeralds ? 51 : 38;
	// Centred on x; a spaced line without the emerald column starts 7 further right.
	int32_t at = x - width / 2 + (spaced && !emeralds ? 7 : 0);
	const cupwindata_t &win = cup->windata[difficulty];
	if (win.best_placement)
	{
		if (spaced)
		{
			char name[16];
			std::snprintf(name, sizeof name, "CUPMON%cC", MonitorCharacter(cup));
			Patch(at, y, 0, name, PlacementTint(win.best_placement));
			at += 19;
		}
		const int32_t grade = std::clamp(win.best_grade, 0, 5);
		char name[16];
		std::snprintf(name, sizeof name, "R_CUPRN%c", "EDCBAS"[grade]);
		Patch(at, y, 0, name, R_GetTranslationColormap(TC_DEFAULT, K_GetGradeColor(grade), GTC_CACHE));
		at += 15;
		DrawWinnerFace(at, y, win);
		at += 13;
	}
	else if (spaced)
	{
		for (int32_t dot : {8, 25, 40})
			V_DrawFill(at + dot, y + 6, 2, 2, 16);
		at += 47;
	}
	if (!emeralds)
		return width;
	const auto [number, shown] = CupEmerald(*cup, difficulty);
	if (shown)
		DrawEmerald(at, y, number, small);
	else if (spaced)
		V_DrawFill(at + 4, y + 6, 2, 2, 16);
	return width;
}

// One map of the list: its block and its title.
void M_DrawLevelSelectBlock(int32_t x, int32_t y, uint16_t map, bool selected)
{
	DrawBox(x, y, 240, kBlockHeight - 4, selected ? 73 : 31, selected ? 150 : 24);
	const mapheader_t &header = *mapheaderinfo[map];
	char title[48];
	if (header.actnum)
		std::snprintf(title, sizeof title, "%s %u", header.menuttl[0] ? header.menuttl : header.lvlttl, header.actnum);
	else
		std::snprintf(title, sizeof title, "%s", header.menuttl[0] ? header.menuttl : header.lvlttl);
	Text(x + 8, y + 10, selected ? uint32_t{V_YELLOWMAP} : 0u, kFontMenu, title);
}

// Fine-placed monitors for the results screen and the grid alike.
void M_DrawCup(const cupheader_t *cup, fixed16_t x, fixed16_t y, int32_t lockedframe, bool showtrophy, uint8_t trophy)
{
	if (!cup)
		return;
	const char icon = MonitorCharacter(cup);
	const bool medal = showtrophy && trophy >= 1 && trophy <= 3;
	const uint8_t *tint = nullptr;
	if (medal)
	{
		const int32_t colours[] = {SKINCOLOR_GOLD, kSilver, kBronze};
		tint = R_GetTranslationColormap(TC_RAINBOW, colours[trophy - 1], GTC_CACHE);
	}
	else if (showtrophy && trophy >= 4)
		tint = R_GetTranslationColormap(TC_RAINBOW, kBeige, GTC_CACHE);
	char name[16];
	std::snprintf(name, sizeof name, "CUPMON%c%c", icon, medal ? 'B' : 'A');
	FixedPicture(x, y, name, tint);
	if (cup == &dummy_lostandfound)
		return;
	const int32_t down = icon == '2' ? 5 : icon == '3' ? 6 : icon == 'X' ? 11 : 7;
	const fixed16_t ix = x + 8 * FRACUNIT, iy = y + down * FRACUNIT;
	if (lockedframe >= 1 && lockedframe <= 4)
	{
		std::snprintf(name, sizeof name, "ICONST0%d", static_cast<int>(lockedframe));
		FixedPicture(ix, iy, name);
		return;
	}
	char own[sizeof cup->icon + 1] = {};
	std::memcpy(own, cup->icon, sizeof cup->icon);
	if (own[0])
		FixedPicture(ix, iy, own);
	FixedPicture(ix, iy, "CUPBOX");
}

void M_DrawRaceDifficulty()
{
	M_DrawMenuTooltip();
	int32_t y = 44;
	for (int16_t i = 0; i < currentMenu->itemcount; i++)
	{
		const menuitem_t &item = currentMenu->items[i];
		const uint16_t display = item.status & MID_MASK;
		if ((item.status & MIK_MASK) == MIK_SPACER)
		{
			if (display != MID_PATCH)
				continue;
			// The toggle buttons flash white while their press is pending.
			const bool flashing = g_drace_timer.item == i;
			const bool on = !item.action.cvar || item.action.cvar->value;
			DrawBox(item.argument1, 160, 36, 24, flashing ? 0 : 31, on ? 112 : 24);
			Patch(item.argument1 + 2, 162, on ? 0u : uint32_t{V_TRANSLUCENT}, item.patchname);
			continue;
		}
		DrawRaceRow(item, y, i == itemOn);
		y += display == MID_CAPTION ? 18 : 26;
	}
}

void M_DrawCupSelect()
{
	cupheader_t *under = M_CupUnderCursor();
	M_DrawCupTitle(under);
	const int32_t xslide = SlideLeft(cupgrid.xslide_start, cupgrid.xslide_delta);
	const int32_t yslide = SlideLeft(cupgrid.yslide_start, cupgrid.yslide_delta);
	const std::size_t base = static_cast<std::size_t>(cupgrid.pageno) * CUPMENU_PERPAGE;
	for (int32_t row = 0; row < CUPMENU_ROWS; row++)
		for (int32_t column = 0; column < CUPMENU_COLUMNS; column++)
		{
			const std::size_t slot = base + static_cast<std::size_t>(row * CUPMENU_COLUMNS + column);
			const int32_t x = kGridX + column * kCupBox, y = kGridY + row * (kCupBox + 8);
			if (slot >= cupgrid.builtgrid.size() || !cupgrid.builtgrid[slot])
			{
				DrawBox(x, y, kCupBox - 4, kCupBox - 4, 24, 26);
				continue;
			}
			DrawGridCup(cupgrid.builtgrid[slot], x, y);
			M_DrawCupWinData(x + 20, y + kCupBox - 12, cupgrid.builtgrid[slot], cv_dummygpdifficulty.value, false,
				false);
		}
	// The cursor's frame over the cup it stands on.
	const int32_t cx = kGridX + cupgrid.x * kCupBox - xslide, cy = kGridY + cupgrid.y * (kCupBox + 8) - yslide;
	V_DrawFill(cx - 2, cy - 2, kCupBox, 2, 73);
	V_DrawFill(cx - 2, cy + kCupBox - 6, kCupBox, 2, 73);
	V_DrawFill(cx - 2, cy - 2, 2, kCupBox, 73);
	V_DrawFill(cx + kCupBox - 6, cy - 2, 2, kCupBox, 73);
	char page[24];
	std::snprintf(page, sizeof page, "%llu / %u", static_cast<unsigned long long>(cupgrid.pageno + 1),
		std::max<uint16_t>(1, cupgrid.numpages));
	CentredText(160, 136, 0, kFontThin, page);
	levelsearch_t search = levellist.levelsearch;
	search.cup = under;
	V_DrawFill(0, 152, 320, 40, 31);
	M_DrawCupPreview(152, search);
}

void M_DrawLevelSelect()
{
	const levelsearch_t &search = levellist.levelsearch;
	Patch(0, 0, 0, "MENUHINT");
	char title[40];
	std::snprintf(title, sizeof title, "%s", search.cup ? CupTitle(search.cup) : "Courses");
	CentredText(160, 12, 0, kFontThin, title);
	const int32_t scroll = levellist.y - SlideLeft(levellist.slide_time, levellist.slide_delta);
	const int32_t top = kListY - (scroll - 36) / 2;
	uint8_t slot = 0;
	int16_t place = 0;
	for (uint16_t map = M_GetFirstLevelInList(&slot, &search); map != NEXTMAP_INVALID;
		 map = M_GetNextLevelInList(map, &slot, &search), place++)
	{
		const int32_t y = top + place * kBlockHeight;
		if (y > 200)
			break;
		if (y > -kBlockHeight)
			M_DrawLevelSelectBlock(kListX, y, map, place == levellist.cursor);
	}
}

void M_DrawSealedBack()
{
	V_DrawFill(0, 0, 320, 200, 159);
	for (int32_t i = 0; i < 24; i++)
	{
		const int32_t x = (i * 97 + static_cast<int32_t>(I_GetTime() / 2)) % 320, y = (i * 53) % 200;
		V_DrawFill(x, y, 2, 2, 0);
	}
}
