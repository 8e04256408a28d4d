/*
 * Drives the game tic by tic and carries it from one round to the next. Requests wait in globals
 * such as the retry flag and gameaction; G_Ticker acts on them first, then copies the players'
 * commands, runs the ticker of the current gamestate and, when run is set, the shared countdowns.
 * A finished round goes through DoCompleted, which settles players and progress before the
 * intermission. G_Responder offers input to one consumer after another, and a held pause key can
 * raise the retry flag that the next level tic picks up. The remaining code resolves map numbers,
 * marks games as cheated or modified, and resets the shared state.
 */
#include "game/g_game.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>

#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "info/info_maincfg.h"
#include "resources/sounds.h"
#include "console/console.h"
#include "game/d_main.h"
#include "game/m_pw.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "info/info.h"
#include "state/d_netstate.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "audio/s_sound.h"
#include "core/i_time.h"
#include "core/keys.h"
#include "game/f_finale.h"
#include "game/g_build_ticcmd.h"
#include "game/g_demo.h"
#include "game/g_input.h"
#include "game/m_cond.h"
#include "game/m_cheat.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "hud/y_inter.h"
#include "kart/k_zuda.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/discord.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_map.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "resources/w_wad.h"
#include "game/g_grandprix.h"
#include "sdl/i_system.h"

bool usedCheats = false;

// Ends a running attack run; in marathon play the whole game ends.
static void EndAttackOrMarathon()
{
	if (marathonmode)
		Command_ExitGame_f();
	else if (modeattacking)
		M_EndModeAttackRun();
}

// Calls after the first return at once, so the message is printed and a run ended a single time
// until G_ResetGame clears the flag.
void G_SetUsedCheats()
{
	if (usedCheats)
		return;
	usedCheats = true;
	CONS_Printf("Cheats activated -- game must be restarted to save progress.\n");
	EndAttackOrMarathon();
}

// Not before the base archives are counted, nor while an add-on's own
// progress file is switched in (that add-on keeps its own records).
void G_SetGameModified(bool, bool major)
{
	// A minor change sets modifiedgame alone, so a later major one still gets past this test and
	// sets majormods. Once both are set there is nothing left to do.
	if ((modifiedgame && majormods) || !mainwads || (refreshdirmenu & REFRESHDIR_GAMEDATA))
		return;
	modifiedgame = true;
	if (!major)
		return;
	majormods = true;
	EndAttackOrMarathon();
}

void G_LoadGameSettings()
{
	S_InitRuntimeSounds();
	K_ResetColorLists();
}

// Map numbers -----------------------------------------------------------------

namespace
{
// One special destination: the name as written after "NEXTMAP_", and its code.
struct nextmap_code
{
	const char *name;
	uint16_t code;
};
constexpr nextmap_code kNextmapCodes[] = {
	{"TITLE", NEXTMAP_TITLE},
	{"EVALUATION", NEXTMAP_EVALUATION},
	{"CREDITS", NEXTMAP_CREDITS},
	{"CEREMONY", NEXTMAP_CEREMONY},
	{"VOTING", NEXTMAP_VOTING},
	{"TUTORIALCHALLENGE", NEXTMAP_TUTORIALCHALLENGE},
};
} // namespace

// Gives a map number counted from zero, or a NEXTMAP code. The name must not be null, as its first
// character is read straight away.
uint16_t G_MapNumber(const char *name)
{
	if ((name[0] == 'N' || name[0] == 'n') && !strncasecmp(name, "NEXTMAP_", 8))
	{
		// Eight characters are skipped, so "nextmap_credits" is compared as "credits", in either
		// case. An unknown name with this prefix is invalid and is not looked up as a map.
		for (const nextmap_code &row : kNextmapCodes)
			if (!strcasecmp(name + 8, row.name))
				return row.code;
		return NEXTMAP_INVALID;
	}
	const int32_t index = P_FindMapName(name);
	return index < 0 ? NEXTMAP_INVALID : static_cast<uint16_t>(index);
}

// Takes a number counted from one, unlike the result of G_MapNumber: map 1 reads mapheaderinfo[0].
// Gives null when the number is out of range or its entry is empty.
const char *G_BuildMapName(int32_t map1)
{
	if (map1 < 1 || map1 > nummapheaders || !mapheaderinfo[map1 - 1])
		return nullptr;
	return mapheaderinfo[map1 - 1]->lumpname;
}

