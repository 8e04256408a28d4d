/*
 * Draws what lies over the level view: the HUD of each split-screen view, the title card and a few
 * small hints. ST_Ticker moves the card one tic at a time by changing st_card and the lt_
 * counters, and ST_Drawer later turns that state into pictures, so movement belongs in the tic
 * functions and drawing in the others. ST_startTitleCard has to load the card's pictures and
 * rewind its counters before a card runs. The card's exit counter also times the HUD's fade-in
 * through ST_ViewFadeIn. While drawing, stplyr and st_fadein describe the current view and change
 * with each one.
 */
#include "hud/st_stuff.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <tuple>

#include "console/cvar_table.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/k_hud_zvote.h"
#include "hwr2/i_video_frame.h"
#include "info/info.h"
#include "info/info_gametypes.h"
#include "math/m_easing.h"
#include "math/tables.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "race/k_boss.h"
#include "render/r_fps.h"
#include "render/r_things.h"
#include "core/z_zone.h"
#include "resources/r_patch.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

player_t *stplyr = nullptr;
// The palette last chosen by SettlePalette; -1 matches no palette and so forces the next one to be
// set.
int32_t st_palette = 0;
bool st_stopped = true;
// HUD opacity in tenths, 0 to 10, taken from the most visible view.
int32_t st_translucency = 10;
fixed16_t st_fadein = FRACUNIT;
bool st_overlay = true;
patch_t *faceprefix[MAXSKINS][NUMFACES];

// lt_ticker is the card's current tic, lt_lasttic the one last drawn, lt_endtime the tic its exit
// starts and lt_exitticker the number of exit tics run, 1 on lt_endtime itself.
int32_t lt_ticker = 0, lt_lasttic = 0, lt_endtime = 140, lt_exitticker = 0;
// Runs from 0 to 16. ST_startTitleCard sets it to 0, and 16 is its resting value when no card
// holds it down.
int32_t lt_fade = 16;
titlecardlayout_t st_card;

namespace
{
constexpr int32_t BASEVIDWIDTH = 320;

patch_t *hud_tv1, *hud_tv2, *envelope;

// The title card's pictures.
patch_t *tcchev1, *tcchev2, *tcol1, *tcol2, *tcroundbar, *tcround, *tcbonus, *tccircletop, *tccirclebottom, *tccirclebg,
	*tcbanner, *tcbanner2, *tcact, *tcactnum[10], *twarn[2], *ttext[2], *tcroundnum[10], *tcroundbonus, *tsroundnum[10],
	*tsroundbonus;

// Forgets every picture held: they belong to the files' caches, which a reset
// may free.
void ForgetPictures()
{
	// Null is a valid state for these: Draw and Tile skip a null picture. The status pictures
	// return with ST_LoadGraphics and the card's with ST_startTitleCard.
	hud_tv1 = hud_tv2 = envelope = nullptr;
	tcchev1 = tcchev2 = tcol1 = tcol2 = tcroundbar = tcround = tcbonus = nullptr;
	tccircletop = tccirclebottom = tccirclebg = tcbanner = tcbanner2 = tcact = tcroundbonus = tsroundbonus = nullptr;
	std::fill(std::begin(tcactnum), std::end(tcactnum), nullptr);
	std::fill(std::begin(tcroundnum), std::end(tcroundnum), nullptr);
	std::fill(std::begin(tsroundnum), std::end(tsroundnum), nullptr);
	std::fill(std::begin(twarn), std::end(twarn), nullptr);
	std::fill(std::begin(ttext), std::end(ttext), nullptr);
	K_ResetMidVotePatches();
}

// The level of the current map, or none.
const mapheader_t *LevelHeader()
{
	// Maps count from 1 and the table from 0, so map 1 is entry 0; a number outside the table
	// gives null, which callers must check.
	return gamemap >= 1 && gamemap <= nummapheaders ? mapheaderinfo[gamemap - 1] : nullptr;
}

void LoadStatusGraphics()
{
	K_LoadZudaHUDGraphics();
	K_UpdateMidVotePatches();
	HU_UpdateOrBlankPatch(&hud_tv1, true, "HUD_TV1");
	HU_UpdateOrBlankPatch(&hud_tv2, true, "HUD_TV2");
	HU_UpdateOrBlankPatch(&envelope, true, "K_REQUES");
}

fixed16_t SineOfDegrees(int32_t degrees)
{
	// FixedAngle turns the degrees into a binary angle, and the shift reduces that to an index
	// into the sine table.
	return finesine[FixedAngle(degrees * FRACUNIT) >> ANGLETOFINESHIFT];
}

fixed16_t CosineOfDegrees(int32_t degrees)
{
	return finecosine[FixedAngle(degrees * FRACUNIT) >> ANGLETOFINESHIFT];
}

bool CardRunning()
{
	return !paused && !P_AutoPause() && !g_fast_forward;
}

bool RankingsShown()
{
	return hu_showscores && (netgame || multiplayer);
}
} // namespace

