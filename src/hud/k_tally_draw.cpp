// The tally's panel over its owner's view: the darkened view, the header
// sliding to the top, the rows as they count, and the grade zooming in.
#include <algorithm>
#include <cstdio>

#include "core/i_time.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "hud/k_hud_elements.h"
#include "hud/k_tally.h"
#include "hud/st_stuff.h"
#include "hud/y_inter.h"
#include "kart/k_zuda_position.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "race/k_rank.h"
#include "render/r_draw.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "world/p_setup.h"

namespace
{

constexpr int32_t kRowGap = 17;

struct panel_t
{
	bool small;        // a split view: half sizes, the small pictures
	int32_t w, h;      // the view's area
	uint32_t flags;    // V_SPLITSCREEN in a split view
	const char *digit; // the row pictures' size digit
};

// A full view is 320 by 200. One split gives two views of 320 by 100, and further splits give
// views of 160 by 100, both drawn at half size.
panel_t Panel()
{
	const bool small = r_splitscreen > 0;
	return {small, small && r_splitscreen >= 2 ? 160 : 320, small ? 100 : 200,
		small ? static_cast<uint32_t>(V_SPLITSCREEN) : 0u, small ? "4" : "1"};
}

patch_t *Picture(const char *name)
{
	return W_CachePatchName(name, ZT_CACHE);
}

void DrawPicture(fixed16_t x, fixed16_t y, fixed16_t scale, uint32_t flags, const char *name,
	const uint8_t *colormap = nullptr)
{
	V_DrawStretchyFixedPatch(x, y, scale, scale, flags, Picture(name), colormap);
}

bool LostState(int32_t state)
{
	return state >= 9 && state <= 11;
}

fixed16_t Lerp(fixed16_t from, fixed16_t to, fixed16_t t)
{
	return from + FixedMul(to - from, t);
}

// The header rests 64 units down in a full view and 32 in a split one. In states 1 and 9 it comes
// in from one view width to the left, so it stays out of sight while the delay holds transition at
// 0. State 2 then lifts it to the top, where it remains.
void DrawHeader(const level_tally_t &t, const panel_t &panel)
{
	const fixed16_t middle = (panel.h / 2 - (panel.small ? 18 : 36)) * FRACUNIT;
	fixed16_t x = 0, y = 0;
	if (t.state == 1 || LostState(t.state))
	{
		x = -FixedMul(panel.w * FRACUNIT, FRACUNIT - std::clamp<fixed16_t>(t.transition, 0, FRACUNIT));
		y = middle;
	}
	else if (t.state == 2)
		y = Lerp(middle, 0, std::clamp<fixed16_t>(t.transition, 0, FRACUNIT));
	Y_DrawIntermissionHeader(x, y, t.showgotthrough != 0, t.header, t.showroundnum, panel.small);
}

const char *StatCode(tally_stat_e stat)
{
	switch (stat)
	{
	case TALLY_STAT_TIME: return "TM";
	case TALLY_STAT_TOTALRINGS: return "TR";
	default: return "XX";
	}
}

const char *BonusCode(tally_bonus_e bonus)
{
	switch (bonus)
	{
	case TALLY_BONUS_RING: return "RB";
	case TALLY_BONUS_LAP: return "LA";
	case TALLY_BONUS_PRISON: return "PR";
	case TALLY_BONUS_SCORE: return "ST";
	case TALLY_BONUS_EMERALD: return "EM";
	default: return "XX";
	}
}

// Turns tics into minutes, seconds and hundredths, digit by digit to keep leading zeros. 4000 tics
// are 1 minute, 54 seconds and 10 tics over, and 10 * 100 / 35 is 28, which gives 01'54"28.
void TimeText(char *text, std::size_t size, uint32_t tics)
{
	const uint32_t minutes = std::min<uint32_t>(tics / (60 * TICRATE), 99);
	const uint32_t seconds = tics / TICRATE % 60;
	const uint32_t hundredths = tics % TICRATE * 100 / TICRATE;
	std::snprintf(text, size, "%u%u'%u%u\"%u%u", minutes / 10, minutes % 10, seconds / 10, seconds % 10,
		hundredths / 10, hundredths % 10);
}

void StatText(char *text, std::size_t size, const level_tally_t &t, int32_t slot)
{
	const int32_t shown = t.statshown[slot];
	if (t.stats[slot] == TALLY_STAT_TIME)
		return TimeText(text, size, static_cast<uint32_t>(std::max(shown, 0)));
	std::snprintf(text, size, "%d", shown);
}

// The lives the ring total has earned so far; 0 hides them, and so does the
// flash after a life is gained, on its even tics.
int32_t LivesShown(const level_tally_t &t)
{
	if (!t.owner)
		return 0;
	const bool blink = t.livesgained && t.lifeflash && (t.lifeflash & 1) == 0;
	// Adds the gained lives to the owner's count for display only, and stops at 10.
	return blink ? 0 : std::clamp(t.owner->lives + t.livesgained, 0, 10);
}

// The owner's face and lives count, at the right end of the ring total's value.
void DrawLives(const level_tally_t &t, const panel_t &panel, fixed16_t x, fixed16_t y)
{
	const int32_t lives = LivesShown(t);
	// Zero also stands for a tally without an owner, so this return must stay ahead of the
	// dereference below.
	if (lives == 0)
		return;
	const player_t &owner = *t.owner;
	// A skin outside the table falls back to skin 0, keeping the faceprefix lookup in range.
	const int32_t skin = owner.skin >= 0 && owner.skin < numskins ? owner.skin : 0;
	const fixed16_t u = panel.small ? FRACUNIT / 2 : FRACUNIT;
	V_DrawStretchyFixedPatch(x - 14 * u, y, u, u, panel.flags, faceprefix[skin][0], K_HudColormap(skin, owner.dye));
	char count[8];
	std::snprintf(count, sizeof count, "%d", lives);
	V_DrawRightAlignedThinStringAtFixed(x, y + 4 * u, panel.flags, count);
}

// In a time attack, the console player's finish under the course's record.
bool NewRecord(const level_tally_t &t)
{
	// Waits for a finished line or the end of the tally, so the message does not give the result
	// away while the time is still counting. A negative oldbest means there is no record to beat.
	if (!modeattacking || demo.playback || (t.state != 5 && t.state != 8))
		return false;
	if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS || oldbest < 0)
		return false;
	const player_t &console = players[consoleplayer];
	return !K_IsPlayerLosing(&console) && console.realtime < static_cast<uint32_t>(oldbest);
}

