// Drawers for screens that need none of their own: the plain list, the stacked
// game-mode cards, the first-run strip, the message screen and the picture book.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "kart/k_color.h"
#include "math/m_easing.h"
#include "menus/k_menu.h"
#include "menus/k_menu_drawtools.h"
#include "render/r_draw.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen.h"

using namespace menudraw;

namespace
{
// Draws the current menu in one of several layouts, working from currentMenu, itemOn and the
// selected row. The list and card drawers put the tooltip down first, then walk the rows from the
// top with a running position that each row may push along or set outright. The strip instead
// places its labels relative to itemOn, and the message and picture screens take their content
// from one row's text. M_FlipZudaGamemodeMenu records a start time in menubackground, which the
// card drawer later turns into a sideways move of the selected card.
constexpr int32_t kFontHud = 0, kFontMenu = 1, kFontThin = 2, kFontGamemode = 20;
// Compared with the whole status word, not with its display bits alone, so a row is hidden when
// its status has exactly this value.
constexpr uint16_t kHiddenRow = 0x7A;
constexpr uint16_t kPlague = 60, kMoss = 52;
const char *const kLeftArrow = "\x1C";
const char *const kRightArrow = "\x1D";

} // namespace

void M_DrawMenuTooltip()
{
	const menuitem_t *item = Selected();
	if (!item || !item->tooltip)
		return;
	Patch(0, 0, 0, "MENUHINT");
	CentredText(160, 12, 0, kFontThin, item->tooltip);
}

namespace
{
// The value of a console-variable row, right-aligned, with arrows when selected.
void DrawCvarValue(const menuitem_t &item, int32_t x, int32_t y, bool selected)
{
	const consvar_t *cv = item.action.cvar;
	if (!cv)
		return;
	const uint16_t subkind = item.status & MCV_MASK;
	const char *value = cv->string ? cv->string : "";
	if (subkind == MCV_TEXT)
	{
		// The box fills y + 9 to y + 22, below the row's label, so the caller has to move on by
		// more than the usual 9.
		V_DrawFill(x + 5, y + 9, 262, 14, 159);
		if (selected)
			Text(x + 6 + skullAnimCounter / 5, y + 12, V_AQUAMAP, kFontMenu, kRightArrow);
		Text(x + (selected ? 16 : 8), y + 12, 0, kFontHud, value);
		return;
	}
	if (subkind == MCV_NOVALUE || subkind == MCV_HIDDENINTEGER)
		return;
	uint32_t flags = V_AQUAMAP;
	// The value goes into a std::string so that the characters are compared, not the two pointers.
	if ((cv->flags & CV_CHEAT) && cv->defaultvalue && std::string(value) != cv->defaultvalue)
		flags = V_ORANGEMAP;
	// Measured with the flags and font used for drawing, or the right edge would drift. With x =
	// 30 and a width of 40 the value spans 250 to 290, and the arrows rest at 240 and 292.
	const int32_t w = TextWidth(flags, kFontMenu, value);
	Text(320 - x - w, y, flags, kFontMenu, value);
	if (selected)
	{
		Text(310 - x - w - skullAnimCounter / 5, y, V_AQUAMAP, kFontMenu, kLeftArrow);
		Text(322 - x + skullAnimCounter / 5, y, V_AQUAMAP, kFontMenu, kRightArrow);
	}
}
} // namespace

