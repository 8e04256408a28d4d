// The signs of the round's events: the start bulbs with the word POSITION!!,
// the 3-2-1 signs and GO, the race countdown, and the fault and finish signs.
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "net/d_netxcmd.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/k_hud_slots.h"
#include "hud/st_stuff.h"
#include "kart/k_color.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "render/r_fps.h"
#include "resources/w_wad.h"
#include "resources/r_patch.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "world/p_specials.h"

namespace
{
// Indexed by K_StartBulbFrame with t from 1 to 13. The frames in this table, kSettled and kGlow
// must stay below 15, the size of the bulb picture arrays.
constexpr uint8_t kLightingUp[14] = {1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 9, 10, 11, 12};
constexpr uint8_t kSettled[2] = {11, 12};
constexpr uint8_t kGlow[4] = {12, 13, 12, 14};
// P, O, S, I, T, I, O, N, !, !
constexpr uint8_t kLetters[10] = {0, 1, 2, 3, 4, 3, 1, 5, 6, 6};
constexpr int32_t kTimerFont = 18, kHudFont = 0;

void DrawRaceCountdown()
{
	// In split screen a player who has finished no longer gets the countdown.
	if (!racecountdown || (r_splitscreen > 0 && stplyr->exiting))
		return;
	// Whole seconds, rounded down: 349 tics show 9, and the last 34 tics show 0.
	const std::string text = fmt::format("{}", racecountdown / 35);
	if (r_splitscreen <= 1)
	{
		K_HudText(160 - 6 * static_cast<int32_t>(text.size()), LAPS_Y + 3, V_SPLITSCREEN, kTimerFont, text.c_str());
		return;
	}
	const int32_t width = V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, V_SPLITSCREEN, kHudFont, text.c_str());
	V_DrawStringScaled(80 * FRACUNIT - width / 2, (LAPS_Y + 1) * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, V_SPLITSCREEN,
		nullptr, kHudFont, text.c_str());
}

// Takes the tics since introtime. Above 10 bulbs the row splits in two, the first row taking the
// odd bulb and the second starting half a step to the right. With 13 bulbs in a single view, seven
// run from x 88 to 232 and six from 100 to 220.
void DrawBulbs(int64_t level)
{
	const int32_t count = numbulbs;
	const bool one = r_splitscreen == 0;
	const int32_t w = one ? 24 : 12, h = w / 2;
	const bool tworows = count > 10;
	const int32_t first = tworows ? (count + 1) / 2 : count;
	const int32_t x0 = r_splitscreen <= 1 ? 160 : 80;
	// Two rows are raised by half a step so that the pair stays centred on the same height: 36 and
	// 60 around 48.
	const int32_t y = (one ? 48 : 16) - (tworows ? h : 0);
	const int32_t left = x0 - h * (first - 1);
	for (int32_t k = 0; k < count; k++)
	{
		const int32_t x = k < first ? left + k * w : left + h + (k - first) * w;
		K_HudPatchCentred(x * FRACUNIT, (k < first ? y : y + w) * FRACUNIT, V_SPLITSCREEN | V_SNAPTOTOP,
			(one ? kp_prestartbulb : kp_prestartbulb_split)[K_StartBulbFrame(level, k)], nullptr);
	}
	if (timeinmap <= 15)
		return;
	// The word, its letters fading in and out in turn.
	patch_t *const *letters = one ? kp_prestartletters : kp_prestartletters_split;
	int32_t x = one ? 70 : r_splitscreen == 1 ? 106 : 28;
	for (int32_t k = 0; k < 10; k++)
	{
		patch_t *letter = letters[kLetters[k]];
		const int32_t trans = K_StartLetterTranslucency(static_cast<uint32_t>(leveltime), k);
		// At 10 the letter is wholly transparent, so the draw is skipped, but x below still has to
		// advance past it.
		if (letter && trans < 10)
			K_HudPatchCentred(x * FRACUNIT, y * FRACUNIT,
				V_SPLITSCREEN | V_SNAPTOTOP | (static_cast<uint32_t>(trans) << V_ALPHASHIFT), letter, nullptr);
		// Letters are drawn by their centres, so the step is half of this width plus half of the
		// next one; split screen packs them one pixel closer.
		if (k < 9 && letter && letters[kLetters[k + 1]])
			x += letter->width / 2 + letters[kLetters[k + 1]]->width / 2 - (one ? 0 : 1);
	}
}
} // namespace