// Modified game and records -----------------------------------------------------

bool majormods = false;

void G_ClearRecords()
{
	// Entries may be null, so each header is tested before its records are zeroed.
	for (int32_t i = 0; i < nummapheaders; i++)
		if (mapheader_t *header = mapheaderinfo[i])
		{
			maprecord_t &record = header->records;
			record.timeattack_besttime = record.timeattack_bestlap = 0;
			record.spbattack_besttime = record.spbattack_bestlap = 0;
		}
	for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
		std::fill(std::begin(cup->windata), std::end(cup->windata), cupwindata_t{0, 0, 0, 255, nullptr});
	P_FreeUnloadedMapHeaders();
	G_FreeUnloadedCups();
}

bool G_TimeAttackStart()
{
	return modeattacking && (gametyperules & GTR_CIRCUIT) && !(gametyperules & GTR_CATCHER);
}

bool G_IsModeAttackRetrying()
{
	return modeattacking && G_GetRetryFlag();
}

// All ones (-1) for none.
int32_t G_GetBestTime(int16_t map)
{
	// The map counts from zero here. A stored time of 0 means no record, so it gives -1 as a bad
	// map number does.
	if (map < 0 || map >= nummapheaders || !mapheaderinfo[map] || !mapheaderinfo[map]->records.timeattack_besttime)
		return -1;
	return static_cast<int32_t>(mapheaderinfo[map]->records.timeattack_besttime);
}

// A replay counts by the game it recorded: one taken from a net game has spectators even when
// watched offline.
bool G_GametypeHasSpectators()
{
	return netgame || (demo.playback && demo.netgame);
}

// The commands sit in a ring of BACKUPTICS tics, hence the remainder. Unlike CopyTicCommands, this
// leaves the latency byte as it came and runs in replays too.
void G_CopyLevelTiccmds()
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i])
			G_CopyTiccmd(&players[i].cmd, &netcmds[gametic % BACKUPTICS][i], 1);
}

int32_t cursaveslot = -1;

gamestate_t wipegamestate = GS_NULL;
// At the end of a round only 2 is judged as a challenge; other values drop to 0. A failure leaves
// 1 while the player is sent back to the tutorial map.
uint8_t tutorialchallenge = 0;
bool titlemapinaction = false;
bool g_attractnowipe = false;
bool g_reloadingMap = false;
// Runs one step a tic towards zero from either side. Above zero it measures how long pause is
// held, or blocks repeats of it; below zero it keeps the attack modes' retry key from counting.
int32_t pausedelay = 0;

mapthing_t *playerstarts[16], *redctfstarts[16], *bluectfstarts[16], *deathmatchstarts[MAXDMSTARTS];
mapthing_t *faultstart = nullptr;
int32_t numdmstarts = 0, numredctfstarts = 0, numbluectfstarts = 0, numfaultstarts = 0;

// The starts point into the level's things: none without a level.
void G_ResetPlayerStarts()
{
	std::fill(std::begin(playerstarts), std::end(playerstarts), nullptr);
	std::fill(std::begin(redctfstarts), std::end(redctfstarts), nullptr);
	std::fill(std::begin(bluectfstarts), std::end(bluectfstarts), nullptr);
	std::fill(std::begin(deathmatchstarts), std::end(deathmatchstarts), nullptr);
	faultstart = nullptr;
	numdmstarts = numredctfstarts = numbluectfstarts = numfaultstarts = 0;
}

uint32_t timeinmap = 0;
int32_t modulothing, nummaprings, numgotboxes, nummapboxes, numtargets, maptargets, nummapspraycans,
	numchallengedestructibles;
uint32_t musiccountdown, exitcountdown, racecountdown, wantedcalcdelay, wantedfrequency, mapreset;
uint8_t encorescramble = 255, speedscramble = 255;
int32_t spbplace = -1;

// Resets ------------------------------------------------------------------------

