// The start-up sequence: folders, base archives and their digests, every
// subsystem in order behind the loading bar, then a game, the intro or the title.
#include "game/d_main.h"

#include <strings.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/s_sound.h"
#include "console/command.h"
#include "console/con_display.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/m_argv.h"
#include "console/m_config.h"
#include "core/i_time.h"
#include "core/m_joinedips.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "app/d_parameters.h"
#include "app/d_startup.h"
#include "acs/acs_interface.h"
#include "app/d_startup_settings.h"
#include "game/f_finale.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "game/m_pw.h"
#include "hwr2/i_video_frame.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "info/info_maincfg.h"
#include "resources/p_mapheader.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_main.h"
#include "hud/f_credits.h"
#include "hud/hu_stuff.h"
#include "hud/st_stuff.h"
#include "kart/k_roulette.h"
#include "math/m_random.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"
#include "objects/p_enemy.h"
#include "info/info.h"
#include "render/r_data.h"
#include "render/r_main.h"
#include "render/r_things.h"
#include "resources/deh_vdl.h"
#include "resources/dehacked.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "sdl/i_joy.h"
#include "sdl/i_services.h"
#include "audio/i_sound.h"
#include "sdl/i_entry.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"
#include "world/p_setup.h"

#include "base_digests.h"

#ifndef YRVO_BUILD_BRANCH
#define YRVO_BUILD_BRANCH ""
#endif

const char *D_GetFancyBranchName()
{
	if (YRVO_BUILD_BRANCH[0])
		return YRVO_BUILD_BRANCH;
	return "\x8B"
		   "detached HEAD"
		   "\x80";
}

namespace
{
constexpr const char *kJoinPrefix = "quelvarine://";

// The base archives in load order; their digests are checked in this order.
constexpr const char *kBaseArchives[] = {"bios.pk3", "scripts.pk3", "gfx.pk3", "textures_general.pk3",
	"textures_quonzones.pk3", "textures_originalzones.pk3", "chars.pk3", "followers.pk3", "maps.pk3", "unlocks.pk3",
	"staffghosts.pk3", "shaders.pk3"};
static_assert(std::size(kBaseArchives) == std::size(kBaseArchiveDigests));

// Game speeds: "-skill" names them; "gamespeed" holds 0 to 2.
constexpr int32_t kSpeedIntense = 1, kSpeedVicious = 2, kSpeedMaster = 3;

void QueueCommandLineCommands(startplan_t &plan)
{
	if (plan.commandsqueued)
		return;
	plan.commandsqueued = true;
	M_PushSpecialParameters();
}

// A "+map" group starts the map itself ("+map MAP01" may be one argument).
bool CommandLineStartsMap()
{
	for (int i = 1; i < myargc; i++)
		if (!strncasecmp(myargv[i], "+map", 4) && (myargv[i][4] == '\0' || myargv[i][4] == ' '))
			return true;
	return false;
}

void Command_Assert_f()
{
	CONS_Printf("No, ssertions are NOT enabled.\n");
}

// A join link starts the program from wherever the link handler runs it:
// the game files are found from the program's own folder.
void ChangeToProgramFolder()
{
	if (!M_GetUrlProtocolArg() || M_CheckParm("-nochdir") || myargc < 1)
		return;
	std::string folder = myargv[0];
	const std::size_t cut = folder.find_last_of("/\\");
	folder = cut == std::string::npos ? "." : folder.substr(0, cut);
	CONS_Printf("%s connect links load game files from the YRVO application's stored directory. Switching to ",
		kJoinPrefix);
	CONS_Printf("%s\n", folder.c_str());
	if (chdir(folder.c_str()) != 0)
		CONS_Alert(ALERT_ERROR, "Couldn't change working directory\n");
}

// The data folder: where "bios.pk3" is found, else the current folder.
void LocateDataFolder()
{
	if (const char *found = I_LocateWad())
		std::snprintf(yrvopath, sizeof yrvopath, "%s", found);
	else if (!getcwd(yrvopath, sizeof yrvopath))
		std::strcpy(yrvopath, ".");
}

std::string DataPath(const char *name)
{
	return std::string(yrvopath) + "/" + name;
}

// The base archives, then each music archive that exists. One holding other
// lumps ends the program; one that cannot be read is queued, so the archive
// reader stops the program with its own reason, as for a base archive.
std::vector<std::string> QueueBaseArchives()
{
	if (!FIL_ReadFileOK(DataPath("bios.pk3").c_str()))
		I_Error("\"bios.pk3\" not found! Expected in %s\nLooked in: %s\nSet QUELVARINEWADDIR to the folder "
				"that holds the base archives.\n",
			yrvopath, I_TriedWadFolders().c_str());
	std::vector<std::string> files;
	for (const char *name : kBaseArchives)
		files.push_back(DataPath(name));
	std::snprintf(configfile, sizeof configfile, "%s/quelconfig.cfg", yrvopath);
	musicwads = 0;
	for (const char *name : {"sounds.pk3", "music.pk3", "altmusic.pk3"})
	{
		const std::string path = DataPath(name);
		if (!FIL_ReadFileOK(path.c_str()))
			continue;
		if (W_VerifyNMUSlumps(path.c_str(), false) == 0)
			I_Error("File %s has been modified with non-music/sound lumps", name);
		files.push_back(path);
		musicwads++;
	}
	return files;
}

// folder + "/" + leaf; a home folder too long for the path is fatal.
template <std::size_t N>
void FolderPath(char (&path)[N], const char *folder, const char *leaf)
{
	if (std::snprintf(path, N, "%s/%s", folder, leaf) >= static_cast<int>(N))
		I_Error("The home folder path is too long: %s", folder);
}

// The home folder, proved writable, with the folders kept in it.
void SetUpHomeFolder()
{
	const char *home = I_UserHome();
	if (!home)
		I_Error("Please set $HOME to your home directory\n");
	FolderPath(yrvohome, home, "quelvarine");
	// Created before the test below: the log was already meant to go there,
	// and "-nolog" must not make the folder missing.
	mkdir(home, 0755);
	mkdir(yrvohome, 0755);
	M_SetDefaultConfigFile();
	FolderPath(savegamename, yrvohome, "quelsav%u.ssg");
	FolderPath(gpbackup, yrvohome, "gpquelsav.bkp");
	FolderPath(luafiledir, yrvohome, "luafiles");

	const std::string probe = std::string(yrvohome) + "/file.tmp";
	std::FILE *file = std::fopen(probe.c_str(), "w");
	if (!file)
		I_Error("Couldn't write in the home folder %s: %s.\nMake it writable, or name another with \"-home\".",
			yrvohome, std::strerror(errno));
	std::fclose(file);
	std::remove(probe.c_str());

	M_LoadJoinedIPs();
	FolderPath(addonsdir, yrvohome, "addons");
	mkdir(addonsdir, 0755);
	FolderPath(downloaddir, addonsdir, "downloads");
}

bool Joining()
{
	return M_GetUrlProtocolArg() || M_CheckParm("-connect");
}

} // namespace

