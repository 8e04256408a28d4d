// Drawing of the options screens: the tinted background, the hub's column of
// buttons, the title button in flight, the generic page with its sections and
// value markers, the screen-mode list and the sound bars.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/m_cond.h"
#include "hud/k_hud.h"
#include "kart/k_color.h"
#include "math/m_easing.h"
#include "menus/k_menu.h"
#include "menus/k_menu_drawtools.h"
#include "menus/k_menu_screens.h"
#include "render/r_draw.h"
#include "screen/screen.h"
#include "state/g_state.h"

using namespace menudraw;

namespace
{
constexpr int32_t kFontMenu = 1, kFontGamemode = 20;
const char *const kLeftArrow = "\x1C";
const char *const kRightArrow = "\x1D";

int32_t Wobble()
{
	// Whole steps only: counter values 0 to 4 give 0, and 5 to 9 give 1. The left and right arrows
	// add it in opposite directions, so they move apart and together.
	return skullAnimCounter / 5;
}

// A page's sideways slide over distance pixels while a transition runs.
int32_t Slide(int32_t distance)
{
	// Easing runs in fixed point and is cut to whole pixels at the end. Without a transition the
	// offset is 0, so callers can subtract it unconditionally.
	return TransitionRuns() ? Easing_Linear(TransitionFrac(), 0, distance * FRACUNIT) / FRACUNIT : 0;
}

// The eased offset of the hub's column after a cursor move.
int32_t ColumnOffset()
{
	// Starts at the offset M_OptionsInputs stored and reaches 0 after 5 tics, which brings the new
	// selection to the centre.
	return Easing_OutSine(M_TimeFrac(Since(optionsmenu.move_tic), 5), optionsmenu.move_offset * FRACUNIT, 0) / FRACUNIT;
}

const uint8_t *Rainbow()
{
	return R_GetTranslationColormap(TC_RAINBOW, 60, GTC_CACHE);
}

} // namespace

void M_DrawOptionsCogs()
{
	// Room for eight characters and the closing zero, which "OPT_BAK1" fills exactly. The number
	// cycles through 1, 2 and 3 every 10 ticks: ticker 25 gives 3.
	char name[9];
	std::snprintf(name, sizeof name, "OPT_BG%u", static_cast<unsigned>((optionsmenu.ticker / 10) % 3 + 1));
	if (gamestate == GS_MENU && M_GameTrulyStarted())
	{
		const auto tint = [](int16_t colour) {
			// A negative colour is raised to 0 first, since -1 would become 65535 in the unsigned
			// type.
			return R_GetTranslationColormap(TC_DEFAULT, static_cast<uint16_t>(std::max<int16_t>(colour, 0)), GTC_CACHE);
		};
		if (optionsmenu.bg_fade)
		{
			// The old colour lies solid below while the new one covers it with falling
			// transparency. A fresh fade of 10 is drawn as 9, then 8, 6, 4 and 2, until at 0 the
			// new colour is drawn alone.
			Patch(0, 0, 0, name, tint(optionsmenu.bg_prev_colour));
			Patch(0, 0, static_cast<uint32_t>(std::min(optionsmenu.bg_fade, 9)) << V_ALPHASHIFT, name,
				tint(optionsmenu.bg_colour));
		}
		else
			Patch(0, 0, 0, name, tint(optionsmenu.bg_colour));
		return;
	}
	std::snprintf(name, sizeof name, "OPT_BAK%u", static_cast<unsigned>((optionsmenu.ticker / 10) % 3 + 1));
	// Away from the tinted menu background the picture is blended twice, not painted solid, so
	// what lies behind it stays visible.
	Patch(0, 0, V_MODULATE, name);
	Patch(0, 0, V_ADD | V_70TRANS, name);
}

void M_DrawOptionsMovingButton()
{
	const int32_t e = ColumnOffset();
	const fixed16_t t = M_TimeFrac(Since(optionsmenu.button_tic), 5);
	// The column's offset is added to the flight on both axes, so a button that takes off during a
	// cursor move stays in line with the column.
	const int32_t x = e +
		Easing_OutQuad(t, optionsmenu.button_x * FRACUNIT, optionsmenu.button_target_x * FRACUNIT) / FRACUNIT;
	const int32_t y = e +
		Easing_OutQuad(t, optionsmenu.button_y * FRACUNIT, optionsmenu.button_target_y * FRACUNIT) / FRACUNIT;
	Patch(x, y, 0, "OPT_BUTT", Rainbow());
	// The label comes from the hub's last row, not from the current screen. The clamp keeps the
	// table index valid whatever lastitem holds.
	const int16_t row = std::clamp<int16_t>(OPTIONS_MainDef.lastitem, 0, OPTIONS_MainDef.itemcount - 1);
	const char *label = OPTIONS_Main[row].text;
	// At the hub's spot, 140 and 70, the label is centred on 137 at height 54, the numbers
	// M_DrawOptions uses, so nothing jumps when one takes over from the other.
	Text(x - TextWidth(0, kFontGamemode, label) / 2 - 3, y - 16, 0, kFontGamemode, label, Rainbow());
}

