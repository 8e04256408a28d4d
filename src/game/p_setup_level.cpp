// The level start: from the current map number to a running level, in a fixed
// order that a network save's rebuild follows as well.
#include "game/p_setup_level.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <string>
#include <strings.h>
#include <vector>

#include "audio/music.h"
#include "audio/s_sound.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "core/i_time.h"
#include "core/m_misc.h"
#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/f_finale.h"
#include "game/f_wipe.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "info/info_gametypes.h"
#include "info/info_wipes.h"
#include "kart/k_zuda.h"
#include "math/m_random.h"
#include "net/d_clisrv.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "race/k_battle.h"
#include "race/k_boss.h"
#include "race/k_podium.h"
#include "race/k_pwrlv.h"
#include "race/k_race.h"
#include "race/k_specialstage.h"
#include "race/k_waypoint.h"
#include "render/r_data.h"
#include "render/r_draw.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "render/r_sky.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"
#include "world/p_floor.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"

levelstart_hooks_t levelstart_hooks;

namespace
{

constexpr uint16_t MT_ITEMCAPSULE_NUM = 2010, MT_BATTLECAPSULE_NUM = 2333, MT_EMBLEM_NUM = 322;

// The table counts from zero and gamemap from one, so map 1 is entry 0. The caller must have
// gamemap at 1 or more and inside the table.
mapheader_t *Header()
{
	return mapheaderinfo[gamemap - 1];
}

bool RendererOff()
{
	return rendermode == render_none;
}

// Waits until the real-time clock is n tics past the last wipe, keeping the
// connection alive; a sum past the clock's range skips the wait.
void HoldWipe(uint32_t tics)
{
	// The limit is tested by subtraction, as the sum itself could wrap: with lastwipetic 10 below
	// UINT32_MAX and 26 tics asked for, the target would come out as a small number.
	if (lastwipetic > UINT32_MAX - tics)
		return;
	const uint32_t until = lastwipetic + tics;
	while (lastwipetic < until)
	{
		I_UpdateTime();
		// Sleeps in steps of cv_sleep until the clock moves. The outer loop then calls
		// NetKeepAlive once for each change of the clock it sees, so a long hold does not leave
		// the connection silent.
		while (I_GetTime() == lastwipetic)
		{
			I_Sleep(static_cast<uint32_t>(cv_sleep.value));
			I_UpdateTime();
		}
		lastwipetic = I_GetTime();
		NetKeepAlive();
	}
}

// ------------------------------------------------------------------ steps 1 to 14

void BeginLoading(bool reloadinggamestate)
{
	// Set before the first screen update, so code called during the load can tell that the level
	// is not ready yet.
	levelloading = true;
	g_reloadinggamestate = reloadinggamestate;
	maptol = Header()->typeoflevel;
	CON_Drawer();
	display_hooks.finish_update();
	if (!RendererOff())
		V_SetPaletteLump("PLAYPAL");
	P_Initsecnode();
	HU_ClearCEcho();
	HU_ClearTitlecardCEcho();
}

// A header's runvdl naming a file is add-on text: only a plain file name is
// looked up, the way archives are found.
void RunMapVDL(const mapheader_t *header)
{
	const char *name = header->runvdl;
	// An empty runvdl, or one starting with '#', runs nothing.
	if (name[0] == '#' || name[0] == '\0')
		return;
	// The extension is matched in any letter case and anywhere in the text. Text without it is not
	// treated as a file and goes to P_RunVDL as a name.
	if (nongnu_strcasestr(name, ".vdl"))
	{
		if (!M_IsPlainFileName(name))
		{
			CONS_Alert(ALERT_WARNING, "Map %s: runvdl \"%s\" is not a plain file name; nothing was run.\n",
				header->lumpname, name);
			return;
		}
		// The second call finishes what the first one staged, so it is made only when the add
		// succeeded and partadd_stage is not negative.
		if (P_PartialAddWadFile(name) && partadd_stage >= 0)
			P_MultiSetupWadFiles(true);
		return;
	}
	P_RunVDL(name);
}

// Clears the per-level counts before any thing is spawned. CheckSprayCans reads nummapspraycans
// after the spawning, so a count left from the last level would raise a false alarm there.
void ResetCounters(bool reloadinggamestate)
{
	leveltime = 0;
	modulothing = 0;
	P_SetFreezeLevel(0);
	P_SetFreezeCheat(0);
	K_TimerReset();
	nummaprings = numgotboxes = nummapboxes = numtargets = maptargets = 0;
	K_ResetBattle();
	nummapspraycans = numchallengedestructibles = numcheatchecks = 0;
	// Reloading a game state continues the same stay on the map, so its time is kept.
	if (!reloadinggamestate)
		timeinmap = 0;
	stagefailed = true;
	P_FreeQuakes();
}

void ResetPlayers()
{
	if (!Music_Playing("credits"))
		S_StopMusicCredit();
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		// Outside a Grand Prix each slot starts the level with 3 lives; within one, the lives
		// carry over from round to round.
		if (!G_GrandPrixRunning())
			players[slot].lives = 3;
		G_PlayerReborn(slot, true);
		K_UpdateShrinkCheat(slot);
	}
	// Exit state from the last round must go, or the new level would start with a countdown
	// already running.
	exitfadestarted = false;
	musiccountdown = exitcountdown = racecountdown = 0;
	g_exit = exitcondition_t{};
}

