// The round queue's strip: a zigzag of round markers along the bottom of the
// screen, the local player's marker hopping to the next round, and in a Grand
// Prix the dotted line to a rank-restricted final that fills like a meter.
#include "hud/y_inter.h"

#include <algorithm>

#include "core/z_zone.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "hud/k_hud_elements.h"
#include "hud/st_stuff.h"
#include "hud/y_inter_local.h"
#include "info/info_gametypes.h"
#include "kart/k_color.h"
#include "math/m_easing.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "render/r_fps.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "state/g_state.h"

namespace
{

constexpr uint16_t kWhite = 1, kGrey = 3;
constexpr int32_t kUpperY = 171, kLowerY = 179;

patch_t *Picture(const char *name)
{
	return W_CachePatchName(name, ZT_CACHE);
}

// What the strip is drawn with for this frame.
struct strip_t
{
	int32_t yoffset;
	uint32_t flags;
	int32_t side;   // extra width on each side of a wide screen
	int32_t n;      // regular entries
	bool odd;       // a restricted final with an odd queue size
	bool final;     // the restricted final is shown
	int32_t x0;     // the first entry's anchor
	int32_t tail;   // the dotted line's length
	int32_t played; // the round just played, counted from 1
	const uint8_t *grey, *colour, *inverse;
	int32_t skin; // -1 without a face
	uint16_t colournum;
};

void Draw(const strip_t &s, int32_t x, int32_t y, patch_t *patch, const uint8_t *colormap = nullptr)
{
	V_DrawStretchyFixedPatch(x * FRACUNIT, (s.yoffset + y) * FRACUNIT, FRACUNIT, FRACUNIT, s.flags, patch, colormap);
}

// The colour of the local player, or white with no face.
void ChoosePlayer(standingsdata_t *data, strip_t &s)
{
	s.skin = -1;
	s.colournum = kWhite;
	const int32_t slot = data->localplayer;
	if (slot >= MAXPLAYERS || !yrvo::intermission::IsRanked(slot) || players[slot].skin < 0 ||
		players[slot].skin >= numskins)
	{
		if (slot < MAXPLAYERS && !yrvo::intermission::IsRanked(slot))
			data->localplayer = MAXPLAYERS;
		return;
	}
	const player_t &p = players[slot];
	const uint16_t colour = p.mo ? p.mo->color : 0;
	s.colournum = colour == 0 || colour >= numskincolors ? kWhite : colour;
	s.skin = p.skin;
}

// The tics the animation has left, one less with frame interpolation.
int32_t AnimationTimer()
{
	return Y_IntermissionTimer() - (R_UsingFrameInterpolation() ? 1 : 0);
}

bool UpperLevel(const strip_t &s, int32_t i)
{
	return ((i + (s.odd ? 1 : 0)) & 1) != 0;
}

patch_t *MarkerPatch(const roundentry_t &entry, bool played)
{
	if (entry.rankgated == 1)
		return Picture(played ? "R_QVMRK6" : "R_QVMRK4");
	if (entry.replaced == 1 || (grandprixinfo.gp && entry.gametype != 0))
	{
		const gametypedef_t *type = entry.gametype < MAXGAMETYPES ? gametypes[entry.gametype] : nullptr;
		if (type && (type->rules & GTR_PRISONS))
			return Picture(played ? "R_QVMRK5" : "R_QVMRK3");
		return Picture(played ? "R_QVMRK8" : "R_QVMRK7");
	}
	return Picture(played ? "R_QVMRK1" : "R_QVMRK2");
}

// The line from entry i toward the next one, filling behind the hopping marker.
void DrawLine(const strip_t &s, int32_t i, int32_t x, bool animate)
{
	const bool upper = UpperLevel(s, i);
	Draw(s, x - 1, 178, Picture(upper ? "R_QVMLS2" : "R_QVMLS1"));
	patch_t *coloured = Picture(upper ? "R_QVMLN4" : "R_QVMLN3");
	patch_t *plain = Picture(upper ? "R_QVMLN2" : "R_QVMLN1");
	const int32_t entry = i + 1;
	const int32_t f = AnimationTimer();
	if (entry < s.played || (entry == s.played && animate && f < 63))
		Draw(s, x - 1, kLowerY, coloured, s.colour);
	else if (entry == s.played && animate && f <= 70)
	{
		Draw(s, x - 1, kLowerY, coloured, s.colour);
		const int32_t c = std::clamp(70 - f, 0, 8);
		V_SetClipRect((x + 3 * c) * FRACUNIT, 0, 320 * FRACUNIT, 200 * FRACUNIT, s.flags);
		Draw(s, x - 1, kLowerY, plain);
		V_ClearClipRect();
	}
	else
		Draw(s, x - 1, kLowerY, plain);
}

void DrawEntries(const strip_t &s, bool animate)
{
	const int32_t y = 167;
	if (s.odd)
		Draw(s, s.x0 - 24, y, Picture("R_RMBG2"), s.grey);
	for (int32_t x = s.x0 - (s.odd ? 48 : 24); x > -s.side - 24; x -= 24)
		Draw(s, x, y, Picture("R_RMBG1"), s.grey);
	for (int32_t i = 0; i < s.n; i++)
	{
		const int32_t x = s.x0 + 24 * i;
		const bool upper = UpperLevel(s, i), last = i == s.n - 1;
		Draw(s, x, y, Picture(upper ? "R_RMBG3" : (last ? "R_RMBG1" : "R_RMBG2")), s.grey);
		if (!last)
			DrawLine(s, i, x, animate);
		const bool played = i + 1 <= s.played;
		const uint8_t *colormap = i + 1 == s.played ? s.inverse : s.colour;
		Draw(s, x - 8, upper ? kUpperY : kLowerY, MarkerPatch(roundqueue.entries[i], played), colormap);
	}
	const int32_t lastx = s.x0 + 24 * (s.n - 1);
	for (int32_t x = lastx + 24; x < 320 + s.side; x += 24)
		Draw(s, x, y, Picture("R_RMBG1"), s.grey);
}

// How far the marker has travelled along the dotted line, in units.
int32_t MeterRun(const strip_t &s, const standingsdata_t &data, bool animate)
{
	if (roundqueue.position == roundqueue.size)
		return s.tail;
	if (!animate || roundqueue.position != roundqueue.size - 1)
		return 0;
	const int32_t f = AnimationTimer();
	if (f > 71)
		return 0;
	const int32_t g = std::min(71 - f, data.metertics);
	return s.tail * g / 70;
}

void DrawFinal(const strip_t &s, const standingsdata_t &data, bool animate)
{
	const int32_t lastx = s.x0 + 24 * (s.n - 1);
	const int32_t end = lastx + s.tail;
	Draw(s, end - 13, 167, Picture("R_RMBG4"), s.grey);
	const int32_t meter = lastx + MeterRun(s, data, animate);
	for (int32_t x = lastx + 6; x < end - 6; x += 2)
	{
		Draw(s, x, 177, Picture("R_QVMLS3"));
		if (x < meter)
			Draw(s, x, kLowerY, Picture("R_QVMLN6"), s.colour);
		else
			Draw(s, x, kLowerY, Picture("R_QVMLN5"));
	}
	const bool reached = roundqueue.position == roundqueue.size;
	const bool upper = UpperLevel(s, s.n);
	Draw(s, end - 8, upper ? kUpperY : kLowerY, Picture(reached ? "R_QVMRK6" : "R_QVMRK4"),
		reached ? s.inverse : s.colour);
}

void DrawMarker(const strip_t &s, int32_t x, int32_t y)
{
	if (s.skin < 0)
	{
		Draw(s, x - 10, y - 14, Picture("R_R2MARK"));
		return;
	}
	Draw(s, x - 10, y - 14, Picture("R_RPMARK"));
	Draw(s, x - 9, y - 13, faceprefix[s.skin][0], K_HudColormap(s.skin, s.colournum));
}

// The local player's marker: on the round just played, hopping to the next
// round in the last two seconds, or riding the meter toward the final.
void DrawTraveller(const strip_t &s, const standingsdata_t &data, bool animate)
{
	if (s.played < 1 || s.played > s.n + (s.final ? 1 : 0))
		return;
	const int32_t i = s.played - 1;
	int32_t x = i < s.n ? s.x0 + 24 * i : s.x0 + 24 * (s.n - 1) + s.tail;
	const bool upper = UpperLevel(s, i);
	int32_t y = upper ? kUpperY : kLowerY;
	const int32_t f = AnimationTimer();
	if (i == s.n - 1 && s.final && roundqueue.position == roundqueue.size - 1)
		x += MeterRun(s, data, animate);
	else if (animate && f <= 70 && i < s.n - 1)
	{
		const fixed16_t c = std::clamp(R_InterpolateFixed((70 - f) * FRACUNIT, (71 - f) * FRACUNIT), 0, 8 * FRACUNIT);
		const int32_t whole = c / FRACUNIT;
		if (!nextmapoverride)
			x += 3 * whole;
		y += upper ? whole : -whole;
		if (whole > 0 && whole < 8)
			y += (whole - 4) * (whole - 4) / 3 - 12;
		if (70 - f == (R_UsingFrameInterpolation() ? 10 : 9))
			y++;
	}
	DrawMarker(s, x, y);
}

} // namespace