void M_DrawOptions()
{
	const int32_t e = ColumnOffset();
	// During a transition the unselected buttons move left by up to 320 pixels, a full screen
	// width in these coordinates.
	const int32_t s = TransitionRuns() ? Easing_InQuart(TransitionFrac(), 0, 320 * FRACUNIT) / FRACUNIT : 0;
	const uint8_t *plain = R_GetTranslationColormap(TC_DEFAULT, 5, GTC_CACHE);
	for (int32_t i = 0; i < currentMenu->itemcount; i++)
	{
		const bool selected = i == itemOn;
		// The selected button is left out here during a transition, because
		// M_DrawOptionsMovingButton draws it in flight at the end.
		if (selected && TransitionRuns())
			continue;
		const menuitem_t &row = currentMenu->items[i];
		// The distance from the cursor in rows. Each row lies 48 pixels further right and down, so
		// with no offsets the second one below the cursor is at 236, 166.
		const int32_t k = i - itemOn;
		const uint8_t *map = selected ? Rainbow() : plain;
		const uint32_t faded = row.status & (0x10 | 0x80) ? uint32_t{V_50TRANS} : 0u;
		Patch(140 + e - s + 48 * k, 70 + e + 48 * k, 0, "OPT_BUTT", map);
		const char *label = row.text ? row.text : "";
		Text(137 + e - s + 48 * k - TextWidth(0, kFontGamemode, label) / 2, 54 + e + 48 * k, faded, kFontGamemode,
			label, selected ? map : nullptr);
	}
	M_DrawMenuTooltip();
	if (TransitionRuns())
		M_DrawOptionsMovingButton();
}

