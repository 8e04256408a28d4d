// Kicks and bans: the KICK net command every machine runs in the same tic, the "kick", "ban", "getplayernum" and
// "nodes" console commands, and the administrator password's digest.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/m_argv.h"
#include "core/md5.h"
#include "game/k_profiles.h"
#include "info/info.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/k_bans.h"
#include "net/k_serverstats.h"
#include "net/k_zvote.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "resources/r_skins.h"

namespace
{
// Each reason's chat line (the kicked player's name, then the reason text), the box its machine shows, the quit
// reason the scripts and REMOVEPLAYER are told, and whether the player's power level counts the round as lost.
struct kickreasoninfo_t
{
	const char *line;
	const char *box;
	int32_t quitreason;
	bool forfeits;
};
constexpr kickreasoninfo_t kKickReasons[MAXKICKREASON + 1] = {
	{"\x82*%s left the game", "You have been kicked by the server\n", KR_LEAVE, true},
	{"\x82*%s has been kicked (No reason given)", "You have been kicked by the server\n", KR_KICK, true},
	{"\x82*%s has been kicked (%s)", "You have been kicked by the server\n", KR_KICK, true},
	{"\x82*%s has been kicked (Popular demand)", "You have been kicked by popular demand\n", KR_KICK, true},
	{"\x82*%s has been banned (No reason given)", "You have been banned by the server\n", KR_BAN, true},
	{"\x82*%s has been banned (%s)", "You have been banned\n(%s)\n", KR_BAN, true},
	{"\x82*%s left the game (Connection timeout)", "Connection timed out\n", KR_TIMEOUT, false},
	{"\x82*%s left the game (Broke delay limit)", "Server closed connection\n(Broke delay limit)\n", KR_PINGLIMIT,
		false},
	{"\x82*%s has been kicked (Automatic grief detection)", "You have been kicked\n(Automatic grief detection)\n",
		KR_KICK, true},
	{"\x82*%s left the game (Synch failure)", "Server closed connection\n(Synch failure)\n", KR_SYNCH, false},
	{"\x82*%s left the game (Invalid signature)", "Server closed connection\n(Invalid signature)\n", KR_TIMEOUT, false},
};

constexpr std::size_t KICKTEXT_SENT = 29; // characters a kick's reason is cut to
constexpr std::size_t KICKTEXT_READ = 32; // bytes a received reason may take, its terminator included

bool ValidSlot(int32_t slot)
{
	return slot >= 0 && slot < MAXPLAYERS;
}

bool HasText(uint8_t reason)
{
	return reason == KICKREASON_CUSTOMKICK || reason == KICKREASON_CUSTOMBAN;
}

void ChatLine(const char *line)
{
	if (netxcmdhooks.chat_line)
		netxcmdhooks.chat_line(line);
	else
		CON_LogMessage((std::string(line) + "\n").c_str());
}

void PlaySound(const char *name)
{
	if (netxcmdhooks.start_sound)
		netxcmdhooks.start_sound(name);
}

// Whether the slot plays on the server's own machine: every machine knows each player's console player.
bool OnServersMachine(int32_t slot)
{
	if (slot == serverplayer)
		return true;
	return ValidSlot(serverplayer) && playeringame[serverplayer] && playerconsole[slot] == serverplayer;
}

// A machine takes one of its own split-screen players out of the game: the player leaves, nobody is kicked.
bool OwnSplitscreenQuit(int32_t sender, int32_t slot, uint8_t reason)
{
	return reason == KICKREASON_QUIT && ValidSlot(sender) && sender != slot && playeringame[sender] &&
		players[slot].splitscreenindex > 0 && playerconsole[slot] == sender;
}

void ConsistencyDump(int32_t kicked)
{
	CONS_Printf("Player kicked is #%d, dumping consistency...\n", kicked);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		const player_t &p = players[i];
		CONS_Printf("-------------------------------------\n");
		CONS_Printf("Player %d: %s\n", i, player_names[i]);
		CONS_Printf("Skin: %d\n", p.skin);
		CONS_Printf("Color: %d\n", p.mo ? p.mo->color : 0);
		CONS_Printf("Speed: %d\n", p.speed >> FRACBITS);
		if (p.mo)
		{
			if (p.mo->skin)
				CONS_Printf("Mobj skin: %s\n", p.mo->skin->name);
			else
				CONS_Printf("Mobj skin: NULL!\n");
			CONS_Printf("Position: %d, %d, %d\n", p.mo->x, p.mo->y, p.mo->z);
			if (p.mo->state)
				CONS_Printf("State: %d\n", static_cast<int32_t>(p.mo->state - states));
			else
				CONS_Printf("State: S_NULL\n");
		}
		else
			CONS_Printf("Mobj: NULL\n");
		CONS_Printf("-------------------------------------\n");
	}
}

