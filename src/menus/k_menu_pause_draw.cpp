// The pause menu: a wheel of icons turning at the right edge round the row
// under the cursor, that row's name in large letters beside it, and at the
// left the level's title, thumbnail and song credit over the game mode. A data
// set without the wheel's pictures shows its rows as a text column instead.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "audio/s_musicdef.h"
#include "audio/s_sound.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/g_game.h"
#include "game/g_demo.h"
#include "game/g_gamedata.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/st_stuff.h"
#include "hud/y_inter.h"
#include "math/m_easing.h"
#include "menus/k_menu_addons.h"
#include "menus/k_menu_drawtools.h"
#include "menus/m_menu.h"
#include "menus/k_menu_screens.h"
#include "net/d_netxcmd.h"
#include "net/k_zvote.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user_round.h"
#include "race/k_boss.h"
#include "race/k_grandprix.h"
#include "kart/k_color.h"
#include "resources/r_skins.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

namespace
{
using menudraw::CentredText;
using menudraw::Text;

constexpr int32_t kFontMenu = 1, kFontThin = 2, kFontMedium = 3, kFontUpper = 21, kFontLower = 22;
// Seven icons 50 apart rest at y -50 to 250, which reaches past both ends of the 200 lines, so a
// turn by one pitch always has an icon to bring in.
constexpr int32_t kWheelIcons = 7, kIconPitch = 50;

bool Shown(int32_t row)
{
	return PAUSE_Main[row].status != (MIK_SPACER | MID_GRAYPATCH);
}

bool Exists(const char *lump)
{
	return W_CheckNumForName(lump) != LUMPERROR;
}

// The wheel's easing, 0 to 1 over the 3 tics after a turn.
fixed16_t WheelEase()
{
	// offset keeps its value after a turn, so from the third tic on this must stay at FRACUNIT,
	// where the easing gives a shift of 0.
	const int32_t d = menudraw::Since(pausemenu.offset_time);
	return d <= 2 ? M_TimeFrac(d, 3) : FRACUNIT;
}

// The opening's (or closing's) progress, 0 to 1 over 6 tics.
fixed16_t SlideEase()
{
	const int32_t d = menudraw::Since(pausemenu.close_time);
	const fixed16_t t = d <= 5 ? M_TimeFrac(d, 6) : FRACUNIT;
	// Closing runs the same progress backwards, counted from the new close_time: full at first, 0
	// after 6 tics.
	return pausemenu.closing ? FRACUNIT - t : t;
}

// How far the right side stands off to the right.
int32_t SlideRight()
{
	// During a menu transition the distance doubles with each tic: tic 3 gives 8 pixels and tic 8
	// gives 256. The cap of 16 keeps the shift within the range of a 32-bit integer.
	if (menudraw::TransitionRuns())
		return 1 << std::min<int32_t>(menutransition.tic, 16);
	// Progress 0 stands 256 pixels off to the right and progress 1 in place.
	return Easing_OutQuad(SlideEase(), 256 * FRACUNIT, 0) / FRACUNIT;
}

int32_t Wobble()
{
	return skullAnimCounter / 5;
}

void DrawSongCredit(int32_t left)
{
	if (g_realsongcredit.empty() || digital_disabled)
		return;
	Text(left + 2, 56, 0, kFontThin, g_realsongcredit.c_str());
}

std::string LevelTitle()
{
	// An active boss with a name comes before the level's own title; a title is built only when
	// the map's header has none.
	if (bossinfo.active && bossinfo.bossname && bossinfo.bossname[0])
		return bossinfo.bossname;
	const int32_t map = gamemap - 1;
	if (map >= 0 && map < nummapheaders && mapheaderinfo[map] && mapheaderinfo[map]->lvlttl[0])
		return mapheaderinfo[map]->lvlttl;
	std::string title;
	// The built title belongs to the caller, so it is copied into the string before Z_Free(). A
	// null result leaves the title empty.
	if (char *built = G_BuildMapTitle(gamemap))
	{
		title = built;
		Z_Free(built);
	}
	return title;
}

void DrawLevelTitle(int32_t left)
{
	if (gamestate != GS_LEVEL)
		return;
	const std::string title = LevelTitle();
	// The bar begins 18 pixels left of the text and is 20 wider than it, so it ends 2 pixels
	// beyond the last letter.
	V_DrawFill(left + 1, 75, menudraw::TextWidth(0, kFontMedium, title.c_str()) + 20, 3, 31);
	Text(left + 19, 67, V_AQUAMAP, kFontMedium, title.c_str());
	// Without this test a gamemap of 0 would become -1 and turn into 65535 in the uint16_t.
	if (gamemap >= 1)
		K_DrawMapThumbnail((left + 1) * FRACUNIT, 66 * FRACUNIT, 16 * FRACUNIT, 0, static_cast<uint16_t>(gamemap - 1),
			nullptr);
}

standingsdata_t QueueStandings()
{
	standingsdata_t data{};
	// In a demo the standings follow the player being watched, not this machine's own.
	data.localplayer = static_cast<uint8_t>(demo.playback ? displayplayers[0] : consoleplayer);
	// The size is tested first because size - 1 indexes the entries: 0 would read before the array
	// and a size above ROUNDQUEUE_MAX beyond it.
	const bool gated = roundqueue.size >= 2 && roundqueue.size <= ROUNDQUEUE_MAX &&
		roundqueue.entries[roundqueue.size - 1].rankgated == 1;
	// The last round is revealed only in an offline grand prix above the lowest speed whose last
	// entry is rank gated. Then either the save has seen a special round before, or the queue
	// stands on its last entry, such as position 5 of 5.
	data.revealfinal = grandprixinfo.gp && !netgame && grandprixinfo.gamespeed > 0 && gated &&
		((gamedata && gamedata->everseenspecial) || roundqueue.position == roundqueue.size);
	return data;
}

void DrawGameMode(int32_t right)
{
	// Without a queue, or at the intermission, the mode's name stands alone at the bottom. Adding
	// right / 2 moves this part down while the wheel moves right, by 128 lines at the full 256.
	if (gamestate == GS_INTERMISSION || roundqueue.size == 0)
	{
		Text(4, 188 + right / 2, V_YELLOWMAP, kFontMenu, M_GetGameplayMode());
		return;
	}
	// position counts from 1: 0 means that no round has begun, and a value above size lies past
	// the end, so neither gets a round picture.
	if (roundqueue.position != 0 && roundqueue.position <= roundqueue.size)
		if (patch_t *round = ST_getRoundPicture(false))
			menudraw::Patch(24, 145 + right / 2, 0, round);
	CentredText(24, 167 + right / 2, V_YELLOWMAP, kFontMenu, M_GetGameplayMode());
	standingsdata_t data = QueueStandings();
	Y_RoundQueueDrawer(&data, right / 2, false, false);
}

// The shown rows in order, for the wheel's walk round them.
std::vector<int32_t> ShownRows()
{
	std::vector<int32_t> rows;
	for (int32_t row = 0; row < PAUSE_ROWS; row++)
		if (Shown(row) && (PAUSE_Main[row].status & MID_MASK) == MID_TEXT)
			rows.push_back(row);
	return rows;
}

const char *IconOf(int32_t row, bool selected)
{
	// Static because the pointer outlives the call; the next selected restart icon overwrites it,
	// so the caller must draw before asking again. Nine bytes hold an eight-letter lump name and
	// its end mark. The ticker's lowest bit swaps the two pictures on every tick.
	static char restart[9];
	if (selected && (row == PAUSE_RESTARTMAP || row == PAUSE_TRYAGAIN))
	{
		std::snprintf(restart, sizeof restart, "M_ICOR2%c", (pausemenu.ticker & 1) ? 'B' : 'A');
		return restart;
	}
	// The icon tells what confirm would do: the entering picture appears only for a spectator who
	// has not asked to join yet, as in M_HandleSpectateToggle().
	if (row == PAUSE_SPECTATE && pausemenu.splitscreenfocusid <= splitscreen)
	{
		const player_t &player = players[g_localplayers[pausemenu.splitscreenfocusid]];
		return player.spectator && !(player.pflags & PF_WANTSTOJOIN) ? "M_ICOENT" : "M_ICOSPC";
	}
	return PAUSE_Main[row].patchname;
}

void DrawTrack(int32_t right)
{
	const int32_t x0 = 2 * right + 150;
	menudraw::Patch(x0, 100, 0, "M_PTIP");
	patch_t *fill = W_CachePatchName("M_PFILL", ZT_CACHE);
	// The width is kept at 1 or more, since a step of 0 would never end the loop below. The loop
	// also draws one piece beyond the edge: from 150 with a width of 64 the pieces stand at 150,
	// 214, 278 and 342.
	const int32_t f = fill ? std::max<int32_t>(fill->width, 1) : 320;
	for (int32_t x = x0; x - f < 320; x += f)
		menudraw::Patch(x, 100, 0, fill);
}

void DrawWheel(int32_t right)
{
	DrawTrack(right);
	const std::vector<int32_t> rows = ShownRows();
	if (rows.empty())
		return;
	const int32_t count = static_cast<int32_t>(rows.size());
	// If the cursor's row is not among the shown ones, the wheel centres on the first row, and no
	// icon counts as selected.
	int32_t at = 0;
	for (int32_t i = 0; i < count; i++)
		if (rows[i] == itemOn)
			at = i;
	const int32_t eased = Easing_InQuad(WheelEase(), pausemenu.offset * FRACUNIT, 0) / FRACUNIT;
	for (int32_t n = 0; n < kWheelIcons; n++)
	{
		// n - 3 runs from -3 to 3, and % keeps a negative sign in C++, hence the added count: with
		// 4 rows and at 0, n 0 gives -3, then 1.
		const int32_t row = rows[((at + n - 3) % count + count) % count];
		// With fewer than seven shown rows the same row appears more than once on the wheel, so
		// the middle place is asked for as well.
		const bool selected = n == 3 && row == itemOn;
		const int32_t y = -50 + kIconPitch * n + eased;
		int32_t x = 261 + right;
		// At rest the chosen icon stands at 294. At the start of a turn by 50 either way it is 33
		// pixels further left, at 261, in line with the others, and then swings out.
		if (selected)
			x = 294 + right + (y < 101 ? eased * 2 / 3 : -eased * 2 / 3);
		const char *icon = IconOf(row, selected);
		// The restart rows flicker between two pictures of their own when selected, so they get no
		// yellow map.
		const bool plain = selected && (row == PAUSE_RESTARTMAP || row == PAUSE_TRYAGAIN);
		const uint8_t *colormap = selected && !plain ? V_GetStringColormap(V_YELLOWMAP) : nullptr;
		menudraw::Patch(x, y, 0, icon, colormap);
	}
}

// What DrawLabel() writes for the chosen row. An empty subtitle lets the title use both lines, and
// a status is drawn only together with a subtitle.
struct Label
{
	explicit Label(std::string title_, std::string subtitle_ = {}, std::string status_ = {})
		: title(std::move(title_)), subtitle(std::move(subtitle_)), status(std::move(status_))
	{
	}
	std::string title, subtitle, status;
	uint32_t flags = 0;
};

std::string VoteStatus()
{
	// An empty answer means that the vote can be called; SelectedLabel() dims the row for any
	// other.
	if (K_MinimalCheckNewMidVote(menucallvote))
		return {};
	if (g_midVote.active)
		return "ACTIVE...";
	// Tics are rounded up to whole seconds, so the count never shows 0 while it runs: a delay of 1
	// or of TICRATE gives 1, and TICRATE + 1 gives 2.
	if (g_midVote.delay > 0)
		return std::to_string((g_midVote.delay - 1) / TICRATE + 1);
	if (!K_PlayerIDAllowedInMidVote(consoleplayer))
		return "SPECTATING";
	return "INVALID!?";
}

Label SpectateLabel()
{
	Label label("SPECTATE");
	if (pausemenu.splitscreenfocusid <= splitscreen)
	{
		const player_t &player = players[g_localplayers[pausemenu.splitscreenfocusid]];
		if (player.spectator && (player.pflags & PF_WANTSTOJOIN))
			label.title = "CANCEL JOIN";
		else if (player.spectator)
		{
			label.title = "ENTER GAME";
			// Only ENTER GAME is dimmed when team changes are off, as the other two actions remain
			// possible then.
			if (!cv_allowteamchange.value)
				label.flags = V_MODULATE;
		}
	}
	// A single local player gets no letter, and the empty subtitle then selects the larger split
	// layout.
	if (splitscreen)
		label.subtitle = std::string("PLAYER ") + static_cast<char>('A' + pausemenu.splitscreenfocusid);
	return label;
}

Label SelectedLabel()
{
	switch (itemOn)
	{
	case PAUSE_ADDONS: return Label("ADDONS", menuaddonoptions ? "LOAD..." : "SETTINGS");
	case PAUSE_GAMETYPE: return Label(PAUSE_Main[itemOn].text, M_GametypeName(menugametype));
	case PAUSE_CALLVOTE:
	{
		Label label(PAUSE_Main[itemOn].text, K_GetMidVoteLabel(menucallvote), VoteStatus());
		if (!label.status.empty())
			label.flags = V_MODULATE;
		return label;
	}
	case PAUSE_SPECTATE: return SpectateLabel();
	default: return Label(PAUSE_Main[itemOn].text);
	}
}

// A name split at its first space: the first word on the upper line, the rest below.
void DrawSplit(int32_t x, int32_t y_upper, const std::string &text, uint32_t flags)
{
	// At most 31 characters are looked at. "RESTART MAP" puts RESTART at y_upper and MAP 28 below
	// it, while "CHEATS", having no space, stands alone 10 below y_upper.
	const std::string examined = text.substr(0, 31);
	const std::size_t space = examined.find(' ');
	if (space == std::string::npos)
	{
		CentredText(x, y_upper + 10, flags, kFontUpper, examined.c_str());
		return;
	}
	CentredText(x, y_upper, flags, kFontUpper, examined.substr(0, space).c_str());
	CentredText(x, y_upper + 28, flags, kFontLower, examined.substr(space + 1).c_str());
}

void DrawLabel(int32_t right)
{
	// Must come before SelectedLabel(), which uses itemOn as an index into PAUSE_Main.
	if (itemOn < 0 || itemOn >= PAUSE_ROWS)
		return;
	const int32_t x = 220 + 2 * right;
	const Label label = SelectedLabel();
	if (label.subtitle.empty())
	{
		DrawSplit(x, 75, label.title, label.flags);
		return;
	}
	CentredText(x, 75, label.flags, kFontUpper, label.title.c_str());
	const uint32_t flags = V_YELLOWMAP | label.flags;
	CentredText(x, 103, flags, kFontLower, label.subtitle.c_str());
	// The signs stand at both ends of the centred subtitle and move apart with the wobble. They do
	// not take the label's flags, so they stay bright beside a dimmed choice, which can still be
	// stepped.
	const int32_t half = menudraw::TextWidth(flags, kFontLower, label.subtitle.c_str()) / 2;
	Text(x - half - 8 - Wobble(), 109, V_YELLOWMAP, kFontMenu, "\x1C");
	Text(x + half + Wobble(), 109, V_YELLOWMAP, kFontMenu, "\x1D");
	if (!label.status.empty())
		DrawSplit(x, 131, label.status, V_YELLOWMAP);
}

// The rows as text in a strip, for a data set without the wheel's pictures.
void DrawTextColumn(int32_t right)
{
	constexpr int32_t kStripX = 176, kRowStep = 14, kChoiceStep = 10;
	// The slide's 256 is scaled to the strip's width of 144, so the strip starts at 176 + 144 =
	// 320 when fully out.
	const int32_t x = kStripX + right * (320 - kStripX) / 256;
	V_DrawFill(x, 0, 320 - x, 200, 159);
	const int32_t turn = Easing_InQuad(WheelEase(), pausemenu.offset * FRACUNIT, 0) / FRACUNIT;
	// The wheel's turn is scaled to the rows here: a shift of 50 becomes 14, exactly one row.
	const int32_t centre = 100 + turn * kRowStep / kIconPitch;
	int32_t above = 0;
	// Counting only shown rows leaves no gaps for hidden ones. Unlike the wheel, the column ends
	// at the first and last row.
	for (int32_t row = itemOn - 1; row >= 0; row--)
		if (Shown(row))
			Text(x + 24, centre - kRowStep * ++above, V_GRAYMAP, kFontThin, PAUSE_Main[row].text);
	const bool selected = itemOn >= 0 && itemOn < PAUSE_ROWS;
	const Label label = selected ? SelectedLabel() : Label("");
	// The selected row's choice takes a line of its own under it: the rows below move down by as much.
	const int32_t choice = label.subtitle.empty() ? 0 : kChoiceStep;
	int32_t below = 0;
	for (int32_t row = itemOn + 1; row < PAUSE_ROWS; row++)
		if (Shown(row))
			Text(x + 24, centre + choice + kRowStep * ++below, V_GRAYMAP, kFontThin, PAUSE_Main[row].text);
	if (!selected)
		return;
	Text(x + 16, centre, V_YELLOWMAP, kFontThin, PAUSE_Main[itemOn].text);
	if (label.subtitle.empty())
		return;
	const std::string between = "\x1C " + label.subtitle + " \x1D";
	Text(x + 16, centre + kChoiceStep, V_YELLOWMAP | label.flags, kFontThin, between.c_str());
}
} // namespace

