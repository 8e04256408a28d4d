// Joining a game. The server hands a node that sent its keys a challenge,
// checks the join request against its rules and the signatures, and answers
// with its configuration; the client walks its connection states until the
// game state is loaded.
#include "net/d_clisrv_join.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <lzf.h>
#include <strings.h>

#include "console/command.h"
#include "console/con_display.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/m_argv.h"
#include "core/i_time.h"
#include "core/m_joinedips.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/k_profiles.h"
#include "core/savebuffer.h"
#include "game/g_demo.h"
#include "info/info_gametypes.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_identity.h"
#include "net/d_netfil.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "net/d_serverinfo.h"
#include "net/d_serverlist.h"
#include "net/discord.h"
#include "net/i_tcp.h"
#include "net/k_bans.h"
#include "net/k_eddsa.h"
#include "net/k_serverstats.h"
#include "net/p_saveg.h"
#include "net/stun.h"
#include "playsim/d_player.h"
#include "resources/r_skins.h"
#include "sdl/i_system.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"

namespace
{
int64_t WallClock()
{
	return static_cast<int64_t>(std::time(nullptr));
}

constexpr char APPNAME[] = "Quelvarine";
constexpr std::size_t APPNAMELENGTH = 16;
constexpr int64_t CHALLENGE_SLACK = 900;

// The client's side of the handshake.
uint8_t awaitingChallenge[CHALLENGELENGTH];
bool serverisfull = false;
uint32_t connecttimer = 0;
uint32_t firstconnectattempttime = 0;
// The address "connect" was given: remembered with the last joined servers once the join has finished.
char joinedIP[256] = {};
// An address the menus asked to join, contacted at the next tic.
std::string pendingconnect;
// The port of the server contacted last, as the address or the command gave it.
std::string serverportname = DEFAULT_GAME_PORT;
// The needed files known when the rest of a long list was last asked for; ALLFILESLISTED once it is whole.
constexpr uint16_t ALLFILESLISTED = 0xFFFF;
uint16_t cl_lastcheckedfilecount = 0;

uint64_t ReadU64(const uint8_t *b)
{
	uint64_t v = 0;
	for (int32_t i = 7; i >= 0; i--)
		v = v << 8 | b[i];
	return v;
}

// The profile a local player signs with; null for none.
const profile_t *LocalProfile(int32_t local)
{
	return PR_GetProfile(cv_lastprofile[local].value);
}

bool SendPayload(int32_t node, uint8_t type, bool reliable, const uint8_t *payload, std::size_t length)
{
	if (!netbuffer)
		return false;
	netbuffer->packettype = type;
	std::memcpy(netbuffer->payload, payload, length);
	return HSendPacket(node, reliable, 0, static_cast<int32_t>(length));
}

// Sent once, unacknowledged: the node is freed at once, and a client that lost
// the refusal asks again. The server's own client hears its refusal through
// node 0 like any other.
void Refuse(int32_t node, const char *text)
{
	DEBFILE("refused node %d: %s\n", node, text);
	SendPayload(node, PT_SERVERREFUSE, false, reinterpret_cast<const uint8_t *>(text), std::strlen(text) + 1);
	Net_CloseConnection(node);
}

constexpr char CONNECTIONFAILURE[] = "Server Connection Failure";

// The end of a join or a game told in a box over the menus, besides the console.
void ShowFailure(const char *header, const char *text, const char *button = "Back to Menu")
{
	if (ticrunnerhooks.message_box)
		ticrunnerhooks.message_box(header, text, button);
}

// A joining player's name passes the name rules (checked on a copy: the rules shorten a clashing name).
bool JoinNameIsGood(const char *name)
{
	char copy[MAXPLAYERNAME + 1] = {};
	if (std::strlen(name) > MAXPLAYERNAME)
		return false;
	std::strncpy(copy, name, MAXPLAYERNAME);
	return EnsurePlayerNameIsGood(copy, -1);
}

// The players present: slots with a node, not yet in the game or in it and not bots.
int32_t PlayersPresent()
{
	int32_t present = 0;
	for (int32_t i = dedicated ? 1 : 0; i < MAXPLAYERS; i++)
		if (playernode[i] != 255 && (!playeringame[i] || !players[i].bot))
			present++;
	return present;
}

bool KeyInGame(const uint8_t *key)
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && std::memcmp(players[i].public_key, key, PUBKEYLENGTH) == 0)
			return true;
	return false;
}

// The refusal of a ban: "B|" forever or when expired, else the time left.
void BanRefusal(char *out, std::size_t room, const banrecord_t &ban)
{
	const int64_t secondsleft = SV_BanSecondsLeft(ban);
	if (ban.expires == 0 || secondsleft <= 0)
	{
		std::snprintf(out, room, "B|%.200s", ban.reason);
		return;
	}
	const int64_t r = secondsleft + 30;
	if (secondsleft >= 82710)
	{
		const int64_t days = ((r / 60 + 1) / 60 + 1) / 24;
		std::snprintf(out, room, "K|%.200s\n(Time remaining: %d day%s)", ban.reason, static_cast<int32_t>(days),
			r >= 169140 ? "s" : "");
	}
	else if (r >= 3540)
		std::snprintf(out, room, "K|%.200s\n(Time remaining: %d hour%s)", ban.reason,
			static_cast<int32_t>((r / 60 + 1) / 60), r >= 7140 ? "s" : "");
	else if (r < 60)
		std::snprintf(out, room, "K|%.200s\n(Time remaining: <1 minute)", ban.reason);
	else
		std::snprintf(out, room, "K|%.200s\n(Time remaining: %d minute%s)", ban.reason, static_cast<int32_t>(r / 60),
			r >= 120 ? "s" : "");
}

// The first failed rule of a join request, or false with every key in keys.
bool FailedJoinRule(int32_t node, const clientjoin_t &join, int32_t joining, const uint8_t *keys[4], char *out,
	std::size_t room)
{
	const int32_t limit = D_MaxPlayers();
	const int32_t present = PlayersPresent();
	// The node's players already in the game come first: the newcomers are the places after them.
	const int32_t first = playerpernode[node];
	for (int32_t i = 0; i < joining; i++)
		keys[i] = node == 0 ? (LocalProfile(first + i) ? LocalProfile(first + i)->publickey : nullptr)
							: lastReceivedKey[node][first + i];
	if (node != 0)
	{
		const banrecord_t *ban = SV_GetBanByAddress(node);
		for (int32_t i = 0; !ban && i < joining; i++)
			ban = keys[i] ? SV_GetBanByKey(keys[i]) : nullptr;
		if (ban)
			return BanRefusal(out, room, *ban), true;
	}
	if (!cv_allownewplayer.value && node != 0)
		return std::snprintf(out, room, "The server is not accepting\njoins for the moment."), true;
	// Bots give their places to players; with none left to give, the server is as full.
	if (present >= limit || SV_PlacesForJoin() < joining)
		return std::snprintf(out, room, "Maximum players reached: %d", limit), true;
	if (netgame)
	{
		if (join.localplayers >= 5)
			return std::snprintf(out, room, "Too many players from\nthis node."), true;
		if (present + join.localplayers > limit)
			return std::snprintf(out, room, "Number of local players\nwould exceed maximum: %d", limit), true;
		if (join.localplayers == 0)
			return std::snprintf(out, room, "No players from\nthis node."), true;
		const uint32_t allowed = static_cast<uint32_t>(std::max(cv_joindelay.value, 0)) * TICRATE * 2;
		if (joindelay > allowed)
			return std::snprintf(out, room,
					   "Too many people are connecting.\nPlease wait %d seconds and then\ntry rejoining.",
					   static_cast<int32_t>((joindelay - allowed) / TICRATE)),
				   true;
	}
	for (int32_t i = 0; i < joining; i++)
	{
		if (!JoinNameIsGood(join.names[first + i]))
			return std::snprintf(out, room, "Bad player name"), true;
		static const uint8_t zero[PUBKEYLENGTH] = {};
		const uint8_t *key = keys[i] ? keys[i] : zero;
		const bool guest = PR_IsKeyGuest(key);
		if (node != 0 && guest && !cv_allowguests.value)
			return std::snprintf(out, room, "The server doesn't allow GUESTs.\nCreate a profile to join!"), true;
		if (node != 0 && !guest && netgame &&
			!crypto_eddsa_check(join.signatures[first + i], key, lastSentChallenge[node], CHALLENGELENGTH))
			return std::snprintf(out, room, "Signature verification failed."), true;
		if (guest)
			continue;
		if (KeyInGame(key))
			return std::snprintf(out, room, "Duplicate pubkey already on server.\n(Did you share your profile?)"), true;
		for (int32_t j = 0; j < i; j++)
			if (keys[j] && std::memcmp(keys[j], key, PUBKEYLENGTH) == 0)
				return std::snprintf(out, room, "Duplicate pubkey in local party.\n(How did you even do this?)"), true;
	}
	return false;
}

