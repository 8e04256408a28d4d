// The pause menu: the wheel the menu key opens during a level, with only the
// entries that make sense for the game in progress.
#include <algorithm>
#include <iterator>
#include <string>

#include <fmt/format.h>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/g_input.h"
#include "game/m_cond.h"
#include "menus/k_menu.h"
#include "menus/k_menu_addons.h"
#include "menus/k_menu_addons_options.h"
#include "menus/k_menu_charsel.h"
#include "menus/k_menu_online_requests.h"
#include "menus/k_menu_extras.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"
#include "net/k_zvote.h"
#include "playsim/d_player.h"
#include "race/k_grandprix.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

namespace
{
// A status joins what a press does, the MIK_ part, with how the row looks, the MID_ part.
constexpr uint16_t kCall = MIK_CALL | MID_TEXT;
constexpr uint16_t kArrows = MIK_ARROWS | MID_TEXT;
// Shown() in the drawing code compares a row's whole status with this same pair, so a change here
// must be made there too, or hidden rows would be drawn.
constexpr uint16_t kHidden = MIK_SPACER | MID_GRAYPATCH;
constexpr int32_t kSoundBeep = 413, kSoundBounce = 445;
// SlideEase() finishes the slide out 6 tics after close_time, so at 7 the menu is cleared only
// when nothing of it is left to move.
constexpr uint32_t kCloseTics = 7;
constexpr int32_t kAdvanceMapVote = 3;
constexpr uint8_t kTutorialInProgress = 2;
constexpr int32_t kAnswerYes = 1;

// Left and right choose between the add-ons browser and the add-on options; confirm opens the choice.
void M_HandlePauseMenuAddons(int32_t choice)
{
	if (choice == 0 || choice == 1)
	{
		// With two choices left and right do the same: the xor swaps 0 and 1. On confirm 1 opens
		// the browser and 0 the options, which SelectedLabel() shows as LOAD... and SETTINGS.
		menuaddonoptions ^= 1;
		S_StartSound(nullptr, kSoundBeep);
		return;
	}
	if (choice != 2)
		return;
	if (menuaddonoptions == 1)
		M_Addons(0);
	else
	{
		PAUSE_AddonOptionsDef.previous = currentMenu;
		M_SetupNextMenu(&PAUSE_AddonOptionsDef, true);
	}
}

// Left and right step over the allowed votes; confirm calls the chosen one, a kick vote through the player list.
void M_HandlePauseMenuCallVote(int32_t choice)
{
	if (choice == 0 || choice == 1)
	{
		// The second argument asks for a step backwards, so left (0) goes back and right (1)
		// forwards.
		menucallvote = K_GetNextAllowedMidVote(menucallvote, choice == 0);
		S_StartSound(nullptr, kSoundBeep);
		return;
	}
	if (choice != 2)
		return;
	// A vote on the list may still be refused at this moment, for instance while another one runs
	// or the delay lasts. The menu then stays open, and VoteStatus() shows the reason under the
	// label.
	if (!K_MinimalCheckNewMidVote(menucallvote))
	{
		S_StartSound(nullptr, kSoundBounce);
		return;
	}
	if (K_MidVoteTypeUsesVictim(menucallvote))
	{
		// No victim is known yet, so nothing is sent from here; the player list takes over. The
		// ADMIN TOOLS row uses the same handler.
		S_StartSound(nullptr, kSoundBeep);
		M_KickHandler(-1);
		return;
	}
	M_ClearMenus(true);
	K_SendCallMidVote(menucallvote, 0);
}

void M_PauseCheats(int32_t)
{
	PAUSE_CheatsDef.previous = currentMenu;
	M_SetupNextMenu(&PAUSE_CheatsDef, true);
}

void M_HandlePauseMenuGametype(int32_t choice);
void M_GiveUp(int32_t choice);
void M_RestartMap(int32_t choice);
void M_HandleSpectateToggle(int32_t choice);
void M_EndGame(int32_t choice);

void M_PauseTick();
bool M_PauseInputs(int32_t key);

bool HostOrAdmin()
{
	return server || IsPlayerAdmin(consoleplayer);
}

void Show(int32_t row, uint16_t status)
{
	PAUSE_Main[row].status = status;
}

// Watching a demo counts as having no game, so GIVE UP and EXIT GAME do nothing during playback.
bool NoGameToLeave()
{
	return demo.playback || !Playing();
}

// Some local player has two or more lives left.
bool LocalPlayerHasSpareLife()
{
	// splitscreen counts the local players beyond the first, hence the <=: a value of 1 visits
	// indices 0 and 1.
	for (int32_t i = 0; i <= splitscreen; i++)
	{
		const int32_t p = g_localplayers[i];
		// The range test has to come first, as it stops p from indexing playeringame and players
		// when the slot holds no valid player number.
		if (p >= 0 && p < MAXPLAYERS && playeringame[p] && players[p].lives >= 2)
			return true;
	}
	return false;
}

bool GiveUpAllowed()
{
	if (tutorialchallenge == kTutorialInProgress)
		return true;
	// A grand prix alone is not enough: one of its events must be running and the round queue must
	// hold something.
	return grandprixinfo.gp && grandprixinfo.eventmode != GPEVENT_NONE && roundqueue.size > 0;
}

bool TryAgainAllowed()
{
	// In these three cases modeattacking alone decides. A tutorial challenge outside a timed run
	// therefore offers GIVE UP but no TRY AGAIN.
	if (tutorialchallenge == kTutorialInProgress || gamestate != GS_LEVEL || modeattacking)
		return modeattacking != 0;
	if (gametype == GT_TUTORIAL)
		return true;
	// The spare life matters only where the gametype uses lives; elsewhere permission to retry is
	// enough.
	return G_GametypeAllowsRetrying() && (!G_GametypeUsesLives() || LocalPlayerHasSpareLife());
}

void ShowRuleEntries()
{
	// This row comes before the host test because it touches only the player's own setup; the rows
	// below change the game for everybody.
	Show(PAUSE_PLAYERSETUP, kCall);
	if (!HostOrAdmin())
		return;
	Show(PAUSE_GAMETYPE, kArrows);
	// Starting from the running gametype means that a confirm without any stepping asks for a new
	// map of the same gametype.
	menugametype = gametype;
	Show(PAUSE_CHANGEMAP, kCall);
	Show(PAUSE_RESTARTMAP, kCall);
	if (M_SecretUnlocked(SECRET_ADDONS, true))
		Show(PAUSE_ADDONS, kArrows);
	if (netgame)
		Show(PAUSE_ADMINTOOLS, kCall);
}

void ShowRetryEntries()
{
	if (netgame || demo.playback)
		return;
	if (GiveUpAllowed())
		Show(PAUSE_GIVEUP, kCall);
	if (TryAgainAllowed())
		Show(PAUSE_TRYAGAIN, kCall);
}

// CALL VOTE comes with the first allowed vote at or after the last one chosen; without any it stays hidden.
void ShowVoteEntry()
{
	// One step back and one forward returns to the last choice if it is still allowed, else to the
	// next allowed one. With votes 0 and 2 allowed, a last choice of 2 goes to 0 and back to 2,
	// and a last choice of 1 goes to 0 and then also to 2. MVT__MAX says that there is no allowed
	// vote.
	const int32_t previous = K_GetNextAllowedMidVote(menucallvote, true);
	if (previous == MVT__MAX)
		return;
	menucallvote = K_GetNextAllowedMidVote(previous, false);
	Show(PAUSE_CALLVOTE, kArrows);
}

// Only begins the slide out. M_PauseTick() clears the menu when kCloseTics have passed since
// close_time, and M_PauseInputs() swallows the input until then.
void StartClosing()
{
	pausemenu.closing = true;
	pausemenu.close_time = I_GetTime();
	pausemenu.closing_dir = 1;
}

void M_HandlePauseMenuGametype(int32_t choice)
{
	if (choice == 0 || choice == 1)
	{
		if (choice == 0)
			M_PrevMenuGametype(MENUGAMETYPE_HIDDENRULES);
		else
			M_NextMenuGametype(MENUGAMETYPE_HIDDENRULES);
		S_StartSound(nullptr, kSoundBeep);
		return;
	}
	// -1 drops the choice and returns to the gametype being played; any value left after this test
	// confirms.
	if (choice == -1)
	{
		menugametype = gametype;
		S_StartSound(nullptr, kSoundBounce);
		return;
	}
	M_ClearMenus(true);
	// The row was shown after the same test, but the rights may have gone while the menu stood
	// open, so it is made again before anything changes.
	if (!HostOrAdmin())
		return;
	// When the next map is settled by vote, the chosen gametype goes into a vote and no map is
	// picked here.
	if (cv_advancemap.value == kAdvanceMapVote)
	{
		D_SetupVote(menugametype);
		return;
	}
	// The map is picked here by the gametype's number: a name made by an add-on
	// never becomes console text.
	const uint32_t tol = G_TOLFlag(menugametype);
	// gamemap counts from 1 and the header table from 0: on map 5 the index passed is 4, and an
	// answer of 7 is sent on as map 8. The answer's typeoflevel is tested against tol again
	// because of the ambiguous 0.
	const uint16_t map = G_RandMap(tol, static_cast<uint16_t>(gamemap - 1), false, false, nullptr);
	// An index 0 is also the answer when no map qualifies.
	if (map < nummapheaders && mapheaderinfo[map] && (mapheaderinfo[map]->typeoflevel & tol))
		D_MapChange(map + 1, menugametype, encoremode, true, 1, false, false);
}

void M_GiveUpResponse(int32_t answer)
{
	if (answer != kAnswerYes)
		return;
	// A countdown of 1 means that the exit is already under way, so a second yes neither begins it
	// again nor sends a second command; it only closes the menu.
	if (exitcountdown != 1)
	{
		G_BeginLevelExit();
		exitcountdown = 1;
		if (server)
			SendNetXCmd(XD_EXITLEVEL, nullptr, 0);
	}
	M_ClearMenus(false);
}

void M_GiveUp(int32_t)
{
	if (NoGameToLeave())
		return;
	M_StartMessage("Give up", "Are you sure you want to\ngive up on this challenge?\n", M_GiveUpResponse, MM_YESNO);
}

void M_RestartMap(int32_t)
{
	M_ClearMenus(false);
	COM_ImmedExecute("restartlevel");
}

// The letter of the local player the spectate row acts for.
char FocusLetter()
{
	return static_cast<char>('A' + pausemenu.splitscreenfocusid);
}

void StepSpectateFocus(int32_t choice)
{
	if (splitscreen == 0)
		return;
	// Left adds count - 1 instead of taking 1 away, so the sum never drops below zero before the
	// remainder. With three players, left from 0 gives 2 % 3 = 2 and right from 2 gives 3 % 3 = 0.
	// -1 returns to the first player.
	const int32_t count = splitscreen + 1;
	if (choice == -1)
		pausemenu.splitscreenfocusid = 0;
	else
		pausemenu.splitscreenfocusid = static_cast<uint8_t>(
			(pausemenu.splitscreenfocusid + (choice == 0 ? count - 1 : 1)) % count);
	S_StartSound(nullptr, kSoundBeep);
}

void M_HandleSpectateToggle(int32_t choice)
{
	if (choice != 2)
	{
		StepSpectateFocus(choice);
		return;
	}
	const uint8_t focus = pausemenu.splitscreenfocusid;
	// The focus is tested before it indexes g_localplayers: with splitscreen at 1, a focus of 2
	// has no player behind it.
	if (!G_GametypeHasSpectators() || focus > splitscreen)
	{
		M_StartMessage("Team Change",
			fmt::format("You can't change spectator status right now. (Player {})", FocusLetter()).c_str());
		return;
	}
	const player_t &player = players[g_localplayers[focus]];
	const bool asked = (player.pflags & PF_WANTSTOJOIN) != 0;
	// Only a spectator who has not yet asked to join is stopped here. Leaving the game or taking
	// back a request stays possible when team changes are off.
	if (player.spectator && !asked && !cv_allowteamchange.value)
	{
		M_StartMessage("Team Change", "The server is not allowing\nteam changes at this time.\n");
		return;
	}
	StartClosing();
	const char *side = !player.spectator || asked ? "spectator" : "playing";
	// The first local player's command carries no number and the others count from 2, so focus 1
	// gives "changeteam2 playing".
	const std::string command = focus == 0 ? fmt::format("changeteam {}", side)
										   : fmt::format("changeteam{} {}", focus + 1, side);
	COM_ImmedExecute(command.c_str());
}

void M_ExitGameResponse(int32_t answer)
{
	if (answer != kAnswerYes)
		return;
	// A timed run has its own ending and must not reach the exit flag below.
	if (modeattacking)
	{
		M_EndModeAttackRun();
		return;
	}
	G_SetExitGameFlag();
	M_SetMenuDelay(0);
}

void M_EndGame(int32_t)
{
	if (NoGameToLeave())
		return;
	// A game that has not truly started is left through M_QuitYRVO(), without the question.
	if (!M_GameTrulyStarted())
	{
		M_QuitYRVO(0);
		return;
	}
	M_StartMessage("Return to Menu", "Are you sure you want to\nreturn to the menu?\n", M_ExitGameResponse, MM_YESNO);
}

void M_PauseTick()
{
	pausemenu.ticker++;
	// Requests can arrive while the menu is open, so the row is tested on every tick and not just
	// on opening. It stays until M_ResetPauseMenu() hides it again.
	if (discordRequestList)
		Show(PAUSE_DISCORDREQUESTS, kCall);
	if (pausemenu.closing && I_GetTime() - pausemenu.close_time >= kCloseTics)
		M_ClearMenus(true);
}

bool M_PauseInputs(int32_t)
{
	if (pausemenu.closing)
		return true;
	const menuplayercmd_t &cmd = menucmd[0];
	if (cmd.vertical != 0)
	{
		// The cursor moves at once and the wheel is drawn one icon pitch off, easing back to 0,
		// which looks like a turn. Going down gives +50 because the newly chosen icon stood one
		// place lower. The 50 must match kIconPitch.
		pausemenu.offset_time = I_GetTime();
		pausemenu.offset = static_cast<int16_t>(cmd.vertical < 0 ? -50 : 50);
		S_StartSound(nullptr, kSoundBeep);
		if (cmd.vertical < 0)
			M_PrevOpt();
		else
			M_NextOpt();
		M_SetMenuDelay(0);
		return true;
	}
	if (M_MenuBackPressed(0) || M_MenuButtonPressed(0, MENUBTN_START))
	{
		StartClosing();
		M_SetMenuDelay(0);
		return true;
	}
	return false;
}
} // namespace

