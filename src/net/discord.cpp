// Chat-service presence: the presence record built from the game's state, the
// library's events (all on the main thread, inside Discord_RunCallbacks), the
// join requests friends send and the join secret that carries the server's address.
#include "net/discord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/m_cond.h"
#include "info/info_gametypes.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "net/i_tcp.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "resources/r_skins.h"
#include "sdl/i_system.h"
#include "state/g_state.h"
#include "world/p_specials.h"

// Turns the game's state into one presence record and passes it through the `drpc_backend`
// function table, which points at a do-nothing backend until another is installed.
// DRPC_UpdatePresence is the hub: setting changes, the server's joining rules, start-up and a
// newly learned public address all lead there, and it rebuilds the record from nothing each time.
// Events come back through Discord_RunCallbacks into the DRPC_Handle functions, which keep a
// linked list of join requests or connect to a decoded address. `discordInfo`, `self_ip` and that
// list are shared without locks, so these functions belong on one thread.
discordinfo_t discordInfo;
drpcjoinrequest_t *discordRequestList;
// The longest text is four three-digit numbers, three dots, a colon and a five-digit port: 21
// characters plus the terminator. SECRET_MAX and the mask table in DRPC_XORIPString rest on the
// same 21.
char self_ip[22];
drpchooks_t drpchooks;

