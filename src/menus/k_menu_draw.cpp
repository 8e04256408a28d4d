// The menu layer of every frame: background, pause strip, the screen, the
// foreground badges, text entry, the message box and the second half of a
// wipe between screens; and the small drawing routines the screens share.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/f_finale.h"
#include "game/f_wipe.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "game/m_cond.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "info/info_wipes.h"
#include "kart/k_color.h"
#include "math/m_random.h"
#include "menus/k_menu.h"
#include "menus/k_menu_drawtools.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "render/r_draw.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_draw.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

// Composes the menu's part of a frame. M_Drawer fixes the order, back to front, and the screens
// supply their own background and draw routines through currentMenu. Much of the movement is
// worked out from fade counters and the clock, which are only read here. The scroll positions in
// menubackground are the exception: they advance as the background is drawn, so drawing it twice
// in a frame would double their speed.
menubackground_t menubackground;

void M_ResetMenuBackground()
{
	menubackground = {};
}

using namespace menudraw;

namespace
{
constexpr int32_t kFontHud = 0, kFontThin = 2;
constexpr uint16_t kSlate = 72;

// 2^(9 - fade): the box rises from 256 pixels below its place to 1.
int32_t RiseOffset(int32_t fade, int32_t full)
{
	// At full and beyond, the offset stays at 1 and does not reach 0. The clamp keeps the shift
	// from going negative or growing past 4096.
	return 1 << std::clamp(full - fade, 0, 12);
}

int32_t PatchHeight(const char *name)
{
	const patch_t *patch = W_CachePatchName(name, ZT_CACHE);
	return patch ? patch->height : 0;
}

bool PlaybackMenuShown()
{
	return menuactive && currentMenu == &PAUSE_PlaybackMenuDef;
}

bool GamepadInUse()
{
	return cv_currprofile.value >= 0 || G_GetNumAvailableGamepads() > 0;
}

// Splits text at line breaks; false (and the console line) for a line over 255 characters.
bool SplitLines(const char *text, const char *who, std::vector<std::string> *lines)
{
	const char *start = text;
	for (const char *c = text;; c++)
	{
		if (*c != '\n' && *c)
			continue;
		// Lines before the long one have already been added when this fails, so callers should not
		// use the list after false. An empty text yields one empty line, and a trailing break adds
		// one more.
		if (c - start > 255)
		{
			CONS_Printf("%s: too long segment in %s\n", who, text);
			return false;
		}
		lines->emplace_back(start, c);
		if (!*c)
			return true;
		start = c + 1;
	}
}

// ---------------------------------------------------------------- the frame's pieces

void DrawBackground()
{
	// currentMenu is used without a test; M_Drawer calls this only when it is set.
	if (gamestate == GS_MENU && M_GameTrulyStarted())
	{
		if (currentMenu->backgroundroutine)
			currentMenu->backgroundroutine();
		else
			M_DrawMenuBackground();
		return;
	}
	if (!M_GameTrulyStarted() && !G_GamestateUsesLevel())
		M_DrawGonerBack();
	else
	{
		// Over a running game the picture is darkened so the menu stands out. During a wipe and in
		// the playback menu it is left as it is.
		if (!WipeInAction && !PlaybackMenuShown())
			V_DrawFadeScreen(122, 3);
		if (currentMenu->backgroundroutine && (currentMenu->flags & MENUF_BGINGAME))
			currentMenu->backgroundroutine();
	}
}

void DrawPauseStrip()
{
	if (!paused || demo.playback || !(menuactive || cv_showhud.value))
		return;
	// With the menu open the strip keeps its place on the virtual screen; otherwise it is tied to
	// the top left corner of the real one.
	const uint32_t snap = menuactive ? 0 : (V_SNAPTOTOP | V_SNAPTOLEFT);
	Patch(0, 0, snap | V_ADD, "M_STRIPU");
	Patch(0, -5, snap, "M_PAUSET");
}

void DrawFocusLost()
{
	if (!window_notinfocus || !cv_showfocuslost.value)
		return;
	V_DrawFill(105, 89, 110, 22, 159);
	CentredText(160, 96, V_AQUAMAP | V_FORCEUPPERCASE, kFontHud, "Focus Lost");
}

// The answer labels and their buttons right-aligned under the band.
void DrawAnswers(int32_t right, int32_t y)
{
	const menumessage_t &m = menumessage;
	// While the box waits, both answers blink together, 16 tics on and 16 off. Once it is closing,
	// the chosen one stays lit and its label turns aqua at counts 3 and 2.
	const bool blinkon = (m.timer % 32) < 16;
	const bool confirmlit = m.closing ? m.answer == 1 : blinkon;
	const bool defaultlit = m.closing ? m.answer != 1 : blinkon;
	const bool aqua = m.closing == 2 || m.closing == 3;
	const bool pad = GamepadInUse();

	// Laid out from right to left, with x as the left edge of what has been drawn so far; each
	// piece must move x before it draws.
	int32_t x = right - TextWidth(0, kFontThin, m.defaultlabel);
	Text(x, y, defaultlit && aqua ? uint32_t{V_AQUAMAP} : 0u, kFontThin, m.defaultlabel);
	x -= 2;
	if (pad)
	{
		x -= 14;
		yrvo::Draw::Chain(x, y).button(yrvo::Draw::Button::x, defaultlit);
		x -= 14;
		yrvo::Draw::Chain(x, y).button(yrvo::Draw::Button::b, defaultlit);
	}
	else
		M_DrawMediocreKeyboardKey("ESC", &x, y, defaultlit);
	if (m.confirmlabel)
	{
		x -= 12 + TextWidth(0, kFontThin, m.confirmlabel);
		Text(x, y, confirmlit && aqua ? uint32_t{V_AQUAMAP} : 0u, kFontThin, m.confirmlabel);
		x -= 2;
	}
	// Drawn even without a confirm label. The confirm button then stands beside the others in
	// front of the single label.
	if (pad)
	{
		x -= 14;
		yrvo::Draw::Chain(x, y).button(yrvo::Draw::Button::a, confirmlit);
	}
	else
		M_DrawMediocreKeyboardKey("ENTER", &x, y, confirmlit);
}
} // namespace

