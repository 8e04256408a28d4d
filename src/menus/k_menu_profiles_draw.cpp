// Drawing the profile screens: the card row, the editor's fields, its
// accessibility page and the controls screen with its binding overlay.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "game/g_input.h"
#include "game/k_profiles.h"
#include "hud/k_hud_elements.h"
#include "kart/k_color.h"
#include "math/m_easing.h"
#include "menus/k_menu_charsel.h"
#include "menus/k_menu_drawtools.h"
#include "menus/k_menu_screens.h"
#include "render/r_draw.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen.h"

using namespace menudraw;

namespace
{
constexpr int32_t kFontMenu = 1, kFontThin = 2, kFontMedium = 3, kFontZuda = 17, kFontTitle = 22;
constexpr int32_t kCardPitch = 144;
constexpr int32_t kMonch = 1096;
constexpr uint8_t kBinTaken = 45;
const char *const kLeftArrow = "\x1C";
const char *const kRightArrow = "\x1D";

// The strip is drawn even when the selected row has no hint, so the top of the screen does not
// change as the cursor moves.
void Tooltip(int32_t centre)
{
	const menuitem_t *item = Selected();
	Patch(0, 0, 0, "MENUHINT");
	if (item && item->tooltip)
		CentredText(centre, 12, 0, kFontThin, item->tooltip);
}

} // namespace

void M_DrawProfileSelect()
{
	// Eases the offset left by the last cursor step to 0 over 5 tics. The value is scaled by
	// FRACUNIT for the easing and brought back to pixels afterwards.
	const int32_t e =
		Easing_OutSine(M_TimeFrac(Since(optionsmenu.move_tic), 5), optionsmenu.move_offset * FRACUNIT, 0) / FRACUNIT;
	const int32_t y = 35 + (TransitionRuns() ? Easing_Linear(TransitionFrac(), 0, 160 * FRACUNIT) / FRACUNIT : 0);
	Tooltip(160);
	const int32_t count = PR_GetNumProfiles();
	// Goes one past the profiles: with 3 of them, cards 0 to 2 carry a profile, card 3 is the
	// empty one for a new profile, and the cards after it pass true as the third argument.
	for (int32_t i = 0; i <= 16; i++)
	{
		const profile_t *profile = i < count ? PR_GetProfile(i) : nullptr;
		// With no offset left, the cursor's card sits at 160 and its neighbours at 16 and 304.
		// Cards two away, at -128 and 448, fall outside the limits and are skipped.
		const int32_t x = 160 + e - kCardPitch * optionsmenu.profile_cursor + kCardPitch * i;
		if (x < -80 || x > 400)
			continue;
		M_DrawProfileCard(x, y, i > count, profile);
	}
}

void M_DrawProfileErase()
{
	const int32_t x = currentMenu->x -
		(TransitionRuns() ? Easing_Linear(TransitionFrac(), 0, 240 * FRACUNIT) / FRACUNIT : 0);
	Tooltip(160);
	const int32_t inuse = cv_currprofile.value;
	// Starts at 1, so the Guest is not listed. erase_cursor holds a profile number, not a line
	// number: 1 is the first line.
	for (int32_t i = 1; i < PR_GetNumProfiles(); i++)
	{
		const profile_t *p = PR_GetProfile(i);
		if (!p)
			continue;
		const int32_t y = currentMenu->y - 9 + 9 * (i - 1);
		char line[80];
		std::snprintf(line, sizeof line, "%sPRF%03d - %s (%s)", i == inuse ? "[In use] " : "", i, p->profilename,
			p->playername);
		const bool selected = i == optionsmenu.erase_cursor;
		Text(x, y, selected ? uint32_t{V_AQUAMAP} : 0u, kFontMenu, line);
		if (selected)
			M_DrawCursorHand(x, y);
	}
}

void M_DrawEditProfileTooltips()
{
	Tooltip(224);
}