// The server takes the kicked player's node out: every player of it, the partners with their own line.
void RemoveNodePlayers(int32_t kicked, uint8_t reason)
{
	const uint8_t node = playernode[kicked];
	if (node >= MAXNETNODES)
		return;
	for (int32_t k = 0; k < MAXSPLITSCREEN; k++)
	{
		const int32_t slot = nodetoplayer[k][node];
		if (!ValidSlot(slot))
			continue;
		int32_t quitreason = kKickReasons[reason].quitreason;
		if (slot != kicked)
		{
			char line[96];
			std::snprintf(line, sizeof line, "\x82*%s left the game (Joined with %s)", player_names[slot],
				player_names[kicked]);
			ChatLine(line);
			quitreason = KR_LEAVE;
		}
		const uint8_t payload[2] = {static_cast<uint8_t>(slot), static_cast<uint8_t>(quitreason)};
		SendNetXCmd(XD_REMOVEPLAYER, payload, sizeof payload);
		nodetoplayer[k][node] = -1;
	}
}

// A machine's own split-screen player leaves: only that slot goes.
void RemoveOwnPlayer(int32_t slot)
{
	char line[96];
	if (netgame)
	{
		std::snprintf(line, sizeof line, kKickReasons[KICKREASON_QUIT].line, player_names[slot]);
		ChatLine(line);
	}
	PlaySound("leave");
	if (netxcmdhooks.player_forfeit)
		netxcmdhooks.player_forfeit(slot, true);
	if (!server)
		return;
	const uint8_t payload[2] = {static_cast<uint8_t>(slot), static_cast<uint8_t>(KR_LEAVE)};
	SendNetXCmd(XD_REMOVEPLAYER, payload, sizeof payload);
	const uint8_t node = playernode[slot];
	if (node < MAXNETNODES)
		for (int32_t k = 0; k < MAXSPLITSCREEN; k++)
			if (nodetoplayer[k][node] == slot)
				nodetoplayer[k][node] = -1;
}

void KickOrBan(bool ban)
{
	if (COM_Argc() < 2)
	{
		CONS_Printf(ban ? "ban <playername/playernum> <reason>: ban and kick a player\n"
						: "kick <playername/playernum> <reason>: kick a player\n");
		return;
	}
	if (!netgame)
	{
		CONS_Printf("This only works in a netgame.\n");
		return;
	}
	if (!server && !IsPlayerAdmin(consoleplayer))
	{
		CONS_Printf("Only the server or a remote admin can use this.\n");
		return;
	}
	const int32_t slot = nametonum(COM_Argv(1));
	if (slot <= 0)
		return; // none, or slot 0, which no command kicks
	if (!ban && server && playernode[slot] < MAXNETNODES && SV_SendingSaveGame(playernode[slot]))
	{
		Net_ConnectionTimeout(playernode[slot]);
		return;
	}
	if (COM_Argc() == 2)
	{
		SendKick(slot, ban ? KICKREASON_BANNED : KICKREASON_KICKED);
		return;
	}
	std::string text;
	for (std::size_t i = 2; i < COM_Argc(); i++)
		text += (i > 2 ? " " : "") + std::string(COM_Argv(i));
	text.resize(std::min(text.size(), KICKTEXT_SENT));
	uint8_t payload[2 + KICKTEXT_SENT + 1];
	payload[0] = static_cast<uint8_t>(slot);
	payload[1] = ban ? KICKREASON_CUSTOMBAN : KICKREASON_CUSTOMKICK;
	std::memcpy(payload + 2, text.c_str(), text.size() + 1);
	SendNetXCmd(XD_KICK, payload, 2 + text.size() + 1);
}

void Command_Kick()
{
	KickOrBan(false);
}

void Command_Ban()
{
	KickOrBan(true);
}

void Command_GetPlayerNum()
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		if (i == serverplayer)
			CONS_Printf("num:%2d  node:%2d  %s\n", i, playernode[i], player_names[i]);
		else
			CONS_Printf("\x82num:%2d  node:%2d  %s\n", i, playernode[i], player_names[i]);
	}
}

void Command_Nodes()
{
	int32_t width = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i])
			width = std::max(width, static_cast<int32_t>(std::strlen(player_names[i])));
	const int32_t kind = netxcmdhooks.power_level_kind ? netxcmdhooks.power_level_kind() : -1;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		std::string line;
		char part[128];
		std::snprintf(part, sizeof part, "%.2u: ", static_cast<unsigned>(i));
		line += part;
		line += std::string(static_cast<std::size_t>(width) - std::strlen(player_names[i]), ' ') + player_names[i];
		const uint8_t node = playernode[i];
		if (node != 255)
		{
			std::snprintf(part, sizeof part, " [node %.2d]", node);
			line += part;
			if (const char *address = I_GetNodeAddress ? I_GetNodeAddress(node) : nullptr)
				line += std::string(" - ") + address;
		}
		if (kind >= 0 && kind < 2)
		{
			std::snprintf(part, sizeof part, " [%.4d PWR]", clientpowerlevels[i][kind]);
			line += part;
		}
		std::snprintf(part, sizeof part, " [%u games]", SV_GetStatsByKey(players[i].public_key).matchesplayed);
		line += part;
		line += std::string(" [QVID-") + GetPrettyQVID(players[i].public_key, true) + "]";
		if (IsPlayerAdmin(i))
			line += " (verified admin)";
		if (players[i].spectator)
			line += " (spectator)";
		CONS_Printf("%s\n", line.c_str());
	}
}
} // namespace