void DrawNewRecord(const panel_t &panel, fixed16_t x, fixed16_t y)
{
	// Yellow on every other pair of tics.
	const char *text = (leveltime / 2) % 2 ? "\x82NEW RECORD!" : "NEW RECORD!";
	const fixed16_t u = panel.small ? FRACUNIT / 2 : FRACUNIT;
	V_DrawCenteredThinString((x + 80 * u) / FRACUNIT, (y + 4 * u) / FRACUNIT, panel.flags, text);
}

void BonusText(char *text, std::size_t size, const level_tally_t &t, int32_t slot)
{
	const int32_t shown = t.bonusshown[slot];
	switch (t.bonuses[slot])
	{
	case TALLY_BONUS_RING: std::snprintf(text, size, "%d / 20", shown); break;
	case TALLY_BONUS_LAP: std::snprintf(text, size, "%d / %d", shown, t.maxlappoints); break;
	case TALLY_BONUS_PRISON: std::snprintf(text, size, "%d / %d", shown, t.totalprisons); break;
	case TALLY_BONUS_SCORE:
		// A negative limit is another player's or the owner's best score, negated when no real
		// limit was set, so only the points themselves are shown.
		if (t.pointlimit > 0)
			std::snprintf(text, size, "%d / %d", shown, t.pointlimit);
		else
			std::snprintf(text, size, "%d", shown);
		break;
	case TALLY_BONUS_EMERALD: std::snprintf(text, size, "%d / 7", shown); break;
	default: std::snprintf(text, size, "%d", shown);
	}
}

// One row: its plate, icons and value; the ring total's value leaves room
// for the face and lives count that follow it.
void DrawRow(const level_tally_t &t, const panel_t &panel, fixed16_t x, int32_t y, int32_t line, int32_t stats)
{
	// The arguments use different units: x is fixed point and already scaled for the view, while y
	// is in whole full-size units and is scaled here.
	const bool isstat = line < stats;
	const int32_t slot = isstat ? line : line - stats;
	const fixed16_t u = panel.small ? FRACUNIT / 2 : FRACUNIT;
	const fixed16_t fy = y * u;
	char name[16];
	std::snprintf(name, sizeof name, "RNKBLK%sA", panel.digit);
	DrawPicture(x, fy, FRACUNIT, panel.flags, name);
	std::snprintf(name, sizeof name, "RNKBLK%sB", panel.digit);
	DrawPicture(x, fy, FRACUNIT, panel.flags, name);
	if (!panel.small)
		DrawPicture(x, fy, FRACUNIT, panel.flags, "BLZSTKR");
	// Builds the picture name from the size digit and the row's code, such as BNS1P_TM for the
	// time in a full view or BNS4P_RB for rings in a split one.
	std::snprintf(name, sizeof name, "BNS%sP_%s", panel.digit,
		isstat ? StatCode(t.stats[slot]) : BonusCode(t.bonuses[slot]));
	DrawPicture(x + 197 * u, fy, FRACUNIT, panel.flags, name);
	DrawPicture(x + 221 * u, fy, FRACUNIT, panel.flags, panel.small ? "K_SPDMBG" : "K_STTIME");
	char value[40];
	if (isstat)
		StatText(value, sizeof value, t, slot);
	else
		BonusText(value, sizeof value, t, slot);
	const bool rings = isstat && t.stats[slot] == TALLY_STAT_TOTALRINGS;
	const fixed16_t right = x + 184 * u;
	// The value moves 34 units to the left when the face and lives take up the right end of the
	// row.
	V_DrawRightAlignedThinStringAtFixed(rings && LivesShown(t) ? right - 34 * u : right, fy + 4 * u, panel.flags,
		value);
	if (rings)
		DrawLives(t, panel, right, fy);
	if (isstat && t.stats[slot] == TALLY_STAT_TIME && NewRecord(t))
		DrawNewRecord(panel, x, fy);
}

