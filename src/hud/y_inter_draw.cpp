/*
 * Draws the intermission screen in 320x200 units, scaled to fixed point at the draw calls.
 * Y_IntermissionDrawer paints from back to front: background, scrolling strips, title, standings,
 * round queue, then countdown or confirm button. Y_PlayerStandingsDrawer chooses the layout and
 * passes each row to the small row helpers, which read one standingsdata_t by position in the list
 * and look up per-player values by slot. The scroll offsets persist between frames and advance as
 * they are drawn, so Y_ResetIntermissionDrawer has to put them back to zero.
 */
#include "hud/y_inter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "console/command.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_party.h"
#include "game/k_profiles.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/st_stuff.h"
#include "hud/y_inter_local.h"
#include "kart/k_color.h"
#include "math/m_easing.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "resources/r_patch.h"
#include "playsim/p_user.h"
#include "race/k_boss.h"
#include "race/k_rank.h"
#include "render/r_draw.h"
#include "render/r_fps.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

using yrvo::intermission::IsLocal;
using yrvo::intermission::IsRanked;

namespace
{

constexpr int32_t kNameFont = 2, kThinFont = 2, kFileFont = 4, kTitleFont = 21, kCountdownFont = 23;
constexpr int32_t kMinimapFace = 2;
constexpr int32_t kWaitForConfirmTimer = 32767;

void DrawPicture(int32_t x, int32_t y, const char *name)
{
	V_DrawStretchyFixedPatch(x * FRACUNIT, y * FRACUNIT, FRACUNIT, FRACUNIT, 0, W_CachePatchName(name, ZT_CACHE),
		nullptr);
}

// Rows close up as the list grows: below 7 entries they stand 16 apart in one column or 15 in two,
// from 7 on 14, from 11 on 13.
int32_t RowHeight(int32_t count, bool onecolumn)
{
	if (count >= 11)
		return 13;
	if (count >= 7)
		return 14;
	return onecolumn ? 16 : 15;
}

// The row of one ranked player: plate, place, name and value.
void DrawStandingsRow(const standingsdata_t &data, int32_t pos, int32_t x, int32_t y)
{
	const int32_t slot = data.player[pos];
	// The plate and texts lift themselves by one unit here, so the caller passes the plain y; the
	// face and the extras receive a y that is already lifted.
	if (data.flash[slot])
		y--;
	DrawPicture(x, y, "R_RESBAR");
	char place[4];
	std::snprintf(place, sizeof place, "%d", data.place[pos]);
	V_DrawRightAlignedThinString(x + 13, y - 2, 0, place);
	const uint32_t namecolor = IsLocal(&players[slot]) ? static_cast<uint32_t>(V_AQUAMAP) : 0u;
	V_DrawStringScaled((x + 27) * FRACUNIT, (y - 2) * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, namecolor, nullptr,
		kNameFont, player_names[slot]);
	V_DrawRightAlignedThinString(x + 118, y - 2, 0, data.valuetext[pos]);
}

// The row's face: the character's minimap face in its colour, or the
// retired bot's mark.
void DrawRowFace(const standingsdata_t &data, int32_t pos, int32_t x, int32_t y)
{
	const int32_t slot = data.player[pos];
	const int32_t skin = data.skin[pos];
	const uint16_t colour = data.color[pos];
	if (colour == 0)
		return;
	patch_t *face = nullptr;
	const uint8_t *colormap = nullptr;
	// This test comes first, so a retired bot shows the mark whatever its skin. A skin index past
	// numskins falls through all three cases, leaves face null and draws nothing.
	if (players[slot].bot && (players[slot].pflags & PF_NOCONTEST))
	{
		face = W_CachePatchName("MINIDEAD", ZT_CACHE);
		colormap = K_HudColormap(TC_DEFAULT, colour);
	}
	else if (!R_CanShowSkinInDemo(skin))
	{
		face = kp_unknownminimap;
		colormap = K_HudColormap(TC_BLINK, colour);
	}
	else if (skin < numskins)
	{
		face = faceprefix[skin][kMinimapFace];
		colormap = K_HudColormap(skin, colour);
	}
	if (face)
		V_DrawStretchyFixedPatch((x + 14) * FRACUNIT, (y - 5) * FRACUNIT, FRACUNIT, FRACUNIT, 0, face, colormap);
}

// Beside the row, off a level: the part of the total still to count up, or
// the tally's grade.
void DrawRowExtra(const standingsdata_t &data, int32_t pos, int32_t x, int32_t extrax, int32_t y, bool right)
{
	const int32_t slot = data.player[pos];
	if (data.mode != 0)
	{
		// kNoChange means there is nothing to show, which differs from a pending amount of 0: that
		// one is drawn as "(0)".
		if (data.pending[slot] == standingsdata_t::kNoChange)
			return;
		char text[12];
		std::snprintf(text, sizeof text, "(%d)", data.pending[slot]);
		// The figure grows away from the row: in the right column it starts at extrax and runs
		// right, in the left column it ends at extrax.
		if (right)
			V_DrawStringScaled(extrax * FRACUNIT, (y - 2) * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, 0, nullptr,
				kThinFont, text);
		else
			V_DrawRightAlignedThinString(extrax, y - 2, 0, text);
		return;
	}
	const uint8_t grade = data.grade[slot];
	if (grade > 5)
		return;
	const uint8_t *colormap = K_HudColormap(TC_DEFAULT, K_GetGradeColor(grade));
	const int32_t platex = right ? x + 118 : x - 12, letterx = right ? x + 122 : x - 9;
	V_DrawStretchyFixedPatch(platex * FRACUNIT, y * FRACUNIT, FRACUNIT, FRACUNIT, 0,
		W_CachePatchName(right ? "R_INRNKR" : "R_INRNKL", ZT_CACHE), colormap);
	// Seven letters, the grade's character and the terminator take 9 of the 10 bytes.
	char letter[10];
	std::snprintf(letter, sizeof letter, "R_INRNK%c", K_GetGradeChar(grade));
	V_DrawStretchyFixedPatch(letterx * FRACUNIT, (y - 1) * FRACUNIT, FRACUNIT, FRACUNIT, 0,
		W_CachePatchName(letter, ZT_CACHE), colormap);
}

// Above a duel's entry: the graph and the preview backdrop, the character in
// its place's pose facing the other side, and whose kart it is (the local
// player's badge and profile, else a bot's or a human's).
void DrawDuelDecorations(const standingsdata_t &data, int32_t pos, int32_t x, int32_t y, bool right)
{
	const int32_t slot = data.player[pos];
	V_DrawStretchyFixedPatch((x + 22) * FRACUNIT, (y - 80) * FRACUNIT, FRACUNIT, FRACUNIT, 0,
		W_CachePatchName("DUELGRPH", ZT_CACHE), nullptr);
	V_DrawStretchyFixedPatch((x + 30) * FRACUNIT, (y - 71) * FRACUNIT, FRACUNIT, FRACUNIT, V_TRANSLUCENT,
		W_CachePatchName("PREVBACK", ZT_CACHE), nullptr);
	const int32_t skin = data.skin[pos];
	if (intermission_hooks.character_sprite && skin < numskins)
	{
		// Only second place gets another pose, 4 on the right and 3 on the left; any other place
		// uses 0.
		const uint8_t pose = data.place[pos] == 2 ? (right ? 4 : 3) : 0;
		intermission_hooks.character_sprite(static_cast<int16_t>(x + 62), static_cast<int16_t>(y - 2),
			static_cast<int16_t>(skin), pose, right ? 1 : 7, 0, 0, K_HudColormap(skin, data.color[pos]));
	}
	char badge[12];
	if (G_IsPartyLocal(slot) && !demo.playback)
	{
		// The clamp to 3 keeps the badge names within CHARSELA to CHARSELD; party position 2 gives
		// CHARSELC.
		const uint8_t view = std::min<uint8_t>(G_PartyPosition(slot), 3);
		DrawPicture(x + 30, y - 75, "FILEBACK");
		std::snprintf(badge, sizeof badge, "CHARSEL%c", 'A' + view);
		DrawPicture(x + 30, y - 75, badge);
		const profile_t *profile = PR_GetLocalPlayerProfile(view);
		const char *name = profile ? profile->profilename : "PLAYER";
		const fixed16_t width = V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, 0, kFileFont, name);
		V_DrawStringScaled((x + 62) * FRACUNIT - width / 2, (y - 73) * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, 0,
			nullptr, kFileFont, name);
		return;
	}
	std::snprintf(badge, sizeof badge, "CHAR%s", players[slot].bot ? "CPU" : "BLZA");
	DrawPicture(x + 30, y - 75, badge);
}

