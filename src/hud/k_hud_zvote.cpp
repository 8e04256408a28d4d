// The vote box, in the 320 x 200 layout at the bottom right of each view.
#include "hud/k_hud_zvote.h"

#include <cstdio>

#include "game/g_input.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "kart/k_color.h"
#include "math/m_fixed.h"
#include "net/d_netxcmd.h"
#include "net/k_zvote.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "render/r_draw.h"
#include "resources/r_patch.h"
#include "screen/v_draw.h"
#include "screen/v_video.h"

namespace
{
constexpr uint32_t kFlags = V_SPLITSCREEN | V_SNAPTORIGHT | V_SNAPTOBOTTOM;
constexpr int32_t kSlideTics = 17;
constexpr int32_t kBarMiddles = 10;

// Pictures of the box. Any of them may be null before loading or after a reset, so the drawing
// code tests for that.
struct votepatches_t
{
	patch_t *slidein, *start[3], *rest, *loop[3];
	patch_t *emptymid, *emptyends[4]; // left and right of even views, then of odd views
	patch_t *fullmid, *fullends[4];
};
votepatches_t pics;

void Draw(fixed16_t x, fixed16_t y, uint32_t flags, patch_t *patch, const uint8_t *colormap = nullptr)
{
	if (patch)
		V_DrawStretchyFixedPatch(x, y, FRACUNIT, FRACUNIT, flags, patch, colormap);
}

void DrawText(fixed16_t centre, fixed16_t y, int32_t font, const char *text)
{
	// Measured with the same scale, flags and font as the drawing below, otherwise the text would
	// be off centre.
	const fixed16_t width = V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, kFlags, font, text);
	V_DrawStringScaled(centre - width / 2, y, FRACUNIT, FRACUNIT, FRACUNIT, kFlags, nullptr, font, text);
}

void DrawButton(fixed16_t x, fixed16_t y, bool pressed)
{
	buttonpair_t pair{};
	if (K_ButtonPair(static_cast<int32_t>(yrvo::Draw::Button::z), 0, &pair))
		K_drawButton(x, y, kFlags, pair, pressed);
}

// The call's exclamation while the view has not opened the vote: it slides in, starts and rests.
void DrawExclamation(bool pressed)
{
	const int32_t t = static_cast<int32_t>(g_midVote.time);
	fixed16_t x = 295 * FRACUNIT;
	// After the slide a 40-tic cycle begins: three frames of two tics each, then rest for 34 tics.
	// The first cycle uses the start frames and later ones the loop frames.
	patch_t *frame = pics.rest;
	if (t < kSlideTics)
	{
		frame = pics.slidein;
		// The distance shrinks with the square of the tics left, so the sign slows as it arrives:
		// 144.5 units at tic 0, half a unit at tic 16.
		x += (kSlideTics - t) * (kSlideTics - t) * FRACUNIT / 2;
	}
	else if (const int32_t f = ((t - kSlideTics) / 2) % 20; f < 3)
		frame = t - kSlideTics < 36 ? pics.start[f] : pics.loop[f];
	Draw(x, 127 * FRACUNIT, kFlags, frame);
	patch_t *const *glyphs = nullptr;
	buttonpair_t pair{};
	if (K_ButtonPair(static_cast<int32_t>(yrvo::Draw::Button::z), 0, &pair))
		glyphs = K_ButtonPatches(pair);
	// The button stands 4 units left of the sign with the bottoms of both aligned, so it needs
	// both pictures' sizes.
	if (glyphs && glyphs[0] && frame)
		DrawButton(x - (4 + glyphs[0]->width) * FRACUNIT, (127 + frame->height - glyphs[0]->height) * FRACUNIT,
			pressed);
}

// The bar of ten middles between its ends; the first filled pieces (of twelve) drawn full.
void DrawBar(fixed16_t x, bool odd, int32_t filled, const uint8_t *colormap)
{
	const fixed16_t y = 144 * FRACUNIT;
	// The ends are stored as left and right for even views, then the same for odd views, hence the
	// step of 2.
	patch_t *const *empty = pics.emptyends + (odd ? 2 : 0);
	patch_t *const *full = pics.fullends + (odd ? 2 : 0);
	for (int32_t piece = 0; piece < kBarMiddles + 2; piece++)
	{
		const bool isfull = piece < filled;
		patch_t *patch = piece == 0    ? (isfull ? full[0] : empty[0])
			: piece == kBarMiddles + 1 ? (isfull ? full[1] : empty[1])
									   : (isfull ? pics.fullmid : pics.emptymid);
		Draw(x, y, kFlags, patch, isfull ? colormap : nullptr);
		// Each piece moves x by its own width; a missing picture takes no room.
		x += (patch ? patch->width : 0) * FRACUNIT;
	}
}
} // namespace