void G_ResetGame()
{
	usedCheats = false;
	OP_ResetObjectplace();
	G_ResetGameState();
	wipegamestate = GS_NULL;
	G_ResetMaps();
	M_ResetPasswords();
	G_ResetPlayerStarts();
	g_darkness = {};
	majormods = false;
	cursaveslot = -1;
	titlemapinaction = g_attractnowipe = g_reloadingMap = false;
	tutorialchallenge = 0;
	pausedelay = 0;
	timeinmap = 0;
	modulothing = nummaprings = numgotboxes = nummapboxes = numtargets = maptargets = nummapspraycans =
		numchallengedestructibles = 0;
	musiccountdown = exitcountdown = racecountdown = wantedcalcdelay = wantedfrequency = mapreset = 0;
	encorescramble = speedscramble = 255;
	spbplace = -1;
	G_ResetGameFlow();
	G_ResetLevelFlow();
	G_ResetMainConfig();
}

// Game states, game actions and the game tic ------------------------------------

gameaction_t gameaction = GA_NOTHING;
grandprixinfo_t grandprixinfo;
savedata_t savedata;

void K_ResetGrandPrix()
{
	grandprixinfo = grandprixinfo_t{};
	savedata = savedata_t{};
}

// Filled by position, so the entries must keep the order of the members of gameflowhooks_t. The
// stubs let callers use a hook before a real one is installed; an entry left null must be tested
// before the call, as CountRoundProgress does with prison_break.
gameflowhooks_t gameflowhooks = {
	[](bool) {},
	[] {},
	[] { return int32_t{-1}; },
	[] { return uint16_t{0}; },
	[](int32_t) {},
	[](uint8_t, uint8_t) -> uint32_t { return 0; },
	[] {},
	[](bool) { return true; },
	[] { return false; },
	[] { return false; },
	[] { return false; },
	[] { return false; },
	[](const player_t *) -> uint8_t { return 1; },
	[]() -> uint8_t { return 0; },
	[] { return false; },
	[] { return false; },
	[](player_t *) {},
	[](player_t *) {},
	[](player_t *) {},
	[] {},
	[] {},
	[] {},
	nullptr, // the round-end screens' continue button: none until the HUD's is installed
	[] {},
	nullptr,
	[](uint16_t, uint16_t, uint16_t, uint16_t) {},
};
// Stays set after RetryMap has asked for the map again, except in a replay, until G_ClearRetryFlag
// or a reset. SettleRoundResults reads it so that a retried round earns nothing in a Grand Prix.
static uint8_t retrying = 0;
static uint8_t exitgame = 0;
bool legitimateexit = false;
int16_t prevmap = 0;
bool pausebreakkey = false;
int32_t camtoggledelay[4] = {};
uint16_t player_name_changes[16] = {};
uint32_t marathontime = 0;
// The latest clock tic for fast-forwarding; UINT32_MAX stands for no limit, as the clock can't go
// past it.
uint32_t g_fast_forward_clock_stop = UINT32_MAX;
uint32_t levelstarttic = 0;
bool levelfadecol = false;
int16_t nextmap = 0;
bool deferencoremode = false, forceresetplayers = false, forcespecialstage = false;

void G_ResetGameFlow()
{
	gameaction = GA_NOTHING;
	retrying = exitgame = 0;
	legitimateexit = pausebreakkey = false;
	prevmap = 0;
	std::fill(std::begin(camtoggledelay), std::end(camtoggledelay), 0);
	std::fill(std::begin(player_name_changes), std::end(player_name_changes), 0);
	marathontime = 0;
	g_fast_forward_clock_stop = UINT32_MAX;
	levelstarttic = 0;
	levelfadecol = false;
	nextmap = 0;
	deferencoremode = forceresetplayers = forcespecialstage = false;
}

void G_SetGamestate(gamestate_t newstate)
{
	gamestate = newstate;
	DRPC_UpdatePresence();
}

// The title screen counts only while a map runs behind it. G_Ticker asks this before it respawns
// players, which needs a level.
bool G_GamestateUsesLevel()
{
	return gamestate == GS_LEVEL || gamestate == GS_CEREMONY || (gamestate == GS_TITLESCREEN && titlemapinaction);
}

void G_SetRetryFlag()
{
	// Pressing again while the flag is up must not count another continue.
	if (!retrying)
		grandprixinfo.rank.continues++;
	retrying = 1;
}

bool G_GrandPrixRunning()
{
	return grandprixinfo.gp;
}

uint8_t G_GrandPrixSpeed()
{
	return grandprixinfo.gamespeed;
}

bool G_GetRetryFlag()
{
	return retrying != 0;
}

void G_ClearRetryFlag()
{
	retrying = 0;
}

void G_SetExitGameFlag()
{
	exitgame = 1;
}