// Start-up and reloads ---------------------------------------------------------------

void ST_Init()
{
	if (dedicated)
		return;
	LoadStatusGraphics();
}

void ST_LoadGraphics()
{
	if (dedicated)
		return;
	LoadStatusGraphics();
}

void ST_LoadFaceGraphics(int32_t skin)
{
	if (skin < 0 || skin >= MAXSKINS)
		return;
	// The search stops at the first sprite name starting with XTRA; -1 means there is none, and
	// then each face becomes the MISSING picture.
	int32_t xtra = -1;
	for (int32_t i = 0; i < NUMPLAYERSPRITES && xtra < 0; i++)
		if (!std::strncmp(spr2names[i], "XTRA", 4))
			xtra = i;
	const spritedefinition_t *set = xtra >= 0 ? &skins[skin].sprites[xtra] : nullptr;
	for (uint64_t frame = 0; frame < NUMFACES; frame++)
	{
		patch_t *face = nullptr;
		// A face needs a frame within the set and a real lump in it, UINT32_MAX marking an empty
		// one. Faces are judged singly, so a skin with only some of them keeps those.
		if (set && frame < set->numframes && set->framelist[frame].patchlump[0] != UINT32_MAX)
			face = W_CachePatchNum(static_cast<lumpnum_t>(set->framelist[frame].patchlump[0]), ZT_HUDGFX);
		faceprefix[skin][frame] = face ? face : W_CachePatchName("MISSING", ZT_HUDGFX);
	}
}

void ST_ReloadSkinFaceGraphics()
{
	for (int32_t skin = 0; skin < numskins; skin++)
		ST_LoadFaceGraphics(skin);
}

void ST_Start()
{
	if (!st_stopped)
	{
		if (rendermode != render_opengl)
			V_SetPalette(0);
		st_stopped = true;
	}
	stplyr = &players[displayplayers[0]];
	// Makes SettlePalette see a change on the next frame and set the palette afresh.
	st_palette = -1;
	// A dedicated server stays stopped, so ST_Ticker never runs the title card there.
	st_stopped = dedicated;
}

void ST_changeDemoView()
{
	ST_Start();
}

bool ST_SameTeam(const player_t *a, const player_t *b)
{
	// Two spectators count as one team, and so do any two players when the game type has no teams.
	// A spectator and a player in a team game are still compared by team.
	if ((a->spectator && b->spectator) || !(gametyperules & GTR_TEAMS))
		return true;
	return a->ctfteam == b->ctfteam;
}

void ST_ResetFade()
{
	st_translucency = 10;
	st_fadein = FRACUNIT;
}

void ST_Reset()
{
	// Nothing is being viewed now; ST_Start or the view loop in ST_Drawer has to set this before
	// HUD code reads it.
	stplyr = nullptr;
	st_palette = 0;
	st_stopped = true;
	st_overlay = true;
	ST_ResetFade();
	// The two-dimensional table lies in one block, so a single fill from its first entry covers
	// each skin and face.
	std::fill(&faceprefix[0][0], &faceprefix[0][0] + MAXSKINS * NUMFACES, nullptr);
	lt_ticker = lt_lasttic = lt_exitticker = 0;
	lt_endtime = 140;
	lt_fade = 16;
	st_card = {};
	ForgetPictures();
}

// The title card -----------------------------------------------------------------

patch_t *ST_getRoundPicture(bool small)
{
	// The order of the tests decides: a rank-gated queue entry shows the bonus picture even in an
	// event, and an event hides the round number. Positions count from 1, hence the - 1.
	if (roundqueue.position >= 1 && roundqueue.position <= roundqueue.size &&
		roundqueue.entries[roundqueue.position - 1].rankgated == 1)
		return small ? tsroundbonus : tcroundbonus;
	if (grandprixinfo.gp && grandprixinfo.eventmode)
	{
		const gametypedef_t *type = gametype >= 0 && gametype < MAXGAMETYPES ? gametypes[gametype] : nullptr;
		// An empty name, from a missing game type or one without a picture, falls through to the
		// bonus picture.
		const char *name = type ? (small ? type->gppicmini : type->gppic) : "";
		if (name[0])
			return W_CachePatchName(name, ZT_HUDGFX);
		return tcroundbonus;
	}
	// Round 4 takes entry 3, which ST_startTitleCard loads from TT_RND4. Past round 10 there is no
	// picture, and the card then leaves out its round label and keeps the circle closed.
	if (roundqueue.roundnum >= 1 && roundqueue.roundnum <= 10)
		return small ? tsroundnum[roundqueue.roundnum - 1] : tcroundnum[roundqueue.roundnum - 1];
	return nullptr;
}

