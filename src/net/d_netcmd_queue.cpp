// The round queue ("queuemap", REQMAPQUEUE, MAPQUEUE) and the map vote (SETUPVOTE, MODIFYVOTE, PICKVOTE): the server
// decides both and every machine mirrors what it sends.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "info/info_gametypes.h"
#include "io/bytereader.h"
#include "math/m_random.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_game.h"
#include "net/d_netxcmd.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

votelevel_t g_voteLevels[VOTE_NUM_LEVELS];
uint8_t g_votes[VOTE_SPECIAL + 1];

namespace
{
constexpr uint16_t kClearQueue = 0xFFFF;
constexpr uint8_t kQueueEncore = 1;

bool CanChangeRules()
{
	return !netxcmdhooks.can_change_rules || netxcmdhooks.can_change_rules(false);
}

bool ValidSender(int32_t playernum)
{
	return playernum >= 0 && playernum < MAXPLAYERS;
}

void ClearRoundQueue()
{
	roundqueue.position = roundqueue.size = roundqueue.roundnum = 0;
	roundqueue.sendpending = 0;
	std::memset(roundqueue.entries, 0, sizeof roundqueue.entries);
}

bool MapHeaderExists(int32_t map)
{
	return map >= 0 && map < nummapheaders && mapheaderinfo[map];
}

bool Prefixed(const char *arg, const char *option)
{
	return !strncasecmp(arg, option, std::strlen(option));
}

// The first argument that is an option, or the argument count.
std::size_t FirstOption()
{
	for (std::size_t i = 1; i < COM_Argc(); i++)
		if (COM_Argv(i)[0] == '-')
			return i;
	return COM_Argc();
}

std::size_t FindOption(const char *option)
{
	for (std::size_t i = 1; i < COM_Argc(); i++)
		if (Prefixed(COM_Argv(i), option))
			return i;
	return 0;
}

void ClearQueueCommand(bool cheatsneeded)
{
	if (cheatsneeded && !CV_CheatsEnabled())
	{
		CONS_Printf("Cheats must be enabled.\n");
		return;
	}
	if (roundqueue.size == 0)
	{
		CONS_Printf("Round queue is already empty!\n");
		return;
	}
	Handle_MapQueueSend(0, kClearQueue, false);
}
} // namespace

// The round queue ---------------------------------------------------------------------------------------------------

void Handle_MapQueueSend(uint16_t map, uint16_t newgametype, bool encore)
{
	CONS_Debug(DBG_GAMELOGIC, "Map queue: mapnum=%d newgametype=%d newencoremode=%d\n", map, newgametype, encore);
	uint8_t buf[5];
	ByteWriter out(buf, sizeof buf);
	out.u8(encore ? kQueueEncore : 0);
	out.u16(newgametype);
	if (server)
	{
		const uint8_t slot = roundqueue.size;
		if (newgametype == kClearQueue)
			ClearRoundQueue();
		else
			G_MapIntoRoundQueue(map, static_cast<uint8_t>(newgametype), encore, false);
		out.u8(slot);
		SendNetXCmd(XD_MAPQUEUE, buf, out.pos());
		return;
	}
	out.u16(map);
	SendNetXCmd(XD_REQMAPQUEUE, buf, out.pos());
}

void Command_QueueMap_f()
{
	if (!Playing())
	{
		CONS_Printf("Levels can only be queued in-game.\n");
		return;
	}
	if (!D_CheckServerOrAdmin())
		return;
	const bool cheatsneeded = (!netgame && !multiplayer) || !CanChangeRules();
	if (FindOption("-clear"))
		return ClearQueueCommand(cheatsneeded);
	if (roundqueue.size >= ROUNDQUEUE_MAX)
	{
		CONS_Printf("Round queue is currently full.\n");
		return;
	}
	std::string text;
	for (std::size_t i = 1; i < FirstOption(); i++)
		text += (i > 1 ? " " : "") + std::string(COM_Argv(i));
	if (text.empty())
	{
		CONS_Printf("queuemap <name / number> [-gametype <type>] [-force] / [-clear]:\n");
		CONS_Printf("Queue up a map by its name, or by its number (though why would you).\nAll parameters are "
					"case-insensitive and may be abbreviated.\n");
		return;
	}
	const uint16_t map1 = G_FindMapByNameOrCode(text.c_str(), nullptr);
	if (!map1 || !MapHeaderExists(map1 - 1))
	{
		CONS_Alert(ALERT_ERROR, "Could not find any map described as '%s'.\n", text.c_str());
		return;
	}
	if ((M_MapLocked(map1) || cheatsneeded) && !CV_CheatsEnabled())
	{
		CONS_Printf("Cheats must be enabled.\n");
		return;
	}
	int32_t gt = gametype;
	if (const std::size_t g = FindOption("-g"); g && (gt = GetGametypeParm(g)) < 0)
		return;
	bool encore = cv_kartencore.value == 1;
	if (FindOption("-e"))
	{
		if (!M_SecretUnlocked(SECRET_ENCORE, false) && !encore && !CV_CheatsEnabled())
		{
			CONS_Alert(ALERT_NOTICE, "You haven't unlocked Encore Mode yet!\n");
			return;
		}
		encore = !encore;
	}
	if (!cht_debug && !FindOption("-f") && !cv_skipmapcheck.value &&
		!(mapheaderinfo[map1 - 1]->typeoflevel & gametypes[gt]->tol))
	{
		CONS_Alert(ALERT_WARNING, "%s (%s) doesn't support %s mode!\n(Use -force to override)\n", text.c_str(),
			G_BuildMapName(map1), gametypes[gt]->name);
		return;
	}
	Handle_MapQueueSend(static_cast<uint16_t>(map1 - 1), static_cast<uint16_t>(gt), encore);
}

