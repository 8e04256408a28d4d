// Map changes: the MAP net command that starts the same map on every machine,
// the "map" and "exitgame" console commands.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "game/d_main.h"
#include "info/info_gametypes.h"
#include "io/bytereader.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/m_cond.h"
#include "math/m_random.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_game.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"
#include "resources/p_mapheader.h"

// Map commands this machine has sent and not yet seen come back: D_MapChange counts up, Got_Mapcmd
// counts down and stops at zero, since machines that did not send the command receive it too.
int32_t chmappending = 0;
// 1 while a payload built with delay 1 waits in pending; a later D_MapChange with another delay
// clears it, whether it sends that payload or builds a new one.
int32_t mapchangepending = 0;
void (*mapcommand_close_menus)() = [] {};

namespace
{
// MAP flags.
constexpr uint8_t MAPFLAG_ENCORE = 1, MAPFLAG_RESETPLAYERS = 2, MAPFLAG_SKIPCUTSCENE = 4, MAPFLAG_FORCESPECIAL = 8,
				  MAPFLAG_ROUNDQUEUE = 16;

// The last MAP payload built; a delayed change waits here to be sent.
struct mapchangebuffer_t
{
	// The longest payload is 8 bytes: flags, three queue bytes, two for the gametype and two for
	// the map. Put does not check the room, so new fields must be counted against this size.
	uint8_t bytes[16];
	std::size_t length;
};
mapchangebuffer_t pending;

void Put(uint8_t value)
{
	pending.bytes[pending.length++] = value;
}

// Low byte first, the order in which Got_Mapcmd reads it back: 300 goes out as 44, then 1.
void PutU16(uint16_t value)
{
	Put(static_cast<uint8_t>(value));
	Put(static_cast<uint8_t>(value >> 8));
}

// The field order here and the reading order in Got_Mapcmd form one wire format and must change
// together. The random seed is left out, because D_MapChange draws it only when the payload is
// sent.
void BuildPayload(int32_t map, int32_t newgametype, bool encore, bool resetplayers, bool skipprecutscene,
	bool forcespecialstage)
{
	pending.length = 0;
	uint8_t flags = (encore ? MAPFLAG_ENCORE : 0) | (resetplayers ? MAPFLAG_RESETPLAYERS : 0) |
		(skipprecutscene ? MAPFLAG_SKIPCUTSCENE : 0) | (forcespecialstage ? MAPFLAG_FORCESPECIAL : 0);
	const bool queue = roundqueue.sendpending != 0;
	Put(static_cast<uint8_t>(flags | (queue ? MAPFLAG_ROUNDQUEUE : 0)));
	if (queue)
	{
		Put(roundqueue.position);
		Put(roundqueue.size);
		Put(roundqueue.roundnum);
		roundqueue.sendpending = false;
	}
	PutU16(static_cast<uint16_t>(newgametype));
	PutU16(static_cast<uint16_t>(map));
}

// Position, size and round number of the server's queue, kept when legal.
bool ApplyQueueFields(uint8_t position, uint8_t size, uint8_t roundnum, int32_t playernum)
{
	// Position counts from 1, with 0 for none, so it may equal the size: position 3 of 3 is legal,
	// 4 of 3 is not. Only the server's player may set the queue; another admin's map change
	// carrying these fields is refused as a whole.
	if (playernum != serverplayer || position > size || size > ROUNDQUEUE_MAX)
	{
		CONS_Alert(ALERT_WARNING, "Illegal round-queue data received from %s\n", player_names[playernum]);
		if (server && playernum != serverplayer)
			SendKick(playernum, KICK_MSG_CON_FAIL);
		return false;
	}
	roundqueue.position = position;
	// A longer queue blanks the entries it gains: from size 2 to 5, entries 2, 3 and 4. Their
	// contents are not in the payload, so without this they would show leftovers of an earlier
	// queue.
	for (uint8_t i = roundqueue.size; i < size; i++)
		roundqueue.entries[i] = roundentry_t{};
	roundqueue.size = size;
	roundqueue.roundnum = roundnum;
	return true;
}

bool MapLoaded(uint16_t map)
{
	// Map numbers count from 1 and the header table from 0. The range tests come first, as they
	// keep the index inside the table: 0 would otherwise read entry -1.
	return map >= 1 && map <= nummapheaders && mapheaderinfo[map - 1] && mapheaderinfo[map - 1]->maplump != -1;
}

// Works on the gametype and rules already switched to the new round, while gamemap must still name
// the map being left; that fixes its place in Got_Mapcmd between G_SetGametype and G_InitNew. The
// first matching case wins: a forced special stage, a restart of the same special stage, a catcher
// or boss round outside a queue, then gametype 0 as a normal round and others as bonus.
void SetGrandPrixEvent(uint8_t flags, int16_t previousgametype, uint16_t map)
{
	if (!grandprixinfo.gp)
		return;
	const bool samemap = gametype == previousgametype && map == gamemap;
	if (flags & MAPFLAG_FORCESPECIAL)
	{
		grandprixinfo.eventmode = GPEVENT_SPECIAL;
		if (gamedata && !gamedata->everseenspecial)
			gamedata->everseenspecial = true;
	}
	else if (samemap && grandprixinfo.eventmode == GPEVENT_SPECIAL)
		grandprixinfo.eventmode = GPEVENT_SPECIAL;
	else if (!roundqueue.size && (gametyperules & (GTR_CATCHER | GTR_BOSS)))
		grandprixinfo.eventmode = GPEVENT_SPECIAL;
	else
		grandprixinfo.eventmode = gametype == 0 ? GPEVENT_NONE : GPEVENT_BONUS;
}
} // namespace

