// The information commands: each prints what it reports and changes nothing.
#include "net/d_netcmd_info.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "console/command.h"
#include "console/console.h"
#include "core/version.h"
#include "game/g_game.h"
#include "info/info.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "resources/deh_tables.h"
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

constexpr int32_t kMaxDoomednum = 4095;

// Who takes a map-thing number: a type, or none.
struct doomednumuse_t
{
	int32_t type = -1;
	bool doubled = false;
};

std::string OwnerText(int32_t type)
{
	if (type < MT_FIRSTFREESLOT)
		return std::string("\x87hardcode ") + MOBJTYPE_LIST[static_cast<std::size_t>(type)];
	const char *name = FREE_MOBJS[type - MT_FIRSTFREESLOT];
	return std::string("\x81"
					   "freeslot MT_") +
		(name ? name : "?");
}

// The numbers the game itself reads from map things before any type.
void TakeHardcodedNumbers(doomednumuse_t (&uses)[kMaxDoomednum + 1])
{
	for (int32_t d = 1; d <= 16; d++)
		uses[d].type = MT_PLAYER;
	for (int32_t d : {33, 34, 35})
		uses[d].type = MT_PLAYER;
	for (int32_t d = 600; d <= 609; d++)
		uses[d].type = MT_RING;
	for (int32_t d : {750, 777, 778})
		uses[d].type = MT_UNKNOWN;
	for (int32_t d : {1705, 1713})
		uses[d].type = MT_TELEPORTMAN;
}

void Command_ListDoomednums_f()
{
	int32_t arg = 1;
	const bool nodoubles = COM_Argc() > 1 && !std::strcmp(COM_Argv(1), "-nodoubles");
	if (nodoubles)
		arg++;
	const int32_t numbers = static_cast<int32_t>(COM_Argc()) - arg;
	if (numbers > 2)
	{
		CONS_Printf("listmapthings: \x86too many arguments!\n");
		return;
	}
	int32_t bounds[2] = {1, kMaxDoomednum};
	for (int32_t i = 0; i < numbers; i++)
	{
		const long value = std::strtol(COM_Argv(static_cast<std::size_t>(arg + i)), nullptr, 10);
		if (value < 1 || value > kMaxDoomednum)
		{
			CONS_Printf("arg %d: doomednum \x82%ld \x85out of range (1-4095)\n", i + 1, value);
			return;
		}
		bounds[i] = static_cast<int32_t>(value);
	}
	if (numbers == 1)
		bounds[1] = bounds[0];
	const int32_t low = std::min(bounds[0], bounds[1]), high = std::max(bounds[0], bounds[1]);

	CONS_Printf("\x82"
				"Checking for double defines...\n");
	static doomednumuse_t uses[kMaxDoomednum + 1];
	std::fill(std::begin(uses), std::end(uses), doomednumuse_t{});
	TakeHardcodedNumbers(uses);
	for (int32_t type = 0; type < NUMMOBJTYPES; type++)
	{
		const int32_t d = mobjinfo[type].doomednum;
		if (d < low || d > high || (type >= MT_FIRSTFREESLOT && !FREE_MOBJS[type - MT_FIRSTFREESLOT]))
			continue;
		if (uses[d].type < 0)
		{
			uses[d].type = type;
			continue;
		}
		uses[d].doubled = true;
		const std::string owner = OwnerText(type);
		CONS_Printf("\tdoomednum \x82%d\x80 is \x85"
					"double-defined\x80 by %s%s\n",
			d, owner.c_str(), type < MT_FIRSTFREESLOT ? " <-- MAJOR ERROR" : "");
	}

	CONS_Printf("\x82Printing doomednum usage...\n");
	int32_t first = low;
	if (numbers == 0 && !nodoubles)
	{
		CONS_Printf("\tdoomednums \x82"
					"1-35\x80 are used by \x87hardcode MT_PLAYER\n");
		first = 36;
	}
	for (int32_t d = first; d <= high; d++)
	{
		if (nodoubles && !uses[d].doubled)
			continue;
		if (uses[d].type >= 0)
			CONS_Printf("\tdoomednum \x82%d\x80 is used by %s\n", d, OwnerText(uses[d].type).c_str());
		else
			CONS_Printf("\tdoomednum \x82%d\x80 is \x83"
						"free!%s\n",
				d, d <= 99 ? " (Don't freeslot this low...)" : "");
	}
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
	COM_AddDebugCommand("listmapthings", Command_ListDoomednums_f);
}