// Each bulb runs the same sequence 17 tics after the one before it: dark, lighting up, glowing,
// then settled. Bulb 0 leaves frame 0 at tic 36 and bulb 1 at tic 53. With cv_reducevfx set, the
// glowing and settled stages hold one frame instead of flickering.
int32_t K_StartBulbFrame(int64_t sincestart, int32_t bulb)
{
	const int64_t t = sincestart - 35 - 17 * static_cast<int64_t>(bulb);
	const bool still = cv_reducevfx.value != 0;
	if (t < 1)
		return 0;
	if (t < 14)
		return kLightingUp[t];
	if (t <= 65)
		return kGlow[still ? 0 : (t - 14) % 4];
	return kSettled[still ? 0 : (t - 65) % 2];
}

// Gives 0 (solid) to 10 (invisible) on a 40-tic cycle, each letter one tic behind its left
// neighbour. A letter is visible for 9 tics of the 40, solid at c = 0 and changing by 2 a tic on
// either side.
int32_t K_StartLetterTranslucency(uint32_t tic, int32_t letter)
{
	// The signed 64-bit subtraction and second modulo keep c in 0 to 39 when the letter index
	// exceeds the tic: tic 3, letter 5 gives -2, then 38, so a translucency of 4.
	const int64_t c = ((static_cast<int64_t>(tic) - letter) % 40 + 40) % 40;
	if (c < 5)
		return static_cast<int32_t>(2 * c);
	if (c > 35)
		return static_cast<int32_t>(2 * (40 - c));
	return 10;
}

// Builds an index from 0 to 19 into kp_startcountdown: the sign (0 to 4), plus 5 in the second
// half of each 10 tics for the blink, plus 10 in split screen. With start 200 and both level and
// leveltime at 176, sign 2 becomes 7, or 17 when split.
int32_t K_StartCountdownSign(int64_t level, int64_t start)
{
	int32_t n = level >= start ? (inDuel ? 4 : 3) : level >= start - 35 ? 2 : level >= start - 70 ? 1 : 0;
	if (leveltime % 10 >= 5)
		n += 5;
	if (r_splitscreen > 0)
		n += 10;
	return n;
}

void K_drawZudaStartCountdown()
{
	// Signed 64-bit copies let s - 105 go below zero instead of wrapping when the start time is
	// small.
	const int64_t i = introtime, s = starttime, l = leveltime;
	// With no intro, before it, or from 35 tics after the start, this slot belongs to the race
	// countdown instead.
	if (s == i || l < i || l >= s + 35)
		return DrawRaceCountdown();
	// The signs take the last 105 tics, 35 for each number, then GO holds for 35 more; bulbs may
	// only use the time before that.
	if (l < s - 105)
	{
		if (numbulbs > 1)
			DrawBulbs(l - i);
		return;
	}
	K_HudPatchCentred(STCD_X * FRACUNIT, STCD_Y * FRACUNIT, V_SPLITSCREEN,
		kp_startcountdown[K_StartCountdownSign(l, s)], nullptr);
}

void K_drawZudaFinish(bool finish)
{
	if (finish && (gametyperules & GTR_SPECIALSTART))
		return;
	const int32_t v = stplyr->karthud[finish ? khud_finish : khud_fault];
	if (v < 1 || v > 70)
		return;
	// The pictures lie in pairs of blink frames: 0 and 1 for a single view, 4 and 5 for two views,
	// 2 and 3 for three or four.
	patch_t *patch = (finish ? kp_racefinish : kp_racefault)[(r_splitscreen == 0          ? 0
																	 : r_splitscreen == 1 ? 4
																						  : 2) +
		(v % 10 >= 5 ? 1 : 0)];
	if (!patch)
		return;
	const bool slides = finish ? r_splitscreen <= 1 : r_splitscreen == 0;
	if (!slides)
		return K_HudPatchCentred(STCD_X * FRACUNIT, STCD_Y * FRACUNIT, V_SPLITSCREEN, patch, nullptr);
	const int32_t w = std::max<int32_t>(patch->width, vid.width / std::max(vid.dupx, 1));
	// The counter rises, so v - 1 is the previous tic's place. The offset starts near +w, is zero
	// at v = 35 and reaches -w at 70, which carries the sign across the view from right to left.
	fixed16_t o = R_InterpolateFixed((36 - v) * w * FRACUNIT / 35, (35 - v) * w * FRACUNIT / 35);
	// The second of two views mirrors the motion, so its sign crosses the other way.
	if (r_splitscreen == 1 && (viewcontext & 3) == 1)
		o = -o;
	V_DrawStretchyFixedPatch(STCD_X * FRACUNIT + o - w * FRACUNIT / 2, (STCD_Y - patch->height / 2) * FRACUNIT,
		FRACUNIT, FRACUNIT, V_SPLITSCREEN, patch, nullptr);
}