void D_ResetMapChange()
{
	chmappending = mapchangepending = 0;
	pending = mapchangebuffer_t{};
}

// The delay picks the step: 0 builds and sends, 1 builds and leaves the payload waiting, 2 sends
// what was built before and ignores the other arguments. The map itself changes only when the
// command arrives at Got_Mapcmd.
void D_MapChange(int32_t map, int32_t newgametype, bool encore, bool resetplayers, int32_t delay, bool skipprecutscene,
	bool forcespecialstage)
{
	CONS_Debug(DBG_GAMELOGIC,
		"Map change: mapnum=%d gametype=%d pencoremode=%d presetplayers=%d delay=%d skipprecutscene=%d "
		"pforcespecialstage = %d\n",
		map, newgametype, encore, resetplayers, delay, skipprecutscene, forcespecialstage);
	if (delay != 2)
	{
		BuildPayload(map, newgametype, encore, resetplayers, skipprecutscene, forcespecialstage);
		if (delay == 1)
		{
			mapchangepending = 1;
			return;
		}
	}
	mapchangepending = 0;
	if (!IsPlayerAdmin(consoleplayer))
	{
		// A machine that serves nobody yet starts its server: its own players join it, so none is reset.
		if (server && !serverrunning)
		{
			// Should the server start, the reset bit is cleared in byte 0, where BuildPayload put
			// the flags, without building the payload again.
			SV_SpawnServer();
			if (serverrunning)
				pending.bytes[0] &= static_cast<uint8_t>(~MAPFLAG_RESETPLAYERS);
		}
		if (!Playing())
			return;
	}
	chmappending++;
	uint8_t payload[sizeof pending.bytes + 4];
	std::memcpy(payload, pending.bytes, pending.length);
	std::size_t length = pending.length;
	if (netgame)
	{
		// The sender draws one seed and every machine passes it to P_ClearRandom, so all of them
		// start the map with the same random state. It goes low byte first, after the built
		// payload, and Got_Mapcmd expects it only in a netgame.
		const uint32_t seed = M_RandomizedSeed();
		for (int32_t i = 0; i < 4; i++)
			payload[length++] = static_cast<uint8_t>(seed >> (8 * i));
	}
	SendNetXCmdForPlayer(0, XD_MAP, payload, length);
}

void D_SendPendingMapChange()
{
	if (mapchangepending)
		D_MapChange(0, 0, false, false, 2, false, false);
}

