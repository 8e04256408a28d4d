// Where a player stands: the big position number in its two blended layers,
// the rankings column, laps, emeralds, bumpers and points.
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "game/g_party.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/k_hud_slots.h"
#include "hud/st_stuff.h"
#include "kart/k_color.h"
#include "kart/k_zuda_position.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "math/m_random.h"
#include "race/k_battle.h"
#include "race/k_boss.h"
#include "render/r_fps.h"
#include "resources/r_patch.h"
#include "resources/r_skins.h"
#include "screen/screen.h"
#include "screen/v_draw.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_specials.h"

namespace
{
// Skin colours by number.
constexpr uint16_t kPosition = 154, kPositionWin1 = 155, kPositionLose1 = 158, kPositionBest1 = 161;
// Emerald i uses colour kEmerald1 + i, so the seven emerald colours must stay consecutive.
constexpr uint16_t kEmerald1 = 146, kTangerine = 33;
constexpr uint16_t kGoalCycle[6] = {22, 46, 40, 55, 78, 88};
constexpr int32_t kSmallDigitsFont = 13, kPointsFont = 24, kTimerFont = 18;

bool InGame(int32_t i)
{
	return playeringame[i] && !players[i].spectator && players[i].mo && !P_MobjWasRemoved(players[i].mo);
}

// gamemap counts from 1 and the header table from 0. A map without a header counts as not having
// the flag.
bool SubtractNum()
{
	const int32_t map = gamemap - 1;
	return map >= 0 && map < nummapheaders && mapheaderinfo[map] && (mapheaderinfo[map]->levelflags & LF_SUBTRACTNUM);
}

// The flags of a standing element: snapped to the bottom left, or in the
// three- and four-view layout to the right for a view on the right.
uint32_t SideFlags()
{
	const uint32_t side = K_HudViewOnRight() ? V_SNAPTORIGHT : V_SNAPTOLEFT;
	return V_SPLITSCREEN | V_SLIDEIN | V_SNAPTOBOTTOM | V_HUDTRANS | side;
}

// Two digits of the small number font (its glyphs are the digits' values), tens then ones.
void SmallDigits(int32_t x, int32_t gap, int32_t y, uint32_t flags, int32_t value)
{
	const font_t *font = HU_Font(kSmallDigitsFont);
	// A digit outside the font, or a font that is not loaded, gives null instead of reading past
	// the glyph table.
	const auto glyph = [font](int32_t digit) -> patch_t * {
		return font && digit >= font->start && digit - font->start < font->size ? font->font[digit - font->start]
																				: nullptr;
	};
	// Only the last two digits are shown: 137 would appear as 37.
	K_HudPatch(x, y, flags, glyph((value / 10) % 10));
	K_HudPatch(x + gap, y, flags, glyph(value % 10));
}

patch_t *FaceNumber(int32_t n)
{
	return kp_facenum[std::clamp(n, 0, 16)];
}

uint16_t GoalColor(int32_t leader)
{
	// The colour starts cycling five points before the limit: from 15 with a limit of 20. Taking
	// the maximum with 5 first keeps a small limit from giving a negative number, which would
	// become huge as unsigned.
	if (g_pointlimit && leader >= 0 &&
		players[leader].roundscore >= static_cast<uint32_t>(std::max(g_pointlimit, 5) - 5))
		return kGoalCycle[(leveltime / 4) % 6];
	return leader >= 0 ? players[leader].dye : 0;
}

// The points text, bobbing and flashing once the limit is reached.
void DrawPoints(int32_t x, int32_t y, uint32_t flags, const player_t &p, bool flashclear, const char *format)
{
	// With no point limit set, nobody counts as having reached it.
	const bool reached = g_pointlimit && p.roundscore >= static_cast<uint32_t>(g_pointlimit);
	const uint8_t *colormap = nullptr;
	if (reached)
	{
		flags = (flags & ~V_PARAMMASK) | 2;
		if (flashclear)
			colormap = K_HudColormap(TC_RAINBOW, kTangerine);
	}
	// The format is chosen at run time, so it must hold exactly one placeholder that suits a
	// number; fmt throws on a malformed one.
	K_HudText(x, y, flags, kPointsFont, fmt::format(fmt::runtime(format), p.roundscore).c_str(), colormap);
}

void DrawFace(int32_t x, int32_t y, uint32_t flags, int32_t pnum)
{
	const player_t &p = players[pnum];
	const mobj_t *mo = p.mo;
	// An object without a colour draws nothing, not even its bumpers.
	if (!mo->color)
		return;
	// The object's current skin comes first and the player's own is the fallback. Anything outside
	// the table becomes skin 0, so the face lookup stays in range.
	int32_t skin = mo->skin ? static_cast<int32_t>(mo->skin - skins) : p.skin;
	if (skin < 0 || skin >= numskins)
		skin = 0;
	const uint8_t *colormap = K_HudColormap(mo->colorized ? TC_RAINBOW : skin, mo->color);
	// The face is turned upside down and mirrored, so it is anchored at the opposite corner, 16
	// pixels across and down, to cover the same square.
	if ((skins[skin].flags & SF_IRONMAN) && !(p.charflags & SF_IRONMAN))
		K_HudPatch(x + 16, y + 16, flags | V_FLIP | V_VFLIP, faceprefix[skin][0], colormap);
	else
		K_HudPatch(x, y, flags, faceprefix[skin][0], colormap);

	const int32_t bumpers = K_Bumpers(&p);
	if (K_HudSwitchOn(HUD_BATTLERANKINGSBUMPERS) && bumpers > 0)
	{
		K_HudPatch(x + 17, y, flags, kp_tinybumper[0], colormap);
		// The first bumper has its own wider picture; the rest follow 5 pixels apart, so three
		// bumpers sit at 17, 24 and 29.
		for (int32_t b = 1; b < bumpers; b++)
			K_HudPatch(x + 24 + 5 * (b - 1), y, flags, kp_tinybumper[1], colormap);
	}
}

// One line of the one-view column.
void DrawLine(int32_t y, int32_t pnum, uint32_t flags)
{
	const player_t &p = players[pnum];
	DrawFace(FACE_X, y, flags, pnum);
	// The x position advances only for an emerald that is held, so the icons close up: emeralds 0
	// and 2 alone sit at 16 and 23.
	for (int32_t k = 0, x = FACE_X + 16; k < 7; k++)
		if (p.emeralds & (1 << k))
		{
			K_HudPatch(x, y + 7, flags, kp_rankemerald, K_HudColormap(TC_DEFAULT, kEmerald1 + k));
			x += 7;
		}
	if (&p == stplyr)
		K_HudPatch(FACE_X, y, flags, kp_facehighlight[(leveltime / 4) % 8]);
	// Elimination takes precedence over the number, and cooperative modes show neither a position
	// nor points.
	if ((gametyperules & GTR_BUMPERS) && (p.pflags & PF_ELIMINATED))
		K_HudPatch(FACE_X - 4, y - 3, flags, kp_ranknobumpers);
	else if (K_Cooperative())
		;
	else if (gametyperules & GTR_CIRCUIT)
		K_HudPatch(FACE_X - 5, y + 10, flags, FaceNumber(p.position >= 17 ? 0 : p.position));
	else if (gametyperules & GTR_POINTLIMIT)
		DrawPoints(FACE_X - 5, y + 10, flags, p, (leveltime / 4) & 1, "{}");
}

// The goal sticker over the battle column.
void DrawGoal1P(PositionFacesInfo &info, int32_t n, int32_t bottom, uint32_t flags)
{
	const uint16_t colour = GoalColor(info.ranked[0]);
	const bool reached = g_pointlimit && stplyr->roundscore >= static_cast<uint32_t>(g_pointlimit);
	// The lines are stacked upwards from the bottom, 18 pixels apart, so three lines put the top
	// one 36 above the bottom. The sticker hangs from that line.
	const int32_t top = bottom - 18 * (n - 1);
	K_HudPatch(FACE_X - 5, top - 32, flags, kp_goal[reached][0], K_HudColormap(TC_DEFAULT, colour));
	if (reached)
	{
		if (!(leveltime & 8))
			K_HudPatch(FACE_X - 5, top - 32, flags, kp_goaltext1p);
	}
	else if (g_pointlimit)
		yrvo::Draw::Chain(static_cast<float>(FACE_X) + 8.5f, static_cast<float>(top - 15))
			.flags(flags)
			.font(yrvo::Draw::Font::kOpprFont)
			.align(yrvo::Draw::Align::kCenter)
			.text("{:02}", g_pointlimit);
	K_HudPatch(FACE_X + 6, top, flags, kp_goalrod[0]);
}

void Draw1P(PositionFacesInfo &info)
{
	const uint32_t flags = V_SNAPTOLEFT | V_SLIDEIN | V_HUDTRANS;
	int32_t first = 0, last = 0, bottom = 0;
	if (gametyperules & GTR_POINTLIMIT)
	{
		const int32_t n = std::min(info.lines, 3);
		bottom = FACE_Y + (info.lines >= 3 ? 31 : 13);
		if (info.own_line >= n)
		{
			info.own_line = n - 1;
			info.ranked[n - 1] = static_cast<int32_t>(stplyr - players);
		}
		DrawGoal1P(info, n, bottom, flags);
		last = n - 1;
	}
	else
	{
		// Up to five lines stay centred on FACE_Y: three lines start at FACE_Y + 18 and go up to
		// FACE_Y - 18.
		bottom = info.lines >= 5 ? FACE_Y + 36 : FACE_Y + 9 * info.lines - 9;
		const RankingWindow window = K_RankingWindow(info.lines, info.own_line);
		first = window.first, last = window.last;
	}
	// Drawing runs from the last line upwards, and y moves only after a line is drawn, so a
	// skipped player leaves no gap.
	for (int32_t line = last, y = bottom; line >= first; line--)
	{
		const int32_t pnum = info.ranked[line];
		if (pnum < 0 || !InGame(pnum))
			continue;
		DrawLine(y, pnum, flags);
		y -= 18;
	}
}

void Draw4PBattle(const PositionFacesInfo &info, int32_t x, int32_t y, uint32_t snap)
{
	const uint32_t flags = snap | V_SLIDEIN | V_HUDTRANS;
	bool reached = false;
	// The sticker is shared by the views of this machine, so one party member at the limit is
	// enough to mark the goal as reached.
	for (uint8_t i = 0, n = G_PartySize(consoleplayer); i < n; i++)
		reached |= g_pointlimit &&
			players[G_PartyMember(consoleplayer, i) & (MAXPLAYERS - 1)].roundscore >=
				static_cast<uint32_t>(g_pointlimit);
	K_HudPatch(x, y, flags, kp_goal[reached][1], K_HudColormap(TC_DEFAULT, GoalColor(info.ranked[0])));
	if (!reached && g_pointlimit)
		yrvo::Draw::Chain(static_cast<float>(x) + 8.5f, static_cast<float>(y + 5))
			.flags(flags)
			.font(yrvo::Draw::Font::kPingFont)
			.align(yrvo::Draw::Align::kCenter)
			.text("{:02}", g_pointlimit);
	K_HudPatch(x + 7, y + 18, flags, kp_goalrod[1]);
	// The second place is drawn first, so the leader's face and points lie on top where the two
	// overlap.
	for (const int32_t line : {1, 0})
	{
		const int32_t pnum = info.ranked[line];
		if (pnum < 0)
			continue;
		const player_t &p = players[pnum];
		const int32_t top = y + (line == 1 ? 31 : 18);
		const int32_t skin = p.skin >= 0 && p.skin < numskins ? p.skin : 0;
		K_HudPatch(x + 2, top, flags, faceprefix[skin][2], K_HudColormap(skin, p.dye));
		DrawPoints(x + 10, top + 6, flags, p, !(leveltime & 4), "{:02}");
	}
}
} // namespace