void K_drawZudaFreePlay()
{
	if (stplyr->spectator || M_NotFreePlay() || lt_exitticker < 17)
		return;
	// Hidden for the first 17 tics of each 35 and shown for the other 18. The signed difference
	// also keeps it hidden while leveltime is before lt_endtime, as the remainder is then negative
	// or zero.
	if ((static_cast<int64_t>(leveltime) - lt_endtime) % 35 < 17)
		return;
	constexpr int32_t kFont = 17;
	const char *text = "FREE PLAY";
	const int32_t y = r_splitscreen == 0 ? 180 : 80;
	if (r_splitscreen <= 1)
	{
		const uint32_t flags = V_SPLITSCREEN | V_SLIDEIN | V_SNAPTORIGHT | V_SNAPTOBOTTOM;
		const fixed16_t width = V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, flags, kFont, text);
		V_DrawStringScaled((314 - LAPS_X) * FRACUNIT - width, y * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, flags,
			nullptr, kFont, text);
		return;
	}
	const uint32_t flags = V_SPLITSCREEN | V_SNAPTOBOTTOM | V_HUDTRANS;
	const fixed16_t width = V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, flags, kFont, text);
	V_DrawStringScaled(80 * FRACUNIT - width / 2, y * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, flags, nullptr, kFont,
		text);
}

// The counter runs from 34 down to 1: six tics of stretching, then a sign that blinks on odd tics
// and drifts upward until it ends.
void K_drawTrickCool()
{
	// The sign's stretch as it pops in, by the counter from 34 down to 29.
	static constexpr fixed16_t kStretch[6][2] = {{FRACUNIT / 4, 4 * FRACUNIT}, {FRACUNIT / 2, 2 * FRACUNIT},
		{FRACUNIT, FRACUNIT}, {4 * FRACUNIT, FRACUNIT / 2}, {8 * FRACUNIT, FRACUNIT / 4}, {4 * FRACUNIT, FRACUNIT / 2}};
	const int32_t t = stplyr->karthud[khud_trickcool];
	patch_t *patch = kp_trickcool[splitscreen ? 1 : 0];
	if (!patch || t <= 0 || t >= 35)
		return;
	const uint32_t flags = V_SPLITSCREEN | V_HUDTRANS;
	if (t >= 29)
	{
		// Counter 34 reads row 0 and 29 reads row 5, so the test above must match the table's six
		// rows.
		const fixed16_t *stretch = kStretch[34 - t];
		V_DrawStretchyFixedPatch(TCOOL_X * FRACUNIT, TCOOL_Y * FRACUNIT, stretch[0], stretch[1], flags, patch, nullptr);
		return;
	}
	if (leveltime & 1)
		K_HudPatch(TCOOL_X, TCOOL_Y - (25 - t) / 2, flags, patch);
}

namespace
{
// A piece's place at the previous tic (counter a + 1) and this one, blended to the frame.
template <typename Fn>
fixed16_t Slide(int32_t a, Fn place)
{
	return R_InterpolateFixed(place(a + 1) * FRACUNIT, place(a) * FRACUNIT);
}

void DrawLapPiece(fixed16_t x, fixed16_t y, patch_t *patch, const uint8_t *colormap = nullptr)
{
	if (patch)
		V_DrawStretchyFixedPatch(x, y, FRACUNIT, FRACUNIT, V_SNAPTOTOP | V_HUDTRANS, patch, colormap);
}
} // namespace