bool SendServerConfig(int32_t node)
{
	uint8_t payload[SERVERCFG_LENGTH] = {};
	ByteWriter out(payload, sizeof payload);
	out.u8(NETVERSION);
	out.u8(NETSUBVERSION);
	out.u8(static_cast<uint8_t>(serverplayer));
	out.u8(static_cast<uint8_t>(doomcom ? doomcom->numslots : 1));
	out.u32(gametic);
	out.u8(static_cast<uint8_t>(node));
	out.u8(static_cast<uint8_t>(gamestate));
	out.u8(static_cast<uint8_t>(gametype));
	out.u8(modifiedgame ? 1 : 0);
	out.bytes(server_context, sizeof server_context);
	out.u8(D_MaxPlayers());
	out.u32(cv_allownewplayer.value ? 1 : 0);
	out.u32(cv_discordinvites.value ? 1 : 0);
	out.bytes(connectedservername, sizeof connectedservername);
	out.bytes(connectedservercontact, sizeof connectedservercontact);
	DEBFILE("ServerConfig Packet about to be sent, size of packet:%zu to node:%d\n", out.pos(), node);
	const bool sent = SendPayload(node, PT_SERVERCFG, true, payload, out.pos());
	DEBFILE(sent ? "ServerConfig Packet was sent\n" : "ServerConfig Packet could not be sent right now\n");
	return sent;
}

// The packed game state on its way to a joining node, which the join waits for.
void QueueSaveGame(int32_t node, std::vector<uint8_t> payload);

} // namespace

int64_t (*joinclock)() = WallClock;

// Challenges -------------------------------------------------------------------

void GenerateChallenge(uint8_t out[CHALLENGELENGTH])
{
	csprng(out, CHALLENGELENGTH);
	const uint64_t now = static_cast<uint64_t>(joinclock());
	for (int32_t i = 0; i < 8; i++)
		out[i] = static_cast<uint8_t>(now >> (8 * i));
	std::memcpy(out + 8, &ourIP, 4);
}

int32_t ShouldSignChallenge(const uint8_t challenge[CHALLENGELENGTH])
{
	const int64_t sent = static_cast<int64_t>(ReadU64(challenge));
	const int64_t now = joinclock();
	if (sent > now + CHALLENGE_SLACK || sent < now - CHALLENGE_SLACK)
		return 1;
	uint32_t address;
	std::memcpy(&address, challenge + 8, 4);
	const uint32_t serveraddress = I_GetNodeAddressInt ? I_GetNodeAddressInt(servernode) : 0;
	const bool serverexternal = serveraddress && I_IsExternalAddress && I_IsExternalAddress(&serveraddress);
	// A challenge without a public address is signed only for a server this
	// machine reaches privately: else any server could have it signed for another.
	if (address == 0 || !(I_IsExternalAddress && I_IsExternalAddress(&address)))
		return serverexternal ? 2 : 0;
	return address == serveraddress ? 0 : 2;
}

void PT_ClientKey(int32_t node, const uint8_t *payload, std::size_t length)
{
	if (node <= 0 || node >= MAXNETNODES || length < sizeof lastReceivedKey[node])
		return;
	// The same keys again (a resend, or the wire doubling the packet) get the
	// same challenge: a fresh one would fail the signature of the first.
	const int64_t age = joinclock() - static_cast<int64_t>(ReadU64(lastSentChallenge[node]));
	const bool again = nodeneedsauth[node] && age >= 0 && age < 60 &&
		std::memcmp(lastReceivedKey[node], payload, sizeof lastReceivedKey[node]) == 0;
	if (!again)
	{
		std::memcpy(lastReceivedKey[node], payload, sizeof lastReceivedKey[node]);
		GenerateChallenge(lastSentChallenge[node]);
	}
	SendPayload(node, PT_SERVERCHALLENGE, false, lastSentChallenge[node], CHALLENGELENGTH);
}

void HandleSigfail(const char *reason)
{
	if (server)
	{
		CONS_Alert(ALERT_ERROR, "Auth error! %s\n", reason);
		return;
	}
	char text[256];
	std::snprintf(text, sizeof text, "Signature check failed.\n(%s)\n", reason);
	CL_ServerDisconnected(text);
}

// The exchange within a level ---------------------------------------------------

namespace
{
constexpr uint32_t CHALLENGE_SENT = 175, SIGNATURES_DUE = 350, RESULTS_SENT = 525, RESULTS_DUE = 700;

uint8_t lastChallengeAll[CHALLENGELENGTH];
uint8_t knownWhenChallenged[MAXPLAYERS][PUBKEYLENGTH];
uint8_t lastReceivedSignature[MAXPLAYERS][SIGNATURELENGTH];
// A client awaits the results of this level's exchange.
bool expectChallenge = false;
// The leveltime of a client's last look at the exchange: when it goes back, a
// new level has begun and with it a new exchange (before any look, every
// leveltime counts as gone back).
constexpr uint32_t NO_LOOK_YET = UINT32_MAX;
uint32_t lastExchangeLook = NO_LOOK_YET;

bool AllZero(const uint8_t *bytes, std::size_t length)
{
	return std::all_of(bytes, bytes + length, [](uint8_t b) { return b == 0; });
}

// From the first node given: a listen server's own players, on node 0, sign its
// challenge as everyone else's do, but need not be told the results.
void SendToNodesInGame(int32_t first, uint8_t type, const uint8_t *payload, std::size_t length)
{
	for (int32_t node = first; node < MAXNETNODES; node++)
		if (nodeingame[node])
			SendPayload(node, type, true, payload, length);
}

void ChallengeEveryone()
{
	GenerateChallenge(lastChallengeAll);
	std::memset(knownWhenChallenged, 0, sizeof knownWhenChallenged);
	std::memset(lastReceivedSignature, 0, sizeof lastReceivedSignature);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i])
			std::memcpy(knownWhenChallenged[i], players[i].public_key, PUBKEYLENGTH);
	SendToNodesInGame(dedicated ? 1 : 0, PT_CHALLENGEALL, lastChallengeAll, CHALLENGELENGTH);
}

// The players that owe a signature and still have the key they were challenged with.
bool OwesSignature(int32_t i)
{
	return playeringame[i] && !PR_IsKeyGuest(players[i].public_key) &&
		std::memcmp(players[i].public_key, knownWhenChallenged[i], PUBKEYLENGTH) == 0;
}