// The colour steps every 3 counts, or every 12 with reduced effects. A winner at counter 10 gets
// 10 / 3 = 3, so kPositionBest1 + 3. Before the last lap the colour stands still.
uint16_t K_PositionNumColor(int32_t num, uint32_t counter, bool subtract, bool exit, bool lastlap, bool losing)
{
	const uint32_t r = (cv_reducevfx.value ? counter / 4 : counter) / 3;
	if (num == 1 && exit)
		return static_cast<uint16_t>(kPositionBest1 + r % 6);
	if (exit || lastlap)
		return static_cast<uint16_t>((subtract ? !losing : losing) ? kPositionLose1 + r % 3 : kPositionWin1 + r % 3);
	return kPosition;
}

void K_DrawZudaPositionNumXY(int32_t num, int32_t size, fixed16_t x, fixed16_t y, fixed16_t scale, uint32_t flags,
	uint32_t counter, bool subtract, bool exit, bool lastlap, bool losing)
{
	num = std::clamp(num, 0, 255);
	// The size picks the upper layer at index 0 or 1; its lower layer is two entries further on.
	size = size ? 1 : 0;
	const uint8_t *colormap = K_HudColormap(TC_DEFAULT,
		K_PositionNumColor(num, counter, subtract, exit, lastlap, losing));
	const auto width = [&](int32_t d) { return kp_positionnum[d][size] ? kp_positionnum[d][size]->width : 0; };
	// Digits are drawn from right to left. Without V_SNAPTORIGHT x means the left edge, so the
	// full width is added first: for 12 both digit widths are added, then the 2 and the 1 are
	// drawn while moving back.
	if (!(flags & V_SNAPTORIGHT))
		for (int32_t rest = num;; rest /= 10)
		{
			x += FixedMul(scale, width(rest % 10) * FRACUNIT);
			if (rest < 10)
				break;
		}
	flags |= V_SPLITSCREEN;
	const uint32_t under = subtract ? V_ADD : V_SUBTRACT, over = subtract ? V_SUBTRACT : V_ADD;
	for (int32_t rest = num;; rest /= 10)
	{
		const int32_t d = rest % 10;
		patch_t *a = kp_positionnum[d][size], *b = kp_positionnum[d][size + 2];
		x -= FixedMul(scale, width(d) * FRACUNIT);
		// When snapped to the bottom, y is the lower edge, so the scaled height is taken off to
		// find the top.
		const fixed16_t top = (flags & V_SNAPTOBOTTOM) && a ? y - FixedMul(scale, a->height * FRACUNIT) : y;
		if (b)
			V_DrawStretchyFixedPatch(x, top, scale, scale, flags | under, b, colormap);
		if (a)
			V_DrawStretchyFixedPatch(x, top, scale, scale, flags | over, a, colormap);
		// The test comes after drawing, so a number of 0 still shows one digit.
		if (rest < 10)
			break;
	}
}