namespace
{
// The deployment's application at the chat service.
constexpr const char *DISCORD_APPLICATION_ID = "quelvarine";
constexpr const char *JOIN_REQUEST_SOUND = "s0999";
constexpr std::size_t USERNAME_MAX = 343, USERID_MAX = 31, SECRET_MAX = 21;

void UnavailableInitialize(const char *, const DiscordEventHandlers *, bool)
{
	CONS_Printf("Discord: rich presence is not available in this build.\n");
}
void Nothing() {}
void NoPresence(const DiscordRichPresence *) {}
void NoReply(const char *, int32_t) {}

// The entries follow the member order of drpc_backend_t; Nothing fills both the shutdown and the
// run_callbacks slot.
const drpc_backend_t unavailable = {UnavailableInitialize, Nothing, NoPresence, NoReply, Nothing};

// Looks the backend up when the process exits, so the one installed by then is shut down, not the
// one DRPC_Init saw.
void BackendShutdown()
{
	drpc_backend->shutdown();
}

// LargeImage uses these values minus one as an index, so they must stay consecutive and in the
// order of its table.
enum presencemode_e : int32_t
{
	DRPC_CUSTOM = 1,
	DRPC_RACE = 2,
	DRPC_BATTLE = 3,
	DRPC_TUTORIAL = 4,
	DRPC_ATTACK = 5,
	DRPC_GRANDPRIX = 6,
	DRPC_VOTING = 7,
	DRPC_MENU = 8,
	DRPC_REPLAYS = 9,
	DRPC_TITLE = 10,
	DRPC_CREDITS = 11,
};

void IgnoreAllRequests()
{
	while (discordRequestList)
	{
		// The answer goes out before the removal because the id lives in the node that
		// DRPC_RemoveRequest frees. That removal also moves the list head on, which ends the loop.
		drpc_backend->respond(discordRequestList->userId.c_str(), DISCORD_REPLY_IGNORE);
		DRPC_RemoveRequest(discordRequestList);
	}
}

// Decides both whether a join secret is published and whether an incoming request is kept. Outside
// a network game LocalState clears the joining rules, so the answer turns false there.
bool MayInvite()
{
	return Playing() && cv_discordasks.value && discordInfo.joinsAllowed &&
		(discordInfo.everyoneCanInvite || consoleplayer == serverplayer || IsPlayerAdmin(consoleplayer));
}

bool InRound()
{
	return gamestate == GS_LEVEL || gamestate == GS_INTERMISSION;
}

int32_t GametypeMode()
{
	switch (gametype)
	{
	case 0: return DRPC_RACE;
	case 1: return DRPC_BATTLE;
	case 2:
	case 3: return DRPC_GRANDPRIX;
	case GT_TUTORIAL: return DRPC_TUTORIAL;
	default: return DRPC_CUSTOM;
	}
}

int32_t PresenceMode()
{
	// Playback is tested before gamestate, so a demo running as a level is shown as a replay,
	// title or credits and not as a round being played.
	if (demo.playback)
		return demo.attract == DEMO_ATTRACT_TITLE  ? DRPC_TITLE
			: demo.attract == DEMO_ATTRACT_CREDITS ? DRPC_CREDITS
												   : DRPC_REPLAYS;
	switch (gamestate)
	{
	case GS_LEVEL:
	case GS_INTERMISSION: return grandprixinfo.gp ? DRPC_GRANDPRIX : modeattacking ? DRPC_ATTACK : GametypeMode();
	case GS_VOTING: return DRPC_VOTING;
	case GS_TITLESCREEN:
	case GS_INTRO: return DRPC_TITLE;
	case GS_CREDITS:
	case GS_EVALUATION: return DRPC_CREDITS;
	case GS_CEREMONY: return DRPC_GRANDPRIX;
	case GS_MENU: return drpchooks.replay_browser_open && drpchooks.replay_browser_open() ? DRPC_REPLAYS : DRPC_MENU;
	default: return DRPC_MENU;
	}
}

const char *ValueName(const CV_PossibleValue_t *table, int32_t value)
{
	// The table must end with an entry whose name is null. A value that isn't listed gives an
	// empty string, never a null pointer.
	for (; table->name; table++)
		if (table->value == value)
			return table->name;
	return "";
}

const char *GametypeName()
{
	return gametype >= 0 && gametype < numgametypes && gametypes[gametype] ? gametypes[gametype]->name : "";
}

std::string Details()
{
	char text[128];
	if (grandprixinfo.gp)
	{
		// The first match wins: ceremony, bonus, special, then the round number. Round 3 under
		// master bots reads "Grand Prix | Round 3 | Master"; with a queue position of 0 the middle
		// part is left out.
		char suffix[32] = "";
		if (gamestate == GS_CEREMONY)
			std::snprintf(suffix, sizeof suffix, " | Ceremony");
		else if (grandprixinfo.eventmode == GPEVENT_BONUS)
			std::snprintf(suffix, sizeof suffix, " | Bonus");
		else if (grandprixinfo.eventmode == GPEVENT_SPECIAL)
			std::snprintf(suffix, sizeof suffix, " | Special");
		else if (roundqueue.position > 0 && roundqueue.position <= roundqueue.size)
			std::snprintf(suffix, sizeof suffix, " | Round %d", roundqueue.roundnum);
		std::snprintf(text, sizeof text, "Grand Prix%s | %s", suffix,
			grandprixinfo.masterbots ? "Master" : ValueName(gpdifficulty_cons_t, grandprixinfo.gamespeed));
	}
	else if (gametype == 1 && (gametyperules & GTR_PRISONS))
		std::snprintf(text, sizeof text, "Prison Break");
	else if (modeattacking)
		std::snprintf(text, sizeof text, "%s", (modeattacking & ATTACKING_SPB) ? "SPB Attack" : "Time Attack");
	else
	{
		// The speed is named just for gametypes whose own speed is -1. The range and null tests
		// come first because `gametype` indexes the table.
		const bool freespeed = gametype >= 0 && gametype < numgametypes && gametypes[gametype] &&
			gametypes[gametype]->speed == -1;
		std::snprintf(text, sizeof text, "%s%s%s%s", GametypeName(), freespeed ? " | " : "",
			freespeed ? ValueName(kartspeed_cons_t, gamespeed) : "", encoremode ? " | Encore" : "");
	}
	return text;
}

void LargeImage(DiscordRichPresence &p, int32_t mode)
{
	struct Image
	{
		const char *key, *text;
	};
	// One entry for each mode, in enum order: DRPC_VOTING is 7 and takes images[6], "gs_voting".
	// The null text of the first entry makes the gametype's name the caption.
	static const Image images[] = {{"custom_gs", nullptr}, {"gs_race", "Race"}, {"gs_battle", "Battle"},
		{"gs_tutorial", "Tutorial"}, {"gs_timeattack", "Time Attack"}, {"gs_grandprix", "Grand Prix"},
		{"gs_voting", "Voting"}, {"gs_menu", "Menu"}, {"gs_replay", "Watching Replays"}, {"gs_title", "Title Screen"},
		{"gs_credits", "Credits"}};
	if (mode < DRPC_CUSTOM || mode > DRPC_CREDITS)
	{
		p.largeImageKey = "misc_develop";
		p.largeImageText = "Invalid DRPC state?";
		return;
	}
	const Image &image = images[mode - 1];
	p.largeImageKey = image.key;
	p.largeImageText = image.text ? image.text : GametypeName();
}

void SmallImage(DiscordRichPresence &p)
{
	// Spectators and players outside a game keep empty small-image fields. The range test must
	// precede the array lookups.
	if (!Playing() || consoleplayer < 0 || consoleplayer >= MAXPLAYERS || !playeringame[consoleplayer] ||
		players[consoleplayer].spectator)
		return;
	const int32_t skin = players[consoleplayer].skin;
	if (skin < 0 || skin >= numskins)
		return;
	// Skins from g_discord_skins upward share one picture key, but the caption still gives their
	// real name.
	p.smallImageKey = skin < g_discord_skins ? std::string("char_") + skins[skin].name : "custom_char";
	p.smallImageText = std::string("Character: ") + skins[skin].realname;
}

// True means the record is complete and must be sent as it stands, with no mode, party or join
// secret added.
bool FirstRunPresence(DiscordRichPresence &p)
{
	const bool localgame = Playing() && !netgame && tutorialchallenge != 2 && gametype != GT_TUTORIAL;
	if (M_GameTrulyStarted() || (netgame && Playing()) || localgame)
		return false;
	p.state = Playing() ? "TRAINING DATA" : gamedata && gamedata->gonerlevel >= 6 ? "EVALUATION" : "MISSING DATA";
	p.details = "Setup";
	p.largeImageKey = "gs_goner";
	p.largeImageText = "NO SIGNAL";
	return true;
}

// The join secret and party of a network game; false while the public address is still being learned.
bool NetworkPresence(DiscordRichPresence &p)
{
	if (MayInvite())
	{
		const char *address = I_GetNodeAddress ? I_GetNodeAddress(servernode) : nullptr;
		// "self" means this machine is the server, an address of no use to a friend, so the public
		// one takes its place.
		if (!address || !std::strcmp(address, "self"))
		{
			// Without a public address the update is dropped and STUN is asked. DRPC_GotServerIP
			// later fills `self_ip` and runs the update again, this time reaching the assignment
			// below.
			if (!*self_ip)
			{
				if (nettransporthooks.stun_bind)
					nettransporthooks.stun_bind(DRPC_GotServerIP);
				return false;
			}
			address = self_ip;
		}
		p.joinSecret = DRPC_XORIPString(address);
	}
	p.state = cv_advertise.value ? "Public" : "Private";
	// The explicit length copies the whole context, zero bytes included, where a plain string
	// assignment would stop at the first one.
	p.partyId.assign(server_context, sizeof server_context);
	p.partySize = D_NumPlayers();
	p.partyMax = discordInfo.maxPlayers;
	return true;
}

void LocalState(DiscordRichPresence &p, int32_t mode)
{
	// Clears the rules of an earlier server, so they can't make MayInvite true in a local game.
	discordInfo = {};
	if (Playing() || InRound())
	{
		char text[16];
		std::snprintf(text, sizeof text, "Local (%dP)", r_splitscreen + 1);
		p.state = text;
	}
	else
		p.state = mode == DRPC_CREDITS ? "Watching Credits"
			: mode == DRPC_TITLE       ? "Title Screen"
			: mode == DRPC_REPLAYS     ? "Watching Replays"
									   : "Menu";
}

// An address text as a join secret carries it: IPv4 digits, dots and a port.
bool IsJoinAddress(const std::string &text)
{
	// The length limit matches what DRPC_XORIPString keeps. Letters and blanks fail the test
	// below, so a host name is refused.
	if (text.empty() || text.size() > SECRET_MAX)
		return false;
	return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == ':'; });
}
} // namespace