void KickUnsigned()
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (OwesSignature(i) && AllZero(lastReceivedSignature[i], SIGNATURELENGTH) && playernode[i] != servernode)
			SendKick(i, KICK_MSG_SIGFAIL);
}

void SendResults()
{
	uint8_t results[MAXPLAYERS * SIGNATURELENGTH] = {};
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i])
			std::memcpy(results + SIGNATURELENGTH * i, lastReceivedSignature[i], SIGNATURELENGTH);
	SendToNodesInGame(1, PT_RESULTSALL, results, sizeof results);
}

// A client arms once, at the start of a level's exchange. A client that runs
// behind its server may be handed the results while its own leveltime is still
// below 175: they count, where arming again on every early tic threw it out at 700.
void ArmOnNewLevel()
{
	if (leveltime < CHALLENGE_SENT && leveltime < lastExchangeLook)
		expectChallenge = true;
	lastExchangeLook = leveltime;
}

void NoteChallengedKeys()
{
	std::memset(knownWhenChallenged, 0, sizeof knownWhenChallenged);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !PR_IsKeyGuest(players[i].public_key))
			std::memcpy(knownWhenChallenged[i], players[i].public_key, PUBKEYLENGTH);
}

// The local players' signatures of a challenge, zeros for guests and unused
// places; a profile that cannot verify its own signature is fatal.
void SignForLocalPlayers(const uint8_t *challenge, uint8_t out[MAXSPLITSCREEN][SIGNATURELENGTH])
{
	const int32_t local = std::min<int32_t>(splitscreen, MAXSPLITSCREEN - 1) + 1;
	for (int32_t i = 0; i < MAXSPLITSCREEN; i++)
	{
		std::memset(out[i], 0, SIGNATURELENGTH);
		const profile_t *profile = i < local ? LocalProfile(i) : nullptr;
		if (!profile || PR_IsKeyGuest(profile->publickey))
			continue;
		crypto_eddsa_sign(out[i], profile->secretkey, challenge, CHALLENGELENGTH);
		if (!crypto_eddsa_check(out[i], profile->publickey, challenge, CHALLENGELENGTH))
			I_Error("Couldn't self-verify key associated with player %d, profile %d.\nProfile data may be "
					"corrupted.",
				i, cv_lastprofile[i].value);
	}
}
} // namespace

void UpdateChallenges()
{
	if (!Playing() || !netgame)
		return;
	if (server)
	{
		if (leveltime == CHALLENGE_SENT)
			ChallengeEveryone();
		else if (leveltime == SIGNATURES_DUE)
			KickUnsigned();
		else if (leveltime == RESULTS_SENT)
			SendResults();
		return;
	}
	ArmOnNewLevel();
	if (leveltime == CHALLENGE_SENT)
		NoteChallengedKeys();
	else if (leveltime > RESULTS_DUE && expectChallenge)
	{
		expectChallenge = false;
		HandleSigfail("Didn't receive client signatures.");
	}
}

void CL_HandleChallengeAll(int32_t node, const uint8_t *payload, std::size_t length)
{
	if (node != servernode || length < CHALLENGELENGTH || demo.playback)
		return;
	std::memcpy(lastChallengeAll, payload, CHALLENGELENGTH);
	// The server's own players sign the challenge it made: nothing to check.
	switch (server ? 0 : ShouldSignChallenge(lastChallengeAll))
	{
	case 1: HandleSigfail("Bad timestamp - is your time set correctly?"); return;
	case 2: HandleSigfail("External server sent the wrong IP"); return;
	default: break;
	}
	uint8_t signatures[MAXSPLITSCREEN][SIGNATURELENGTH];
	SignForLocalPlayers(lastChallengeAll, signatures);
	SendPayload(servernode, PT_RESPONSEALL, true, signatures[0], sizeof signatures);
}

void SV_HandleResponseAll(int32_t node, const uint8_t *payload, std::size_t length)
{
	if (!server || node < 0 || node >= MAXNETNODES || length < MAXSPLITSCREEN * SIGNATURELENGTH || demo.playback)
		return;
	for (int32_t k = 0; k < MAXSPLITSCREEN; k++)
	{
		const int32_t player = nodetoplayer[k][node];
		if (player < 0 || player >= MAXPLAYERS || !playeringame[player] || PR_IsKeyGuest(players[player].public_key))
			continue;
		const uint8_t *signature = payload + SIGNATURELENGTH * k;
		if (crypto_eddsa_check(signature, players[player].public_key, lastChallengeAll, CHALLENGELENGTH))
			std::memcpy(lastReceivedSignature[player], signature, SIGNATURELENGTH);
		else if (node != 0)
			SendKick(player, KICK_MSG_SIGFAIL);
	}
}

void CL_HandleResultsAll(int32_t node, const uint8_t *payload, std::size_t length)
{
	if (node != servernode || length < MAXPLAYERS * SIGNATURELENGTH || demo.playback)
		return;
	// Results read between a level's load and its first tic belong to the new level.
	ArmOnNewLevel();
	if (!expectChallenge)
		return;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i] || PR_IsKeyGuest(players[i].public_key) ||
			std::memcmp(players[i].public_key, knownWhenChallenged[i], PUBKEYLENGTH) != 0)
			continue;
		const uint8_t *signature = payload + SIGNATURELENGTH * i;
		if (crypto_eddsa_check(signature, players[i].public_key, lastChallengeAll, CHALLENGELENGTH))
			continue;
		int32_t split = 0;
		for (int32_t k = 0; k < MAXSPLITSCREEN; k++)
			if (playernode[i] < MAXNETNODES && nodetoplayer[k][playernode[i]] == i)
				split = k;
		CONS_Alert(ALERT_WARNING,
			"PT_RESULTSALL had invalid signature %s for node %d player %d split %d, something doesn't add up!\n",
			GetPrettyQVID(signature, false), playernode[i], i, split);
		HandleSigfail("Server sent invalid client signature.");
		return;
	}
	csprng(lastChallengeAll, sizeof lastChallengeAll);
	expectChallenge = false;
}

// The join request -------------------------------------------------------------

bool DecodeClientJoin(const uint8_t *payload, std::size_t length, clientjoin_t &out, const char **refusal)
{
	*refusal = nullptr;
	if (length < CLIENTJOIN_LENGTH)
		return false;
	ByteReader in(payload, length);
	const uint8_t marker = in.u8(), packetversion = in.u8();
	if (marker != 255 || packetversion != 0)
		return *refusal = "Incompatible packet formats.", false;
	const uint8_t *application = in.take(APPNAMELENGTH);
	if (strnlen(reinterpret_cast<const char *>(application), APPNAMELENGTH) != std::strlen(APPNAME) ||
		std::memcmp(application, APPNAME, std::strlen(APPNAME)) != 0)
		return *refusal = "Different Quelvarine modifications\nare not compatible.", false;
	const uint8_t version = in.u8(), subversion = in.u8();
	if (version != NETVERSION || subversion != NETSUBVERSION)
		return *refusal = "Different Quelvarine versions cannot\nplay a netgame!", false;
	out.localplayers = in.u8();
	in.u8();
	for (auto &name : out.names)
	{
		std::memcpy(name, in.take(JOINNAMELENGTH), JOINNAMELENGTH);
		name[JOINNAMELENGTH] = '\0';
	}
	std::memcpy(out.availabilities, in.take(sizeof out.availabilities), sizeof out.availabilities);
	for (auto &signature : out.signatures)
		std::memcpy(signature, in.take(SIGNATURELENGTH), SIGNATURELENGTH);
	return in.ok();
}