void G_ClearExitGameFlag()
{
	exitgame = 0;
}

bool G_GetExitGameFlag()
{
	return exitgame != 0;
}

namespace
{
bool InAttackMode()
{
	return modeattacking != 0;
}

// The retry asked for: a replay ends the game; otherwise every player pays
// for it (a Grand Prix bot with its difficulty, everyone else with a life)
// and the same map is asked for again.
void RetryMap()
{
	if (demo.playback)
	{
		// Lowered by hand, as otherwise a further level tic would enter this branch again.
		retrying = 0;
		G_StopDemo();
		Command_ExitGame_f();
		return;
	}
	static const uint8_t kBotPenalty[3] = {4, 3, 2};
	// The faster the game, the smaller the penalty; speeds above 2 use the last entry. At speed 1
	// a bot of difficulty 10 drops to 7, and one of difficulty 2 stops at 1.
	const uint8_t penalty = kBotPenalty[std::min<uint8_t>(grandprixinfo.gamespeed, 2)];
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		player_t *player = &players[i];
		if (player->bot && grandprixinfo.gp && !grandprixinfo.masterbots)
			player->botstate.difficulty = static_cast<uint8_t>(std::max(1, player->botstate.difficulty - penalty));
		else
			gameflowhooks.lose_life(player);
	}
	D_MapChange(gamemap, gametype, encoremode, false, 1, false, false);
}

void RebornPlayers()
{
	bool reborn = false;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i] || players[i].playerstate != PST_REBORN)
			continue;
		G_DoReborn(i);
		reborn = true;
	}
	// Positions are worked out once, after all the waiting players are back, rather than once for
	// each.
	if (reborn)
		K_UpdateAllPlayerPositions();
}

// What a new tally clears of a player.
void ResetForTally(player_t *player)
{
	// The player may have no object at this point, while the rest of the reset applies regardless.
	if (player->mo)
		player->mo->renderflags &= ~(0x300u | 0xF0000000u);
	P_FlashPal(player, 0, 0);
	player->cheatchecknum = 0;
	player->respawn = {};
	player->respawnstart = 0;
	player->spectatorreentry = 0;
	K_InitPlayerTally(player);
}

// A finished Grand Prix round: bots get harder, humans bank their rings and points.
void CountGrandPrixRound(player_t *player)
{
	if (player->bot)
	{
		gameflowhooks.increase_bot_difficulty(player);
		return;
	}
	// A losing human banks nothing at all: no rings, no points and no extra lives.
	if (K_IsPlayerLosing(player))
		return;
	// At most 20 rings count: 27 bank 20, while zero or a negative count banks none.
	const int32_t rings = std::min<int32_t>(player->hudrings, 20);
	if (rings > 0)
	{
		player->totalring += rings;
		// Rings from a special round go to the player's total but are left out of the rank.
		if (grandprixinfo.eventmode != GPEVENT_SPECIAL)
			grandprixinfo.rank.rings += static_cast<uint32_t>(rings);
	}
	if (grandprixinfo.eventmode == GPEVENT_NONE)
	{
		grandprixinfo.rank.points += gameflowhooks.gp_rank_points(player->position, grandprixinfo.rank.places);
		grandprixinfo.rank.laps += static_cast<uint32_t>(player->lappoints);
	}
	else if (grandprixinfo.eventmode == GPEVENT_SPECIAL)
		grandprixinfo.rank.emerald = true;
	P_GivePlayerLives(player, player->xtralife);
}

void SettleRoundResults()
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		player_t *player = &players[i];
		// Players who neither finished nor were ruled out. Bots get their results filled in here,
		// ahead of the test of exiting below, which reads the value afresh.
		if (!player->exiting && !(player->pflags & PF_NOCONTEST))
		{
			player->clientPowerAdd = 0;
			if (player->bot)
				gameflowhooks.fake_bot_results(player);
		}
		if (grandprixinfo.gp && grandprixinfo.wonround && player->exiting && !retrying)
			CountGrandPrixRound(player);
	}
	// A second pass, so that no player is cleared before everyone's result has been taken.
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i])
			ResetForTally(&players[i]);
}

