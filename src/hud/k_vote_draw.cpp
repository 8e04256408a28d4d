/*
 * Draws the level vote. Each frame first advances the small animation state kept in screen, then
 * paints from back to front: background, pile of cast votes, offered levels, the players'
 * catchers, selectors and the countdown. The votes and positions come from g_vote and g_votes;
 * apart from the catchers' animation clocks, drawing leaves them alone. Y_StartVoteScreen should
 * run before the first frame of a vote, so that easing does not continue from the previous one.
 */
#include "hud/k_vote_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/st_stuff.h"
#include "hud/y_inter.h"
#include "kart/k_color.h"
#include "math/tables.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "race/k_vote.h"
#include "render/r_draw.h"
#include "resources/r_patch.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_draw.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"
#include "resources/p_mapheader.h"

namespace
{
using Draw = yrvo::Draw;

constexpr fixed16_t kLevelWidth = 72 * FRACUNIT, kPileWidth = 46 * FRACUNIT;
constexpr fixed16_t kRaised = 10 * FRACUNIT;
constexpr uint8_t kFrameColour = 0, kDimColour = 31, kDimStrength = 5;
constexpr uint16_t kGreyColour = 3;
constexpr binangle_t kRubyStep = 122713351; // one turn in 35 tics
constexpr size_t kTitleWindow = 12;

// What the screen keeps between frames of one vote.
struct VoteScreen
{
	binangle_t rubyAngle = 0;
	fixed16_t rubyBob = 0;
	// FRACUNIT means the offered levels are slid out below the screen and 0 means they are in
	// place, so a new vote begins with them rising.
	fixed16_t selectTransition = FRACUNIT;
	fixed16_t raise[VOTE_NUM_LEVELS] = {};
	fixed16_t selectorX[MAXSPLITSCREENPLAYERS] = {};
	fixed16_t scroll = 0; // the scrolling bands' offset, in units
};
VoteScreen screen;

// Gives null for a picture that is not loaded. DrawPicture skips null, so a missing picture leaves
// a gap instead of stopping the frame.
patch_t *Picture(const char *name)
{
	return W_LumpExists(name) ? W_CachePatchName(name, ZT_HUDGFX) : nullptr;
}

void DrawPicture(fixed16_t x, fixed16_t y, uint32_t flags, patch_t *patch, const uint8_t *colormap = nullptr,
	fixed16_t scale = FRACUNIT)
{
	if (patch)
		V_DrawStretchyFixedPatch(x, y, scale, scale, flags, patch, colormap);
}

// Half the way toward target, landing on it once within a unit's 1/65536.
fixed16_t HalfWay(fixed16_t value, fixed16_t target)
{
	// Integer division turns a distance of 1 into a step of 0, which is when the value jumps to
	// its target. From FRACUNIT to 0 takes 17 frames. The exact landing matters because
	// DrawSelectors compares the transition with FRACUNIT.
	const fixed16_t step = (target - value) / 2;
	return step == 0 ? target : value + step;
}

// Views without a valid slot, or whose player may not vote, do not hold the levels on screen. If
// no local player can vote, the answer is true.
bool EveryLocalPlayerVoted()
{
	for (int32_t view = 0; view <= splitscreen && view < MAXSPLITSCREENPLAYERS; view++)
	{
		const int32_t slot = g_localplayers[view];
		if (slot >= 0 && slot < MAXPLAYERS && Y_PlayerIDCanVote(slot) && g_votes[slot] == VOTE_NOT_PICKED)
			return false;
	}
	return true;
}

// Whether local player view still chooses: no vote yet, its catcher idle, and allowed to vote.
bool StillChoosing(int32_t view)
{
	const int32_t slot = g_localplayers[view];
	const y_vote_catcher &c = g_vote.players[view].catcher;
	return g_pickedVote == VOTE_NOT_PICKED && slot >= 0 && slot < MAXPLAYERS && g_votes[slot] == VOTE_NOT_PICKED &&
		c.action == 0 && c.delay <= 0 && Y_PlayerIDCanVote(slot);
}

std::string LevelTitle(int16_t map)
{
	// The four spaces separate the title's end from its start as it scrolls round. They also keep
	// the string from being empty, which the caller needs because it takes a remainder by its
	// length.
	if (map < 0 || map >= nummapheaders || !mapheaderinfo[map])
		return "    ";
	const mapheader_t &h = *mapheaderinfo[map];
	std::string title = h.lvlttl;
	if (h.zonttl[0])
		title += std::string(" ") + h.zonttl;
	if (h.actnum)
		title += " " + std::to_string(h.actnum);
	return title + "    ";
}

void DrawBackground()
{
	const int32_t tics = g_vote.tic < 0 ? 0 : g_vote.tic;
	char name[16];
	std::snprintf(name, sizeof name, "VT_BG_%d", cv_reducevfx.value ? 1 : tics % 9 + 1);
	DrawPicture(0, 0, 0, Picture(name));
	if (patch_t *race = Picture("VT_RACE"))
		for (int32_t i = 0; i < 2; i++)
			DrawPicture((320 - race->width) * FRACUNIT, 0, V_ADD | V_50TRANS, race);
	const int32_t offset = cv_reducevfx.value ? 0 : 2 * tics;
	// Two copies one picture height apart move left and up together, and the second takes the
	// first one's place when the offset wraps. With a height of 200 and an offset of 450, p is 50
	// and the copies sit at -50 and 150. The size check guards the remainder against zero.
	if (patch_t *welcome = Picture("VT_WELC"); welcome && welcome->height > 0)
	{
		const int32_t h = welcome->height, p = offset % h, x = 320 - welcome->width;
		DrawPicture((x - p) * FRACUNIT, -p * FRACUNIT, V_ADD, welcome);
		DrawPicture((x + h - p) * FRACUNIT, (h - p) * FRACUNIT, V_ADD, welcome);
	}
	if (patch_t *band = Picture("VT_DERR"); band && band->width > 0)
	{
		const int32_t w = band->width, q = offset % w, y = 200 - band->height;
		DrawPicture(-q * FRACUNIT, y * FRACUNIT, V_SUBTRACT, band);
		DrawPicture((w - q) * FRACUNIT, y * FRACUNIT, V_SUBTRACT, band);
	}
}

// The level picture k centred on (x, y), width wide; slot's mark in its corner.
void DrawThumbnail(fixed16_t x, fixed16_t y, fixed16_t width, uint8_t k, bool dim, uint8_t slot)
{
	if (k >= VOTE_NUM_LEVELS)
		return;
	// Keeps the 320 by 200 shape: a width of 72 gives a height of 45. The product is taken in 64
	// bits because a fixed-point width times 200 can pass the 32-bit range.
	const fixed16_t height = static_cast<fixed16_t>(static_cast<int64_t>(width) * 200 / 320);
	const fixed16_t left = x - width / 2, top = y - height / 2;
	const int32_t lx = left >> FRACBITS, ty = top >> FRACBITS, w = width >> FRACBITS, h = height >> FRACBITS;
	V_DrawFill(lx - 1, ty - 1, w + 2, h + 2, kFrameColour);
	const bool encore = (g_voteLevels[k].encore & 1) != 0;
	const uint8_t *colormap = dim ? R_GetTranslationColormap(TC_RAINBOW, kGreyColour, GTC_CACHE) : nullptr;
	K_DrawMapThumbnail(left, top, width, encore ? static_cast<uint32_t>(V_FLIP) : 0u,
		static_cast<uint16_t>(g_voteLevels[k].map), colormap);
	if (encore)
		if (patch_t *ruby = Picture("RUBYICON"))
		{
			const fixed16_t scale = width / 72;
			DrawPicture(x, y - 2 * FixedMul(screen.rubyBob, scale), 0, ruby, nullptr, scale);
		}
	if (dim)
		V_DrawFadeFill(lx, ty, w, h, 0, kDimColour, kDimStrength);
	// The mark's centre lies 15 units in from the right and bottom edges of a 72-wide picture, and
	// proportionally less on the smaller ones in the pile.
	const fixed16_t cornerX = left + width - 15 * (width / 72), cornerY = top + height - 15 * (width / 72);
	if (slot == VOTE_SPECIAL)
	{
		// The server's own vote: a tiny copy of the level in a 16 x 16 frame, its inner 14 x 14.
		V_DrawFill((cornerX >> FRACBITS) - 8, (cornerY >> FRACBITS) - 8, 16, 16, kFrameColour);
		// The copy is 22 wide so that its height, 13.75, about fills the frame; the clip cuts off
		// the sides. The earlier clip is put back afterwards so that later drawing is not confined
		// to this corner.
		cliprect_t saved;
		V_SaveClipRect(&saved);
		V_SetClipRect(cornerX - 7 * FRACUNIT, cornerY - 7 * FRACUNIT, 14 * FRACUNIT, 14 * FRACUNIT, 0);
		K_DrawMapThumbnail(cornerX - 11 * FRACUNIT, cornerY - 7 * FRACUNIT, 22 * FRACUNIT, 0,
			static_cast<uint16_t>(g_voteLevels[k].map), nullptr);
		V_RestoreClipRect(&saved);
	}
	else if (slot < MAXPLAYERS && playeringame[slot])
	{
		const player_t &p = players[slot];
		if (p.skin >= 0 && p.skin < numskins && faceprefix[p.skin][0])
			DrawPicture(cornerX - 8 * FRACUNIT, cornerY - 8 * FRACUNIT, 0, faceprefix[p.skin][0],
				K_HudColormap(p.skin, p.dye));
	}
}

constexpr uint16_t kBodyColours[8] = {61, 58, 100, 18, 67, 70, 36, 38};
constexpr uint16_t kBulbColours[2] = {68, 98};

void DrawCatcher(y_vote_catcher &c)
{
	if (c.action == 0)
		return;
	// The clock advances by the time since the last frame, so the speed does not depend on the
	// frame rate. Drawing a catcher twice in one frame would run it twice as fast.
	c.anim += renderdeltatics;
	const char *prefix = c.small ? "VS_" : "VT_";
	const int32_t t = c.anim / (3 * FRACUNIT);
	fixed16_t x = c.x;
	// In action 3 the catcher shakes one unit to either side, changing each tic. The level it
	// holds is drawn at c.x and stays still.
	if (c.action == 3)
		x += (c.anim / FRACUNIT) & 1 ? FRACUNIT : -FRACUNIT;
	if (c.level != VOTE_NOT_PICKED)
		DrawThumbnail(c.x, c.y, c.small ? kPileWidth : kLevelWidth, c.level, false, c.player);
	char name[16];
	std::snprintf(name, sizeof name, "%sUFO1", prefix);
	patch_t *body = Picture(name);
	if (!body)
		return;
	// Centres the body on x and puts its bottom edge 48 units below c.y, or 24 for the small set.
	// The arms, bulbs and pole share this origin, so their pictures must line up with the body's.
	const fixed16_t bx = x - body->width * FRACUNIT / 2,
					by = c.y - body->height * FRACUNIT + (c.small ? 24 : 48) * FRACUNIT;
	const uint8_t *bodyMap = R_GetTranslationColormap(TC_DEFAULT, kBodyColours[t % 8], GTC_CACHE);
	const uint8_t *bulbMap = R_GetTranslationColormap(TC_DEFAULT, kBulbColours[(t / 4) % 2], GTC_CACHE);
	std::snprintf(name, sizeof name, "%sARMS%d", prefix, c.clawFrame % 4 + 1);
	DrawPicture(bx, by, 0, Picture(name), bodyMap);
	std::snprintf(name, sizeof name, "%sBULB%d", prefix, t % 4 + 1);
	DrawPicture(bx, by, 0, Picture(name), bulbMap);
	DrawPicture(bx, by, 0, body, bodyMap);
	std::snprintf(name, sizeof name, "%sPOLE", prefix);
	DrawPicture(bx, by, 0, Picture(name));
}

void DrawPile()
{
	for (int32_t i = 0; i <= VOTE_SPECIAL; i++)
	{
		const y_vote_pile &entry = g_vote.pile[i];
		// A vote still held by its catcher is drawn by DrawCatcher, and drawing it here too would
		// show it twice.
		if (g_votes[i] == VOTE_NOT_PICKED || entry.catcher.level != VOTE_NOT_PICKED)
			continue;
		const bool lit = g_pickedVote != VOTE_NOT_PICKED && g_vote.highlight == i;
		DrawThumbnail(entry.x, entry.y, kPileWidth, g_votes[i], !lit, static_cast<uint8_t>(i));
	}
	// Catchers get a loop of their own so that each one passes over all the levels lying in the
	// pile.
	for (y_vote_pile &entry : g_vote.pile)
		DrawCatcher(entry.catcher);
}

bool SomeoneChooses(uint8_t k)
{
	for (int32_t view = 0; view <= splitscreen && view < MAXSPLITSCREENPLAYERS; view++)
		if (g_vote.players[view].selection == k && StillChoosing(view))
			return true;
	return false;
}

void DrawOfferedLevels()
{
	for (uint8_t k = 0; k < VOTE_NUM_LEVELS; k++)
	{
		const bool chosen = SomeoneChooses(k);
		// Eased before the off-screen check below, so a level keeps settling even while it is not
		// drawn.
		screen.raise[k] = HalfWay(screen.raise[k], chosen ? kRaised : 0);
		const fixed16_t x = (46 + 76 * k) * FRACUNIT;
		const fixed16_t slide = 166 * screen.selectTransition;
		// The slide adds up to 166 units to a resting centre of 166.5. A level 45 high that is not
		// raised is skipped once the slide reaches 56, when its top edge is at 200.
		const fixed16_t y = 166 * FRACUNIT + FRACUNIT / 2 + slide - screen.raise[k];
		if (y - kLevelWidth * 200 / 320 / 2 >= 200 * FRACUNIT)
			continue; // slid out below the screen
		DrawThumbnail(x, y, kLevelWidth, k, !chosen, VOTE_NOT_PICKED);
		if (screen.raise[k] <= FRACUNIT / 4)
			continue;
		// A fully raised level ends at 179, which leaves room for the title bar from 180 to 190.
		// The bar follows the slide but not the raise, so it is uncovered as the level lifts.
		const int32_t left = (x - kLevelWidth / 2) >> FRACBITS, bottom = 190 + (slide >> FRACBITS);
		V_DrawFill(left, bottom - 10, 72, 10, 31);
		const std::string title = LevelTitle(g_voteLevels[k].map);
		// The title shifts by one character for every 4 counts of the timer, and the 12-character
		// window wraps round its end.
		const size_t start = static_cast<size_t>(std::max(g_vote.timer, 0) / 4) % title.size();
		std::string window;
		for (size_t i = 0; i < kTitleWindow; i++)
			window += title[(start + i) % title.size()];
		Draw::Chain(static_cast<float>(left + 1), static_cast<float>(bottom - 9))
			.flags(V_FORCEUPPERCASE | V_ORANGEMAP)
			.font(Draw::Font::kMedium)
			.text(window);
	}
}

void DrawSelector(int32_t view, fixed16_t y)
{
	y_vote_player &player = g_vote.players[view];
	const fixed16_t target = (46 + 76 * player.selection) * FRACUNIT;
	// Covers three quarters of the remaining distance each frame: from 46 towards 122 the first
	// frame reaches 103. It runs before the check below so the position stays current while the
	// selector is hidden.
	screen.selectorX[view] += (target - screen.selectorX[view]) * 3 / 4;
	if (!StillChoosing(view))
		return;
	const int32_t slot = g_localplayers[view];
	const uint8_t *colormap = R_GetTranslationColormap(TC_RAINBOW, players[slot].dye, GTC_CACHE);
	const bool tagged = splitscreen > 0;
	const fixed16_t x = screen.selectorX[view];
	if (tagged)
	{
		char name[16];
		std::snprintf(name, sizeof name, "VSSPTR%c%d", 'A' + view, (std::max(g_vote.tic, 0) / 7) % 2 + 1);
		DrawPicture(x, y - 39 * FRACUNIT - FRACUNIT / 2, 0, Picture(name), colormap);
	}
	const uint32_t fine = (static_cast<uint32_t>(std::max(g_vote.tic, 0)) * kRubyStep) >> ANGLETOFINESHIFT;
	// Odd views use the cosine, so neighbouring selectors bob a quarter turn apart instead of
	// moving as one.
	const fixed16_t bob = view & 1 ? finecosine[fine & FINEMASK] : finesine[fine & FINEMASK];
	DrawPicture(x, y - 30 * FRACUNIT - FRACUNIT / 2 + bob, 0, Picture("VSSPTR1"), tagged ? colormap : nullptr);
}

void DrawSelectors()
{
	if (screen.selectTransition == FRACUNIT)
		return;
	const fixed16_t y = 166 * FRACUNIT + FRACUNIT / 2 + 166 * screen.selectTransition;
	const int32_t views = std::min<int32_t>(splitscreen + 1, MAXSPLITSCREENPLAYERS);
	// The view drawn last ends up on top, and the turn passes on each tic so that selectors on the
	// same level take turns being visible. With 3 views, tic 4 draws 0, 2 and then 1.
	const int32_t last = std::max(g_vote.tic, 0) % views;
	for (int32_t view = 0; view < views; view++)
		if (view != last)
			DrawSelector(view, y);
	DrawSelector(last, y);
}
} // namespace