// Two entries of a duel stand with the lower slot on the left.
void OrderDuel(int32_t order[2], const standingsdata_t &data)
{
	order[0] = 0;
	order[1] = 1;
	if (data.player[1] < data.player[0])
		std::swap(order[0], order[1]);
}

} // namespace

// Lays the rows out in one or two columns around a centre line and draws them in list order. The
// data is not read-only here: entries whose slot is no longer ranked are overwritten. An empty
// list draws nothing.
void Y_PlayerStandingsDrawer(standingsdata_t *data, int32_t xoffset)
{
	const int32_t count = data->count;
	if (count == 0)
		return;
	// A single entry always gets one column; two or three do so only without fewplayers, so a duel
	// is split left and right.
	const bool onecolumn = count <= 3 && (count == 1 || !data->fewplayers);
	const bool extra = !(gamestate == GS_LEVEL && netgame);
	// The inset moves both columns toward the middle, by 8 units for one column or 4 for two, when
	// no grades are drawn beside the rows.
	int32_t inset = !extra || data->mode != 0 ? 8 : 0;
	if (!onecolumn)
		inset /= 2;
	const int32_t rowheight = RowHeight(count, onecolumn);
	// This is the distance from the first row to the last, not counting the last row's own height.
	// Four entries in two columns give 1 * 15 = 15, so firsty becomes 106 - 7 = 99.
	const int32_t height = (onecolumn ? count - 1 : (count - 1) / 2) * rowheight;
	int32_t firsty = 106 - height / 2;
	// Without fewplayers the list never starts above 70: at a height of 72 the centring gives 106
	// - 36 = 70 as well, so the limit sets in without a jump. Sixteen entries span 7 * 13 = 91 and
	// start at 70.
	if (data->fewplayers)
		firsty = 144 - height / 2;
	else if (height >= 72)
		firsty = 70;
	// With an odd count the left column takes the extra row: 5 entries give 3 on the left and 2 on
	// the right.
	const int32_t leftrows = onecolumn ? count : (count - 1) / 2 + 1;
	// Maps the drawing order to positions in the data; count may be at most MAXPLAYERS, the length
	// of this array.
	int32_t order[MAXPLAYERS];
	for (int32_t i = 0; i < count; i++)
		order[i] = i;
	if (data->fewplayers && count == 2)
		OrderDuel(order, *data);
	int32_t x = xoffset + inset + 29 + (onecolumn ? 70 : 0);
	int32_t y = firsty;
	for (int32_t row = 0; row < count; row++, y += rowheight)
	{
		if (row == leftrows)
		{
			x = xoffset - inset + 169;
			y = firsty;
		}
		const int32_t pos = order[row];
		const int32_t slot = data->player[pos];
		// Entries cleared on an earlier frame hold MAXPLAYERS and stop here. The loop still
		// advances y, so their place stays empty and the rows below don't move up.
		if (slot < 0 || slot >= MAXPLAYERS)
			continue;
		if (!IsRanked(slot))
		{
			// The mark is written into the data, so the entry stays hidden on later frames even if
			// the slot becomes ranked again, until the list is filled anew.
			data->player[pos] = MAXPLAYERS;
			continue;
		}
		const int32_t rowy = data->flash[slot] ? y - 1 : y;
		// Adding or subtracting the inset cancels the one already in x, so the duel pictures stay
		// at xoffset + 29 or xoffset + 169 in two columns whatever the mode.
		if (data->fewplayers)
			DrawDuelDecorations(*data, pos, row >= leftrows ? x + inset : x - inset, rowy, row >= leftrows);
		DrawStandingsRow(*data, pos, x, y);
		DrawRowFace(*data, pos, x, rowy);
		if (extra)
			DrawRowExtra(*data, pos, x, row >= leftrows ? xoffset - inset + 292 : x, rowy, row >= leftrows);
	}
}

