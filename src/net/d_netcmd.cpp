/*
 * Fills the console and the network command table at start-up, and holds the checks that decide
 * who may use a privileged command. D_RegisterClientCommands is the wider entry point: it first
 * runs D_RegisterServerCommands, then adds the groups a player needs, leaving several out on a
 * dedicated server. Both keep a static flag, so repeated calls do nothing. The permission helpers
 * come in two kinds: those that look at this machine before a console command acts, and those that
 * look at the sender of a command that came over the network.
 */
#include "net/d_netcmd.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"

#include "core/calltrace.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "console/cvars.h"
#include "console/m_config.h"
#include "game/g_input.h"
#include "core/version.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/m_cheat.h"
#include "net/d_netcmd_cheat.h"
#include "net/d_netcmd_game.h"
#include "net/d_netcmd_identity.h"
#include "net/d_netcmd_info.h"
#include "net/d_netcmd_view.h"
#include "net/d_netfil.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"
#include "net/i_tcp.h"
#include "net/k_bans.h"
#include "net/k_zvote.h"
#include "net/mserv.h"
#include "playsim/p_tick.h"
#include "sdl/i_system.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"

static void Command_Quit_f()
{
	// The hook is optional, hence the null test. It has to run before I_Quit, which ends the
	// program.
	if (netxcmdhooks.game_quit)
		netxcmdhooks.game_quit(true);
	I_Quit();
}

// Converts up to ten maps to map text, each written as it loads.
static void Command_WriteTextmap()
{
	// The count includes the command's own name, so argc - 1 is the number of maps: "writetextmap
	// A B" gives 3, which means two maps.
	const std::size_t argc = COM_Argc();
	if (argc < 2)
	{
		CONS_Printf("writetextmap <map> [map2...]: Update a map to the latest UDMF version.\n- Use the full map name, "
					"e.g. QV_TestRun.\n- You can give this command UP TO %d map names and it will convert all of "
					"them.\n- This command generates TEXTMAP files.\n- The location of the generated TEXTMAPs will "
					"appear in the console.\n",
			MAXTEXTMAPCONVERSIONS);
		return;
	}
	if (gamestate == GS_LEVEL)
	{
		CONS_Alert(ALERT_ERROR, "This command cannot be used in-game. Return to the titlescreen first!\n");
		return;
	}
	if (argc - 1 > MAXTEXTMAPCONVERSIONS)
	{
		CONS_Alert(ALERT_ERROR, "Cannot convert more than %d maps. Try again.\n", MAXTEXTMAPCONVERSIONS);
		return;
	}
	// Map numbers are gathered first and converted only after the loop. One bad name therefore
	// cancels the whole request before any map is touched, even if the names ahead of it were
	// good.
	std::vector<uint16_t> maps;
	for (std::size_t i = 1; i < argc; i++)
	{
		// The tests below depend on their order: the range check guards the array index, and the
		// null check guards the read of maplump.
		const uint16_t map = G_MapNumber(COM_Argv(i));
		// A header whose map was never found has nothing to load.
		if (map >= nummapheaders || !mapheaderinfo[map] || mapheaderinfo[map]->maplump == -1)
		{
			CONS_Alert(ALERT_WARNING, "%s: Map doesn't exist. Not doing anything.\n", COM_Argv(i));
			return;
		}
		maps.push_back(map);
	}
	// At least one entry is present here, because argc was 2 or more and each argument either
	// added a number or returned. The order typed is kept, and a map named twice is passed twice.
	G_RunTextmapConversion(maps.data(), maps.size());
}

// The value of dedicated must be settled before the first call. The groups skipped for a dedicated
// server can't be added by calling again, since the flag is already set by then.
void D_RegisterClientCommands()
{
	static bool registered = false;
	if (registered)
		return;
	registered = true;
	D_RegisterServerCommands(); // the server's first, as start-up registers them: the settings' numbers follow
	// Gives each slot a placeholder name by letter: slot 0 becomes "Player A", slot 2 "Player C".
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		std::snprintf(player_names[slot], sizeof player_names[slot], "Player %c", 'A' + slot);
	// What a host uses too: the net commands' receivers and the administration of the game.
	COM_AddCommand("numnodes", Command_Numnodes);
	D_RegisterJoinCommands();
	D_RegisterKickCommands();
	D_RegisterBanCommands();
	RegisterNetXCmd(XD_KICK, Got_KickCmd);
	M_RegisterCheatCommands(); // a dedicated host's operator uses the debug switches ("devmode") too
	if (!dedicated)
	{
		D_RegisterChangeteamCommands();
		D_RegisterPartyCommands();
		D_RegisterDemoCommands();
		D_RegisterViewCommands();
		G_RegisterControlCommands();
	}
	// The player settings stay on a dedicated server too: its settings file may name them.
	CV_RegisterList(cvlist_player);
}

// Judges the local machine, through server and consoleplayer, and prints the refusal itself, so a
// caller need only return on false.
bool D_CheckServerOrAdmin()
{
	if (server || IsPlayerAdmin(consoleplayer))
		return true;
	CONS_Printf("Only the server or a remote admin can use this.\n");
	return false;
}

// Stricter than D_CheckServerOrAdmin: a remote admin is refused as well.
bool D_CheckServerOnly()
{
	if (server)
		return true;
	CONS_Printf("Only the server can use this.\n");
	return false;
}

// Judges the player a command came from, not the local machine, and prints nothing.
// D_IllegalSender does the reporting.
bool D_SentByServerOrAdmin(int32_t sender)
{
	return sender == serverplayer || IsPlayerAdmin(sender);
}

