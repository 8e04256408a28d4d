// The race HUD of one view: the anchors for the number of views, which
// elements the view shows, and the order they are drawn in.
#include "hud/k_hud.h"

#include "console/cvar_table.h"
#include "core/z_zone.h"

#include <cstring>
#include <string>

#include <fmt/format.h>
#include <iterator>
#include "game/f_finale.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_records.h"
#include "game/m_cond.h"
#include "hud/hu_stuff.h"
#include "hud/k_director.h"
#include "hud/k_hud_debug.h"
#include "hud/k_hud_elements.h"
#include "hud/k_hud_track.h"
#include "hud/st_stuff.h"
#include "kart/k_color.h"
#include "kart/k_zuda_position.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_user.h"
#include "race/k_battle.h"
#include "race/k_boss.h"
#include "render/r_draw.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/v_draw.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "world/p_specials.h"

// Draws one player's view per call of K_drawZudaHUD, working on the global view state: stplyr is
// the player shown, viewcontext the view's number and r_splitscreen the number of views minus one.
// Each call first refills the shared coordinates below, which element drawers elsewhere read, then
// runs the upper, racer and lower layers in that order, so later elements land over earlier ones.
// The upper layer's answer tells the racer layer whether to leave out the position number.
// Switches from hud_hooks can turn elements off, and K_HudElementHook hears a drawer's name just
// before its call.
int32_t ITEM_X, ITEM_Y, ITEM2_X, ITEM2_Y, TIME_X, TIME_Y, LAPS_X, LAPS_Y, LAPS2_X, LAPS2_Y, POSI_X, POSI_Y, POSI2_X,
	POSI2_Y, FACE_X, FACE_Y, STCD_X, STCD_Y, CHEK_Y, MINI_X, MINI_Y, WANT_X, WANT_Y, TCOOL_X, TCOOL_Y;

// Optional callbacks: K_HudSwitchOn and K_HudSwitchName test each one for null before use, so an
// empty structure leaves every element on and every switch unnamed.
hud_hooks_t hud_hooks;

void (*K_HudElementHook)(const char *name) = nullptr;

// Clears the coordinates and the state of the HUD's other modules. The main coordinates return
// with the next K_drawZudaHUD, but the right-hand column stays at zero until three or four views
// are drawn.
void K_ResetHUD()
{
	ITEM_X = ITEM_Y = ITEM2_X = ITEM2_Y = TIME_X = TIME_Y = LAPS_X = LAPS_Y = LAPS2_X = LAPS2_Y = 0;
	POSI_X = POSI_Y = POSI2_X = POSI2_Y = FACE_X = FACE_Y = STCD_X = STCD_Y = CHEK_Y = 0;
	MINI_X = MINI_Y = WANT_X = WANT_Y = TCOOL_X = TCOOL_Y = 0;
	K_HudElementHook = nullptr;
	K_ResetMessages();
	K_ResetDirector();
	K_ResetFirstPerson();
	K_ResetSpeedometer();
	K_ResetTracking();
}

void K_HudPatch(int32_t x, int32_t y, uint32_t flags, patch_t *patch, const uint8_t *colormap)
{
	if (patch)
		V_DrawStretchyFixedPatch(x * FRACUNIT, y * FRACUNIT, FRACUNIT, FRACUNIT, flags, patch, colormap);
}

const uint8_t *K_HudColormap(int32_t skin, int32_t colour)
{
	// The range is tested on the full int32_t before the cast below: cut to 16 bits first, 65537
	// would turn into colour 1 and pass.
	if (colour <= 0 || colour >= numskincolors)
		return nullptr;
	return R_GetTranslationColormap(skin, static_cast<uint16_t>(colour), GTC_CACHE);
}

void K_HudPatchCentred(fixed16_t x, fixed16_t y, uint32_t flags, patch_t *patch, const uint8_t *colormap)
{
	if (!patch)
		return;
	// The integer division comes before the scaling, so the corner moves by whole units: a picture
	// 25 wide centred on 100 starts at 100 - 12 = 88.
	V_DrawStretchyFixedPatch(x - (patch->width / 2) * FRACUNIT, y - (patch->height / 2) * FRACUNIT, FRACUNIT, FRACUNIT,
		flags, patch, colormap);
}

void K_HudText(int32_t x, int32_t y, uint32_t flags, int32_t font, const char *text, const uint8_t *colormap)
{
	V_DrawStringScaled(x * FRACUNIT, y * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, flags, colormap, font, text);
}