void Got_RequestMapQueuecmd(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint8_t flags = in.u8();
	const uint16_t gt = in.u16();
	const uint16_t map = in.u16();
	*p = in.cursor();
	if (!in.ok() || !IsPlayerAdmin(playernum))
	{
		if (playernum != serverplayer)
			D_IllegalSender(playernum, "Illegal request map queue command received from %s\n");
		else // the server never kicks its own player
			CONS_Alert(ALERT_WARNING, "Illegal request map queue command received from %s\n",
				player_names[serverplayer]);
		return;
	}
	if (!server)
		return;
	if (gt == kClearQueue)
	{
		if (roundqueue.size == 0)
			CONS_Alert(ALERT_ERROR, "queuemap: Queue is already empty!\n");
		else
			Handle_MapQueueSend(0, kClearQueue, false);
		return;
	}
	if (roundqueue.size >= ROUNDQUEUE_MAX)
	{
		CONS_Alert(ALERT_ERROR, "queuemap: Unable to add map beyond %u\n", roundqueue.size);
		return;
	}
	// An admin's client chose these from its own lists: the server's must hold them too.
	if (!MapHeaderExists(map) || gt >= numgametypes)
	{
		CONS_Alert(ALERT_WARNING, "queuemap: %s asked for a map or gametype this server does not have\n",
			player_names[playernum]);
		return;
	}
	Handle_MapQueueSend(map, gt, flags & kQueueEncore);
}

void Got_MapQueuecmd(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	// Four bytes read as they lie: a client mirrors every change the server makes.
	const bool whole = end - *p >= 4;
	const uint8_t flags = whole ? (*p)[0] : 0, slot = whole ? (*p)[3] : 0;
	const uint16_t gt = whole ? static_cast<uint16_t>((*p)[1] | (*p)[2] << 8) : 0;
	*p = whole ? *p + 4 : end;
	if (!whole || playernum != serverplayer || (gt != kClearQueue && gt >= numgametypes))
	{
		D_IllegalSender(playernum, "Illegal map queue command received from %s\n");
		return;
	}
	const bool clear = gt == kClearQueue;
	if (!clear && slot >= ROUNDQUEUE_MAX)
	{
		CONS_Alert(ALERT_ERROR, "queuemap: Unable to add map beyond %u\n", roundqueue.size);
		return;
	}
	bool tell = server;
	if (!server)
	{
		if (clear)
			ClearRoundQueue();
		else
		{
			while (roundqueue.size <= slot)
				roundqueue.entries[roundqueue.size++] = {};
			G_MapSlipIntoRoundQueue(slot, 0, static_cast<uint8_t>(gt), flags & kQueueEncore, false);
		}
		for (int32_t view = 0; view <= splitscreen && !tell; view++)
			tell = IsPlayerAdmin(g_localplayers[view]);
	}
	if (!tell)
		return;
	if (clear)
		CONS_Printf("queuemap: The round queue was cleared.\n");
	else
		CONS_Printf("queuemap: A map was added to the round queue (pos. %u)\n", slot + 1u);
}

// The map vote ----------------------------------------------------------------------------------------------------

void D_ResetVote()
{
	for (votelevel_t &level : g_voteLevels)
		level = {0, 0};
	std::memset(g_votes, VOTE_NOT_PICKED, sizeof g_votes);
}

void D_SetupVote(int16_t newgametype)
{
	if (newgametype < 0 || newgametype >= numgametypes)
		return;
	const uint32_t rules = gametypes[newgametype]->rules;
	const bool encore = cv_kartencore.value == 1 && (rules & GTR_ENCORE);
	const bool otherencore = G_SometimesGetDifferentEncore();
	uint8_t count = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !players[i].spectator && (!players[i].bot || (rules & GTR_BOTS) || cv_forcebots.value))
			count++;
	uint16_t exclude[VOTE_NUM_LEVELS + 1];
	std::fill(std::begin(exclude), std::end(exclude), uint16_t{0xFFFF});
	uint8_t buf[12];
	ByteWriter out(buf, sizeof buf);
	out.u16(static_cast<uint16_t>(newgametype));
	out.u8(encore);
	out.u8(otherencore);
	for (int32_t i = 0; i < VOTE_NUM_LEVELS; i++)
	{
		exclude[i] = G_RandMapPerPlayerCount(G_TOLFlag(newgametype), static_cast<uint16_t>(prevmap), false,
			i < VOTE_NUM_LEVELS - 1, exclude, count);
		out.u16(exclude[i]);
	}
	SendNetXCmd(XD_SETUPVOTE, buf, out.pos());
}

