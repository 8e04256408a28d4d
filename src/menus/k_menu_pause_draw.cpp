// The pause wheel: the shown entries in a column on the right, turning round
// the one under the cursor, which is written large at the left of the strip.
#include "core/i_time.h"
#include "menus/k_menu_drawtools.h"
#include "menus/k_menu_screens.h"

namespace
{
using menudraw::CentredText;
using menudraw::Text;

constexpr int32_t kFontHud = 0, kFontThin = 2;
constexpr int32_t kStripX = 176, kStripColour = 159, kRowStep = 14;
constexpr int32_t kTurnTics = 5;
constexpr int32_t kSlideTics = 7;

bool Shown(int32_t row)
{
	return (PAUSE_Main[row].status & MIK_MASK) != MIK_SPACER;
}

// The turn animation's remaining shift of the rows, in pixels.
int32_t TurnShift()
{
	const uint32_t since = I_GetTime() - pausemenu.offset_time;
	if (since >= kTurnTics)
		return 0;
	return pausemenu.offset * kRowStep / 50 * static_cast<int32_t>(kTurnTics - since) / kTurnTics;
}

// How far the strip has slid off to the right while opening or closing.
int32_t SlideShift()
{
	const uint32_t since = I_GetTime() - pausemenu.close_time;
	const int32_t left = since >= kSlideTics ? 0 : static_cast<int32_t>(kSlideTics - since);
	const int32_t away = pausemenu.closing_dir ? kSlideTics - left : left;
	return away * (320 - kStripX) / kSlideTics;
}
} // namespace

void M_DrawPause()
{
	const int32_t x = kStripX + SlideShift();
	V_DrawFill(x, 0, 320 - x, 200, kStripColour);
	const int32_t centre = 100 + TurnShift();
	int32_t above = 0;
	for (int32_t row = itemOn - 1; row >= 0; row--)
		if (Shown(row))
			Text(x + 24, centre - kRowStep * ++above, V_GRAYMAP, kFontThin, PAUSE_Main[row].text);
	int32_t below = 0;
	for (int32_t row = itemOn + 1; row < PAUSE_ROWS; row++)
		if (Shown(row))
			Text(x + 24, centre + kRowStep * ++below, V_GRAYMAP, kFontThin, PAUSE_Main[row].text);
	if (itemOn >= 0 && itemOn < PAUSE_ROWS)
	{
		Text(x + 16, centre, V_YELLOWMAP, kFontThin, PAUSE_Main[itemOn].text);
		CentredText(kStripX / 2, 24, V_FORCEUPPERCASE, kFontHud, "Paused");
	}
}