// The value of a gametype's speed that leaves the choice to the mode. It is -1 stored in a signed
// byte: cast to uint8_t, -1 becomes 255.
uint8_t OpenSpeed()
{
	return 255;
}

// Picks gamespeed and franticitems for the round. A gametype with a fixed speed keeps it, except
// that tutorialchallenge 2 sets speed 1 whatever the gametype says. With an open speed the choice
// falls to the Grand Prix, then the attack modes, then the server's settings. franticitems can be
// turned on only in the last of these cases.
void ChooseGameSpeed()
{
	const int8_t fixed = gametypes[gametype] ? gametypes[gametype]->speed : -1;
	const bool open = fixed == -1 || static_cast<uint8_t>(fixed) == OpenSpeed();
	gamespeed = open ? 0 : static_cast<uint8_t>(fixed);
	franticitems = false;
	if (K_PodiumSequence())
		return; // the players' podium positions become their race positions
	if (tutorialchallenge == 2)
		gamespeed = 1;
	else if (G_GrandPrixRunning())
	{
		if (open)
			gamespeed = G_GrandPrixSpeed();
	}
	else if (modeattacking)
	{
		// For an open speed, a catcher gametype without encore gives 1, and everything else gives
		// 2, including a catcher in encore.
		if (open)
			gamespeed = (gametyperules & GTR_CATCHER) && !encoremode ? 1 : 2;
	}
	else
	{
		// A kartspeed of -1 means the scrambled speed, where 255 stands for none chosen and falls
		// back to 1. So -1 with speedscramble 2 gives 2, and -1 with 255 gives 1.
		if (open)
			gamespeed = cv_kartspeed.value == -1 ? (speedscramble == 255 ? 1 : speedscramble)
												 : static_cast<uint8_t>(cv_kartspeed.value);
		franticitems = cv_kartfrantic.value != 0;
	}
}

void ResetRoundState()
{
	battleovertime = {};
	// Both scrambles serve one round and go back to 255 here. ChooseGameSpeed reads speedscramble,
	// so it has to run before this function.
	encorescramble = speedscramble = 255;
	K_ResetSpecialStage();
	K_ResetBossInfo();
	g_endcam = false;
	// The title and credits tunes stop unless the game is still showing what they belong to.
	if (demo.attract != DEMO_ATTRACT_TITLE && gamestate != GS_TITLESCREEN)
		Music_Stop("title");
	if (demo.attract != DEMO_ATTRACT_CREDITS)
		Music_Stop("credits");
}