namespace
{

// The slide of the sort: the round's standings leave to the left and the total rankings come in from the right;
// nothing at the switch itself.
std::optional<int32_t> SortSlide()
{
	const int32_t sorttic = Y_IntermissionSortTic();
	const int32_t d = Y_IntermissionTic() - sorttic;
	// A negative sort tic means no sort is set. Without that test, a sort tic of -1 would give d =
	// 1 at tic 0 and start a slide.
	if (sorttic < 0 || d <= 0 || d > 15)
		return 0;
	// The offset runs from -40 at d = 1 to -280 at d = 7, and after the gap at 8 from 280 at d = 9
	// down to 40 at d = 15, so it reaches 0 at 16.
	if (d < 8)
		return -40 * d;
	if (d == 8)
		return std::nullopt;
	return (16 - d) * 40;
}

} // namespace

namespace
{

// The scrolling strips behind the standings, in fixed point.
fixed16_t mqscroll, chkscroll, ttlscroll;

patch_t *Picture(const char *name)
{
	return W_CachePatchName(name, ZT_CACHE);
}

void DrawStrips()
{
	patch_t *marquee = Picture("R_QVMQ");
	patch_t *checker = Picture("R_RBGCHK");
	// The minimum of 1 matters twice: a zero width would keep the tiling loop from ever ending and
	// would make the wrap below divide by zero.
	const fixed16_t mqwidth = std::max<int32_t>(marquee->width, 1) * FRACUNIT;
	for (fixed16_t x = -mqscroll; x < 320 * FRACUNIT; x += mqwidth)
		V_DrawStretchyFixedPatch(x, 154 * FRACUNIT, FRACUNIT, FRACUNIT, V_SUBTRACT, marquee, nullptr);
	const fixed16_t chkwidth = std::max<int32_t>(checker->width, 1) * FRACUNIT;
	// The checker moves right, and the second copy, one width to the left, fills the space it
	// leaves. The marquee moves left instead.
	V_DrawStretchyFixedPatch(chkscroll, 0, FRACUNIT, FRACUNIT, V_SUBTRACT, checker, nullptr);
	V_DrawStretchyFixedPatch(chkscroll - chkwidth, 0, FRACUNIT, FRACUNIT, V_SUBTRACT, checker, nullptr);
	if (paused || P_AutoPause())
		return;
	mqscroll += renderdeltatics;
	if (mqscroll > mqwidth)
		mqscroll %= mqwidth;
	chkscroll += renderdeltatics;
	if (chkscroll > chkwidth)
		chkscroll %= chkwidth;
}

// The title of the round just played running across the thumbnail.
void DrawTitleTicker()
{
	// Stays null unless G_BuildMapTitle supplies the title. Only that string is freed, after its
	// last use; the other titles belong to the boss or the map header.
	char *built = nullptr;
	const char *title = "";
	if (bossinfo.active && bossinfo.bossname)
		title = bossinfo.bossname;
	else if (prevmap >= 0 && prevmap < nummapheaders && mapheaderinfo[prevmap] && mapheaderinfo[prevmap]->menuttl[0])
		title = mapheaderinfo[prevmap]->menuttl;
	else if ((built = G_BuildMapTitle(prevmap + 1)))
		title = built;
	// The 16-unit gap also keeps the step above zero for a title without width, so the loop below
	// always ends.
	const fixed16_t step = V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, 0, kTitleFont, title) + 16 * FRACUNIT;
	for (fixed16_t x = 320 * FRACUNIT - ttlscroll; x > -step; x -= step)
		V_DrawStringScaled(x, 127 * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, V_SUBTRACT | V_60TRANS, nullptr, kTitleFont,
			title);
	if (built)
		Z_Free(built);
	if (paused || P_AutoPause())
		return;
	ttlscroll += 2 * renderdeltatics;
	if (ttlscroll > step)
		ttlscroll %= step;
}

