// The online screens' drawers: the hub's plates, the host settings and the
// address entry on their diagonals, the room halves, the server rows, the
// footer naming the list's source and the channel card behind them.
#include <cstdio>
#include <cstring>

#include "console/cvar_table.h"
#include "core/m_joinedips.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "info/info_gametypes.h"
#include "kart/k_color.h"
#include "menus/k_menu_drawtools.h"
#include "menus/k_menu_online.h"
#include "menus/k_menu_screens.h"
#include "net/d_serverlist.h"
#include "render/r_draw.h"
#include "screen/v_video.h"

namespace
{
constexpr uint32_t kAqua = V_AQUAMAP, kOrange = V_ORANGEMAP, kHalf = V_50TRANS;
using menudraw::CentredText;
using menudraw::Patch;
using menudraw::Text;
using menudraw::TextWidth;

constexpr int32_t kFontHud = 0, kFontMenu = 1, kFontThin = 2, kFontGamemode = 20;
constexpr uint16_t kLitColour = 60, kPlainColour = 52;

// Integer division holds the offset for five counts of skullAnimCounter, so the arrows move in
// whole pixels. M_DrawMPHost subtracts it on the left and adds it on the right, which moves its
// two arrows apart together.
int32_t Wobble()
{
	return skullAnimCounter / 5;
}

const uint8_t *PlateColormap(bool lit)
{
	return lit ? R_GetTranslationColormap(TC_RAINBOW, kLitColour, GTC_CACHE)
			   : R_GetTranslationColormap(TC_DEFAULT, kPlainColour, GTC_CACHE);
}

// x is the right edge: a text 40 pixels wide at x 294 starts at 254. The width is measured with
// the same flags and font as the drawing, or the edge would drift.
void RightText(int32_t x, int32_t y, uint32_t flags, int32_t font, const char *text)
{
	Text(x - TextWidth(flags, font, text), y, flags, font, text);
}

// Gives the plural ending, not the number: empty for 1, "s" otherwise, so zero reads "0 servers
// found".
const char *ServerCount(int32_t count)
{
	return count == 1 ? "" : "s";
}

void DrawServerRow(const serverlistentry_t &entry, int32_t y, bool selected)
{
	// A full server stays in the list but is drawn half transparent: 8 of 8 is dimmed, 7 of 8 is
	// not.
	const uint32_t trans = entry.numberofplayer >= entry.maxplayer ? kHalf : 0;
	// The bound keeps the plate's digit within 1 to 3; typeclass 1 on the selected row gives
	// "M_SERH2". A higher class gets no plate, but its texts are still drawn.
	if (entry.typeclass < 3)
	{
		char plate[9];
		std::snprintf(plate, sizeof plate, "M_SER%c%c", selected ? 'H' : 'V', '1' + entry.typeclass);
		Patch(18, y, trans, plate);
	}
	Text(29, y + 6, trans, kFontThin, entry.servername);
	char number[24];
	// The remainder keeps the column at three digits: 45 shows as "045", and 1045 does too.
	std::snprintf(number, sizeof number, "%03u", entry.time % 1000);
	Text(209, y + 7, trans, kFontThin, number);
	std::snprintf(number, sizeof number, "%02u/%02u", entry.numberofplayer, entry.maxplayer);
	Text(232, y + 7, trans, kFontThin, number);
	// Class 2 shows its gametype's name where the other classes show the average power level;
	// there -1 stands for "no level" and is not printed as a number.
	if (entry.typeclass == 2)
		RightText(294, y, trans, kFontThin, entry.gametypename);
	else
	{
		if (entry.avgpwrlv == -1)
			std::snprintf(number, sizeof number, "No Pwr");
		else
			std::snprintf(number, sizeof number, "%04d Pwr", entry.avgpwrlv);
		RightText(294, y, trans, kFontThin, number);
	}
	// Speeds from 3 up have no gear picture. Speed 1 gives "M_SGEAR2", whose eight characters and
	// terminator exactly fill the buffer.
	if ((entry.typeclass == 0 || entry.typeclass == 2) && entry.kartspeed < 3)
	{
		char gear[9];
		std::snprintf(gear, sizeof gear, "M_SGEAR%c", '1' + entry.kartspeed);
		Patch(269, y + 9, trans, gear);
	}
}

// Takes no lock itself: it must run with k_menu_mutex held, as M_GetWaitingMode requires of its
// readers.
void DrawBrowserStatus()
{
	const int32_t mx = currentMenu->x, my = currentMenu->y;
	const int32_t mode = M_GetWaitingMode();
	const int32_t count = static_cast<int32_t>(serverlistcount);
	const int32_t announced = static_cast<int32_t>(serverlistultimatecount);
	char text[64];
	// The list counts as settled only when no worker is busy and as many servers have arrived as
	// were announced. With 3 of 5 in and the mode back at 0, the line still reads "3/5 servers
	// found..." beside the spinner.
	if (mode == 0 && count >= announced)
	{
		std::snprintf(text, sizeof text, "%d server%s found", count, ServerCount(count));
		RightText(320 - mx, my + 9, kAqua, kFontMenu, text);
		return;
	}
	if (mode == 1)
		std::snprintf(text, sizeof text, "Checking for updates...");
	else if (mode == 2)
		std::snprintf(text, sizeof text, "Loading server list...");
	else
		std::snprintf(text, sizeof text, "%d/%d server%s found...", count, announced, ServerCount(announced));
	RightText(308 - mx, my + 9, kAqua, kFontMenu, text);
	static const char spinner[] = "-\\|/";
	// The picture changes once in four tics and the cycle repeats after 16. The character is
	// wrapped in a two-byte string because the text routine takes a string.
	const char spin[2] = {spinner[(mpmenu.ticker / 4) % 4], '\0'};
	CentredText(316 - mx, my + 9, kAqua, kFontHud, spin);
}
} // namespace

