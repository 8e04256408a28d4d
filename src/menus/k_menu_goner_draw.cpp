// The first-run screen's drawing: the conversation scrolling up from the
// command row, and behind it the scenery with the two speakers, their faces
// following the typed letters, the assistant's blinks and its device.
#include <cctype>
#include <cstdio>

#include "game/m_cond.h"
#include "hud/st_stuff.h"
#include "math/m_easing.h"
#include "math/m_random.h"
#include "menus/k_menu_drawtools.h"
#include "menus/k_menu_goner.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "render/r_draw.h"
#include "resources/r_skins.h"

using namespace menudraw;

namespace
{
// Two layers are painted from the shared goner state: the shown lines, stacked upward from the
// command row with the newest lowest, and the scenery behind them. The background tick counts down
// the blackout, starts pans and steps the blink and the mouth. The scenery drawer then moves the
// pan and the device on by the tics since its last frame, so drawing changes state too. Below
// stage 3 the scenery is a plain fill with a notice, and no new pan starts.
constexpr int32_t kFontHud = 0, kFontThin = 2;
constexpr int32_t kLineHeight = 12, kSpeakerGap = 2;

uint8_t Stage()
{
	// Without game data the stage reads as done, which also keeps a null pointer from being
	// followed.
	return gamedata ? gamedata->gonerlevel : GDGONER_DONE;
}

bool ScreenShown()
{
	return menuactive && currentMenu == &MAIN_GonerDef;
}

// The speaker whose line is typing now, or none.
int32_t Talking()
{
	const yrvo::Dialogue::Typewriter &tw = goner.typewriter;
	// The newest entry counts as talking only while it is partly typed, so the faces go back to
	// rest once the typewriter is done.
	if (!ScreenShown() || goner.output.empty() || tw.textDone || tw.text.empty())
		return GONERSPEAKER_NONE;
	return goner.output.front().speaker;
}

int32_t SpeakerSkin(int32_t speaker)
{
	// A cue's speaker lies outside the two-entry speakers array and has to be turned away before
	// the lookup.
	if (speaker < GONERSPEAKER_BOLZAN || speaker > GONERSPEAKER_FENRO)
		return -1;
	const int32_t skin = goner.speakers[speaker].skin;
	return skin >= 0 && skin < numskins ? skin : -1;
}

int32_t LineX(int32_t speaker)
{
	const fixed16_t offset = speaker <= GONERSPEAKER_FENRO ? goner.speakers[speaker].offset : 0;
	return 83 + offset / FRACUNIT;
}

// A picture of the scenery; a data set without it shows the plain fill.
void Scenery(int32_t x, int32_t y, uint32_t flags, const char *name, const uint8_t *colormap = nullptr)
{
	if (W_CheckNumForName(name) != LUMPERROR)
		Patch(x, y, flags, name, colormap);
}

void DrawPortrait(int32_t speaker, int32_t x, int32_t y, uint32_t flags)
{
	const int32_t skin = SpeakerSkin(speaker);
	if (skin < 0)
		return;
	const uint8_t *colormap = R_GetTranslationColormap(skin, skins[skin].prefcolor, GTC_CACHE);
	if (Stage() < 3)
		Scenery(x - 16, y - 2, flags, "HUHMAP", colormap);
	else
		Patch(x - 16, y - 2, flags, faceprefix[skin][2], colormap);
}

// How far the lines move down while the player reads back.
int32_t ScrollOffset()
{
	if (goner.scroll <= 0)
		return 0;
	// This is the height of all entries down to the selected one, less 72 pixels, so past that
	// height the selected entry's top stays 84 pixels above the menu's y. With a two-row newest
	// line and two older three-row lines, the second by the other speaker, scroll 2 gives 24 - 72
	// + 36 + 36 + 2 = 26, while scroll 1 gives -12, which becomes 0.
	int32_t offset = kLineHeight * goner.typewriter.textLines - 72;
	int32_t previous = goner.output.empty() ? GONERSPEAKER_NONE : goner.output.front().speaker;
	for (size_t i = 1; i <= static_cast<size_t>(goner.scroll) && i < goner.output.size(); i++)
	{
		const gonerchatline_t &line = goner.output[i];
		offset += kLineHeight * line.delay;
		if (line.speaker != previous)
			offset += kSpeakerGap;
		previous = line.speaker;
	}
	return std::max(0, offset);
}

void DrawLines()
{
	int32_t y = currentMenu->y - 12 + ScrollOffset();
	int32_t previous = GONERSPEAKER_NONE;
	for (size_t i = 0; i < goner.output.size(); i++)
	{
		const gonerchatline_t &line = goner.output[i];
		const int32_t lines = i == 0 ? goner.typewriter.textLines : line.delay;
		y -= kLineHeight * lines;
		// The gap rule has to match ScrollOffset, or the selected entry drifts by 2 pixels per
		// change of speaker.
		if (i > 0 && line.speaker != previous)
			y -= kSpeakerGap;
		previous = line.speaker;
		// Older entries only sit higher, so the first one starting above the screen ends the loop.
		// Those pushed below the bottom are skipped instead, as older ones may still be visible.
		if (y < 0)
			break;
		if (y >= 200)
			continue;
		const uint32_t flags = static_cast<int32_t>(i) == goner.scroll ? 0u : uint32_t{V_50TRANS};
		const int32_t x = LineX(line.speaker);
		Text(x, y, flags, kFontThin, i == 0 ? goner.typewriter.text.c_str() : line.text.c_str());
		DrawPortrait(line.speaker, x, y, flags);
	}
}

void DrawScrollNotice()
{
	constexpr const char *kNotice = "SCROLL DOWN TO CONTINUE";
	const int32_t y = currentMenu->y - 13, w = TextWidth(0, kFontHud, kNotice);
	V_DrawFill(160 + (-2 - w) / 2, y - 1, w + 2, 10, 20);
	CentredText(160, y, V_GRAYMAP, kFontHud, kNotice);
}

// ---------------------------------------------------------------- background

fixed16_t PanPosition(fixed16_t from, fixed16_t to)
{
	// The timer runs down from FRACUNIT to 0, so the ends are passed swapped: FRACUNIT gives from,
	// 0 gives to.
	return Easing_InOutCubic(goner.background.pantimer, to, from);
}

int32_t TicsElapsed()
{
	const uint32_t now = I_GetTime();
	const uint32_t elapsed = now - goner.lastdrawtic;
	goner.lastdrawtic = now;
	// The cap keeps elapsed * FRACUNIT within 32 bits in the callers: 1000 * 65536 fits, 32768 *
	// 65536 would not.
	return static_cast<int32_t>(std::min<uint32_t>(elapsed, 1000));
}

void Head(int32_t x, int32_t y, const char *format, int32_t frame)
{
	char name[16];
	// One digit at most keeps the names used here within the eight characters of a lump name.
	std::snprintf(name, sizeof name, format, static_cast<unsigned>(std::clamp(frame, 0, 9)));
	Scenery(x, y, 0, name);
}

int32_t BlinkFrame(int32_t timer)
{
	static constexpr int32_t kFrames[] = {1, 1, 2, 2, 3, 3, 2, 2, 1, 1}; // timer 0 to 9
	return kFrames[std::clamp(timer, 0, 9)];
}

// While electric, the device glides from 3 right and 20 down to no offset, otherwise the other
// way. Progress grows by an eleventh per tic, after the position is worked out, and the talking
// picture waits until the glide has ended.
void DrawDevice(int32_t x, int32_t y, int32_t elapsed, bool talking)
{
	gonerbackground_t &bg = goner.background;
	fixed16_t dx, dy;
	if (bg.electric)
	{
		dx = Easing_InOutBack(bg.electricprogress, 3 * FRACUNIT, 0);
		dy = Easing_InOutBack(bg.electricprogress, 20 * FRACUNIT, 0);
	}
	else
	{
		dx = Easing_OutBack(bg.electricprogress, 0, 3 * FRACUNIT);
		dy = Easing_OutBack(bg.electricprogress, 0, 20 * FRACUNIT);
	}
	const int32_t ex = x + dx / FRACUNIT, ey = y + dy / FRACUNIT;
	if (bg.electricprogress >= FRACUNIT && bg.electric && talking)
	{
		Scenery(ex, ey, 0, "GON_TA1");
		Scenery(ex, ey, V_50TRANS, "GON_TME1");
	}
	else
	{
		if (bg.electricprogress < FRACUNIT)
			bg.electricprogress = std::min(FRACUNIT, bg.electricprogress + elapsed * FRACUNIT / 11);
		Scenery(ex, ey, 0, "GON_TME1");
	}
	Scenery(ex, ey, 0, "GON_THA1");
}

// The shape of the mouth for the letter just typed; 0 for the next letter's own rule.
int32_t MouthFor(char typed, char next, int32_t current)
{
	// The cast matters because tolower is undefined for a negative char. Unlisted letters hold the
	// current shape, so "bolt" gives 1, 5, 5, 7.
	switch (std::tolower(static_cast<unsigned char>(typed)))
	{
	case '!':
	case ',':
	case '.':
	case ':':
	case ';': return 0;
	case 'o': return 5;
	case '-': return next == '1' ? 5 : current;
	case '1':
	case 'n':
	case 'r':
	case 's':
	case 't':
	case 'y': return 7;
	case 'a': return 2;
	case 'e': return 3;
	case 'i': return 4;
	case 'u': return 6;
	case 'b':
	case 'm':
	case 'p':
	case 'w': return 1;
	default: return current;
	}
}

void PanTo(int32_t focus)
{
	gonerbackground_t &bg = goner.background;
	// The new pan starts where the picture stands now. This must come before the timer is reset,
	// or an interrupted pan would jump back to its old start.
	bg.panfromx = PanPosition(bg.panfromx, bg.pantox);
	bg.panfromy = PanPosition(bg.panfromy, bg.pantoy);
	bg.pantimer = FRACUNIT;
	bg.focus = focus;
	bg.pantox = focus == GONERSPEAKER_BOLZAN ? 10 * FRACUNIT : focus == GONERSPEAKER_FENRO ? -10 * FRACUNIT : 0;
	bg.pantoy = focus == GONERSPEAKER_NONE ? 20 * FRACUNIT : 0;
}

void TickBlink()
{
	gonerbackground_t &bg = goner.background;
	// The head turns in mid-blink, where timers 5 and 4 both show frame 3.
	if (bg.blinktimer == 5)
		bg.lookcamera = bg.nextlookcamera;
	if (bg.blinktimer <= 0)
	{
		if (bg.blinkremainder != 0)
		{
			bg.blinktimer = bg.blinkremainder;
			bg.blinkremainder = 0;
		}
		else
		{
			// Blinks come in pairs over 150 tics: a draw of 100 makes the waits 100 and 50.
			const int32_t r = M_RandomRange(70, 140);
			bg.blinktimer = r;
			bg.blinkremainder = 150 - r;
		}
	}
	bg.blinktimer--;
}

void TickMouth()
{
	gonerbackground_t &bg = goner.background;
	const yrvo::Dialogue::Typewriter &tw = goner.typewriter;
	if (!ScreenShown() || goner.output.empty() || tw.textDone || tw.text.empty())
	{
		bg.mouth = 1;
		return;
	}
	const char next = tw.textDest.empty() ? '\0' : tw.textDest.back();
	bg.mouth = MouthFor(tw.text.back(), next, bg.mouth);
}
} // namespace