void DrawSpeedNotice()
{
	if (!netgame || speedscramble == static_cast<uint8_t>(-1) || speedscramble == gamespeed)
		return;
	// The table ends at an entry with a null name; a speed that isn't in it shows no notice.
	for (const CV_PossibleValue_t *v = kartspeed_cons_t; v->name; v++)
		if (v->value == speedscramble)
		{
			char text[64];
			std::snprintf(text, sizeof text, "Next race will be %s Speed!", v->name);
			V_DrawCenteredThinString(160, 154, V_AQUAMAP, text);
			return;
		}
}

// The seconds left on line, the confirm prompt off line.
void DrawCountdownOrPrompt()
{
	const int32_t tic = Y_IntermissionTic(), timer = Y_IntermissionTimer();
	if (netgame)
	{
		char text[12];
		// The added tic rounds the figure: a timer of 2 * TICRATE - 1 still shows 2, and one tic
		// later it shows 1.
		std::snprintf(text, sizeof text, "%d", (timer + 1) / TICRATE);
		V_DrawStringScaled(2 * FRACUNIT, 190 * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, 0, nullptr, kCountdownFont,
			text);
		return;
	}
	const int32_t length = yrvo::intermission::ContinueLength(roundqueue.size);
	// The first 18 tics count 17 down to 0 for the slide in. After that the button gets the tics
	// elapsed since confirm, or 0 while the timer still waits at kWaitForConfirmTimer.
	if (tic < 18)
		Y_DrawIntermissionButton(17 - tic, 0, false);
	else
		Y_DrawIntermissionButton(-1, timer >= kWaitForConfirmTimer ? 0 : length - timer, false);
}

} // namespace

