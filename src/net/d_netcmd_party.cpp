// Party invitations across machines: "invite", "cancelinvite", "acceptinvite", "rejectinvite" and "leaveparty", each
// a net command that every machine applies in the same tic.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/command.h"
#include "console/console.h"
#include "game/g_party.h"
#include "io/bytereader.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_game.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"

int32_t splitscreen_invitations[16];

namespace
{
constexpr int32_t kMaxParty = 4;

bool ValidSlot(int32_t slot)
{
	return slot >= 0 && slot < MAXPLAYERS;
}

// The console player of the player's machine.
int32_t ConsoleOf(int32_t player)
{
	return playerconsole[player] < MAXPLAYERS ? playerconsole[player] : player;
}

bool InConsolesParty(int32_t console, int32_t player)
{
	for (int32_t i = 0; i < G_PartySize(console); i++)
		if (G_PartyMember(console, i) == player)
			return true;
	return false;
}

void ChatLine(const char *text)
{
	if (gamecmd_hooks.chat_sound_line)
		gamecmd_hooks.chat_sound_line(text);
}

// The player an argument names, or -1 after saying why.
int32_t NamedPlayerInGame(const char *text)
{
	const int32_t player = LookupPlayer(text);
	if (player < 0)
	{
		CONS_Alert(ALERT_WARNING, "There is no player by that name!\n");
		return -1;
	}
	if (!playeringame[player])
	{
		CONS_Alert(ALERT_WARNING, "There is no player using that slot!\n");
		return -1;
	}
	return player;
}

void SendPlayer(netxcmd_t id, int32_t player)
{
	const uint8_t payload = static_cast<uint8_t>(player);
	SendNetXCmd(id, &payload, 1);
}

void Command_Invite_f()
{
	if (COM_Argc() != 2)
	{
		CONS_Printf("invite <player>: Invite a player to your party.\n");
		return;
	}
	if (G_PartySize(consoleplayer) >= kMaxParty)
	{
		CONS_Alert(ALERT_WARNING, "Your party is full!\n");
		return;
	}
	const int32_t invitee = NamedPlayerInGame(COM_Argv(1));
	if (invitee < 0)
		return;
	if (InConsolesParty(consoleplayer, invitee))
		CONS_Alert(ALERT_WARNING, "That player is already a member of your party.\n");
	else if (splitscreen_invitations[invitee] != -1)
		CONS_Alert(ALERT_WARNING, "That player has already been invited to join another party.\n");
	else if (G_LocalSplitscreenPartySize(invitee) + G_PartySize(consoleplayer) > kMaxParty)
		CONS_Alert(ALERT_WARNING, "That player joined with too many splitscreen players for your party.\n");
	else
	{
		CONS_Printf("Inviting %s...\n", VaguePartyDescription(invitee, G_LocalSplitscreenPartySize(invitee), '\x80'));
		SendPlayer(XD_PARTYINVITE, invitee);
	}
}

void Command_CancelInvite_f()
{
	if (COM_Argc() != 2)
	{
		CONS_Printf("cancelinvite <player>: Rescind a party invitation.\n");
		return;
	}
	const int32_t invitee = NamedPlayerInGame(COM_Argv(1));
	if (invitee < 0)
		return;
	if (splitscreen_invitations[invitee] != consoleplayer)
	{
		CONS_Alert(ALERT_WARNING, "You have not invited this player!\n");
		return;
	}
	CONS_Printf("Rescinding invite to %s...\n",
		VaguePartyDescription(invitee, G_LocalSplitscreenPartySize(invitee), '\x80'));
	SendPlayer(XD_CANCELPARTYINVITE, invitee);
}

bool HasOpenInvitation()
{
	if (ValidSlot(consoleplayer) && splitscreen_invitations[consoleplayer] != -1)
		return true;
	CONS_Alert(ALERT_WARNING, "There is no open party invitation.\n");
	return false;
}

void Command_AcceptInvite_f()
{
	if (HasOpenInvitation())
		SendNetXCmd(XD_ACCEPTPARTYINVITE, nullptr, 0);
}

void Command_RejectInvite_f()
{
	if (!HasOpenInvitation())
		return;
	CONS_Printf("\x85Rejecting invite...\n");
	SendNetXCmd(XD_LEAVEPARTY, nullptr, 0);
}

void Command_LeaveParty_f()
{
	if (G_PartySize(consoleplayer) <= G_LocalSplitscreenPartySize(consoleplayer))
		return;
	CONS_Printf("\x85Leaving party...\n");
	SendNetXCmd(XD_LEAVEPARTY, nullptr, 0);
}

// Whether the sender is its machine's console player.
bool SentByConsole(int32_t playernum)
{
	return ValidSlot(playernum) && ConsoleOf(playernum) == playernum;
}
} // namespace

bool D_SameMachine(int32_t sender, int32_t player)
{
	if (!ValidSlot(sender) || !ValidSlot(player))
		return false;
	if (playeringame[player] && players[player].bot)
		return sender == serverplayer; // bots play on the server
	return ConsoleOf(player) == ConsoleOf(sender);
}

