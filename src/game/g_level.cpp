// Level loading and the title card, the edges of a round (exit, next level,
// end of game), new games, the session marks and the Grand Prix backup.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/m_misc.h"
#include "core/m_savefile.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/f_finale.h"
#include "game/f_wipe.h"
#include "game/g_player_scripts.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/k_profiles.h"
#include "game/m_cheat.h"
#include "game/p_setup_level.h"
#include "hud/hu_stuff.h"
#include "hud/st_stuff.h"
#include "info/info_maincfg.h"
#include "kart/k_zuda.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "render/r_main.h"
#include "resources/r_skins.h"
#include "playsim/r_skins_apply.h"
#include "audio/s_sound.h"
#include "sdl/i_system.h"
#include "state/d_netstate.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"

exitcondition_t g_exit;
uint8_t gamecomplete = 0;
int16_t g_lastgametype = 0;
bool comebackshowninfo = false, imcontinuing = false;
// A null cup means that there is no backup to offer; G_GetBackupCupData sets it.
cupsavedata_t cupsavedata;
uint32_t redscore = 0, bluescore = 0;

void G_ResetLevelFlow()
{
	g_exit = exitcondition_t{};
	gamecomplete = 0;
	g_lastgametype = 0;
	comebackshowninfo = imcontinuing = false;
	cupsavedata = cupsavedata_t{};
	lastmap = 0;
	redscore = bluescore = 0;
}

// Level loading --------------------------------------------------------------------

namespace
{
// The title-screen profile for the first local player, each other's last one for the rest.
void ApplyLocalProfiles()
{
	PR_ApplyProfilePretend(static_cast<uint8_t>(cv_ttlprofilen.value), 0);
	for (int32_t i = 1; i < cv_splitplayers.value && i < 4; i++)
		PR_ApplyProfile(static_cast<uint8_t>(cv_lastprofile[i].value), static_cast<uint8_t>(i));
}

// With resetplayer every slot is marked, empty ones too; otherwise only players in the game who
// are dead.
void MarkRebirths(bool resetplayer)
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (resetplayer || (playeringame[i] && players[i].playerstate == PST_DEAD))
			players[i].playerstate = PST_REBORN;
}

// The map writer: the next queued map at once, or the closing message.
void ContinueTextmapRun()
{
	// Each finished load comes back here, so the run advances one map per load until the position
	// reaches the queue's size.
	if (roundqueue.position < roundqueue.size)
	{
		G_GetNextMap();
		// Set again once the next map is picked, so that its load also ends in this function.
		roundqueue.writetextmap = 1;
		G_NextLevel();
		return;
	}
	const std::string text = std::string("Congratulations,\\") + player_names[consoleplayer] + "!\\Check the console!";
	HU_DoTitlecardCEcho(nullptr, text.c_str(), true);
	// The failures are counted over the whole run; G_RunTextmapConversion zeroes them at its
	// start.
	if (textmapwritefailures)
		CONS_Alert(ALERT_ERROR, "writetextmap: %d of %d TEXTMAPs could not be written\n", textmapwritefailures,
			roundqueue.size);
	else
		CONS_Printf("\n\n\x83writetextmap: Find your TEXTMAPs in %s\n", yrvohome);
	roundqueue.writetextmap = 0;
}
} // namespace