void K_ResetMidVotePatches()
{
	pics = {};
}

void K_UpdateMidVotePatches()
{
	HU_UpdateOrBlankPatch(&pics.slidein, true, "TLSBA0");
	const char *starts[3] = {"TLSBB0", "TLSBC0", "TLSBD0"};
	const char *loops[3] = {"TLSBF0", "TLSBG0", "TLSBD0"};
	for (int32_t i = 0; i < 3; i++)
	{
		HU_UpdateOrBlankPatch(&pics.start[i], true, "%s", starts[i]);
		HU_UpdateOrBlankPatch(&pics.loop[i], true, "%s", loops[i]);
	}
	HU_UpdateOrBlankPatch(&pics.rest, true, "TLSBE0");
	// The order must match DrawBar: C and D are the ends of even views, A and B those of odd
	// views.
	const char ends[4] = {'C', 'D', 'A', 'B'};
	for (int32_t i = 0; i < 4; i++)
	{
		HU_UpdateOrBlankPatch(&pics.emptyends[i], true, "TLBW%c0", ends[i]);
		HU_UpdateOrBlankPatch(&pics.fullends[i], true, "TLBX%c0", ends[i]);
	}
	HU_UpdateOrBlankPatch(&pics.emptymid, true, "TLBWE0");
	HU_UpdateOrBlankPatch(&pics.fullmid, true, "TLBXE0");
}

void K_DrawMidVote(int32_t view)
{
	if (!g_midVote.active || view < 0 || view > 3)
		return;
	const midVoteInput_t &input = g_midVote.localInput[view];
	const bool pressed = G_PlayerInputDown(view, gc_z, 0);
	// A slide of 0 means this view has not opened the box, so only the exclamation is drawn.
	if (input.slide == 0)
	{
		DrawExclamation(pressed);
		return;
	}
	const fixed16_t w = (pics.emptymid ? pics.emptymid->width : 0) * FRACUNIT;
	// x0 is the centre of the box, and the bar starts another 5.5 middles to its left. With
	// middles 8 wide, x0 is 276 and the bar starts at 232.
	fixed16_t x0 = 320 * FRACUNIT - 11 * w / 2;
	if (input.slide < kSlideTics)
		x0 += (kSlideTics - input.slide) * (kSlideTics - input.slide) * FRACUNIT / 2;
	const int32_t player = g_localplayers[view];
	const bool decided = g_midVote.end > 0;
	// A completed hold counts at once, so the bar stays full even before the player's vote is
	// registered.
	const bool voted = input.hold >= kMidVoteHoldTics || K_PlayerIDMidVoted(player);
	const bool oddtic = leveltime & 1;
	// Counts the two ends as pieces. A hold of half the needed tics fills 6 of the 12; a decided
	// or cast vote fills them all.
	constexpr int32_t kPieces = kBarMiddles + 2;
	if (decided)
	{
		const bool passed = g_midVote.endVotes >= g_midVote.endRequired;
		DrawBar(x0 - 11 * w / 2, view & 1, kPieces, R_GetTranslationColormap(TC_BLINK, passed ? 55 : 22, GTC_CACHE));
	}
	else if (voted)
		DrawBar(x0 - 11 * w / 2, view & 1, kPieces, nullptr);
	else
		DrawBar(x0 - 11 * w / 2, view & 1, input.hold * kPieces / kMidVoteHoldTics,
			R_GetTranslationColormap(TC_BLINK, 1, GTC_CACHE));
	DrawText(x0, 126 * FRACUNIT, 17, K_GetMidVoteLabel(g_midVote.type));
	// The victim is range-checked before it indexes the names.
	if (K_MidVoteTypeUsesVictim(g_midVote.type) && g_midVote.victim >= 0 && g_midVote.victim < MAXPLAYERS)
		DrawText(x0, 162 * FRACUNIT, 2, player_names[g_midVote.victim]);
	if (K_PlayerIDAllowedInMidVote(player) && (!decided || oddtic))
		DrawButton(x0 - 20 * FRACUNIT, 142 * FRACUNIT, pressed);
	const bool holding = pressed && !voted;
	// The count blinks while the button is held or the result is shown. This returns from the
	// function, so anything drawn after it would blink too.
	if ((decided || holding) && !oddtic)
		return;
	char count[16];
	// A decided vote shows the stored final numbers, a running one the current tally.
	if (decided)
		std::snprintf(count, sizeof count, "%d/%d", g_midVote.endVotes, g_midVote.endRequired);
	else
		std::snprintf(count, sizeof count, "%d/%d", K_CountMidVotes(), K_RequiredMidVotes());
	DrawText(x0 + 8 * FRACUNIT, 146 * FRACUNIT, 23, count);
}