// The tutorial challenge: passed it goes to the title screen, failed it goes
// back to the tutorial map it came from.
void SettleTutorialChallenge()
{
	if (tutorialchallenge != 2)
	{
		tutorialchallenge = 0;
		return;
	}
	const player_t *console = &players[consoleplayer];
	if (legitimateexit && console->exiting && !K_IsPlayerLosing(console))
	{
		// The override holds a map number plus one, here as in the failure case, where prevmap
		// counts from zero.
		nextmapoverride = NEXTMAP_TITLE + 1;
		tutorialchallenge = 0;
		if (gamedata && !gamedata->finishedtutorialchallenge)
		{
			gamedata->finishedtutorialchallenge = true;
			M_UpdateUnlockablesAndExtraEmblems(true, true);
			gamedata->savesoon = true;
		}
		return;
	}
	tutorialchallenge = 1;
	// Kept because G_SetGametype overwrites it and D_GameTypeChanged needs the type being left.
	const int16_t old = gametype;
	G_SetGametype(GT_TUTORIAL);
	D_GameTypeChanged(old);
	nextmapoverride = prevmap + 1;
}

// Stops at the largest value; a plain increment would wrap a full counter back to 0.
void CountUp(uint32_t &count)
{
	if (count < UINT32_MAX)
		count++;
}

// A round the player really played (not a replay, not a map reset, and in an attack mode one the console player
// finished) counts in the progress record: rounds played by kind (not the tutorial) and the rounds towards a key.
void CountRoundProgress()
{
	const bool counts = legitimateexit && !demo.playback && !mapreset &&
		!(InAttackMode() && (players[consoleplayer].pflags & PF_NOCONTEST));
	if (counts && gamedata)
	{
		if (gametype != GT_TUTORIAL)
		{
			const bool prisons = gameflowhooks.prison_break && gameflowhooks.prison_break();
			CountUp(gamedata->roundsplayed[M_GameDataGameType(gametype, prisons)]);
		}
		CountUp(gamedata->pendingkeyrounds);
	}
	// Also runs for rounds that did not count. It follows the increments so that the check can see
	// this round in the totals.
	M_UpdateUnlockablesAndExtraEmblems(true, true);
	if (gamedata)
		gamedata->savesoon = true;
}

// Closes a finished round. The order matters: results and progress are read from the players
// before the unfinished ones are marked, and the flags describing this round are cleared only
// after their last reader.
void DoCompleted()
{
	S_StopSounds();
	SettleRoundResults();
	CountRoundProgress();
	if (InAttackMode())
		pausedelay = 0;
	// Cleared before the calls below, so that an action they ask for survives and the loop in
	// G_Ticker runs it in the same tic.
	gameaction = GA_NOTHING;
	AM_Stop();
	gamestate = GS_NULL;
	DRPC_UpdatePresence();
	wipegamestate = GS_NULL;
	// Whoever has not finished by now is marked as no contest. This comes after
	// CountRoundProgress, which tests that mark, and before SettleTutorialChallenge, which may
	// switch gametype to the tutorial.
	if (gametype != GT_TUTORIAL)
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			if (playeringame[i] && !players[i].exiting)
				players[i].pflags |= PF_NOCONTEST;
	// Must precede the two lines below: it reads legitimateexit, and needs prevmap while that
	// still names the map played before this one.
	SettleTutorialChallenge();
	// gamemap counts from one and prevmap from zero, so map 5 is stored as 4.
	prevmap = static_cast<int16_t>(gamemap - 1);
	legitimateexit = false;
	if (!demo.playback)
		gameflowhooks.set_power_level_scrambles(gameflowhooks.using_power_levels());
	const bool intermission = Y_DetermineIntermissionType() != 0;
	if (intermission)
		Y_StartIntermission();
	else if (grandprixinfo.gp)
		gameflowhooks.update_gp_rank();
	// Done before the save, so that the visit is part of what is written.
	G_UpdateVisited();
	G_SaveGameData();
	// A net game with no intermission time ends it as it starts.
	if (!intermission || intertype == int_none)
		G_AfterIntermission();
}