// Not yet part of the load, until their owners exist: ending the vote, the mouse grab, the chase-camera reset, the
// server statistics, the host's automation and the gamepad rumble.
void G_DoLoadLevelEx(bool resetplayer, gamestate_t newstate)
{
	OP_ResetObjectplace();
	levelstarttic = gametic;
	// Going from one level to another would leave wipegamestate equal to the state being entered,
	// so it is replaced by the forcing value.
	if (wipegamestate == newstate)
		wipegamestate = WIPEGAMESTATE_FORCE;
	if (newstate != GS_TITLESCREEN && cv_currprofile.value == -1 && !demo.playback)
		ApplyLocalProfiles();
	gameflowhooks.end_intermission();
	// gamemap counts from 1 while mapheaderinfo is indexed from 0, so 1 to nummapheaders are the
	// numbers with a header. A title screen without such a map is entered bare, and the title
	// map's name is dropped.
	if (newstate == GS_TITLESCREEN && (gamemap < 1 || gamemap > nummapheaders))
	{
		G_SetGamestate(GS_TITLESCREEN);
		titlemapinaction = false;
		Z_Free(titlemap);
		titlemap = nullptr;
		Command_ExitGame_f();
		return;
	}
	G_SetGamestate(newstate);
	gameflowhooks.reset_ceremony(); // before the map: the podium's music follows the place
	if (wipegamestate == GS_MENU)
		M_ClearMenus(true);
	// This must precede P_LoadLevel, so that the load already finds the players marked.
	MarkRebirths(resetplayer);
	if (!P_LoadLevel(false, false))
	{
		Command_ExitGame_f();
		return;
	}
	// Cleared before the text-map run goes on, because ContinueTextmapRun may request GA_NEXTMAP
	// through G_NextLevel. Clearing it afterwards would drop that request and stall the run.
	gameaction = GA_NOTHING;
	SV_UpdateStats();
	if (roundqueue.writetextmap)
	{
		ContinueTextmapRun();
		return;
	}
	CON_ClearHUD();
}

void G_DoLoadLevel(bool resetplayer)
{
	G_DoLoadLevelEx(resetplayer, GS_LEVEL);
}

// The title card -----------------------------------------------------------------------

namespace
{
// No card for a map without a title, a special-stage start, the podium, or an
// attack run outside Versus.
bool LevelShowsCard()
{
	// An out-of-range map gives a null header, which the next test turns into no card.
	const mapheader_t *header = gamemap >= 1 && gamemap <= nummapheaders ? mapheaderinfo[gamemap - 1] : nullptr;
	if (!header || !header->lvlttl[0] || (gametyperules & GTR_SPECIALSTART) || gameflowhooks.podium_sequence())
		return false;
	return !modeattacking || gametype == 3;
}
} // namespace

bool G_IsTitleCardAvailable()
{
	return !demo.attract && LevelShowsCard();
}

// The card's sound plays without origin through the sound gate; the boss intro's own sound waits for its hook.
void G_StartTitleCard()
{
	CON_ClearHUD();
	ST_startTitleCard();
	S_StartSound(nullptr, encoremode ? sfx_ruby2 : sfx_kstart);
	// The card and its sound have started by now in any case; only this flag depends on the
	// conditions.
	WipeStageTitle = !demo.rewinding && !demo.attract && LevelShowsCard() && gamestate == GS_LEVEL;
}

// Blocks the caller for TICRATE tics, drawing and keeping the connection alive itself meanwhile.
void G_PreLevelTitleCard()
{
	constexpr uint32_t kCardTics = TICRATE;
	// Near the top of the counter the end time would wrap round to a small number, so the card is
	// left out there.
	uint32_t now = I_GetTime();
	if (now > UINT32_MAX - kCardTics)
		return;
	const uint32_t end = now + kCardTics;
	while (now < end)
	{
		ST_runTitleCard();
		ST_preLevelTitleCardDrawer();
		NetKeepAlive();
		// Waits until the clock leaves the tic just drawn, which gives at most one drawing per
		// tic. If drawing takes longer than a tic, the missed tics are not made up, and the end
		// time still holds.
		for (const uint32_t tic = now; now == tic; now = I_GetTime())
		{
			I_Sleep(static_cast<uint32_t>(cv_sleep.value));
			I_UpdateTime();
		}
	}
}

// Round edges ------------------------------------------------------------------------------

