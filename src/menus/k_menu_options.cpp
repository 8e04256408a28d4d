// The options hub, the video screens with the screen-mode list and its
// preview, and the sound screen with its volume bars and mutes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/m_cond.h"
#include "info/info_followers.h"
#include "info/info_maincfg.h"
#include "kart/k_follower.h"
#include "menus/k_menu.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "net/d_netxcmd.h"
#include "race/k_grandprix.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "state/g_state.h"

namespace
{
constexpr int32_t kBeep = 413;
// A row status packs several masked fields into one number: MIK bits say how the row behaves, MID
// bits how it is drawn, and MCV bits how a variable's value is shown. These names fix the
// combinations the tables use, so a row can be switched at run time by assigning one constant.
constexpr uint16_t kText = MID_TEXT, kSubmenu = MIK_SUBMENU | MID_TEXT, kSetting = MIK_CVAR | MID_TEXT;
constexpr uint16_t kSpacer = MIK_SPACER, kHeader = MIK_SPACER | MID_HEADER, kNotice = MIK_SPACER | MID_TEXT;
constexpr uint16_t kLockedRow = MID_HEADER, kHiddenSetting = MIK_CVAR | MID_LOCKED | MIK_SPACER;
constexpr uint16_t kBar = MIK_ARROWS | MID_TEXT | MCV_SLIDER;
// Zero-based positions in OPTIONS_Main, used to lock the two rows and to name the title button.
// Inserting a row above them in the table means raising these numbers too.
constexpr int32_t kHubGameplayRow = 4, kHubServerRow = 5;
// Positions in OPTIONS_Sound of the two rows that SoundOpen hides or reveals; counting from zero,
// Follower Horns is 7 and Continuous Attack Music is 8.
constexpr int32_t kSoundHornsRow = 7, kSoundAttackMusicRow = 8;
// The advanced table is cut by length: the first 15 entries, 0 to 14, end with the Renderer
// setting, and entries 15 to 23 are the Legacy GL section.
constexpr int32_t kAdvancedRowsSoftware = 15, kAdvancedRowsLegacy = 24;

// Rows of display type text with the bit 0x80 or 0x10 refuse confirm on the options screens.
bool RowRefused(const menuitem_t &row)
{
	// M_DrawOptions tests the same two bits to fade a label, so what looks refused is refused.
	// Change both together.
	return (row.status & (0x80 | 0x10)) != 0;
}

uint32_t Now()
{
	// Unsigned, so that the difference between two readings stays right even when the count wraps
	// round.
	return static_cast<uint32_t>(I_GetTime());
}

// Declared ahead because OPTIONS_Sound stores its address, while the body needs the finished table
// and OPTIONS_SoundDef.
void SlideBar(int32_t choice);
// The hub's profile setup: the profile list, remembered as entered from the options.
void OpenProfileSetup(int32_t)
{
	optionsmenu.profile_from_options = true;
	optionsmenu.profile_applied = false;
	// Taken while currentMenu is still the screen being left, so backing out returns there.
	OPTIONS_ProfilesDef.previous = currentMenu;
	M_SetupNextMenu(&OPTIONS_ProfilesDef, false);
}

void RestartAudio(int32_t)
{
	COM_ImmedExecute("restartaudio");
}
} // namespace

// Not const, because M_InitOptions rewrites the status of the gameplay and server rows. Submenu
// rows point straight at a screen, while text rows call a function that can prepare the screen
// first, as M_VideoOptions does through OpenOptionsScreen.
menuitem_t OPTIONS_Main[] = {
	{kText, "Profile Setup", "Remap keys & buttons.", nullptr, OpenProfileSetup, 0, 0},
	{kText, "Video Options", "Change the resolution.", nullptr, M_VideoOptions, 0, 0},
	{kText, "Sound Options", "Adjust the volume.", nullptr, M_SoundOptions, 0, 0},
	{kSubmenu, "HUD Options", "Tweak the Heads-Up Display.", nullptr, &OPTIONS_HUDDef, 0, 0},
	{kText, "Gameplay Options", "Modify game mechanics.", nullptr, M_GameplayOptions, 0, 0},
	{kText, "Server Options", "Update server settings.", nullptr, M_ServerOptions, 0, 0},
	{kSubmenu, "Data Options", "Video recording, file saving, Discord status.", nullptr, &OPTIONS_DataDef, 0, 0},
};