// Plays the transition into encore mode, which needs encoremode on and prevencoremode off; staying
// in encore from one round to the next shows nothing. It runs before FreePreviousLevel, while the
// old picture is still there to be inverted.
void EncoreEntryWipe(bool reloadinggamestate)
{
	if (reloadinggamestate)
	{
		// Making the wipe state equal to the current state leaves no pending change of state to
		// wipe for.
		wipegamestate = gamestate;
		return;
	}
	if (!encoremode || prevencoremode || modeattacking || demo.rewinding)
		return;
	// Without a renderer nothing is drawn or played, but the same holds of 52 and 26 tics are
	// kept, so the transition still takes its time there.
	if (RendererOff())
	{
		F_RunWipe(13, wipedefs[13], false, "FADEMAP1", false, true);
		HoldWipe(52);
		F_RunWipe(1, wipedefs[1], false, "FADEMAP0", false, false);
		HoldWipe(26);
		return;
	}
	Music_StopAll();
	F_WipeStartScreen();
	V_EncoreInvertScreen();
	F_WipeEndScreen();
	S_StartSound(nullptr, 979);
	F_RunWipe(12, wipedefs[12], false, nullptr, false, false);
	HoldWipe(52);
	S_StartSound(nullptr, 980);
	F_WipeStartScreen();
	V_DrawFill(0, 0, 320, 200, 0);
	F_WipeEndScreen();
	F_RunWipe(13, wipedefs[13], false, "FADEMAP1", false, true);
	F_WipeStartScreen();
	V_DrawFill(0, 0, 320, 200, 31);
	F_WipeEndScreen();
	F_RunWipe(1, wipedefs[1], false, "FADEMAP0", false, false);
	HoldWipe(26);
}

// Whether this start is a retry of an attack mode. P_LoadLevel sets it before MusicAndEntryWipe,
// which then leaves out the start sound, and FinishLevel reads it again to leave out the pre-level
// title card.
bool levelretried = false;

// Chooses the level music and the wipe that covers the old picture. A rewind or a game state
// reload skips both, since play goes on in the same level.
void MusicAndEntryWipe(bool fromnetsave, bool reloadinggamestate)
{
	if (demo.rewinding || reloadinggamestate)
		return;
	// An attract demo draws one number from the music random stream instead of loading level music
	// here.
	if (demo.attract)
		P_Random(PR_MUSICSELECT);
	else if (K_PodiumSequence())
		P_LoadLevelMusic();
	else if (gamestate == GS_LEVEL)
	{
		if (levelretried)
			pausedelay = -3;
		// For a network save this step leaves the music alone.
		if (!fromnetsave)
		{
			P_ResetLevelMusic();
			P_LoadLevelMusic();
		}
	}
	if (gamestate == GS_TITLESCREEN)
		return;

	// The defaults are a fade to colour 31 with wipe 1 and FADEMAP0. A start sound or encore mode
	// switches to colour 0, wipe 13 and FADEMAP1. The last line derives the fade map from the
	// colour, so the three values have to change together.
	int32_t fadecolour = 31, wipekind = 1;
	int32_t sound = 0;
	if (K_PodiumSequence() && K_PodiumHasEmerald())
		sound = 428;
	else if (gametyperules & GTR_SPECIALSTART)
		sound = 512;
	else if (skipstats == 1 && !(gametyperules & GTR_BOSS))
		sound = 437;
	if (sound || encoremode)
	{
		// A retry stays silent but keeps the wipe that goes with the sound.
		if (sound && !levelretried)
			S_StartSound(nullptr, sound);
		fadecolour = 0;
		wipekind = 13;
	}
	// The request to skip the wipe is good for one level start, so it is cleared as it is used.
	// The start sound above has played by then.
	if (g_attractnowipe)
	{
		g_attractnowipe = false;
		return;
	}
	if (RendererOff())
		return;
	F_WipeStartScreen();
	V_DrawFill(0, 0, 320, 200, fadecolour);
	F_WipeEndScreen();
	F_RunWipe(wipekind, wipedefs[wipekind], false, fadecolour == 31 ? "FADEMAP0" : "FADEMAP1", false, false);
}

// ------------------------------------------------------------------ steps 15 to 21

void FreePreviousLevel()
{
	R_FlushTranslationColormapCache();
	if (rendermode == render_opengl)
		levelstart_hooks.clear_legacy_textures();
	G_FreeGhosts();
	Patch_FreeTags(ZT_PATCH_LOWPRIORITY, ZT_PATCH_ROTATED);
	P_UnloadLevel();
}

void InitLevelRuntime()
{
	R_InitializeLevelInterpolators();
	P_InitThinkers();
	P_InitTIDHash();
	R_InitMobjInterpolators();
	P_InitCachedActions();
	K_ClearPersistentMessages();
}

void OpenMap(const mapheader_t *header)
{
	maplumpname = header->lumpname;
	lastloadedmaplumpnum = static_cast<lumpnum_t>(header->maplump);
	// A missing lump is caught here, before the converted number can reach vres_GetMap as a lump
	// index.
	if (header->maplump == -1)
		I_Error("Map %s not found.\n", header->lumpname);
	curmapvirt = vres_GetMap(lastloadedmaplumpnum);
}