void Got_Mapcmd(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	deferencoremode = forceresetplayers = false;
	// The whole payload first, so that a refused command leaves the next one of the block where it starts.
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint8_t flags = static_cast<uint8_t>(in.little(1));
	uint8_t queue[3] = {};
	// These bytes are read before anything is judged, but applied only after the sender, gametype
	// and map have passed, so that a change refused on those grounds leaves the round queue as it
	// was.
	if (flags & MAPFLAG_ROUNDQUEUE)
		for (uint8_t &field : queue)
			field = static_cast<uint8_t>(in.little(1));
	const int16_t newgametype = static_cast<int16_t>(in.little(2));
	const uint16_t map = static_cast<uint16_t>(in.little(2));
	const uint32_t seed = netgame ? in.little(4) : 0;
	*p = in.cursor();
	if (!in.ok())
	{
		D_IllegalSender(playernum, "Short map change received from %s\n");
		return;
	}
	if (!D_SentByServerOrAdmin(playernum))
	{
		D_IllegalSender(playernum, "Illegal map change received from %s\n");
		return;
	}
	if (chmappending > 0)
		chmappending--;
	// Every machine checks the change against its own tables: one it cannot follow is dropped everywhere alike.
	if (newgametype < 0 || newgametype >= numgametypes)
	{
		CONS_Alert(ALERT_ERROR, "Map change to an unknown gametype (%d) ignored\n", newgametype);
		return;
	}
	if (!MapLoaded(map))
	{
		CONS_Alert(ALERT_ERROR, "Map change to a map that is not loaded (%u) ignored\n", map);
		return;
	}
	if ((flags & MAPFLAG_ROUNDQUEUE) && !ApplyQueueFields(queue[0], queue[1], queue[2], playernum))
		return;
	// Kept because G_SetGametype overwrites gametype, and both D_GameTypeChanged and the Grand
	// Prix event need the old one.
	const int16_t previous = gametype;
	G_SetGametype(newgametype);
	if (gametype != previous)
		D_GameTypeChanged(previous);
	if ((flags & MAPFLAG_ROUNDQUEUE) && roundqueue.position && roundqueue.size)
	{
		// The entry now being played takes over what this command chose. Position 1 is entry 0,
		// and ApplyQueueFields has kept the position within the size.
		roundentry_t &entry = roundqueue.entries[roundqueue.position - 1];
		entry.gametype = static_cast<uint16_t>(gametype);
		entry.encore = (flags & MAPFLAG_ENCORE) != 0;
	}
	SetGrandPrixEvent(flags, previous, map);
	if (netgame)
		P_ClearRandom(seed);
	if (!(flags & MAPFLAG_SKIPCUTSCENE))
		CON_LogMessage("Speeding off to level...\n");
	// "Auto Save" keeps every round's replay; otherwise only a replay the player asks to keep.
	demo.keeprequest = cv_recordmultiplayerdemos.value == 2 ? 1 : 0;
	// The rules are those of the new gametype by now: encore asked for in a gametype without
	// GTR_ENCORE starts as a normal round.
	const bool encore = (flags & MAPFLAG_ENCORE) && (gametyperules & GTR_ENCORE);
	G_InitNew(encore, map, (flags & MAPFLAG_RESETPLAYERS) != 0, (flags & MAPFLAG_SKIPCUTSCENE) != 0);
	DRPC_UpdatePresence();
}

// The "map" command ------------------------------------------------------------------

namespace
{
struct mapoptions_t
{
	std::size_t first = 0; // the first option's argument, or the argument count
	bool force = false, encore = false, server = false, match = false, skill = false, noreset = false,
		 forcespecial = false;
	std::size_t gametypearg = 0, skillarg = 0;
};

// Compares only the length of the option, ignoring case: "-Force" and "-f" both match "-f". So
// does "-forcespecialstage", which therefore sets force as well as its own flag.
bool Prefixed(const char *arg, const char *option)
{
	return !strncasecmp(arg, option, std::strlen(option));
}

mapoptions_t ReadOptions()
{
	mapoptions_t options;
	options.first = COM_Argc();
	for (std::size_t i = 1; i < COM_Argc(); i++)
	{
		const char *arg = COM_Argv(i);
		if (arg[0] != '-')
			continue;
		// Words before the first option form the map name. In "map Blue Lake -gametype Race
		// -force" the first option is argument 3, so MapText(3) joins arguments 1 and 2 into "Blue
		// Lake".
		options.first = std::min(options.first, i);
		options.force = options.force || Prefixed(arg, "-f");
		options.encore = options.encore || Prefixed(arg, "-e");
		if (Prefixed(arg, "-g"))
			options.gametypearg = i;
		options.server = options.server || !strcasecmp(arg, "-server");
		options.match = options.match || !strcasecmp(arg, "-match");
		options.noreset = options.noreset || !strcasecmp(arg, "-noresetplayers");
		options.forcespecial = options.forcespecial || !strcasecmp(arg, "-forcespecialstage");
		if (!strcasecmp(arg, "-skill"))
			options.skill = true, options.skillarg = i;
	}
	return options;
}

} // namespace