namespace
{
const menuitem_t videoRows[] = {
	{kSubmenu, "Resolution...", "Change the aspect ratio and image quality.", nullptr, &OPTIONS_VideoModesDef, 0, 0},
	{kSpacer, nullptr, nullptr, nullptr, menuaction_t{}, 0, 0},
	{kSetting, "Fullscreen", "Play on the big screen or in a small window.", nullptr, &cv_fullscreen, 0, 0},
	{kSetting, "V-Sync", "Reduce image tearing and judder.", nullptr, &cv_vidwait, 0, 0},
	{kSetting, "FPS Cap", "Limit the frame rate. Higher values may consume more CPU usage.", nullptr, &cv_fpscap, 0, 0},
	{kSetting, "Screen Effect", "Uses a special effect when displaying the game.", nullptr, &cv_scr_effect, 0, 0},
	{kSpacer, nullptr, nullptr, nullptr, menuaction_t{}, 0, 0},
	{kSpacer, nullptr, nullptr, nullptr, menuaction_t{}, 0, 0},
	{kSubmenu, "Advanced...", "Advanced performance options and experimental rendering features.", nullptr,
		&OPTIONS_VideoAdvancedDef, 0, 0},
};

constexpr const char *kConfused = "Watch people get confused anyway!!";
// The order matters here. Everything from the Legacy GL header on is cut off by a shorter
// itemcount when the renderer is not OpenGL, so rows meant for both renderers belong before that
// header.
const menuitem_t advancedRows[] = {
	{kHeader, "Performance...", nullptr, nullptr, menuaction_t{}, 0, 0},
	{kSetting, "Draw Distance", "How far objects can be drawn. A tradeoff between performance & visibility.", nullptr,
		&cv_drawdist, 0, 0},
	{kSetting, "Weather Draw Distance",
		"Affects how far weather visuals can be drawn. Lower values improve performance.", nullptr, &cv_drawdist_precip,
		0, 0},
	{kSetting, "Enable Skyboxes", "Turning this off may improve performance, but reduces courses' background details.",
		nullptr, &cv_skybox, 0, 0},
	{kSetting, "Parallel Software", "Uses multiple CPU cores for the software renderer if available, for a FPS boost.",
		nullptr, &cv_parallelsoftware, 0, 0},
	{kSetting, "Extra Frame Skipping", "Skip 3D rendering frames while the menu is open.", nullptr, &cv_menuframeskip,
		0, 0},
	{kHeader, "Rendering Backend...", kConfused, nullptr, menuaction_t{}, 0, 0},
	{kNotice, "Legacy GL supports 3D models and true", "?", nullptr, menuaction_t{}, 0, 0},
	{kNotice, "perspective, but many visual features", "?", nullptr, menuaction_t{}, 0, 0},
	{kNotice, "are missing/broken.", "?", nullptr, menuaction_t{}, 0, 0},
	{kSpacer, nullptr, "?", nullptr, menuaction_t{}, 0, 0},
	{kNotice, "\x85Legacy GL will eventually be replaced.", "?", nullptr, menuaction_t{}, 0, 0},
	{kNotice, "\x85Please don't report visual bugs!", "?", nullptr, menuaction_t{}, 0, 0},
	{kSpacer, nullptr, nullptr, nullptr, menuaction_t{}, 0, 0},
	{kSetting, "Renderer", "If you don't know why you're changing this, leave it on Software!", nullptr, &cv_renderer,
		0, 0},
	{kHeader, "Legacy GL Options...", kConfused, nullptr, menuaction_t{}, 0, 0},
	{kSpacer, "3D Models", "Use 3D models instead of sprites when applicable.", nullptr, menuaction_t{}, 0, 0},
	{kSpacer, "Shaders", "Use GLSL Shaders. Turning them off increases performance at the expanse of visual quality.",
		nullptr, menuaction_t{}, 0, 0},
	{kSpacer, nullptr, nullptr, nullptr, menuaction_t{}, 0, 0},
	{kSetting, "Texture Quality", "Texture depth. Higher values are recommended.", nullptr, &cv_scr_depth, 0, 0},
	{kSpacer, "Anisotropic", "Lower values will improve performance at a minor quality loss.", nullptr, menuaction_t{},
		0, 0},
	{kSpacer, nullptr, nullptr, nullptr, menuaction_t{}, 0, 0},
	{kSpacer, "Sprite Billboarding", "Adjusts sprites when viewed from above or below to not make them appear flat.",
		nullptr, menuaction_t{}, 0, 0},
	{kSpacer, "Software Perspective", "Emulates Software shearing when looking up or down. Not recommended.", nullptr,
		menuaction_t{}, 0, 0},
};
// This checks the full length but not the place of the cut: a row added above the Legacy GL header
// also needs kAdvancedRowsSoftware raised by one.
static_assert(std::size(advancedRows) == kAdvancedRowsLegacy);

// The modes are not menu rows. This single handler row receives the input, and the chosen mode
// lives in optionsmenu.vidm_selected, which M_HandleVideoModes moves and M_DrawVideoModes reads.
const menuitem_t modeRows[] = {
	{MIK_HANDLER, nullptr, "Select a resolution. Higher = sharper game, lower = higher FPS.", nullptr,
		M_HandleVideoModes, 0, 0},
};

// The sound bars, by the second argument of their rows.
struct volumebar_t
{
	// With false it is a plain query; with true it also flips the channel. After a flip AllAudio
	// answers with the old state, but Music and Effects with the new one, so callers should ask
	// again with false rather than use the answer of a flip.
	bool (*channel)(bool toggle); // answers whether the channel is on
	consvar_t *volume;
};

bool AllAudio(bool toggle)
{
	// Either channel being on counts as on. It is read once before the writes, since the first
	// write would otherwise change the answer for the second. With music on and effects off, a
	// toggle silences both, and the next toggle turns both on, so the earlier mix is not restored.
	const bool on = cv_gamedigimusic.value || cv_gamesounds.value;
	if (toggle)
	{
		CV_SetValue(&cv_gamedigimusic, !on);
		CV_SetValue(&cv_gamesounds, !on);
	}
	return on;
}

bool Music(bool toggle)
{
	if (toggle)
		CV_AddValue(&cv_gamedigimusic, 1);
	// Read after the step, so a toggle answers with the new state, unlike AllAudio.
	return cv_gamedigimusic.value != 0;
}

bool Effects(bool toggle)
{
	if (toggle)
		CV_AddValue(&cv_gamesounds, 1);
	return cv_gamesounds.value != 0;
}

// The order is a contract: 0 is everything, 1 music, 2 effects. The rows' second argument, the
// slider_flip array and the kVolumes table in M_DrawSoundOptions all use these indexes.
const volumebar_t kBars[] = {{AllAudio, &cv_mastervolume}, {Music, &cv_digmusicvolume}, {Effects, &cv_soundvolume}};
} // namespace

