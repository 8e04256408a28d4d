// The replay playback bar the menu key opens while a replay plays, and the end
// of a replay or a time-attack run with the way back to the menus.
#include <array>
#include <cstddef>
#include <cstdio>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_party.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "kart/k_color.h"
#include "menus/k_menu.h"
#include "menus/k_menu_drawtools.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "render/r_draw.h"
#include "render/r_main.h"
#include "audio/i_sound.h"
#include "state/g_state.h"

namespace
{
using menudraw::CentredText;
using menudraw::Patch;
using menudraw::Text;

constexpr int32_t kFontMenu = 1;
// M_PlaybackTick writes these three values into the rows' status, and M_DrawPlaybackMenu leaves
// out a row whose whole status equals kHidden, so a hidden row has to carry exactly that value.
constexpr uint16_t kShown = MIK_CALL | MID_TEXT;
constexpr uint16_t kArrows = MIK_ARROWS | MID_TEXT;
constexpr uint16_t kHidden = MIK_SPACER | MID_GRAYPATCH;

// The values index PAUSE_PlaybackMenu, so their order must match the table below. Two spacings
// matter as well: each paused row sits 3 after its playing twin (kPause 2, kResume 5), and the
// four viewpoint rows are adjacent, so row - kViewpoint gives the view index.
enum PlaybackRow : int16_t
{
	kHide,
	kRestart,
	kPause,
	kFastForward,
	kRestartPaused,
	kResume,
	kAdvance,
	kViewCount,
	kViewpoint,
	kViewpoint4 = kViewpoint + 3,
	kDirector,
	kFreecam,
	kStop,
	kPlaybackRows,
};

// The director of each view as this bar last switched it.
bool directoron[MAXSPLITSCREENPLAYERS];

// Serves both Restart rows, the one shown during play and its paused twin.
void M_PlaybackRewind(int32_t)
{
	G_DoPlayDemoEx(nullptr, LUMPERROR);
	M_ClearMenus(true);
}

// Serves both Pause and Resume by flipping the flag. The music follows the flag, and the speed
// goes back to 1 either way, so a fast-forward does not outlast a pause.
void M_PlaybackPause(int32_t)
{
	paused = !paused;
	// During a rewind the flip above does not count: the rewind is confirmed at the current
	// leveltime and the replay ends up paused, whatever the flag held before.
	if (demo.rewinding)
	{
		G_ConfirmRewind(leveltime);
		paused = true;
		I_PauseSong();
	}
	else if (paused)
		I_PauseSong();
	else
		I_ResumeSong();
	CV_SetValue(&cv_playbackspeed, 1);
}

// A rewind is first confirmed and set playing, since the speed alone would not end it. The speed
// then toggles: 1 becomes 4, and any other value becomes 1.
void M_PlaybackFastForward(int32_t)
{
	if (demo.rewinding)
	{
		G_ConfirmRewind(leveltime);
		paused = false;
		I_ResumeSong();
	}
	CV_SetValue(&cv_playbackspeed, cv_playbackspeed.value == 1 ? 4 : 1);
}

// The pause is lifted only around the single TryRunTics(1) call, so the replay is paused again
// after the step.
void M_PlaybackAdvance(int32_t)
{
	paused = false;
	TryRunTics(1);
	paused = true;
}

// r_splitscreen is the number of views less one, so it is kept within 0 to 3 here. With two views
// (r_splitscreen 1), choice 1 asks G_AdjustView for view number 3, choice 0 drops the last view,
// and choice -1 returns to consoleplayer alone.
void M_PlaybackSetViews(int32_t choice)
{
	if (choice == 1 && r_splitscreen < 3)
		G_AdjustView(static_cast<uint8_t>(r_splitscreen + 2), 0, true);
	else if (choice == 0 && r_splitscreen > 0)
		G_SyncDemoParty(displayplayers[r_splitscreen], r_splitscreen - 1);
	else if (choice == -1 && r_splitscreen > 0)
		G_SyncDemoParty(consoleplayer, 0);
}

// G_AdjustView gets a view number counted from 1: kViewpoint less kViewCount is 1, and kViewpoint4
// gives 4.
void M_PlaybackAdjustView(int32_t choice)
{
	G_AdjustView(static_cast<uint8_t>(itemOn - kViewCount), choice == 1 ? 1 : -1, true);
}

// Flips each shown view's own flag, so views that differ before the call still differ after it.
// Views not on screen keep their flag.
void M_PlaybackToggleDirector(int32_t)
{
	for (uint8_t view = 0; view <= r_splitscreen; view++)
	{
		directoron[view] = !directoron[view];
		K_ToggleDirector(view, directoron[view]);
	}
}

void M_PlaybackToggleFreecam(int32_t)
{
	M_ClearMenus(true);
	splitscreen = 0;
	R_ExecuteSetViewSize();
	for (uint8_t view = 0; view <= r_splitscreen; view++)
		P_ToggleDemoCamera(view);
}

// The last number is the icon's offset from the menu's x. The paused rows repeat offsets 20, 36
// and 52 of their playing twins, so the swap happens in place.
constexpr std::array<menuitem_t, kPlaybackRows> kPlaybackRowsAtStart = {{
	{kShown, "Hide Menu", nullptr, "M_PHIDE", M_SelectableClearMenus, 0},
	{kShown, "Restart", nullptr, "M_PRSTRT", M_PlaybackRewind, 20},
	{kShown, "Pause", nullptr, "M_PPAUSE", M_PlaybackPause, 36},
	{kShown, "Fast-Forward", nullptr, "M_PFFWD", M_PlaybackFastForward, 52},
	{kHidden, "Restart", nullptr, "M_PRSTRT", M_PlaybackRewind, 20},
	{kHidden, "Resume", nullptr, "M_PRESUM", M_PlaybackPause, 36},
	{kHidden, "Advance Frame", nullptr, "M_PFADV", M_PlaybackAdvance, 52},
	{kArrows, "View Count", nullptr, "M_PVIEWS", M_PlaybackSetViews, 72},
	{kArrows, "Viewpoint", nullptr, "M_PNVIEW", M_PlaybackAdjustView, 88},
	{kHidden, "Viewpoint 2", nullptr, "M_PNVIEW", M_PlaybackAdjustView, 104},
	{kHidden, "Viewpoint 3", nullptr, "M_PNVIEW", M_PlaybackAdjustView, 120},
	{kHidden, "Viewpoint 4", nullptr, "M_PNVIEW", M_PlaybackAdjustView, 136},
	{kArrows, "Toggle Director", nullptr, "UN_IC11A", M_PlaybackToggleDirector, 156},
	{kShown, "Toggle Free Camera", nullptr, "M_PVIEWS", M_PlaybackToggleFreecam, 172},
	{kShown, "Stop Playback", nullptr, "M_PEXIT", M_PlaybackQuit, 188},
}};
// The live copy, whose status and offsets the tick rewrites. The menu definition holds a pointer
// to its data, so a reset assigns into this array rather than replacing it.
std::array<menuitem_t, kPlaybackRows> PAUSE_PlaybackMenu = kPlaybackRowsAtStart;

// The player a view follows.
const player_t *Viewed(int32_t view)
{
	// The range test must come before the two lookups by player number. A null result makes the
	// caller draw the row's plain icon.
	const int32_t player = displayplayers[view];
	return player >= 0 && player < MAXPLAYERS && playeringame[player] ? &players[player] : nullptr;
}

void DrawViewpointIcon(const menuitem_t &row, int32_t view, int32_t x, int32_t y, bool on)
{
	const player_t *player = view <= r_splitscreen ? Viewed(view) : nullptr;
	// Each test guards the one after it; faceprefix is indexed only once the skin number is known
	// to be in range.
	if (!player || !player->mo || player->skin < 0 || player->skin >= 255 || !faceprefix[player->skin][0])
	{
		Patch(x, y, V_SNAPTOTOP, row.patchname, on ? R_GetTranslationColormap(TC_RAINBOW, 36, GTC_CACHE) : nullptr);
		return;
	}
	const int32_t skin = on ? TC_RAINBOW : static_cast<int32_t>(player->skin);
	Patch(x, y, V_SNAPTOTOP, faceprefix[player->skin][0], R_GetTranslationColormap(skin, player->mo->color, GTC_CACHE));
}

// The value between the arrows of a View Count or Viewpoint row.
void DrawArrowsValue(int16_t row, int32_t y)
{
	const int32_t wobble = skullAnimCounter / 5;
	char text[32];
	bool up = true, down = true;
	// Toggle Director also has the arrows status, but it has no value to show and leaves through
	// the last branch.
	if (row == kViewCount)
	{
		std::snprintf(text, sizeof text, "%d", r_splitscreen + 1);
		up = r_splitscreen < 3;
		down = r_splitscreen > 0;
	}
	else if (row >= kViewpoint && row <= kViewpoint4)
	{
		const int32_t player = displayplayers[row - kViewpoint];
		std::snprintf(text, sizeof text, "%s", player >= 0 && player < MAXPLAYERS ? player_names[player] : "");
	}
	else
		return;
	if (up)
		Text(156, y + 28 - wobble, V_SNAPTOTOP | V_AQUAMAP, kFontMenu, "\x1A");
	if (down)
		Text(156, y + 48 + wobble, V_SNAPTOTOP | V_AQUAMAP, kFontMenu, "\x1B");
	CentredText(160, y + 38, V_SNAPTOTOP | V_AQUAMAP, kFontMenu, text);
}
} // namespace

