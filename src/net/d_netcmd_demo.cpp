// The replay commands: "playdemo", "timedemo" and "stopdemo".
#include <cstdio>
#include <cstring>
#include <string>

#include "console/command.h"
#include "console/console.h"
#include "core/m_misc.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_demo_info.h"
#include "game/g_demo_timed.h"
#include "game/g_game.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "resources/w_wad.h"

namespace
{

// The replay the name means: a file when it has an extension (an absolute
// path as it is, else under the home folder), else a lump name as given;
// empty when the file's summary can't be read.
std::string ResolveReplay(const char *name, const char *refusal)
{
	if (!FIL_CheckExtension(name))
		return name;
	menudemo_t info{};
	const int length = name[0] == '/' ? std::snprintf(info.filepath, sizeof info.filepath, "%s", name)
									  : std::snprintf(info.filepath, sizeof info.filepath, "%s/%s", yrvohome, name);
	if (length > 0 && static_cast<std::size_t>(length) < sizeof info.filepath)
		G_LoadDemoInfo(&info, true);
	else
		info.type = MD_INVALID; // a longer path would name another file
	if (info.type == MD_INVALID)
	{
		char text[sizeof info.filepath + 64];
		std::snprintf(text, sizeof text, refusal, info.filepath);
		G_ReplayFileRefused(text, info.filepath);
		return {};
	}
	return info.filepath;
}

void Command_Playdemo_f()
{
	if (COM_Argc() < 2)
	{
		CONS_Printf("playdemo <demoname> [-addfiles / -force]:\n");
		CONS_Printf("Play back a demo file. The full path from your Dunv directory must be given.\n\n* With "
					"\"-addfiles\", any required files are added from a list contained within the demo file.\n* With "
					"\"-force\", the demo is played even if the necessary files have not been added.\n");
		return;
	}
	if (netgame)
	{
		CONS_Printf("You can't play a demo while in a netgame.\n");
		return;
	}
	const std::string name = ResolveReplay(COM_Argv(1), "Unable to playdemo %s\n");
	if (name.empty())
		return;
	if (demo.playback)
		G_StopDemo();
	CONS_Printf("Playing back demo '%s'.\n", name.c_str());
	demo.addmissingfiles = COM_Argc() > 2 && std::strcmp(COM_Argv(2), "-addfiles") == 0;
	demo.forceplay = COM_Argc() > 2 && std::strcmp(COM_Argv(2), "-force") == 0;
	G_DoPlayDemoEx(name.c_str(), LUMPERROR);
}

void Command_Timedemo_f()
{
	if (COM_Argc() < 2)
	{
		CONS_Printf("timedemo <demoname> [-csv [<trialid>]] [-quit]: time a demo\n");
		return;
	}
	if (netgame)
	{
		CONS_Printf("You can't play a demo while in a netgame.\n");
		return;
	}
	const std::string name = ResolveReplay(COM_Argv(1), "Unable to timedemo %s\n");
	if (name.empty())
		return;
	timedemo.name = name.substr(0, 255);
	if (demo.playback)
		G_StopDemo();
	timedemo.csv = false;
	timedemo.csv_id.clear();
	timedemo.quit = false;
	for (std::size_t i = 2; i < COM_Argc(); i++)
	{
		if (std::strcmp(COM_Argv(i), "-quit") == 0)
			timedemo.quit = true;
		if (std::strcmp(COM_Argv(i), "-csv") == 0)
		{
			timedemo.csv = true;
			if (i + 1 < COM_Argc() && std::strcmp(COM_Argv(i + 1), "-quit") != 0)
				timedemo.csv_id = COM_Argv(i + 1);
		}
	}
	CONS_Printf("Timing demo '%s'.\n", timedemo.name.c_str());
	// The queued "playdemo" resolves the name again: it gets the name as given.
	G_TimeDemo(COM_Argv(1));
}

void Command_Stopdemo_f()
{
	G_CheckDemoStatus();
	CONS_Printf("Stopped demo.\n");
}

} // namespace

void D_RegisterDemoCommands()
{
	COM_AddCommand("playdemo", Command_Playdemo_f);
	COM_AddCommand("timedemo", Command_Timedemo_f);
	COM_AddCommand("stopdemo", Command_Stopdemo_f);
}
