// The random-item toggles: a grid of eight columns of four cells, one per
// item switch, with a cell that turns them all off or on and an empty one.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "hud/k_hud.h"
#include "kart/k_zuda.h"
#include "menus/k_menu.h"
#include "menus/k_menu_drawtools.h"
#include "menus/k_menu_screens.h"
#include "math/m_easing.h"

using namespace menudraw;

namespace
{
// Runs a grid page where the cursor picks a cell and confirming flips that item's switch in
// cv_items. The cell table is stored column by column, so an index splits into column index / 4
// and row index % 4, and the cursor, input and drawing code share that layout. M_HandleItemToggles
// changes the switches and then has cv_thunderdome recomputed from them, while the drawing reads
// the same switches afresh on each call. Confirming the empty cell changes no switch; it starts
// the counter optionsmenu.shitsfree, which DrawCell turns into a fading picture.
constexpr int32_t kBeep = 413, kToggleAllSound = 263, kToggleSound = 269, kFreeSound = 1001;
constexpr int32_t kToggleAll = 0, kEmpty = 255;
constexpr int32_t kRows = 4, kColumns = 8;

// The name goes into the tooltip slot and the row text stays null. argument1 carries the item type
// and argument2 the sound, where 0 means the common toggle sound.
constexpr menuitem_t Cell(const char *name, int32_t item, int32_t sound = 0)
{
	return menuitem_t{MIK_HANDLER, nullptr, name, nullptr, M_HandleItemToggles, item, sound};
}

// Four consecutive entries make one column from top to bottom, so moving an entry moves its cell
// on screen.
const menuitem_t itemCells[] = {
	Cell("Super Ring", 19),
	Cell("Self-Propelled Bomb", 11),
	Cell(nullptr, kEmpty),
	Cell("Toggle All / Ring Box Only", kToggleAll),
	Cell("Sneaker", 1),
	Cell("Sneaker x2", 24),
	Cell("Sneaker x3", 25),
	Cell("Rocket Sneaker", 2),
	Cell("Banana", 4),
	Cell("Banana x3", 26),
	Cell("Blzmark", 5),
	Cell("Derurize", 23),
	Cell("Zederovo", 6),
	Cell("Zederovo x3", 27),
	Cell("Zederovo x4", 28),
	Cell("Derurize x3", 30),
	Cell("Ridu", 7),
	Cell("Ridu x2", 29),
	Cell("Proximity Mine", 8),
	Cell("Ruvazed", 10),
	Cell("Vedevar", 17),
	Cell("Drop Target", 21, 347),
	Cell("Land Mine", 9),
	Cell("Pogo Spring", 18),
	Cell("Invincibility", 3),
	Cell("Grow", 12),
	Cell("Shrink", 13),
	Cell("Gardentop", 22),
	Cell("Lightning Shield", 14),
	Cell("Bubble Shield", 15),
	Cell("Flame Shield", 16),
	Cell("Kitchen Sink", 20),
};
constexpr int32_t kCells = static_cast<int32_t>(std::size(itemCells));
// A full grid is required: a missing or extra cell stops the build instead of leaving a short last
// column.
static_assert(kCells == kRows * kColumns);

void OpenItemToggles()
{
	// The page has no fixed parent. This has to run while the screen being left is still current,
	// or Back would lead to this page itself.
	OPTIONS_GameplayItemsDef.previous = currentMenu;
}

// The switch of an item cell; none for the toggle-all and empty cells or a type out of range.
consvar_t *ItemSwitch(int32_t item)
{
	// Item types count from 1 and the array from 0, so type 19 uses cv_items[18]. Callers must
	// expect null.
	return item >= 1 && item <= static_cast<int32_t>(std::size(cv_items)) ? &cv_items[item - 1] : nullptr;
}

void ToggleAll()
{
	// A mixed state counts as on: with a single switch on, the first use turns everything off and
	// the next turns everything on.
	const bool anyOn = std::any_of(std::begin(cv_items), std::end(cv_items),
		[](const consvar_t &cv) { return cv.value; });
	for (consvar_t &cv : cv_items)
		CV_SetValue(&cv, !anyOn);
}

int32_t MoveCursor(int32_t index, const menuplayercmd_t &cmd)
{
	// Index 30 is column 7, row 2. Moving right gives 34, past the end, so the cursor wraps to
	// index 2; moving left from there returns to 30.
	const int32_t c = index / kRows, r = index % kRows;
	int32_t to = index;
	if (cmd.horizontal > 0)
		to = (c + 1) * kRows + r < kCells ? (c + 1) * kRows + r : r;
	else if (cmd.horizontal < 0)
	{
		to = (c > 0 ? c - 1 : kColumns - 1) * kRows + r;
		if (to >= kCells)
			to -= kRows;
	}
	else if (cmd.vertical > 0)
	{
		// Vertical moves wrap inside the column: down from index 7 gives 4, and up from 4 gives 7.
		// They apply only without horizontal input.
		to = c * kRows + (r + 1) % kRows;
		if (to >= kCells)
			to = c * kRows;
	}
	else if (cmd.vertical < 0)
	{
		to = c * kRows + (r > 0 ? r - 1 : kRows - 1);
		if (to >= kCells)
			to--;
	}
	return std::clamp(to, 0, kCells - 1);
}
} // namespace