void SV_HandleClientJoin(int32_t node, const uint8_t *payload, std::size_t length)
{
	// A level being loaded has no game state to send yet; the server's own client needs none.
	if (node < 0 || node >= MAXNETNODES || (levelloading && node != 0))
		return;
	clientjoin_t join{};
	const char *refusal;
	if (!DecodeClientJoin(payload, length, join, &refusal))
	{
		if (!refusal)
			return; // too short to be anyone's request
		char text[128];
		if (std::strncmp(refusal, "Different Quelvarine versions", 29) == 0)
			std::snprintf(text, sizeof text, "%s\n(server version %d.%d)", refusal, NETVERSION, NETSUBVERSION);
		else
			std::snprintf(text, sizeof text, "%s", refusal);
		Refuse(node, text);
		return;
	}
	const int32_t joining = std::clamp<int32_t>(static_cast<int32_t>(join.localplayers) - playerpernode[node], 0,
		MAXSPLITSCREEN - playerpernode[node]);
	const uint8_t *keys[4] = {};
	char text[256];
	if (FailedJoinRule(node, join, joining, keys, text, sizeof text))
	{
		Refuse(node, text);
		return;
	}
	nodewaiting[node] = static_cast<uint8_t>(joining);
	const bool newnode = !nodeingame[node];
	if (newnode)
	{
		nettics[node] = supposedtics[node] = gametic;
		if (node != 0)
			nodeingame[node] = true;
		nodeneedsauth[node] = false;
		// Made before the node hears it joined, so a game state that does not fit refuses it.
		std::vector<uint8_t> state;
		if (nodewaiting[node] && node != 0 && (state = SV_MakeSaveGame(false)).empty())
		{
			Refuse(node, SAVEGAMEOVERRUN);
			D_FreeNode(node);
			return;
		}
		if (!SendServerConfig(node))
		{
			Refuse(node, "Server couldn't send info, please try again");
			D_FreeNode(node);
			return;
		}
		DEBFILE("new node joined\n");
		if (!state.empty())
		{
			QueueSaveGame(node, std::move(state));
			DEBFILE("send savegame\n");
		}
	}
	if (!nodewaiting[node])
		return;
	joiningplayer_t players[MAXSPLITSCREEN] = {};
	const int32_t first = playerpernode[node];
	for (int32_t i = 0; i < joining && first + i < MAXSPLITSCREEN; i++)
	{
		joiningplayer_t &p = players[first + i];
		p.name = join.names[first + i];
		p.key = keys[i];
		const statsrecord_t &stats = SV_GetStatsByKey(keys[i]);
		p.powerlevels[0] = stats.powerlevels[0];
		p.powerlevels[1] = stats.powerlevels[1];
	}
	SV_AddWaitingPlayers(node, join.availabilities, players);
	joindelay += static_cast<uint32_t>(std::max(cv_joindelay.value, 0)) * TICRATE;
	player_joining = true;
}

// The client's side --------------------------------------------------------------

void CL_SendJoin()
{
	uint8_t payload[CLIENTJOIN_LENGTH] = {};
	ByteWriter out(payload, sizeof payload);
	out.u8(255);
	out.u8(0);
	uint8_t application[APPNAMELENGTH] = {};
	std::memcpy(application, APPNAME, std::strlen(APPNAME));
	out.bytes(application, sizeof application);
	out.u8(NETVERSION);
	out.u8(NETSUBVERSION);
	const int32_t local = std::min<int32_t>(splitscreen, MAXSPLITSCREEN - 1) + 1;
	out.u8(static_cast<uint8_t>(local));
	out.u8(0);
	for (int32_t i = 0; i < MAXSPLITSCREEN; i++)
	{
		char name[JOINNAMELENGTH + 1] = {};
		if (i < local && cv_playername[i].string)
			std::snprintf(name, sizeof name, "%s", cv_playername[i].string);
		else
			std::snprintf(name, sizeof name, "Player %c", 'A' + i);
		uint8_t field[JOINNAMELENGTH] = {};
		std::memcpy(field, name, strnlen(name, JOINNAMELENGTH));
		out.bytes(field, sizeof field);
	}
	out.bytes(R_GetSkinAvailabilities(false, -1), 32);
	const int32_t verdict = netgame && !server ? ShouldSignChallenge(awaitingChallenge) : 0;
	if (verdict)
	{
		// A bad challenge refuses this join in a box rather than ending the program.
		const char *text = verdict == 1 ? "External server sent a message with an unusual timestamp.\nMake sure "
										  "your system time is set correctly.\n"
										: "External server IP didn't match the message it sent.\n";
		CL_LeaveServer(text);
		ShowFailure(CONNECTIONFAILURE, text);
		return;
	}
	uint8_t signatures[MAXSPLITSCREEN][SIGNATURELENGTH];
	SignForLocalPlayers(awaitingChallenge, signatures);
	out.bytes(signatures, sizeof signatures);
	if (netgame && !server)
		CONS_Printf("Sending join request...\n");
	// Node 0 has no wire: the server takes its own client's request at once, so that a split-screen change or the
	// spawn finds the players in their slots when it returns. The answer comes back through node 0.
	if (server && servernode == 0)
		SV_HandleClientJoin(0, payload, out.pos());
	else
		SendPayload(servernode, PT_CLIENTJOIN, false, payload, out.pos());
}

void CL_HandleServerConfig(int32_t node, const uint8_t *payload, std::size_t length)
{
	if (node != servernode || (cl_mode != CL_ASKJOIN && cl_mode != CL_WAITJOINRESPONSE) || length < SERVERCFG_LENGTH)
		return;
	ByteReader in(payload, length);
	in.u8();
	in.u8();
	const uint8_t newserverplayer = in.u8();
	const uint8_t numslots = in.u8();
	const uint32_t tic = in.u32();
	const uint8_t clientnode = in.u8();
	in.u8();
	const uint8_t newgametype = in.u8();
	const bool modified = in.u8() != 0;
	const uint8_t *context = in.take(sizeof server_context);
	const uint8_t maxplayers = in.u8();
	discordInfo.maxPlayers = maxplayers;
	discordInfo.joinsAllowed = in.u32() != 0;
	discordInfo.everyoneCanInvite = in.u32() != 0;
	const uint8_t *name = in.take(sizeof connectedservername);
	const uint8_t *contact = in.take(sizeof connectedservercontact);
	if (!in.ok() || newserverplayer >= MAXPLAYERS)
		return;
	if (!server)
	{
		gametic = maketic = neededtic = tic;
		if (newgametype < numgametypes)
			G_SetGametype(newgametype);
		modifiedgame = modified;
		std::memcpy(server_context, context, sizeof server_context);
		std::memcpy(connectedservername, name, sizeof connectedservername);
		connectedservername[sizeof connectedservername - 1] = '\0';
		std::memcpy(connectedservercontact, contact, sizeof connectedservercontact);
		connectedservercontact[sizeof connectedservercontact - 1] = '\0';
		// The server counts its slots itself: a machine playing alone has added its players by now.
		if (doomcom)
			doomcom->numslots = numslots;
	}
	nodeingame[servernode] = true;
	serverplayer = newserverplayer;
	D_SetServerMaxPlayers(maxplayers);
	mynode = clientnode;
	playernode[serverplayer] = static_cast<uint8_t>(servernode);
	if (netgame && !server)
		CONS_Printf("Join accepted, waiting for complete game state...\n");
	DEBFILE("Server accept join gametic=%u mynode=%d\n", gametic, mynode);
	cl_mode = server ? CL_CONNECTED : CL_DOWNLOADSAVEGAME;
}