namespace
{
bool IsHumanPlaying(const player_t &player)
{
	return !player.spectator && !player.bot;
}

// In a Grand Prix round that counts: won unless every human lost; a loss with
// a life left may be retried.
bool DecideGrandPrixRound()
{
	// The caller has already set g_exit.losing, and only a win clears it. If two humans both lose
	// with 0 and 2 lives, retry becomes true; if one of them wins, the round is won and retry is
	// left alone. With no human playing, the round is lost without a retry.
	bool won = false, lifeleft = false;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i] || !IsHumanPlaying(players[i]))
			continue;
		won = won || !K_IsPlayerLosing(&players[i]);
		lifeleft = lifeleft || players[i].lives >= 1;
	}
	if (won)
		g_exit.losing = false;
	else
		g_exit.retry = lifeleft;
	return won;
}
} // namespace

void G_BeginLevelExit()
{
	// Assumed lost until decided, as DecideGrandPrixRound relies on it. Rounds that do not count,
	// such as bonus rounds or attack runs, take the other branch and pass as won.
	g_exit.losing = true;
	bool won = true;
	if (grandprixinfo.gp && !modeattacking && grandprixinfo.eventmode != GPEVENT_BONUS && !skipstats)
		won = DecideGrandPrixRound();
	else
		g_exit.losing = false;
	exitcountdown = TICRATE;
	if (grandprixinfo.gp)
		grandprixinfo.wonround = won;
	// Runs only for a final loss, and the hook may be unset.
	if (!won && !g_exit.retry && playerscript_hooks.gameover)
		playerscript_hooks.gameover();
}

namespace
{
void RoundDone()
{
	gameaction = GA_ROUNDDONE;
	lastdraw = true;
	if (server && cv_scrambleonchange.value && G_GametypeHasTeams())
		CV_SetValue(&cv_teamscramble, cv_scrambleonchange.value);
	CON_LogMessage("The round has ended.\n");
	HU_ClearCEcho();
	HU_ClearTitlecardCEcho();
}
} // namespace

// Offline, a retry restarts the round and a final loss ends the game. Net games, won rounds and a
// lost special stage of a cup go on to RoundDone.
void G_FinishExitLevel()
{
	if (gamestate != GS_LEVEL)
		return; // the credits' evaluation comes with the evaluation screen
	// During playback the recorded game's kind decides, not the viewer's own session.
	const bool net = demo.playback ? demo.netgame : netgame;
	if (g_exit.retry)
	{
		if (!net)
		{
			G_SetRetryFlag();
			return;
		}
	}
	else if (g_exit.losing)
	{
		// Playback has to be handled before the branch below, which would delete the viewer's own
		// Grand Prix backup over a loss in a replay.
		if (demo.playback && !net)
		{
			G_SetRetryFlag();
			return;
		}
		const bool lostspecial = grandprixinfo.eventmode == GPEVENT_SPECIAL && grandprixinfo.cup;
		if (!net && !lostspecial)
		{
			G_HandleSaveLevel(true);
			Command_ExitGame_f();
			return;
		}
	}
	RoundDone();
}

void G_AfterIntermission()
{
	if (gamecomplete == 2)
		gamecomplete = 1;
	HU_ClearCEcho();
	HU_ClearTitlecardCEcho();
	if (demo.playback)
	{
		G_StopDemo();
		Command_ExitGame_f();
		return;
	}
	// The recording is dealt with before the attack run ends, since that branch returns.
	if (demo.recording)
		G_CheckDemoStatus();
	if (modeattacking)
	{
		M_EndModeAttackRun();
		return;
	}
	// After a vote nextmap is left as it stands; picking a map here could replace the chosen one.
	if (gamestate != GS_VOTING)
		G_GetNextMap();
	// Not yet: the previous map's post-level cutscene of a Grand Prix.
	G_NextLevel();
}

void G_NextLevel()
{
	// Ordinary maps lie below NEXTMAP_INVALID. Special values such as NEXTMAP_VOTING go to
	// G_EndGame, which tells them apart. The cast turns a negative number into a large one, so it
	// cannot pass for a map.
	if (static_cast<uint16_t>(nextmap) < NEXTMAP_INVALID)
		gameaction = GA_NEXTMAP;
	else
		G_EndGame();
}