bool K_HudViewOnRight()
{
	// Views 1 and 3 form the right column. Two views lie one above the other, so neither counts as
	// right, although view 1 has the low bit set.
	return r_splitscreen >= 2 && (viewcontext & 1);
}

bool K_HudSwitchOn(hudswitch_t which)
{
	return !hud_hooks.hud_enabled || hud_hooks.hud_enabled(static_cast<int32_t>(which));
}

namespace
{
// Which element of the race HUD each switch turns off.
constexpr struct
{
	// K_HudSwitchGates indexes this table by the switch's value, so the rows must stay in the
	// order of hudswitch_t. A row names a single element even where the frame lets the switch gate
	// more: HUD_POSITION also covers the emeralds and the boss bar, HUD_GAMETYPEINFO also the
	// bumpers.
	hudswitch_t which;
	const char *element;
} kSwitchGates[] = {{HUD_STAGETITLE, nullptr}, {HUD_TEXTSPECTATOR, "K_drawSpectatorHUD"}, {HUD_CROSSHAIR, nullptr},
	{HUD_SCORE, nullptr}, {HUD_TIME, "K_drawZudaTimestamp"}, {HUD_GAMETYPEINFO, "K_drawZudaLaps"},
	{HUD_MINIMAP, "K_drawZudaMinimap"}, {HUD_ITEM, "K_drawZudaItem"}, {HUD_POSITION, "K_DrawZudaPositionNum"},
	{HUD_CHECK, "K_drawZudaWarnings"}, {HUD_MINIRANKINGS, "K_drawZudaPositionFaces"},
	{HUD_BATTLERANKINGSBUMPERS, nullptr}, {HUD_WANTED, nullptr}, {HUD_SPEEDOMETER, "K_drawZudaSpeedometer"},
	{HUD_FREEPLAY, "K_drawZudaFreePlay"}, {HUD_RANKINGS, nullptr}, {HUD_INTERMISSIONTALLY, nullptr},
	{HUD_INTERMISSIONMESSAGES, nullptr}};
// Catches a switch added without a row, but not two rows in the wrong order.
static_assert(std::size(kSwitchGates) == NUMHUDSWITCHES);
} // namespace

const char *K_HudSwitchName(hudswitch_t which)
{
	// A missing callback and a null name both end as an empty string, so callers never receive
	// null.
	const char *name = hud_hooks.switch_name ? hud_hooks.switch_name(which) : nullptr;
	return name ? name : "";
}

const char *K_HudSwitchGates(hudswitch_t which)
{
	// Null has two meanings here: a number outside the table, or a switch that has no element
	// listed.
	return which >= 0 && which < NUMHUDSWITCHES ? kSwitchGates[which].element : nullptr;
}