void CL_HandleServerRefuse(int32_t node, const uint8_t *payload, std::size_t length)
{
	if (server && serverrunning && node != servernode)
	{
		Net_CloseConnection(node);
		return;
	}
	if (node != servernode || cl_mode != CL_WAITJOINRESPONSE)
		return;
	char reason[MAXPACKETPAYLOAD + 1];
	const std::size_t n = strnlen(reinterpret_cast<const char *>(payload), length);
	std::memcpy(reason, payload, n);
	reason[n] = '\0';
	// A full server keeps a joining client waiting for a place; the server's own client has no one to wait for.
	if (!server && std::strstr(reason, "Maximum players reached"))
	{
		// The server freed the node and its challenge with it: the retry comes on a
		// new node, which asks for a fresh challenge first.
		if (netgame)
			CONS_Printf("The server is full: waiting for a place...\n");
		serverisfull = true;
		connectiontimeout = 7 * TICRATE;
		cl_mode = CL_SENDKEY;
		return;
	}
	char text[MAXPACKETPAYLOAD + 128];
	if (reason[0] && reason[1] == '|')
		std::snprintf(text, sizeof text, "You have been %sfrom the server\n\nReason:\n%s",
			reason[0] == 'B' ? "banned\n" : "temporarily\nkicked ", reason + 2);
	else
		std::snprintf(text, sizeof text, "Server refuses connection\n\nReason:\n%s", reason);
	CONS_Alert(ALERT_WARNING, "Server Connection Failure\n%s\n", text);
	Command_ExitGame_f();
	cl_mode = CL_ABORTED;
	ShowFailure(CONNECTIONFAILURE, text);
}

// The server's add-ons --------------------------------------------------------------

namespace
{
// The attempt ends in a box; the connection loop then leaves the game.
void EndAttempt(const char *text)
{
	cl_mode = CL_ABORTED;
	ShowFailure(CONNECTIONFAILURE, text);
}

constexpr char BADLIST[] = "The server sent an add-on list\nthat cannot be read.\n";
} // namespace

void CL_HandleServerInfo(int32_t node, const uint8_t *payload, std::size_t length)
{
	serverinfo_t info;
	const bool searching = servernode == BROADCASTADDR && node > 0 && node < MAXNETNODES;
	if (server || (node != servernode && !searching) || cl_mode != CL_SEARCHING ||
		!CL_ReadServerInfo(payload, length, info))
		return;
	if (searching)
	{
		servernode = node;
		CONS_Printf("Found, ");
	}
	serverisfull = info.refusal != 0;
	std::memcpy(http_source, info.httpsource, sizeof http_source);
	if (!D_ParseFileneeded(info.filecount, info.files, info.fileslength, 0))
	{
		CONS_Alert(ALERT_ERROR, "The server's add-on list cannot be read.\n");
		EndAttempt(BADLIST);
		return;
	}
	if (info.flags & SV_LOTSOFADDONS)
	{
		cl_lastcheckedfilecount = 0;
		cl_mode = CL_ASKFULLFILELIST;
	}
	else
		cl_mode = CL_CHECKFILES;
}

void CL_HandleFileList(int32_t node, const uint8_t *payload, std::size_t length)
{
	if (server || node != servernode || cl_mode != CL_ASKFULLFILELIST || length < 6)
		return;
	ByteReader in(payload, length);
	const uint32_t first = in.u32();
	const uint8_t count = in.u8();
	const bool more = in.u8() != 0;
	if (first != static_cast<uint32_t>(fileneedednum))
		return; // an answer to an earlier request
	// A list that goes on without growing would be asked for forever.
	if ((more && count == 0) || !D_ParseFileneeded(count, payload + in.pos(), length - in.pos(), fileneedednum))
	{
		CONS_Alert(ALERT_ERROR, "The server's add-on list cannot be read.\n");
		EndAttempt(BADLIST);
		return;
	}
	if (!more)
		cl_lastcheckedfilecount = ALLFILESLISTED;
}

namespace
{
void AskFileList(uint32_t now)
{
	if (cl_lastcheckedfilecount == ALLFILESLISTED)
	{
		cl_mode = CL_CHECKFILES;
		return;
	}
	if (cl_lastcheckedfilecount == fileneedednum && now < connecttimer)
		return;
	uint8_t payload[4];
	ByteWriter out(payload, sizeof payload);
	out.u32(static_cast<uint32_t>(fileneedednum));
	if (SendPayload(servernode, PT_ASKFILELIST, false, payload, sizeof payload))
	{
		cl_lastcheckedfilecount = static_cast<uint16_t>(fileneedednum);
		connecttimer = now + TICRATE;
	}
}

bool WantedOverHttp(const fileneeded_t &f)
{
	return f.status == FS_NOTFOUND || f.status == FS_MD5SUMBAD;
}

void CountRequestedFiles()
{
	downloadcompletednum = totalfilesrequestednum = 0;
	downloadcompletedsize = totalfilesrequestedsize = 0;
}

// The direct transfer of what is missing (the first way, or the one left after the web mirror failed).
void RequestFilesDirectly()
{
	if (CL_SendFileRequest())
	{
		cl_mode = CL_DOWNLOADFILES;
		return;
	}
	CONS_Printf("Legacy downloader request packet failed.\n");
	EndAttempt("The direct download encountered an error.\nSee the logfile for more info.\n");
}

// Asks the player first where a box can be shown; without one the join goes on as if Continue was chosen.
void AskThePlayer(const char *header, const std::string &text)
{
	static std::string shown; // the box keeps the pointer while it is open
	shown = text;
	if (ticrunnerhooks.confirm_box && ticrunnerhooks.confirm_box(header, shown.c_str(), M_ConfirmConnect))
	{
		cl_mode = CL_CONFIRMCONNECT;
		return;
	}
	M_ConfirmConnect(1);
}

void StartDownloads()
{
	// After the web mirror failed, the files it left go directly, without asking again; the counts run on.
	if (curl_failedwebdownload)
	{
		RequestFilesDirectly();
		return;
	}
	CountRequestedFiles();
	AskThePlayer("Server Connection", CL_DownloadBoxText());
}

void FilesPresent()
{
	if (serverisfull)
		AskThePlayer(CONNECTIONFAILURE,
			"This server is full!\n\nYou may load server addons (if any), and wait for a slot.\n");
	else
		cl_mode = CL_LOADFILES;
}
} // namespace

bool CL_ServerIsFull()
{
	return serverisfull;
}

const char *CL_ServerPortName()
{
	return serverportname.c_str();
}

uint32_t CL_FirstConnectAttemptTime()
{
	return firstconnectattempttime;
}

std::string CL_DownloadBoxText()
{
	uint64_t size = 0;
	for (const fileneeded_t &f : std::span(fileneeded, static_cast<std::size_t>(std::max(fileneedednum, 0))))
		if (WantedOverHttp(f) && f.totalsize != UNKNOWNFILESIZE)
			size += f.totalsize;
	char amount[32];
	if (size < 10 * 1024 * 1024)
		std::snprintf(amount, sizeof amount, "%uK", static_cast<unsigned>(size / 1024));
	else
		std::snprintf(amount, sizeof amount, "%uM", static_cast<unsigned>(size / (1024 * 1024)));
	char text[256];
	if (serverisfull)
		std::snprintf(text, sizeof text,
			"This server is full!\nDownload of %s additional content\nis required to join.\n\nYou may download, load "
			"server addons,\nand wait for a slot.\n",
			amount);
	else
		std::snprintf(text, sizeof text, "Download of %s additional content\nis required to join.\n", amount);
	return text;
}

void M_ConfirmConnect(int32_t choice)
{
	if (cl_mode != CL_CONFIRMCONNECT && cl_mode != CL_CHECKFILES)
		return; // the attempt ended while the box was open
	if (choice != 1)
	{
		cl_mode = CL_ABORTED;
		return;
	}
	if (std::none_of(fileneeded, fileneeded + std::max(fileneedednum, 0), WantedOverHttp))
		cl_mode = CL_LOADFILES;
	else if (!http_source[0] || curl_failedwebdownload)
		RequestFilesDirectly();
	else
		cl_mode = CL_PREPAREHTTPFILES;
}