namespace
{
// A value's place in its table's range as a whole percentage, 0 to 100.
int32_t Percent(const consvar_t &cv, int32_t value)
{
	const CV_PossibleValue_t *table = cv.PossibleValue;
	// The first two table entries are read as the lowest and highest value. A missing table, a
	// missing entry or an empty range gives 0 and avoids a division by zero.
	if (!table || !table[0].name || !table[1].name || table[1].value <= table[0].value)
		return 0;
	// Worked out in 64 bits, as the difference and the product with 100 could overflow 32. In a
	// range of 0 to 200, a value of 50 gives 25.
	const int64_t range = static_cast<int64_t>(table[1].value) - table[0].value;
	return static_cast<int32_t>(
		std::clamp<int64_t>((value - static_cast<int64_t>(table[0].value)) * 100 / range, 0, 100));
}

void DrawSlider(const consvar_t &cv, int32_t x, int32_t o, bool selected)
{
	V_DrawFill(229 - x, o + 3, 89, 5, 31);
	V_DrawFill(230 - x, o + 4, 86, 2, 0x35);
	// The default is stored as text. Its mark is drawn first, so the marker for the current value
	// covers it where the two meet.
	const int32_t d = Percent(cv, cv.defaultvalue ? std::atoi(cv.defaultvalue) : 0);
	const int32_t v = Percent(cv, cv.value);
	V_DrawFill(230 - x + 21 * d / 25, o + 2, 3, 4, 31);
	// 21/25 turns a percentage into pixels on the track: 50 gives 42 and 100 gives 84.
	V_DrawFill(229 - x + 21 * v / 25, o - 1, 5, 11, 31);
	V_DrawFill(230 - x + 21 * v / 25, o, 2, 8, 0x83);
	if (selected)
	{
		Text(218 - x - Wobble(), o, V_AQUAMAP, kFontMenu, kLeftArrow);
		Text(322 - x + Wobble(), o, V_AQUAMAP, kFontMenu, kRightArrow);
	}
}

void DrawValue(const consvar_t &cv, int32_t x, int32_t o, bool selected)
{
	const char *value = cv.string ? cv.string : "";
	const bool atDefault = CV_IsSetToDefault(&cv);
	const uint32_t flags = atDefault ? V_AQUAMAP : V_ORANGEMAP;
	// The width is needed first, because the value ends at a fixed right edge and the left arrow
	// has to sit just before its start.
	const int32_t w = TextWidth(flags, kFontMenu, value);
	Text(320 - x - w, o, flags, kFontMenu, value);
	if (!atDefault)
		Text((selected ? 333 : 325) - x, o - 2, V_ORANGEMAP, kFontMenu, ".");
	if (selected)
	{
		Text(310 - x - w - Wobble(), o - 1, V_AQUAMAP, kFontMenu, kLeftArrow);
		Text(322 - x + Wobble(), o - 1, V_AQUAMAP, kFontMenu, kRightArrow);
	}
}

// The header of the cursor's section: the first header above it, unless a section end comes first.
int16_t CursorSection()
{
	// The cursor is held to the page's last row. A cursor below 0 skips the loop and gives -1,
	// meaning no section. On the sound screen, row 7 finds the header at 4, while the bars at the
	// top have none above them.
	for (int32_t i = std::min<int32_t>(itemOn, currentMenu->itemcount - 1); i >= 0; i--)
	{
		const uint16_t display = currentMenu->items[i].status & MID_MASK;
		if (display == MID_JUMP)
			return -1;
		if (display == MID_HEADER)
			return static_cast<int16_t>(i);
	}
	return -1;
}

// The first colour of a text colour's map; none before the maps exist.
int32_t TextColour(uint32_t flags)
{
	const uint8_t *map = V_GetStringColormap(flags);
	return map ? map[0] : 0;
}

void OrangeLine(int32_t x, int32_t y, int32_t w, int32_t h)
{
	V_DrawFill(x, y, w, h, TextColour(V_ORANGEMAP));
	// Drawn second and shifted by one, this covers all but the top row and left column of the
	// orange fill, which leaves a thin orange edge with a dark shadow.
	V_DrawFill(x + 1, y + 1, w, h, 31);
}

// What one drawing of the page hands from row to row and to its helpers; it is built anew for each
// frame. Timing that must outlast a frame is kept in optionsmenu.
struct genericpage_t
{
	int32_t x, my;
	int16_t section;
	bool opening; // the open section's box is still growing
	// -1 means that no section box is waiting for its lower edge.
	int32_t headerY = -1;
	// Noted when the loop passes the selected row and used after it, so the cursor is drawn on top
	// of the rows.
	int32_t cursorY = 0;
	bool cursorOnText = false;
};

void CloseSection(genericpage_t &page, int32_t bottom)
{
	if (page.headerY < 0)
		return;
	const fixed16_t q = M_TimeFrac(Since(optionsmenu.section_tic), 5);
	// The lower edge travels from the header to its final height in 5 tics. With the header at 100
	// and the bottom at 150, halfway gives 125: the sides run from 104 for 23 pixels and meet the
	// edge at 127. At the very start that length would be negative, hence the max.
	const int32_t b = Easing_Linear(q, page.headerY * FRACUNIT, bottom * FRACUNIT) / FRACUNIT;
	const int32_t x = page.x;
	OrangeLine(x - 20, page.headerY + 4, 1, std::max(0, b - page.headerY - 2));
	OrangeLine(338 - x, page.headerY + 4, 1, std::max(0, b - page.headerY - 2));
	OrangeLine(x - 20, b + 2, 360 - 2 * x, 2);
	// Marks the box as finished, so the next header or the end of the page does not draw it again.
	page.headerY = -1;
}

void DrawTextRow(genericpage_t &page, const menuitem_t &row, int32_t o, bool selected)
{
	const int32_t x = page.x;
	const uint16_t kind = row.status & MIK_MASK, display = row.status & MID_MASK;
	const bool textEntry = kind == MIK_CVAR && (row.status & MCV_MASK) == MCV_TEXT;
	const bool arrowed = display == MID_TEXTALT || kind == MIK_SUBMENU;
	const char *label = row.text ? row.text : "";
	const uint32_t flags = selected ? uint32_t{V_AQUAMAP} : textEntry ? uint32_t{V_GRAYMAP} : 0u;
	Text(x + (arrowed ? 8 : 0) + (selected ? 1 : 0), o, flags, kFontMenu, label);
	if (arrowed)
	{
		// A label may begin with a colour code from 0x80 to 0x8F, and the arrow in front takes the
		// same colour: 0x85 gives colour 5. The cast matters because plain char may be signed, and
		// the test would then fail.
		const uint8_t lead = static_cast<uint8_t>(label[0]);
		const uint32_t colour = lead >= 0x80 && lead <= 0x8F ? (static_cast<uint32_t>(lead - 0x80) << V_CHARCOLORSHIFT)
															 : 0;
		Text(x + (selected ? 1 + Wobble() : 0), o - 1, selected ? V_AQUAMAP : colour, kFontMenu, kRightArrow);
	}
	// The sound bars leave here despite their slider bit, since their kind is arrows;
	// M_DrawSoundOptions draws them afterwards.
	if (kind != MIK_CVAR || !row.action.cvar)
		return;
	const consvar_t &cv = *row.action.cvar;
	switch (row.status & MCV_MASK)
	{
	case MCV_SLIDER: DrawSlider(cv, x, o, selected); break;
	case MCV_TEXT:
		// The entry box is held back until the section's own box has finished growing.
		if (page.opening)
			break;
		V_DrawFill(x + 5, o + 5, 230, 15, 159);
		if (selected)
			Text(x + 7 + Wobble(), o + 9, V_AQUAMAP, kFontMenu, kRightArrow);
		M_DrawCaretString(x + (selected ? 16 : 14), o + 9, cv.string ? cv.string : "", 0);
		break;
	case MCV_NOVALUE:
	case MCV_HIDDENINTEGER: break;
	default: DrawValue(cv, x, o, selected); break;
	}
}
} // namespace