// ---------------------------------------------------------------- the frame

void M_Drawer()
{
	// Must come before any drawing, while the screen still holds the old picture that the wipe
	// starts from.
	if (menuwipe)
		F_WipeStartScreen();
	if (menuactive && currentMenu)
		DrawBackground();
	DrawPauseStrip();
	if (menuactive && currentMenu)
	{
		if (currentMenu->drawroutine)
			currentMenu->drawroutine();
		M_DrawMenuForeground();
		if (currentMenu == &MainDef)
			F_VersionDrawer();
		if (menutyping.active)
			M_DrawMenuTyping();
		M_DrawMenuMessage();
	}
	if (menuwipe)
	{
		// Taken after the whole menu layer is drawn, so the wipe ends on the finished frame. The
		// focus box is drawn later and is not part of either picture.
		F_WipeEndScreen();
		F_RunWipe(19, wipedefs[19], false, "FADEMAP0", true, false);
		menuwipe = false;
	}
	DrawFocusLost();
}

// ---------------------------------------------------------------- the title-menu background

void M_PickMenuBGMap()
{
	std::vector<int16_t> maps;
	for (int32_t i = 0; i < nummapheaders; i++)
	{
		const mapheader_t *header = mapheaderinfo[i];
		if (!header || header->maplump == -1 || !header->picture)
			continue;
		if (header->typeoflevel & (TOL_SPECIAL | TOL_VERSUS) || header->menuflags & LF2_HIDEINMENU)
			continue;
		// The first level of a cup qualifies even if it was not visited, so there can be
		// candidates before much has been played.
		const bool firstofcup = header->cup && header->cup->cachedlevels[0] == i;
		if (!(header->menuflags & LF2_NOVISITNEEDED) && !(header->records.mapvisited & MV_VISITED) && !firstofcup)
			continue;
		// The list holds indexes from 0, while the lock test takes map numbers from 1.
		if (M_MapLocked(static_cast<uint16_t>(i + 1)))
			continue;
		maps.push_back(static_cast<int16_t>(i));
	}
	// With no candidate the index falls back to 0, which also avoids drawing a random number from
	// an empty range.
	menubackground.mapid = maps.empty() ? 0 : maps[M_RandomKey(static_cast<int32_t>(maps.size()))];
}