int32_t GetGametypeParm(std::size_t i)
{
	if (i + 1 >= COM_Argc())
	{
		CONS_Alert(ALERT_ERROR, "No gametype name follows parameter '%s'.\n", COM_Argv(i));
		return -1;
	}
	const char *name = COM_Argv(i + 1);
	int32_t gt = G_GetGametypeByName(name);
	if (gt < 0)
	{
		// atoi gives 0 for text without a number, which would quietly choose gametype 0, so a name
		// that was not found must start with a digit to be taken as a number.
		if (name[0] < '0' || name[0] > '9')
		{
			CONS_Alert(ALERT_ERROR, "'%s' is not a valid gametype.\n", name);
			return -1;
		}
		gt = std::atoi(name);
		if (gt >= numgametypes)
		{
			CONS_Alert(ALERT_ERROR,
				"Gametype number %d is out of range. Use a number between 0 and %d inclusive. ...Or just use the "
				"name. :v\n",
				gt, numgametypes - 1);
			return -1;
		}
	}
	if (netgame && Playing() && (gametypes[gt]->rules & (GTR_NOMP | GTR_BOSS | GTR_CATCHER)))
	{
		CONS_Alert(ALERT_ERROR, "'%s' is not a net-compatible gametype.\n", name);
		return -1;
	}
	return gt;
}

namespace
{
std::string MapText(std::size_t count)
{
	std::string text;
	for (std::size_t i = 1; i < count; i++)
		text += (i > 1 ? " " : "") + std::string(COM_Argv(i));
	return text;
}

// A session of this machine: a Grand Prix unless hosting or a match; a
// dedicated server hosts.
void StartLocalSession(int32_t gt, const mapoptions_t &options)
{
	multiplayer = true;
	netgame = false;
	SV_StartSinglePlayerServer(gt, options.server);
	if (!options.server && !options.match && gt != GT_TUTORIAL && !dedicated)
	{
		// The reset comes first, or it would wipe the settings made after it. A cv_kartspeed of -1
		// is stored as speed 1.
		K_ResetGrandPrix();
		grandprixinfo.gp = true;
		grandprixinfo.gamespeed = static_cast<uint8_t>(cv_kartspeed.value == -1 ? 1 : cv_kartspeed.value);
		grandprixinfo.masterbots = false;
		grandprixinfo.initialize = true; // the level start sets up the cup's field and rank
	}
	mapcommand_close_menus();
}

// Turns -skill into two settings: 0 to 2 are speeds without master bots, while 3 or "Master" means
// speed 2 with them. Numbers outside 0 to 3 leave both as they were.
void ApplySkill(const mapoptions_t &options)
{
	grandprixinfo.wonround = false;
	if (!options.skill || options.skillarg + 1 >= COM_Argc())
		return;
	static const char *const kNames[] = {"Relaxed", "Intense", "Vicious", "Master"};
	const char *value = COM_Argv(options.skillarg + 1);
	int32_t skill = -1;
	for (int32_t i = 0; i < 4; i++)
		if (!strcasecmp(value, kNames[i]))
			skill = i;
	if (skill < 0)
		skill = std::atoi(value);
	if (skill < 0 || skill > 3)
		return;
	grandprixinfo.masterbots = skill == 3;
	grandprixinfo.gamespeed = static_cast<uint8_t>(skill == 3 ? 2 : skill);
}

bool MapFitsGametype(uint16_t map1, int32_t gt)
{
	// Both values are bit masks; one shared bit is enough. map1 counts from 1, so 0 must be ruled
	// out by the caller.
	const mapheader_t *header = mapheaderinfo[map1 - 1];
	return header && (header->typeoflevel & gametypes[gt]->tol);
}
} // namespace