void M_DrawGenericOptions()
{
	if (!currentMenu || !currentMenu->items)
		return;
	genericpage_t page{currentMenu->x - Slide(240), currentMenu->y, CursorSection(), false};
	M_DrawMenuTooltip();
	M_DrawOptionsMovingButton();
	// When the cursor has entered another section, the stamp restarts and the new box grows from
	// its header. The comparison uses the shared state, so staying in one section does not replay
	// it.
	if (page.section != optionsmenu.section_row)
	{
		optionsmenu.section_row = page.section;
		optionsmenu.section_tic = I_GetTime();
	}
	page.opening = M_TimeFrac(Since(optionsmenu.section_tic), 5) < FRACUNIT;

	const int32_t x = page.x;
	int32_t o = page.my;
	// skipping is on inside a closed section, whose rows take no space. skipped remembers that
	// rows were left out there, which gives the open header after it 2 extra pixels.
	bool skipping = false, skipped = false;
	for (int32_t i = 0; i < currentMenu->itemcount; i++)
	{
		const menuitem_t &row = currentMenu->items[i];
		const uint16_t display = row.status & MID_MASK;
		const bool selected = i == itemOn;
		if (display == MID_HEADER || display == MID_JUMP)
		{
			// The box must be closed before this row moves o, as o is still the bottom of the
			// section above.
			CloseSection(page, o);
			skipping = false;
		}
		if (display == MID_HEADER && i != page.section)
		{
			// A nonzero first argument places the row at a fixed distance from the page's top
			// instead of below the row before it.
			if (row.argument1)
				o = page.my + row.argument1;
			Text(x, o, V_ORANGEMAP, kFontMenu, row.text ? row.text : "");
			o += 10;
			skipping = true;
			skipped = false;
			continue;
		}
		if (skipping)
		{
			skipped = true;
			continue;
		}
		if (selected && !page.opening && !TransitionRuns())
			V_DrawFill(x - 1, o + 5, 331 - 2 * x, 2, 31);
		if (selected)
		{
			page.cursorY = o;
			// Depends on the numeric order of the MID values: types from MID_TEXT up get the
			// cursor placed for text.
			page.cursorOnText = display >= MID_TEXT;
		}
		switch (display)
		{
		case MID_HEADER:
			if (row.argument1)
				o = page.my + row.argument1;
			if (skipped)
				o += 2;
			if (!TransitionRuns())
				OrangeLine(x - 20, o + 4, 360 - 2 * x, 2);
			Text(x - 16, o, V_ORANGEMAP, kFontMenu, row.text ? row.text : "");
			page.headerY = o;
			o += 10;
			break;
		case MID_PATCH:
			if (row.patchname)
			{
				patch_t *patch = W_CachePatchName(row.patchname, ZT_CACHE);
				Patch(row.status & MIF_CENTERED && patch ? (320 - patch->width) / 2 : x, o, 0, patch);
			}
			o += 9;
			break;
		case MID_TEXT:
		case MID_TEXTALT:
			// Notes of the spacer kind wait until the box is open, while rows of other kinds
			// appear at once. The height is added either way, so the layout does not jump.
			if (!page.opening || (row.status & MIK_MASK) != MIK_SPACER)
				DrawTextRow(page, row, o, selected);
			// A text entry needs 22 pixels because its 15 pixel box hangs below the label; other
			// rows take 9.
			o += (row.status & MIK_MASK) == MIK_CVAR && (row.status & MCV_MASK) == MCV_TEXT ? 22 : 9;
			break;
		case MID_JUMP: o += 4; break;
		case MID_GAP: o += row.argument1 ? row.argument1 : 9; break;
		case MID_CAPTION:
			Text(x, o, 0, kFontMenu, row.text ? row.text : "");
			o += row.argument1 ? row.argument1 : 9;
			break;
		case MID_GRAYPATCH:
			if (row.patchname)
				Patch(x, o, 0, row.patchname, V_GetStringColormap(V_GRAYMAP));
			o += row.argument1 ? row.argument1 : 9;
			break;
		case MID_FADEDTEXTAT:
			if (row.argument1)
				o = page.my + row.argument1;
			[[fallthrough]];
		case MID_FADEDTEXT:
			Text(x, o, V_50TRANS, kFontMenu, row.text ? row.text : "");
			o += 9;
			break;
		case MID_LOCKED:
			if (row.argument1)
				o = page.my + row.argument1;
			// The row keeps its place, but its real name is not shown.
			Text(x + 8, o, V_50TRANS | V_OLDSPACING, kFontMenu, "???");
			o += 9;
			break;
		case MID_HIDDEN: break;
		default: o += 9; break;
		}
	}
	// The last section has no header after it, so its box is closed here.
	CloseSection(page, o);
	// The remainder of time over 8 moves the cursor sideways by one pixel every 8 tics.
	if (page.cursorOnText)
		Patch(x - 24 - ((I_GetTime() / 8) & 1), page.cursorY, 0, "M_CURSOR");
	else
		Patch(x - 32, page.cursorY - 5, 0, "M_CURSOR");
}