void G_EndGame()
{
	if (static_cast<uint16_t>(nextmap) == NEXTMAP_VOTING)
	{
		gameaction = GA_STARTVOTE;
		return;
	}
	if (netgame)
	{
		// Everyone in a net game enters the waiting state, but only the server asks for the next
		// map.
		G_SetGamestate(GS_WAITINGPLAYERS);
		if (!server)
			return;
		// This number counts from 0, whereas G_BuildMapName counts from 1.
		const uint16_t first = G_GetFirstMapOfGametype(gametype);
		const char *name = G_BuildMapName(first + 1);
		if (!name)
		{
			// The loaded maps give the gametype no first map: the game ends.
			CONS_Alert(ALERT_ERROR, "G_EndGame: No valid map ID found!?\n");
			Command_ExitGame_f();
			return;
		}
		COM_BufAddText((std::string("map ") + name + "\n").c_str());
		return;
	}
	if (gametype == GT_TUTORIAL && gamedata)
	{
		gamedata->tutorialdone = true;
		M_UpdateUnlockablesAndExtraEmblems(true, true);
	}
	if (grandprixinfo.gp)
	{
		// The cup is over, so its backup must not be offered again. The condition matches the one
		// for writing it, apart from net games, which have already returned.
		if (grandprixinfo.cup && !splitscreen)
			std::remove(gpbackup);
		// A ceremony that starts takes over from here; if it does not, the game ends as usual.
		if (static_cast<uint16_t>(nextmap) == NEXTMAP_CEREMONY && gameflowhooks.start_ceremony())
			return;
	}
	Command_ExitGame_f();
}

namespace
{
// Must run while gamemap still holds the old map: restarting the same map without a reset keeps
// the checkpoint, and a different map clears it. In a replay, resetplayer leaves lives and scores
// alone and the same checkpoint rule applies.
void ResetPlayersForNewMap(int32_t map, bool resetplayer)
{
	for (player_t &player : players)
	{
		player.playerstate = PST_REBORN;
		player.respawn = {};
		player.respawnstart = 0;
		player.roundscore = 0;
		if (resetplayer && !demo.playback)
		{
			player.lives = 3;
			player.xtralife = 0;
			player.totalring = 0;
			player.score = 0;
			player.checkpointid = 0;
		}
		else if (map != gamemap)
			player.checkpointid = 0;
	}
}
} // namespace

void G_InitNew(bool pencoremode, int32_t map, bool resetplayer, bool)
{
	const char *mapname = G_BuildMapName(map);
	if (paused)
	{
		paused = 0;
		S_ResumeAudio();
	}
	// Read before encoremode is overwritten on the next line.
	prevencoremode = Playing() ? encoremode : false;
	encoremode = pencoremode;
	legitimateexit = comebackshowninfo = false;
	// An attack run is seeded from the map's name hash, so repeated attempts at one map start from
	// the same seed. The test of mapname also protects the header access, because an unknown map
	// is not rejected until further down.
	if (!netgame && !demo.playback)
		P_ClearRandom(modeattacking && mapname ? mapheaderinfo[map - 1]->namehash : M_RandomizedSeed());
	lastmap = 0;
	redscore = bluescore = 0;
	exitfadestarted = false;
	mapreset = musiccountdown = exitcountdown = racecountdown = 0;
	ResetPlayersForNewMap(map, resetplayer);
	if (!dedicated)
		CV_StealthSetValue(&cv_itemfinder, 0);
	if (!mapname)
		I_Error("Internal game map with ID %d not found\n", map);
	if (mapheaderinfo[map - 1]->maplump == -1)
		I_Error("Internal game map '%s' not found\n", mapname);
	// G_MapNumber counts from 0 and map from 1. If the ceremony starts, this function leaves
	// gamemap unchanged.
	if (podiummap && G_MapNumber(podiummap) == map - 1 && gameflowhooks.start_ceremony())
		return;
	// Has to be compared before gamemap takes the new number, or every load would look like a
	// reload.
	g_reloadingMap = map == gamemap;
	gamemap = static_cast<int16_t>(map);
	g_lastgametype = gametype;
	AM_Stop();
	imcontinuing = false;
	// Not yet: a Grand Prix map's pre-level cutscene.
	LUA_HookInt(map, "MapChange");
	G_DoLoadLevelEx(resetplayer, GS_LEVEL);
	if (netgame)
	{
		char *title = G_BuildMapTitle(gamemap);
		// The formatted temporaries live until the end of the full call, so their c_str() is valid
		// inside it; the title itself is freed only afterwards.
		CON_LogMessage(title ? fmt::format("Map is now \"{}: {}\"\n", mapname, title).c_str()
							 : fmt::format("Map is now \"{}\"\n", mapname).c_str());
		Z_Free(title);
	}
	G_AddMapToBuffer(static_cast<uint16_t>(gamemap - 1));
}