// The three bars must stay the first three rows, because M_DrawSoundOptions draws them by row
// number. Their second argument picks the bar and differs from the row order: row 1 is effects,
// bar 2, and row 2 is music, bar 1.
menuitem_t OPTIONS_Sound[] = {
	{kBar, "Volume", "Loudness of all game audio.", nullptr, SlideBar, 0, 0},
	{kBar, "SFX Volume", "Loudness of sound effects.", nullptr, SlideBar, 0, 2},
	{kBar, "Music Volume", "Loudness of music.", nullptr, SlideBar, 0, 1},
	{kSpacer, nullptr, nullptr, nullptr, menuaction_t{}, 0, 0},
	{kHeader, "Preferences...", nullptr, nullptr, menuaction_t{}, 0, 0},
	{kSetting, "Chat Notifications", "Play a sound effect when chat messages appear.", nullptr, &cv_chatnotifications,
		0, 0},
	{kSetting, "Character Voices", "Characters speak when interacting on the course.", nullptr, &cv_kartvoices, 0, 0},
	{kHiddenSetting, "Follower Horns", nullptr, nullptr, &cv_karthorns, 0, 0},
	{kHiddenSetting, "Continuous Attack Music", "Keep music playing seamlessly when retrying in Attack modes.", nullptr,
		&cv_continuousmusic, 0, 0},
	{kSetting, "Streamer-Safe Music", "Only play music safe for video platforms.", nullptr, &cv_streamersafemusic, 0,
		0},
	{MIK_SPACER | MID_JUMP, nullptr, nullptr, nullptr, menuaction_t{}, 0, 0},
	{kHeader, "Advanced...", nullptr, nullptr, menuaction_t{}, 0, 0},
	{kSetting, "Hear Tabbed-out", "Keep playing game audio when the window is out of focus (FOCUS LOST).", nullptr,
		&cv_bgaudio, 0, 0},
	{kSetting, "Mixing Buffer Size", "Audio buffer size. Higher is faster but more delay.", nullptr,
		&cv_soundmixingbuffersize, 0, 0},
	{kSpacer, nullptr, nullptr, nullptr, menuaction_t{}, 0, 0},
	{kText, "\x85Restart Audio", "Reboot the game's audio system.", nullptr, RestartAudio, 0, 0},
};

