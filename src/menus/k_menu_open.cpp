// Opening, closing and restoring the menu, and the music of its screens.
#include <algorithm>
#include <cstring>

#include "audio/music.h"
#include "console/con_display.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/m_config.h"
#include "game/d_main.h"
#include "game/f_local.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "info/info_cups.h"
#include "info/info_maincfg.h"
#include "menus/k_menu.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "net/discord.h"
#include "state/g_state.h"

namespace
{
// The progress jingle may play once the challenges screen has revealed unlocks.
bool musicstatepermitted = false;

// Indexed by gamedata->menumusicstate; entry 0 is null because state 0 means no jingle is due.
constexpr const char *kJingles[] = {nullptr, "KEYGEN", "LOSERC", "TRACKA"};

bool TitleNotReady()
{
	// Presses are ignored until the title has run 105 counts, or a single one once the game has
	// truly started.
	return g_finale.finalecount < (M_GameTrulyStarted() ? 1 : 105);
}

// A box over the title takes the first press: it closes instead of the menu opening.
bool TitleBoxTakesPress()
{
	if (!menumessage.active)
		return false;
	// The box is closed only when it has faded in far enough and is not closing already, but the
	// press is used up in either case.
	if (menumessage.closing == 0 && menumessage.fade >= 9)
		M_StopMessage(0);
	return true;
}

void LeaveForMenuState()
{
	if (gamestate != GS_MENU)
	{
		// The level behind the title has its own server, which is shut down before the state
		// changes to GS_MENU.
		if (titlemapinaction)
		{
			SV_StopServer();
			SV_ResetServer();
		}
		G_SetGamestate(GS_MENU);
		gameaction = GA_NOTHING;
		paused = 0;
		CON_ToggleOff();
		modeattacking = 0;
	}
	Music_Stop("title");
	const uint16_t start = gamestartchallenge;
	// The bound on start comes first because it guards both array reads. Raising the level to 6
	// makes the test fail from then on, so this step happens once.
	if (gamedata && gamedata->gonerlevel <= 5 && start < MAXUNLOCKABLES &&
		(gamedata->unlocked[start] || gamedata->unlockpending[start]))
	{
		gamedata->gonerlevel = 6;
		M_GonerBGImplyPassageOfTime();
	}
}

// The screen the menu opens on outside a level.
menudef_t *OpeningScreen()
{
	if (!M_GameTrulyStarted())
	{
		M_ResetOptions();
		restoreMenu = nullptr;
		return &MAIN_GonerDef;
	}
	// A value of -1 means that no profile is chosen yet, so the profile screen comes before any
	// remembered one.
	if (cv_currprofile.value == -1)
	{
		M_ResetOptions();
		// Clamped because the remembered number may exceed the profiles that exist now: 5 with
		// three profiles puts the cursor on 3.
		optionsmenu.profile_cursor = static_cast<int16_t>(
			std::clamp<int32_t>(cv_ttlprofilen.value, 0, PR_GetNumProfiles()));
		MAIN_ProfilesDef.lastitem = 0;
		CV_StealthSetValue(&cv_currprofile, -1);
		return &MAIN_ProfilesDef;
	}
	// A null or opening-sequence target becomes the main menu before the calls below use it.
	// Clearing restoreMenu afterwards makes the restore a one-time matter.
	M_ValidateRestoreMenu();
	menudef_t *const screen = M_SpecificMenuRestore(M_InterruptMenuWithChallenges(restoreMenu));
	restoreMenu = nullptr;
	return screen;
}

// Straight to the file, without a console command: a home path holding a quote
// or a line break is never read back as commands.
void SaveConfiguration()
{
	M_SaveConfig(nullptr);
}

// Screen tunes go through the one name "menu", which lets the callers compare its current song and
// avoid restarting a tune that is already playing.
void PlayTune(const char *song)
{
	Music_Remap("menu", song);
	Music_Play("menu");
}

// True while a profile opened from the options is not yet applied. It keeps the default tune from
// starting and lets M_PlayMenuJam go on inside a level.
bool ProfileCase()
{
	return optionsmenu.profile_from_options && !optionsmenu.profile_applied;
}

void PlayJingle(uint32_t state)
{
	if (state >= std::size(kJingles) || !kJingles[state])
		return;
	if (std::strcmp(Music_Song("menu"), kJingles[state]) || !Music_Playing("menu"))
		PlayTune(kJingles[state]);
	// State 1 is used up by playing: "KEYGEN" starts and the state drops to 0. States 2 and 3 stay
	// set.
	if (state <= 1 && gamedata)
		gamedata->menumusicstate = 0;
}

void PlayDefault()
{
	if (ProfileCase())
		return;
	// The update flag works once: it moves the jam on by one and is cleared, so later calls keep
	// the same tune.
	if (cv_menujam_update.value)
	{
		CV_AddValue(&cv_menujam, 1);
		CV_SetValue(&cv_menujam_update, 0);
	}
	const char *song = cv_menujam.string ? cv_menujam.string : "";
	if (std::strcmp(Music_Song("menu"), song) || !Music_Playing("menu"))
		PlayTune(song);
}
} // namespace

