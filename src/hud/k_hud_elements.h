// The element drawers of the race HUD, which the frame (k_hud_frame) calls in
// their order, and the values they compute, open for tests and the menus.
#pragma once

#include <array>
#include <cstdint>

#include "math/m_fixed.h"

struct bossstate_t;
struct patch_t;
struct player_t;

// ---------------------------------------------------------------- shared by the drawers

// A picture at whole units (x, y), scale 1; nothing for a null picture.
void K_HudPatch(int32_t x, int32_t y, uint32_t flags, patch_t *patch, const uint8_t *colormap = nullptr);
// A picture centred on (x, y), 16.16, scale 1 (half sizes truncated).
void K_HudPatchCentred(fixed16_t x, fixed16_t y, uint32_t flags, patch_t *patch, const uint8_t *colormap);
// The cached translation of a skin (or translation code) in a colour; null
// for colour 0 and for a colour outside the table.
const uint8_t *K_HudColormap(int32_t skin, int32_t colour);
// Text of a HUD font (by number) at whole units, scale 1.
void K_HudText(int32_t x, int32_t y, uint32_t flags, int32_t font, const char *text, const uint8_t *colormap = nullptr);
// The view being drawn sits on the right of the three- and four-view layout.
bool K_HudViewOnRight();

// ---------------------------------------------------------------- times (k_hud_time)

// What the clock shows for tics in mode (0 the race, 1 a best time, 2 a best
// lap): the time left against a time limit, with its shake stored in *shake.
uint32_t K_TranslateTimer(uint32_t tics, uint8_t mode, int32_t *shake);
// The time sticker with minutes, seconds and hundredths at (x, y); in a time
// attack also the target and the medal row.
void K_drawZudaTimestamp(uint32_t tics, int32_t x, int32_t y, uint32_t flags, uint8_t mode);
// text right-aligned at x in the small time font; its width.
int32_t K_drawZudaMicroTime(const char *text, int32_t x, int32_t y, uint32_t flags);
// The second counters of two and of three or four views.
void K_drawZuda2PTimestamp();
void K_drawZuda4PTimestamp();
// The race time one view shows: the running time, or while the lap
// animation runs the last lap's time blinking with the empty time.
uint32_t K_RaceTimeShown(const player_t &player);

// ---------------------------------------------------------------- standings (k_hud_rank)

// The colour of position digits (a skin colour number).
uint16_t K_PositionNumColor(int32_t num, uint32_t counter, bool subtract, bool exit, bool lastlap, bool losing);
// A place drawn in position digits: size 0 big, 1 small; x, y, scale fixed.
void K_DrawZudaPositionNumXY(int32_t num, int32_t size, fixed16_t x, fixed16_t y, fixed16_t scale, uint32_t flags,
	uint32_t counter, bool subtract, bool exit, bool lastlap, bool losing);
// The big position number of the view's player.
void K_DrawZudaPositionNum(int32_t num);
// The scale of the big position number: it swells while the place changes.
fixed16_t K_PositionNumScale(const player_t &player);

// The players in the game in order of place, for the rankings column.
struct PositionFacesInfo
{
	int32_t lines = 0;
	int32_t own_line = -1;
	int32_t players_in_game = 0;
	std::array<int32_t, 16> ranked{};
	PositionFacesInfo();
};
// The lines of the one-view column, first to last, for its ranking.
struct RankingWindow
{
	int32_t first, last;
};
RankingWindow K_RankingWindow(int32_t lines, int32_t own_line);
// The rankings column; true when fewer than two players are in the game.
bool K_drawZudaPositionFaces();
void K_drawZudaLaps();
void K_drawZudaEmeralds();
void K_drawZudaBumpersOrKarma();
// The boss health bar: its colour row (1 steady, 2 draining, 3 in the pinch),
// whether a filled segment is lit (the last one and each division's edge), its
// y with the hit shake, and the bar; nothing for a bar under 2 long.
int32_t K_BossBarRow(const bossstate_t &boss);
bool K_BossBarSegmentEdge(const bossstate_t &boss, int32_t i);
int32_t K_BossBarY();
void K_drawBossHealthBar();

// ---------------------------------------------------------------- gauges (k_hud_gauges)

void K_drawRingCounter(bool gametypeinfo);
void K_drawBlueSphereMeter(bool gametypeinfo);
// The speedometer's number in the unit of "speedometer" (1-4), at most 999.
int32_t K_SpeedometerValue(const player_t &player, int32_t unit);
void K_drawZudaSpeedometer(bool gametypeinfo);
void K_drawZudaAccessibilityIcons(bool gametypeinfo, int32_t xoffset);
// The speedometer's last number, as after start-up.
void K_ResetSpeedometer();