namespace
{
// The screen definitions below store the addresses of these functions, whose bodies come later.
void SoundTick();
void SoundOpen();
bool SoundInput(int32_t key);
void ModesTick();

// Builds the plain kind of screen, with no opening or input function of its own. The previous
// screen starts as null; for the video screen OpenOptionsScreen fills it in on entry.
constexpr menudef_t OptionsScreen(const menuitem_t *rows, int16_t count, int16_t x, int16_t y, int16_t colour,
	void (*draw)(), void (*tick)() = M_OptionsTick)
{
	return menudef_t{count, nullptr, 0, rows, x, y, colour, 0, 0, nullptr, 2, 5, draw, M_DrawOptionsCogs, tick, nullptr,
		nullptr, nullptr};
}
} // namespace

// The hub has its own input function because a cursor move must also start the slide of the button
// column, and a confirm must launch the title button.
menudef_t OPTIONS_MainDef = {static_cast<int16_t>(std::size(OPTIONS_Main)), nullptr, 0, OPTIONS_Main, 0, 0, 72, 0,
	MENUF_BGINGAME, nullptr, 2, 5, M_DrawOptions, M_DrawOptionsCogs, M_OptionsTick, nullptr, nullptr, M_OptionsInputs};
menudef_t OPTIONS_VideoDef = OptionsScreen(videoRows, static_cast<int16_t>(std::size(videoRows)), 48, 72, 60,
	M_DrawGenericOptions);
// Starts at the software length; M_RefreshAdvancedVideoOptions sets the count that fits the
// renderer in use.
menudef_t OPTIONS_VideoAdvancedDef = OptionsScreen(advancedRows, kAdvancedRowsSoftware, 48, 80, 60,
	M_DrawGenericOptions);
// M_VideoModeMenu rebuilds the mode list when the screen opens, and ModesTick runs the preview
// countdown while it is shown.
menudef_t OPTIONS_VideoModesDef = {1, &OPTIONS_VideoDef, 0, modeRows, 48, 80, 60, 0, 0, nullptr, 2, 5, M_DrawVideoModes,
	M_DrawOptionsCogs, ModesTick, M_VideoModeMenu, nullptr, nullptr};
menudef_t OPTIONS_SoundDef = {static_cast<int16_t>(std::size(OPTIONS_Sound)), nullptr, 0, OPTIONS_Sound, 48, 80, 74, 0,
	0, nullptr, 2, 5, M_DrawSoundOptions, M_DrawOptionsCogs, SoundTick, SoundOpen, nullptr, SoundInput};

// Rows beyond itemcount are not walked when the page is drawn, so shortening the count hides the
// Legacy GL section without touching any row's status. OpenGL gets 24 rows, any other mode 15. It
// has to run again after the renderer changes.
void M_RefreshAdvancedVideoOptions()
{
	OPTIONS_VideoAdvancedDef.itemcount = static_cast<int16_t>(
		rendermode == render_opengl ? kAdvancedRowsLegacy : kAdvancedRowsSoftware);
}

void M_ResetOptions()
{
	// Wipes the whole shared state at once: timers, the mode list, any preview and the profile
	// pointer. The ticker returns to 0, so the next M_OptionsTick counts as the first one.
	optionsmenu = {};
	// Without this the zeroed colour would differ from the hub's, and the first ticks would fade
	// in from colour 0.
	optionsmenu.bg_colour = OPTIONS_MainDef.param1;
}

// Puts back what opening the screens changes in the static tables: row statuses, the links to
// previous screens and the length of the advanced page. The two unlockable sound rows go back to
// hidden until SoundOpen has checked them again.
void M_ResetOptionScreens()
{
	OPTIONS_Main[kHubGameplayRow].status = kText;
	OPTIONS_Main[kHubServerRow].status = kText;
	OPTIONS_Sound[kSoundHornsRow].status = kHiddenSetting;
	OPTIONS_Sound[kSoundAttackMusicRow].status = kHiddenSetting;
	OPTIONS_VideoModesDef.previous = &OPTIONS_VideoDef;
	M_ResetScreen(OPTIONS_MainDef, nullptr);
	M_ResetScreen(OPTIONS_VideoDef, nullptr);
	M_ResetScreen(OPTIONS_SoundDef, nullptr);
	M_ResetDataScreens();
	M_ResetRulePages();
	M_ResetItemToggles();
	M_RefreshAdvancedVideoOptions();
}

void M_InitOptions(int32_t)
{
	// The rule pages are open from the main menus. During a game they also need the server or an
	// admin, and K_CanChangeRules must agree. Otherwise both hub rows get the locked status.
	const bool open = gamestate == GS_MENU || ((server || IsPlayerAdmin(consoleplayer)) && K_CanChangeRules(false));
	OPTIONS_Main[kHubGameplayRow].status = open ? kText : kLockedRow;
	OPTIONS_Main[kHubServerRow].status = open ? kText : kLockedRow;
	if (open)
		M_ShowEncoreRow(M_SecretUnlocked(SECRET_ENCORE, false));
	// Must come before the switch to the hub, so that its first tick finds a zero ticker and the
	// hub's own colour.
	M_ResetOptions();
	OPTIONS_MainDef.previous = currentMenu;
	M_SetupNextMenu(&OPTIONS_MainDef, false);
}

