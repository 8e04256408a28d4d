// Remote administrators and the message of the day: the host's password kept as a digest, the login a client sends,
// "promote" and "demote" with the VERIFIED and DEMOTED net commands, and SETMOTD.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/command.h"
#include "console/console.h"
#include "core/i_time.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "playsim/d_player.h"
#include "state/g_state.h"

namespace
{
// D_SetPassword on the server and D_EncodeLogin on the client must use the same salt, or no login
// would ever match.
constexpr const char *kSalt = "quietharborlanterns";
constexpr std::size_t MOTD_LENGTH = 254; // the text and its terminator, within motd
constexpr int32_t LOGIN_GUESSES = 3;
// Counted in tics, the unit of I_GetTime.
constexpr uint32_t LOGIN_LOCKOUT = 60 * TICRATE;

uint8_t adminpassmd5[16];
// This flag, not the digest's value, tells whether a password exists.
bool adminpasswordset = false;

// Each node's wrong logins in a row, and the time its logins are read again.
struct loginguesses_t
{
	// Runs from 0 to LOGIN_GUESSES. A right login, the end of the lockout or D_ResetAdmins sets it
	// back to 0.
	int32_t wrong;
	// Has a meaning only while wrong has reached LOGIN_GUESSES.
	uint32_t lockeduntil;
};
loginguesses_t loginguesses[MAXNETNODES];

bool ValidSlot(int32_t slot)
{
	return slot >= 0 && slot < MAXPLAYERS;
}

// The digest a machine sends for its console player: the password's digest salted with the player's number.
void LoginDigest(const uint8_t passwordmd5[16], int32_t consoleplayernum, uint8_t out[16])
{
	char salt[16];
	// Player 3 gives "WBZK03", so one password makes a different payload for each player number.
	// Client and server must format it alike.
	std::snprintf(salt, sizeof salt, "WBZK%02d", consoleplayernum);
	D_MD5PasswordPass(passwordmd5, 16, salt, out);
}

// Printable text without semicolons or quotes: nothing in it can start a second console command.
bool IsSafeText(const char *text)
{
	for (const char *c = text; *c; c++)
		if (!std::isprint(static_cast<unsigned char>(*c)) || *c == ';' || *c == '"')
			return false;
	return true;
}

// The player number a "promote" or "demote" names, or -1 where it names nobody in the game.
int32_t NamedPlayer()
{
	const char *word = COM_Argv(1);
	char *rest = nullptr;
	const long number = std::strtol(word, &rest, 10);
	// "3" names player 3; "3x", "x" and an empty word give -1. The range is tested before
	// playeringame is indexed, and a number too large for long is clamped by strtol and so refused
	// as well.
	if (rest == word || *rest || number < 0 || number >= MAXPLAYERS || !playeringame[number])
		return -1;
	return static_cast<int32_t>(number);
}

void Command_Changepassword_f()
{
	if (!D_CheckServerOnly())
		return;
	if (COM_Argc() != 2)
	{
		CONS_Printf("password <password>: change remote admin password\n");
		return;
	}
	D_SetPassword(COM_Argv(1));
	CONS_Printf("Password set.\n");
}

void Command_Login_f()
{
	if (!netgame)
	{
		CONS_Printf("This only works in a netgame.\n");
		return;
	}
	if (COM_Argc() != 2)
	{
		CONS_Printf("login <password>: Administrator login\n");
		return;
	}
	CONS_Printf("Sending login... (Notice only given if password is correct.)\n");
	// Type and payload are written into the shared packet buffer before HSendPacket sends it. A
	// login is a packet to the server's node, not a net command, so it does not reach the other
	// machines as one.
	netbuffer->packettype = PT_LOGIN;
	// Only the salted digest is put in the packet, and consoleplayer must be the number the server
	// has for this node.
	D_EncodeLogin(COM_Argv(1), consoleplayer, netbuffer->payload);
	HSendPacket(servernode, true, 0, LOGIN_LENGTH);
}

void Command_Verify_f()
{
	if (!D_CheckServerOnly())
		return;
	if (!netgame)
	{
		CONS_Printf("This only works in a netgame.\n");
		return;
	}
	if (COM_Argc() != 2)
	{
		CONS_Printf("promote <playernum>: give admin privileges to a player\n");
		return;
	}
	// A name that fits no player in the game ends the command without a message.
	const int32_t slot = NamedPlayer();
	if (slot < 0)
		return;
	const uint8_t payload = static_cast<uint8_t>(slot);
	// Nothing changes here yet. Got_Verification marks the admin on each machine when the command
	// arrives, this one included.
	SendNetXCmd(XD_VERIFIED, &payload, 1);
}

void Command_RemoveAdmin_f()
{
	if (!D_CheckServerOnly())
		return;
	if (COM_Argc() != 2)
	{
		CONS_Printf("demote <playernum>: remove admin privileges from a player\n");
		return;
	}
	const int32_t slot = NamedPlayer();
	if (slot < 0)
		return;
	const uint8_t payload = static_cast<uint8_t>(slot);
	// As with "promote", the change is made by the receiver, here Got_Removal.
	SendNetXCmd(XD_DEMOTED, &payload, 1);
}

void Command_MotD_f()
{
	const std::size_t argc = COM_Argc();
	if (argc < 2)
	{
		CONS_Printf("motd <message>: Set a message that clients see upon join.\n");
		return;
	}
	if (!D_CheckServerOrAdmin())
		return;
	// The words are joined again with single spaces, so quotes are not needed for a longer
	// message.
	std::string text = COM_Argv(1);
	for (std::size_t i = 2; i < argc; i++)
		text += std::string(" ") + COM_Argv(i);
	// Cut to 253 characters, which leaves room for the terminator. The min keeps resize from
	// padding a shorter text.
	text.resize(std::min(text.size(), MOTD_LENGTH - 1));
	if (!IsSafeText(text.c_str()))
		return;
	// An admin on a client has to send the text as SETMOTD. The server, or a game without a
	// session, sets its own copy directly.
	if ((netgame || multiplayer) && !server)
	{
		SendNetXCmd(XD_SETMOTD, text.c_str(), text.size() + 1);
		return;
	}
	std::snprintf(motd, sizeof motd, "%s", text.c_str());
	CONS_Printf("Message of the day set.\n");
}

// VERIFIED and DEMOTED: one player, from the server's player only.
int32_t ReadAdminChange(const uint8_t **p, const uint8_t *end, int32_t sender, const char *illegal)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const int32_t slot = in.u8();
	*p = in.cursor();
	// Without a valid sender there is no name to print and nobody to kick, so the command is
	// dropped silently.
	if (!ValidSlot(sender))
		return -1;
	if (!in.ok() || sender != serverplayer || !ValidSlot(slot))
	{
		// serverplayer may be out of range too, and then "?" stands in, so that player_names is
		// not read outside its bounds.
		const bool known = ValidSlot(serverplayer);
		CONS_Alert(ALERT_WARNING, illegal, player_names[sender], known ? player_names[serverplayer] : "?");
		// Each machine warns, but only the server sends the kick.
		if (server)
			SendKick(sender, KICK_MSG_CON_FAIL);
		return -1;
	}
	return slot;
}
} // namespace