fixed16_t K_PositionNumScale(const player_t &p)
{
	if (!p.positiondelay && !K_PlayerTallyActive(&p))
		return FRACUNIT;
	const fixed16_t f = r_splitscreen == 1 ? 3 * FRACUNIT / 2 : 3 * FRACUNIT / 4;
	// The growth follows the square of the remaining delay: at 10 it is the full f, at 5 a quarter
	// of it. In one view that means scales of 1.75 and about 1.19. A player who has finished stays
	// at the full size.
	const int32_t b = p.exiting ? 10 : p.positiondelay;
	return FRACUNIT + std::min(f, b * b * f / 100);
}

void K_DrawZudaPositionNum(int32_t num)
{
	const player_t &p = *stplyr;
	if (p.lives <= 0 && p.playerstate == PST_DEAD)
		return;
	if (leveltime < starttime + 2)
		return;
	// The number fades in from level 8, two tics after the start, to 0 at the tenth. Both times
	// are made signed first, since the difference goes negative later in the race.
	const int32_t fade = std::max<int32_t>(0, static_cast<int32_t>(starttime + 10) - static_cast<int32_t>(leveltime));
	if (fade > 9)
		return;
	uint32_t flags = static_cast<uint32_t>(fade) << V_ALPHASHIFT;
	int32_t x = 320, y = 200;
	if (r_splitscreen == 0)
		flags |= V_SNAPTOBOTTOM | V_SNAPTORIGHT;
	else if (r_splitscreen == 1)
	{
		const bool top = (viewcontext & 3) == 0;
		y = top ? 0 : 100;
		flags |= (top ? V_SNAPTOTOP : V_SNAPTOBOTTOM) | V_SNAPTORIGHT;
	}
	else
	{
		const bool right = K_HudViewOnRight();
		// The number hugs the screen's outer edges: a view on the right has its right edge at 160,
		// one on the left its left edge at 0.
		x = right ? 160 : 0, y = 79;
		flags |= V_SNAPTOBOTTOM | (right ? V_SNAPTORIGHT : V_SNAPTOLEFT);
	}
	K_DrawZudaPositionNumXY(num, r_splitscreen > 0, x * FRACUNIT, y * FRACUNIT, K_PositionNumScale(p), flags, leveltime,
		SubtractNum(), p.exiting != 0, p.laps >= numlaps, K_IsPlayerLosing(stplyr));
}