void M_DrawVideoModes()
{
	const int32_t slide = Slide(320), my = currentMenu->y;
	M_DrawMenuTooltip();
	M_DrawOptionsMovingButton();
	CentredText(160 + slide, my, V_AQUAMAP, kFontMenu, "Choose mode, reselect to change default");

	char defaultName[24];
	// Compared as text with the mode names, so the default is recognised only when a name has this
	// same width-x-height form.
	std::snprintf(defaultName, sizeof defaultName, "%dx%d", cv_scr_width.value, cv_scr_height.value);
	// At least 1, because an empty list has a column size of 0 and this number divides below.
	const int32_t size = std::max(1, optionsmenu.vidm_column_size);
	for (int32_t i = 0; i < optionsmenu.vidm_nummodes && i < MAXMODEDESCS; i++)
	{
		const optionsmenu_t::modedesc_t &mode = optionsmenu.modedescs[i];
		// The list fills downwards first. With columns of 3, mode 4 is in the second column and
		// second row, at x 132 without a slide and 23 pixels below the page's top.
		const int32_t x = 41 + slide + 91 * (i / size), y = my + 14 + 9 * (i % size);
		const char *name = mode.desc ? mode.desc : "";
		const bool isDefault = !std::strcmp(name, defaultName);
		uint32_t flags = 0;
		// One colour per name, by rank: the selection hides the default's colour, and that hides
		// the mark for a good ratio. The favourite sign still shows the default when it is
		// selected.
		if (i == optionsmenu.vidm_selected)
			flags = V_AQUAMAP;
		else if (isDefault)
			flags = V_ORANGEMAP;
		else if (mode.goodratio)
			flags = V_GREENMAP;
		Text(x, y, flags, kFontMenu, name);
		if (isDefault)
			Patch(x + TextWidth(flags, kFontMenu, name) + 2, y - 2, 0, "RHFAV");
	}

	char line[64];
	const int32_t cx = 160 + slide;
	if (optionsmenu.vidm_testingmode > 0)
	{
		std::snprintf(line, sizeof line, "Previewing mode %c%dx%d",
			SCR_IsAspectCorrect(vid.width, vid.height) ? '\x83' : '\x80', vid.width, vid.height);
		CentredText(cx, my + 75, 0, kFontMenu, line);
		CentredText(cx, my + 84, 0, kFontMenu, "Press ENTER again to keep this mode");
		const int32_t left = optionsmenu.vidm_testingmode;
		// The added 1 keeps the count from showing 0 while the preview still runs: exactly TICRATE
		// tics left reads 2 seconds, one tic fewer reads 1 second.
		std::snprintf(line, sizeof line, "Wait %d second%s", left / TICRATE + 1, left < TICRATE ? "" : "s");
		CentredText(cx, my + 93, 0, kFontMenu, line);
		CentredText(cx, my + 102, 0, kFontMenu, "or press ESC to return");
	}
	else
	{
		std::snprintf(line, sizeof line, "Current mode is %c%dx%d",
			SCR_IsAspectCorrect(vid.width, vid.height) ? '\x83' : '\x80', vid.width, vid.height);
		CentredText(cx, my + 75, 0, kFontMenu, line);
		std::snprintf(line, sizeof line,
			"\x87"
			"Default mode is %dx%d",
			cv_scr_width.value, cv_scr_height.value);
		CentredText(cx, my + 84, 0, kFontMenu, line);
		if (vid.width > 1280 || vid.height > 800)
			CentredText(cx, my + 99, (I_GetTime() / 10) & 1 ? V_REDMAP : V_YELLOWMAP, kFontMenu,
				"High resolutions will impact performance. Careful!");
		else
			CentredText(cx, my + 99, V_GREENMAP, kFontMenu, "Modes marked in GREEN are recommended.");
	}

	// The same split into column and row as for the names, so the cursor lands beside the selected
	// one.
	const int32_t column = optionsmenu.vidm_selected / size, row = optionsmenu.vidm_selected % size;
	Patch(20 + slide + 91 * column + ((I_GetTime() / 8) & 1), my + 14 + 9 * row, 0, "M_CURSOR");
}