// ---------------------------------------------------------------- the item box (k_hud_item)

// How the centre of the item box blinks.
enum itemblink_t : int32_t
{
	ITEMBLINK_NONE,
	ITEMBLINK_SLOW,
	ITEMBLINK_FAST,
};
// The centre of a stopped item box: its picture (null: no box at all), the
// dark background, the blink class and the timer bar (value of maximum).
struct itemboxcentre_t
{
	patch_t *patch;
	bool dark;
	itemblink_t blink;
	int32_t timer, timermax;
};
itemboxcentre_t K_ItemBoxCentre(const player_t &player, bool small);
// Whether a centre of this blink class is hidden this tic (without "reducevfx").
bool K_ItemBlinkHidden(itemblink_t blink, uint32_t tic);
void K_drawZudaItem();
void K_drawZudaSlotMachine();

// ---------------------------------------------------------------- signs (k_hud_signs)

// The frame of a start bulb sincestart tics after the intro (the lighting-up
// run, then the glow and the settled pair; still with "reducevfx").
int32_t K_StartBulbFrame(int64_t sincestart, int32_t bulb);
// The translucency level (0 opaque to 10 unseen) of letter 0-9 of POSITION!! at tic.
int32_t K_StartLetterTranslucency(uint32_t tic, int32_t letter);
// The index into the countdown signs at level tic of a start at start.
int32_t K_StartCountdownSign(int64_t level, int64_t start);
// The start bulbs, the countdown signs or the race countdown, by the tic.
void K_drawZudaStartCountdown();
// The finish sign (true) or the fault sign (false) of the view's player.
void K_drawZudaFinish(bool finish);
// "FREE PLAY", blinking each second once the title card has gone, in a round without rivals.
void K_drawZudaFreePlay();
// The new lap's emblem, words and number sliding in and out at the top of one view.
void K_drawLapStartAnim();
// The trick sign: it pops in stretched, then blinks as it rises.
void K_drawTrickCool();
// The "you got 'em" sign of a karma hit, centred near the top.
void K_drawYouGotEm();

// ---------------------------------------------------------------- the minimap (k_hud_minimap)

// A map point's offset from the minimap's origin (16.16), mirrored in Encore;
// false when it lies outside the picture's frame by more than a screen.
bool K_MinimapOffset(fixed16_t x, fixed16_t y, fixed16_t *mx, fixed16_t *my);
void K_drawZudaMinimapIcon(fixed16_t x, fixed16_t y, int32_t hudx, int32_t hudy, uint32_t flags, patch_t *patch,
	const uint8_t *colormap);
// Units from the special-stage bar's left end, 0-120, of a distance to the
// finish; -1 for an unknown distance.
int32_t K_ProgressionBarPosition(uint32_t distance, uint32_t total);
void K_drawZudaProgressionMinimapIcon(uint32_t distance, int32_t hudx, int32_t hudy, uint32_t flags, patch_t *patch,
	const uint8_t *colormap);
void K_drawZudaMinimap();

// ---------------------------------------------------------------- widgets (k_hud_widgets)

// The battle power-ups the view's player holds, each icon with its seconds left, soonest ending first.
void K_drawZudaPowerUps();
// The control hints of a spectating view: those of the director (true) or of plain spectating and the free camera.
void K_drawSpectatorHUD(bool director);
// The seven emeralds falling into place after an emerald win, flickering; with overlay, their fade-out.
void K_drawEmeraldWin(bool overlay);
// The on-screen controller mirroring local view `view`'s input at (x, y): style '2' large, '3' small, '4' and '5'
// the same with a stick, '_' the profile menu's. With use_device it reads the device, else the view's player's tic
// command; half_fade halves the controller body's fade.
void K_DrawInputDisplay(float x, float y, uint32_t flags, char style, uint8_t view, bool use_device, bool half_fade);
// The race HUD's input display, where the layout puts it.
void K_drawInput();

// ---------------------------------------------------------------- first person and the challenger (k_hud_view)

// The lean step (-2 to 2) and the eased steering and drift offsets of one view's cut-out, kept between frames.
struct firstpersonstate_t
{
	int32_t pnum, turn, drift;
};
const firstpersonstate_t &K_FirstPersonState(int32_t view);
// The kart's cut-out at the bottom of a first-person view, leaning with the steering.
void K_drawZudaFirstPerson();
// The challenger screen over a dimmed view while a new challenger resets the map.
void K_drawChallengerScreen();
// Every view's cut-out at rest, as at start-up.
void K_ResetFirstPerson();