void D_EncodeLogin(const char *password, int32_t consoleplayernum, uint8_t payload[LOGIN_LENGTH])
{
	// Two passes: first the digest that D_SetPassword also makes, then that digest salted with the
	// player number. SV_HandleLogin repeats the second pass on its stored digest, so the steps
	// must stay the same on both sides.
	uint8_t passwordmd5[16];
	D_MD5PasswordPass(reinterpret_cast<const uint8_t *>(password), std::strlen(password), kSalt, passwordmd5);
	LoginDigest(passwordmd5, consoleplayernum, payload);
}

void D_SetPassword(const char *password)
{
	D_MD5PasswordPass(reinterpret_cast<const uint8_t *>(password), std::strlen(password), kSalt, adminpassmd5);
	adminpasswordset = true;
}

void Got_Verification(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	const int32_t slot = ReadAdminChange(p, end, playernum,
		"Illegal verification received from %s (serverplayer is %s)\n");
	if (slot < 0)
		return;
	// The receivers run on each machine, so the admin lists stay alike. Only the player concerned
	// sees the message.
	SetAdminPlayer(slot);
	if (slot == consoleplayer)
		CONS_Printf("You are now a server administrator.\n");
}

void Got_Removal(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	const int32_t slot = ReadAdminChange(p, end, playernum, "Illegal demotion received from %s (serverplayer is %s)\n");
	if (slot < 0)
		return;
	RemoveAdminPlayer(slot);
	if (slot == consoleplayer)
		CONS_Printf("You are no longer a server administrator.\n");
}