// Ranks players by picking the best remaining position each round, with the lower player number
// winning a tie. Unused lines stay at -1. Players at position 17 or worse are counted in
// players_in_game but not listed, so lines can be the smaller of the two.
PositionFacesInfo::PositionFacesInfo()
{
	ranked.fill(-1);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		players_in_game += InGame(i);
	if (players_in_game < 2)
		return;
	bool taken[MAXPLAYERS] = {};
	for (int32_t n = 0; n < players_in_game; n++)
	{
		int32_t best = -1;
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			if (InGame(i) && !taken[i] && players[i].position < 17 &&
				(best < 0 || players[i].position < players[best].position))
				best = i;
		if (best < 0)
			break;
		taken[best] = true;
		// The line is noted before lines is raised, so own_line is the index into ranked.
		if (&players[best] == stplyr)
			own_line = lines;
		ranked[lines++] = best;
	}
}

RankingWindow K_RankingWindow(int32_t lines, int32_t own_line)
{
	if (own_line < 3)
		return {0, std::min(lines - 1, 4)};
	if (own_line + 2 < lines - 1)
		return {own_line - 2, own_line + 2};
	return {std::max(lines - 5, 0), lines - 1};
}

// Returns true only when fewer than two players are in the game. A column switched off returns
// false, just like one that was drawn.
bool K_drawZudaPositionFaces()
{
	PositionFacesInfo info;
	if (info.players_in_game < 2)
		return true;
	if (!K_HudSwitchOn(HUD_MINIRANKINGS))
		return false;
	if (r_splitscreen >= 2)
	{
		Draw4PBattle(info, 152, 9, V_SNAPTOTOP);
		Draw4PBattle(info, 152, 147, V_SNAPTOBOTTOM);
	}
	else if (r_splitscreen == 1)
		Draw4PBattle(info, 292, 78, V_SNAPTORIGHT);
	else
		Draw1P(info);
	return false;
}

