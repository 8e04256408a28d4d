#include "game/d_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "console/con_input.h"
#include "core/memory.h"
#include "game/d_event.h"
#include "game/g_game.h"
#include "net/d_netcmd.h"
#include "objects/info.h"
#include "game/d_startup_settings.h"
#include "sdl/i_system.h"
#include "core/i_time.h"
#include "core/m_misc.h"
#include "sdl/i_services.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "console/m_argv.h"
#include "console/m_config.h"
#include "core/m_joinedips.h"
#include "core/z_zone.h"
#include "render/r_data.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "world/p_setup.h"

#include "base_digests.h"

char yrvohome[256] = ".";
char yrvopath[256] = ".";

int32_t musicwads = 0;

bool dedicated = false;
bool devparm = false;
char *bootmap = nullptr;
char customversionstring[32] = "";

inputevent_t events[MAXEVENTS];
int32_t eventhead = 0;
int32_t eventtail = 0;

void D_ResetMain()
{
	musicwads = 0;
	dedicated = devparm = false;
	Z_Free(bootmap);
	bootmap = nullptr;
	customversionstring[0] = '\0';
	eventhead = eventtail = 0;
}

void D_PostEvent(const inputevent_t *ev)
{
	events[eventhead] = *ev;
	eventhead = (eventhead + 1) & (MAXEVENTS - 1);
}

const char *D_Home()
{
	if (M_CheckParm("-home") && M_IsNextParm())
		return M_GetNextParm();
	return std::getenv("HOME");
}

// The base archives in load order; their digests are checked in this order.
static const char *const kBaseArchives[] = {"bios.pk3", "scripts.pk3", "gfx.pk3", "textures_general.pk3",
	"textures_quonzones.pk3", "textures_originalzones.pk3", "chars.pk3", "followers.pk3", "maps.pk3", "unlocks.pk3",
	"staffghosts.pk3", "shaders.pk3"};
static_assert(std::size(kBaseArchives) == std::size(kBaseArchiveDigests));

// The data folder: where "bios.pk3" is found, else the current folder.
static void LocateDataFolder()
{
	if (const char *found = I_LocateWad())
		std::snprintf(yrvopath, sizeof yrvopath, "%s", found);
	else if (!getcwd(yrvopath, sizeof yrvopath))
		std::strcpy(yrvopath, ".");
}

static std::string DataPath(const char *name)
{
	return std::string(yrvopath) + "/" + name;
}

// The base archives, then each music archive that exists and holds only music
// and sound lumps; one holding anything else ends the program.
static std::vector<std::string> QueueBaseArchives()
{
	if (!FIL_ReadFileOK(DataPath("bios.pk3").c_str()))
		I_Error("\"bios.pk3\" not found! Expected in %s\n", yrvopath);
	std::vector<std::string> files;
	for (const char *name : kBaseArchives)
		files.push_back(DataPath(name));
	musicwads = 0;
	for (const char *name : {"sounds.pk3", "music.pk3", "altmusic.pk3"})
	{
		const std::string path = DataPath(name);
		if (!FIL_ReadFileOK(path.c_str()))
			continue;
		if (W_VerifyNMUSlumps(path.c_str(), false) != 1)
			I_Error("File %s has been modified with non-music/sound lumps", name);
		files.push_back(path);
		musicwads++;
	}
	return files;
}

static std::vector<const char *> PathList(const std::vector<std::string> &files)
{
	std::vector<const char *> list;
	for (const std::string &file : files)
		list.push_back(file.c_str());
	list.push_back(nullptr);
	return list;
}

static void LoadBaseArchives(const std::vector<std::string> &files)
{
	CONS_Printf("W_InitMultipleFiles(): Adding IWAD and main PWADs.\n");
	W_InitMultipleFiles(PathList(files).data(), false);
	// Each base archive must be the one this build made; a mismatch is fatal.
	mainwads = 0;
	W_VerifyFileMD5(0, kBaseArchiveDigests[0]);
	while (mainwads + 1u < std::size(kBaseArchiveDigests))
	{
		mainwads++;
		W_VerifyFileMD5(mainwads, kBaseArchiveDigests[mainwads]);
	}
}

