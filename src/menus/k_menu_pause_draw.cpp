// The pause wheel: the shown entries in a column on the right, turning round
// the one under the cursor, which is written large at the left of the strip.
#include <cstdio>
#include <string>

#include "core/i_time.h"
#include "hud/k_hud_elements.h"
#include "hud/st_stuff.h"
#include "menus/k_menu_addons.h"
#include "menus/k_menu_drawtools.h"
#include "menus/k_menu_screens.h"
#include "net/d_netxcmd.h"
#include "net/k_zvote.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user_round.h"
#include "kart/k_color.h"
#include "resources/r_skins.h"
#include "state/g_state.h"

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
// What the selected row's arrows choose, and how it stands: the vote's state when it cannot be called now.
struct Subtitle
{
	std::string text;
	std::string status;
};

std::string VoteStatus()
{
	if (K_MinimalCheckNewMidVote(menucallvote))
		return {};
	if (g_midVote.active)
		return "ACTIVE...";
	if (g_midVote.delay > 0)
		return std::to_string((g_midVote.delay - 1) / TICRATE + 1);
	if (!K_PlayerIDAllowedInMidVote(consoleplayer))
		return "SPECTATING";
	return "INVALID!?";
}

Subtitle SelectedSubtitle()
{
	switch (itemOn)
	{
	case PAUSE_ADDONS: return {menuaddonoptions ? "LOAD..." : "SETTINGS", {}};
	case PAUSE_GAMETYPE: return {M_GametypeName(menugametype), {}};
	case PAUSE_CALLVOTE: return {K_GetMidVoteLabel(menucallvote), VoteStatus()};
	default: return {};
	}
}

void DrawSubtitle()
{
	const Subtitle sub = SelectedSubtitle();
	if (sub.text.empty())
		return;
	const uint32_t flags = sub.status.empty() ? 0u : static_cast<uint32_t>(V_MODULATE);
	const std::string between = "\x1C " + sub.text + " \x1D";
	CentredText(kStripX / 2, 40, V_YELLOWMAP | flags, kFontThin, between.c_str());
	if (!sub.status.empty())
		CentredText(kStripX / 2, 52, V_YELLOWMAP, kFontThin, sub.status.c_str());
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
		DrawSubtitle();
	}
}

namespace
{
constexpr int32_t kMinimapFace = 2;
constexpr int32_t kKickRowStep = 13, kKickTop = 70;

// The cursor's shake after a refusal or an action, else its slow blink.
int32_t KickWobble()
{
	const uint8_t poke = playerkickmenu.poke;
	if (poke)
		return poke % 2 ? -(poke / 2) : poke / 2;
	return (I_GetTime() & 8) ? 0 : 1;
}

void DrawKickFace(int32_t slot, int32_t x, int32_t y)
{
	const player_t &player = players[slot];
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
	const int32_t x = slot < 8 ? 33 : 163, y = kKickTop + kKickRowStep * (slot % 8);
	const bool here = playeringame[slot];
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
	const uint32_t name = P_IsMachineLocalPlayer(&players[slot]) ? static_cast<uint32_t>(V_AQUAMAP) : 0u;
	Text(x + 27, y - 2, name, kFontThin, player_names[slot]);
	V_DrawRightAlignedThinString(x + 118, y - 2, 0, players[slot].spectator ? "SPECTATOR" : "PLAYING");
}
} // namespace

void M_DrawKickHandler()
{
	for (int32_t slot = 0; slot < MAXPLAYERS && slot < 16; slot++)
		DrawKickSlot(slot);
	const int32_t b = KickWobble();
	const int32_t y = kKickTop + kKickRowStep * (playerkickmenu.player % 8) - 1;
	if (playerkickmenu.player < 8)
		menudraw::Patch(14 + b, y, 0, "M_CURSOR");
	else
		menudraw::Patch(306 - b, y, V_FLIP, "M_CURSOR");
	menudraw::Patch(0, 0, 0, "MENUHINT");
	const char *hint = playerkickmenu.adminpowered ? "You are using \x85"
													 "Admin Tools\x80, \x83(A)\x80 to kick and \x84(C)\x80 to ban"
												   : K_GetMidVoteLabel(menucallvote);
	CentredText(160, 12, 0, kFontThin, hint);
}