// The "-file" add-ons, unless the command line joins a server without hosting.
std::vector<std::string> D_AddonsOption()
{
	std::vector<std::string> files;
	if ((Joining() && !M_CheckParm("-server")) || !M_CheckParm("-file"))
		return files;
	while (M_IsNextParm())
		files.emplace_back(M_GetNextParm());
	return files;
}

namespace
{

std::vector<const char *> PathList(const std::vector<std::string> &files)
{
	std::vector<const char *> list;
	for (const std::string &file : files)
		list.push_back(file.c_str());
	list.push_back(nullptr);
	return list;
}

// Every queued archive must load: one refused (a byte-identical copy of one
// before it, say) would shift the indexes the digest check compares.
void LoadBaseArchives(const std::vector<std::string> &files)
{
	CONS_Printf("W_InitMultipleFiles(): Adding IWAD and main PWADs.\n");
	W_InitMultipleFiles(PathList(files).data(), false);
	for (std::size_t i = 0; i < files.size(); i++)
		if (i >= numwadfiles || wadfiles[i]->filename != files[i])
			I_Error("%s was not found or not valid.\nCheck the log for more details.", files[i].c_str());

	// Each base archive must be the one this build made; a mismatch is fatal.
	mainwads = 0;
	W_VerifyFileMD5(0, kBaseArchiveDigests[0]);
	while (mainwads + 1u < std::size(kBaseArchiveDigests))
	{
		mainwads++;
		W_VerifyFileMD5(mainwads, kBaseArchiveDigests[mainwads]);
	}
}

void LoadAddons(const std::vector<std::string> &files)
{
	CONS_Printf("W_InitMultipleFiles(): Adding external PWADs.\n");
	if (!files.empty())
		W_InitMultipleFiles(PathList(files).data(), true);
}

// "-password" goes to the server's administrator check and nowhere else.
void TakePassword()
{
	if (M_CheckParm("-password") && M_IsNextParm())
		D_SetPassword(M_GetNextParm());
}

void TakeGameDataName()
{
	if (!M_CheckParm("-gamedata") || !M_IsNextParm())
		return;
	const char *name = M_GetNextParm();
	if (std::strlen(name) >= sizeof gamedatafilename || !DEH_ValidGameDataName(name))
	{
		CONS_Alert(ALERT_ERROR, "\"-gamedata\": %s can't be used as a game data file name; keeping %s.\n", name,
			gamedatafilename);
		return;
	}
	std::snprintf(gamedatafilename, sizeof gamedatafilename, "%s", name);
}

void StartAudio()
{
	if (dedicated)
		sound_disabled = digital_disabled = true;
	if (M_CheckParm("-noaudio"))
		sound_disabled = digital_disabled = true;
	if (M_CheckParm("-nosound"))
		sound_disabled = true;
	if (M_CheckParm("-nomusic") || M_CheckParm("-nodigmusic"))
		digital_disabled = true;
	if (!sound_disabled || !digital_disabled)
	{
		CONS_Printf("S_InitSfxChannels(): Setting up sound channels.\n");
		I_StartupSound();
		I_InitMusic();
		S_InitSfxChannels();
		S_SetMusicVolume();
	}
	Music_Init();
}

} // namespace