namespace
{
void CheckFiles()
{
	switch (CL_CheckFiles())
	{
	case 1: FilesPresent(); break;
	case 2:
		EndAttempt("You have the wrong addons loaded.\n\nTo play on this server, restart\nthe game and don't load "
				   "any addons.\nQuelvarine will automatically add\neverything you need when you join.\n");
		break;
	case 3:
		EndAttempt("You have too many WAD files loaded\nto add ones the server is using.\nPlease restart Quelvarine "
				   "before connecting.\n");
		break;
	case 0:
		// "-nodownload" keeps the web mirror out too, as no box asks first.
		if ((http_source[0] && !curl_failedwebdownload && !M_CheckParm("-nodownload")) || CL_CheckDownloadable())
			StartDownloads();
		else
			EndAttempt("An error occured when trying to\ndownload missing addons.\n(This is almost always a "
					   "problem\nwith the server, not your game.)\n\nSee the console or log file\nfor additional "
					   "details.\n");
		break;
	default: break; // still looking
	}
}

bool Fetching(const fileneeded_t &f)
{
	return f.status == FS_REQUESTED || f.status == FS_DOWNLOADING;
}

void PrepareHttpFiles()
{
	curl_transfers = static_cast<int32_t>(std::count_if(fileneeded, fileneeded + fileneedednum, WantedOverHttp));
	cl_mode = CL_DOWNLOADHTTPFILES;
}

void DownloadHttpFiles()
{
	const fileneeded_t *next = std::find_if(fileneeded, fileneeded + fileneedednum, WantedOverHttp);
	if (next != fileneeded + fileneedednum)
	{
		if (curl_running || CURLPrepareFile(http_source, static_cast<int32_t>(next - fileneeded)))
			CURLGetFile();
		return;
	}
	if (curl_running)
		CURLGetFile();
	if (curl_running)
		return;
	if (curl_failedwebdownload)
	{
		CONS_Printf("One or more files failed to download, falling back to internal downloader\n");
		cl_mode = CL_CHECKFILES;
		return;
	}
	cl_mode = CL_LOADFILES;
}

void SetUpFiles(uint32_t now)
{
	if (P_PartialAddGetStage() >= 0 && !P_MultiSetupWadFiles(false))
		return;
	firstconnectattempttime = now;
	cl_mode = CL_SENDKEY;
	connecttimer = 0;
}
} // namespace

void CL_HandleServerChallenge(int32_t node, const uint8_t *payload, std::size_t length)
{
	if (node != servernode || cl_mode != CL_WAITCHALLENGE || length < CHALLENGELENGTH)
		return;
	std::memcpy(awaitingChallenge, payload, CHALLENGELENGTH);
	cl_mode = CL_ASKJOIN;
	connecttimer = 0;
}

// The game state on the wire ----------------------------------------------------

std::vector<uint8_t> SV_PackSaveGame(const uint8_t *body, std::size_t length)
{
	std::vector<uint8_t> payload(4 + std::max<std::size_t>(length, 1));
	const unsigned int packed = length > 4 ? lzf_compress(body, static_cast<unsigned int>(length), payload.data() + 4,
												 static_cast<unsigned int>(length - 4))
										   : 0;
	const uint32_t header = packed ? static_cast<uint32_t>(length) : 0;
	for (int32_t i = 0; i < 4; i++)
		payload[i] = static_cast<uint8_t>(header >> (8 * i));
	if (!packed && length)
		std::memcpy(payload.data() + 4, body, length);
	payload.resize(4 + (packed ? packed : length));
	return payload;
}

bool CL_UnpackSaveGame(const uint8_t *payload, std::size_t length, std::vector<uint8_t> &body)
{
	if (length < 4)
		return false;
	const uint32_t header = ByteReader(payload, 4).u32();
	if (header == 0)
	{
		if (length - 4 > SAVEGAMESIZE)
			return false;
		body.assign(payload + 4, payload + length);
		return true;
	}
	if (header > SAVEGAMESIZE)
		return false;
	body.resize(header);
	const unsigned int got = lzf_decompress(payload + 4, static_cast<unsigned int>(length - 4), body.data(), header);
	if (got != header)
	{
		body.clear();
		return false;
	}
	return true;
}

// Sending and loading the game state --------------------------------------------

bool cl_redownloadinggamestate = false;

namespace
{
uint8_t priorKeys[MAXPLAYERS][PUBKEYLENGTH];
bool sendingsavegame[MAXNETNODES], resendingsavegame[MAXNETNODES];
uint32_t savegameresendcooldown[MAXNETNODES];

std::string SaveGamePath()
{
	return std::string(yrvohome) + "/$$$.sav";
}

void LogMapIsNow()
{
	const mapheader_t *header = gamemap >= 1 && gamemap <= nummapheaders ? mapheaderinfo[gamemap - 1] : nullptr;
	std::string line = std::string("Map is now \"") + G_BuildMapName(gamemap);
	if (header)
	{
		if (header->lvlttl[0])
			line += std::string(": ") + header->lvlttl;
		if (header->zonttl[0])
			line += std::string(" ") + header->zonttl;
		else if (!(header->levelflags & LF_NOZONE))
			line += " Zone";
		if (header->actnum)
			line += " " + std::to_string(header->actnum);
	}
	CONS_Printf("%s\"\n", line.c_str());
}

// Ends the join (or the game) with the reason in a box; the program goes on.
void RefuseReceivedState(const char *reason)
{
	CONS_Alert(ALERT_ERROR, "%s\n", reason);
	Command_ExitGame_f();
	cl_mode = CL_ABORTED;
	ShowFailure(CONNECTIONFAILURE, reason);
}

// The players' keys before a reload must be the keys after it.
void CheckReloadedKeys()
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (std::memcmp(priorKeys[i], players[i].public_key, PUBKEYLENGTH) != 0)
		{
			HandleSigfail("Gamestate reload contained new keys");
			return;
		}
}
} // namespace

std::vector<uint8_t> SV_MakeSaveGame(bool resending)
{
	std::vector<uint8_t> body(SAVEGAMESIZE);
	savebuffer_t save;
	P_SaveBufferFromExisting(&save, body.data(), body.size());
	// A level in progress travels whole, its objects with it: a joiner that only waited for the next level would
	// start it from the players as they were at its join, while the level went on changing them on every other
	// machine (time in the game, who spectates), and the next level's grid would differ.
	// Scripts and add-ons decide how much there is: too much refuses the joiner, the game goes on.
	if (!P_SaveNetGame(&save, resending))
	{
		CONS_Alert(ALERT_ERROR, "%s\n", SAVEGAMEOVERRUN);
		return {};
	}
	body.resize(static_cast<std::size_t>(save.p - save.buffer));
	return SV_PackSaveGame(body.data(), body.size());
}

namespace
{
void QueueSaveGame(int32_t node, std::vector<uint8_t> payload)
{
	const uint32_t size = static_cast<uint32_t>(payload.size());
	AddRamToSendQueue(node, std::move(payload), 0);
	sendingsavegame[node] = true;
	freezetimeout[node] = I_GetTime() + jointimeout + size / 1024;
}
} // namespace

bool SV_SendSaveGame(int32_t node, bool resending)
{
	if (node <= 0 || node >= MAXNETNODES)
		return false;
	std::vector<uint8_t> payload = SV_MakeSaveGame(resending);
	if (payload.empty())
		return false;
	QueueSaveGame(node, std::move(payload));
	return true;
}