// Each case must leave gameaction cleared or replaced, since G_Ticker calls this until nothing is
// pending and would otherwise never get out of its loop.
void DoGameAction()
{
	switch (gameaction)
	{
	case GA_ROUNDDONE: DoCompleted(); break;
	case GA_NEXTMAP:
		// Only the server issues the change; other machines just drop the action. nextmap counts
		// from zero and D_MapChange from one.
		if (server)
			D_MapChange(nextmap + 1, gametype, deferencoremode, forceresetplayers, 0, false, forcespecialstage);
		gameaction = GA_NOTHING;
		break;
	case GA_TALLYRESET:
		legitimateexit = false;
		ResetForTally(&players[consoleplayer]);
		gameaction = GA_NOTHING;
		break;
	case GA_RETRYMAP:
		// The console player starts the map over with no score and three lives, rather than paying
		// for the retry as in RetryMap.
		players[consoleplayer].roundscore = 0;
		players[consoleplayer].lives = 3;
		D_MapChange(gamemap, gametype, false, false, 0, false, false);
		gameaction = GA_NOTHING;
		break;
	case GA_STARTVOTE:
		if (server)
		{
			// A vote that leads to another vote would go round for ever, so it is a fatal error.
			if (gamestate == GS_VOTING)
				I_Error("G_DoStartVote: NEXTMAP_VOTING causes recursive vote!");
			D_SetupVote(gametype);
		}
		gameaction = GA_NOTHING;
		break;
	default: I_Error("gameaction = %d\n", static_cast<int>(gameaction));
	}
}

// Each present player's command for this tic, with its latency in tics.
void CopyTicCommands()
{
	// In a replay the commands already held by the players are left alone.
	if (demo.playback)
		return;
	const ticcmd_t *tic = netcmds[gametic % BACKUPTICS];
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		player_t *player = &players[i];
		G_MoveTiccmd(&player->cmd, &tic[i], 1);
		const uint8_t built = player->cmd.latency;
		// The byte arrives holding the low part of the level time when the command was built, and
		// is replaced by its age. The cast keeps the difference right across a wrap: built at 510
		// it holds 254, and at 514 the result is 260 cut to 8 bits, which is 4. Ages above 29 are
		// stored as 29.
		const uint8_t latency = static_cast<uint8_t>(leveltime - built);
		player->cmd.latency = user_hooks.uses_bot_movement(player) ? 0 : std::min<uint8_t>(latency, 29);
	}
}

// The state's own ticker; false for the states without a HUD ticker.
bool RunStateTicker(bool run)
{
	switch (gamestate)
	{
	case GS_LEVEL:
		if (demo.attract)
			F_AttractDemoTicker();
		P_Ticker(run);
		K_EndCameraGC(); // the round-win camera lets go of a winner removed this tic
		K_UpdateDirector();
		if (run)
		{
			K_TickDialogue();
			K_TickMessages();
		}
		F_TextPromptTicker();
		AM_Ticker();
		return true;
	case GS_INTERMISSION:
		if (run)
			Y_Ticker();
		return true;
	case GS_VOTING:
		if (run)
			gameflowhooks.vote_ticker();
		return true;
	case GS_TITLESCREEN:
		if (titlemapinaction)
			P_Ticker(run);
		F_TitleScreenTicker(run);
		return false;
	case GS_CREDITS:
		if (run)
			credits_run_hooks.ticker();
		return true;
	case GS_EVALUATION:
		if (run)
			F_GameEvaluationTicker();
		return true;
	case GS_CEREMONY:
		P_Ticker(run);
		gameflowhooks.ceremony_ticker(run);
		return true;
	case GS_INTRO:
		if (run)
			F_IntroTicker();
		return false;
	case GS_CUTSCENE:
		if (run)
			F_CutsceneTicker();
		return true;
	case GS_WAITINGPLAYERS:
		// Depends on the net game and not on run, so this screen keeps ticking when the others
		// hold still.
		if (netgame)
			F_WaitingPlayersTicker();
		return true;
	default: return false;
	}
}

void TickMusicCountdown()
{
	// The count rests at 1, so the intermission music is started once and not on every later tic.
	if (!(demo.playback || Playing()) || musiccountdown < 2)
		return;
	musiccountdown--;
	if (musiccountdown == 1)
		Y_PlayIntermissionMusic();
	else if (musiccountdown == (InAttackMode() ? 175u : 280u))
		P_EndingMusic();
}

void TickFastForward()
{
	if (!g_fast_forward)
		return;
	// Fast-forwarding ends when its count runs out or when the clock passes the limit, whichever
	// comes first. The limit is then lifted so that it can't cut the next one short.
	if (I_GetTime() > g_fast_forward_clock_stop)
		g_fast_forward = 0;
	else
		g_fast_forward--;
	if (!g_fast_forward)
		g_fast_forward_clock_stop = UINT32_MAX;
}