void M_GonerDrawer()
{
	DrawLines();
	if (goner.scroll > 0)
		DrawScrollNotice();
	M_DrawHorizontalMenu();
}

void M_DrawGonerBack()
{
	// The clock is read before the early returns, or the first frame after them would count all
	// the tics spent there and the device would jump.
	const int32_t elapsed = TicsElapsed();
	if (Stage() < 3)
	{
		V_DrawFill(0, 0, 320, 200, 157);
		Text(10, 10, V_ADD | V_10TRANS, kFontHud, "NO SIGNAL");
		return;
	}
	V_DrawFill(0, 0, 320, 200, 31);
	gonerbackground_t &bg = goner.background;
	if (bg.blackout > 0)
		return;
	const int32_t px = PanPosition(bg.panfromx, bg.pantox) / FRACUNIT;
	const int32_t py = PanPosition(bg.panfromy, bg.pantoy) / FRACUNIT;
	// A gap of more than two tics leaves the timer alone, so the pan does not skip ahead after a
	// stall.
	if (bg.pantimer > 0 && elapsed <= 2)
		bg.pantimer = std::max(0, bg.pantimer - elapsed * FRACUNIT / 35);

	const int32_t talking = Talking();
	const int32_t ax = -60 + px, ay = 20 + py;
	Scenery(ax, ay, 0, "GON_EB");
	// Frame 7 serves for silence and for mouth shape 0 as well as for shape 7.
	Head(ax, ay, "GON_E1H%u", talking == GONERSPEAKER_BOLZAN && bg.mouth != 0 ? bg.mouth : 7);

	const int32_t bx = 205 + px, by = 45 + py;
	Scenery(bx, by, 0, "GON_T_B");
	Head(bx, by, "GON_T1H%u", bg.lookcamera ? 1 : 2);
	if (bg.blinktimer <= 9)
		Head(bx, by, "GON_T1E%u", BlinkFrame(bg.blinktimer));
	Head(bx, by, "GON_T1M%u", talking == GONERSPEAKER_FENRO ? bg.mouth : 1);
	DrawDevice(bx, by, elapsed, talking == GONERSPEAKER_FENRO);
}

void M_GonerBGTick()
{
	gonerbackground_t &bg = goner.background;
	if (bg.blackout > 0)
		bg.blackout--;
	else if (Stage() >= 3)
	{
		const int32_t focus = ScreenShown() && !goner.output.empty() ? goner.output.front().speaker : GONERSPEAKER_NONE;
		if (focus != bg.focus)
			PanTo(focus);
	}
	TickBlink();
	TickMouth();
}