namespace
{
// Opens an options screen from the hub or another menu; a screen entered at once starts its tick.
void OpenOptionsScreen(menudef_t *screen)
{
	screen->previous = currentMenu;
	// The tune of the menu being left carries over, so it has to be read before the switch below
	// changes currentMenu.
	screen->music = currentMenu ? currentMenu->music : nullptr;
	M_SetupNextMenu(screen, false);
	// A transition whose tic already equals its target is not running, so the new screen is
	// current now. Its first tick is then run here with the ticker at 0; under a menu wipe that
	// sets the colour and the title button in place before the first drawing.
	if (menutransition.tic == menutransition.target && currentMenu != &OPTIONS_MainDef)
	{
		optionsmenu.ticker = 0;
		M_OptionsTick();
	}
}
} // namespace

void M_VideoOptions(int32_t)
{
	OpenOptionsScreen(&OPTIONS_VideoDef);
	M_GonerResetLooking(2);
}

void M_SoundOptions(int32_t)
{
	OpenOptionsScreen(&OPTIONS_SoundDef);
	M_GonerResetLooking(3);
}

// The rule pages also hand the tune on to the page reached from them.
void M_GameplayOptions(int32_t)
{
	// Must precede OpenOptionsScreen, after which currentMenu is no longer the menu whose tune is
	// wanted.
	OPTIONS_GameplayItemsDef.music = currentMenu ? currentMenu->music : nullptr;
	OpenOptionsScreen(&OPTIONS_GameplayDef);
	// The title button takes its label from the hub row in lastitem. Setting it here gives the
	// page the right title even when it was opened from a menu other than the hub.
	OPTIONS_MainDef.lastitem = kHubGameplayRow;
}

void M_ServerOptions(int32_t)
{
	OPTIONS_ServerAdvancedDef.music = currentMenu ? currentMenu->music : nullptr;
	OpenOptionsScreen(&OPTIONS_ServerDef);
	// As for the gameplay page, this picks the label of the title button.
	OPTIONS_MainDef.lastitem = kHubServerRow;
}

namespace
{
// M_OptionsTick aims the title button at its place only for screens listed here. A new options
// screen that is left out keeps the target set by the screen before it.
bool IsOptionsScreen(const menudef_t *menu)
{
	return menu == &OPTIONS_MainDef || menu == &OPTIONS_VideoDef || menu == &OPTIONS_VideoAdvancedDef ||
		menu == &OPTIONS_VideoModesDef || menu == &OPTIONS_SoundDef || menu == &OPTIONS_GameplayItemsDef ||
		menu == &OPTIONS_DataDef || menu == &OPTIONS_DataEraseDef || menu == &OPTIONS_DataProfileEraseDef ||
		menu == &OPTIONS_GameplayDef || menu == &OPTIONS_HUDDef || menu == &OPTIONS_HUDOnlineDef ||
		menu == &OPTIONS_ServerDef || menu == &OPTIONS_ServerAdvancedDef || menu == &OPTIONS_DataAdvancedDef ||
		menu == &OPTIONS_DataAdvancedAddonDef || menu == &OPTIONS_DataScreenshotDef;
}

// Sets only the destination. The drawing eases towards it, and M_OptionsTick moves the stored
// position once the flight is over.
void AimButton(int16_t x, int16_t y)
{
	optionsmenu.button_target_x = x;
	optionsmenu.button_target_y = y;
}
} // namespace