void K_drawZudaLaps()
{
	const player_t &p = *stplyr;
	const uint32_t flags = SideFlags();
	if (r_splitscreen < 2)
	{
		K_HudPatch(LAPS_X, LAPS_Y, flags, kp_lapsticker);
		// The lap is capped, because a player past the finish has more laps than the race.
		K_HudText(LAPS_X + 33, LAPS_Y + 3, flags, kTimerFont,
			fmt::format("{}/{}", std::min(p.laps, numlaps), numlaps).c_str());
		return;
	}
	const bool right = K_HudViewOnRight();
	const int32_t x = right ? LAPS2_X : LAPS_X, y = right ? LAPS2_Y : LAPS_Y;
	patch_t *sticker = kp_ringstickersplit[0];
	if (right && sticker)
		K_HudPatch(x - 2 + sticker->width - 3, y, flags | V_FLIP, sticker);
	else
		K_HudPatch(x - 2, y, flags, sticker);
	K_HudPatch(x, y, flags, kp_splitlapflag);
	K_HudPatch(x + 22, y, flags, HU_FrameSlash());
	if (numlaps < 10)
	{
		K_HudPatch(x + 13, y, flags, kp_facenum[p.laps % 10]);
		K_HudPatch(x + 27, y, flags, kp_facenum[numlaps % 10]);
	}
	else
	{
		SmallDigits(x + 13, 4, y, flags, p.laps);
		SmallDigits(x + 27, 4, y, flags, numlaps);
	}
}

void K_drawZudaEmeralds()
{
	// Each row holds x for one or two views, y for every layout, and x for three or four views;
	// column selects 0 or 2.
	static constexpr int32_t kOffsets[7][3] = {{34, 0, 15}, {25, 8, 11}, {43, 8, 19}, {16, 0, 7}, {52, 0, 23},
		{7, 8, 3}, {61, 8, 27}};
	const player_t &p = *stplyr;
	int32_t x = 235, y = 0, column = 0;
	uint32_t flags = V_SPLITSCREEN | V_SNAPTOBOTTOM;
	if (r_splitscreen < 2)
	{
		y = r_splitscreen == 0 ? 163 : ((viewcontext & 3) == 0 ? 1 : 69);
		flags |= V_SLIDEIN | V_SNAPTORIGHT | V_HUDTRANS;
		K_HudPatch(x, y, flags, kp_rankemeraldback);
	}
	else
	{
		const bool right = K_HudViewOnRight();
		x = right ? LAPS2_X + 1 : LAPS_X, y = 54, column = 2;
		flags |= right ? V_SNAPTORIGHT : V_SNAPTOLEFT;
	}
	for (int32_t i = 0; i < 7; i++)
	{
		if (!(p.emeralds & (1 << i)))
			continue;
		const int32_t ex = x + kOffsets[i][column], ey = y + kOffsets[i][1];
		K_HudPatch(ex, ey, flags | V_HUDTRANS, kp_rankemerald, K_HudColormap(TC_DEFAULT, kEmerald1 + i));
		// Even and odd emeralds flash on alternate tics: at leveltime 4 emeralds 1, 3 and 5 are
		// lit.
		if ((leveltime ^ static_cast<uint32_t>(i)) & 1)
			K_HudPatch(ex, ey, (flags & ~V_ALPHAMASK) | V_HUDTRANSHALF, kp_rankemeraldflash);
	}
}