void M_UpdateMenuBGImage(int32_t mode)
{
	char name[9] = "MENUI000";
	if (currentMenu && currentMenu->items && itemOn >= 0 && itemOn < currentMenu->itemcount)
		if (const char *patch = currentMenu->items[itemOn].patchname; patch && *patch)
			std::snprintf(name, sizeof name, "%s", patch);
	// Compared before the copy, as the old name is lost afterwards.
	const bool changed = std::strcmp(name, menubackground.imagename) != 0;
	std::memcpy(menubackground.imagename, name, sizeof name);
	// Mode 1 shows the image in place and picks a new map. Mode 0 lets a changed image slide in
	// from 240 pixels away, and an unchanged one stays put.
	if (mode == 1)
	{
		menubackground.imagescroll = 0;
		M_PickMenuBGMap();
	}
	else if (mode == 0 && changed)
		menubackground.imagescroll = 240 * FRACUNIT;
}

void M_DrawMenuBackground()
{
	if (menubackground.mapid < 0 || menubackground.mapid >= nummapheaders || !mapheaderinfo[menubackground.mapid])
		M_PickMenuBGMap();
	// The check is repeated because the pick can fall back to map 0 when there are no maps at all;
	// the plain patch is drawn then.
	const mapheader_t *header = menubackground.mapid < nummapheaders ? mapheaderinfo[menubackground.mapid] : nullptr;
	const uint8_t *slate = R_GetTranslationColormap(TC_RAINBOW, kSlate, GTC_CACHE);
	if (header && header->picture)
		V_DrawStretchyFixedPatch(0, 0, FRACUNIT, FRACUNIT, 0, header->picture, slate);
	else
		Patch(0, 0, 0, "MENUBG4", slate);
	Patch(0, 0, V_ADD, "MENUCUTD");
	Patch(0, 0, 0, "MENUCUT");
	const int32_t slide = -menubackground.imagescroll / FRACUNIT;
	Patch(slide, 0, 0, "MENUBG1");
	Patch(slide, 0, 0, menubackground.imagename);
	Patch(0, 216, V_SUBTRACT, "MENUBG2");

	const patch_t *band1 = W_CachePatchName("MENUBGT1", ZT_CACHE);
	const patch_t *band2 = W_CachePatchName("MENUBGT2", ZT_CACHE);
	const int32_t s1 = menubackground.text1scroll / FRACUNIT, s2 = menubackground.text2scroll / FRACUNIT;
	// Two copies end to end cover the gap that opens as the first one scrolls out. The horizontal
	// band works the same way.
	Patch(8, -s1, V_SUBTRACT, "MENUBGT1");
	Patch(8, band1->height - s1, V_SUBTRACT, "MENUBGT1");
	Patch(-s2, 192, V_ADD, "MENUBGT2");
	Patch(band2->width - s2, 192, V_ADD, "MENUBGT2");

	// A slow frame stops the bands rather than jumping them.
	if (renderdeltatics > 2 * FRACUNIT)
		return;
	const auto advance = [](fixed16_t *scroll, int32_t length) {
		// Without this test a band of length 0 would keep the loop below from ending. For a band
		// 100 long at 98, one tic adds 6 and the wrap leaves 4.
		if (length <= 0)
			return;
		*scroll += 6 * renderdeltatics;
		const fixed16_t span = length * FRACUNIT;
		while (*scroll > span)
			*scroll -= span;
	};
	advance(&menubackground.text1scroll, band1->height);
	advance(&menubackground.text2scroll, band2->width);
	// At 36 pixels a tic, the 240 pixels of a new image are covered in about 7 tics.
	if (menubackground.imagescroll > 0)
		menubackground.imagescroll = std::max(0, menubackground.imagescroll - 36 * renderdeltatics);
}