void G_DeferedInitNew(bool pencoremode, int32_t map, int32_t character, uint8_t splitplayers, bool forcespecial)
{
	paused = 0;
	// This only queues the command, so the replay is not stopped at this point.
	if (demo.playback)
		COM_BufAddText("stopdemo\n");
	G_FreeGhosts();
	SV_StartSinglePlayerServer(gametype, false);
	if (splitscreen != splitplayers)
	{
		splitscreen = splitplayers;
		SplitScreen_OnChange();
	}
	SetPlayerSkinByNum(consoleplayer, character);
	// The range test guards the lookup in skins; for any other number the setting keeps its value.
	if (character >= 0 && character < numskins)
		CV_StealthSet(&cv_skin[0], skins[character].name);
	D_MapChange(map, gametype, pencoremode, true, 1, false, forcespecial);
}

void G_UseContinue()
{
	if (gamestate == GS_LEVEL && !netgame && !multiplayer)
	{
		gameaction = GA_TALLYRESET;
		lastdraw = true;
	}
}

void G_Continue()
{
	if (!netgame && !multiplayer)
		gameaction = GA_RETRYMAP;
}

// Text-map conversion -----------------------------------------------------------------

void G_RunTextmapConversion(const uint16_t *maps, std::size_t count)
{
	// The map numbers passed in count from 0. Only the first map is started here; the mark in the
	// round queue makes each load continue with the next.
	K_ResetGrandPrix();
	grandprixinfo.gp = true;
	grandprixinfo.gamespeed = 1; // intense
	roundqueue = roundqueue_t{};
	for (std::size_t i = 0; i < count; i++)
	{
		// A map for which no gametype can be guessed is queued with gametype 0.
		const int16_t fit = G_GuessGametypeByTOL(mapheaderinfo[maps[i]]->typeoflevel);
		G_MapIntoRoundQueue(maps[i], static_cast<uint8_t>(fit < 0 ? 0 : fit), false, false);
	}
	roundqueue.writetextmap = 1;
	textmapwritefailures = 0;
	SV_StartSinglePlayerServer(gametype, false);
	G_GetNextMap();
	// D_MapChange takes map numbers from 1, hence the added 1.
	D_MapChange(nextmap + 1, gametype, false, true, 0, false, false);
}

// The Grand Prix backup ----------------------------------------------------------------