void M_StartControlPanel()
{
	if (demo.playback && gamestate == GS_INTERMISSION)
		return;
	G_ResetAllDeviceGameKeyDown();
	// Replaces the held menu input as a whole and leaves a short delay, so the press that opens
	// the menu does not carry over into it.
	for (menuplayercmd_t &cmd : menucmd)
		cmd = menuplayercmd_t{.delay = 7};
	if (gameaction != GA_NOTHING || (menuactive && gamestate != GS_NULL))
	{
		CON_ToggleOff();
		return;
	}
	// The readiness test runs first, so a press that comes too early does not close a box either.
	// A pending restoreMenu skips both tests.
	if (gamestate == GS_TITLESCREEN && !restoreMenu && (TitleNotReady() || TitleBoxTakesPress()))
		return;
	// Set before the music is chosen: M_PlayMenuJam looks at currentMenu only when the menu is
	// active, and at restoreMenu otherwise.
	menuactive = true;
	if (demo.playback)
	{
		currentMenu = &PAUSE_PlaybackMenuDef;
		// The remembered row may lie past the end of a menu that has shrunk: 9 of 6 items becomes
		// 5. The outer limit turns the -1 of an empty menu into 0.
		itemOn = std::max<int16_t>(0,
			std::min<int16_t>(currentMenu->lastitem, static_cast<int16_t>(currentMenu->itemcount - 1)));
	}
	// A title map runs a level behind the title, but the title's menu key opens the menus there.
	else if (G_GamestateUsesLevel() && gamestate != GS_TITLESCREEN)
		M_OpenPauseMenu();
	else
	{
		LeaveForMenuState();
		menudef_t *const screen = OpeningScreen();
		currentMenu = screen;
		if (screen == &MAIN_ProfilesDef)
		{
			Music_Remap("menu_nocred", "_OCEAN");
			Music_Play("menu_nocred");
		}
		else
			M_PlayMenuJam();
		itemOn = std::max<int16_t>(0, std::min<int16_t>(screen->lastitem, static_cast<int16_t>(screen->itemcount - 1)));
		M_UpdateMenuBGImage(1);
		DRPC_UpdatePresence();
	}
	CON_ToggleOff();
}

void M_ClearMenus(bool callexitmenufunc)
{
	if (!menuactive)
		return;
	CON_ClearHUD();
	// A screen's close routine can refuse by returning false; the menu then stays open and nothing
	// is saved. Passing false skips the question and closes regardless.
	if (callexitmenufunc && currentMenu && currentMenu->closeroutine && !currentMenu->closeroutine())
		return;
	SaveConfiguration();
	if (currentMenu)
		currentMenu->lastitem = itemOn;
	M_AbortVirtualKeyboard();
	menumessage.active = false;
	menuactive = false;
	if (gamestate == GS_MENU)
	{
		// Going back to the title drops the device of each player slot.
		for (int32_t p = 0; p < MAXSPLITSCREENPLAYERS; p++)
			G_SetDeviceForPlayer(p, -1);
		// The title closes the menus itself; they are closed already.
		D_StartTitle();
	}
}

void M_SelectableClearMenus(int32_t)
{
	M_ClearMenus(true);
}

void M_ValidateRestoreMenu()
{
	if (!restoreMenu || restoreMenu == &MAIN_GonerDef)
		restoreMenu = &MainDef;
}