void M_DrawEditProfile()
{
	const fixed16_t p = TransitionFrac();
	const int32_t b = 145 + (TransitionRuns() ? Easing_InSine(p, 0, 240 * FRACUNIT) / FRACUNIT : 0);
	Tooltip(224);
	// During a transition the bars shrink toward the left edge. This grows to 640 while a bar is
	// 400 wide, so the width is held at 0 once the difference turns negative.
	const int32_t w = TransitionRuns() ? Easing_InQuad(p, 0, 640 * FRACUNIT) / FRACUNIT : 0;
	for (int32_t i = 0; i < currentMenu->itemcount; i++)
	{
		const menuitem_t &row = currentMenu->items[i];
		const int32_t y = row.argument2;
		const bool selected = i == itemOn;
		V_DrawFill(0, y, std::max(0, 400 - w), 10, selected ? 169 : 30);
		int32_t shift = 0;
		if (selected)
		{
			// The selected row moves 5 pixels right within 2 tics of move_tic, which
			// M_ProfileEditInputs resets on vertical input.
			shift = Easing_OutSine(M_TimeFrac(Since(optionsmenu.move_tic), 2), 0, 5 * FRACUNIT) / FRACUNIT;
			Text(b + shift - 10 - skullAnimCounter / 5, y + 1, V_AQUAMAP, kFontMenu, kLeftArrow);
		}
		const uint32_t faded = row.status & (0x10 | 0x80) ? uint32_t{V_TRANSLUCENT} : 0u;
		const uint8_t *map = selected ? R_GetTranslationColormap(TC_RAINBOW, 60, GTC_CACHE) : nullptr;
		Text(b + shift, y - 3, faded, kFontZuda, row.text ? row.text : "", map);
		// The kind is tested first because action holds a routine or a submenu in other rows; only
		// a text row's action may be read as a variable.
		if ((row.status & MCV_MASK) == MCV_TEXT && row.action.cvar && row.action.cvar->string)
			Text(b + 8, y + 9, 0, kFontThin, row.action.cvar->string);
	}
	if (optionsmenu.profile)
		M_DrawProfileCard(optionsmenu.button_target_x, optionsmenu.button_target_y + 35, false, optionsmenu.profile);
}

void M_DrawProfileAccessibility()
{
	M_DrawEditProfileTooltips();
	if (optionsmenu.profile)
		M_DrawProfileCard(65, 35, false, optionsmenu.profile);
	const int32_t x = currentMenu->x -
		(TransitionRuns() ? Easing_Linear(TransitionFrac(), 0, 240 * FRACUNIT) / FRACUNIT : 0);
	int32_t y = currentMenu->y;
	// y advances in the loop header, so headings and blank spacer rows take their 11 pixels even
	// though they leave the body early.
	for (int32_t i = 0; i < currentMenu->itemcount; i++, y += 11)
	{
		const menuitem_t &row = currentMenu->items[i];
		const bool selected = i == itemOn;
		if ((row.status & MID_MASK) == MID_HEADER)
		{
			Text(x - 16, y, V_AQUAMAP, kFontMenu, row.text ? row.text : "");
			M_DrawUnderline(x - 16, 300, y);
			continue;
		}
		if (!row.text)
			continue;
		Text(x, y, selected ? uint32_t{V_AQUAMAP} : 0u, kFontMenu, row.text);
		if (selected)
			M_DrawCursorHand(x, y);
		const consvar_t *cv = row.action.cvar;
		if ((row.status & MIK_MASK) != MIK_CVAR || !cv)
			continue;
		const char *value = cv->string ? cv->string : "";
		const int32_t vw = TextWidth(0, kFontMenu, value);
		// Values are right-aligned at 310: one 30 pixels wide starts at 280.
		const int32_t vx = 310 - vw;
		Text(vx, y, 0, kFontMenu, value);
		// An orange dot marks a value that differs from its default. Going through std::string
		// compares the characters, not the two pointers.
		if (cv->defaultvalue && std::string(value) != cv->defaultvalue)
			Text(vx + vw, y, V_ORANGEMAP, kFontMenu, ".");
		if (selected)
		{
			Text(vx - 10 - skullAnimCounter / 5, y, V_AQUAMAP, kFontMenu, kLeftArrow);
			Text(vx + vw + 2 + skullAnimCounter / 5, y, V_AQUAMAP, kFontMenu, kRightArrow);
		}
	}
}