// "-warp": a map by number, lump name or title, or the map an add-on named.
// Without hosting it is a local cheat start: a Grand Prix at gear 2.
void D_WarpOption(startplan_t &plan)
{
	if (!M_CheckParm("-warp") || !M_IsNextParm())
		return;
	const char *word = M_GetNextParm();
	if (strncasecmp(word, "WADNAME", 7) == 0)
	{
		if (wadnamemap <= 0 || wadnamemap > nummapheaders)
			I_Error("Bad '%s' level warp.\n", word);
		plan.warpmap = static_cast<uint16_t>(wadnamemap);
	}
	else
	{
		plan.warpmap = G_FindMapByNameOrCode(word, nullptr);
		if (!plan.warpmap)
			I_Error("Cannot find a map remotely named '%s'\n", word);
	}
	if (!M_CheckParm("-server") && !dedicated)
	{
		G_SetUsedCheats();
		K_ResetGrandPrix();
		roundqueue = roundqueue_t{};
		grandprixinfo.gp = true;
		grandprixinfo.gamespeed = kSpeedIntense;
		grandprixinfo.initialize = true;
		grandprixinfo.wonround = false;
	}
	plan.autostart = true;
}

void D_SplitScreenOption()
{
	if (dedicated || !M_CheckParm("-splitscreen") || !M_IsNextParm())
		return;
	const int32_t players = std::atoi(M_GetNextParm());
	if (players < 1 || players > MAXSPLITSCREENPLAYERS)
		return;
	CV_StealthSetValue(&cv_splitplayers, players);
	splitscreen = static_cast<uint8_t>(players - 1);
}

// "-record NAME": a recording the player asked for, kept under that name (a
// relative one in the home folder, where "playdemo" looks).
void D_RecordOption(startplan_t &plan)
{
	if (!M_CheckParm("-record") || !M_IsNextParm())
		return;
	std::filesystem::path name = M_GetNextParm();
	if (strcasecmp(name.extension().c_str(), ".lmp") == 0)
		name.replace_extension();
	if (name.is_relative())
		name = std::filesystem::path(yrvohome) / name;
	G_RecordDemo(name.c_str());
	demo.named = true;
	plan.autostart = true;
}

// "-playdemo"/"-timedemo": the words after it make one file name.
bool D_ReplayOption()
{
	const bool timed = M_CheckParm("-timedemo") != 0;
	if (!timed && !M_CheckParm("-playdemo"))
		return false;
	std::string name;
	while (M_IsNextParm())
	{
		if (!name.empty())
			name += ' ';
		name += M_GetNextParm();
	}
	if (name.empty())
		return false;
	if (dedicated)
	{
		CONS_Alert(ALERT_WARNING, "A dedicated server plays no replays; starting its map instead.\n");
		return false;
	}
	if (!std::filesystem::path(name).has_extension())
		name += ".lmp";
	CONS_Printf("Playing demo %s.\n", name.c_str());
	if (timed)
		G_TimeDemo(name.c_str());
	else
	{
		demo.quitafterplaying = true;
		G_DeferedPlayDemo(name.c_str());
	}
	G_SetGamestate(GS_NULL);
	wipegamestate = GS_NULL;
	return true;
}