// Shared by input, tick and drawing: offset and offset_time turn the wheel, while closing and
// close_time run the slide.
pausemenu_t pausemenu;

// The order must follow the PAUSE_ row numbers, as Show() and the drawing code index the table by
// them. The assertion below catches a wrong count but not two rows exchanged.
menuitem_t PAUSE_Main[] = {
	{kHidden, "ADDONS", nullptr, "M_ICOADD", M_HandlePauseMenuAddons, 0, 0},
	{kHidden, "STEREO MODE", nullptr, "M_ICOSTM", M_SoundTest, 0, 0},
	{kHidden, "GAMETYPE", nullptr, "M_ICOGAM", M_HandlePauseMenuGametype, 0, 0},
	{kHidden, "CHANGE MAP", nullptr, "M_ICOMAP", M_LevelSelectInit, 0, -1},
	{kHidden, "DISCORD REQUESTS", nullptr, "M_ICODIS", M_DiscordRequests, 0, 0},
	{kHidden, "ADMIN TOOLS", nullptr, "M_ICOADM", M_KickHandler, 0, 0},
	{kHidden, "CALL VOTE", nullptr, "M_ICOVOT", M_HandlePauseMenuCallVote, 0, 0},
	{kHidden, "GIVE UP", nullptr, "M_ICOGUP", M_GiveUp, 0, 0},
	{kHidden, "RESTART MAP", nullptr, "M_ICORE", M_RestartMap, 0, 0},
	{kHidden, "TRY AGAIN", nullptr, "M_ICORE", M_TryAgain, 0, 0},
	{kCall, "RESUME GAME", nullptr, "M_ICOUNP", M_QuitPauseMenu, 0, 0},
	{kHidden, "SPECTATE", nullptr, "M_ICOSPC", M_HandleSpectateToggle, 0, 0},
	{kHidden, "PLAYER SETUP", nullptr, "M_ICOCHR", M_CharacterSelect, 0, 0},
	{kHidden, "CHEATS", nullptr, "M_ICOCHT", M_PauseCheats, 0, 0},
	{kCall, "OPTIONS", nullptr, "M_ICOOPT", M_InitOptions, 0, 0},
	{kCall, "EXIT GAME", nullptr, "M_ICOEXT", M_EndGame, 0, 0},
};
static_assert(std::size(PAUSE_Main) == PAUSE_ROWS);