namespace
{
std::string Upper(std::string text)
{
	for (char &c : text)
		c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
	return text;
}

// The two lines of a control's bindings; "NOT BOUND" when it has none.
void BindingLines(const int32_t keys[MAXINPUTMAPPING], std::string *line1, std::string *line2)
{
	*line1 = *line2 = "";
	if (keys[0])
		*line1 += G_KeynumToString(keys[0]);
	if (keys[1])
		*line1 += std::string(" / ") + G_KeynumToString(keys[1]);
	// The fourth key follows the third onto the second line, or stays on the first when there is
	// no third. Keys A, B, C and D give "A / B / " and "C / D".
	std::string *line = line1;
	if (keys[2])
	{
		*line1 += " / ";
		*line2 = G_KeynumToString(keys[2]);
		line = line2;
	}
	if (keys[3])
		*line += std::string(" / ") + G_KeynumToString(keys[3]);
}

// The bin beside the selected control row; once the sliding bindings reach it,
// it takes them (the controls screen's tic clears the row when the bin is done).
void DrawBin(bool reached, int32_t x, int32_t y)
{
	const uint16_t hold = optionsmenu.bind_hold;
	char state = 'A';
	int32_t frame = 1;
	// Tested before reached, so the frames after the hold passes 100 play even while the bindings
	// still touch the bin: 101 shows frame 3, 102 frame 2, and from 103 on frame 1.
	if (hold >= 101)
		state = 'C', frame = hold <= 103 ? 104 - hold : 1;
	else if (reached)
	{
		state = 'B';
		// Four frames of two tics each: tic 6 gives frame 4 and tic 8 starts again at frame 1.
		frame = static_cast<int32_t>((I_GetTime() / 2) % 4) + 1;
		// The sound plays only if the timer has run out. The timer is set again on each draw while
		// the bindings touch the bin, which keeps the sound from repeating.
		if (!optionsmenu.bin_timer)
			S_StartSound(nullptr, kMonch);
		optionsmenu.bin_timer = kBinTaken;
	}
	else if (hold >= 1 && hold <= 20)
		state = 'D', frame = (20 - hold) / 4 % 5 + 2;
	else if (hold >= 21 && hold <= 30)
		state = 'D';
	else if (hold >= 31 && hold <= 36)
		state = 'C', frame = (36 - hold) / 2 % 3 + 2;
	else if (hold >= 37)
		state = 'C';
	// Room for an eight-character patch name and its ending zero. The frame has to stay a single
	// digit, and the branches above give 1 to 6.
	char name[9];
	std::snprintf(name, sizeof name, "PR_BIN%c%d", state, frame);
	Patch(x, y, V_AQUAMAP, name);
}

void DrawControlRow(const menuitem_t &row, int32_t y, bool selected)
{
	const bool icon = row.patchname != nullptr;
	if (icon)
		Patch(4, y + 1, 0, row.patchname);
	Text(icon ? 20 : 8, y + 2, selected ? uint32_t{V_AQUAMAP} : 0u, kFontMenu, row.text ? row.text : "");
	const int32_t control = row.argument1;
	// Rows that stand for no control stop here, before the number is used as an index into
	// tempcontrols.
	if (control <= gc_null || control >= num_gamecontrols)
		return;
	// While a binding is being recorded, the selected row shows only its name, as the overlay
	// reports the keys.
	if (selected && optionsmenu.bind_timer)
		return;
	const int32_t *keys = optionsmenu.tempcontrols[control];
	std::string line1, line2;
	BindingLines(keys, &line1, &line2);
	const int32_t x = icon ? 21 : 9;
	if (!keys[0] && !keys[1] && !keys[2] && !keys[3])
	{
		Text(x, y + 12, V_REDMAP, kFontThin, "NOT BOUND");
		return;
	}
	const uint32_t flags = selected ? 0u : uint32_t{V_GRAYMAP};
	const bool twolines = !line2.empty();
	// The selected row with two lines gets a wider strip, matching its bin, which is drawn 10
	// pixels further right.
	const int32_t clipwidth = selected && twolines ? 138 : 128;
	// Holding right slides the selected row's bindings toward the bin.
	const int32_t slide = selected ? 3 * std::min<int32_t>(optionsmenu.bind_hold, 100) : 0;
	cliprect_t saved;
	V_SaveClipRect(&saved);
	// Clipping makes the sliding text disappear at the strip's edge instead of running across the
	// screen. The saved rectangle must be put back before the bin, or the bin and later drawing
	// would be cut as well.
	V_SetClipRect(0, (y + 10) * FRACUNIT, clipwidth * FRACUNIT, 24 * FRACUNIT, 0);
	Text(x + slide, y + 12, flags, kFontThin, Upper(line1).c_str());
	if (twolines)
		Text(x + slide, y + 22, flags, kFontThin, Upper(line2).c_str());
	V_RestoreClipRect(&saved);
	// One line reaches the bin at a hold of 40 (slide 120, plus 8, meets 128). Two lines need 44,
	// where the slide of 132 passes the wider limit of 138.
	if (selected)
		DrawBin(slide + 8 >= clipwidth, twolines ? 122 : 112, twolines ? y + 2 : y - 8);
}

void DrawBindingOverlay()
{
	// Grows from 0 to 9 as the timer runs down from MENU_BINDWINDOW, which darkens the screen and
	// lifts the box by 16 pixels a step, from 217 to 73.
	const int32_t j = std::min(MENU_BINDWINDOW - optionsmenu.bind_timer, 9);
	V_DrawFadeScreen(31, j);
	V_DrawFill(45, 217 - 16 * j, 246, 70, 159);
	CentredText(160, 224 - 16 * j, V_GRAYMAP, kFontMenu, "Hold and release inputs for");
	const menuitem_t *row = Selected();
	const std::string name = std::string("\"") + (row && row->text ? row->text : "") + "\"";
	CentredText(160, 234 - 16 * j, V_GRAYMAP, kFontMenu, name.c_str());
	// The caller draws the overlay only for a nonzero timer, so this is the negative stretch after
	// the wait, when the recorded keys are shown. The list ends at the first zero key.
	if (optionsmenu.bind_timer < 1)
	{
		for (int32_t k = 0; k < MAXINPUTMAPPING && optionsmenu.recorded_keys[k]; k++)
			CentredText(160, 244 + 10 * k - 16 * j, V_AQUAMAP, kFontMedium,
				Upper(G_KeynumToString(optionsmenu.recorded_keys[k])).c_str());
		return;
	}
	char wait[32];
	// Rounds up to whole seconds at 35 tics each: 36 tics show 2 and 35 show 1, so 0 does not
	// appear while time is left.
	std::snprintf(wait, sizeof wait, "(WAIT %d SEC TO SKIP)", (optionsmenu.bind_timer + 34) / 35);
	CentredText(160, 274 - 16 * j, V_AQUAMAP, kFontMedium, wait);
}
} // namespace