namespace
{

// The boot map a definition file names starts the game unless "-warp" chose one.
void TakeBootMap(startplan_t &plan)
{
	if (!bootmap || plan.warpmap)
		return;
	const uint16_t index = G_MapNumber(bootmap);
	if (index >= nummapheaders)
		I_Error("Cannot warp to map %s (not found)\n", bootmap);
	plan.warpmap = static_cast<uint16_t>(index + 1);
	plan.autostart = true;
}

void ApplyLocalProfiles()
{
	if (dedicated)
		return;
	PR_ApplyProfile(static_cast<uint8_t>(cv_ttlprofilen.value), 0);
	for (int32_t i = 1; i < cv_splitplayers.value && i < MAXSPLITSCREENPLAYERS; i++)
		PR_ApplyProfile(static_cast<uint8_t>(cv_lastprofile[i].value), static_cast<uint8_t>(i));
	const char *const options[] = {"-profile", "-profile2", "-profile3", "-profile4"};
	for (uint8_t i = 0; i < std::size(options); i++)
		if (M_CheckParm(options[i]) && M_IsNextParm())
		{
			const int32_t num = std::atoi(M_GetNextParm());
			if (num >= 0 && num < PR_GetNumProfiles())
				PR_ApplyProfile(static_cast<uint8_t>(num), i);
		}
}

void TakeGametype()
{
	if (!M_CheckParm("-gametype") || !M_IsNextParm())
		return;
	const char *word = M_GetNextParm();
	int32_t type = G_GetGametypeByName(word);
	if (type < 0)
	{
		char *end = nullptr;
		const long number = std::strtol(word, &end, 10);
		if (end == word || *end || number < 0 || number >= numgametypes)
			return;
		type = static_cast<int32_t>(number);
	}
	const int16_t old = gametype;
	G_SetGametype(static_cast<int16_t>(type));
	D_GameTypeChanged(old);
}

} // namespace

// "-skill": a speed name or number; the fast gears need their unlocks.
void D_SkillOption()
{
	if (!M_CheckParm("-skill") || !M_IsNextParm())
		return;
	const char *word = M_GetNextParm();
	constexpr const char *names[] = {"Relaxed", "Intense", "Vicious", "Master"};
	int32_t speed = -1;
	for (int32_t i = 0; i < 4; i++)
		if (!strcasecmp(word, names[i]))
			speed = i;
	if (speed < 0)
	{
		char *end = nullptr;
		const long number = std::strtol(word, &end, 10);
		if (end == word || *end || number < 0 || number > 3)
			return;
		speed = static_cast<int32_t>(number);
	}
	if (speed >= kSpeedVicious && !M_SecretUnlocked(SECRET_HARDSPEED, true))
		return;
	if (speed == kSpeedMaster && !M_SecretUnlocked(SECRET_MASTERMODE, true))
		return;
	const int32_t gear = speed == kSpeedMaster ? kSpeedVicious : speed;
	if (grandprixinfo.gp)
	{
		grandprixinfo.masterbots = speed == kSpeedMaster;
		grandprixinfo.gamespeed = static_cast<uint8_t>(gear);
	}
	CV_StealthSetValue(&cv_kartspeed, gear);
}

void D_TakeCupOfWarpedLevel(uint16_t map)
{
	const mapheader_t *header = map >= 1 && map <= nummapheaders ? mapheaderinfo[map - 1] : nullptr;
	cupheader_t *cup = header ? header->cup : nullptr;
	// A queue already made (the map writer's, the command line's) is kept.
	if (!grandprixinfo.gp || grandprixinfo.cup || !cup || cup->numlevels == 0 || cup->cachedlevels[0] != map - 1 ||
		roundqueue.size > 0)
		return;
	grandprixinfo.cup = cup;
	roundqueue = roundqueue_t{};
	G_GPCupIntoRoundQueue(cup, static_cast<uint8_t>(gametype), cv_kartencore.value == 1);
	roundqueue.position = roundqueue.roundnum = 1;
}