void ST_startTitleCard()
{
	HU_UpdateOrBlankPatch(&tcchev1, true, "TCCHEV1W");
	HU_UpdateOrBlankPatch(&tcchev2, true, "TCCHEV2W");
	HU_UpdateOrBlankPatch(&tcol1, true, "TCCHOL1");
	HU_UpdateOrBlankPatch(&tcol2, true, "TCCHOL2");
	HU_UpdateOrBlankPatch(&tcroundbar, true, "TCBB0");
	HU_UpdateOrBlankPatch(&tcround, true, "TCROUND");
	HU_UpdateOrBlankPatch(&tcbonus, true, "TCBONUS");
	HU_UpdateOrBlankPatch(&tccircletop, true, "TCVK1");
	HU_UpdateOrBlankPatch(&tccirclebottom, true, "TCVK2");
	HU_UpdateOrBlankPatch(&tccirclebg, true, "TCBZ3");
	HU_UpdateOrBlankPatch(&tcbanner, true, "TCBSKA0");
	HU_UpdateOrBlankPatch(&tcbanner2, true, "TCBC0");
	HU_UpdateOrBlankPatch(&tcact, true, "TT_ACT");
	for (int32_t i = 0; i < 10; i++)
		HU_UpdateOrBlankPatch(&tcactnum[i], true, "TT_ACT%d", i);
	HU_UpdateOrBlankPatch(&twarn[0], true, "K_BOSW01");
	HU_UpdateOrBlankPatch(&twarn[1], true, "K_BOSW02");
	HU_UpdateOrBlankPatch(&ttext[0], true, "K_BOST01");
	HU_UpdateOrBlankPatch(&ttext[1], true, "K_BOST02");
	for (int32_t i = 0; i < 10; i++)
	{
		HU_UpdateOrBlankPatch(&tcroundnum[i], true, "TT_RND%d", i + 1);
		HU_UpdateOrBlankPatch(&tsroundnum[i], true, "TT_RNS%d", i + 1);
	}
	HU_UpdateOrBlankPatch(&tcroundbonus, true, "TT_RNDX");
	HU_UpdateOrBlankPatch(&tsroundbonus, true, "TT_RNSX");

	titlecardlayout_t &c = st_card;
	c = {};
	// Both chevrons start beyond the sides of the 320-wide screen, and -999 parks the round
	// elements off it until MoveChevronsAndRound brings them in.
	c.chev1x = 602, c.chev1y = 60;
	c.chev2x = -285, c.chev2y = 135;
	c.roundx = c.roundy = c.roundnumx = c.roundnumy = -999;
	c.circletopx = c.circletopy = c.circlebottomx = c.circlebottomy = -999;
	c.bannery = 300;
	lt_ticker = lt_lasttic = lt_exitticker = 0;
	lt_endtime = 140;
	// Starts the fade at its lowest; ST_runTitleCard holds it there for the first tics of the
	// card.
	lt_fade = 0;
}