menudef_t *M_SpecificMenuRestore(menudef_t *torestore)
{
	menudef_t *screen = torestore;
	if (torestore == &PLAY_TimeAttackDef || torestore == &PLAY_TAReplayDef || torestore == &PLAY_CupSelectDef ||
		torestore == &PLAY_LevelSelectDef)
	{
		// Noted before the list is rebuilt, because the rebuild may lose the cup; if it does, the
		// cup selection opens instead of a level screen without one.
		const bool hadcup = (restorelevellist.levelsearch.cup != nullptr);
		levellist = restorelevellist;
		if (levellist.levelsearch.tutorial)
			M_InitExtras(-1);
		else
		{
			M_SetupGametypeMenu(-1);
			if (levellist.newgametype == 0)
			{
				M_SetupRaceMenu(-1);
				M_SetupDifficultyOptions(!levellist.levelsearch.grandprix);
			}
		}
		// With no level left to show, the player lands on the list's back menu, or on the main
		// menu if it has none.
		if (!M_LevelListFromGametype(-1))
			screen = levellist.backMenu ? levellist.backMenu : &MainDef;
		else if (hadcup && !levellist.levelsearch.cup)
			screen = &PLAY_CupSelectDef;
		else if (levellist.levelsearch.timeattack)
			M_PrepareTimeAttack(1);
	}
	else if (torestore == &PLAY_MP_OptSelectDef)
		M_MPOptSelectInit(-1);
	else if (torestore == &EXTRAS_MainDef)
		M_InitExtras(-1);
	M_SetupPlayMenu(-1);
	PLAY_CharSelectDef.previous = &MainDef;
	// The alert is held back on the challenges screen. Its flag stays unset, so a later restore
	// can still raise it.
	if (screen != &MISC_ChallengesDef)
		M_ConsiderSealedSwapAlert();
	return screen;
}

// Returns true only when the message was really started.
bool M_ConsiderSealedSwapAlert()
{
	if (!gamedata || gamedata->sealedswapalerted)
		return false;
	if (!gamedata->sealedswaps[GDMAX_SEALEDSWAPS - 1] && !M_SecretUnlocked(13, true))
		return false;
	// Marked before the next test, so a player who has never seen a special stage is passed over
	// for good, not asked about again at each restore.
	gamedata->sealedswapalerted = true;
	if (!gamedata->everseenspecial)
		return false;
	M_StartMessage("Message from the Stars",
		"As if called by fate, the Emeralds you've\ncollected return to their rightful places...\n\nThe Sealed "
		"Stars are now ordered via Cups!\n");
	// Raises the music state to 3 but never lowers a higher one.
	if (gamedata->menumusicstate <= 2)
		gamedata->menumusicstate = 3;
	return true;
}

// Picks the music by precedence, and the first case that applies ends the search: waiting
// challenges, the sound test, a running level, the opening sequence, then the screen's own tune or
// a due jingle.
void M_PlayMenuJam()
{
	const menudef_t *const reference = menuactive ? currentMenu : restoreMenu;
	if (challengesmenu.pending)
	{
		Music_StopAll();
		// Until this has been set, state below reads as 0, so a stored jingle waits for the
		// challenges screen.
		musicstatepermitted = true;
		return;
	}
	if (M_SoundTestPlaying())
		return;
	if (G_GamestateUsesLevel() && !ProfileCase())
	{
		if (optionsmenu.profile_applied)
			Music_Stop("menu");
		return;
	}
	if (!M_GameTrulyStarted() && !G_GamestateUsesLevel())
	{
		if (M_GonerMusicPlayable() && std::strcmp(Music_Song("menu"), "_GONER"))
			PlayTune("_GONER");
		return;
	}
	const uint32_t state = musicstatepermitted && gamedata ? gamedata->menumusicstate : 0;
	if (!reference || !reference->music)
	{
		if (state == 0)
			PlayDefault();
		else if (reference)
			PlayJingle(state);
		return;
	}
	// A lone dot asks for silence and outranks a due jingle; a named tune gives way to it.
	if (!std::strcmp(reference->music, "."))
		Music_StopAll();
	else if (state)
		PlayJingle(state);
	else if (std::strcmp(Music_Song("menu"), reference->music) || !Music_Playing("menu"))
		PlayTune(reference->music);
}

void M_Init()
{
	// A dedicated server skips the background picture.
	if (!dedicated)
		M_UpdateMenuBGImage(1);
}

void M_ResetMenus()
{
	M_ResetMenuState();
	// Cleared by hand because the flag is private to this file and the other resets cannot reach
	// it.
	musicstatepermitted = false;
	M_ResetMenuNavigation();
	M_ResetMenuCommands();
	M_ResetTyping();
	M_ResetMessage();
	M_ResetMenuBackground();
	M_ResetMenuEngine();
	M_ResetMenuScreens();
}