void M_DrawMasterServerReminder()
{
	// The strip covers rows 189 to 199, the bottom of the 200-row screen, so the screens call this
	// last to keep it over their own pictures.
	V_DrawFadeFill(0, 189, 320, 11, 0, 31, 5);
	char text[300];
	// An address too long for the buffer is cut off, and a missing string shows as empty quotes.
	// The colour then tells a changed setting (orange) from the default (aqua).
	std::snprintf(text, sizeof text, "List via \"%s\"", cv_masterserver.string ? cv_masterserver.string : "");
	CentredText(160, 190, CV_IsSetToDefault(&cv_masterserver) ? kAqua : kOrange, kFontThin, text);
}

void M_DrawBlzaChannelAlignable(bool centered)
{
	V_DrawFill(0, 0, 320, 200, 25);
	Patch(centered ? 160 : 75, 104, 0, "M_BLZACH");
	// The effect comes after the fill and the card so that it works on both.
	V_DrawVhsEffect(false);
}

void M_DrawBlzaChannel()
{
	M_DrawBlzaChannelAlignable(false);
}

// Also the backdrop of the host and address screens, which call it first and draw their rows over
// the opened panel. b carries the height down the list: a row takes 34 pixels plus its open width,
// so with extend[0].current at 100 the second plate's row starts at 32 + 134 = 166.
void M_DrawMPOptSelect()
{
	M_DrawMenuTooltip();
	int32_t b = 32;
	for (int32_t i = 0; i < PLAY_MP_OptSelectDef.itemcount; i++)
	{
		const menuitem_t &item = PLAY_MP_OptSelect[i];
		// extend has three entries while the hub's last row, mpos_back, has index 3; rows past the
		// array count as closed.
		const int32_t e = i < 3 ? mpmenu.extend[i].current : 0;
		if ((item.status & MID_MASK) != MID_TEXT)
		{
			b += e + 34;
			continue;
		}
		const int32_t a = 132 + 17 * i;
		// A plate that is sliding open stays lit although currentMenu has already moved on to the
		// screen inside it.
		const bool lit = (currentMenu == &PLAY_MP_OptSelectDef && itemOn == i) || (i < 3 && mpmenu.extend[i].extend);
		const uint8_t *colormap = PlateColormap(lit);
		// Builds the slanted panel from strips two pixels high, each one pixel left of and two
		// above the last. With e at 4, three strips lie at b + 4, b + 2 and b. The test on e
		// matters because a closed row would otherwise still draw one strip.
		for (int32_t k = 0; e && k < e / 2 + 1; k++)
			V_DrawFill(e / 2 - 113 + 131 + 17 * i - k, b + e - 2 * k, 226, 2, 169);
		// The plate rides down the same slope, half of e to the right and e down, while its label
		// stays at the top of the panel.
		Patch(a + e / 2, b + e, 0, "M_PLAT2", colormap);
		const int32_t width = TextWidth(0, kFontGamemode, item.text);
		Text(a - width / 2, b - 3, 0, kFontGamemode, item.text, colormap);
		b += e + 34;
	}
	M_DrawMasterServerReminder();
}