namespace
{
int32_t PatchWidth(const patch_t *patch)
{
	// Callers use the result as a divisor in a remainder, so a missing or empty picture gives 1
	// rather than 0.
	return patch && patch->width > 0 ? patch->width : 1;
}

// Chevrons, round bar and label for tic t; the base height of the round elements.
int32_t MoveChevronsAndRound(int32_t t)
{
	titlecardlayout_t &c = st_card;
	int32_t y0 = 160;
	if (t <= 18)
	{
		// The chevrons close in by 50 a tic and stop after 350, on tic 7, at x 252 and 65. The
		// last branch below starts from those same two numbers, so change them together.
		c.chev1x = 602 - std::min(50 * t, 350);
		c.chev2x = std::min(50 * t, 350) - 285;
	}
	else if (t <= 35)
	{
		// The squared distance slows the slide as it arrives: k is 256 on tic 19, 25 on tic 30 and
		// 0 on tic 35, where the round elements rest at 24, 16 and 160.
		const int32_t k = (35 - t) * (35 - t);
		c.roundx = 24 - k;
		c.roundy = 16 - k;
		y0 = 160 + k;
	}
	else
	{
		const int32_t d = 16 * (t - 35);
		c.chev1x = 252 + std::min(d, 68);
		c.chev1y = std::max(60 - d, 0);
		c.chev2x = std::max(65 - d, 0);
		c.chev2y = 135 + std::min(d, 65);
		// One step of transparency for each 5 tics after tic 35, stopping at 5 steps from tic 60
		// on.
		c.chevtflag = static_cast<uint32_t>(std::min((t - 35) / 5, 5)) * V_10TRANS;
	}
	if (t >= 105)
	{
		if (t >= 106)
		{
			// The branch above has just set the positions afresh, so these additions do not pile
			// up from tic to tic. On tic 106 chev1x is 320 + 16 = 336.
			const int32_t u = 16 * (t - 105);
			c.chev1x += u, c.chev2y += u;
			c.chev1y -= u, c.chev2x -= u;
		}
		// On tic 105 this still gives the resting 24, 16 and 160, so the exit starts without a
		// jump; tic 106 gives 0, 64 and 208.
		c.roundx = 24 - 24 * (t - 105);
		c.roundy = 16 + 48 * (t - 105);
		y0 = 160 + 48 * (t - 105);
	}
	return y0;
}

void MoveCircle(int32_t t, int32_t y0)
{
	titlecardlayout_t &c = st_card;
	// Reads roundx, so MoveChevronsAndRound must have run for this tic first.
	const int32_t x = PatchWidth(tcroundbar) / 2 + c.roundx;
	c.roundnumx = x, c.roundnumy = y0;
	// The two halves part along a diagonal by 12 a tic from tic 53 and uncover the round picture;
	// with no picture to show they stay closed.
	const int32_t split = ST_getRoundPicture(false) && t >= 53 ? 12 * (t - 52) : 0;
	c.circletopx = x - split, c.circletopy = y0 - split;
	c.circlebottomx = x + split, c.circlebottomy = y0 + split;
}

void MoveBanner(int32_t t)
{
	titlecardlayout_t &c = st_card;
	// A piece of a cosine wave lifts the banner from row 232 on tic 20, a little past its goal,
	// and back to row 153 on tic 34. It holds there until tic 105, when it drops by 16 a tic from
	// row 160.
	if (t >= 20 && t <= 34)
		c.bannery = (190 * FRACUNIT + 45 * CosineOfDegrees(621 - 14 * t)) / FRACUNIT;
	else if (t >= 105)
		c.bannery = 16 * (t - 95);
	c.bannerx = -((2 * t) % PatchWidth(tcbanner));
}

const char *BossName()
{
	return bossinfo.bossname ? bossinfo.bossname : "";
}

// One more letter of the boss's name at each of its steps, spread over the card; a letter the lettering has
// plays the boss's title sound.
void TypeBossName(int32_t t)
{
	titlecardlayout_t &c = st_card;
	const char *name = BossName();
	const int32_t length = static_cast<int32_t>(std::strlen(name));
	// Spreads the letters over the time before the exit. Ten letters with an end at 140 give 123 /
	// 11 = 11, so one comes on tic 11, 22 and so on to 110. The + 1 avoids dividing by zero for an
	// empty name, and the floor of 1 does the same for the remainder below.
	const int32_t step = std::max(1, (lt_endtime - 17) / (length + 1));
	if (c.bossletters >= length || t % step != 0)
		return;
	// The cast keeps bytes above 127 from turning into negative letter codes.
	const auto letter = static_cast<uint8_t>(name[c.bossletters++]);
	if (V_TitleCardHasGlyph(letter, false) && hud_hooks.start_sfx)
		hud_hooks.start_sfx(bossinfo.titlecardsound);
}

void RunBossIntro(int32_t t, bool running)
{
	titlecardlayout_t &c = st_card;
	TypeBossName(t);
	// On a boss card bannerx and bannery are both sideways scrolls, one for each warning strip.
	// The strips run in opposite directions, the second twice as fast.
	c.bannerx = (2 * t) % PatchWidth(twarn[encoremode ? 1 : 0]);
	c.bannery = -((4 * t) % PatchWidth(ttext[encoremode ? 1 : 0]));
	if (running && t < 35)
		lt_fade--;
}
} // namespace

void ST_runTitleCard()
{
	const bool running = CardRunning();
	// Placed before the early return so that the fade can still finish once the card is over.
	if (running && lt_fade < 16)
		lt_fade++;
	// The card runs for 35 tics past lt_endtime. A pause stops it only from tic 35 on; before that
	// it keeps moving so that its entrance is completed.
	if (!G_IsTitleCardAvailable() || lt_ticker >= lt_endtime + 35 || (!running && lt_ticker >= 35))
		return;
	const int32_t t = ++lt_ticker;
	if (K_CheckBossIntro())
		RunBossIntro(t, running);
	else
	{
		// Takes back the step added above, so the fade stays at 0 through tic 30, then climbs to
		// 16 on tic 46.
		if (running && t < 31)
			lt_fade--;
		const int32_t y0 = MoveChevronsAndRound(t);
		MoveCircle(t, y0);
		MoveBanner(t);
	}
	if (t >= lt_endtime)
		lt_exitticker++;
	lt_fade = std::clamp(lt_fade, 0, 16);
}