void M_DrawExtrasBack()
{
	Patch(0, 0, 0, "M_XTRABG");
}

void M_DrawMenuForeground()
{
	if (gamestate == GS_MENU && setup_numplayers >= 1 && setup_numplayers <= 4 && currentMenu != &PLAY_CharSelectDef &&
		currentMenu != &MISC_ChallengesDef)
	{
		// The patches add up to the player count: one A for 1, two A for 2, B and A for 3, two B
		// for 4.
		const int32_t h = PatchHeight("MENUPLRA");
		const bool big = setup_numplayers >= 3;
		Patch(big ? 2 : -6, 198 - h, 0, big ? "MENUPLRB" : "MENUPLRA");
		if (setup_numplayers >= 2)
			Patch(big ? 15 : 7, 192 - h, 0, setup_numplayers == 4 ? "MENUPLRB" : "MENUPLRA");
		char badge[9];
		// The name takes eight characters and the terminator, which fills the buffer; the
		// remainder keeps the number to one digit.
		std::snprintf(badge, sizeof badge, "OPPRNK0%d", setup_numplayers % 10);
		Patch(big ? 44 : 36, 198 - h, 0, badge);
	}
	if (PlaybackMenuShown())
		return;
	// Shown when the resolution is not a whole multiple of 320x200.
	if (vid.width % 320 || vid.height % 200)
		Patch(0, 0, 0, "WEIRDRES");
}

// ---------------------------------------------------------------- the message box

void M_DrawMenuMessage()
{
	const menumessage_t &m = menumessage;
	if (!m.active)
		return;
	const int32_t x0 = (320 - m.width) / 2;
	// The box is centred and lifted into place by the fade: 256 pixels too low at 1, 2 at 8, and 1
	// from 9 on.
	const int32_t y = (200 - m.height) / 2 + RiseOffset(m.fade, 9);
	V_DrawFadeScreen(31, m.fade);
	V_DrawFill(0, y, 320, m.height, 159);
	if (m.header)
		Text(x0, y - 10, V_AQUAMAP, kFontThin, m.header);
	if (m.defaultlabel)
		DrawAnswers(x0 + m.width, y + m.height + 1);
	std::vector<std::string> lines;
	// The band and the answers are already drawn, so a message with an overlong line leaves a box
	// without text that can still be answered.
	if (!SplitLines(m.message, "M_DrawMenuMessage", &lines))
		return;
	for (std::size_t i = 0; i < lines.size(); i++)
		CentredText(160, y + 4 + 8 * static_cast<int32_t>(i), 0, kFontHud, lines[i].c_str());
}

// ---------------------------------------------------------------- text entry