void Y_ResetIntermissionDrawer()
{
	mqscroll = chkscroll = ttlscroll = 0;
}

// Offsets are multiplied by u, which halves them for the small header, while x and y are taken as
// fixed point already. The title starts at a set place when gotthrough is true and is centred in
// the band otherwise.
void Y_DrawIntermissionHeader(fixed16_t x, fixed16_t y, bool gotthrough, const char *text, int32_t roundnum, bool small)
{
	const fixed16_t u = small ? FRACUNIT / 2 : FRACUNIT;
	const uint32_t flags = small ? static_cast<uint32_t>(V_SPLITSCREEN) : 0u;
	const int32_t band = small ? 160 : 320;
	if (small && r_splitscreen >= 2)
		V_SetClipRect(0, 0, 160 * FRACUNIT, 200 * FRACUNIT, V_SPLITSCREEN);
	V_DrawStretchyFixedPatch(x + 20 * u, y + 24 * u, FRACUNIT, FRACUNIT, flags, Picture(small ? "R_RTPB4" : "R_RTPBR"),
		nullptr);
	fixed16_t tx = gotthrough ? 51 * u : (band - V_TitleCardStringWidth(text, small)) * FRACUNIT / 2;
	const fixed16_t ty = gotthrough ? y + 7 * u : y + 17 * u;
	if (patch_t *round = roundnum == 1 ? ST_getRoundPicture(small) : nullptr)
	{
		fixed16_t px = x + band * FRACUNIT * 3 / 4;
		if (!gotthrough)
		{
			const fixed16_t pw = round->width * FRACUNIT + 8 * u;
			// The picture's place is taken before the title moves. With tx = 110 and pw = 40 the
			// picture goes to x + 150 and the title then shifts to 90.
			px = x + tx + pw;
			tx -= pw / 2;
		}
		V_DrawStretchyFixedPatch(px, y + 39 * u, FRACUNIT, FRACUNIT, flags, round, nullptr);
	}
	V_DrawTitleCardStringFixed(x + tx, ty, FRACUNIT, text, flags, false, 0, 0, small);
	if (gotthrough)
		V_DrawStretchyFixedPatch(x + 50 * u, y + 42 * u, FRACUNIT, FRACUNIT, flags,
			Picture(small ? "R_GTHR4" : "R_GTHRO"), nullptr);
	// This runs even when no clip was set above, so a clip rectangle set by the caller doesn't
	// survive the call.
	V_ClearClipRect();
}