namespace
{
// Hands the name of an element drawer the frame calls to the element hook.
void Drawn(const char *name)
{
	// The hook learns that a drawer is about to be called, not that it painted something; the
	// drawer may still decide to show nothing.
	if (K_HudElementHook)
		K_HudElementHook(name);
}
struct Anchors
{
	// Pairs hold x, then y; chek is a y alone.
	int32_t item[2], time[2], laps[2], posi[2], face[2], stcd[2], chek, mini[2], want[2], tcool[2];
	bool right; // the right-hand column of the small layout
	// Filled only in rows where right is true; SetAnchors ignores them otherwise.
	int32_t item2[2], laps2[2], posi2[2];
};

// The anchors by number of views, 1 to 4.
constexpr Anchors kAnchors[4] = {
	{{5, 5}, {172, 9}, {9, 171}, {311, 191}, {9, 92}, {160, 100}, 200, {270, 84}, {265, 129}, {160, 90}, false, {}, {},
		{}},
	{{5, 3}, {172, 9}, {9, 76}, {311, 98}, {9, 92}, {160, 50}, 200, {254, 100}, {265, 129}, {160, 90}, false, {}, {},
		{}},
	{{-9, -8}, {172, 9}, {3, 88}, {24, 74}, {9, 92}, {80, 50}, 200, {240, 150}, {265, 129}, {80, 90}, true, {121, -8},
		{117, 88}, {156, 74}},
	{{-9, -8}, {172, 9}, {3, 88}, {24, 74}, {9, 92}, {80, 50}, 200, {160, 100}, {265, 129}, {80, 90}, true, {121, -8},
		{117, 88}, {156, 74}},
};

void SetAnchors()
{
	// The mask keeps the index within the four rows: 0 is one view, 3 is four views.
	const Anchors &a = kAnchors[r_splitscreen & 3];
	ITEM_X = a.item[0], ITEM_Y = a.item[1];
	TIME_X = a.time[0], TIME_Y = a.time[1];
	LAPS_X = a.laps[0], LAPS_Y = a.laps[1];
	POSI_X = a.posi[0], POSI_Y = a.posi[1];
	FACE_X = a.face[0], FACE_Y = a.face[1];
	STCD_X = a.stcd[0], STCD_Y = a.stcd[1];
	CHEK_Y = a.chek;
	// The one coordinate pair that differs between three and four views: (240, 150) is the middle
	// of the lower right quarter, which three views leave free, and (160, 100) the middle of the
	// screen.
	MINI_X = a.mini[0], MINI_Y = a.mini[1];
	WANT_X = a.want[0], WANT_Y = a.want[1];
	TCOOL_X = a.tcool[0], TCOOL_Y = a.tcool[1];
	// The right-hand column keeps its values while one or two views show.
	if (a.right)
	{
		ITEM2_X = a.item2[0], ITEM2_Y = a.item2[1];
		LAPS2_X = a.laps2[0], LAPS2_Y = a.laps2[1];
		POSI2_X = a.posi2[0], POSI2_Y = a.posi2[1];
	}
}

int32_t ViewIndex()
{
	return viewcontext & 3;
}

bool FreeCamera()
{
	return camera[ViewIndex()].freecam;
}

// The title screen's logo, darkened through the fade map while the replay fades out.
void DrawTitleLogo()
{
	patch_t *logo = W_CachePatchName(M_UseAlternateTitleScreen() ? "MTSJUMPR1" : "MTSBUMPR1", ZT_HUDGFX);
	if (!logo)
		return;
	const uint8_t *colormap = nullptr;
	uint8_t faded[256];
	// A fade of 0 skips the map, and a map that fails to load leaves colormap null, so the logo is
	// then drawn with no darkening.
	if (const int32_t fade = F_AttractDemoExitFade())
	{
		if (uint8_t *map = V_LoadCustomFadeMap("FADEMAP0"))
		{
			// The 256 bytes for this fade level are copied out because the map is freed on the
			// next line, while colormap is still needed by the draw at the end.
			std::memcpy(faded, V_OffsetIntoFadeMap(map, fade), sizeof faded);
			Z_Free(map);
			colormap = faded;
		}
	}
	// With four views the logo is placed at the middle of the screen; otherwise its size is taken
	// off 312 and 192, which leaves 8 units to the right and bottom edges of 320x200.
	if (r_splitscreen == 3)
		V_DrawStretchyFixedPatch(160 * FRACUNIT, 100 * FRACUNIT, FRACUNIT, FRACUNIT, 0, logo, colormap);
	else
		V_DrawStretchyFixedPatch((312 - logo->width) * FRACUNIT, (192 - logo->height) * FRACUNIT, FRACUNIT, FRACUNIT,
			V_SLIDEIN | V_SNAPTORIGHT | V_SNAPTOBOTTOM, logo, colormap);
}

// A replay's recorded time under the race time: the label in orange where the
// time (minutes, seconds, hundredths) begins, the time right-aligned at 300.
void DrawAttackRow(const char *label, uint32_t tics, int32_t y, uint32_t flags)
{
	// UINT32_MAX marks a time that was never set and keeps the dashes.
	std::string time = "--'--\"--";
	if (tics != UINT32_MAX)
		time = fmt::format("{:02}'{:02}\"{:02}", G_TicsToMinutes(tics, true), G_TicsToSeconds(tics),
			G_TicsToCentiseconds(tics));
	// The width is measured first because the label's right edge depends on it: a time 60 wide
	// starts at 240, and the label ends there.
	const int32_t width = yrvo::Draw::TextElement(time).font(static_cast<yrvo::Draw::Font>(4)).width();
	const auto right = yrvo::Draw::Align::kRight;
	yrvo::Draw::Chain(static_cast<float>(300 - width), static_cast<float>(y))
		.flags(flags | V_ORANGEMAP)
		.align(right)
		.text(label);
	yrvo::Draw::Chain(300, static_cast<float>(y + 1))
		.flags(flags)
		.font(static_cast<yrvo::Draw::Font>(4))
		.align(right)
		.text(time);
}

// The race time of one view; while the lap animation runs it blinks the last lap's time.
void DrawRaceTime()
{
	constexpr uint32_t flags = V_HUDTRANS | V_SLIDEIN | V_SNAPTOTOP | V_SNAPTORIGHT;
	Drawn("K_drawZudaTimestamp");
	// In a live time attack the clock sits at y 11 instead of 9, below the restart hint drawn at y
	// 2.
	K_drawZudaTimestamp(K_RaceTimeShown(*stplyr), TIME_X, TIME_Y + (modeattacking && !demo.playback ? 2 : 0), flags, 0);
	if (!modeattacking)
		return;
	if (!demo.playback)
	{
		yrvo::Draw::Chain(301, 2).flags(flags | V_YELLOWMAP).align(yrvo::Draw::Align::kRight).text("\xbe Restart");
		return;
	}
	// modeattacking is read as bits, 1 for the finish and 2 for the best lap. With both set the
	// rows lie at y 27 and 37; with only bit 2 the best lap moves up to 27.
	int32_t y = TIME_Y + 18;
	if (modeattacking & 1)
	{
		DrawAttackRow("Finish: ", hu_demotime, y, flags);
		y += 10;
	}
	if (modeattacking & 2)
		DrawAttackRow("Best Lap: ", hu_demolap, y, flags);
}

// Step 5: warnings, markers, minimap, times and the rankings column; whether
// the position number is hidden.
bool DrawUpperLayer()
{
	const int32_t view = ViewIndex();
	if (K_HudSwitchOn(HUD_CHECK) && !splitscreen && !players[displayplayers[0]].exiting && !FreeCamera())
	{
		Drawn("K_drawZudaWarnings");
		K_drawZudaWarnings();
	}
	// The markers need a player object that exists and has not been removed, and they pause while
	// awayviewtics runs.
	if (cv_drawpickups.value && stplyr->mo && !P_MobjWasRemoved(stplyr->mo) && !stplyr->awayviewtics)
	{
		// Confines the markers to this view's part of the screen, so they can't spill into a
		// neighbour. For view 3 of four, (3 & 1) * 160 and (3 & 2) * 50 give the corner (160,
		// 100).
		if (r_splitscreen >= 2)
			V_SetClipRect((view & 1) * 160 * FRACUNIT, (view & 2) * 50 * FRACUNIT, 160 * FRACUNIT, 100 * FRACUNIT, 0);
		else if (r_splitscreen == 1)
			V_SetClipRect(0, view * 100 * FRACUNIT, 320 * FRACUNIT, 100 * FRACUNIT, 0);
		if (K_BossActive())
		{
			Drawn("K_drawBossReticles");
			K_drawBossReticles();
		}
		Drawn("K_drawTargetHUD");
		// Measured from the rendering viewpoint, not from the player's object.
		const vector3_t origin{viewx, viewy, viewz};
		K_drawTargetHUD(&origin, stplyr);
		// Has to follow the markers before anything else is drawn, or the minimap and the clocks
		// would be cut to this view's rectangle.
		V_ClearClipRect();
	}
	// All views share one minimap, so only view 0 draws it.
	if (view == 0 && K_HudSwitchOn(HUD_MINIMAP) && gamestate == GS_LEVEL)
	{
		Drawn("K_drawZudaMinimap");
		K_drawZudaMinimap();
	}
	// A tutorial ends the layer here: no clock, no rankings, and the position number stays hidden.
	if (gametype == GT_TUTORIAL)
		return true;
	if (r_splitscreen == 0)
	{
		if (K_HudSwitchOn(HUD_TIME))
			DrawRaceTime();
		// The column's switch hides the column, not its answer.
		if (K_HudSwitchOn(HUD_MINIRANKINGS))
			Drawn("K_drawZudaPositionFaces");
		return K_drawZudaPositionFaces();
	}
	// With several views the answer comes from the free-play test, as the column's own result is
	// used only with one view.
	const bool hidden = !M_NotFreePlay();
	if (r_splitscreen == 1 && K_HudSwitchOn(HUD_TIME))
	{
		Drawn("K_drawZuda2PTimestamp");
		K_drawZuda2PTimestamp();
	}
	// True for the last view alone, which makes the shared clock and the column appear once per
	// frame; with three views that is view 2.
	if (view == r_splitscreen)
	{
		if (r_splitscreen >= 2 && K_HudSwitchOn(HUD_TIME))
		{
			Drawn("K_drawZuda4PTimestamp");
			K_drawZuda4PTimestamp();
		}
		if ((gametyperules & GTR_POINTLIMIT) && K_HudSwitchOn(HUD_MINIRANKINGS))
		{
			Drawn("K_drawZudaPositionFaces");
			K_drawZudaPositionFaces();
		}
	}
	return hidden;
}

// Steps 9 to 13: tally, position, laps, gauges, rings and the item box.
void DrawRacerLayer(bool positionhidden)
{
	const player_t &p = *stplyr;
	if (K_PlayerTallyActive(stplyr))
	{
		Drawn("K_DrawPlayerTally");
		K_DrawPlayerTally();
	}
	if (K_HudSwitchOn(HUD_POSITION))
	{
		if (!K_BossActive())
		{
			// The tally test belongs to this condition, so in a round with power stones an active
			// tally leads to the position number below instead of the emeralds. During
			// battleprisons without a tally neither is shown.
			if ((gametyperules & GTR_POWERSTONES) && !K_PlayerTallyActive(stplyr))
			{
				if (!battleprisons)
				{
					Drawn("K_drawZudaEmeralds");
					K_drawZudaEmeralds();
				}
			}
			else if (!positionhidden && !K_Cooperative())
			{
				Drawn("K_DrawZudaPositionNum");
				K_DrawZudaPositionNum(p.position);
			}
		}
		else
		{
			Drawn("K_drawBossHealthBar");
			K_drawBossHealthBar();
		}
	}
	// Records whether laps or bumpers were drawn. The gauges below take it as an argument, so this
	// block must run before them.
	bool gametypeinfo = false;
	if (K_HudSwitchOn(HUD_GAMETYPEINFO))
	{
		// A circuit of a single lap gets no lap counter and falls through to the bumpers test.
		if ((gametyperules & GTR_CIRCUIT) && numlaps != 1)
		{
			Drawn("K_drawZudaLaps");
			K_drawZudaLaps();
			gametypeinfo = true;
		}
		else if (gametyperules & GTR_BUMPERS)
		{
			Drawn("K_drawZudaBumpersOrKarma");
			K_drawZudaBumpersOrKarma();
			gametypeinfo = true;
		}
	}
	if (cv_kartspeedometer.value && r_splitscreen == 0 && K_HudSwitchOn(HUD_SPEEDOMETER))
	{
		Drawn("K_drawZudaSpeedometer");
		K_drawZudaSpeedometer(gametypeinfo);
	}
	else
	{
		Drawn("K_drawZudaAccessibilityIcons");
		K_drawZudaAccessibilityIcons(gametypeinfo, 0);
	}
	if (gametyperules & GTR_SPHERES)
	{
		Drawn("K_drawBlueSphereMeter");
		K_drawBlueSphereMeter(gametypeinfo);
	}
	else
	{
		Drawn("K_drawRingCounter");
		K_drawRingCounter(gametypeinfo);
	}
	if (K_HudSwitchOn(HUD_ITEM))
	{
		// A ring box paid out long ago no longer hides the item box's own states.
		const bool ringbox = p.roulette.ringbox && (p.roulette.active || p.ringboxdelay) && !p.itemtype &&
			!p.itemamount;
		// The slot machine also needs empty hands: as soon as itemtype or itemamount is set, the
		// normal item box returns, even with the reel still active.
		Drawn(ringbox ? "K_drawZudaSlotMachine" : "K_drawZudaItem");
		if (ringbox)
			K_drawZudaSlotMachine();
		else
			K_drawZudaItem();
	}
}

// Steps 14 to 19: signs, spectator controls, the emerald layer and the small widgets.
void DrawLowerLayer()
{
	const player_t &p = *stplyr;
	const int32_t view = ViewIndex();
	// Only a player who is both dead and out of lives loses the start and fault signs.
	if (p.lives > 0 || p.playerstate != PST_DEAD)
	{
		const bool fault = p.karthud[khud_fault] && !p.karthud[khud_finish];
		Drawn(fault ? "K_drawZudaFinish" : "K_drawZudaStartCountdown");
		if (fault)
			K_drawZudaFinish(false);
		else
			K_drawZudaStartCountdown();
	}
	if (!FreeCamera())
	{
		if (p.exiting)
		{
			Drawn("K_drawZudaFinish");
			K_drawZudaFinish(true);
		}
		else if (r_splitscreen == 0 && (gametyperules & GTR_CIRCUIT) && p.karthud[khud_lapanimation])
		{
			Drawn("K_drawLapStartAnim");
			K_drawLapStartAnim();
		}
	}
	if (p.karthud[khud_trickcool])
	{
		Drawn("K_drawTrickCool");
		K_drawTrickCool();
	}
	if ((FreeCamera() || p.spectator) && K_HudSwitchOn(HUD_TEXTSPECTATOR))
	{
		Drawn("K_drawSpectatorHUD");
		K_drawSpectatorHUD(false);
	}
	if (view == 0 && g_emeraldWin)
	{
		Drawn("K_drawEmeraldWin");
		K_drawEmeraldWin(true);
	}
	// Time attack and the free camera finish here with the input display: free play, ping,
	// power-ups, director hints and the frame's read-outs below are all skipped.
	if (modeattacking || FreeCamera())
	{
		Drawn("K_drawInput");
		K_drawInput();
		return;
	}
	// Shown on odd values only, so the sign flickers as the counter steps by one.
	if (r_splitscreen == 0 && (gametyperules & GTR_KARMA) && (p.karthud[khud_yougotem] & 1))
	{
		Drawn("K_drawYouGotEm");
		K_drawYouGotEm();
	}
	if (K_HudSwitchOn(HUD_FREEPLAY))
	{
		Drawn("K_drawZudaFreePlay");
		K_drawZudaFreePlay();
	}
	if (r_splitscreen >= 1 && (netgame || cv_mindelay.value) && Playing())
	{
		// The pointer difference gives the player's number, which requires stplyr to point into
		// players.
		const int32_t pnum = static_cast<int32_t>(stplyr - players);
		// Two stacked views both use the right edge; with three or four, views 0 and 2 go left, 1
		// and 3 right.
		const uint32_t side = (r_splitscreen == 1 || (view & 1)) ? V_SNAPTORIGHT : V_SNAPTOLEFT;
		HU_drawMiniPing(0, 0, playerpingtable[pnum], playerdelaytable[pnum], V_SPLITSCREEN | V_SNAPTOTOP | side);
	}
	Drawn("K_drawZudaPowerUps");
	K_drawZudaPowerUps();
	// The director's hints take the place of the input display. If their text switch is off, the
	// input display is drawn even while the director is available.
	if (K_DirectorIsAvailable(static_cast<uint8_t>(view)) && K_HudSwitchOn(HUD_TEXTSPECTATOR))
	{
		Drawn("K_drawSpectatorHUD");
		K_drawSpectatorHUD(true);
	}
	else
	{
		Drawn("K_drawInput");
		K_drawInput();
	}
	Drawn("K_drawFrameDebuggers");
	K_drawFrameDebuggers(view);
}
} // namespace