void Got_ExitLevelcmd(const uint8_t **, const uint8_t *, int32_t playernum)
{
	// No payload: the cursor stays where it is.
	if (gameaction == GA_ROUNDDONE)
		return; // the countdown sends it every tic until the round ends
	if (!D_SentByServerOrAdmin(playernum))
	{
		D_IllegalSender(playernum, "Illegal exitlevel command received from %s\n");
		return;
	}
	if (demo.playback)
		return;
	if (gamestate == GS_LEVEL || gamestate == GS_CREDITS)
		G_FinishExitLevel();
}

// Every refusal comes before StartLocalSession and ApplySkill, so a command that fails leaves
// session and Grand Prix settings untouched. A new check belongs above that point.
void Command_Map_f()
{
	if (Playing() && !server && !IsPlayerAdmin(consoleplayer))
	{
		CONS_Printf("Only the server or a remote admin can use this.\n");
		return;
	}
	if (!Playing() && netgame)
	{
		CONS_Printf("You cannot start a session while joining a server.\n");
		return;
	}
	const mapoptions_t options = ReadOptions();
	const std::string text = MapText(options.first);
	if (text.empty())
	{
		CONS_Printf("map <name / number> [-gametype <type>] [-force]:\n");
		CONS_Printf("Warp to a map, by its name, two character code, with optional \"MAP\" prefix, or by its number "
					"(though why would you).\nAll parameters are case-insensitive and may be abbreviated.\n");
		return;
	}
	const uint16_t map1 = G_FindMapByNameOrCode(text.c_str(), nullptr);
	if (!map1)
	{
		CONS_Alert(ALERT_ERROR, "Could not find any map described as '%s'.\n", text.c_str());
		return;
	}
	const bool hosted = netgame || multiplayer || dedicated;
	if ((!hosted || M_MapLocked(map1) || options.noreset) && !CV_CheatsEnabled())
	{
		CONS_Printf("Cheats must be enabled.\n");
		return;
	}
	const char *lumpname = G_BuildMapName(map1);
	int32_t gt = gametype;
	bool resetplayers = !options.noreset;
	if (options.gametypearg)
	{
		if ((gt = GetGametypeParm(options.gametypearg)) < 0)
			return;
	}
	else if (!Playing() || (grandprixinfo.gp && !netgame))
	{
		// Without -gametype, a map picked outside a game or in a local Grand Prix chooses its own
		// gametype; elsewhere the current one stays. With -force, a map that suits none gets
		// gametype 0.
		gt = G_GuessGametypeByTOL(mapheaderinfo[map1 - 1]->typeoflevel);
		if (gt < 0 && !options.force)
		{
			CONS_Alert(ALERT_WARNING, "%s (%s) doesn't support any known gametype!\n", text.c_str(), lumpname);
			return;
		}
		gt = gt < 0 ? 0 : gt;
		resetplayers = true;
	}
	bool encore = cv_kartencore.value == 1;
	if (options.encore)
	{
		if (!M_SecretUnlocked(SECRET_ENCORE, false) && !encore && !CV_CheatsEnabled())
		{
			CONS_Alert(ALERT_NOTICE, "You haven't unlocked Encore Mode yet!\n");
			return;
		}
		// -encore flips the setting: with cv_kartencore at 1 it asks for a normal round.
		encore = !encore;
	}
	if (!options.force)
	{
		if (gt == gametype && Playing())
			resetplayers = false;
		if (!cht_debug && !cv_skipmapcheck.value && !MapFitsGametype(map1, gt))
		{
			CONS_Alert(ALERT_WARNING, "%s (%s) doesn't support %s mode!\n(Use -force to override)\n", text.c_str(),
				lumpname, gametypes[gt]->name);
			return;
		}
	}
	if (options.server + options.match + options.skill > 1)
	{
		CONS_Alert(ALERT_WARNING,
			"These options can't be combined.\nSelect only one out of -server, -match, or -skill.\n");
		return;
	}
	if (Playing() && ((grandprixinfo.gp ? options.match : options.skill) || (options.server && !netgame)))
	{
		CONS_Alert(ALERT_WARNING, "You are already playing a game.\nReturn to the menu to use this option.\n");
		return;
	}
	if (!Playing())
		StartLocalSession(gt, options);
	if (grandprixinfo.gp)
		ApplySkill(options);
	D_MapChange(map1, gt, encore, resetplayers, 0, false, options.forcespecial);
}