void M_OptionsTick()
{
	// Taken before the count goes up, so it is true on one tick after each reset of the ticker.
	const bool first = optionsmenu.ticker == 0;
	optionsmenu.ticker++;
	if (!currentMenu)
		return;
	// The profile screens fly their own cards: only the options screens aim the title button.
	if (currentMenu == &OPTIONS_MainDef)
	{
		// The spot where M_DrawOptions puts the selected button, so a title button flying back to
		// the hub lands exactly on it.
		AimButton(140, 70);
		if (optionsmenu.resetprofilemenu)
		{
			// The profile is let go here, on the hub. As long as one is set, the branch below
			// leaves the button's target alone.
			optionsmenu.resetprofilemenu = false;
			optionsmenu.profile = nullptr;
		}
	}
	else if (IsOptionsScreen(currentMenu) && !optionsmenu.profile)
		AimButton(currentMenu == &OPTIONS_GameplayItemsDef ? -160 : 160, 50);

	// The fade shrinks before the colour test further down, so a fade started in this tick keeps
	// its full 10 for the next drawing. It then runs 8, 6, 4, 2, 0.
	if (optionsmenu.bg_fade > 0)
		optionsmenu.bg_fade = std::max(0, optionsmenu.bg_fade - 2);
	// Behind a wipe there is nothing to animate from: the colour and the button jump straight to
	// their final values and the fade is cleared.
	if (first && menuwipe)
	{
		optionsmenu.bg_colour = currentMenu->param1;
		optionsmenu.bg_fade = 0;
		optionsmenu.move_tic = 0;
		optionsmenu.button_x = optionsmenu.button_target_x;
		optionsmenu.button_y = optionsmenu.button_target_y;
		return;
	}
	// A param1 of zero means the screen has no colour of its own, so the current background stays.
	if (currentMenu->param1 && currentMenu->param1 != optionsmenu.bg_colour)
	{
		optionsmenu.bg_fade = 10;
		optionsmenu.bg_prev_colour = optionsmenu.bg_colour;
		optionsmenu.bg_colour = currentMenu->param1;
	}
	if (optionsmenu.button_x != optionsmenu.button_target_x || optionsmenu.button_y != optionsmenu.button_target_y)
	{
		// A flight lasts 5 tics, the same length M_DrawOptionsMovingButton uses. At exactly 5 the
		// button settles on its target. A larger gap means button_tic is left from an earlier
		// flight, so a new one starts now: with a new target at tic 100 and a stamp of 40, the
		// stamp becomes 100 and the button settles at 105.
		const uint32_t since = Now() - optionsmenu.button_tic;
		if (since == 5)
		{
			optionsmenu.button_x = optionsmenu.button_target_x;
			optionsmenu.button_y = optionsmenu.button_target_y;
		}
		else if (since > 5)
			optionsmenu.button_tic = Now();
	}
	M_GonerCheckLooking();
	if (optionsmenu.shitsfree > 0)
		optionsmenu.shitsfree--;
}

// Answers true when the key has been dealt with here, and false to leave it to the caller.
bool M_OptionsInputs(int32_t)
{
	const menuplayercmd_t &cmd = menucmd[0];
	const int32_t rows = currentMenu->itemcount;
	if (cmd.vertical)
	{
		M_SetMenuDelay(0);
		const bool down = cmd.vertical > 0;
		// Buttons are 48 pixels apart. The column is first drawn this far off and then eases to
		// zero, so the old selection appears to start from the centre.
		optionsmenu.move_offset = down ? 48 : -48;
		const int16_t before = itemOn;
		if (down)
			M_NextOpt();
		else
			M_PrevOpt();
		S_StartSound(nullptr, kBeep);
		// Coming round the end is a jump across the whole list. With 7 rows, moving down from 6 to
		// 0 gives 48 - 336 = -288, which puts row 6 at the centre when the slide begins, just as
		// for a single step.
		if (down && itemOn < before)
			optionsmenu.move_offset -= rows * 48;
		else if (!down && itemOn > before)
			optionsmenu.move_offset += rows * 48;
		optionsmenu.move_tic = Now();
		return true;
	}
	if (M_MenuConfirmPressed(0) && itemOn >= 0 && itemOn < rows)
	{
		// A refused row swallows the confirm: the key counts as handled and nothing opens.
		if (RowRefused(currentMenu->items[itemOn]))
		{
			M_SetMenuDelay(0);
			return true;
		}
		// The selected button takes off from its place in the column. The function then returns
		// false, so the confirm itself is still left to the caller, and the button flies while the
		// next screen comes in.
		optionsmenu.button_x = 140;
		optionsmenu.button_y = 70;
		optionsmenu.button_tic = Now();
	}
	return false;
}

// ---------------------------------------------------------------- screen modes