// What runs only with run: the status display, spectators, the counters.
void TickCounters()
{
	if (gamestate == GS_LEVEL || gamestate == GS_CEREMONY)
		ST_Ticker(true);
	const bool spectatestates = gamestate == GS_LEVEL || gamestate == GS_INTERMISSION || gamestate == GS_VOTING ||
		gamestate == GS_WAITINGPLAYERS;
	if ((netgame || (demo.playback && demo.netgame)) && spectatestates)
		K_CheckSpectateStatus(true);
	// The mask ignores the sign bit, so both 0 and INT32_MIN stay as they are, the latter holding
	// off the retry key until something else sets the value. Others move one step: 5 becomes 4 and
	// -3 becomes -2.
	if (pausedelay & INT32_MAX)
		pausedelay += pausedelay > 0 ? -1 : 1;
	for (int32_t &delay : camtoggledelay)
		if (delay)
			delay--;
	// At 35 tics a second this empties the name change counts once a minute.
	if (gametic % 2100 == 0)
		std::fill(std::begin(player_name_changes), std::end(player_name_changes), 0);
	TickMusicCountdown();
	if (Playing())
	{
		P_InvincGrowMusic();
		K_TickMidVote();
		if (cv_livestudioaudience.value && gametic % TICRATE == 0)
			LiveStudioAudience();
	}
	// Tested before TickFastForward lowers the count, so the tic that uses up the fast-forward
	// does not yet count towards the demo's exit.
	if (!g_fast_forward && demo.attract == DEMO_ATTRACT_CREDITS)
		credits_run_hooks.tick_demo_exit();
	TickFastForward();
}
} // namespace

void G_Ticker(bool run)
{
	// Marathon time runs only in levels, and not while MA_INIT is still set beside MA_RUNNING.
	if ((marathonmode & (MA_RUNNING | MA_INIT)) == MA_RUNNING && gamestate == GS_LEVEL)
		marathontime++;
	// Retries and respawns work on the map, so they stay between P_MapStart and P_MapEnd; the game
	// actions wait until after the end.
	P_MapStart();
	if (gamestate == GS_LEVEL && retrying)
		RetryMap();
	if (G_GamestateUsesLevel())
		RebornPlayers();
	P_MapEnd();
	// A loop, because carrying out one action may ask for another.
	while (gameaction != GA_NOTHING)
		DoGameAction();
	CopyTicCommands();
	if (gamestate == GS_INTRO && !run)
		return;
	if (RunStateTicker(run))
		HU_Ticker();
	if (run)
		TickCounters();
}

namespace
{
// Keys and trigger pulls open the menu over the title screen and over a
// single-player replay; sticks and releases do nothing there.
bool OpensTitleMenu(const inputevent_t *ev)
{
	if (ev->type == ev_keydown)
		return true;
	// Both tests ask for a pull of at least 512 in either direction. Axis numbers 0 and 1 are the
	// sticks, which would otherwise open the menu as they drift.
	return ev->type == ev_gamepad_axis && ev->data1 >= 2 && (std::abs(ev->data2) > 511 || std::abs(ev->data3) >= 512);
}

// Takes every key, including those it does nothing with, so none reaches the later handlers.
bool ReplayResponder(const inputevent_t *ev)
{
	if (ev->data1 == KEY_SPACE)
	{
		M_StartControlPanel();
		return true;
	}
	if (ev->data1 == KEY_PAUSE)
	{
		paused = !paused;
		if (demo.rewinding)
		{
			// While rewinding, pause accepts the tic on show. Replaying up to it restores the
			// earlier sound setting, so the replay is then paused again and its audio with it.
			G_ConfirmRewind(leveltime);
			paused = 1;
			S_PauseAudio();
		}
		else if (paused)
			S_PauseAudio();
		else
			S_ResumeAudio();
	}
	return true;
}

// Held in an attack mode the pause key counts up to a retry; elsewhere it pauses.
void PauseKey()
{
	// TickCounters takes one off each tic, so the presses must come quickly. Repeated every tic,
	// the count gains one a tic: 19, 18, 20, 19, 21. If two tics pass after the first press it has
	// fallen to 17, and the next press starts over at 19.
	if (InAttackMode() && !demo.playback && gamestate == GS_LEVEL)
	{
		pausebreakkey = true;
		if (menuactive || pausedelay < 0 || leveltime < 2)
			return;
		// A hold: 19 at the first press, then two more for each press up to 29,
		// and from there each press asks for the retry (counted once).
		if (pausedelay < 18)
			pausedelay = 19;
		else if (pausedelay < 29)
			pausedelay += 2;
		else
		{
			pausedelay++;
			G_SetRetryFlag();
		}
		return;
	}
	// Each press sets the delay to 5 again, but the command goes out only if it had reached 0. A
	// held key that repeats therefore pauses once instead of switching back and forth.
	const int32_t old = pausedelay;
	pausedelay = 5;
	if (!old)
		COM_ImmedExecute("pause");
}
} // namespace