void Got_MotD_f(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	char text[MOTD_LENGTH] = "";
	std::size_t n = 0;
	// Stops at the terminator, at the end of the data or after 253 characters, whichever comes
	// first.
	for (int32_t c; (c = in.peek()) > 0 && n + 1 < sizeof text; n++)
		text[n] = static_cast<char>(in.u8());
	text[n] = '\0';
	// The next byte must be the terminator, so a text of 254 characters is refused rather than
	// cut. The ok test tells a real zero from a read past the end.
	const bool terminated = in.u8() == 0 && in.ok();
	*p = in.cursor();
	if (!ValidSlot(playernum))
		return;
	if (!terminated || !D_SentByServerOrAdmin(playernum) || !IsSafeText(text))
	{
		D_IllegalSender(playernum, "Illegal motd change received from %s\n");
		return;
	}
	// Copies the whole array. It started out zeroed, so the bytes after the text are zeros.
	std::memcpy(motd, text, sizeof text);
	CONS_Printf("Message of the day set.\n");
}

void SV_HandleLogin(int32_t node, const uint8_t *payload, std::size_t length)
{
	if (!server || node < 0 || node >= MAXNETNODES || length < LOGIN_LENGTH)
		return;
	loginguesses_t &guesses = loginguesses[node];
	if (guesses.wrong >= LOGIN_GUESSES)
	{
		// The signed difference stays right when the tic counter wraps. With lockeduntil at 5 and
		// the time at 0xFFFFFFFB it is -10, so the node is still locked out.
		if (static_cast<int32_t>(I_GetTime() - guesses.lockeduntil) < 0)
			return;
		guesses.wrong = 0;
	}
	// The node's first player is the one the login counts for, and its number salts the expected
	// digest.
	const int32_t slot = nodetoplayer[0][node];
	if (!ValidSlot(slot) || !playeringame[slot])
		return;
	// With no password set, no login can succeed, and the attempt is not counted as a wrong guess.
	if (!adminpasswordset)
	{
		CONS_Printf("Password from %s failed (no password set).\n", player_names[slot]);
		return;
	}
	uint8_t expected[16];
	LoginDigest(adminpassmd5, slot, expected);
	if (std::memcmp(expected, payload, sizeof expected) != 0)
	{
		CONS_Printf("Password from %s failed.\n", player_names[slot]);
		// The count goes 1, 2, 3, and the third wrong login starts the lockout. Later ones return
		// near the top and do not extend it.
		if (++guesses.wrong == LOGIN_GUESSES)
		{
			guesses.lockeduntil = I_GetTime() + LOGIN_LOCKOUT;
			CONS_Printf("Ignoring logins from node %d for 60 seconds after %d wrong passwords.\n", node, LOGIN_GUESSES);
		}
		return;
	}
	guesses.wrong = 0;
	CONS_Printf("%s passed authentication.\n", player_names[slot]);
	char line[32];
	// The promotion runs as the server's own "promote" command, so it takes the same checks and
	// the same VERIFIED command as a typed one.
	std::snprintf(line, sizeof line, "promote %d\n", slot);
	COM_BufInsertText(line);
}

void D_ResetAdmins()
{
	std::memset(adminpassmd5, 0, sizeof adminpassmd5);
	adminpasswordset = false;
	std::memset(loginguesses, 0, sizeof loginguesses);
}

void D_RegisterAdminCommands()
{
	COM_AddCommand("password", Command_Changepassword_f);
	COM_AddCommand("login", Command_Login_f);
	COM_AddCommand("promote", Command_Verify_f);
	RegisterNetXCmd(XD_VERIFIED, Got_Verification);
	COM_AddCommand("demote", Command_RemoveAdmin_f);
	RegisterNetXCmd(XD_DEMOTED, Got_Removal);
	COM_AddCommand("motd", Command_MotD_f);
	RegisterNetXCmd(XD_SETMOTD, Got_MotD_f);
}