void Got_SetupVotecmd(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const int16_t gt = static_cast<int16_t>(in.u16());
	const uint8_t encore = in.u8();
	const uint8_t otherencore = in.u8();
	int16_t levels[VOTE_NUM_LEVELS];
	for (int16_t &level : levels)
		level = static_cast<int16_t>(in.u16());
	*p = in.cursor();
	if (!in.ok() || !D_SentByServerOrAdmin(playernum))
	{
		D_IllegalSender(playernum, "Illegal vote setup received from %s\n");
		return;
	}
	// A bad vote from a remote admin must not end the server: it is refused as it is on every machine.
	const char *sender = ValidSender(playernum) ? player_names[playernum] : "?";
	if (gt < 0 || gt >= numgametypes)
	{
		CONS_Alert(ALERT_WARNING, "Vote setup with bad gametype %d received from %s\n", gt, sender);
		return;
	}
	for (int16_t level : levels)
		if (!MapHeaderExists(level))
		{
			CONS_Alert(ALERT_WARNING, "Vote setup with bad map ID %d received from %s\n", level, sender);
			return;
		}
	const bool encorerule = (gametyperules & GTR_ENCORE) != 0;
	const int16_t lastgametype = gametype;
	G_SetGametype(gt);
	D_GameTypeChanged(lastgametype);
	const bool offered = encore == 1 && encorerule;
	for (int32_t i = 0; i < VOTE_NUM_LEVELS; i++)
	{
		const bool flipped = i == VOTE_NUM_LEVELS - 1 && otherencore == 1 && encorerule;
		g_voteLevels[i] = {levels[i], static_cast<int16_t>(flipped ? !offered : offered)};
	}
	G_SetGamestate(GS_VOTING);
	if (gamecmd_hooks.start_vote)
		gamecmd_hooks.start_vote();
}

void D_ModifyClientVote(uint8_t voter, int8_t choice)
{
	int32_t local = -1;
	if (voter == VOTE_NOT_PICKED || (voter < MAXPLAYERS && playeringame[voter] && players[voter].bot))
		local = server ? 0 : -1; // the server's own ballot and the bots' go out from the server's first player
	else
		for (int32_t view = 0; view <= splitscreen && local < 0; view++)
			if (g_localplayers[view] == voter)
				local = view;
	if (local < 0)
		return;
	const uint8_t buf[2] = {voter, static_cast<uint8_t>(choice)};
	SendNetXCmdForPlayer(static_cast<uint8_t>(local), XD_MODIFYVOTE, buf, sizeof buf);
}

void Got_ModifyVotecmd(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint8_t voter = in.u8();
	const int8_t choice = static_cast<int8_t>(in.u8());
	*p = in.cursor();
	bool legal = false;
	int32_t slot = voter;
	if (!in.ok() || !ValidSender(playernum))
		legal = false;
	else if (voter == VOTE_NOT_PICKED)
		legal = playernum == serverplayer, slot = VOTE_SPECIAL;
	else if (voter < MAXPLAYERS && playeringame[voter] && players[voter].bot)
		legal = playernum == serverplayer;
	else if (voter < MAXPLAYERS)
		legal = playeringame[voter] && D_SameMachine(playernum, voter);
	if (!legal)
	{
		D_IllegalSender(playernum, "Illegal modify vote command received from %s\n");
		return;
	}
	if (gamecmd_hooks.set_players_vote)
		gamecmd_hooks.set_players_vote(slot, choice);
}

void D_PickVote()
{
	std::vector<uint8_t> voters;
	for (int32_t i = 0; i <= VOTE_SPECIAL; i++)
		if (g_votes[i] != VOTE_NOT_PICKED && (!gamecmd_hooks.player_can_vote || gamecmd_hooks.player_can_vote(i)))
			voters.push_back(static_cast<uint8_t>(i));
	uint8_t buf[2] = {0xFF, 0}; // nobody voted: -1 and 0
	if (!voters.empty())
	{
		const uint8_t picked = voters[M_RandomKey(static_cast<int32_t>(voters.size()))];
		buf[0] = picked, buf[1] = g_votes[picked];
	}
	SendNetXCmd(XD_PICKVOTE, buf, sizeof buf);
}

void Got_PickVotecmd(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const int8_t voter = static_cast<int8_t>(in.u8());
	const int8_t choice = static_cast<int8_t>(in.u8());
	*p = in.cursor();
	if (!in.ok() || !D_SentByServerOrAdmin(playernum))
	{
		D_IllegalSender(playernum, "Illegal vote setup received from %s\n");
		return;
	}
	if (gamecmd_hooks.setup_vote_finish)
		gamecmd_hooks.setup_vote_finish(voter, choice);
}

// Hooks and reset -------------------------------------------------------------------------------------------------

gamecmd_hooks_t gamecmd_hooks = {};

void D_ResetGameCommands()
{
	D_ResetSchedule();
	D_ResetPartyInvitations();
	D_ResetVote();
	D_ResetAddfile();
}