int32_t LookupPlayer(const char *text)
{
	if (text[0] == '0')
		return 0;
	if (const int32_t number = std::atoi(text))
		return number < 0 ? 0 : number > MAXPLAYERS - 1 ? MAXPLAYERS - 1 : number;
	const std::size_t length = std::strlen(text);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !strncasecmp(player_names[i], text, length))
			return i;
	return -1;
}

const char *VaguePartyDescription(int32_t playernum, int32_t partysize, char colour)
{
	static char description[37];
	const char *name = ValidSlot(playernum) ? player_names[playernum] : "";
	if (partysize >= 2 && partysize <= kMaxParty)
		std::snprintf(description, sizeof description, "\x83%s%c and %d other%s", name, colour, partysize - 1,
			partysize >= 3 ? "s" : "");
	else
		std::snprintf(description, sizeof description, "\x83%s%c", name, colour);
	return description;
}

void Got_PartyInvite(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint8_t invitee = in.u8();
	*p = in.cursor();
	if (!in.ok() || invitee >= MAXPLAYERS || !playeringame[invitee] || !SentByConsole(playernum) ||
		ConsoleOf(invitee) == playernum)
	{
		D_IllegalSender(playernum, "Illegal splitscreen invitation received from %s\n");
		return;
	}
	const int32_t target = ConsoleOf(invitee);
	if (splitscreen_invitations[target] != -1)
		return;
	splitscreen_invitations[target] = playernum;
	if (consoleplayer != target)
		return;
	char line[96];
	std::snprintf(line, sizeof line, "\x82*You have been invited to join %s.",
		VaguePartyDescription(playernum, G_PartySize(playernum), '\x82'));
	ChatLine(line);
}

void Got_CancelPartyInvite(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint8_t invitee = in.u8();
	*p = in.cursor();
	if (!in.ok() || invitee >= MAXPLAYERS || !playeringame[invitee] || !ValidSlot(playernum))
	{
		D_IllegalSender(playernum, "Illegal cancel splitscreen invite received from %s\n");
		return;
	}
	const int32_t target = ConsoleOf(invitee);
	if (splitscreen_invitations[target] != ConsoleOf(playernum))
		return;
	splitscreen_invitations[target] = -1;
	if (consoleplayer == target)
		ChatLine("\x85*Your invitation has been rescinded.");
}

void Got_AcceptPartyInvite(const uint8_t **, const uint8_t *, int32_t playernum)
{
	if (!SentByConsole(playernum))
	{
		D_IllegalSender(playernum, "Illegal accept splitscreen invite received from %s\n");
		return;
	}
	const int32_t inviter = splitscreen_invitations[playernum];
	if (!ValidSlot(inviter))
		return;
	splitscreen_invitations[playernum] = -1;
	char line[96];
	// The inviter's party filled while the invitation was open: nobody joins, and the invited machine is told.
	if (!playeringame[inviter] || G_PartySize(inviter) + G_LocalSplitscreenPartySize(playernum) > kMaxParty)
	{
		if (consoleplayer == playernum)
			ChatLine("\x85*That party is full now.");
		return;
	}
	if (G_IsPartyLocal(inviter))
	{
		std::snprintf(line, sizeof line, "\x82*%s joined your party!",
			VaguePartyDescription(playernum, G_LocalSplitscreenPartySize(playernum), '\x82'));
		ChatLine(line);
	}
	else if (consoleplayer == playernum)
	{
		std::snprintf(line, sizeof line, "\x82*You joined %s's party!",
			VaguePartyDescription(inviter, G_PartySize(inviter), '\x82'));
		ChatLine(line);
	}
	G_JoinParty(inviter, playernum);
}

void Got_LeaveParty(const uint8_t **, const uint8_t *, int32_t playernum)
{
	if (!SentByConsole(playernum))
	{
		D_IllegalSender(playernum, "Illegal accept splitscreen invite received from %s\n");
		return;
	}
	char line[96];
	const int32_t inviter = splitscreen_invitations[playernum];
	if (ValidSlot(inviter) && consoleplayer == inviter)
	{
		std::snprintf(line, sizeof line, "\x85*\x83%s\x85 rejected your invitation.", player_names[playernum]);
		ChatLine(line);
	}
	splitscreen_invitations[playernum] = -1;
	if (consoleplayer != playernum && G_IsPartyLocal(playernum))
	{
		std::snprintf(line, sizeof line, "\x85*%s left your party.",
			VaguePartyDescription(playernum, G_LocalSplitscreenPartySize(playernum), '\x85'));
		ChatLine(line);
	}
	G_LeaveParty(playernum);
}

void D_ResetPartyInvitations()
{
	std::fill(std::begin(splitscreen_invitations), std::end(splitscreen_invitations), -1);
}

void D_RegisterPartyCommands()
{
	COM_AddCommand("invite", Command_Invite_f);
	COM_AddCommand("cancelinvite", Command_CancelInvite_f);
	COM_AddCommand("acceptinvite", Command_AcceptInvite_f);
	COM_AddCommand("rejectinvite", Command_RejectInvite_f);
	COM_AddCommand("leaveparty", Command_LeaveParty_f);
}