void SetupColormaps(const mapheader_t *header)
{
	const char *name = encoremode ? "ENCORE" : "TWEAKMAP";
	const vreslump_t *remap = vres_Find(curmapvirt, name);
	// The remap has one byte for each of the 256 palette colours, so another size is fatal. A map
	// without the lump passes null and gets no remap.
	if (remap && remap->size != 256)
		I_Error("%s: %s lump is not 256 bytes (actual size %s bytes)\nMake sure the lump is a raw flat or in YRVO "
				"Encore format and 16x16",
			header->lumpname, name, sizeu1(remap->size));
	R_ReInitColormaps(header->palette, remap ? remap->data : nullptr);
	CON_SetupBackColormap();
}

// ------------------------------------------------------------------ step 24: map things

bool IsFirstPassType(uint16_t type)
{
	return type == MT_AXIS_NUM || type == MT_AXISTRANSFER_NUM || type == MT_AXISTRANSFERLINE_NUM ||
		type == MT_LOOPCENTERPOINT_NUM;
}

// Things another step spawns: capsules, and the medals a network save restores.
bool IsSpawnedLater(uint16_t type, bool fromnetsave)
{
	return type == MT_ITEMCAPSULE_NUM || (type == MT_BATTLECAPSULE_NUM && gametype != GT_TUTORIAL) ||
		(fromnetsave && type == MT_EMBLEM_NUM);
}

// Loop end points pair up by tid, then by their first argument; each equal
// neighbouring pair spawns the item line between them.
void SpawnLoopLines(std::vector<mapthing_t *> &endpoints)
{
	// The stable sort keeps equal keys in map order, so the same map gives the same pairs on every
	// machine.
	std::stable_sort(endpoints.begin(), endpoints.end(), [](const mapthing_t *a, const mapthing_t *b) {
		if (a->tid != b->tid)
			return a->tid < b->tid;
		return a->args[0] < b->args[0];
	});
	// Pairs are taken greedily. With three ends of tid 5 and argument 0 followed by one of tid 7,
	// the first two make a line, the third matches nothing and is passed over, and the loop stops
	// at the last. An empty list or a single end spawns nothing, and writing the limit as i + 1
	// keeps the unsigned size from wrapping at zero.
	for (std::size_t i = 0; i + 1 < endpoints.size();)
	{
		mapthing_t *a = endpoints[i];
		mapthing_t *b = endpoints[i + 1];
		if (a->tid == b->tid && a->args[0] == b->args[0])
		{
			P_SpawnItemLine(a, b);
			i += 2;
		}
		else
			i++;
	}
}

// Spawns in three stages: the first-pass types, then the remaining things in map order, then the
// lines between loop ends. Loop ends are set aside during the second stage, because a pair can be
// matched only once all of them are known. The mobj links are cleared just before a thing is
// handled, so none points into the old level; types left for another step keep theirs untouched.
void SpawnMapThings(bool fromnetsave)
{
	std::size_t loopends = 0;
	for (std::size_t i = 0; i < nummapthings; i++)
	{
		mapthing_t *mt = &mapthings[i];
		if (mt->type == MT_LOOPENDPOINT_NUM)
			loopends++;
		if (!IsFirstPassType(mt->type))
			continue;
		mt->mobj = nullptr;
		P_SpawnMapThing(mt);
	}

	std::vector<mapthing_t *> endpoints;
	endpoints.reserve(loopends);
	for (std::size_t i = 0; i < nummapthings; i++)
	{
		mapthing_t *mt = &mapthings[i];
		if (IsFirstPassType(mt->type) || IsSpawnedLater(mt->type, fromnetsave))
			continue;
		mt->mobj = nullptr;
		if (mt->type == MT_LOOPENDPOINT_NUM)
			endpoints.push_back(mt);
		else
			P_SpawnMapThingOfAnyKind(mt);
	}
	SpawnLoopLines(endpoints);
}

// Runs after SpawnMapThings, when the cans of the map have been counted. More than one is
// reported, but the level still starts.
void CheckSprayCans(bool fromnetsave)
{
	if (fromnetsave || gametype == GT_TUTORIAL || modeattacking)
		return;
	if (tutorialchallenge == 2)
		return; // no spray can can have been collected in the tutorial challenge yet
	if (nummapspraycans > 1)
		CONS_Alert(ALERT_ERROR, "SPRAY CANS: Map has too many Spray Cans (%d)!", nummapspraycans);
}