const drpc_backend_t *drpc_backend = &unavailable;

const drpc_backend_t *DRPC_UnavailableBackend()
{
	return &unavailable;
}

void D_BuildDiscordInfo(uint8_t payload[3])
{
	// Got_DiscordInfo reads these three bytes in the same order. Comparing with zero keeps a
	// setting such as 256 from becoming 0 when narrowed to a byte.
	payload[0] = D_MaxPlayers();
	payload[1] = static_cast<uint8_t>(cv_allownewplayer.value != 0);
	payload[2] = static_cast<uint8_t>(cv_discordinvites.value != 0);
}

void Got_DiscordInfo(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	// The payload is consumed before the sender is judged, so the caller's cursor moves on even
	// when the command is refused; a short payload moves it to the end.
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint8_t maxplayers = in.u8();
	const uint8_t allowed = in.u8();
	const uint8_t invites = in.u8();
	*p = in.ok() ? in.cursor() : end;
	if (playernum != serverplayer || !in.ok())
	{
		CONS_Alert(ALERT_WARNING, "Illegal Discord info command received from %s\n",
			playernum >= 0 && playernum < MAXPLAYERS ? player_names[playernum] : "?");
		// Only the server kicks the sender; a client just prints the warning.
		if (server && playernum >= 0 && playernum < MAXPLAYERS)
			SendKick(playernum, KICK_MSG_CON_FAIL);
		return;
	}
	// The count comes from the network and is capped at MAXPLAYERS; any nonzero flag byte counts
	// as true.
	discordInfo = {std::min<uint8_t>(maxplayers, MAXPLAYERS), allowed != 0, invites != 0};
	DRPC_UpdatePresence();
}

