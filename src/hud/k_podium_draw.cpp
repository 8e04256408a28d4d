/*
 * Draws the ranking screen that follows a cup, reading everything from the shared podium data and
 * changing none of it. K_CeremonyDrawer is the entry point: it darkens the view, then adds blocks
 * as the state number rises, from the header through the player's summary, the rounds and the
 * totals to the grade. The transition value supplies the motion within a state, turned by Slide
 * into the share of the way still to go. Blocks are painted in that order, so later ones lie on
 * top, and an earlier block stays once its state has passed.
 */
#include "hud/k_podium_draw.h"

#include <algorithm>

#include "core/i_time.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "hud/k_hud_elements.h"
#include "hud/st_stuff.h"
#include "hud/y_inter.h"
#include "info/info_cups.h"
#include "kart/k_color.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "race/k_podium.h"
#include "race/k_rank.h"
#include "resources/r_patch.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/v_draw.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

namespace
{
using Draw = yrvo::Draw;
using Font = Draw::Font;
using Align = Draw::Align;

// Colours of the score texts.
constexpr int32_t kGold = 36, kRed = 22, kYellow = 40;
constexpr uint8_t kFadeColour = 31, kRuleColour = 31;

const podiumData_s &Data()
{
	return g_podiumData;
}

// Falls from 1 to 0 as the transition grows from 0 to FRACUNIT, so multiplying a distance by it
// gives the offset from the resting place.
float Slide()
{
	return 1.0f - static_cast<float>(Data().transition) / FRACUNIT;
}

// A chain at (x, y) of the results screen's 320 x 200 area.
Draw::Chain At(float x, float y)
{
	return Draw::Chain(x, y).clip(0, 0, 320, 200);
}

// A picture by name; an archive lacking it draws nothing in its place.
void Picture(const Draw::Chain &chain, const char *name)
{
	if (W_LumpExists(name))
		chain.patch(name);
}

// Gives only the plus; a negative number brings its own minus, so 5 reads "+5" and -3 reads " -3".
// Zero gets a plus only on request.
char Sign(int32_t value, bool zeroplus = false)
{
	return value > 0 || (zeroplus && value == 0) ? '+' : ' ';
}

// The slot the screen features: the console player, or among several humans the best placed one.
int32_t FeaturedSlot()
{
	const gpRank_t &rank = Data().rank;
	if (rank.humans <= 1)
		return consoleplayer;
	// Compares the slots from 0 up to the number of humans; on equal positions the lower slot
	// stays.
	int32_t best = 0;
	for (int32_t i = 1; i < std::min<int32_t>(rank.humans, MAXPLAYERS); i++)
		if (players[i].position < players[best].position)
			best = i;
	return best;
}

void DrawHeader()
{
	const float u = Slide();
	const int32_t state = Data().state;
	const float x = state == 0 ? 320 * u : 0;
	// The header enters from the right at 64, then rises in state 1 from 80 - 16 = 64 to -16 and
	// stays there, so there is no jump between states.
	const float y = state == 0 ? 64 : state == 1 ? 80 * u - 16 : -16;
	Y_DrawIntermissionHeader(static_cast<fixed16_t>(x * FRACUNIT), static_cast<fixed16_t>(y * FRACUNIT), false,
		Data().header, 0, false);
}

// The left edge shared by the summary and the round list, which keeps them aligned. In state 2 it
// slides from -304 to 16.
float LeftBase()
{
	return Data().state == 2 ? 16 - 320 * Slide() : 16;
}

void DrawPlayerSummary()
{
	const podiumData_s &d = Data();
	const float b = LeftBase();
	const int32_t slot = FeaturedSlot();
	if (slot >= 0 && slot < MAXPLAYERS)
	{
		const player_t &p = players[slot];
		// The skin number is checked before it indexes the face pictures; without a picture the
		// face is left out.
		if (p.skin >= 0 && p.skin < numskins && faceprefix[p.skin][1])
			At(b, 16).colormap(K_HudColormap(p.skin, p.dye)).patch(faceprefix[p.skin][1]);
	}
	At(b + 44, 47).font(Font::kOpprFont).align(Align::kCenter).text("{}{}", Sign(d.rank.posscore), d.rank.posscore);
	Picture(At(b + 64, 35), "K_POINT4");
	At(b + 88, 37).font(Font::kPingFont).colormap(K_HudColormap(TC_RAINBOW, kGold)).text("{}", d.rank.points);
	At(b + 75, 47)
		.font(Font::kOpprFont)
		.align(Align::kCenter)
		.text("{}{}", Sign(d.rank.pointsscore), d.rank.pointsscore);
	const uint8_t place = d.rank.position;
	const float cupx = d.state == 2 ? 272 + 320 * Slide() : 272;
	// The hook is optional. Places other than 1 to 3 are passed as 0.
	if (podium_hooks.draw_cup)
		podium_hooks.draw_cup(d.cup, static_cast<fixed16_t>(cupx * FRACUNIT), 10 * FRACUNIT, 0, true,
			place >= 1 && place <= 3 ? place : 0);
	K_DrawZudaPositionNumXY(place, 1, static_cast<fixed16_t>((b + 36) * FRACUNIT), 18 * FRACUNIT, FRACUNIT, 0,
		leveltime, false, true, true, place >= 4);
}

void DrawRoundTitle(const gpRank_Level_t &level, float b, float y)
{
	if (level.map < 0 || level.map >= nummapheaders)
		return;
	// Map numbers are stored from 0 but the title function counts from 1. The returned string
	// belongs to this function, so each path past the null check has to free it after drawing.
	char *title = G_BuildMapTitle(level.map + 1);
	if (!title)
		return;
	At(b + 80, y).font(Font::kThin).align(Align::kRight).text(title);
	Z_Free(title);
}

void DrawRoundOfHuman(const gpRank_Level_t &level, int32_t human, float c, float y)
{
	const podiumData_s &d = Data();
	const gpRank_Level_Perplayer_t &each = level.perPlayer[human];
	if (level.type == GPEVENT_SPECIAL)
	{
		// An unfinished special round holds the second picture; a finished one alternates by tic.
		const bool super = d.emeraldnum > 7, second = (leveltime & 1) || !each.finished;
		const char *name = super ? (second ? "K_SUPER2" : "K_SUPER1") : (second ? "K_EMERC" : "K_EMERW");
		// Numbers 1 to 7 and 8 to 14 share the same seven colours, so 1 and 8 both give 146. Zero
		// is handled apart because it would lead to a negative remainder.
		const int32_t colour = d.emeraldnum ? (d.emeraldnum - 1) % 7 + 146 : kGold;
		const uint8_t *colormap = each.finished ? K_HudColormap(TC_DEFAULT, colour) : K_HudColormap(TC_BLINK, 5);
		Picture(At(c + 24, y).align(Align::kCenter).colormap(colormap), name);
	}
	else if (each.grade >= 0)
	{
		char name[16];
		std::snprintf(name, sizeof name, "R_CUPRN%c", K_GetGradeChar(each.grade));
		Picture(At(c, y - 1).colormap(K_HudColormap(TC_DEFAULT, K_GetGradeColor(each.grade))), name);
		const bool race = level.type == GPEVENT_NONE;
		Picture(At(c + 18, y + 1), race ? "K_SPTLAP" : "K_CAPICO");
		At(c + 40, y + 1)
			.font(Font::kPingFont)
			.align(Align::kCenter)
			.text("{}/{}", race ? each.laps : each.prisons, race ? level.totallaps : level.totalprisons);
	}
	// With several humans the columns are only 56 units apart, which leaves no room for the rings
	// and the time.
	if (d.rank.humans > 1)
		return;
	if (level.type == GPEVENT_NONE)
	{
		Picture(At(c + 54, y - 1), "K_SRING1");
		At(c + 76, y + 1)
			.font(Font::kPingFont)
			.align(Align::kCenter)
			.colormap(K_HudColormap(TC_RAINBOW, kYellow))
			.text("{}", each.rings);
	}
	Picture(At(c + 90, y), "K_STTIMS");
	const Draw::Chain time = At(c + 122, y + 1).font(Font::kPingFont).align(Align::kCenter);
	// The largest value marks a round without a time. Otherwise, at 35 tics a second, 4000 tics
	// read 1'54"28: the 10 tics left over become 28 hundredths.
	if (level.time == UINT32_MAX)
		time.text("--'--\"--");
	else
		time.text("{}'{:02}\"{:02}", level.time / (60 * TICRATE), level.time / TICRATE % 60,
			level.time % TICRATE * 100 / TICRATE);
}

void DrawRecord()
{
	const podiumData_s &d = Data();
	const float b = LeftBase();
	const int32_t humans = std::min<int32_t>(d.rank.humans, RANK_MAX_HUMANS);
	// displayLevel reveals the rounds one at a time; the other limits keep the index within the
	// rounds played and the size of the list.
	const int32_t rows = std::min<int32_t>(d.displayLevel, std::min<int32_t>(d.rank.roundcount, RANK_MAX_ROUNDS));
	if (humans > 1)
		for (int32_t i = 0; i < humans; i++)
		{
			const float column = b + 80 + 56 * i;
			const player_t &p =
				players[displayplayers[i] >= 0 && displayplayers[i] < MAXPLAYERS ? displayplayers[i] : 0];
			if (p.skin >= 0 && p.skin < numskins && faceprefix[p.skin][2])
				At(column + 12, 44 - 2).colormap(K_HudColormap(p.skin, p.dye)).patch(faceprefix[p.skin][2]);
			At(column + 26, 44).font(Font::kConsole).align(Align::kCenter).text("{}", static_cast<char>('A' + i));
		}
	// Rows count from 1 because row 0, at y 44, holds the faces and letters; round r is therefore
	// entry r - 1.
	for (int32_t r = 1; r <= rows; r++)
	{
		const float y = 44 + 12 * r;
		const gpRank_Level_t &level = d.rank.roundlist[r - 1];
		// The rule is filled first so that the title and results lie over it.
		At(b - 8, y + 6).size(304, 2).fill(kRuleColour);
		DrawRoundTitle(level, b, y);
		for (int32_t i = 0; i < humans; i++)
			DrawRoundOfHuman(level, i, b + 80 + 56 * i + 2, y);
	}
}

// One term of the rank: what was earned of what could be, its score below.
void DrawTerm(float x, float y, uint32_t earned, uint32_t possible, int32_t score)
{
	At(x, y).font(Font::kTimerSmall).align(Align::kCenter).text("{} / {}", earned, possible);
	At(x, y + 14).font(Font::kOpprFont).align(Align::kCenter).text("{}{}", Sign(score), score);
}

void DrawTotals()
{
	const podiumData_s &d = Data();
	const gpRank_t &rank = d.rank;
	// In state 6 the two halves come in from opposite sides: at the start left is -304 and right
	// is 558, and they settle at 16 and 238.
	const float l = d.state == 6 ? 320 * Slide() : 0;
	const float left = 16 - l, right = 238 + l, y = 152;
	Picture(At(left + 8, y + 8), "R_RTPBR");
	Picture(At(left, y + 24), "RANKCONT");
	// No continues gives gold, whatever the score; otherwise a negative score gives red, and the
	// rest keep the plain colours.
	const uint8_t *continues = rank.continues == 0 ? K_HudColormap(TC_RAINBOW, kGold)
		: rank.continuesscore < 0                  ? K_HudColormap(TC_RAINBOW, kRed)
												   : nullptr;
	At(left + 44, y + 24).font(Font::kTimer).align(Align::kCenter).colormap(continues).text("{}", rank.continues);
	At(left + 44, y + 38)
		.font(Font::kOpprFont)
		.align(Align::kCenter)
		.colormap(continues)
		.text("{}{}", Sign(rank.continuesscore, true), rank.continuesscore);
	Picture(At(left, y), "RANKRING");
	DrawTerm(left + 44, y, rank.rings, rank.totalrings, rank.ringsscore);
	Picture(At(right + 10, y + 46), "CAPS_ZB");
	DrawTerm(right + 44, y + 24, rank.prisons, rank.totalprisons, rank.prisonsscore);
	Picture(At(right, y), "RANKLAPS");
	DrawTerm(right + 44, y, rank.laps, rank.totallaps, rank.lapsscore);
}

// The cup's emerald won beside the grade: a chaos or super emerald in its colour, on odd tics glowing (drawn
// additively) under its second frame.
void DrawEmerald(float gy)
{
	const podiumData_s &d = Data();
	const bool super = d.emeraldnum > 7, glow = (leveltime & 1) != 0;
	const int32_t colour = d.emeraldnum ? (d.emeraldnum - 1) % 7 + 146 : kGold;
	const uint8_t *colormap = K_HudColormap(TC_DEFAULT, colour);
	const Draw::Chain at = At(112, gy + 20).scale(0.5f).colormap(colormap);
	// The additive flag goes on a copy of the chain, so the second frame drawn from the original
	// stays normal.
	Picture(glow ? Draw::Chain(at).flags(V_ADD) : at, super ? "SEMRA0" : "EMRCA0");
	if (glow)
		Picture(at, super ? "SEMRB0" : "EMRCB0");
}

void DrawGrade()
{
	const podiumData_s &d = Data();
	char name[16];
	std::snprintf(name, sizeof name, "R_FINRN%c", K_GetGradeChar(d.grade));
	// Without the grade's picture the whole block is skipped, the emerald and the total included.
	if (!W_LumpExists(name))
		return;
	patch_t *grade = Draw::cache_patch(name);
	const uint8_t *colormap = K_HudColormap(TC_DEFAULT, K_GetGradeColor(d.grade));
	// The picture's centre, chosen so that its bottom edge rests at 198: a height of 60 gives 168.
	// The emerald and the total are placed relative to it.
	const float gy = 198 - (grade ? grade->height : 0) / 2.0f;
	if (d.rank.emerald)
		DrawEmerald(gy);
	At(208, gy - 2).font(Font::kMenu).align(Align::kCenter).colormap(colormap).text("TOTAL");
	At(208, gy + 8).font(Font::kTimerSmall).align(Align::kCenter).colormap(colormap).text("{}", d.rank.totalscore);
	// In state 8 the grade shrinks from nine times its size to its normal size as the transition
	// runs.
	const float scale = d.state == 8 ? 1 + 8 * Slide() : 1;
	// The picture is centred on (160, gy) at any zoom.
	const float w = grade ? grade->width * scale : 0, h = grade ? grade->height * scale : 0;
	At(160 - w / 2, gy - h / 2).scale(scale).colormap(colormap).patch(grade);
}

void DrawPrompt()
{
	const podiumData_s &d = Data();
	if (d.state == PODIUM_STATE_CONFIRM)
		Y_DrawIntermissionButton(d.delay, 0, true);
	else if (d.state == PODIUM_STATE_END)
		Y_DrawIntermissionButton(-1, 70 - d.delay, true);
}
} // namespace

void K_CeremonyDrawer()
{
	const podiumData_s &d = Data();
	if (!K_PodiumRanking() || !d.cup)
		return;
	// The darkening grows with the first transition, from 0 to 5, and then holds; halfway through
	// it is 2.
	const uint8_t strength = d.state == 0 ? static_cast<uint8_t>(d.transition * 5 / FRACUNIT) : 5;
	V_DrawFadeFill(0, 0, vid.width, vid.height, V_NOSCALESTART, kFadeColour, strength);
	DrawHeader();
	if (d.state >= 2)
		DrawPlayerSummary();
	if (d.state >= 4)
		DrawRecord();
	if (d.state >= 6)
		DrawTotals();
	// In state 8 the grade waits for the delay to run out, so it doesn't appear at full zoom
	// beforehand.
	if (d.state >= 9 || (d.state == 8 && d.delay == 0))
		DrawGrade();
	DrawPrompt();
}