namespace
{
constexpr int32_t kKeyWidth = 22, kKeyRow = 12, kKeyboardX = 29;

const char *KeyLabel(int16_t code, char *buffer)
{
	switch (code)
	{
	case 13: return "OK";
	case 32: return "Space";
	case 8: return "\x1C";
	case 183: return "\x1A";
	default:
		// The label lives in the caller's buffer of two bytes, so it must be drawn before the next
		// call reuses it.
		buffer[0] = static_cast<char>(code);
		buffer[1] = '\0';
		return buffer;
	}
}

void DrawKeyboard(int32_t top)
{
	const menutyping_t &t = menutyping;
	// Shift and caps lock cancel each other out, so shift gives the plain layout while caps lock
	// is on.
	const auto layout = t.shift != t.capslock ? shift_virtualKeyboard : virtualKeyboard;
	const bool up = t.fade >= 18;
	int32_t cursor = t.keyboardx;
	// A cell holding 1 continues the wide key to its left, so the cursor walks back to that key's
	// first cell. The plain layout is read for this, and wide keys must therefore cover the same
	// cells in both layouts.
	while (cursor > 0 && virtualKeyboard[t.keyboardy][cursor] == 1)
		cursor--;
	for (int32_t row = 0; row < VIRTUALKEYBOARD_ROWS; row++)
	{
		const int32_t y = top + row * kKeyRow;
		for (int32_t column = 0; column < VIRTUALKEYBOARD_COLUMNS; column++)
		{
			const int16_t code = layout[row][column];
			if (code == 1)
				continue;
			int32_t span = 1;
			while (column + span < VIRTUALKEYBOARD_COLUMNS && layout[row][column + span] == 1)
				span++;
			// One pixel is left free between keys, so a key of 3 cells is 65 wide.
			const int32_t x = kKeyboardX + column * kKeyWidth, w = span * kKeyWidth - 1;
			int32_t colour = row == VIRTUALKEYBOARD_ROWS - 1 || column >= 10 ? 27 : 25;
			if (code == 183 && (t.shift || t.capslock))
				colour = 22;
			const bool selected = row == t.keyboardy && column == cursor;
			bool pressed = false;
			// Keys light up only once the keyboard has finished rising. Back and extra light their
			// own keys wherever the cursor stands, and OK stays lit while the entry closes.
			if (up)
				pressed = (code == 8 && M_MenuBackHeld(0)) || (code == 183 && M_MenuExtraHeld(0)) ||
					(selected && M_MenuConfirmHeld(0)) || (code == 13 && t.closing);
			if (pressed)
				colour += 4;
			if (selected)
				V_DrawFill(x - 1, y - 1, w + 2, 13, 121);
			V_DrawFill(x, y, w, 11, colour);
			if (code == 183)
			{
				// The small box in the corner is filled while caps lock is on, which tells it
				// apart from a held shift.
				V_DrawFill(x, y, 4, 4, 31);
				if (t.capslock)
					V_DrawFill(x + 1, y + 1, 2, 2, 121);
			}
			char buffer[2];
			const char *label = KeyLabel(code, buffer);
			const uint32_t flags = selected ? uint32_t{V_AQUAMAP} : 0u;
			if (code == 8 || code == 183)
				CentredText(x + w / 2, y + 1 + (code == 8 ? 1 : 2), flags, kFontHud, label);
			else
				CentredText(x + w / 2, y + 2, flags, kFontThin, label);
		}
	}
}
} // namespace

void M_DrawMenuTyping()
{
	const menutyping_t &t = menutyping;
	if (!t.active)
		return;
	// Typing on a real keyboard needs only the first 9 steps of the fade; the on-screen keyboard
	// uses 9 more.
	const int32_t end = t.keyboardtyping ? 9 : 18;
	V_DrawFadeScreen(31, (t.fade + 1) / 2);
	// The field rises to 80 by step 9, then moves up a pixel a step to 71 at 18, making room for
	// the on-screen keyboard.
	const int32_t y = t.fade <= 8 ? 80 + RiseOffset(t.fade, 9) : 89 - t.fade;
	const menuitem_t *item = currentMenu && currentMenu->items && itemOn >= 0 && itemOn < currentMenu->itemcount
		? &currentMenu->items[itemOn]
		: nullptr;
	if (item && item->text)
		Text(29, y - 2, V_AQUAMAP, kFontThin, item->text);
	if (item && item->tooltip)
	{
		Patch(0, 0, 0, "MENUHINT");
		CentredText(160, 12, 0, kFontThin, item->tooltip);
	}
	V_DrawFill(29, y + 9, 263, 14, 159);
	V_DrawFill(28, y + 8, 265, 1, 121);
	V_DrawFill(28, y + 23, 265, 1, 121);
	V_DrawFill(28, y + 8, 1, 16, 121);
	V_DrawFill(292, y + 8, 1, 16, 121);
	const char *text = t.cache ? t.cache : "";
	const std::size_t length = std::strlen(text);
	// Shows the last 36 characters, so the end being typed stays in view.
	const char *shown = length > 36 ? text + length - 36 : text;
	M_DrawCaretString(32, y + 12, shown, 0);
	if (skullAnimCounter < 4 && !t.closing && t.fade >= end)
		Text(32 + TextWidth(0, kFontThin, shown), y + 13, 0, kFontThin, "_");
	if (t.fade >= 10)
		DrawKeyboard(y + 26 + (t.fade <= 17 ? RiseOffset(t.fade, 18) : 0));
	const int32_t hinty = 187 + 3 * std::max(0, 9 - t.fade);
	Text(29, hinty, V_GRAYMAP, kFontThin,
		t.keyboardtyping ? "Type using your keyboard. Press Enter to confirm & exit."
						 : "Type using the Virtual Keyboard. Use the 'OK' button to confirm & exit.");
}