namespace
{
void Draw(int32_t x, int32_t y, uint32_t flags, patch_t *patch)
{
	if (patch)
		V_DrawStretchyFixedPatch(x * FRACUNIT, y * FRACUNIT, FRACUNIT, FRACUNIT, flags, patch, nullptr);
}

// A strip tiled across the whole (widened) screen from its scroll position.
void Tile(int32_t scroll, int32_t y, uint32_t flags, patch_t *patch)
{
	// A width of 0 would make the remainder below divide by zero and the loops run forever.
	if (!patch || patch->width <= 0)
		return;
	const int32_t scale = std::max(1, std::min(vid.dupx, vid.dupy));
	// How far the screen reaches past each side of the 320-wide layout: 1920 pixels at scale 5 are
	// 384 units, so 32 on either side.
	const int32_t extra = std::max(0, (vid.width / scale - BASEVIDWIDTH) / 2);
	int32_t x = scroll % patch->width;
	// Steps back to a start at or beyond the left edge, so no gap opens there whatever the sign of
	// the scroll.
	while (x > -extra)
		x -= patch->width;
	for (; x < BASEVIDWIDTH + extra; x += patch->width)
		Draw(x, y, flags, patch);
}

void DrawCardTexts(const mapheader_t &header, int32_t t)
{
	const uint32_t flags = V_SNAPTORIGHT;
	const int32_t title = static_cast<int32_t>(std::strlen(header.lvlttl));
	const bool act = header.actnum >= 1 && header.actnum <= 9;
	// Every line folds out together from tic 105.
	const auto exitfor = [&](int32_t timer) { return 105 - (t - timer); };
	V_DrawTitleCardStringFixed((act ? 265 : 280) * FRACUNIT, 60 * FRACUNIT, FRACUNIT, header.lvlttl, flags, false, t,
		exitfor(t), false);
	int32_t zone = 0;
	if (!(header.levelflags & LF_NOZONE))
	{
		const char *text = header.zonttl[0] ? header.zonttl : "ZONE";
		zone = static_cast<int32_t>(std::strlen(text));
		// Subtracting the title's length makes this line start when the title has had one tic for
		// each letter.
		V_DrawTitleCardStringFixed((act ? 265 : 280) * FRACUNIT, 92 * FRACUNIT, FRACUNIT, text, flags, false, t - title,
			exitfor(t - title), false);
	}
	if (!act)
		return;
	// The act number waits for both lines above, one tic a letter.
	const int32_t i = t - title - zone;
	// The number spins in like a coin at 41 degrees a tic and stops at 450, a turn and a quarter,
	// where the sine is 1 and it faces the viewer at full width.
	int32_t angle = std::min(41 * i, 450);
	if (i > 104)
		angle = std::max(4755 - 41 * i, 0);
	const fixed16_t sine = SineOfDegrees(angle);
	if (i < 0 || sine == 0)
		return;
	// A negative sine is the back of the spin: the picture is mirrored and the width uses the size
	// alone.
	const uint32_t mirror = sine < 0 ? uint32_t{V_FLIP} : 0u;
	const fixed16_t hscale = std::abs(sine);
	for (const auto &[patch, y] : {std::pair{tcact, 76}, std::pair{tcactnum[header.actnum], 123}})
		if (patch)
			V_DrawStretchyFixedPatch(286 * FRACUNIT, y * FRACUNIT, hscale, FRACUNIT, flags | mirror, patch, nullptr);
}

void DrawNormalCard(const mapheader_t &header, int32_t t)
{
	const titlecardlayout_t &c = st_card;
	const uint32_t topleft = V_SNAPTOTOP | V_SNAPTOLEFT, bottomleft = V_SNAPTOBOTTOM | V_SNAPTOLEFT;
	Draw(c.chev1x, c.chev1y, c.chevtflag, tcchev1);
	Draw(c.chev2x, c.chev2y, c.chevtflag, tcchev2);
	// The bar moves down one row a tic and repeats after 32; starting 32 rows up keeps its top
	// edge off the screen.
	Draw(c.roundx, (t % 32) - 32, topleft, tcroundbar);
	patch_t *round = ST_getRoundPicture(false);
	if (round)
		Draw(c.roundx + 10, c.roundy, topleft, grandprixinfo.gp && grandprixinfo.eventmode ? tcbonus : tcround);
	// The order is the layering: circle, banner, round picture, then the two halves that hide the
	// picture until MoveCircle parts them.
	Draw(c.roundnumx, c.roundnumy, bottomleft, tccirclebg);
	Tile(c.bannerx, c.bannery, bottomleft, tcbanner);
	if (round)
		Draw(c.roundnumx, c.roundnumy, bottomleft, round);
	Draw(c.circletopx, c.circletopy, bottomleft, tccircletop);
	Draw(c.circlebottomx, c.circlebottomy, bottomleft, tccirclebottom);
	DrawCardTexts(header, t);
}

// sin or cos of a number of sixteenths of a turn
fixed16_t SixteenthTurns(int32_t steps, bool cosine)
{
	// ANGLE_22h is a sixteenth of a turn, so 4 steps make a quarter turn.
	const binangle_t angle = static_cast<binangle_t>(steps) * ANGLE_22h;
	return (cosine ? finecosine : finesine)[angle >> ANGLETOFINESHIFT];
}

// The underline's share of the name's width: it opens over the first 3 tics and closes from the second exit tic.
fixed16_t BossUnderlineScale(int32_t t)
{
	// Tics 1 to 3 give about 0.38, 0.71 and 0.92 of the width, and tic 4 the whole. Exit tics 2 to
	// 4 run through the same shares backward, and from exit tic 5 the line is gone.
	if (t <= 3)
		return SixteenthTurns(t, false);
	if (lt_exitticker < 2)
		return FRACUNIT;
	if (lt_exitticker <= 4)
		return SixteenthTurns(lt_exitticker - 1, true);
	return 0;
}

// The subtitle settles into place over its first tics and rises again as the card ends.
int32_t BossSubtitleY(int32_t t)
{
	if (t == 17 || lt_exitticker == 1)
		return 112;
	if (t == 18 || t == lt_endtime)
		return 115;
	return 117;
}

// The boss's name typed in at the middle, its underline and its subtitle in capitals.
void DrawBossName(int32_t t)
{
	const char *name = BossName();
	const int32_t full = V_TitleCardStringWidth(name, false);
	// Centred by the width of the full name, so letters already typed do not shift as more arrive.
	V_DrawTitleCardStringFixed((BASEVIDWIDTH - full) * FRACUNIT / 2, 80 * FRACUNIT, FRACUNIT, name, 0, true,
		st_card.bossletters, lt_exitticker, false);
	const int32_t w = FixedMul(full * FRACUNIT, BossUnderlineScale(t)) / FRACUNIT;
	if (w > 0)
	{
		V_DrawFill((318 - w) / 2, 112, w + 2, 3, 31);
		V_DrawFill((320 - w) / 2, 113, w, 1, 0);
	}
	if (t < 17 || lt_exitticker >= 2 || !bossinfo.bosssubtitle)
		return;
	char subtitle[BOSSTEXTLEN + 1];
	// Cuts a longer subtitle to the buffer and works on a copy, leaving bossinfo as it is.
	std::snprintf(subtitle, sizeof subtitle, "%s", bossinfo.bosssubtitle);
	for (char &ch : subtitle)
		ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
	// Ends level with the right end of the underline: at w = 100 that is (100 + 320) / 2 = 210.
	V_DrawRightAlignedThinString((w + BASEVIDWIDTH) / 2, BossSubtitleY(t), 0, subtitle);
}

void DrawBossCard(int32_t t)
{
	const titlecardlayout_t &c = st_card;
	const int32_t set = encoremode ? 1 : 0;
	const uint32_t blend = t < 40 && levelfadecol ? V_SUBTRACT : V_ADD;
	for (const auto &[strip, offset, scroll] :
		{std::tuple{twarn[set], 15, c.bannerx}, std::tuple{ttext[set], 18, c.bannery}})
	{
		// Each strip flashes every 20 tics, and the different offsets put the second strip's flash
		// 3 tics ahead of the first's.
		const int32_t phase = (t + offset) % 20;
		// t - phase is the tic this flash began. One that cannot have its 15 tics by lt_endtime is
		// left out: with an end at 140, a start on 125 still shows and a start on 142 does not.
		if (t - phase + 15 > lt_endtime)
			continue;
		// A flash starts solid and fades to 9 steps of transparency at phase 14, then stays at 9
		// until the next flash.
		const uint32_t trans = static_cast<uint32_t>(std::min(phase, 14) * 2 / 3) * V_10TRANS;
		Tile(scroll, 60, V_SNAPTOLEFT | blend | trans, strip);
	}
	DrawBossName(t);
}
} // namespace