void M_DrawProfileControls()
{
	// The controller mirrors the device, panned so its focus comes to rest at (213, 100).
	K_DrawInputDisplay(static_cast<float>(213 - optionsmenu.input_x_offset),
		static_cast<float>(100 - optionsmenu.input_y_offset), 0, '_', 0, true, false);
	// Trying the buttons replaces the whole list: the focus moves to a fixed point and the
	// function returns before the panel, the hints and the overlay.
	if (optionsmenu.try_timer > 0)
	{
		optionsmenu.focus_x = 203;
		optionsmenu.focus_y = 170;
		CentredText(160, 164, 0, kFontTitle, "TRY BUTTONS");
		char left[48];
		std::snprintf(left, sizeof left, "Press nothing for %d sec to go back", (optionsmenu.try_timer + 34) / 35);
		CentredText(160, 186, V_AQUAMAP, kFontMedium, left);
		return;
	}
	V_DrawFill(0, 0, 138, 200, 31);
	for (int32_t i = 0; i < currentMenu->itemcount; i++)
	{
		// Rows are 34 pixels apart and the scroll counts whole rows: with a scroll of 2, row 2 is
		// at the top, y 16. Rows fully off the screen are skipped.
		const int32_t y = 16 + 34 * (i - optionsmenu.controls_scroll);
		if (y < -34 || y > 200)
			continue;
		const menuitem_t &row = currentMenu->items[i];
		const bool selected = i == itemOn;
		if (selected)
		{
			V_DrawFill(0, y, 128, 1, 73);
			// Each strip is one pixel longer than the one above, from 129 to 150, which gives the
			// highlight its slanted right edge.
			for (int32_t k = 0; k < 22; k++)
				V_DrawFill(0, y + 1 + k, 129 + k, 1, 73);
			V_DrawFill(0, y + 23, 151, 1, 73);
		}
		switch (row.status & MID_MASK)
		{
		case MID_TEXT: Text(8, y + 2, selected ? uint32_t{V_AQUAMAP} : 0u, kFontMenu, row.text ? row.text : ""); break;
		case MID_HEADER:
			V_DrawFill(0, y + 18, 124, 1, 0);
			Text(8, y + 8, 0, kFontMenu, row.text ? row.text : "");
			break;
		case MID_CAPTION:
			DrawControlRow(row, y, selected);
			// Selecting a control also moves the controller picture's focus to it. Controls past
			// gc_start leave the focus where it was.
			if (selected && row.argument1 >= 1 && row.argument1 <= gc_start)
				M_ProfileControlsFocus(row.argument1);
			break;
		default: break;
		}
	}
	Patch(0, 203, V_VFLIP, "MENUHINT");
	if (const menuitem_t *row = Selected(); row && row->tooltip)
		Text(12, 182, V_YELLOWMAP, kFontThin, row->tooltip);
	// The word is measured first so that it ends at 308, and the key picture is then placed to its
	// left.
	const int32_t clear = TextWidth(0, kFontThin, "Clear");
	Text(308 - clear, 182, 0, kFontThin, "Clear");
	int32_t keyx = 305 - clear;
	M_DrawMediocreKeyboardKey("BKSP", &keyx, 182, false);
	// Drawn last so that its fade and box cover the list and the controller.
	if (optionsmenu.bind_timer)
		DrawBindingOverlay();
}
