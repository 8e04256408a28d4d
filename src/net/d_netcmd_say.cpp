// The server's check of a chat packet before it becomes the SAY net command: who may speak for whom, mute, the
// private-notice flag, bytes outside plain text, the spam counter and the games a player must finish to chat.
#include <cstdio>

#include "console/console.h"
#include "console/cvar_table.h"
#include "game/k_profiles.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "net/k_serverstats.h"
#include "playsim/d_player.h"

namespace
{
constexpr uint8_t SAY_CSAY = 1, SAY_SHOUT = 2, SAY_PRIVNOTICE = 4;
constexpr uint8_t SPAM_UPDATES = 4;

uint8_t stop_spamming[MAXPLAYERS];

// Whether the node may speak for the source: its own players, and the server's player only from the server.
bool SpeaksFor(int32_t node, int32_t source)
{
	if (source == serverplayer)
		return node == servernode;
	for (int32_t k = 0; k < MAXSPLITSCREEN; k++)
		if (nodetoplayer[k][node] == source)
			return true;
	return false;
}

bool PlainText(const char *text)
{
	for (const char *c = text; *c; c++)
		if (static_cast<unsigned char>(*c) >= 0x80)
			return false;
	return true;
}

// The games the source must still finish before it may chat; 0 when it may.
int32_t GamesToChat(int32_t source)
{
	if (source == consoleplayer || IsPlayerAdmin(source))
		return 0;
	const int32_t played = static_cast<int32_t>(SV_GetStatsByKey(players[source].public_key).matchesplayed);
	return played >= cv_gamestochat.value ? 0 : cv_gamestochat.value - played;
}
} // namespace

void SV_HandleSay(int32_t node, const uint8_t *payload, std::size_t length)
{
	saypacket_t say{};
	if (!server || node < 0 || node >= MAXNETNODES || !DecodeSay(payload, length, say))
		return;
	const int32_t source = say.source;
	// A dedicated server's own player is not in the game, yet it may speak from the server's node.
	if (source >= MAXPLAYERS || (!playeringame[source] && source != serverplayer) || !SpeaksFor(node, source))
		return;
	const bool loud = say.flags & (SAY_CSAY | SAY_SHOUT);
	if (source != serverplayer && (cv_mute.value || loud) && !IsPlayerAdmin(source))
	{
		DEBFILE("Received SAY cmd from Player %d (%s), but cv_mute is on.\n", source + 1, player_names[source]);
		return;
	}
	if ((say.flags & SAY_PRIVNOTICE) && !IsPlayerAdmin(source) && source != serverplayer)
	{
		DEBFILE("Received SAY cmd from Player %d (%s) with an illegal HU_PRIVNOTICE flag.\n", source + 1,
			player_names[source]);
		SendKick(source, KICKREASON_SYNCH);
		return;
	}
	if (!PlainText(say.text))
	{
		CONS_Alert(ALERT_WARNING, "Illegal say command received from %s containing invalid characters\n",
			player_names[source]);
		SendKick(source, KICKREASON_SYNCH);
		return;
	}
	if (stop_spamming[source] && source != consoleplayer && cv_chatspamprotection.value && !loud)
	{
		DEBFILE("Received SAY cmd too quickly from Player %d (%s), assuming as spam and blocking message.\n",
			source + 1, player_names[source]);
		stop_spamming[source] = SPAM_UPDATES;
		return;
	}
	stop_spamming[source] = SPAM_UPDATES;
	const int32_t missing = GamesToChat(source);
	if (missing == 0)
	{
		if (netxcmdhooks.say_command)
			netxcmdhooks.say_command(say.text, say.target, say.flags, say.source);
		return;
	}
	DEBFILE("Received SAY cmd from Player %d (%s), but they aren't permitted to chat yet.\n", source + 1,
		player_names[source]);
	char notice[96];
	if (PR_IsKeyGuest(players[source].public_key))
		std::snprintf(notice, sizeof notice,
			"GUESTs can't chat on this server. Rejoin with a profile to track your playtime.");
	else
		std::snprintf(notice, sizeof notice, "Please finish in %d more games to use chat.", missing);
	SendServerNotice(source, notice);
}

void SV_LowerSpamCounts()
{
	for (uint8_t &count : stop_spamming)
		if (count)
			count--;
}

void SV_ResetSpamCounts()
{
	for (uint8_t &count : stop_spamming)
		count = 0;
}