void M_DrawGenericMenu()
{
	if (!currentMenu)
		return;
	M_DrawMenuTooltip();
	const int32_t x = currentMenu->x;
	// cursory is a placeholder until the loop meets the selected row and stores that row's height.
	int32_t y = currentMenu->y, cursory = 300;
	for (int32_t i = 0; i < currentMenu->itemcount && currentMenu->items; i++)
	{
		const menuitem_t &item = currentMenu->items[i];
		const uint16_t display = item.status & MID_MASK;
		const bool selected = i == itemOn;
		// Zero means "no jump", so a text row cannot ask for offset 0; it then simply follows the
		// row above.
		const bool jumps = item.argument1 != 0;
		if (selected)
			cursory = y;
		switch (display)
		{
		case MID_PATCH:
		{
			patch_t *patch = item.patchname ? W_CachePatchName(item.patchname, ZT_CACHE) : nullptr;
			if (patch)
				Patch(item.status & MIF_CENTERED ? (320 - patch->width) / 2 : x, y, 0, patch);
			[[fallthrough]];
		}
		case MID_NONE:
		// For these rows argument1 places the row after them, measured from the menu's top: with y
		// = 40 and argument1 = 20 the next row starts at 60. Zero sends it back to the top. A text
		// row uses argument1 for its own position instead.
		case MID_JUMP: y = currentMenu->y + item.argument1; break;
		case MID_TEXT:
			if (jumps)
				y = currentMenu->y + item.argument1;
			// Taken again after the jump, because the height stored before the switch is the one
			// the row would have had without it.
			if (selected)
				cursory = y;
			Text(x, y, 0, kFontMenu, item.text ? item.text : "");
			if ((item.status & MIK_MASK) == MIK_CVAR)
			{
				DrawCvarValue(item, x, y, selected);
				if ((item.status & MCV_MASK) == MCV_TEXT)
				{
					// Makes room for the input box and leaves the switch, so the usual 9 is not
					// added on top.
					y += 25;
					break;
				}
			}
			y += 9;
			break;
		case MID_CAPTION:
			Text(x, y, 0, kFontMenu, item.text ? item.text : "");
			y += 9;
			break;
		case MID_GAP: y += 9; break;
		case MID_GRAYPATCH:
			if (item.patchname)
				Patch(x, y, 0, item.patchname, graymap);
			y += 13;
			break;
		case MID_FADEDTEXTAT:
		case MID_FADEDTEXT:
		case MID_HEADER:
		case MID_LOCKED:
			if (jumps)
				y = currentMenu->y + item.argument1;
			if (selected)
				cursory = y;
			if (display == MID_HEADER)
				Text(x - 16, y, V_AQUAMAP, kFontMenu, item.text ? item.text : "");
			else if (display == MID_LOCKED)
				Text(x, y, V_TRANSLUCENT | V_OLDSPACING, kFontMenu, "???");
			else
				Text(x, y, V_TRANSLUCENT, kFontMenu, item.text ? item.text : "");
			y += 9;
			break;
		default: break;
		}
	}
	const menuitem_t *item = Selected();
	if (!item)
		return;
	const uint16_t display = item->status & MID_MASK;
	// Relies on the numeric order of the display kinds: those from MID_TEXT upwards get the text
	// cursor.
	if (display >= MID_TEXT)
	{
		// Drawn after the loop, so the highlighted text lands over the plain copy at the same
		// place.
		Patch(x - 24, cursory, 0, "M_CURSOR");
		Text(x, cursory, V_AQUAMAP, kFontMenu, item->text ? item->text : "");
	}
	else if (display == MID_PATCH)
		Patch(x - 32, cursory - 5, 0, "M_CURSOR");
}

// ---------------------------------------------------------------- game-mode cards

void M_FlipZudaGamemodeMenu(bool flip)
{
	// Zero doubles as "no flip", which the card drawer tests before moving the selected card.
	menubackground.flipstart = flip ? I_GetTime() : 0;
}

namespace
{
// How far the cards slide out during a transition, 0 to 240.
int32_t CardSlide()
{
	const menutransition_t &t = menutransition;
	if (!TransitionRuns())
		return 0;
	fixed16_t fraction;
	// The outgoing menu is timed by its own transition length and the incoming one by its own, in
	// reverse. A missing menu counts as one tic long. A fraction of FRACUNIT / 2 gives 120.
	if (!t.incoming)
		fraction = M_TimeFrac(t.tic, t.from ? t.from->transitiontics : 1);
	else
		fraction = M_ReverseTimeFrac(t.tic, t.to ? t.to->transitiontics : 1);
	return FixedMul(240 * FRACUNIT, fraction) / FRACUNIT;
}
} // namespace