bool ST_preDrawTitleCard()
{
	return G_IsTitleCardAvailable();
}

void ST_drawTitleCard()
{
	if (!G_IsTitleCardAvailable())
		return;
	const mapheader_t *header = LevelHeader();
	if (header && K_HudSwitchOn(HUD_STAGETITLE) && lt_ticker < lt_endtime + 35)
	{
		// When several tics passed since the last frame, the card falls back to the tic after the
		// one last drawn, so its motion slows instead of skipping. Last drawn 10 and now 13
		// becomes 11. Drawing therefore changes the card's clock.
		if (lt_ticker >= lt_lasttic + 2)
			lt_ticker = lt_lasttic + 1;
		if (lt_ticker <= 18)
			V_DrawFill(0, 0, vid.width, vid.height, (levelfadecol ? 31 : 0) | V_NOSCALESTART);
		if (K_CheckBossIntro())
			DrawBossCard(lt_ticker);
		else
			DrawNormalCard(*header, lt_ticker);
	}
	// Kept up to date even when nothing was drawn, because the test above compares against it.
	lt_lasttic = lt_ticker;
	D_ScriptHud(HUDHOOK_TITLECARD);
}

void ST_preLevelTitleCardDrawer()
{
	// Makes one complete frame by itself, from filling the screen to presenting it, and polls the
	// system's events in between.
	V_DrawFill(0, 0, vid.width, vid.height, (levelfadecol ? 31 : 0) | V_NOSCALESTART);
	ST_drawTitleCard();
	I_OsPolling();
	I_UpdateNoBlit();
	I_FinishUpdate();
}