void SendKick(int32_t playernum, uint8_t reason)
{
	const uint8_t payload[2] = {static_cast<uint8_t>(playernum), reason};
	SendNetXCmd(XD_KICK, payload, sizeof payload);
}

void Got_KickCmd(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	int32_t slot = in.u8();
	uint8_t reason = in.u8();
	char text[KICKTEXT_READ] = "";
	bool wellformed = in.ok() && ValidSlot(slot) && reason <= MAXKICKREASON;
	if (wellformed && HasText(reason))
	{
		std::size_t n = 0;
		for (int32_t c; (c = in.peek()) > 0 && n + 1 < sizeof text; n++)
			text[n] = static_cast<char>(in.u8());
		text[n] = '\0';
		wellformed = in.u8() == 0 && in.ok(); // the terminator, within the text's bytes
	}
	*p = in.cursor();
	if (!ValidSlot(playernum))
		return;
	const bool authority = playernum == serverplayer || IsPlayerAdmin(playernum);
	if (wellformed && OwnSplitscreenQuit(playernum, slot, reason))
	{
		RemoveOwnPlayer(slot);
		return;
	}
	if (!wellformed || !authority)
	{
		// Every machine reads the same bytes, so every machine turns it into the sender's own kick.
		CONS_Alert(ALERT_WARNING, "Illegal kick command received from %s for player %d\n", player_names[playernum],
			slot);
		slot = playernum;
		reason = KICKREASON_SYNCH;
		text[0] = '\0';
	}
	if (!playeringame[slot])
		return; // already gone: a second kick in the same tic
	// A kick of a running kick vote's target ends that vote: the players' demand is met.
	if (g_midVote.active && K_MidVoteTypeUsesVictim(g_midVote.type) && g_midVote.victim == slot)
	{
		if (reason != KICKREASON_BANNED && reason != KICKREASON_CUSTOMBAN)
		{
			reason = KICKREASON_VOTEKICK;
			text[0] = '\0';
		}
		K_MidVoteFinalize(FRACUNIT);
	}
	if (OnServersMachine(slot))
	{
		CONS_Printf("Ignoring kick attempt from %s on node %d (it's the server)\n", player_names[playernum],
			servernode);
		return;
	}
	if (reason == KICKREASON_SYNCH && M_CheckParm("-consisdump"))
		ConsistencyDump(slot);
	if (server)
	{
		const char *why = text[0] ? text : nullptr;
		if (reason == KICKREASON_BANNED || reason == KICKREASON_CUSTOMBAN)
			SV_BanPlayer(slot, 0, why);
		else if (reason >= KICKREASON_KICKED && reason <= KICKREASON_VOTEKICK && cv_kicktime.value > 0)
			SV_BanPlayer(slot, static_cast<uint32_t>(cv_kicktime.value), why);
	}
	PlaySound(reason == KICKREASON_QUIT ? "leave" : "syfail");
	if (reason == KICKREASON_GRIEF)
		PlaySound("cftbl1");
	const kickreasoninfo_t &info = kKickReasons[reason];
	if (reason != KICKREASON_QUIT || netgame)
	{
		char line[160];
		std::snprintf(line, sizeof line, info.line, player_names[slot], text);
		ChatLine(line);
	}
	if (netxcmdhooks.player_forfeit)
		netxcmdhooks.player_forfeit(slot, info.forfeits);
	if (playeringame[consoleplayer] && playerconsole[slot] == consoleplayer && !server)
	{
		char box[96];
		std::snprintf(box, sizeof box, info.box, text);
		CONS_Alert(ALERT_WARNING, "Server Disconnected\n%s", box);
		Command_ExitGame_f();
		if (ticrunnerhooks.message_box)
			ticrunnerhooks.message_box("Server Disconnected", box, "Back to Menu");
		return;
	}
	if (server)
	{
		if (playernode[slot] < MAXNETNODES)
			RemoveNodePlayers(slot, reason);
		else
		{
			// A player without a node (a bot) leaves alone.
			const uint8_t payload[2] = {static_cast<uint8_t>(slot), static_cast<uint8_t>(info.quitreason)};
			SendNetXCmd(XD_REMOVEPLAYER, payload, sizeof payload);
		}
	}
}

void D_MD5PasswordPass(const uint8_t *text, std::size_t length, const char *salt, void *digest)
{
	uint8_t block[256] = {};
	const std::size_t saltlength = std::min(std::strlen(salt), sizeof block);
	length = std::min(length, sizeof block - saltlength);
	std::memcpy(block, text, length);
	std::memcpy(block + length, salt, saltlength);
	md5_buffer(reinterpret_cast<const char *>(block), sizeof block, digest);
}

void D_RegisterKickCommands()
{
	COM_AddCommand("getplayernum", Command_GetPlayerNum);
	COM_AddCommand("kick", Command_Kick);
	COM_AddCommand("ban", Command_Ban);
	COM_AddCommand("nodes", Command_Nodes);
}