void Y_ResetVoteScreen()
{
	screen = VoteScreen{};
}

void Y_StartVoteScreen()
{
	Y_ResetVoteScreen();
	// Each selector starts under the level with its own view's number, so it does not sweep in
	// from the screen's left edge.
	for (int32_t k = 0; k < MAXSPLITSCREENPLAYERS; k++)
		screen.selectorX[k] = (46 + 76 * k) * FRACUNIT;
}

void Y_VoteDrawer()
{
	// An endtic of -1 means no end has been set yet; otherwise drawing stops once the tic has
	// passed it.
	if (rendermode == render_none || !g_vote.loaded || (g_vote.endtic != -1 && g_vote.tic > g_vote.endtic))
		return;
	// The angle is unsigned and wraps at a full turn, so it needs no reset. The 64-bit product is
	// needed because the step times a tic's FRACUNIT is far beyond 32 bits.
	screen.rubyAngle += static_cast<binangle_t>(static_cast<int64_t>(kRubyStep) * renderdeltatics / FRACUNIT);
	screen.rubyBob = finesine[(screen.rubyAngle >> ANGLETOFINESHIFT) & FINEMASK];
	screen.selectTransition = HalfWay(screen.selectTransition, EveryLocalPlayerVoted() ? FRACUNIT : 0);
	DrawBackground();
	DrawPile();
	DrawOfferedLevels();
	for (int32_t view = 0; view <= splitscreen && view < MAXSPLITSCREENPLAYERS; view++)
		DrawCatcher(g_vote.players[view].catcher);
	DrawSelectors();
	if (g_vote.timer > 0)
		Draw::Chain(2, 190).font(Draw::Font::kOpprFont).text("{}", (g_vote.timer + 1) / 35);
	if (intermission_hooks.menu_foreground)
		intermission_hooks.menu_foreground();
}