namespace
{
constexpr uint8_t kBackupMark = 6;
// One mark byte and 16 bytes of version text: the body starts at offset 17.
constexpr std::size_t kBackupHeader = 1 + 16;

// The 16-byte version text of this program's backups.
std::array<char, 16> BackupVersion()
{
	// Zero-filled, so the bytes behind the text are the same each time and all 16 can be compared.
	// atoi stops at the first non-digit, so a version of "3.2" would give "version 3", and builds
	// sharing that leading number accept each other's backups.
	std::array<char, 16> text{};
	std::snprintf(text.data(), text.size(), "version %d", std::atoi(YRVO_VERSION_STRING));
	return text;
}

// The body of a backup written by this version, or none.
bool ReadBackupBody(std::vector<uint8_t> &file, const uint8_t **body, std::size_t *length)
{
	// There are three outcomes: false when the file cannot be read, true with a null body for a
	// foreign header, and true with a body. The body points into the caller's vector, which must
	// outlive it and stay unchanged; length is set only along with a body.
	uint8_t *buffer = nullptr;
	const std::size_t size = FIL_ReadFile(gpbackup, &buffer);
	if (!buffer)
		return false;
	file.assign(buffer, buffer + size);
	Z_Free(buffer);
	const std::array<char, 16> version = BackupVersion();
	// The size is tested first, as the other two tests read the first 17 bytes.
	if (file.size() < kBackupHeader || file[0] != kBackupMark || std::memcmp(&file[1], version.data(), 16))
	{
		*body = nullptr;
		return true;
	}
	*body = file.data() + kBackupHeader;
	*length = file.size() - kBackupHeader;
	return true;
}

// The same rule governs writing and removing, so net games and split screen never touch the backup
// through G_HandleSaveLevel.
bool BackupApplies()
{
	return grandprixinfo.gp && grandprixinfo.cup && !splitscreen && !netgame;
}
} // namespace

void G_HandleSaveLevel(bool removecondition)
{
	if (!BackupApplies())
		return;
	if (removecondition)
	{
		std::remove(gpbackup);
		return;
	}
	if (gamestate != GS_LEVEL || !roundqueue.size)
		return;
	// An unreplaced first round has no progress to keep, and fewer than 2 lives leaves nothing to
	// resume with, so an old backup is deleted. A second round with 3 lives is saved; with 1 life
	// the file goes.
	const bool firstround = roundqueue.position == 1 && !roundqueue.entries[0].replaced;
	if (firstround || players[consoleplayer].lives < 2)
		std::remove(gpbackup);
	else
		G_SaveGame();
}

void G_SaveGame()
{
	gameaction = GA_NOTHING;
	std::vector<uint8_t> file;
	file.reserve(2048);
	// Mark, version, body: ReadBackupBody expects exactly this order and these sizes.
	file.push_back(kBackupMark);
	const std::array<char, 16> version = BackupVersion();
	file.insert(file.end(), version.begin(), version.end());
	P_SaveGame(file);
	if (FIL_SaveReplacing(gpbackup, file.data(), file.size(), 0644).status != savefile_status_t::ok)
		CONS_Alert(ALERT_ERROR, "Error while writing to %s\n", gpbackup);
	else if (cht_debug)
		CONS_Printf("%s saved.\n", gpbackup);
}

void G_LoadGame()
{
	std::vector<uint8_t> file;
	const uint8_t *body = nullptr;
	std::size_t length = 0;
	if (!ReadBackupBody(file, &body, &length))
	{
		CONS_Printf("Couldn't read file %s\n", gpbackup);
		return;
	}
	if (!body)
	{
		M_StartMessage("Savegame Load", fmt::format("Savegame {} is from\na different version.", gpbackup).c_str());
		return;
	}
	// The replay is stopped only once the header has been accepted, so an unreadable or foreign
	// file leaves it running.
	G_StopDemo();
	// The console closes after a good load once it can be closed from here.
	if (!P_LoadGame(body, length))
		M_StartMessage("Savegame Load",
			fmt::format("Savegame {} could not be loaded.\nCheck the console log for more info.\n", gpbackup).c_str());
}

void G_GetBackupCupData(bool valid)
{
	// Cleared first, so that each early return below means no backup.
	cupsavedata.cup = nullptr;
	std::vector<uint8_t> file;
	const uint8_t *body = nullptr;
	std::size_t length = 0;
	if (!valid || !ReadBackupBody(file, &body, &length) || !body)
		return;
	// Read into a local and copied only when the difficulty matches the one chosen in the menu, so
	// a failed or unsuitable read leaves no half-filled record behind.
	cupsavedata_t found{};
	if (P_GetBackupCupData(body, length, &found.cup, &found.difficulty) &&
		found.difficulty == cv_dummygpdifficulty.value)
		cupsavedata = found;
}