void Y_DrawIntermissionButton(int32_t startslide, int32_t through, bool widescreen)
{
	// A startslide of 0 or more takes precedence; otherwise the button rests for 18 tics before it
	// leaves. With a length of 105 and a timer of 80, through is 25 and n is 7.
	const int32_t n = startslide >= 0 ? startslide : std::max(0, through - 18);
	const fixed16_t t = R_InterpolateFixed((n - 1) * FRACUNIT, n * FRACUNIT);
	// From 8 on the button is out of sight, so a slide in that starts at 17 shows nothing for its
	// first nine tics.
	if (t >= 8 * FRACUNIT)
		return;
	fixed16_t x = 2 * FRACUNIT;
	if (std::abs(t) > 7)
		x -= Easing_InCubic(t / 8, 0, 16 * FRACUNIT);
	buttonpair_t pair;
	K_ButtonPair(0, 1, &pair);
	const bool menuopen = hud_hooks.menu_open && hud_hooks.menu_open();
	const bool pressed = !menuopen && intermission_hooks.confirm_held && intermission_hooks.confirm_held();
	K_drawButton(x, 184 * FRACUNIT, widescreen ? static_cast<uint32_t>(V_SNAPTOBOTTOM | V_SNAPTOLEFT) : 0u, pair,
		pressed);
}

void Y_IntermissionDrawer()
{
	if (intertype == int_none)
		return;
	// Black under a thumbnail smaller than the screen, or none: no frame shows through.
	V_DrawFill(0, 0, 320, 200, 31);
	K_DrawMapThumbnail(0, 0, 320 * FRACUNIT, intermissiondata.encore ? static_cast<uint32_t>(V_FLIP) : 0u,
		static_cast<uint16_t>(prevmap), R_GetTranslationColormap(TC_INTERMISSION, 0, GTC_CACHE));
	DrawStrips();
	DrawTitleTicker();
	// Scripts draw over the background but under the standings, and they run even when both HUD
	// switches below are off.
	D_ScriptHud(HUDHOOK_INTERMISSION);
	// The optional is tested for holding a value, so an offset of 0 still draws; only the empty
	// one at the switch skips the header and standings.
	if (K_HudSwitchOn(HUD_INTERMISSIONTALLY))
		if (const std::optional<int32_t> offset = SortSlide())
		{
			Y_DrawIntermissionHeader(*offset * FRACUNIT, 0, intermissiondata.showgotthrough, intermissiondata.header,
				intermissiondata.showroundnum ? 1 : 0, false);
			Y_PlayerStandingsDrawer(&intermissiondata, *offset);
		}
	if (K_HudSwitchOn(HUD_INTERMISSIONMESSAGES))
	{
		Y_RoundQueueDrawer(&intermissiondata, 0, true, false);
		DrawSpeedNotice();
	}
	if (demo.recording && !modeattacking)
		ST_DrawSaveReplayHint(0);
	DrawCountdownOrPrompt();
	if (intermission_hooks.menu_foreground)
		intermission_hooks.menu_foreground();
}