void K_drawZudaBumpersOrKarma()
{
	const player_t &p = *stplyr;
	const uint32_t flags = SideFlags();
	const uint8_t *colormap = K_HudColormap(TC_DEFAULT, p.dye);
	// The count is kept to the two digits the layout has room for.
	const int32_t bumpers = std::clamp(K_Bumpers(stplyr), 0, 99);
	const bool flashclear = !(leveltime & 4);
	if (r_splitscreen < 2)
	{
		const int32_t y = LAPS_Y - (r_splitscreen == 1 ? 3 : 0);
		if (battleprisons)
		{
			K_HudPatch(LAPS_X, y, flags,
				numtargets >= 10 && maptargets >= 10 ? kp_capsulestickerwide : kp_capsulesticker);
			K_HudText(LAPS_X + 47, y + 3, flags, kTimerFont, fmt::format("{}/{}", numtargets, maptargets).c_str());
			return;
		}
		const int32_t yy = r_splitscreen == 0 ? y + 2 : y;
		K_DrawSticker(LAPS_X + 12, yy + 5, 75, flags, false);
		K_HudPatch(LAPS_X + 12, yy - 2, flags, kp_bigbumper, colormap);
		const std::string count = fmt::format("{:02}", bumpers);
		yrvo::Draw::Chain(static_cast<float>(LAPS_X + 36), static_cast<float>(yy + 3))
			.flags(flags)
			.font(yrvo::Draw::Font::kTimerSmall)
			.text(count);
		// The points label follows the measured width of the count, since the font's digits need
		// not be equally wide.
		const int32_t end_x = LAPS_X + 36 + yrvo::Draw::TextElement(count).font(yrvo::Draw::Font::kTimerSmall).width();
		K_HudPatch(end_x + 12, yy + 1, flags, kp_pts[0]);
		DrawPoints(LAPS_X + 36 + 39, yy + 3, flags, p, flashclear, "{:02}");
		return;
	}
	const bool right = K_HudViewOnRight();
	int32_t x = right ? LAPS2_X : LAPS_X;
	const int32_t y = right ? LAPS2_Y : LAPS_Y;
	const int32_t width = battleprisons ? 39 : 55;
	yrvo::Draw::Chain(static_cast<float>(right ? x + 41 - width : x - 1), static_cast<float>(y + 1))
		.flags(flags)
		.width(static_cast<float>(width))
		.sticker(W_CachePatchName("K_STIKE2", ZT_HUDGFX), 24);
	if (battleprisons)
	{
		K_HudPatch(x + 24, y, flags, HU_FrameSlash());
		K_HudPatch(x + 1, y - 2, flags, kp_rankcapsule);
		// One number with two digits is enough to switch both to the small font, so the pair keeps
		// the same style.
		if (numtargets < 10 && maptargets < 10)
		{
			K_HudPatch(x + 15, y, flags, FaceNumber(numtargets));
			K_HudPatch(x + 29, y, flags, FaceNumber(maptargets));
		}
		else
		{
			SmallDigits(x + 15, 4, y, flags, std::clamp(numtargets, 0, 99));
			SmallDigits(x + 29, 4, y, flags, std::clamp(maptargets, 0, 99));
		}
		return;
	}
	if (right)
		x -= 16;
	K_HudPatch(x + 1, y - 2, flags, kp_rankbumper, colormap);
	const std::string count = fmt::format("{:02}", bumpers);
	yrvo::Draw::Chain(static_cast<float>(x + 14), static_cast<float>(y))
		.flags(flags)
		.font(yrvo::Draw::Font::kPingFont)
		.text(count);
	const int32_t end_x = x + 14 + yrvo::Draw::TextElement(count).font(yrvo::Draw::Font::kPingFont).width();
	K_HudPatch(end_x + 10, y - 2, flags, kp_pts[1]);
	DrawPoints(x + 14 + 31, y, flags, p, flashclear, "{:02}");
}