void M_BuildVideoModeList(int32_t count, const char *(*modename)(int32_t), int32_t current)
{
	// Folds the driver's modes into one entry per name, since several modes may share a size. The
	// entries keep the name pointers themselves, so what modename returns must stay valid, and
	// separate for each mode, as long as the list is in use.
	for (optionsmenu_t::modedesc_t &desc : optionsmenu.modedescs)
		desc = {};
	optionsmenu.vidm_selected = optionsmenu.vidm_nummodes = 0;
	for (int32_t i = 0; i < count && optionsmenu.vidm_nummodes < MAXMODEDESCS; i++)
	{
		const char *name = modename(i);
		// A mode without a name takes no place in the list, so list positions and mode numbers can
		// drift apart.
		if (!name)
			continue;
		// The end of the filled part is also the next free slot. When the search finds no match,
		// its result is already the place to write to, and the loop's limit ensures that the slot
		// exists.
		optionsmenu_t::modedesc_t *const begin = optionsmenu.modedescs, *const end = begin + optionsmenu.vidm_nummodes;
		optionsmenu_t::modedesc_t *same = std::find_if(begin, end,
			[name](const optionsmenu_t::modedesc_t &d) { return !std::strcmp(d.desc, name); });
		if (same == end)
		{
			unsigned width = 0, height = 0;
			// "640x480" gives 640 and 480; the skipped character between them does not count
			// towards the 2. A name that does not fit this form is listed but not marked as a good
			// ratio.
			const bool parsed = std::sscanf(name, "%u%*c%u", &width, &height) == 2;
			*same = {i, name, parsed && SCR_IsAspectCorrect(static_cast<int32_t>(width), static_cast<int32_t>(height))};
			optionsmenu.vidm_nummodes++;
		}
		else if (same->modenum != 0)
			same->modenum = i;
		// The selection is a list position, not a mode number. If modes 1 and 2 share a name at
		// position 1 and mode 2 is current, position 1 is selected.
		if (i == current)
			optionsmenu.vidm_selected = static_cast<int32_t>(same - begin);
	}
	// Rounds up, so three columns hold the whole list: 7 modes give columns of 3, 10 give 4, and
	// none give 0.
	optionsmenu.vidm_column_size = (optionsmenu.vidm_nummodes + 2) / 3;
}

void M_VideoModeMenu()
{
	// The list must be prepared before it is counted and named on the next line.
	VID_PrepareModeList();
	M_BuildVideoModeList(VID_NumModes(), VID_GetModeName, vid.mode);
}

namespace
{
// setmodeneeded holds a mode number plus one, because 0 there means that no change is waiting;
// going back to mode 0 therefore stores 1. Keeping the mode needs no request, as it is already in
// use.
void EndPreview(bool keep)
{
	if (!keep)
		setmodeneeded = optionsmenu.vidm_previousmode + 1;
	optionsmenu.vidm_testingmode = 0;
}

// Right and left move a whole column; past the third they come round to the same row.
int32_t StepColumn(int32_t selected, int32_t direction)
{
	const int32_t size = optionsmenu.vidm_column_size, count = optionsmenu.vidm_nummodes;
	// An empty list has a column size of 0, which the remainder below must not divide by.
	if (size <= 0 || count <= 0)
		return 0;
	selected += direction * size;
	if (selected >= size * 3)
		selected %= size;
	else if (selected < 0)
		selected += size * 3;
	// The last column may be short. With 7 modes in columns of 3, right from 4 gives 7, which is
	// held to 6; right again gives 9, which comes round to 0. Left from 1 gives -2, then 7, then
	// 6.
	return std::min(selected, count - 1);
}

void ModesTick()
{
	M_OptionsTick();
	// A preview nobody confirms falls back, so a mode the display cannot show does not stay.
	if (optionsmenu.vidm_testingmode > 0 && --optionsmenu.vidm_testingmode == 0)
		EndPreview(false);
}
} // namespace

void M_HandleVideoModes(int32_t)
{
	const menuplayercmd_t &cmd = menucmd[0];
	// During a preview the list is frozen and only back and confirm are answered, so
	// vidm_previousmode still names the mode to return to.
	if (optionsmenu.vidm_testingmode > 0)
	{
		if (M_MenuBackPressed(0))
		{
			EndPreview(false);
			M_SetMenuDelay(0);
		}
		else if (M_MenuConfirmPressed(0))
		{
			S_StartSound(nullptr, kBeep);
			EndPreview(true);
			M_SetMenuDelay(0);
		}
		return;
	}
	const int32_t count = optionsmenu.vidm_nummodes;
	int32_t &selected = optionsmenu.vidm_selected;
	if (cmd.vertical && count > 0)
	{
		S_StartSound(nullptr, kBeep);
		// Going up adds count - 1 instead of subtracting 1, which keeps the remainder from turning
		// negative: with 7 modes, up from 0 gives 6.
		selected = (selected + (cmd.vertical > 0 ? 1 : count - 1)) % count;
		M_SetMenuDelay(0);
	}
	else if (cmd.horizontal && count > 0)
	{
		S_StartSound(nullptr, kBeep);
		selected = StepColumn(selected, cmd.horizontal > 0 ? 1 : -1);
		M_SetMenuDelay(0);
	}
	else if (M_MenuConfirmPressed(0) && count > 0)
	{
		M_SetMenuDelay(0);
		S_StartSound(nullptr, kBeep);
		const int32_t modenum = optionsmenu.modedescs[std::clamp(selected, 0, count - 1)].modenum;
		// Choosing the mode already in use stores it as the default instead of starting a preview.
		if (modenum == vid.mode)
			SCR_SetDefaultMode();
		else
		{
			// The countdown and the way back are recorded before the change is requested. A change
			// that is already waiting is not overwritten.
			optionsmenu.vidm_testingmode = VIDM_PREVIEWTICS;
			optionsmenu.vidm_previousmode = vid.mode;
			if (!setmodeneeded)
				setmodeneeded = modenum + 1;
		}
	}
	else if (M_MenuBackPressed(0))
	{
		M_SetMenuDelay(0);
		if (currentMenu->previous)
			M_SetupNextMenu(currentMenu->previous, false);
		else
			M_ClearMenus(true);
	}
}