void K_drawZudaHUD()
{
	// Comes before every drawer because the number of views may have changed since the last call.
	SetAnchors();
	const player_t &p = *stplyr;
	const int32_t view = ViewIndex();
	const camera_t &cam = camera[view];

	// Drawn first so that the rest of the HUD lies over the cut-out; it is left out when the
	// player's object is itself marked as not drawn.
	if (!cam.chase && !cam.freecam && !p.spectator && p.mo && !P_MobjWasRemoved(p.mo) &&
		!(p.mo->renderflags & RF_DONTDRAW))
	{
		Drawn("K_drawZudaFirstPerson");
		K_drawZudaFirstPerson();
	}
	// A map reset ends the HUD of every view at this point, though only view 0 puts up the
	// challenger screen.
	if (mapreset)
	{
		if (view == 0)
		{
			Drawn("K_drawChallengerScreen");
			K_drawChallengerScreen();
		}
		return;
	}
	// First of two passes: this one lies beneath the layers, and DrawLowerLayer makes the second
	// with overlay set, above most of them.
	if (view == 0 && g_emeraldWin)
	{
		Drawn("K_drawEmeraldWin");
		K_drawEmeraldWin(false);
	}

	// In attract mode the upper layer doesn't run, and this value isn't read, since the racer
	// layer is left out too.
	bool positionhidden = true;
	if (!demo.attract)
		positionhidden = DrawUpperLayer();

	// Spectators and the free camera skip the racer's own gauges but still get the upper and lower
	// layers.
	if (!p.spectator && !FreeCamera())
	{
		if (demo.attract)
		{
			if (demo.attract == DEMO_ATTRACT_TITLE)
				DrawTitleLogo();
		}
		else
			DrawRacerLayer(positionhidden);
	}
	DrawLowerLayer();
	Drawn("K_drawDebuggers");
	K_drawDebuggers(view);
	// The message strips come last, on top of everything else, and stop once exitcountdown is
	// running.
	if (!exitcountdown)
		for (int32_t j = 0; j <= r_splitscreen; j++)
		{
			Drawn("K_drawMessageStrip");
			K_drawMessageStrip(j);
		}
}