// The frame ---------------------------------------------------------------------

fixed16_t ST_ViewFadeIn(int32_t slidetic, fixed16_t frac)
{
	// While a tally slides in, the HUD fades out over 8 tics: slidetic 3 at half a tic gives (6 -
	// 0.5) / 8, about 0.69. This case wins over the fade-in below.
	if (slidetic)
		return slidetic >= 8 ? 0 : ((9 - slidetic) * FRACUNIT - frac) / 8;
	int32_t h;
	// With a normal card the HUD waits for the card's exit; otherwise it starts after 16 tics of
	// the map. The cast to a signed number lets the first tics go below zero instead of wrapping
	// around.
	if (!K_CheckBossIntro() && G_IsTitleCardAvailable())
		h = lt_exitticker;
	else
		h = static_cast<int32_t>(timeinmap) - 16;
	if (h > 7)
		return FRACUNIT;
	if (h <= 0)
		return 0;
	// h = 3 at half a tic gives 3.5 / 8, about 0.44.
	return (h * FRACUNIT + frac) / 8;
}

namespace
{
void SettlePalette()
{
	// A pending change of video mode needs the palette set again even if its number is the same.
	if (setmodeneeded)
		st_palette = -1;
	if (rendermode != render_soft)
		return;
	const player_t &p = players[displayplayers[0]];
	const int32_t palette = p.flashcount ? p.flashpal : 0;
	if (palette != st_palette)
	{
		st_palette = palette;
		// The palette covers the whole screen, so one player's flash is shown only when no other
		// view shares it.
		if (r_splitscreen == 0)
			V_SetPalette(palette);
	}
}

// "Watching" and the name of the player a view follows that no local player controls.
void DrawViewpointLabel(int32_t view)
{
	if (!cv_showviewpointtext.value || demo.attract || camera[view].freecam)
		return;
	const int32_t pnum = static_cast<int32_t>(stplyr - players);
	for (int32_t i = 0; i <= splitscreen; i++)
		if (g_localplayers[i] == pnum)
			return;
	const char *name = player_names[pnum];
	if (r_splitscreen >= 2)
	{
		const uint32_t flags = V_SPLITSCREEN | V_HUDTRANSHALF;
		// With a grid of views, the names sit beside the middle line: left-aligned in odd views
		// and right-aligned in even ones.
		if (view & 1)
			V_DrawStringScaled(12 * FRACUNIT, 88 * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, flags, nullptr, 2, name);
		else
			V_DrawRightAlignedThinString(148, 88, flags, name);
		return;
	}
	const int32_t h = 200 / (r_splitscreen + 1);
	int32_t y = h - 34;
	int32_t font = 17;
	// Measured first in font 17 to see whether the name fits between the game type's displays; one
	// that is too wide gets font 2 and a row 5 lower. A limit of 0 means no check.
	const fixed16_t width = V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, 0, 17, name);
	const int32_t limit = (gametyperules & GTR_CIRCUIT) ? 200 : (gametyperules & GTR_BUMPERS) ? 100 : 0;
	if (K_HudSwitchOn(HUD_GAMETYPEINFO) && limit && width > limit * FRACUNIT)
		font = 2, y = h - 29;
	uint32_t flags = V_SPLITSCREEN | V_HUDTRANS;
	if (r_splitscreen == 1)
		y += 4, flags = V_SPLITSCREEN | V_HUDTRANSHALF;
	else
	{
		V_DrawFill(135, y + 6, 50, 2, 31 | flags);
		V_DrawCenteredThinString(160, y, flags | V_ORANGEMAP, "Watching");
	}
	// Measured again because the font may have changed, and centring needs the width actually
	// drawn.
	const fixed16_t namewidth = V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, flags, font, name);
	V_DrawStringScaled(160 * FRACUNIT - namewidth / 2, (y + 10) * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, flags,
		nullptr, font, name);
}