void DRPC_UpdatePresence()
{
	if (dedicated)
		return;
	if (!cv_discordrp.value)
	{
		IgnoreAllRequests();
		// The null record clears what friends see, and the requests were answered first because
		// nobody can join through a hidden presence.
		drpc_backend->update_presence(nullptr);
		return;
	}
	DiscordRichPresence p;
	if (FirstRunPresence(p))
	{
		IgnoreAllRequests();
		drpc_backend->update_presence(&p);
		return;
	}
	const int32_t mode = PresenceMode();
	if (netgame)
	{
		if (!NetworkPresence(p))
			return;
	}
	else
		LocalState(p, mode);
	// A network game must really be in play, while locally a round on screen is enough, which lets
	// demo playback show its details too.
	const bool running = Playing() || (!netgame && InRound());
	if (running && (InRound() || gamestate == GS_VOTING || gamestate == GS_CEREMONY))
		p.details = Details();
	if (running && gamestate == GS_LEVEL)
	{
		// The level began leveltime tics ago; a time limit counts from the start signal.
		p.startTimestamp = static_cast<int64_t>(std::time(nullptr)) - leveltime / TICRATE;
		// Both times are in tics. If TICRATE is 35, a start signal at tic 140 and a limit of 6300
		// tics give (140 + 6300 + 1) / 35 = 184 seconds after the start. Without a limit the end
		// stays 0.
		if (timelimitintics)
			p.endTimestamp = p.startTimestamp + (starttime + timelimitintics + 1) / TICRATE;
	}
	LargeImage(p, mode);
	SmallImage(p);
	if (p.joinSecret.empty())
		IgnoreAllRequests();
	drpc_backend->update_presence(&p);
}

void DRPC_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_discordasks, DRPC_UpdatePresence);
	CV_SetChangeHandler(cv_discordrp, DRPC_UpdatePresence);
}

void Discord_RunCallbacks()
{
	drpc_backend->run_callbacks();
}

void DRPC_Init()
{
	if (dedicated)
		return;
	// Static, so the pointer given to the backend stays valid after this function returns. The
	// null entry is spectateGame, which has no handler here.
	static const DiscordEventHandlers handlers = {DRPC_HandleReady, DRPC_HandleDisconnect, DRPC_HandleError,
		DRPC_HandleJoin, nullptr, DRPC_HandleJoinRequest};
	drpc_backend->initialize(DISCORD_APPLICATION_ID, &handlers, true);
	// Repeated calls initialize the backend again but register the exit function once, so it isn't
	// shut down twice at exit.
	static bool exitfuncadded = false;
	if (!exitfuncadded)
		I_AddExitFunc(BackendShutdown);
	exitfuncadded = true;
	DRPC_UpdatePresence();
}

const char *DRPC_HideUsername(const char *name)
{
	// One character, three dots and the terminator fill the five bytes; the copy of 4 includes the
	// terminator. The next call overwrites the text, so use or copy it first.
	static char hidden[5];
	hidden[0] = name && *name ? name[0] : '?';
	std::memcpy(hidden + 1, "...", 4);
	return hidden;
}

void DRPC_HandleReady(const DiscordUser *user)
{
	if (cv_discordstreamer.value)
		CONS_Printf("Discord: connected to %s\n", DRPC_HideUsername(user->username.c_str()));
	else
		CONS_Printf("Discord: connected to %s (%s)\n", user->username.c_str(), user->userId.c_str());
}

void DRPC_HandleDisconnect(int32_t code, const char *message)
{
	CONS_Printf("Discord: disconnected (%d: %s)\n", code, message ? message : "");
}

void DRPC_HandleError(int32_t code, const char *message)
{
	CONS_Alert(ALERT_WARNING, "Discord error (%d: %s)\n", code, message ? message : "");
}