void Command_RandomMap()
{
	int32_t gt = Playing() || !netxcmdhooks.menu_gametype ? gametype : netxcmdhooks.menu_gametype();
	if (!D_CheckServerOrAdmin())
		return;
	for (std::size_t i = 1; i < COM_Argc(); i++)
		if (Prefixed(COM_Argv(i), "-g") && (gt = GetGametypeParm(i)) < 0)
			return;
	if (gt < 0 || gt >= numgametypes)
		return;
	bool encore = false, resetplayers = true;
	uint16_t avoid = UINT16_MAX; // no map
	if (Playing())
	{
		encore = cv_kartencore.value == 1 && (gametypes[gt]->rules & GTR_ENCORE);
		// G_RandMap counts maps from 0 and gamemap from 1, hence the minus 1 here and the plus 1
		// when its result is passed on.
		avoid = static_cast<uint16_t>(gamestate == GS_LEVEL ? gamemap - 1 : prevmap);
		resetplayers = false;
	}
	const uint16_t map = G_RandMap(G_TOLFlag(gt), avoid, false, false, nullptr);
	D_MapChange(map + 1, gt, encore, resetplayers, 0, false, false);
}

void Command_RestartLevel()
{
	if (!D_CheckServerOrAdmin())
		return;
	if (!Playing())
	{
		CONS_Printf("You must be in a game to use this.\n");
		return;
	}
	const bool rules = netxcmdhooks.can_change_rules && netxcmdhooks.can_change_rules(false);
	if (!rules && !CV_CheatsEnabled())
	{
		CONS_Printf("Cheats must be enabled.\n");
		return;
	}
	// 1 always gives encore here and 0 never does; other values keep what the current round has.
	const bool encore = cv_kartencore.value != 0 && (cv_kartencore.value == 1 || encoremode);
	D_MapChange(gamemap, g_lastgametype, encore, false, 0, false, false);
}

void Command_Retry_f()
{
	if (gamestate != GS_LEVEL && gamestate != GS_INTERMISSION)
	{
		CONS_Printf("You must be in a level to use this.\n");
		return;
	}
	if (!grandprixinfo.gp)
	{
		CONS_Printf("This only works in singleplayer games.\n");
		return;
	}
	if (grandprixinfo.eventmode == GPEVENT_BONUS)
	{
		CONS_Printf("You can't retry right now!\n");
		return;
	}
	mapcommand_close_menus();
	G_SetRetryFlag();
}

void Command_ExitLevel_f()
{
	if (!D_CheckServerOrAdmin())
		return;
	const bool rules = netxcmdhooks.can_change_rules && netxcmdhooks.can_change_rules(false);
	if (!rules && !CV_CheatsEnabled())
	{
		CONS_Printf("This cannot be used without cheats enabled.\n");
		return;
	}
	if (demo.playback || (gamestate != GS_LEVEL && gamestate != GS_CREDITS))
	{
		CONS_Printf("You must be in a level to use this.\n");
		return;
	}
	SendNetXCmd(XD_EXITLEVEL, nullptr, 0);
}

// Leaves the game: the session ends, every slot empties, and the title screen
// (or the remembered menu) comes back.
void Command_ExitGame_f()
{
	// The hook runs first, while the session and its players still exist.
	if (netxcmdhooks.game_quit)
		netxcmdhooks.game_quit(false);
	D_QuitNetGame();
	CL_Reset();
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		CL_ClearPlayer(i);
	splitscreen = 0;
	cht_debug = 0;
	if (!modeattacking)
		D_StartTitle();
}
