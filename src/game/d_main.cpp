#include "game/d_main.h"

#include <cstdio>
#include <cstdlib>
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
#include "sdl/i_video.h"
#include "console/m_argv.h"
#include "console/m_config.h"
#include "core/m_joinedips.h"
#include "core/z_zone.h"
#include "resources/w_wad.h"

char yrvohome[256] = ".";
char yrvopath[256] = ".";

bool dedicated = false;
bool devparm = false;
char *bootmap = nullptr;
char customversionstring[32] = "";

inputevent_t events[MAXEVENTS];
int32_t eventhead = 0;
int32_t eventtail = 0;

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
	std::vector<const char *> list;
	for (const std::string &file : files)
		list.push_back(file.c_str());
	list.push_back(nullptr);
	CONS_Printf("W_InitMultipleFiles(): Adding external PWADs.\n");
	W_InitMultipleFiles(list.data(), true);
}

// Stand-in: the real start-up also finds the data folder, loads and checks the
// base archives, loads the profiles and the game data and starts every
// subsystem in order behind the loading bar. This one runs the steps the
// engine's foundation and the resource archives have, in their place in that
// order; without base archives only "-file" add-ons are loaded.
void D_YRVOMain()
{
	M_FindResponseFile();
	G_LoadGameSettings();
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
	LoadAddons(addons);
	D_RegisterBuiltinSettings();
	D_RegisterClientCommands();
	// "bind" exists before the configuration and the start-up scripts run.
	CON_InputInit();
	M_FirstLoadConfig();

	// A dedicated server opens no window; this call only notes that.
	I_StartupGraphics();
	P_PatchInfoTables();
	// The worker pool was started with the system layer, before this.
	I_InitializeTime();
	P_BackupTables();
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