void M_DrawSoundOptions()
{
	M_DrawGenericOptions();
	// Moves left together with the labels that M_DrawGenericOptions has just drawn. With the page
	// at 48 and no slide, the bars start at 161.
	const int32_t x = -Slide(240) - currentMenu->x + 209;
	int32_t o = currentMenu->y;
	// Must keep the order of kBars, since the rows' second argument indexes both.
	static constexpr consvar_t *kVolumes[] = {&cv_mastervolume, &cv_digmusicvolume, &cv_soundvolume};
	// The step of 9 is the height of a text row on the generic page, which keeps each bar beside
	// its label. It works because no header or gap comes before these three rows.
	for (int32_t i = 0; i < 3 && i < currentMenu->itemcount; i++, o += 9)
	{
		const int32_t bar = OPTIONS_Sound[i].argument2;
		if (bar < 0 || bar > 2)
			continue;
		const consvar_t &volume = *kVolumes[bar];
		// The same rule as AllAudio, Music and Effects, so the silent look agrees with what the
		// mute button flips.
		const bool on = bar == 0 ? (cv_gamedigimusic.value || cv_gamesounds.value)
			: bar == 1           ? cv_gamedigimusic.value != 0
								 : cv_gamesounds.value != 0;
		const int32_t c = skullAnimCounter;
		if (i == itemOn)
		{
			Text(x - 10 - c / 5, o, V_AQUAMAP, kFontMenu, kLeftArrow);
			Text(x + 113 + c / 5, o, V_AQUAMAP, kFontMenu, kRightArrow);
			if (M_SoundMuteAllowed())
				Patch(x + 120, o - 3, 0, kp_button_z[0][0]);
		}
		V_DrawFill(x, o + 1, 111, 7, 31);
		const int32_t value = std::clamp(volume.value, 0, 100);
		const int32_t colour = on ? TextColour(V_AQUAMAP) : 15;
		int32_t bx = x + 1;
		// Each full ten is a block of 10 pixels with a gap of 1, and the rest is a shorter block.
		// A value of 45 gives four blocks and one of 5 pixels; 100 fills 109 pixels and still fits
		// the 111 wide frame.
		for (int32_t tens = 0; tens < value / 10; tens++, bx += 11)
			V_DrawFill(bx, o + 2, 10, 4, colour);
		if (value % 10)
			V_DrawFill(bx, o + 2, value % 10, 4, colour);
		const int32_t d = volume.defaultvalue ? std::atoi(volume.defaultvalue) : 0;
		// The d / 10 counts the gaps between blocks, so the mark meets the bar's scale: a default
		// of 50 lies at x + 56, where the sixth block starts. slider_flip adds the one pixel kick
		// after a move.
		V_DrawFill(x + d + d / 10 + 1 + optionsmenu.slider_flip[bar], o + 1, 1, 7, 35);
		if (!on)
			Text(x + 55, o, V_60TRANS, kFontMenu, "S I L E N T");
	}
}