// The "-file" add-ons, unless the command line joins a server without hosting.
static std::vector<std::string> CommandLineAddons()
{
	std::vector<std::string> files;
	const bool joining = M_GetUrlProtocolArg() || M_CheckParm("-connect");
	if ((joining && !M_CheckParm("-server")) || !M_CheckParm("-file"))
		return files;
	while (M_IsNextParm())
		files.emplace_back(M_GetNextParm());
	return files;
}

static void LoadAddons(const std::vector<std::string> &files)
{
	if (files.empty())
		return;
	CONS_Printf("W_InitMultipleFiles(): Adding external PWADs.\n");
	W_InitMultipleFiles(PathList(files).data(), true);
}

// The player's or the server host's own script, run late in start-up (after
// the configuration), before the command line's "+" commands. A server host
// is told when it is missing; a player's is optional.
static void RunStartupScript()
{
	char line[sizeof yrvohome + 48];
	if (dedicated)
		std::snprintf(line, sizeof line, "exec \"%s/quelserv.cfg\"\n", yrvohome);
	else
		std::snprintf(line, sizeof line, "exec \"%s/quelexec.cfg\" -noerror\n", yrvohome);
	COM_ImmedExecute(line);
}

// Stand-in: the real start-up also loads the profiles and the game data and
// starts every subsystem in order behind the loading bar. This one runs the
// steps the engine's foundation and the resource archives have, in their
// place in that order: the base archives with their digest check and the
// map-data scan, then the "-file" add-ons and the scan again, then the
// texture table, the placeholder picture and the characters they hold.
void D_YRVOMain()
{
	D_InstallFoundationHooks();
	M_FindResponseFile();
	G_LoadGameSettings();
	LocateDataFolder();
	const std::vector<std::string> basefiles = QueueBaseArchives();
	dedicated = M_CheckParm("-dedicated") != 0;
	devparm = M_CheckParm("-debug") != 0;
	M_InitJoinedIPArray();

	const char *home = D_Home();
	if (!home)
		I_Error("Please set $HOME to your home directory\n");
	if (std::snprintf(yrvohome, sizeof yrvohome, "%s/quelvarine", home) >= static_cast<int>(sizeof yrvohome))
		I_Error("The home folder path is too long: %s", home);
	mkdir(home, 0755);
	mkdir(yrvohome, 0755);
	M_SetDefaultConfigFile();
	M_LoadJoinedIPs();

	Z_Init();
	COM_Init();
	const std::vector<std::string> addons = CommandLineAddons();
	P_PatchInfoTables();
	// The worker pool was started with the system layer, before this.
	I_InitializeTime();
	P_BackupTables();
	LoadBaseArchives(basefiles);
	P_InitMapData();
	basenummapheaders = nummapheaders;
	basenumkartcupheaders = numkartcupheaders;
	LoadAddons(addons);
	P_InitMapData();
	CONS_Printf("R_InitTextureData()...\n");
	R_InitTextureData();
	W_LoadMissingPatch();
	R_InitSkins();
	D_RegisterBuiltinSettings();
	D_RegisterClientCommands();
	// "bind" exists before the configuration and the start-up scripts run; a
	// dedicated server has no key bindings.
	if (!dedicated)
		CON_InputInit();
	M_FirstLoadConfig();

	// A dedicated server opens no window; this call only notes that.
	I_StartupGraphics();
	SCR_Startup();
	SCR_CheckDefaultMode();
	RunStartupScript();
	M_PushSpecialParameters();
}

// Waits out what is left of the tic in progress.
static void SleepRestOfTic()
{
	const double scale = I_GetTimeScale() / 65536.0;
	const double ticlength = static_cast<double>(I_GetPrecisePrecision()) / (TICRATE * scale);
	const double left = ticlength * (65536 - g_time.timefrac) / 65536.0;
	I_SleepDuration(static_cast<int64_t>(left));
}

// Stand-in: the real main loop hands each due tic to the tic runner (network
// exchange, game logic), draws a frame when one is due and paces by the frame
// cap. This one polls input, runs the command buffer once for each batch of due
// tics and sleeps out the rest of the tic; quit requests end it.
void D_YRVOLoop()
{
	I_UpdateTime();
	uint32_t lasttic = I_GetTime();
	for (;;)
	{
		Z_Frame_Reset();
		I_OsPolling();
		D_ProcessEvents();
		I_UpdateTime();
		if (I_GetTime() != lasttic)
		{
			lasttic = I_GetTime();
			COM_BufTicker();
		}
		SleepRestOfTic();
	}
}