void Y_RoundQueueDrawer(standingsdata_t *data, int32_t yoffset, bool animate, bool widescreen)
{
	if (roundqueue.size == 0 || roundqueue.size > ROUNDQUEUE_MAX)
		return;
	strip_t s{};
	s.yoffset = yoffset;
	s.flags = widescreen ? static_cast<uint32_t>(V_SNAPTOBOTTOM) : 0u;
	s.side = widescreen ? std::max(0, (vid.width / std::max(vid.dupx, 1) - 320) / 2) : 0;
	ChoosePlayer(data, s);
	s.grey = K_HudColormap(TC_DEFAULT, kGrey);
	s.colour = K_HudColormap(TC_DEFAULT, s.colournum);
	s.inverse = K_HudColormap(TC_DEFAULT, skincolors[s.colournum].invcolor);
	const bool gated = roundqueue.size >= 2 && roundqueue.entries[roundqueue.size - 1].rankgated == 1;
	s.n = roundqueue.size - (gated ? 1 : 0);
	s.odd = gated && (roundqueue.size & 1);
	s.final = gated && data->revealfinal;
	s.x0 = static_cast<int16_t>(344 - 24 * s.n) / 2;
	s.played = roundqueue.position;
	if (s.final)
	{
		s.tail = 2 * s.side - 24 * s.n + 290;
		if (s.tail < 17)
			s.tail = 16;
		const int32_t shift = 24 * s.n - 24 + s.tail - 290 - s.side + s.x0;
		if (roundqueue.position == roundqueue.size)
			s.x0 -= shift;
		else if (animate && roundqueue.position == roundqueue.size - 1 && AnimationTimer() <= 105)
		{
			const int32_t b = AnimationTimer();
			const fixed16_t t = R_InterpolateFixed((105 - b) * FRACUNIT, (106 - b) * FRACUNIT);
			fixed16_t slide = 0;
			if (t >= 17 * FRACUNIT - 16)
				slide = shift * FRACUNIT;
			else if (t > 16)
				slide = Easing_OutCubic(t / 17, 0, shift * FRACUNIT);
			s.x0 -= slide / FRACUNIT;
		}
	}
	DrawEntries(s, animate);
	if (s.final)
		DrawFinal(s, *data, animate);
	DrawTraveller(s, *data, animate);
}