void CL_LoadReceivedSavegame(bool reloading)
{
	if (reloading ? !cl_redownloadinggamestate : cl_mode != CL_DOWNLOADSAVEGAME)
		return;
	if (!CL_SaveGameDownloaded())
		return;
	const std::string path = SaveGamePath();
	std::vector<uint8_t> file;
	if (std::FILE *f = std::fopen(path.c_str(), "rb"))
	{
		uint8_t chunk[4096];
		for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && file.size() <= SAVEGAMESIZE + 4;)
			file.insert(file.end(), chunk, chunk + n);
		std::fclose(f);
	}
	CONS_Printf("Loading savegame length %zu\n", file.size());
	std::vector<uint8_t> body;
	const bool unpacked = CL_UnpackSaveGame(file.data(), file.size(), body);
	CloseNetFile(); // the download is done
	if (std::remove(path.c_str()) != 0)
		CONS_Alert(ALERT_ERROR, "Can't delete %s\n", path.c_str());
	cl_redownloadinggamestate = false;
	if (!unpacked)
	{
		RefuseReceivedState("Can't read savegame sent");
		return;
	}
	paused = 0;
	demo.playback = 0;
	demo.attract = 0;
	titlemapinaction = false;
	savebuffer_t save;
	uint8_t none = 0;
	if (!P_SaveBufferFromExisting(&save, body.empty() ? &none : body.data(), body.size()) ||
		!P_LoadNetGame(&save, reloading))
	{
		RefuseReceivedState("Can't load the current level");
		return;
	}
	if (!reloading)
		LogMapIsNow();
	consistancy[gametic % BACKUPTICS] = Consistancy();
	CON_ToggleOff();
	if (netbuffer)
	{
		netbuffer->packettype = PT_RECEIVEDGAMESTATE;
		HSendPacket(servernode, true, 0, 0);
	}
	if (reloading)
		CheckReloadedKeys();
	else
		cl_mode = CL_CONNECTED;
}

void SV_HandleGameStatePacket(int32_t node, uint8_t type)
{
	if (node < 0 || node >= MAXNETNODES)
		return;
	switch (type)
	{
	case PT_WILLRESENDGAMESTATE:
		if (server || node != servernode || cl_redownloadinggamestate)
			return;
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			std::memcpy(priorKeys[i], players[i].public_key, PUBKEYLENGTH);
		netbuffer->packettype = PT_CANRECEIVEGAMESTATE;
		if (!HSendPacket(servernode, true, 0, 0))
			return;
		CONS_Printf("Reloading game state...\n");
		{
			const std::string path = SaveGamePath();
			std::remove(path.c_str());
			CL_PrepareDownloadSaveGame(path.c_str());
		}
		cl_redownloadinggamestate = true;
		return;
	case PT_CANRECEIVEGAMESTATE:
		if (!server || sendingsavegame[node] || SF_SendingTo(node))
			return;
		CONS_Printf("Resending game state to %s...\n",
			nodetoplayer[0][node] >= 0 ? player_names[nodetoplayer[0][node]] : "a joining node");
		if (!SV_SendSaveGame(node, true))
		{
			Refuse(node, SAVEGAMEOVERRUN);
			return;
		}
		resendingsavegame[node] = true;
		return;
	case PT_RECEIVEDGAMESTATE:
		sendingsavegame[node] = resendingsavegame[node] = false;
		savegameresendcooldown[node] = I_GetTime() + 5 * TICRATE;
		return;
	default: return;
	}
}

bool SV_ResendingSaveGame(int32_t node)
{
	return node >= 0 && node < MAXNETNODES && (resendingsavegame[node] || I_GetTime() < savegameresendcooldown[node]);
}

bool SV_AnyResendingSaveGame()
{
	return std::any_of(std::begin(resendingsavegame), std::end(resendingsavegame), [](bool r) { return r; });
}

bool SV_AnnounceGameStateResend(int32_t node)
{
	if (node < 0 || node >= MAXNETNODES)
		return false;
	netbuffer->packettype = PT_WILLRESENDGAMESTATE;
	if (!HSendPacket(node, true, 0, 0))
		return false;
	resendingsavegame[node] = true;
	return true;
}

bool SV_SendingSaveGame(int32_t node)
{
	return node >= 0 && node < MAXNETNODES && sendingsavegame[node];
}

void SV_ForgetSaveGameSend(int32_t node)
{
	if (node < 0 || node >= MAXNETNODES)
		return;
	sendingsavegame[node] = resendingsavegame[node] = false;
	savegameresendcooldown[node] = 0;
}

void Command_ResendGamestate()
{
	if (COM_Argc() == 1)
	{
		CONS_Printf("resendgamestate <playername/playernum>: resend the game state to a player\n");
		return;
	}
	if (!server)
	{
		CONS_Printf("Only the server can use this.\n");
		return;
	}
	const int32_t player = nametonum(COM_Argv(1));
	if (player < 0 || player >= MAXPLAYERS)
		return;
	netbuffer->packettype = PT_WILLRESENDGAMESTATE;
	if (!HSendPacket(playernode[player], true, 0, 0))
		CONS_Alert(ALERT_ERROR, "A problem occured, please try again.\n");
}

// The connection loop --------------------------------------------------------------

namespace
{
void SendKeys()
{
	uint8_t payload[4 * PUBKEYLENGTH] = {};
	for (int32_t i = 0; i <= std::min<int32_t>(splitscreen, MAXSPLITSCREEN - 1); i++)
		if (const profile_t *profile = LocalProfile(i))
			std::memcpy(payload + PUBKEYLENGTH * i, profile->publickey, PUBKEYLENGTH);
	if (SendPayload(servernode, PT_CLIENTKEY, false, payload, sizeof payload))
	{
		connecttimer = I_GetTime() + 3 * TICRATE;
		cl_mode = CL_WAITCHALLENGE;
	}
}

void AskInfo()
{
	uint8_t payload[5];
	ByteWriter out(payload, sizeof payload);
	out.u8(NETVERSION);
	out.u32(I_GetTime());
	SendPayload(servernode, PT_ASKINFO, false, payload, out.pos());
}
} // namespace

void CL_ConnectionStep()
{
	const uint32_t now = I_GetTime();
	switch (cl_mode)
	{
	case CL_SEARCHING:
		// The information's answer (CL_HandleServerInfo) moves a client on.
		if (server)
		{
			cl_mode = CL_ASKJOIN;
			connecttimer = 0;
		}
		else if (now >= connecttimer)
		{
			AskInfo();
			connecttimer = now + TICRATE;
		}
		break;
	case CL_ASKFULLFILELIST: AskFileList(now); break;
	case CL_CHECKFILES: CheckFiles(); break;
	case CL_DOWNLOADFILES:
		if (std::none_of(fileneeded, fileneeded + fileneedednum, Fetching))
			cl_mode = CL_LOADFILES;
		break;
	case CL_PREPAREHTTPFILES: PrepareHttpFiles(); break;
	case CL_DOWNLOADHTTPFILES: DownloadHttpFiles(); break;
	case CL_LOADFILES:
		if (CL_LoadServerFiles())
			cl_mode = CL_SETUPFILES;
		break;
	case CL_SETUPFILES: SetUpFiles(now); break;
	case CL_SENDKEY:
		if (now >= connecttimer)
			SendKeys();
		break;
	case CL_WAITCHALLENGE:
		if (now >= connecttimer)
			cl_mode = CL_SENDKEY;
		break;
	case CL_ASKJOIN:
		if (!server && now - firstconnectattempttime > 300 * TICRATE)
		{
			CONS_Printf("5 minute wait time exceeded.\nNetwork game synchronization aborted.\n");
			Command_ExitGame_f();
			cl_mode = CL_ABORTED;
			ShowFailure(CONNECTIONFAILURE, "5 minute wait time exceeded.\nYou may retry connection.\n",
				"Return to Menu");
			break;
		}
		if (!server)
			CL_PrepareDownloadSaveGame(SaveGamePath().c_str());
		if (now >= connecttimer)
		{
			CL_SendJoin();
			if (cl_mode == CL_ASKJOIN)
			{
				connecttimer = now + 3 * TICRATE;
				cl_mode = CL_WAITJOINRESPONSE;
			}
		}
		break;
	case CL_WAITJOINRESPONSE:
		if (now >= connecttimer)
			cl_mode = CL_ASKJOIN;
		break;
	case CL_DOWNLOADSAVEGAME: CL_LoadReceivedSavegame(false); break;
	default: break;
	}
}