void M_DrawZudaGamemodeMenu()
{
	if (!currentMenu)
		return;
	const int32_t b = CardSlide();
	int32_t shown = 0;
	for (int32_t i = 0; i < currentMenu->itemcount && currentMenu->items; i++)
		shown += currentMenu->items[i].status != kHiddenRow;
	// Moves the start back by about half a step per card beyond two, keeping the stack centred.
	// Four cards give c = 2, so without a slide they start at 112, 46 and continue at 129, 80.
	const int32_t c = shown - 2;
	M_DrawMenuTooltip();
	int32_t x = b - 8 * c + 128, y = 80 - 17 * c;
	const uint8_t *lit = R_GetTranslationColormap(TC_RAINBOW, kPlague, GTC_CACHE);
	const uint8_t *plain = R_GetTranslationColormap(TC_DEFAULT, kMoss, GTC_CACHE);
	patch_t *card = W_CachePatchName("MENUPLTR", ZT_CACHE);
	for (int32_t i = 0; i < currentMenu->itemcount && currentMenu->items; i++)
	{
		const menuitem_t &item = currentMenu->items[i];
		if (item.status == kHiddenRow)
			continue;
		int32_t cx = x, cy = y;
		// The last row leaves the diagonal for a fixed place near the bottom, whatever the number
		// of cards.
		if (i == currentMenu->itemcount - 1)
			cx = b + 170, cy = 165;
		// Advanced before the display test, so a row of another kind leaves a gap in the stack,
		// while a hidden row takes no space.
		x += 17;
		y += 34;
		const uint16_t display = item.status & MID_MASK;
		if (display != MID_TEXT && display != MID_FADEDTEXT)
			continue;
		const bool selected = i == itemOn;
		// The flip shifts the card left by up to 8 pixels, and waits for the menu transition so
		// that the two movements do not add up.
		if (selected && !TransitionRuns() && menubackground.flipstart)
			cx -= Easing_OutSine(M_DueFrac(menubackground.flipstart, 5), 0, 8 * FRACUNIT) / FRACUNIT;
		const uint8_t *colormap = selected ? lit : plain;
		const uint32_t flags = display == MID_FADEDTEXT ? uint32_t{V_TRANSLUCENT} : 0u;
		Patch(cx, cy, flags, card, colormap);
		Text(cx + 16, cy - 3, flags, kFontGamemode, item.text ? item.text : "", colormap);
	}
}

// ---------------------------------------------------------------- the first-run strip

void M_DrawHorizontalMenu()
{
	if (!currentMenu || !currentMenu->items || currentMenu->itemcount <= 0)
		return;
	const int32_t y = currentMenu->y, slots = currentMenu->param2;
	V_DrawFadeFill(0, y - 2, 320, 24, 0, 31, 5);
	// Centres the dots for all slots, not just the reachable ones, so the row keeps its place as
	// itemcount grows. Six slots start at 139 and end at 179.
	const int32_t dotx = (320 - 8 * (slots - 1)) / 2 - 1;
	for (int32_t i = 0; i < slots; i++)
	{
		const int32_t x = dotx + 8 * i;
		// Two pixels larger and moved back by one, so the current dot grows around the same
		// centre.
		if (i == itemOn)
			V_DrawFill(x - 1, y + 16, 4, 4, 0);
		else if (i >= currentMenu->itemcount)
			V_DrawFill(x, y + 17, 2, 2, 20);
		else
			V_DrawFill(x, y + 17, 2, 2, i == slots - 1 && skullAnimCounter >= 5 ? 73 : 10);
	}
	// Labels sit 80 pixels apart with the current one at 160. Starting three back, at -80, lets a
	// long label reach in from the left edge; on the right the third neighbour would be at 400 and
	// ends the loop.
	for (int32_t i = std::max(0, itemOn - 3); i < currentMenu->itemcount; i++)
	{
		const int32_t x = 160 + 80 * (i - itemOn);
		if (x > 320)
			break;
		uint32_t flags = i == itemOn ? uint32_t{V_AQUAMAP} : 0u;
		// The last slot replaces the flags chosen above, so it is highlighted in yellow rather
		// than aqua.
		if (i == slots - 1)
			flags = 2 | (i == itemOn ? uint32_t{V_YELLOWMAP} : 0u);
		const char *label = currentMenu->items[i].text ? currentMenu->items[i].text : "";
		CentredText(x, y, flags, kFontThin, label);
	}
	if (itemOn > 0)
		Text(123 - skullAnimCounter / 5, y + 1, V_AQUAMAP, kFontMenu, kLeftArrow);
	if (itemOn < currentMenu->itemcount - 1)
		Text(190 + skullAnimCounter / 5, y + 1, V_AQUAMAP, kFontMenu, kRightArrow);
}