menudef_t PAUSE_MainDef = {PAUSE_ROWS, nullptr, 0, PAUSE_Main, 0, 0, 0, 0, MENUF_SILENT, nullptr, 1, 10, M_DrawPause,
	nullptr, M_PauseTick, nullptr, nullptr, M_PauseInputs};

void M_ResetPauseMenu()
{
	// Show() is only used to reveal rows, so all but the three permanent ones have to be hidden
	// before each opening, or entries of an earlier game would remain.
	pausemenu = {};
	M_ResetScreen(PAUSE_MainDef, nullptr);
	for (int32_t row = 0; row < PAUSE_ROWS; row++)
		PAUSE_Main[row].status = row == PAUSE_RESUME || row == PAUSE_OPTIONS || row == PAUSE_EXITGAME ? kCall : kHidden;
}

void M_OpenPauseMenu()
{
	currentMenu = &PAUSE_MainDef;
	M_ResetPauseMenu();
	// Has to follow the reset, which zeroes it. While closing is false, this time is the start of
	// the slide in.
	pausemenu.close_time = I_GetTime();
	PAUSE_MainDef.lastitem = itemOn = PAUSE_RESUME;
	Dummymenuplayer_OnChange();

	if (M_SecretUnlocked(SECRET_SOUNDTEST, true))
		Show(PAUSE_STEREOMODE, kCall);
	if (K_CanChangeRules(false))
		ShowRuleEntries();
	else
		ShowRetryEntries();
	if (netgame)
		ShowVoteEntry();
	if (G_GametypeHasSpectators())
	{
		if (pausemenu.splitscreenfocusid > splitscreen)
			pausemenu.splitscreenfocusid = 0;
		Show(PAUSE_SPECTATE, kArrows);
	}
	if (CV_CheatsEnabled())
		Show(PAUSE_CHEATS, kCall);
	G_ResetAllDeviceRumbles();
}

void M_QuitPauseMenu(int32_t)
{
	StartClosing();
}

void M_TryAgain(int32_t)
{
	if (demo.playback || netgame || !Playing())
		return;
	M_ClearMenus(false);
	if (modeattacking)
	{
		G_CheckDemoStatus();
		M_StartTimeAttack(-1);
	}
	G_SetRetryFlag();
}

// Keeps the number between 1 and the count of local players by wrapping: with two players 0
// becomes 2 and 3 becomes 1.
void Dummymenuplayer_OnChange()
{
	const int32_t last = splitscreen + 1;
	if (cv_dummymenuplayer.value <= 0)
		CV_StealthSetValue(&cv_dummymenuplayer, last);
	else if (cv_dummymenuplayer.value > last)
		CV_StealthSetValue(&cv_dummymenuplayer, 1);
}