void CL_ConnectToServer()
{
	cl_mode = CL_SEARCHING;
	connecttimer = 0;
	serverisfull = false;
	cl_lastcheckedfilecount = 0;
	firstconnectattempttime = I_GetTime();
	DEBFILE("waiting %d nodes\n", doomcom ? doomcom->numnodes : 0);
	// The server's own client waits for nobody: its game and its menus stay the caller's.
	if (!server)
	{
		if (netgame)
			CONS_Printf(servernode >= MAXNETNODES ? "Searching for a server...\n" : "Contacting the server...\n");
		G_SetGamestate(GS_WAITINGPLAYERS);
		// A join from the menus leaves them: the connection screen, then the level, take the window.
		if (wipegamestate == GS_MENU)
			mapcommand_close_menus();
	}
	uint32_t lastclock = I_GetTime();
	while (cl_mode != CL_CONNECTED && cl_mode != CL_ABORTED)
	{
		CL_ConnectionStep();
		GetPackets();
		// Node 0 answers within the pass that asked: a join it left unanswered ends the attempt.
		if (server)
		{
			if (cl_mode == CL_WAITJOINRESPONSE)
				cl_mode = CL_ABORTED;
			continue;
		}
		FileReceiveTicker();
		Net_AckTicker();
		I_UpdateTime();
		if (I_GetTime() == lastclock)
			I_Sleep(static_cast<uint32_t>(std::max(cv_sleep.value, 1)));
		else if (!server && ticrunnerhooks.connection_frame &&
			ticrunnerhooks.connection_frame(cl_mode == CL_CONFIRMCONNECT))
			cl_mode = CL_ABORTED; // the player pressed Back
		lastclock = I_GetTime();
	}
	// Add-ons loaded before the attempt ended finish their set-up.
	if (P_PartialAddGetStage() >= 0)
		P_MultiSetupWadFiles(true);
	if (cl_mode == CL_ABORTED)
	{
		joinedIP[0] = '\0';
		CONS_Printf("Network game synchronization aborted.\n");
		Command_ExitGame_f();
		return;
	}
	DEBFILE("Synchronisation Finished\n");
	displayplayers[0] = consoleplayer;
	if (joinedIP[0])
	{
		M_AddToJoinedIPs(joinedIP, "");
		joinedIP[0] = '\0';
	}
}

void CL_ConnectToAddress(const char *address, const char *port)
{
	if (!I_NetOpenSocket || !I_NetOpenSocket())
	{
		CONS_Alert(ALERT_ERROR, "There is no network driver\n");
		return;
	}
	netgame = multiplayer = true;
	server = false;
	if (!I_NetMakeNodewPort)
	{
		CONS_Alert(ALERT_ERROR, "There is no server identification with this network driver\n");
		D_CloseConnection();
		return;
	}
	const hostport_t split = SOCK_SplitHostPort(address);
	const std::string portname = port ? port : split.port;
	serverportname = portname.empty() ? DEFAULT_GAME_PORT : portname;
	servernode = I_NetMakeNodewPort(split.host.c_str(), portname.empty() ? nullptr : portname.c_str());
	if (servernode < 0 || servernode >= MAXNETNODES)
	{
		CONS_Alert(ALERT_ERROR, "The server %s cannot be reached\n", address);
		D_CloseConnection();
		CL_Reset();
		return;
	}
	CL_ConnectToServer();
}

// The search asks the local network (the broadcast node) for servers; the first that answers is the one joined.
void CL_ConnectToAnyServer()
{
	if (!I_NetOpenSocket || !I_NetOpenSocket())
	{
		CONS_Alert(ALERT_ERROR, "There is no network driver\n");
		return;
	}
	netgame = multiplayer = true;
	server = false;
	servernode = BROADCASTADDR;
	joinedIP[0] = '\0';
	CL_ConnectToServer();
}

bool CL_ConnectRefused()
{
	if ((server && serverrunning && netgame) || (!server && cl_mode == CL_CONNECTED))
	{
		CONS_Printf("You cannot connect while in a game. End this game first.\n");
		return true;
	}
	if (netgame)
	{
		CONS_Printf("You cannot connect via address while joining a server.\n");
		return true;
	}
	return false;
}

void Command_connect()
{
	if (COM_Argc() < 2 || !*COM_Argv(1))
	{
		CONS_Printf("Connect <serveraddress> (port): connect to a server\n"
					"Connect ANY: connect to the first lan server found\n");
		return;
	}
	if (CL_ConnectRefused())
		return;
	if (!strcasecmp(COM_Argv(1), "any"))
	{
		CL_ConnectToAnyServer();
		return;
	}
	if (COM_Argc() > 2)
		std::snprintf(joinedIP, sizeof joinedIP, "%s:%s", COM_Argv(1), COM_Argv(2));
	else
		std::snprintf(joinedIP, sizeof joinedIP, "%s", COM_Argv(1));
	CL_ConnectToAddress(COM_Argv(1), COM_Argc() > 2 ? COM_Argv(2) : nullptr);
}

void CL_ConnectLater(const char *address)
{
	pendingconnect = address ? address : "";
}

void CL_RunPendingConnect()
{
	if (pendingconnect.empty())
		return;
	const std::string address = std::move(pendingconnect);
	pendingconnect.clear();
	if (CL_ConnectRefused())
		return;
	if (!strcasecmp(address.c_str(), "any"))
	{
		CL_ConnectToAnyServer();
		return;
	}
	std::snprintf(joinedIP, sizeof joinedIP, "%s", address.c_str());
	CL_ConnectToAddress(address.c_str(), nullptr);
}

void D_ResetJoin()
{
	std::memset(awaitingChallenge, 0, sizeof awaitingChallenge);
	serverisfull = false;
	serverportname = DEFAULT_GAME_PORT;
	connecttimer = firstconnectattempttime = 0;
	cl_lastcheckedfilecount = 0;
	joinclock = WallClock;
	std::memset(priorKeys, 0, sizeof priorKeys);
	std::memset(lastChallengeAll, 0, sizeof lastChallengeAll);
	std::memset(knownWhenChallenged, 0, sizeof knownWhenChallenged);
	std::memset(lastReceivedSignature, 0, sizeof lastReceivedSignature);
	expectChallenge = false;
	lastExchangeLook = NO_LOOK_YET;
	for (int32_t node = 0; node < MAXNETNODES; node++)
		SV_ForgetSaveGameSend(node);
	cl_redownloadinggamestate = false;
	D_ResetNetFiles();
	CURL_Reset();
	CL_ResetServerList();
	joinedIP[0] = '\0';
	pendingconnect.clear();
}

void D_RegisterJoinCommands()
{
	COM_AddCommand("connect", Command_connect);
	COM_AddCommand("resendgamestate", Command_ResendGamestate);
	COM_AddCommand("set_http_login", Command_set_http_login);
	COM_AddCommand("list_http_logins", Command_list_http_logins);
}