menudef_t PAUSE_PlaybackMenuDef = {kPlaybackRows, nullptr, 0, PAUSE_PlaybackMenu.data(), 64, 2, 0, 0, MENUF_SWAPAXES,
	nullptr, 0, 0, M_DrawPlaybackMenu, nullptr, M_PlaybackTick, nullptr, nullptr, nullptr};

// Undoes what the tick and the director toggle change, so a new replay does not start with the
// layout of the one before.
void M_ResetPlaybackMenu()
{
	PAUSE_PlaybackMenu = kPlaybackRowsAtStart;
	PAUSE_PlaybackMenuDef.x = 64;
	for (bool &on : directoron)
		on = false;
}

// lastitem sets where the cursor rests in this menu. itemOn belongs to whichever menu is open, so
// it is touched only when that is this bar.
void M_SetPlaybackMenuPointer()
{
	PAUSE_PlaybackMenuDef.lastitem = kPause;
	if (currentMenu == &PAUSE_PlaybackMenuDef)
		itemOn = kPause;
}

void M_PlaybackTick()
{
	// A rewind counts as playing here, so the bar shows Pause and not Resume while one is under
	// way.
	const bool pausedset = paused && !demo.rewinding;
	for (int16_t row = kRestart; row <= kFastForward; row++)
	{
		PAUSE_PlaybackMenu[row].status = pausedset ? kHidden : kShown;
		PAUSE_PlaybackMenu[row + 3].status = pausedset ? kShown : kHidden;
	}
	// The cursor moves along with the swap, from Pause (2) to Resume (5) or back; otherwise it
	// would rest on a row that has just been hidden.
	if (pausedset && itemOn >= kRestart && itemOn <= kFastForward)
		itemOn += 3;
	else if (!pausedset && itemOn >= kRestartPaused && itemOn <= kAdvance)
		itemOn -= 3;

	// An attack replay has no view controls. Free Camera and Stop close the gap at offsets 72 and
	// 88, and the shorter bar starts further right.
	if (modeattacking)
	{
		for (int16_t row = kViewCount; row <= kDirector; row++)
			PAUSE_PlaybackMenu[row].status = kHidden;
		PAUSE_PlaybackMenuDef.x = 108;
		PAUSE_PlaybackMenu[kFreecam].argument1 = 72;
		PAUSE_PlaybackMenu[kStop].argument1 = 88;
		return;
	}
	// These are set again on each tick because an earlier attack replay may have hidden them. With
	// r_splitscreen at 1, Viewpoint and Viewpoint 2 show while 3 and 4 stay hidden.
	PAUSE_PlaybackMenu[kViewCount].status = kArrows;
	PAUSE_PlaybackMenu[kDirector].status = kArrows;
	PAUSE_PlaybackMenu[kFreecam].status = kShown;
	for (int16_t row = kViewpoint; row <= kViewpoint4; row++)
		PAUSE_PlaybackMenu[row].status = row <= kViewpoint + r_splitscreen ? kArrows : kHidden;
	PAUSE_PlaybackMenuDef.x = 64;
	PAUSE_PlaybackMenu[kFreecam].argument1 = 172;
	PAUSE_PlaybackMenu[kStop].argument1 = 188;
}