// ---------------------------------------------------------------- shared routines

fixed16_t M_TimeFrac(int32_t tics, int32_t duration)
{
	// A zero duration counts as finished, which also keeps the division below from failing.
	if (duration <= 0 || tics >= duration)
		return FRACUNIT;
	// The part of the current tic is added so that movement is smooth between tics: 3 and a half
	// tics of 10 give 22937, or 0.35. The 64-bit product matters from 32768 tics on.
	return static_cast<fixed16_t>((static_cast<int64_t>(tics) * FRACUNIT + rendertimefrac_unpaused) / duration);
}

fixed16_t M_ReverseTimeFrac(int32_t tics, int32_t duration)
{
	if (duration <= 0 || tics <= 0 || tics > duration)
		return 0;
	// Here tics counts down, so the part of a tic already past belongs to the elapsed time. With 4
	// of 10 left at the start of a tic, the result is 26215, about 0.4.
	const int64_t left = static_cast<int64_t>(duration - tics) * FRACUNIT + rendertimefrac_unpaused;
	return static_cast<fixed16_t>(FRACUNIT - left / duration);
}

fixed16_t M_DueFrac(uint32_t start, int32_t duration)
{
	const uint32_t now = I_GetTime();
	// A start still ahead counts as 0 tics, since the unsigned difference would otherwise be huge.
	// The cap keeps a long wait from turning negative.
	return M_TimeFrac(now > start ? static_cast<int32_t>(std::min<uint32_t>(now - start, INT32_MAX)) : 0, duration);
}

void M_DrawCursorHand(int32_t x, int32_t y)
{
	Patch(x - 25 + static_cast<int32_t>((I_GetTime() / 8) & 1), y, 0, "M_CURSOR");
}

void M_DrawUnderline(int32_t left, int32_t right, int32_t y)
{
	// Hidden while a transition between screens is still running.
	if (menutransition.tic != menutransition.target)
		return;
	V_DrawFill(left - 1, y + 5, right - left + 11, 2, 31);
}

void M_DrawTextBox(int32_t x, int32_t y, int32_t width, int32_t lines)
{
	V_DrawFill(x + 5, y + 5, 8 * width + 6, 8 * lines + 6, 159);
}

void M_DrawMediocreKeyboardKey(const char *label, int32_t *x, int32_t y, bool pressed)
{
	// On entry x is the right edge of the key and on return its left edge, so the caller can go on
	// placing things to the left.
	const int32_t w = TextWidth(0, kFontHud, label) + 2;
	*x -= w;
	// A raised key shows a 2 pixel edge below it; a pressed one moves down by those 2 pixels
	// instead.
	if (!pressed)
		V_DrawFill(*x - 1, y + 10, w, 2, 24);
	else
		y += 2;
	V_DrawFill(*x - 1, y, w, 10, 16);
	Text(*x, y + 1, 0, kFontHud, label);
}

void M_DrawCaretString(int32_t x, int32_t y, const char *text, uint32_t flags)
{
	std::string shown;
	for (const char *c = text; *c; c++)
	{
		// A caret and a digit become one colour byte, so ^5 turns into 0x85. A caret before
		// anything else, or at the end, is kept as text; reading one ahead is fine because the
		// terminator is there.
		if (c[0] == '^' && c[1] >= '0' && c[1] <= '9')
		{
			shown.push_back(static_cast<char>(0x80 + (c[1] - '0')));
			c++;
			continue;
		}
		shown.push_back(*c);
	}
	Text(x, y, flags, kFontThin, shown.c_str());
}
