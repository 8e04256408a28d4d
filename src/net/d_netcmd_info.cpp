// The information commands: each prints what it reports and changes nothing.
#include "net/d_netcmd_info.h"

#include <string>

#include "console/command.h"
#include "console/console.h"
#include "core/version.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "state/g_state.h"
#include "world/p_mapheader.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

#ifndef YRVO_BUILD_DATE
#define YRVO_BUILD_DATE ""
#define YRVO_BUILD_TIME ""
#define YRVO_BUILD_REVISION ""
#define YRVO_BUILD_BRANCH ""
#define YRVO_BUILD_UNCOMMITTED 0
#endif

infohooks_t infohooks;

namespace
{
const mapheader_t *CurrentHeader()
{
	if (gamestate != GS_LEVEL || gamemap < 1 || gamemap > nummapheaders)
		return nullptr;
	return mapheaderinfo[gamemap - 1];
}

bool InALevel()
{
	if (CurrentHeader())
		return true;
	CONS_Printf("You must be in a level to use this.\n");
	return false;
}

void Command_Showmap_f()
{
	if (!InALevel())
		return;
	const mapheader_t &header = *CurrentHeader();
	const char *name = G_BuildMapName(gamemap);
	const bool zone = header.zonttl[0] && !(header.levelflags & LF_NOZONE);
	if (zone && header.actnum)
		CONS_Printf("%s (%d): %s %s %d\n", name, gamemap, header.lvlttl, header.zonttl, header.actnum);
	else if (zone)
		CONS_Printf("%s (%d): %s %s\n", name, gamemap, header.lvlttl, header.zonttl);
	else if (header.actnum)
		CONS_Printf("%s (%d): %s %d\n", name, gamemap, header.lvlttl, header.actnum);
	else
		CONS_Printf("%s (%d): %s\n", name, gamemap, header.lvlttl);
}

void Command_Mapmd5_f()
{
	if (!InALevel())
		return;
	char digest[33];
	for (int32_t i = 0; i < 16; i++)
		std::snprintf(digest + 2 * i, 3, "%02x", mapmd5[i]);
	CONS_Printf("%s: %s\n", G_BuildMapName(gamemap), digest);
}

const char *BaseName(const std::string &path)
{
	const std::size_t slash = path.find_last_of('/');
	return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

void Command_ListWADS_f()
{
	CONS_Printf("There are %d wads loaded:\n", numwadfiles);
	for (int32_t i = numwadfiles - 1; i > 0; i--)
	{
		const char *name = BaseName(wadfiles[i]->filename);
		if (i <= mainwads)
			CONS_Printf("\x82 * %.2d\x80: %s\n", i, name);
		else if (wadfiles[i]->gameplay)
			CONS_Printf("   %.2d: %s\n", i, name);
		else
			CONS_Printf("\x86   %.2d: %s\n", i, name);
	}
	if (numwadfiles > 0)
		CONS_Printf("\x82 IWAD\x80: %s\n", BaseName(wadfiles[0]->filename));
}

void Command_ShowGametype_f()
{
	if (gametype >= 0 && gametype < numgametypes && gametypes[gametype] && gametypes[gametype]->name)
		CONS_Printf("Current gametype is %s\n", gametypes[gametype]->name);
	else
		CONS_Printf("Unknown gametype set (%d)\n", gametype);
}

void Command_Version_f()
{
#ifdef NDEBUG
	constexpr const char *buildtype = "Release";
#else
	constexpr const char *buildtype = "Debug";
#endif
	CONS_Printf("Quelvarine %s (%s %s %s %s) ", VERSIONSTRING, YRVO_BUILD_DATE, YRVO_BUILD_TIME, YRVO_BUILD_REVISION,
		YRVO_BUILD_BRANCH);
	CONS_Printf("SDL ");
	CONS_Printf("%s ", I_GetPlatformName());
	if (sizeof(void *) == 8)
		CONS_Printf("64-bit ");
	CONS_Printf("%s ", buildtype);
	if (YRVO_BUILD_UNCOMMITTED)
		CONS_Printf("\x85! UNCOMMITTED CHANGES ! \x80");
	CONS_Printf("\n");
}

void Command_ModDetails_f()
{
	CONS_Printf("Mod App Name: %s\nMod Version: %d\nCode Base:%d\n", "Quelvarine", 4, 220);
}

void Command_Isgamemodified_f()
{
	if (savemoddata)
		CONS_Printf("The game has been modified with an addon using its own save data.\n");
	else if (modifiedgame)
		CONS_Printf("The game has been modified, but is still using Quelvarine save data.\n");
	else
		CONS_Printf("The game has not been modified.\n");
}

bool InAMultiplayerGame()
{
	if (netgame || multiplayer)
		return true;
	CONS_Printf("This only works in a netgame.\n");
	return false;
}

void Command_ShowScores_f()
{
	if (!InAMultiplayerGame())
		return;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (playeringame[slot])
			CONS_Printf("%s's score is %u\n", player_names[slot], players[slot].score);
	CONS_Printf("The pointlimit is %d\n", g_pointlimit);
}

void Command_ShowTime_f()
{
	if (!InAMultiplayerGame())
		return;
	CONS_Printf("The current time is %f.\nThe timelimit is %f\n", leveltime / 35.0, timelimitintics / 35.0);
}

void Command_Eval()
{
	if (COM_Argc() < 2 || !infohooks.eval_math)
		return;
	const int32_t value = infohooks.eval_math(COM_Args());
	CONS_Printf("%f (%d)\n", value / 65536.0, value);
}
} // namespace

void D_RegisterInfoCommands()
{
	COM_AddDebugCommand("showmap", Command_Showmap_f);
	COM_AddCommand("mapmd5", Command_Mapmd5_f);
	COM_AddDebugCommand("listwad", Command_ListWADS_f);
	COM_AddDebugCommand("gametype", Command_ShowGametype_f);
	COM_AddDebugCommand("version", Command_Version_f);
	COM_AddCommand("mod_details", Command_ModDetails_f);
	COM_AddDebugCommand("isgamemodified", Command_Isgamemodified_f);
	COM_AddDebugCommand("showscores", Command_ShowScores_f);
	COM_AddDebugCommand("showtime", Command_ShowTime_f);
	COM_AddDebugCommand("eval", Command_Eval);
}