namespace
{

// The server starts its map: the warp, else the gametype's first.
void StartServerMap(startplan_t &plan, bool gametypegiven)
{
	uint16_t map = plan.warpmap;
	if (!map)
	{
		const uint16_t first = G_GetFirstMapOfGametype(gametype); // 0-based
		if (first >= nummapheaders)
			I_Error("Can't get first map of gametype\n");
		map = static_cast<uint16_t>(first + 1);
	}
	if (map != 1 && M_MapLocked(map))
		G_SetUsedCheats();
	if (grandprixinfo.gp && mapheaderinfo[map - 1])
	{
		if (!gametypegiven)
		{
			const int16_t guessed = G_GuessGametypeByTOL(mapheaderinfo[map - 1]->typeoflevel);
			if (guessed >= 0 && guessed != gametype)
			{
				const int16_t old = gametype;
				G_SetGametype(guessed);
				D_GameTypeChanged(old);
			}
		}
		multiplayer = true;
		G_SetUsedCheats();
		D_TakeCupOfWarpedLevel(map);
	}
	// As the "map" command does: the map change needs a running session.
	if (!Playing())
		SV_StartSinglePlayerServer(gametype, netgame);
	D_MapChange(map, gametype, cv_kartencore.value == 1, true, 0, false, false);
}

void StartGame(startplan_t &plan)
{
	gameaction = GA_NOTHING;
	CV_ClearChangedFlags();
	QueueCommandLineCommands(plan);
	COM_BufExecute();
	const bool gametypegiven = M_CheckParm("-gametype") != 0;
	TakeGametype();
	D_SkillOption();
	if (server && (dedicated || !CommandLineStartsMap()))
		StartServerMap(plan, gametypegiven);
}
} // namespace