void DrawRows(const level_tally_t &t, const panel_t &panel)
{
	// Statistics fill the first rows and bonuses follow, the same order K_TallyIncrementLine
	// counts in. A different order here would put a moving number beside the wrong icon.
	const int32_t stats = (t.stats[0] != TALLY_STAT_NONE) + (t.stats[1] != TALLY_STAT_NONE);
	// In state 3 the statistics slide in from the left and the bonuses from the right.
	const fixed16_t slide = t.state == 3 ? FRACUNIT - std::clamp<fixed16_t>(t.transition, 0, FRACUNIT) : 0;
	const fixed16_t u = panel.small ? FRACUNIT / 2 : FRACUNIT;
	for (int32_t line = 0; line < std::min<int32_t>(t.line, t.linecount) && line < 4; line++)
	{
		const bool isstat = line < stats;
		if ((isstat ? line : line - stats) >= 2)
			break;
		const fixed16_t x = 16 * u + FixedMul(panel.w * FRACUNIT, isstat ? -slide : slide);
		// Rows are 17 units apart, with 8 more between the two groups. Two statistics and two
		// bonuses land at 56, 73, 98 and 115.
		DrawRow(t, panel, x, 56 + line * kRowGap + (isstat ? 0 : 8), line, stats);
	}
}

void DrawGrade(const level_tally_t &t, const panel_t &panel)
{
	// The range check keeps a missing grade of -1 from reaching the letter and colour lookups
	// below.
	if (!t.showgrade || t.grade < 0 || t.grade > 4)
		return;
	// State 6 starts with a delay, and the grade stays hidden until that runs out. Drawing it
	// earlier would leave it frozen at nine times its size. From there it shrinks to normal,
	// passing 5 times halfway through.
	if (t.state != 7 && t.state != 8 && !(t.state == 6 && t.delay == 0))
		return;
	const fixed16_t zoom = t.state == 6 ? Lerp(9 * FRACUNIT, FRACUNIT, std::clamp<fixed16_t>(t.transition, 0, FRACUNIT))
										: FRACUNIT;
	char name[12];
	std::snprintf(name, sizeof name, "R_FINR%c%c", panel.small ? 'S' : 'N', K_GetGradeChar(t.grade));
	const fixed16_t u = panel.small ? FRACUNIT / 2 : FRACUNIT;
	DrawPicture(270 * u, 150 * u, zoom, panel.flags, name, K_HudColormap(TC_DEFAULT, K_GetGradeColor(t.grade)));
}

// Under a lost round's header: the face and the lives left, when lives count.
void DrawLivesLeft(const level_tally_t &t, const panel_t &panel)
{
	// A player without lives gets only the header, since there is no count left to show.
	if (!G_GametypeUsesLives() || !t.owner || t.owner->lives <= 0)
		return;
	const player_t &owner = *t.owner;
	const int32_t skin = owner.skin >= 0 && owner.skin < numskins ? owner.skin : 0;
	const fixed16_t u = panel.small ? FRACUNIT / 2 : FRACUNIT;
	const fixed16_t y = (panel.h / 2 + 8) * u;
	V_DrawStretchyFixedPatch(panel.w * FRACUNIT / 2 - 16 * u, y, u, u, panel.flags, faceprefix[skin][0],
		K_HudColormap(skin, owner.dye));
	char text[16];
	std::snprintf(text, sizeof text, "%d", std::min<int32_t>(owner.lives, 10));
	V_DrawCenteredThinString((panel.w * FRACUNIT / 2 + 8 * u) / FRACUNIT, (y + 4 * u) / FRACUNIT, panel.flags, text);
}

} // namespace

void K_DrawPlayerTally()
{
	// State 0 is a tally that runs without a panel, so nothing is drawn for it, not even the
	// darkening.
	if (!stplyr || !stplyr->tally.active || stplyr->tally.state == 0)
		return;
	const level_tally_t &t = stplyr->tally;
	const panel_t panel = Panel();
	const bool fading = t.state == 1 || t.state == 9;
	// The darkening grows with the header's slide in states 1 and 9, in whole steps from 0 to 5:
	// halfway through it is 2. Other states keep the full 5.
	const int32_t strength = fading
		? FixedMul(5 * FRACUNIT, std::clamp<fixed16_t>(t.transition, 0, FRACUNIT)) / FRACUNIT
		: 5;
	// The fade has to be drawn first, because it covers the whole view and would darken the panel
	// if it came later.
	V_DrawFadeFill(0, 0, panel.w, panel.h, static_cast<int32_t>(panel.flags), 31, static_cast<uint8_t>(strength));
	DrawHeader(t, panel);
	if (LostState(t.state))
		return DrawLivesLeft(t, panel);
	// Rows wait until the header has reached the top, which state 3 guarantees, so the two do not
	// overlap on the way.
	if (t.state >= 3)
		DrawRows(t, panel);
	DrawGrade(t, panel);
}