menudef_t OPTIONS_GameplayItemsDef = {kCells, nullptr, 0, itemCells, 14, 40, 26, 0, 0, nullptr, 2, 5, M_DrawItemToggles,
	M_DrawOptionsCogs, M_OptionsTick, OpenItemToggles, nullptr, nullptr};

void M_ResetItemToggles()
{
	// The music pointer is cleared last, so it ends up null whatever the screen reset does with
	// it.
	M_ResetScreen(OPTIONS_GameplayItemsDef, nullptr);
	OPTIONS_GameplayItemsDef.music = nullptr;
}

void M_ToggleThunderdome()
{
	const bool anyOn = std::any_of(std::begin(cv_items), std::end(cv_items),
		[](const consvar_t &cv) { return cv.value; });
	// The variable is on exactly when every item switch is off, so it must be recomputed after any
	// change to cv_items.
	CV_SetValue(&cv_thunderdome, !anyOn);
}

void M_HandleItemToggles(int32_t)
{
	const menuplayercmd_t &cmd = menucmd[0];
	// The clamped copy keeps the table lookup below in range even if itemOn is not.
	const int32_t index = std::clamp<int32_t>(itemOn, 0, kCells - 1);
	if (cmd.horizontal || cmd.vertical)
	{
		itemOn = static_cast<int16_t>(MoveCursor(index, cmd));
		S_StartSound(nullptr, kBeep);
		M_SetMenuDelay(0);
		return;
	}
	if (M_MenuConfirmPressed(0))
	{
		M_SetMenuDelay(0);
		const menuitem_t &cell = itemCells[index];
		if (cell.argument1 == kToggleAll)
		{
			S_StartSound(nullptr, kToggleAllSound);
			ToggleAll();
		}
		else if (cell.argument1 == kEmpty)
		{
			// A running counter is left alone, so repeated presses neither restart the fade nor
			// stack the sound. The return skips the recomputation below, as no switch has changed.
			if (optionsmenu.shitsfree == 0)
			{
				optionsmenu.shitsfree = TICRATE;
				S_StartSound(nullptr, kFreeSound);
			}
			return;
		}
		else if (consvar_t *cv = ItemSwitch(cell.argument1))
		{
			S_StartSound(nullptr, cell.argument2 ? cell.argument2 : kToggleSound);
			CV_AddValue(cv, 1);
		}
		// Must follow the change above, because it reads the switches again.
		M_ToggleThunderdome();
		return;
	}
	if (M_MenuBackPressed(0))
	{
		M_SetMenuDelay(0);
		if (currentMenu->previous)
			M_SetupNextMenu(currentMenu->previous, false);
		else
			M_ClearMenus(true);
	}
}