// The order of the tests decides who gets an event: title and replay handling come first, then the
// HUD, the cutscene or intro, the automap, and last the pause key. True means the event is used
// up.
bool G_Responder(inputevent_t *ev)
{
	if (demo.playback && demo.attract)
	{
		// Among the demos shown by themselves, only the title one can be ended by input; during
		// the others events are passed on unused.
		if (demo.attract == DEMO_ATTRACT_TITLE && F_IntroResponder(ev))
		{
			G_CheckDemoStatus();
			return true;
		}
		return false;
	}
	const bool singlereplay = demo.playback && !modeattacking && !multiplayer;
	// A pending game action holds the menu back, as the state it would open over is about to
	// change.
	if (gameaction == GA_NOTHING && !demo.quitafterplaying && (singlereplay || gamestate == GS_TITLESCREEN))
	{
		if (!OpensTitleMenu(ev))
			return false;
		// The device that opened the menu is given to the first player before it appears, so that
		// the same controller can work it.
		if (ev->device > 0)
			G_SetDeviceForPlayer(0, ev->device);
		M_StartControlPanel();
		return true;
	}
	if (Playing() && HU_Responder(ev))
	{
		hu_keystrokes = true;
		return true;
	}
	if (gamestate == GS_CUTSCENE && F_CutsceneResponder(ev))
	{
		D_StartTitle();
		return true;
	}
	if (gamestate == GS_INTRO && F_IntroResponder(ev))
		return true;
	if (gamestate == GS_LEVEL && AM_Responder(ev))
		return true;
	if (gamestate == GS_LEVEL && ev->type == ev_keydown && demo.playback && multiplayer)
		return ReplayResponder(ev);
	if (ev->type == ev_mouse || ev->type == ev_gamepad_axis)
		return true;
	// Key releases are passed on for other code to see, whereas presses are taken below even when
	// they do nothing.
	if (ev->type != ev_keydown)
		return false;
	if (ev->data1 != KEY_PAUSE)
		return true;
	PauseKey();
	return true;
}

void G_SetGametype(int16_t newgametype)
{
	// Checked before the new number is used as an index. The old type's entry may be null, so the
	// message falls back to an empty name.
	if (newgametype < 0 || newgametype >= numgametypes)
		I_Error("G_SetGametype: Bad gametype change %d (was %d/\"%s\")", newgametype, gametype,
			gametypes[gametype] ? gametypes[gametype]->name : "");
	gametype = newgametype;
	// A copy of the type's rules, which other code tests directly. Setting gametype without this
	// function would leave the old type's rules in force.
	gametyperules = gametypes[gametype]->rules;
}

// The first type sharing any bit with tol wins, so with several matches the lowest number is
// returned; -1 means none. The loop relies on a null entry after the last type.
int16_t G_GuessGametypeByTOL(uint32_t tol)
{
	for (int16_t i = 0; gametypes[i]; i++)
		if (gametypes[i]->tol & tol)
			return i;
	return -1;
}

uint32_t G_TOLFlag(int32_t gt)
{
	// An unknown type gives 0, which shares no bit with anything and so matches no type.
	return gt >= 0 && gt < numgametypes ? gametypes[gt]->tol : 0;
}

bool G_GametypeHasTeams()
{
	return (gametyperules & GTR_TEAMS) != 0;
}

// Bonus rounds can't be retried, though G_GametypeUsesLives still holds for them.
bool G_GametypeAllowsRetrying()
{
	return grandprixinfo.gp && grandprixinfo.eventmode != GPEVENT_BONUS && !modeattacking;
}

bool G_GametypeUsesLives()
{
	return grandprixinfo.gp && !modeattacking;
}

darkness_t g_darkness;