void M_PlaybackQuit(int32_t)
{
	G_StopDemo();
	if (modeattacking)
		M_EndModeAttackRun();
	else if (restoreMenu)
		M_StartControlPanel();
	else
		D_StartTitle();
}

// modeattacking is read again after each call that may have cleared it, and only a run still
// marked goes on to the message and the menu. Called outside an attack run, this just exits the
// game.
void M_EndModeAttackRun()
{
	if (modeattacking)
	{
		G_CheckDemoStatus();
		if (!modeattacking)
			return;
	}
	Command_ExitGame_f();
	if (!modeattacking)
		return;
	if (nextmapoverride != 0)
	{
		// Static, so the text outlives this function while the message is on screen.
		static char text[160];
		std::snprintf(text, sizeof text,
			"No finish time was recorded.\nSecrets don't work in Attack modes!\nTry again in %s.\n",
			gametype == 0 ? "Grand Prix or Match Race" : "Grand Prix");
		M_StartMessage("Secret Exit", text);
	}
	modeattacking = 0;
	D_ClearState();
	M_StartControlPanel();
}

void M_DrawPlaybackMenu()
{
	const int32_t mx = PAUSE_PlaybackMenuDef.x, my = PAUSE_PlaybackMenuDef.y;
	for (int16_t row = 0; row < kPlaybackRows; row++)
	{
		const menuitem_t &item = PAUSE_PlaybackMenu[row];
		if (item.status == kHidden)
			continue;
		const bool on = row == itemOn;
		const int32_t x = mx + item.argument1;
		if (row >= kViewpoint && row <= kViewpoint4)
		{
			if (modeattacking)
				continue;
			DrawViewpointIcon(item, row - kViewpoint, x, my, on);
		}
		else
		{
			// 0 stands for no colormap. The active state overrides the cursor's colour, so a
			// selected Pause row still shows that the replay is paused.
			uint16_t colour = on ? 36 : 0;
			if ((row == kFastForward && cv_playbackspeed.value > 1) || (row == kPause && paused))
				colour = 68;
			Patch(x, my, V_SNAPTOTOP, item.patchname,
				colour ? R_GetTranslationColormap(TC_RAINBOW, colour, GTC_CACHE) : nullptr);
		}
		if (!on)
			continue;
		Text(x + 4, my + 14, V_SNAPTOTOP | V_AQUAMAP, kFontMenu, "\x1A");
		CentredText(160, my + 19, V_SNAPTOTOP, kFontMenu, item.text);
		if ((item.status & MIK_MASK) == MIK_ARROWS)
			DrawArrowsValue(row, my);
	}
}