void M_DrawPause()
{
	const int32_t right = SlideRight();
	const int32_t left = Easing_OutQuad(SlideEase(), -320 * FRACUNIT, 0) / FRACUNIT;
	DrawSongCredit(left);
	DrawLevelTitle(left);
	// These two pictures stand for the whole set: if either is missing, the text column replaces
	// wheel and label. The left side is already drawn by then, and the game mode appears both
	// ways.
	if (!Exists("M_PFILL") || !Exists("M_ICOUNP"))
	{
		DrawGameMode(right);
		DrawTextColumn(right);
		return;
	}
	if (!paused && !demo.playback && !modeattacking && !netgame)
	{
		const uint32_t snap = menuactive ? 0u : static_cast<uint32_t>(V_SNAPTOTOP | V_SNAPTOLEFT);
		menudraw::Patch(-right, -5, V_ADD | snap, "M_STRIPU");
		menudraw::Patch(-right, -5, snap, "M_PAUSET");
	}
	menudraw::Patch(right + 230, 0, V_ADD, "M_STRIPV");
	DrawWheel(right);
	DrawLabel(right);
	DrawGameMode(right);
}

namespace
{
constexpr int32_t kMinimapFace = 2;
constexpr int32_t kKickRowStep = 13, kKickTop = 70;

// The cursor's shake after a refusal or an action, else its slow blink.
int32_t KickWobble()
{
	// The lowest bit of poke picks the side and half its value the distance: 5 gives -2, 4 gives
	// 2, 3 gives -1. At 0 the cursor changes by one pixel every 8 tics.
	const uint8_t poke = playerkickmenu.poke;
	if (poke)
		return poke % 2 ? -(poke / 2) : poke / 2;
	return (I_GetTime() & 8) ? 0 : 1;
}

void DrawKickFace(int32_t slot, int32_t x, int32_t y)
{
	const player_t &player = players[slot];
	// A player without an object in the level, or without a colour, gets no face; the name and
	// state are still written.
	const uint16_t colour = player.mo ? player.mo->color : 0;
	if (colour == 0)
		return;
	if (player.bot && (player.pflags & PF_NOCONTEST))
		menudraw::Patch(x + 14, y - 5, 0, "MINIDEAD", K_HudColormap(TC_DEFAULT, colour));
	else if (player.skin >= 0 && player.skin < numskins && player.skin < 255)
		menudraw::Patch(x + 14, y - 5, 0, faceprefix[player.skin][kMinimapFace], K_HudColormap(player.skin, colour));
}

void DrawKickSlot(int32_t slot)
{
	// Two columns of eight: slot 10 stands at x 163 and y 70 + 13 * 2 = 96.
	const int32_t x = slot < 8 ? 33 : 163, y = kKickTop + kKickRowStep * (slot % 8);
	const bool here = playeringame[slot];
	// An empty slot keeps its bar and number but is dimmed and ends early below, before its player
	// data would be used; a spectator's bar is half transparent.
	uint32_t bar = here ? 0u : static_cast<uint32_t>(V_MODULATE);
	if (here && players[slot].spectator)
		bar |= V_50TRANS;
	menudraw::Patch(x, y, bar, "R_RESBAR");
	char number[4];
	std::snprintf(number, sizeof number, "%d", slot);
	V_DrawRightAlignedThinString(x + 13, y - 2, slot == playerkickmenu.player ? static_cast<uint32_t>(V_AQUAMAP) : 0u,
		number);
	if (!here)
		return;
	DrawKickFace(slot, x, y);
	// The number is coloured for the slot under the cursor, the name for a player on this machine.
	const uint32_t name = P_IsMachineLocalPlayer(&players[slot]) ? static_cast<uint32_t>(V_AQUAMAP) : 0u;
	Text(x + 27, y - 2, name, kFontThin, player_names[slot]);
	V_DrawRightAlignedThinString(x + 118, y - 2, 0, players[slot].spectator ? "SPECTATOR" : "PLAYING");
}
} // namespace

void M_DrawKickHandler()
{
	// 16 is what the two columns hold, and MAXPLAYERS keeps the slot inside the player tables.
	for (int32_t slot = 0; slot < MAXPLAYERS && slot < 16; slot++)
		DrawKickSlot(slot);
	const int32_t b = KickWobble();
	const int32_t y = kKickTop + kKickRowStep * (playerkickmenu.player % 8) - 1;
	// The right column has its cursor mirrored at the other edge, with b subtracted so that it too
	// moves towards the list.
	if (playerkickmenu.player < 8)
		menudraw::Patch(14 + b, y, 0, "M_CURSOR");
	else
		menudraw::Patch(306 - b, y, V_FLIP, "M_CURSOR");
	menudraw::Patch(0, 0, 0, "MENUHINT");
	// The text is broken after \x85 because the A of "Admin" is a hex digit and would be read as
	// part of the escape. Without admin powers the list serves a vote, so the vote's name is
	// shown.
	const char *hint = playerkickmenu.adminpowered ? "You are using \x85"
													 "Admin Tools\x80, \x83(A)\x80 to kick and \x84(C)\x80 to ban"
												   : K_GetMidVoteLabel(menucallvote);
	CentredText(160, 12, 0, kFontThin, hint);
}
