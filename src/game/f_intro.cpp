// The intro: the start-up picture, the notices and the maker's logo.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "audio/music.h"
#include "audio/s_sound.h"
#include "console/con_display.h"
#include "core/inputevent.h"
#include "game/d_main.h"
#include "game/f_draw.h"
#include "game/f_finale.h"
#include "game/f_local.h"
#include "game/f_wipe.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "info/info_maincfg.h"
#include "info/info_scenes.h"
#include "info/info_wipes.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "menus/m_menu.h"
#include "screen/screen.h"
#include "screen/v_video.h"

namespace
{

constexpr int32_t NUMINTROSCENES = 5;
constexpr int32_t introscenetime[NUMINTROSCENES] = {70, 315, 105, 23, 46};
constexpr int32_t sfx_makerlogo = sfx_mlogo;

// The notice scene's animation: the franchise logo's frames, then the notices.
enum noticestate_t : int32_t
{
	NOTICE_LOGO,      // the first series plays
	NOTICE_LOGO_HOLD, // it holds a moment
	NOTICE_LOGO_END,  // it plays on to its end
	NOTICE_TUNE,      // the tune plays under the held logo
	NOTICE_CROSSFADE, // the second series, the first fading out, the background rising
	NOTICE_TEXTS,     // the notices fade in
	NOTICE_FINISHED,  // wipe out
};

// Stepped by the drawer, not by the ticker, and rebuilt at the next draw once setup is false.
struct notice_t
{
	bool setup;
	int32_t state;
	uint16_t counter;
	// Runs on from state to state, and numbers the pictures of both series.
	uint8_t frame;
	uint8_t background;
	int32_t logofade;
	// Transparency of the two notices, from 9 down to 0 for the first and to 5 for the second.
	int32_t textfade[2];
	int32_t lastscenetime;
};

struct intro_t
{
	int32_t scenenum;
	int32_t curtime;
	bool skippableallowed;
	notice_t notice;
};
intro_t intro;

bool NoticeDone()
{
	// The first notice loses one step every 3 tics and is opaque after 27; the second loses one
	// every 6 and stops at 5 after 24. At 47 both have stood for a while.
	return intro.scenenum == 1 && intro.notice.state == NOTICE_TEXTS && intro.notice.counter >= 47;
}

// Leaves curtime alone: the ticker derives it right after, and DrawNotice, which changes the scene
// while drawing, must zero it itself.
void EnterScene(int32_t scene)
{
	intro.scenenum = scene;
	g_finale.timetonext = introscenetime[scene];
	g_finale.stoptimer = 0;
	g_finale.animtimer = 0;
	intro.notice.setup = false;
}

void DrawStartup()
{
	if (intro.curtime <= 5)
	{
		V_DrawFill(0, 0, 320, 200, 157);
		return;
	}
	V_DrawFill(0, 0, 320, 200, 31);
	F_DrawPicture("STARTUP", 0, 0, FRACUNIT, 0);
}

void SetUpNotice()
{
	notice_t &n = intro.notice;
	const bool started = M_GameTrulyStarted();
	n = {};
	n.setup = true;
	n.state = started ? NOTICE_LOGO : NOTICE_TEXTS;
	n.background = started ? 0 : 31;
	// 10 hides the logo, and the state above starts past its frames, so before the first-run
	// sequence is done only the texts show.
	n.logofade = started ? 0 : 10;
	n.frame = 1;
	n.textfade[0] = n.textfade[1] = 9;
	n.lastscenetime = -1;
}

void EnterNoticeState(int32_t state)
{
	intro.notice.state = state;
	intro.notice.counter = 0;
}

// One tic of the notice animation.
void StepNotice()
{
	notice_t &n = intro.notice;
	n.counter++;
	const bool even = (n.counter & 1) == 0;
	if (n.state == NOTICE_LOGO || n.state == NOTICE_LOGO_END || (n.state == NOTICE_CROSSFADE && even))
		n.frame++;
	if (n.state >= NOTICE_CROSSFADE)
		n.background = static_cast<uint8_t>(std::min(31, n.background + 1));
	// The first series is gone after 20 tics, 8 before the state ends at frame 37.
	if (n.state == NOTICE_CROSSFADE && even)
		n.logofade = std::min(10, n.logofade + 1);
	if (n.state == NOTICE_TEXTS)
	{
		if (n.counter % 3 == 0)
			n.textfade[0] = std::max(0, n.textfade[0] - 1);
		if (n.counter % 6 == 0)
			n.textfade[1] = std::max(5, n.textfade[1] - 1);
	}
	// With a draw on each tic, the states before the texts last 17, 15, 5, 65 and 28 tics, so the
	// texts start 130 tics into the scene's 315.
	switch (n.state)
	{
	case NOTICE_LOGO:
		if (n.frame >= 18)
			EnterNoticeState(NOTICE_LOGO_HOLD);
		break;
	case NOTICE_LOGO_HOLD:
		if (n.counter >= 15)
			EnterNoticeState(NOTICE_LOGO_END);
		break;
	case NOTICE_LOGO_END:
		if (n.frame >= 23)
		{
			EnterNoticeState(NOTICE_TUNE);
			Music_Play("lawyer");
		}
		break;
	case NOTICE_TUNE:
		if (n.counter >= 65)
			EnterNoticeState(NOTICE_CROSSFADE);
		break;
	case NOTICE_CROSSFADE:
		if (n.frame >= 37)
			EnterNoticeState(g_finale.timetonext <= 16 ? NOTICE_FINISHED : NOTICE_TEXTS);
		// Steps happen only when a frame is drawn, so after skipped frames the scene's time may be
		// nearly over; the texts are then left out.
		break;
	case NOTICE_TEXTS:
		// Ends with 16 tics to spare, so that this scene's own wipe runs before the ticker's
		// change of scene at 0.
		if (g_finale.timetonext < 17)
			EnterNoticeState(NOTICE_FINISHED);
		break;
	default: break;
	}
}

void DrawNoticeTexts()
{
	const notice_t &n = intro.notice;
	const auto trans = [](int32_t fade) { return static_cast<uint32_t>(std::clamp(fade, 0, 10)) << V_ALPHASHIFT; };
	F_DrawString(FONT_THIN, ALIGN_CENTRE, 160 * FRACUNIT, 60 * FRACUNIT, trans(n.textfade[0]),
		"Quelvarine is an independent game.");
	F_DrawString(FONT_THIN, ALIGN_CENTRE, 160 * FRACUNIT, 72 * FRACUNIT, trans(n.textfade[0]),
		"Its characters, tracks and music are its own.");
	F_DrawString(FONT_THIN, ALIGN_CENTRE, 160 * FRACUNIT, 130 * FRACUNIT, trans(n.textfade[1]),
		"\x82Photosensitivity warning:\x80 This game contains flashing lights and high-contrast patterns.");
}

void DrawMakerLogo();

// The notice scene; its end wipes into the maker's logo (or, before the
// first-run sequence is done, to the title).
void DrawNotice()
{
	notice_t &n = intro.notice;
	if (!n.setup)
		SetUpNotice();
	// The screen can be drawn more than once per tic; the animation steps once per curtime.
	const bool newtic = intro.curtime != n.lastscenetime;
	n.lastscenetime = intro.curtime;
	V_DrawFill(0, 0, 320, 200, n.background);
	if (intro.curtime == 0)
		return;
	const bool started = M_GameTrulyStarted();
	// Room past the eight characters: the sanitizer build's compiler loses the frame's bound and warns.
	char name[12];
	if (started && n.state >= NOTICE_CROSSFADE)
	{
		std::snprintf(name, sizeof name, "QVNOTB%02u", static_cast<unsigned>(std::min<uint8_t>(n.frame, 99)));
		F_DrawPicture(name, 0, 0, FRACUNIT, 0);
	}
	if (n.logofade < 10)
	{
		std::snprintf(name, sizeof name, "QVNOTA%02u", static_cast<unsigned>(std::min<uint8_t>(n.frame, 99)));
		const int32_t trans = n.state >= NOTICE_CROSSFADE ? n.logofade : 0;
		F_DrawPicture(name, 0, 0, FRACUNIT, static_cast<uint32_t>(trans) << V_ALPHASHIFT);
	}
	if (n.state >= NOTICE_TEXTS)
		DrawNoticeTexts();
	if (newtic)
		StepNotice();
	if (n.state != NOTICE_FINISHED)
		return;
	F_WipeToBlack(1);
	if (!started)
	{
		F_StartTitleScreen();
		return;
	}
	EnterScene(2);
	intro.curtime = 0;
	F_WipeStartScreen();
	DrawMakerLogo();
	F_WipeEndScreen();
	F_RunWipe(1, wipedefs[1], false, "FADEMAP0", true, false);
}

void DrawMakerLogo()
{
	const int32_t t = intro.curtime;
	V_DrawFill(0, 0, 320, 200, 0);
	F_DrawPicture("QVMAKER", 62 * FRACUNIT, 20 * FRACUNIT, FRACUNIT, 0);
	// t = 0 gives 47, t = 9 gives 20, then it rests at 12, so the line picture comes down from y =
	// -27 to 8.
	const int32_t d = t < 10 ? 47 - 3 * t : 12;
	V_SetClipRect(0, 144 * FRACUNIT, 320 * FRACUNIT, 56 * FRACUNIT, 0);
	F_DrawPicture("QVMKLINE", 62 * FRACUNIT, (20 - d) * FRACUNIT, FRACUNIT, 0);
	V_ClearClipRect();
	int32_t f = 10;
	// Invisible up to t = 17, then 9 at t = 18 down to 5 at t = 22; at the end it climbs from 5
	// with 10 tics left to 10 with 1 left.
	if (t >= 10)
		f = g_finale.timetonext > 10 ? 27 - t : 10 - g_finale.timetonext / 2;
	f = std::max(f, 5);
	if (f >= 10)
		return;
	int32_t r = d;
	// From t = 47 to 56 both lines move up ten rows inside the ten-row clip below, so the second
	// takes the first one's place.
	if (t >= 47 && t <= 55)
		r += t - 46;
	else if (t > 55)
		r += 10;
	const uint32_t flags = V_SUBTRACT | (static_cast<uint32_t>(f) << V_ALPHASHIFT);
	V_SetClipRect(0, (173 - d) * FRACUNIT, 320 * FRACUNIT, 10 * FRACUNIT, 0);
	F_DrawString(FONT_MENU, ALIGN_CENTRE, 160 * FRACUNIT, (174 - r) * FRACUNIT, flags, "TAZMEROV WORKS");
	F_DrawString(FONT_MENU, ALIGN_CENTRE, 160 * FRACUNIT, (184 - r) * FRACUNIT, flags, "presents");
	V_ClearClipRect();
}

// Scenes 3 and 4: the logo's four parts fly apart.
void DrawLogoParts()
{
	int32_t g, jx = 0, jy = 0;
	if (intro.scenenum == 3)
	{
		V_DrawFill(0, 0, 320, 200, 31 - 31 * g_finale.timetonext / 23);
		// A new shake at each draw, 1 to 8 units; odd tics flip its sign.
		g = P_RandomRange(PR_INTERPHUDRANDOM, 1, 8);
		const uint32_t fine = (static_cast<binangle_t>(intro.curtime) * ANG1) >> ANGLETOFINESHIFT;
		jx = finesine[(fine + FINEANGLES / 4) & FINEMASK];
		jy = finesine[fine & FINEMASK];
		if (g_finale.finalecount & 1)
		{
			g = -g;
			jx = -jx;
			jy = -jy;
		}
		g *= FRACUNIT;
	}
	else
	{
		V_DrawFill(0, 0, 320, 200, 31);
		// The parts start 33 units out and gain 24 a tic: 273 at tic 10.
		g = (24 * intro.curtime + 33) * FRACUNIT;
	}
	const fixed16_t x = 62 * FRACUNIT;
	F_DrawPicture("QVMKPT1", x + g + jx, 20 * FRACUNIT + jy, FRACUNIT, 0);
	F_DrawPicture("QVMKPT2", x - g + jx, 20 * FRACUNIT + jy, FRACUNIT, 0);
	F_DrawPicture("QVMKPT3", x + g - jx, 8 * FRACUNIT - jy, FRACUNIT, 0);
	F_DrawPicture("QVMKPT4", x - g - jx, 8 * FRACUNIT - jy, FRACUNIT, 0);
}

// A key that may skip: Backspace, Enter, Escape or Space pressed, or a stick pushed far.
bool CountsAsPress(const inputevent_t &ev)
{
	if (ev.type == ev_gamepad_axis)
		return ev.data1 >= 2 && (std::abs(ev.data2) > 511 || std::abs(ev.data3) > 511);
	if (ev.type != ev_keydown)
		return false;
	int32_t key = ev.data1;
	if (key == 256 || key == 258 || key == 287)
		key = 13;
	else if (key == 257 || key == 288)
		key = 8;
	return key == 8 || key == 13 || key == 27 || key == 32;
}

} // namespace