// While a multiplayer replay is recorded: from 105 tics after this machine's
// players finished, the hint to save it fades in over 35 tics.
void DrawReplayHint()
{
	if (!demo.recording || !multiplayer || !demo.finishtic || leveltime < demo.finishtic + 105)
		return;
	// The test above has made sure leveltime is at least finishtic + 105, so the unsigned
	// subtraction cannot wrap.
	const uint32_t since = std::min<uint32_t>(leveltime - demo.finishtic - 105, 35);
	const int32_t trans = Easing_Linear(static_cast<fixed16_t>(since * FRACUNIT / 35), 9, 0);
	ST_DrawSaveReplayHint(V_SNAPTOTOP | V_SNAPTORIGHT | (static_cast<uint32_t>(trans) << V_ALPHASHIFT));
}

void DrawTvFrame()
{
	// Switching between two strengths on odd and even tics makes the frame flicker.
	const uint32_t trans = (leveltime & 1) ? V_90TRANS : V_70TRANS;
	Draw(0, 0, V_SNAPTOTOP | V_SNAPTOLEFT | trans, hud_tv1);
	Draw(320, 0, V_SNAPTOTOP | V_SNAPTORIGHT | V_FLIP | trans, hud_tv1);
	Draw(0, 142, V_SNAPTOBOTTOM | V_SNAPTOLEFT | trans, hud_tv2);
	Draw(320, 142, V_SNAPTOBOTTOM | V_SNAPTORIGHT | V_FLIP | trans, hud_tv2);
}
} // namespace

void ST_Drawer()
{
	SettlePalette();

	const int32_t views = r_splitscreen + 1;
	fixed16_t fades[4] = {};
	fixed16_t largest = 0;
	for (int32_t i = 0; i < views; i++)
	{
		const int32_t shown = displayplayers[i];
		const bool valid = shown >= 0 && shown < MAXPLAYERS && playeringame[shown];
		// The fades of all views are worked out before anything is drawn, because st_translucency
		// is shared and needs the largest. A view without a valid player counts as having no
		// tally.
		fades[i] = ST_ViewFadeIn(valid ? players[shown].tally.slidetic : 0, rendertimefrac);
		largest = std::max(largest, fades[i]);
	}
	st_translucency = FixedMul(10 * FRACUNIT, largest) / FRACUNIT;

	const mapheader_t *header = LevelHeader();
	const bool card = G_IsTitleCardAvailable() && header && header->lvlttl[0] && !RankingsShown();

	st_overlay = cv_showhud.value != 0;
	if (st_overlay)
	{
		if (script_hud_hooks.new_tic)
			script_hud_hooks.new_tic(HUDHOOK_GAME);
		for (int32_t i = 0; i < views; i++)
		{
			// The drawing calls below take no player, so stplyr, st_fadein and the view context
			// must be set for this view before them.
			stplyr = &players[displayplayers[i]];
			st_fadein = fades[i];
			R_SetViewContext(static_cast<uint8_t>(i));
			R_InterpolateView(rendertimefrac);
			if (!RankingsShown())
			{
				K_drawZudaHUD();
				if (script_hud_hooks.run)
					script_hud_hooks.run(HUDHOOK_GAME);
				DrawViewpointLabel(i);
			}
			// Drawn outside the rankings test, so the vote stays visible over the scores.
			K_DrawMidVote(i);
		}
		if (script_hud_hooks.replay)
			script_hud_hooks.replay(HUDHOOK_GAME);
		if (header && (header->typeoflevel & TOL_TV))
			DrawTvFrame();
	}
	// The card, dialogue and replay hint come after the HUD and lie on top of it, and they still
	// appear with the HUD switched off.
	if (card)
		ST_drawTitleCard();
	K_DrawDialogue();
	DrawReplayHint();
}

void ST_Ticker(bool run)
{
	// A stopped status display, as on a dedicated server, keeps the card's clock still.
	if (run && !st_stopped)
		ST_runTitleCard();
}

void ST_DrawSaveReplayHint(uint32_t flags)
{
	// The space after \xab also ends the escape; without it the C of Change would be read as
	// another hex digit.
	const char *text = demo.keeprequest && demo.title[0] ? "Replay will be saved.  \xab Change title"
														 : "\xab or \xad Save replay";
	V_DrawRightAlignedThinString(318, 2, flags | V_YELLOWMAP, text);
}

void ST_AskToJoinEnvelope()
{
	// Blinks on for 9 of every 17 tics, when the remainder is 8 to 16. Without a menu hook the
	// menu counts as closed.
	if (!(hud_hooks.menu_open && hud_hooks.menu_open()) && leveltime % 17 >= 8)
		Draw(296, 2, V_SNAPTOTOP | V_SNAPTORIGHT, envelope);
}