// The counter falls from 80 to 1, and pieces() turns it into progress from 0 to 79. Picture frames
// advance every second tic and are clamped to their last one, so each piece holds its final
// picture until it leaves.
void K_drawLapStartAnim()
{
	const player_t &p = *stplyr;
	const int32_t a = p.karthud[khud_lapanimation];
	if (a < 1 || a > 80 || demo.attract == DEMO_ATTRACT_CREDITS)
		return;
	const auto pieces = [](int32_t counter) { return 80 - counter; };
	const int32_t f = pieces(a) / 2;
	// Pieces that move with the animation's progress: toward base - 2432 as it runs
	// (rising), or toward 2432 - base (falling), resting from its 4th tic to its 76th.
	const auto rising = [](int32_t base) { return [base](int32_t c) { return base - 32 * std::max(80 - c, 76); }; };
	// Both helpers hold their place until progress 76 and then move 32 a tic: rising(2494) rests
	// at 62 and leaves to the left, while falling(2244) rests at 188 and leaves to the right.
	const auto falling = [](int32_t base) { return [base](int32_t c) { return 32 * std::max(80 - c, 76) - base; }; };

	// The emblem enters from the right, x 288 at counter 80 down to 160 at 76, and stays there;
	// its exit is the upward move in ey.
	const fixed16_t ex = Slide(a, [](int32_t c) { return 32 * std::max(c, 76) - 2272; });
	const fixed16_t ey = Slide(a, rising(2480));
	DrawLapPiece(ex, ey, kp_lapanim_emblem[modeattacking ? 1 : 0], K_HudColormap(TC_DEFAULT, p.dye));
	const int32_t hand = p.karthud[khud_laphand];
	// The hand bobs over 8 tics, 0 to 4 pixels below the emblem's place and back.
	if (hand >= 1 && hand <= 3)
		DrawLapPiece(ex, ey + (4 - std::abs(static_cast<int32_t>(leveltime % 8) - 4)) * FRACUNIT,
			kp_lapanim_hand[hand - 1]);

	const fixed16_t y = 30 * FRACUNIT;
	// Two digits are drawn, so the cap keeps lap / 10 within the ten rows of kp_lapanim_number.
	const int32_t lap = std::min<int32_t>(p.latestlap, 99);
	if (p.latestlap == numlaps)
	{
		DrawLapPiece(Slide(a, rising(2494)), y, kp_lapanim_final[std::min(f, 10)]);
		// Progress 24 is f = 12, so subtracting 12 starts this piece at frame 0 and the clamp at
		// 18 ends it at frame 6. The digits below use offsets 8 and 10 in the same way, and each
		// start test must move with its offset.
		if (pieces(a) >= 24)
			DrawLapPiece(Slide(a, falling(2244)), y, kp_lapanim_lap[std::min(f, 18) - 12]);
		return;
	}
	DrawLapPiece(Slide(a, rising(2514)), y, kp_lapanim_lap[std::min(f, 6)]);
	if (pieces(a) >= 16)
		DrawLapPiece(Slide(a, falling(2244)), y, kp_lapanim_number[lap / 10][std::min(f, 10) - 8]);
	if (pieces(a) >= 20)
		DrawLapPiece(Slide(a, falling(2224)), y, kp_lapanim_number[lap % 10][std::min(f, 12) - 10]);
}

void K_drawYouGotEm()
{
	K_HudPatchCentred(160 * FRACUNIT, 32 * FRACUNIT, V_HUDTRANS, kp_yougotem, nullptr);
}

// Draws a bar as an end piece, a fill of the given width and the same end piece flipped at x +
// width.
void K_DrawSticker(int32_t x, int32_t y, int32_t width, uint32_t flags, bool small)
{
	patch_t *end = W_CachePatchName(small ? "K_STIKE2" : "K_STIKEN", ZT_HUDGFX);
	K_HudPatch(x, y, flags, end);
	// V_DrawFill takes the colour and the draw flags in one argument, hence the OR.
	V_DrawFill(x, y, width, small ? 6 : 11, 24 | static_cast<int32_t>(flags));
	K_HudPatch(x + width, y, flags | V_FLIP, end);
}