// The format is used as a printf format with one string argument, so it must hold exactly one %s
// and no other conversion. A sender outside 0 to MAXPLAYERS - 1, such as -1, is shown as "?" and
// never indexes player_names.
void D_IllegalSender(int32_t sender, const char *format)
{
	const bool valid = sender >= 0 && sender < MAXPLAYERS;
	CONS_Alert(ALERT_WARNING, format, valid ? player_names[sender] : "?");
	// Every machine that gets here prints the warning, but only the server sends the kick, and
	// only for a sender that is a real slot.
	if (server && valid)
		SendKick(sender, KICKREASON_SYNCH);
}

// The server's receivers, commands and settings, in the order of command completion; the settings take their
// network numbers here, before the player's. The scripts' receivers (LUACMD, LUAFILE) come with the scripts.
void D_RegisterServerCommands()
{
	// This flag is separate from the one in D_RegisterClientCommands, so this function may be
	// called alone first; a later client registration then adds just its own part.
	static bool registered = false;
	if (registered)
		return;
	registered = true;
	D_RegisterIdentityCommands();
	RegisterNetXCmd(XD_PARTYINVITE, Got_PartyInvite);
	RegisterNetXCmd(XD_ACCEPTPARTYINVITE, Got_AcceptPartyInvite);
	RegisterNetXCmd(XD_CANCELPARTYINVITE, Got_CancelPartyInvite);
	RegisterNetXCmd(XD_LEAVEPARTY, Got_LeaveParty);
	RegisterNetXCmd(XD_MAP, Got_Mapcmd);
	RegisterNetXCmd(XD_EXITLEVEL, Got_ExitLevelcmd);
	RegisterNetXCmd(XD_ADDFILE, Got_Addfilecmd);
	RegisterNetXCmd(XD_REQADDFILE, Got_RequestAddfilecmd);
	RegisterNetXCmd(XD_PAUSE, Got_Pause);
	RegisterNetXCmd(XD_RUNVDL, Got_RunVDLcmd);
	RegisterNetXCmd(XD_SETUPVOTE, Got_SetupVotecmd);
	RegisterNetXCmd(XD_MODIFYVOTE, Got_ModifyVotecmd);
	RegisterNetXCmd(XD_PICKVOTE, Got_PickVotecmd);
	RegisterNetXCmd(XD_SCHEDULETASK, Got_ScheduleTaskcmd);
	RegisterNetXCmd(XD_SCHEDULECLEAR, Got_ScheduleClearcmd);
	RegisterNetXCmd(XD_AUTOMATE, Got_Automatecmd);
	RegisterNetXCmd(XD_REQMAPQUEUE, Got_RequestMapQueuecmd);
	RegisterNetXCmd(XD_MAPQUEUE, Got_MapQueuecmd);
	RegisterNetXCmd(XD_CHEAT, Got_Cheat);
	D_RegisterAdminCommands();
	D_RegisterTeamCommands();
	COM_AddCommand("map", Command_Map_f);
	COM_AddDebugCommand("randommap", Command_RandomMap);
	COM_AddCommand("restartlevel", Command_RestartLevel);
	COM_AddCommand("queuemap", Command_QueueMap_f);
	COM_AddCommand("exitgame", Command_ExitGame_f);
	COM_AddCommand("retry", Command_Retry_f);
	COM_AddCommand("exitlevel", Command_ExitLevel_f);
	COM_AddDebugCommand("showmap", Command_Showmap_f);
	COM_AddCommand("mapmd5", Command_Mapmd5_f);
	COM_AddCommand("addfile", Command_Addfile);
	COM_AddDebugCommand("listwad", Command_ListWADS_f);
	COM_AddDebugCommand("listmapthings", Command_ListDoomednums_f);
	COM_AddDebugCommand("cxdiag", Command_cxdiag_f);
	COM_AddCommand("listunusedsprites", Command_ListUnusedSprites_f);
	COM_AddCommand("runvdl", Command_RunVDL);
	COM_AddCommand("pause", Command_Pause);
	COM_AddDebugCommand("gametype", Command_ShowGametype_f);
	COM_AddDebugCommand("version", Command_Version_f);
	COM_AddCommand("mod_details", Command_ModDetails_f);
	COM_AddCommand("quit", Command_Quit_f);
	COM_AddCommand("saveconfig", Command_SaveConfig_f);
	COM_AddCommand("loadconfig", Command_LoadConfig_f);
	COM_AddCommand("changeconfig", Command_ChangeConfig_f);
	COM_AddDebugCommand("isgamemodified", Command_Isgamemodified_f);
	COM_AddDebugCommand("showscores", Command_ShowScores_f);
	COM_AddDebugCommand("showtime", Command_ShowTime_f);
	COM_AddDebugCommand("downloads", Command_Downloads_f);
	// All four names run the same function.
	for (const char *give : {"give", "give2", "give3", "give4"})
		COM_AddDebugCommand(give, Command_ZudaGiveItem_f);
	D_RegisterScheduleCommands();
	COM_AddDebugCommand("eval", Command_Eval);
	COM_AddCommand("writetextmap", Command_WriteTextmap);
	AddMServCommands();
	RegisterNetXCmd(XD_RANDOMSEED, Got_RandomSeed);
	COM_AddDebugCommand("ping", Command_Ping_f);
	RegisterNetXCmd(XD_DISCORD, Got_DiscordInfo);
	COM_AddDebugCommand("numthinkers", Command_Numthinkers_f);
	COM_AddDebugCommand("countmobjs", Command_CountMobjs_f);
	// These settings are registered ahead of cvlist_server, and the player's list follows once
	// this function has returned. Moving a list changes the order in which settings take their
	// network numbers.
	K_RegisterMidVoteCVars();
	CV_RegisterList(cvlist_server);
}