void M_DrawMPHost()
{
	M_DrawMPOptSelect();
	const int32_t last = PLAY_MP_HostDef.itemcount - 1;
	int32_t x = 40, y = 64;
	for (int32_t i = 0; i < PLAY_MP_HostDef.itemcount; i++)
	{
		const menuitem_t &item = PLAY_MP_Host[i];
		const bool selected = currentMenu == &PLAY_MP_HostDef && itemOn == i;
		// The last row is the start button, which has a fixed place and takes no part in the
		// stepping of the rows above.
		if (i == last)
		{
			Patch(202, 100, 0, "M_BUTTGO", PlateColormap(selected));
			CentredText(202 + 16, 97, 0, kFontGamemode, item.text);
			continue;
		}
		const uint16_t display = item.status & MID_MASK;
		if (display == MID_FADEDTEXT)
			Text(x, y, kHalf, kFontThin, item.text);
		else if (display == MID_TEXT)
		{
			Text(x, y, selected ? kAqua : 0, kFontThin, item.text);
			// The gametype row is recognised by its handler, so it may move within the menu but
			// must keep this routine to show its value and arrows.
			if (item.action.routine == M_HandleHostMenuGametype)
			{
				const char *name = gametypes[menugametype] ? gametypes[menugametype]->name : "";
				RightText(x + 138, y, kAqua, kFontThin, name);
				if (selected)
				{
					Text(x + 128 - TextWidth(0, kFontThin, name) - Wobble(), y, kAqua, kFontMenu, "\x1C");
					Text(x + 140 + Wobble(), y, kAqua, kFontMenu, "\x1D");
				}
			}
		}
		else
			continue;
		// Rows step along the panel's slant: (40,64), (45,75), (50,86). Hidden rows skip this
		// step, so they leave no gap.
		x += 5;
		y += 11;
	}
	char text[64];
	const int16_t gt = menugametype;
	// The game speed is shown for circuit gametypes; others, and an index outside the table, show
	// the fixed text instead.
	if (gt >= 0 && gt < numgametypes && gametypes[gt] && (gametypes[gt]->rules & GTR_CIRCUIT))
		std::snprintf(text, sizeof text, "(%s)", cv_kartspeed.string ? cv_kartspeed.string : "");
	else
		std::snprintf(text, sizeof text, "(Time/Points)");
	RightText(294, 84, kAqua, kFontThin, text);
	std::snprintf(text, sizeof text, "(Advertise: %s)", cv_advertise.string ? cv_advertise.string : "");
	RightText(294, 98, CV_IsSetToDefault(&cv_advertise) ? kAqua : kOrange, kFontThin, text);
	M_DrawMasterServerReminder();
}

void M_DrawMPJoinIP()
{
	M_DrawMPOptSelect();
	int32_t x = 73, y = 133;
	for (int32_t i = 0; i < PLAY_MP_JoinIPDef.itemcount; i++)
	{
		const menuitem_t &item = PLAY_MP_JoinIPDef.items[i];
		if ((item.status & MID_MASK) != MID_TEXT)
			continue;
		const bool selected = currentMenu == &PLAY_MP_JoinIPDef && itemOn == i;
		const uint32_t colour = selected || (item.status & (MIK_ARROWS | MIK_CVAR)) ? kAqua : 0;
		const char *text = item.text;
		int32_t tx = x;
		if (i >= mpjoin_slot1)
		{
			// Slot rows map to the remembered addresses by their distance from the first:
			// mpjoin_slot2 shows entry 1. The name is preferred, then the address, then dashes for
			// an empty slot.
			const joinedip_t &entry = joinedIPlist[i - mpjoin_slot1];
			text = entry.name[0] ? entry.name : entry.address[0] ? entry.address : "---";
			if (i == mpjoin_slot1)
				tx += 8;
		}
		Text(tx, y, colour, kFontThin, text);
		if ((item.status & MIK_MASK) == MIK_CVAR && (item.status & MCV_MASK) == MCV_TEXT && item.action.cvar)
		{
			// A text setting gets a typing box. When selected, its text moves from 18 to 26 pixels
			// in, which makes room for the moving arrow.
			Patch(x + 12, y - 2, 0, "M_TYPEB", PlateColormap(true));
			Text(x + (selected ? 26 : 18), y, 0, kFontThin, item.action.cvar->string ? item.action.cvar->string : "");
			if (selected)
				Text(x + 17 + Wobble(), y + 1, kAqua, kFontHud, "\x1D");
		}
		x += 5;
		y += 11;
	}
}