void DRPC_HandleJoin(const char *secret)
{
	// The secret is another user's text: it becomes an address only when it decodes to one, and it is handed to
	// the connect routine itself, never to the console.
	const std::string address = DRPC_XORIPString(secret);
	if (!IsJoinAddress(address))
	{
		CONS_Alert(ALERT_WARNING, "Discord: the join secret holds no server address\n");
		return;
	}
	CONS_Printf("Connecting to %s via Discord\n", address.c_str());
	if (drpchooks.clear_menus)
		drpchooks.clear_menus();
	// A demo started as an attract screen is ended before connecting; a replay with `attract` at
	// zero is not ended here.
	if (demo.playback && demo.attract)
		G_CheckDemoStatus();
	if (CL_ConnectRefused())
		return;
	CL_ConnectToAddress(address.c_str(), nullptr);
}

void DRPC_HandleJoinRequest(const DiscordUser *user)
{
	if (!MayInvite())
	{
		drpc_backend->respond(user->userId.c_str(), DISCORD_REPLY_IGNORE);
		return;
	}
	// Stored ids are cut to this length, so the new one must be cut before comparing or a long id
	// would never match its earlier request.
	const std::string id = user->userId.substr(0, USERID_MAX);
	drpcjoinrequest_t *last = nullptr;
	for (drpcjoinrequest_t *request = discordRequestList; request; request = request->next)
	{
		// A second request from the same user is answered with ignore, while the first stays
		// pending in the list.
		if (request->userId == id)
		{
			drpc_backend->respond(user->userId.c_str(), DISCORD_REPLY_IGNORE);
			return;
		}
		last = request;
	}
	// The walk above left `last` at the tail, or null for an empty list, so appending keeps the
	// oldest first. The list owns the node until DRPC_RemoveRequest deletes it.
	auto *request = new drpcjoinrequest_t{user->username.substr(0, USERNAME_MAX), id, nullptr, last};
	(last ? last->next : discordRequestList) = request;
	if (netxcmdhooks.start_sound)
		netxcmdhooks.start_sound(JOIN_REQUEST_SOUND);
}

void DRPC_RemoveRequest(drpcjoinrequest_t *request)
{
	if (!request)
		return;
	// A node without a predecessor moves the head only if it is the head. The pointer is dead
	// after this call, so a caller walking the list must read `next` beforehand.
	if (request->prev)
		request->prev->next = request->next;
	else if (discordRequestList == request)
		discordRequestList = request->next;
	if (request->next)
		request->next->prev = request->prev;
	delete request;
}

void DRPC_GotServerIP(uint32_t address)
{
	// The address is in network order, so its bytes in memory already stand in the order they are
	// printed and need no swapping.
	const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&address);
	std::snprintf(self_ip, sizeof self_ip, "%u.%u.%u.%u:%u", bytes[0], bytes[1], bytes[2], bytes[3],
		static_cast<unsigned>(SOCK_CurrentPort()));
	DRPC_UpdatePresence();
}

std::string DRPC_XORIPString(const char *text)
{
	// One mask a position; a character is changed only when its result is printable too, so the routine undoes itself.
	static constexpr uint8_t masks[SECRET_MAX] = {0x0B, 0x05, 0x1C, 0x09, 0x13, 0x0E, 0x07, 0x19, 0x02, 0x15, 0x0C,
		0x1A, 0x06, 0x11, 0x0D, 0x18, 0x03, 0x1E, 0x0A, 0x14, 0x0F};
	std::string out(text ? text : "");
	// Cutting to 21 keeps `i` inside the mask table. A null text becomes an empty string, which
	// IsJoinAddress rejects.
	if (out.size() > SECRET_MAX)
		out.resize(SECRET_MAX);
	for (std::size_t i = 0; i < out.size(); i++)
	{
		const uint8_t c = static_cast<uint8_t>(out[i]);
		const uint8_t x = c ^ masks[i];
		// At position 0, '1' (0x31) with mask 0x0B becomes ':' (0x3A), and the same mask turns it
		// back. Every mask is below 0x20, so a printable character can only fail by becoming 0x7F:
		// 'q' (0x71) under 0x0E stays 'q' in both directions.
		if (c >= 0x20 && c < 0x7F && x >= 0x20 && x < 0x7F)
			out[i] = static_cast<char>(x);
	}
	return out;
}

void DRPC_Reset()
{
	// Unlike IgnoreAllRequests, this frees the requests without answering them. The backend is
	// replaced below without its shutdown being called.
	while (discordRequestList)
		DRPC_RemoveRequest(discordRequestList);
	std::memset(self_ip, 0, sizeof self_ip);
	discordInfo = {};
	drpc_backend = &unavailable;
}