// ------------------------------------------------------------------ steps 29 to 42

void SetupRace()
{
	// Cleared ahead of the early return, so a level without a circuit does not keep the waypoints
	// and finish line of the one before.
	K_ClearWaypoints();
	K_ClearFinishBeamLine();
	if (!(gametyperules & GTR_CIRCUIT) || gamestate == GS_TITLESCREEN)
		return;
	// A failure is reported and the level goes on; the finish line beam is still tried.
	if (!K_SetupWaypointList())
		CONS_Alert(ALERT_ERROR, "Waypoints were not able to be setup! Player positions will not work correctly.\n");
	if (K_PodiumSequence())
		return; // the podium's waypoints lead to its places, not round a circuit
	if (!K_GenerateFinishBeamLine())
		CONS_Alert(ALERT_ERROR, "No valid finish line beam setup could be found.\n");
}

// Online replays go to "<home>/media/replay/online/<version>/<time>-<map>".
void RecordOnlineReplay()
{
	// The map name becomes part of a file path, so one that is not a plain file name turns the
	// recording off for this round.
	const char *mapname = G_BuildMapName(gamemap);
	if (!mapname || !M_IsPlainFileName(mapname))
	{
		CONS_Alert(ALERT_ERROR, "Map name \"%s\" can't be part of a replay path; not recording.\n",
			mapname ? mapname : "");
		return;
	}
	std::string folder = yrvohome;
	// mkdir makes one folder at a time, so the path is built up part by part. Its result is
	// ignored because the folders usually exist already.
	for (const char *part : {"/media", "/replay", "/online", "/v2.3"})
	{
		folder += part;
		mkdir(folder.c_str(), 0755);
	}
	char path[1024];
	std::snprintf(path, sizeof path, "%s/%ld-%s", folder.c_str(), static_cast<long>(std::time(nullptr)), mapname);
	G_RecordDemo(path);
}

// Start-up work for a fresh round, skipped for a network save, whose round is already under way.
// Map numbers are passed on less one here, as these calls count maps from zero.
void StartRoundRecords()
{
	spectateGriefed = false;
	K_CashInPowerLevels();
	if (modeattacking && !demo.playback)
		P_LoadRecordGhosts();
	numlaps = K_RaceLapCount(static_cast<int16_t>(gamemap - 1));
	wantedcalcdelay = wantedfrequency * 2;
	// These carry over from the previous round unless they are put back here.
	mapreset = 0;
	thwompsactive = false;
	lastLowestLap = 0;
	spbplace = -1;
	G_ClearRetryFlag();
	// A recording the user named is not replaced by the round's own.
	if (gamestate == GS_LEVEL && !demo.playback && multiplayer && !dedicated && !demo.named)
		RecordOnlineReplay();
	levelstart_hooks.load_map_scripts(static_cast<uint16_t>(gamemap - 1));
}

// Last stage of the load, run once the map lumps are freed. A game state reload keeps its cameras
// and director and returns before the title card.
void FinishLevel(bool fromnetsave, bool reloadinggamestate, mapheader_t *header)
{
	if (!reloadinggamestate)
	{
		if (!dedicated)
			P_PlaceChaseCameras();
		K_InitDirector();
	}
	if (!RendererOff() && !titlemapinaction && !reloadinggamestate)
		V_DrawFill(0, 0, 320, 200, 31);
	if (dedicated)
		R_PrecacheLevel();
	// Watching a demo must not count as a visit, so the save data is written only for real play.
	// The visited mark is set first, as the unlock check may depend on it and the save has to
	// include both.
	if (!demo.playback)
	{
		header->records.mapvisited |= MV_VISITED;
		M_UpdateUnlockablesAndExtraEmblems(true, true);
		G_SaveGameData();
	}
	oldbest = G_GetBestTime(static_cast<int16_t>(gamemap - 1));
	P_MapEnd();
	// A binary map is fatal unless the round queue is running to write maps out as text, which
	// needs writetextmap at 1 and a queue that is not empty.
	if (!udmf && !(roundqueue.writetextmap == 1 && roundqueue.size))
		I_Error("Playing binary maps is disabled; please convert to UDMF TEXTMAP and rebuild nodes.");
	if (fromnetsave)
		levelloading = false;
	else
		G_CopyLevelTiccmds();
	if (reloadinggamestate || RendererOff())
		return;
	// The interpolators take the new positions as their starting point; otherwise the first frame
	// would blend from the old level's view.
	R_ResetViewInterpolation(0);
	R_UpdateMobjInterpolators();
	G_StartTitleCard();
	if (WipeStageTitle && !levelretried && !fromnetsave)
		G_PreLevelTitleCard();
	R_CheckFOV();
}

} // namespace