namespace
{
bool ItemOn(int32_t item)
{
	const consvar_t *cv = ItemSwitch(item);
	return cv && cv->value;
}

// The pictures of a cell, small in the grid or large under the cursor.
struct cellpictures_t
{
	const char *on, *off, *toggleall, *multiple, *strike;
	bool tiny;
};
constexpr cellpictures_t kSmall{"K_ISBG", "K_ISBGD", "K_ISTOGL", "K_ISMUL", "K_ISSTRK", true};
constexpr cellpictures_t kLarge{"K_ITBG", "K_ITBGD", "K_ITTOGL", "K_ITMUL", "K_ITSTRK", false};

// The free-slot joke's picture fades in, holds, then fades out as its counter runs down.
uint32_t FreeTranslucency(int32_t left)
{
	// Higher levels are more transparent: 35 left gives 9, 32 gives 6, 31 down to 5 hold at 5,
	// then 4 gives 6 and 1 gives 9.
	const int32_t level = left <= 4 ? 10 - left : left < 32 ? 5 : left - 26;
	return static_cast<uint32_t>(std::clamp(level, 0, 9)) << V_ALPHASHIFT;
}

void DrawAmount(int32_t x, int32_t y, int32_t amount, bool tiny)
{
	char text[8];
	std::snprintf(text, sizeof text, tiny ? "x%d" : "%d", amount);
	if (tiny)
	{
		Text(x + 24, y + 31, 0, 0, text);
		return;
	}
	Patch(x + 27, y + 39, 0, "K_ITX");
	Text(x + 37, y + 34, 0, 18, text);
}

void DrawCell(int32_t x, int32_t y, int32_t item, const cellpictures_t &pictures)
{
	if (item == kEmpty)
	{
		Patch(x, y, 0, pictures.off);
		if (!pictures.tiny && optionsmenu.shitsfree)
			Patch(x, y, FreeTranslucency(optionsmenu.shitsfree), "K_ITFREE");
		return;
	}
	if (item == kToggleAll)
	{
		Patch(x, y, 0, pictures.on);
		Patch(x, y, 0, pictures.toggleall);
		return;
	}
	const bool on = ItemOn(item);
	// Later patches cover earlier ones, so the background comes first and the strike of a
	// switched-off item last, over picture and amount.
	Patch(x, y, 0, on ? pictures.on : pictures.off);
	const int32_t amount = K_ItemResultToAmount(item);
	if (amount > 1)
		Patch(x, y, 0, pictures.multiple);
	if (const char *picture = K_GetItemPatch(item, pictures.tiny))
		Patch(x, y, 0, picture);
	if (amount > 1)
		DrawAmount(x, y, amount, pictures.tiny);
	if (!on)
		Patch(x, y, 0, pictures.strike);
}
} // namespace

void M_DrawItemToggles()
{
	M_DrawMenuTooltip();
	M_DrawOptionsMovingButton();
	const int32_t slide = TransitionRuns() ? Easing_Linear(TransitionFrac(), 0, 320 * FRACUNIT) / FRACUNIT : 0;
	const int32_t columns = kCells / kRows;
	// A window of columns around the cursor's, grown to both sides.
	const int32_t cursorColumn = std::clamp<int32_t>(itemOn, 0, kCells - 1) / kRows;
	// Each step adds up to one column per side. From column 3 the window grows to 2-4, 1-5, 0-6
	// and 0-7; with eight columns it ends up covering the whole grid, and the step limit ends the
	// loop.
	int32_t first = cursorColumn, last = cursorColumn, added = 0;
	for (int32_t step = 0; step < 32 && added <= 15; step++)
	{
		if (last + 1 < columns)
		{
			last++;
			added++;
		}
		if (first > 0)
		{
			first--;
			added++;
		}
	}
	int32_t selectedX = 0, selectedY = 0;
	for (int32_t c = first; c <= last; c++)
	{
		// With the page at 14, 40 and no slide, index 9 is column 2, row 1 and lands at 84, 75.
		const int32_t x = currentMenu->x + slide + (c - first) * 35;
		for (int32_t r = 0; r < kRows; r++)
		{
			const int32_t i = c * kRows + r, y = currentMenu->y + r * 35;
			// The cell under the cursor is held back and drawn after the loop, so its larger
			// picture lies over its neighbours.
			if (i == itemOn)
			{
				selectedX = x;
				selectedY = y;
				continue;
			}
			DrawCell(x, y, itemCells[i].argument1, kSmall);
		}
	}
	// Unlike the window above, this uses itemOn unclamped, so an index outside the table draws no
	// large cell.
	if (itemOn >= 0 && itemOn < kCells)
		DrawCell(selectedX - 1, selectedY - 2, itemCells[itemOn].argument1, kLarge);
}