void M_DrawMPRoomSelect()
{
	const uint8_t *dimmed = R_GetTranslationColormap(TC_RAINBOW, 3, GTC_CACHE);
	Patch(0, 0, 0, "BG_MPS21", mpmenu.room == 0 ? nullptr : dimmed);
	Patch(0, 0, 0, "BG_MPS22", mpmenu.room == 1 ? nullptr : dimmed);
	Patch(160, 0, 0, "MPSPLIT1");
	// The height test comes before the remainder below, which would otherwise divide by zero.
	if (patch_t *column = W_CachePatchName(mpmenu.room ? "MP_SCR2" : "MP_SCR1", ZT_CACHE); column && column->height)
	{
		// Scrolls two pixels upwards a tic and wraps at the picture's height. At height 100 and
		// ticker 60 the top is -20, and the copies follow without a gap at 80 and 180.
		const int32_t top = -((2 * mpmenu.ticker) % column->height);
		for (int32_t k = 0; k < 3; k++)
			Patch(mpmenu.room ? 240 : 80, top + k * column->height, V_ADD, column);
	}
	Patch(160, 90, mpmenu.room == 0 ? 0 : kHalf, mpmenu.room == 0 ? "MP_B1" : "MP_B12");
	Patch(160, 90, mpmenu.room == 1 ? 0 : kHalf, mpmenu.room == 1 ? "MP_B2" : "MP_B22");
	Patch(0, 0, 0, "MENUHINT");
	CentredText(160, 24, 0, kFontMenu, "\xA3  Select a Room  \xA2");
	CentredText(160, 12, 0, kFontThin,
		mpmenu.room == 0 ? "Jump into a standard game of Quelvarine."
						 : "Play with community maps, characters, and gametypes. (Expect additional downloads!)");
	M_DrawMasterServerReminder();
}

void M_DrawMPServerBrowser()
{
	const bool rooms = M_SecretUnlocked(SECRET_ADDONS, false);
	const char *title = !rooms ? "Server Browser" : mpmenu.room == 0 ? "Core Servers" : "Modded Servers";
	Patch(0, 0, 0, rooms && mpmenu.room == 1 ? "BG_MPS2" : "BG_MPS1");
	Patch(0, 216, kHalf, "MENUBG2");
	// Clamped to the array's size, so a larger serverlistcount cannot lead the loop past its end.
	const int32_t count = static_cast<int32_t>(std::min<uint32_t>(serverlistcount, MAXSERVERLIST));
	for (int32_t n = 0; n < count; n++)
	{
		// With scrolln at 2 and no slide, row 2 lies at 56 and row 3 at 74. During a slide the
		// rows move by whole pixels between those places, and rows well outside the list area are
		// skipped.
		const int32_t y = 56 + mpmenu.slide - SERVER_ROW_HEIGHT * mpmenu.scrolln + SERVER_ROW_HEIGHT * n;
		if (y < 36 || y > 200)
			continue;
		DrawServerRow(serverlist[n], y, itemOn == mpsb_list && n == mpmenu.servernum);
	}
	// Painted after the rows on purpose: the fills hide those sliding up under the header. The
	// title, menu items and status must follow, or they would be covered too.
	V_DrawFill(0, 0, 320, 52, 31);
	V_DrawFill(0, 53, 320, 1, 31);
	V_DrawFill(0, 55, 320, 1, 31);
	CentredText(160, 2, 0, kFontGamemode, title);
	M_DrawGenericMenu();
	DrawBrowserStatus();
	M_DrawMasterServerReminder();
}