// Returns the level code to its start-up state. The level is unloaded first, then the modules that
// hold pointers or counters from it are reset one by one. A new module with state that outlives a
// level needs its reset added here.
void P_ResetLevelState()
{
	P_UnloadLevel();
	P_ResetStateSetters();
	P_ResetSetupState();
	P_ResetMapDigest();
	levelretried = false;
	mapmusrng = 0;
	P_ResetTicker();
	P_ResetFloorThinkers();
	K_ResetBattle();
	K_ClearFinishBeamLine(); // its ends are objects of the level
	// The boss bar's weak spots and the special stage's catcher are objects of the level too.
	K_ResetBossInfo();
	K_ResetSpecialStage();
	K_ResetWaypointSearches();
	K_ResetTrackComplexity();
	P_ResetSpecials(); // the bosses' switches too
	P_ResetLaps();
	R_ResetSky();
	P_ResetAddonStage();
	P_ResetTextmapWriter();
}

bool P_LoadLevel(bool fromnetsave, bool reloadinggamestate)
{
	mapheader_t *header = Header();
	BeginLoading(reloadinggamestate);
	RunMapVDL(header);
	// Running the VDL can add files, so the header is looked up again instead of trusting the
	// earlier pointer.
	header = Header();
	ResetCounters(reloadinggamestate);
	ResetPlayers();
	ChooseGameSpeed();
	ResetRoundState();
	EncoreEntryWipe(reloadinggamestate);
	levelretried = G_IsModeAttackRetrying() && !demo.playback && !(gametyperules & GTR_BOSS);
	S_StopSounds();
	S_ClearSfx();
	if (!RendererOff())
		V_ReloadPalette();
	MusicAndEntryWipe(fromnetsave, reloadinggamestate);
	F_EndTextPrompt(false, true);
	K_UnsetDialogue();
	// The scripts let go of the old level before FreePreviousLevel frees the objects they refer
	// to.
	levelstart_hooks.forget_level_scripts();

	FreePreviousLevel();
	InitLevelRuntime();
	OpenMap(header);
	SetupColormaps(header);
	if (header->skytexture[0])
		P_SetupLevelSky(header->skytexture, true);
	P_ClearPlayerStarts();
	P_MapStart();
	P_InitSpecials();
	P_ResetSlopes();
	// The steps below need map data, so a failed load ends here with false.
	if (!P_LoadMapFromFile())
		return false;

	P_SpawnSpecials(fromnetsave);
	P_SpawnSlopes(fromnetsave);
	SpawnMapThings(fromnetsave);
	CheckSprayCans(fromnetsave);
	P_InitMinimapInfo(header);
	numcoopstarts = P_CountCoopStarts();
	// Runs after SpawnMapThings, because these specials look for objects that must already exist.
	P_SpawnSpecialsThatRequireObjects(fromnetsave);
	if (!udmf)
	{
		// Binary maps get their waypoint parameters adjusted before SetupRace links the waypoints
		// into a list.
		K_AdjustWaypointsParameters();
		if (roundqueue.writetextmap == 1 && roundqueue.size)
			P_AppendTextmapWaypoints();
	}
	if (!fromnetsave)
		P_SpawnPrecipitation();
	SetupRace();
	// Freed in every mode: a later switch to the legacy renderer builds this level's anew.
	levelstart_hooks.free_legacy_subsectors();
	if (rendermode == render_opengl)
		levelstart_hooks.load_legacy_level();
	if (!fromnetsave)
		StartRoundRecords();
	// The global is cleared before the free, so later steps cannot reach the released map through
	// it. Whatever reads map lumps by way of curmapvirt has to run above this point.
	vres_t *map = curmapvirt;
	curmapvirt = nullptr;
	vres_Free(map);
	FinishLevel(fromnetsave, reloadinggamestate, header);
	return true;
}