namespace
{
// The folders, the queue of base archives and the home folder.
void StartFolders(startplan_t &plan)
{
	M_StartupLocale();
	P_ClearRandom(0);
	M_FindResponseFile();
	// Before the data folder becomes the working folder.
	D_AnchorRelativePaths();
	G_LoadGameSettings();
	DEH_TableCheck();
	ChangeToProgramFolder();
	LocateDataFolder();
	plan.basefiles = QueueBaseArchives();

	setvbuf(stdout, nullptr, _IONBF, 0);
	devparm = M_CheckParm("-debug") != 0;
	if (devparm)
		CONS_Printf("Development mode ON.\n");
	dedicated = M_CheckParm("-dedicated") != 0;
	M_ClearJoinedIPs();
	SetUpHomeFolder();

	std::srand(static_cast<unsigned>(std::time(nullptr)));
	for (int i = 0; i < 3; i++)
		std::rand();
	TakePassword();
}

// Memory, the clock and every archive, behind loading steps 1 to 4.
void LoadArchives(startplan_t &plan)
{
	CONS_Printf("Z_Init(): Init zone memory allocation daemon. \n");
	Z_Init();
	CON_SetLoadingProgress(1);

	M_NewGameDataStruct();
	COM_Init();
	COM_AddDebugCommand("assert", Command_Assert_f);
	K_RegisterRouletteCommands();
	plan.addons = D_AddonsOption();
	if (M_CheckParm("-server") || dedicated)
		server = netgame = true;

	P_PatchInfoTables();
	P_AttachBuiltinActions();
	CONS_Printf("I_InitializeTime()...\n");
	// The worker pool was started with the system layer, before this.
	I_InitializeTime();
	CON_SetLoadingProgress(2);
	P_BackupTables();

	deh_startupfiles = true;
	LoadBaseArchives(plan.basefiles);
	F_LoadCreditsDefinitions();
	V_ReloadPalette();
	P_InitMapData();
	basenummapheaders = nummapheaders;
	basenumkartcupheaders = numkartcupheaders;
	CON_SetLoadingProgress(3);

	LoadAddons(plan.addons);
	deh_startupfiles = false;
	P_InitMapData();
	CON_SetLoadingProgress(4);
}

// Graphics, HUD, console, settings, game data, renderer, audio and scripts,
// behind loading steps 5 to 14.
void StartSubsystems()
{
	M_PasswordInit();
	CONS_Printf("I_StartupGraphics()...\n");
	// A dedicated server opens no window; this call only notes that.
	I_StartupGraphics();
	I_StartDisplayUpdate();
	// Nobody plays at a dedicated server's own machine: it opens no game controllers.
	if (!dedicated)
		I_StartupInput();
	HWR_AddCommands();
	SCR_Startup();
	R_InitTranslucencyTables();
	if (!dedicated)
		R_StartBlendTables();
	CON_SetLoadingProgress(5);

	CONS_Printf("HU_Init()...\n");
	HU_Init();
	CON_Init();
	CON_SetLoadingProgress(6);

	D_RegisterStartupSettings();
	M_Init();
	M_FirstLoadConfig();
	PR_LoadProfiles();
	SV_LoadStats();
	VID_PrepareModeList();
	SCR_CheckDefaultMode();
	if (M_CheckParm("-noupload"))
		COM_BufAddText("downloading 0\n");
	TakeGameDataName();

	G_LoadGameData();
	wipegamestate = gamestate;
	CON_SetLoadingProgress(7);

	CONS_Printf("R_InitTextureData()...\n");
	R_InitTextureData();
	CON_SetLoadingProgress(8);
	CONS_Printf("R_InitSprites()...\n");
	R_InitSprites();
	CON_SetLoadingProgress(9);
	CONS_Printf("R_InitSkins()...\n");
	R_InitSkins();
	// The model list was read when the window opened, before there were skins.
	if (rendermode == render_opengl)
		for (int32_t skin = 0; skin < numskins; skin++)
			HWR_AddPlayerModel(skin);
	CON_SetLoadingProgress(10);
	CONS_Printf("R_Init(): Init YRVO refresh daemon.\n");
	R_Init();
	CON_SetLoadingProgress(11);

	StartAudio();
	CON_SetLoadingProgress(12);
	S_InitMusicDefs();
	CONS_Printf("ST_Init(): Init status bar.\n");
	ST_Init();
	CON_SetLoadingProgress(13);
	CONS_Printf("ACS_Init(): Init Action Code Script VM.\n");
	ACS_Init();
	CON_SetLoadingProgress(14);
}

// The player's or the server host's own script, run after the configuration,
// before the command line's "+" commands. A server host is told when it is
// missing; a player's is optional.
void RunStartupScript()
{
	char line[sizeof yrvohome + 48];
	if (dedicated)
		std::snprintf(line, sizeof line, "exec \"%s/quelserv.cfg\"\n", yrvohome);
	else
		std::snprintf(line, sizeof line, "exec \"%s/quelexec.cfg\" -noerror\n", yrvohome);
	COM_ImmedExecute(line);
}

// The options that choose the start, the network check (loading step 15),
// then a game, the intro or the title.
void StartGameOrTitle(startplan_t &plan)
{
	D_WarpOption(plan);
	D_SplitScreenOption();
	CONS_Printf("D_CheckNetGame(): Checking network game status.\n");
	if (D_CheckNetGame())
		plan.autostart = true;
	CON_SetLoadingProgress(15);
	SV_LoadBans();

	if (splitscreen && !M_CheckParm("-connect"))
	{
		multiplayer = true;
		plan.autostart = true;
	}
	D_RecordOption(plan);
	RunStartupScript();
	if (!plan.autostart)
		QueueCommandLineCommands(plan);

	// A replay skips the boot map, the profiles and the server's files.
	if (!D_ReplayOption())
	{
		TakeBootMap(plan);
		ApplyLocalProfiles();
		SV_SaveStats();
		SV_SaveBans();
	}
	if (plan.autostart || netgame)
		StartGame(plan);
	else
	{
		if (M_CheckParm("-skipintro"))
			F_StartTitleScreen();
		else
			F_StartIntro();
		// The title asks for a profile, unless "-profile" chose one: a player who joins a game from the command line
		// keeps it (its key signs the challenges of every level).
		if (!M_CheckParm("-profile"))
			CV_StealthSetValue(&cv_currprofile, -1);
	}

	CON_ToggleOff();
	if (!dedicated)
		DRPC_Init();
	if (con_startup_loadprogress != CON_LOADINGSTEPS)
		I_Error("Something is wrong with the loading bar! (got %d, expected %d)\n", con_startup_loadprogress,
			CON_LOADINGSTEPS);
}
} // namespace

void D_YRVOMain()
{
	startplan_t plan;
	StartFolders(plan);
	LoadArchives(plan);
	StartSubsystems();
	StartGameOrTitle(plan);
}