void F_ResetIntro()
{
	intro = {};
}

int32_t F_IntroScene()
{
	return intro.scenenum;
}

void F_StartIntro()
{
	if (gamestate != GS_NULL)
	{
		F_WipeToBlack(10);
		D_ClearState();
	}
	intro = {};
	// An index past the condition sets asks for no challenge, so skipping is open at once and
	// achieved is not read.
	intro.skippableallowed = gamestartchallenge >= MAXCONDITIONSETS ||
		(gamedata && gamedata->achieved[gamestartchallenge]);
	M_ClearMenus(false);
	D_SetDeferredStartTitle(false);
	Music_StopAll();
	Music_Stop("title");
	S_StopSounds();
	// One-based: 0 plays the built-in scenes, 1 the first cutscene.
	if (introtoplay)
	{
		if (!cutscenes[introtoplay - 1])
		{
			D_StartTitle();
			return;
		}
		F_BeginCutscene(introtoplay - 1, false, false);
		return;
	}
	G_SetGamestate(GS_INTRO);
	wipegamestate = GS_INTRO;
	gameaction = GA_NOTHING;
	paused = 0;
	CON_ToggleOff();
	g_finale = {};
	EnterScene(0);
}

void F_IntroTicker()
{
	g_finale.finalecount++;
	g_finale.timetonext--;
	if (intro.skippableallowed && D_IsDeferredStartTitle())
	{
		D_StartTitle();
		return;
	}
	// curtime is still the last tic's here. Scene 0 can't be skipped: it is below 2, and
	// NoticeDone asks for scene 1.
	const bool skip = intro.skippableallowed && g_finale.keypressed && intro.curtime >= 18 &&
		(intro.scenenum >= 2 || NoticeDone());
	// Cleared even when the press came too early, so that it isn't kept for later.
	g_finale.keypressed = false;
	// Only the state changes here; the next DrawNotice sees it, wipes and goes on to scene 2 or
	// the title.
	if (skip && intro.scenenum == 1)
		EnterNoticeState(NOTICE_FINISHED);
	else if (g_finale.timetonext <= 0 || skip)
	{
		// Index of the last scene allowed. A skip from scene 2 or later gives 2, so the test below
		// goes to the title.
		const int32_t last = !M_GameTrulyStarted() ? 1 : skip ? 2 : NUMINTROSCENES - 1;
		if (intro.scenenum + 1 > last)
		{
			F_StartTitleScreen();
			return;
		}
		EnterScene(intro.scenenum + 1);
		if (skip || intro.scenenum == 1 || intro.scenenum == 2)
			wipegamestate = WIPEGAMESTATE_FORCE;
	}
	// Scene 2 with 88 tics left is at 105 - 88 = 17, when the logo's sound starts.
	intro.curtime = introscenetime[intro.scenenum] - g_finale.timetonext;
	if (intro.scenenum == 2)
	{
		if (intro.curtime == 17)
			S_StartSound(nullptr, sfx_makerlogo);
		if (g_finale.timetonext == 24)
			S_StartSound(nullptr, sfx_vroom);
	}
	F_WriteText();
	if (g_finale.animtimer > 0)
		g_finale.animtimer--;
}

void F_IntroDrawer()
{
	switch (intro.scenenum)
	{
	case 0: DrawStartup(); break;
	// This may change the scene or start the title in the middle of a draw.
	case 1: DrawNotice(); break;
	case 2: DrawMakerLogo(); break;
	default: DrawLogoParts(); break;
	}
}

bool F_IntroResponder(inputevent_t *ev)
{
	if (!ev || !CountsAsPress(*ev))
		return false;
	// True for the first press since the ticker last ran; further ones return false until it
	// clears the flag.
	const bool taken = !g_finale.keypressed;
	g_finale.keypressed = true;
	return taken;
}