// ---------------------------------------------------------------- sound

bool M_SoundMuteAllowed()
{
	// Muting is barred when all four conditions hold: game data exists, the start challenge is in
	// range, this is no net game, and gonerlevel is below 5. With no game data, muting is allowed.
	// The button hint in M_DrawSoundOptions asks here too, so it appears only where the button
	// works.
	const bool firstrun = gamedata && gamestartchallenge < MAXUNLOCKABLES && !netgame && gamedata->gonerlevel < 5;
	return !firstrun;
}

namespace
{
// Gives null for a row outside the screen, a row that is not of the arrows kind, or a bar number
// outside kBars, so callers need a single check. Row 1 carries argument 2 and yields the effects
// bar.
const volumebar_t *RowBar(int32_t row)
{
	if (row < 0 || row >= OPTIONS_SoundDef.itemcount || (OPTIONS_Sound[row].status & MIK_MASK) != MIK_ARROWS)
		return nullptr;
	const int32_t bar = OPTIONS_Sound[row].argument2;
	return bar >= 0 && bar < static_cast<int32_t>(std::size(kBars)) ? &kBars[bar] : nullptr;
}

void SlideBar(int32_t choice)
{
	const volumebar_t *bar = RowBar(itemOn);
	if (!bar)
		return;
	M_ChangeCvarDirect(choice, bar->volume);
	// Moving a silenced bar turns its sound back on, so the new level can be heard. For the main
	// bar this happens only when both channels are off.
	if (!bar->channel(false))
		bar->channel(true);
	int32_t &flip = optionsmenu.slider_flip[bar - kBars];
	// Switches between 0 and 1, which shifts the bar's default mark by one pixel as a small kick.
	// SoundTick puts it back 2 ticks after the last move.
	flip = !flip;
	optionsmenu.slider_flip_delay = 2;
}

void SoundOpen()
{
	// Both rows start hidden at every opening and are revealed again below, so a lost unlock is
	// noticed as well as a new one.
	OPTIONS_Sound[kSoundHornsRow].status = kHiddenSetting;
	OPTIONS_Sound[kSoundAttackMusicRow].status = kHiddenSetting;
	bool follower = M_SecretUnlocked(SECRET_ONLINE, true);
	// One usable follower is enough. The loop stops at the first, and does not run at all when the
	// online secret is already unlocked.
	for (int32_t i = 0; i < numfollowers && !follower; i++)
		follower = K_FollowerUsable(i);
	if (follower)
		OPTIONS_Sound[kSoundHornsRow].status = kSetting;
	OPTIONS_Sound[kSoundHornsRow].tooltip = cv_tastelesstaunts.value
		? "Press B to announce that you are pressing B."
		: "Followers taunt your opponents when looking back at them.";
	if (M_SecretUnlocked(SECRET_TIMEATTACK, true) || M_SecretUnlocked(SECRET_PRISONBREAK, true) ||
		M_SecretUnlocked(SECRET_SPECIALATTACK, true))
		OPTIONS_Sound[kSoundAttackMusicRow].status = kSetting;
}

void SoundTick()
{
	M_OptionsTick();
	if (optionsmenu.slider_flip_delay > 0 && --optionsmenu.slider_flip_delay == 0)
		optionsmenu.slider_flip[0] = optionsmenu.slider_flip[1] = optionsmenu.slider_flip[2] = 0;
}

bool SoundInput(int32_t)
{
	const volumebar_t *bar = RowBar(itemOn);
	// The button works only on a bar row and only while muting is allowed; otherwise the key is
	// left to the caller. Muting flips the channel and leaves the volume number alone.
	if (!bar || !M_MenuButtonPressed(0, MENUBTN_Z) || !M_SoundMuteAllowed())
		return false;
	bar->channel(true);
	M_SetMenuDelay(0);
	return true;
}
} // namespace