// ---------------------------------------------------------------- the message screen and the picture book

void M_DrawMessageMenu()
{
	if (!currentMenu || !currentMenu->items || currentMenu->itemcount <= 0)
		return;
	const int32_t x = currentMenu->x, y = currentMenu->y;
	// lastitem packs the box size here instead of a row: 0x051E means 30 columns and 5 lines, a
	// box of 246 by 46. The text is not measured, so whoever sets it must keep both in step.
	const int32_t columns = currentMenu->lastitem & 0xFF, lines = (currentMenu->lastitem >> 8) & 0xFF;
	V_DrawFill(x + 5, y - 3, 8 * columns + 6, 8 * lines + 6, 159);
	const char *text = currentMenu->items[0].text ? currentMenu->items[0].text : "";
	std::vector<std::string> split;
	const char *start = text;
	for (const char *c = text;; c++)
	{
		// The terminator falls through like a newline, so the last segment is stored too. Two
		// newlines in a row store an empty string, which keeps the blank line.
		if (*c && *c != '\n')
			continue;
		if (c - start > 255)
		{
			// Text is drawn only after the split is complete, so an overlong segment leaves the
			// box empty rather than half filled.
			CONS_Printf("M_DrawMessageMenu: too long segment in %s\n", text);
			return;
		}
		split.emplace_back(start, c);
		if (!*c)
			break;
		start = c + 1;
	}
	for (std::size_t i = 0; i < split.size(); i++)
		CentredText(160, y + 8 * static_cast<int32_t>(i), 0, kFontMenu, split[i].c_str());
}

void M_DrawImageDef()
{
	const menuitem_t *item = Selected();
	if (!item || !item->text)
		return;
	patch_t *page = W_CachePatchName(item->text, ZT_CACHE);
	// Pages wider than 320 are taken as double-size art and drawn at half scale.
	const fixed16_t scale = page->width > 320 ? FRACUNIT / 2 : FRACUNIT;
	V_DrawStretchyFixedPatch(0, 0, scale, scale, 0, page, nullptr);
	if (item->argument1)
	{
		char number[16];
		// Each row is a spread of two pages: row 3 shows 5 on the left and 6 on the right.
		std::snprintf(number, sizeof number, "%d", 2 * itemOn - 1);
		Text(2, 190, V_YELLOWMAP, kFontHud, number);
		std::snprintf(number, sizeof number, "%d", 2 * itemOn);
		Text(318 - TextWidth(V_YELLOWMAP, kFontHud, number), 190, V_YELLOWMAP, kFontHud, number);
		return;
	}
	// The prompt sits on the left half for the first row and on the right half for other rows
	// without page numbers.
	const int32_t cx = itemOn == 0 ? 70 : 250;
	CentredText(cx, 86, V_AQUAMAP, kFontHud, "USE ARROW KEYS");
	CentredText(cx, 106, V_AQUAMAP, kFontHud, "TO LEAF THROUGH");
	Text(cx - 10 - skullAnimCounter / 5, 96, V_AQUAMAP, kFontHud, kLeftArrow);
	Text(cx + 2 + skullAnimCounter / 5, 96, V_AQUAMAP, kFontHud, kRightArrow);
}