// Rows are pairs of pictures in kp_bossbar, where entries 0 and 1 belong to the frame. Row 3 marks
// the pinch and outranks the others; row 2 shows while the bar is still sinking towards its
// target.
int32_t K_BossBarRow(const bossstate_t &boss)
{
	if (boss.shownbar <= boss.pinchpoint)
		return 3;
	return boss.shownbar > boss.targetbar ? 2 : 1;
}

bool K_BossBarSegmentEdge(const bossstate_t &boss, int32_t i)
{
	// The last shown piece is an edge even if it ends in the middle of a segment or no segment
	// length is set.
	if (i + 1 == boss.shownbar)
		return true;
	if (boss.segmentlength <= 0)
		return false;
	const int64_t length = boss.segmentlength;
	// An edge lies where the whole number of segments changes. With 8-pixel segments in 16.16, i =
	// 7 gives 8 / 8 = 1 against 7 / 8 = 0, so piece 7 closes the first segment.
	return (static_cast<int64_t>(i + 1) * FRACUNIT) / length != (static_cast<int64_t>(i) * FRACUNIT) / length;
}

int32_t K_BossBarY()
{
	const int32_t impact = bossinfo.shaketics;
	if (lt_exitticker <= 16 || impact <= 0)
		return 175;
	const int32_t shake = std::min(impact / 4, 7);
	// The bar jumps to the other side of its resting row each time the counter changes parity: an
	// impact of 21 gives 174 - 5 = 169, and 20 gives 176 + 5 = 181.
	return (impact & 1) ? 174 - shake : 176 + shake;
}

void K_drawBossHealthBar()
{
	const bossstate_t &boss = bossinfo;
	const int32_t length = std::min<int32_t>(boss.framelength, BOSSHEALTHBARLEN);
	if (!boss.active || length < 2)
		return;
	const uint32_t flags = V_SLIDEIN | V_SNAPTOBOTTOM | V_SNAPTORIGHT | V_HUDTRANS;
	const int32_t y = K_BossBarY();
	if (lt_ticker >= lt_endtime && boss.bosssubtitle && *boss.bosssubtitle)
	{
		// The subtitle moves up from 5 to 10 pixels above the bar as lt_exitticker passes 1.
		const int32_t above = lt_exitticker > 1 ? 10 : lt_exitticker == 1 ? 7 : 5;
		yrvo::Draw::Chain(297.0f, static_cast<float>(y - above))
			.flags(flags | V_FORCEUPPERCASE)
			.font(yrvo::Draw::Font::kThin)
			.align(yrvo::Draw::Align::kRight)
			.text(boss.bosssubtitle);
	}
	K_HudPatch(296, y, flags | V_FLIP, kp_bossbar[0]);
	for (int32_t i = 0; i < length; i++)
		K_HudPatch(297 - i, y, flags, kp_bossbar[1]);
	// The health cannot extend past the frame, which may be shorter than the full bar.
	const int32_t shown = std::min<int32_t>(boss.shownbar, length);
	if (shown > 0)
	{
		// One segment jitters a frame, from the HUD's own stream (never the game's); after a hit the
		// segments near the end shake with the impact.
		const int32_t row = K_BossBarRow(boss);
		const int32_t jittering = P_RandomKey(PR_INTERPHUDRANDOM, shown);
		const int32_t reach = std::max(boss.shaketics, 0) / 8;
		for (int32_t i = 0; i < shown; i++)
		{
			const int32_t sign = (i + static_cast<int32_t>(leveltime)) & 1 ? 1 : -1;
			int32_t dy = i == jittering ? sign : 0;
			// This replaces the random jitter near the end of the bar. With shaketics 32 the reach
			// is 4, so the last piece moves by 4 and the ones before it by 3, 2 and 1, neighbours
			// in opposite directions.
			if (shown - 1 - i < reach)
				dy = sign * (reach - (shown - 1 - i));
			K_HudPatch(297 - i, y + dy, flags, kp_bossbar[2 * row + (K_BossBarSegmentEdge(boss, i) ? 1 : 0)]);
		}
	}
	K_HudPatch(297 - length, y, flags, kp_bossbar[0]);
}
