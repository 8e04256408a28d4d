// Packets from the wire, through the transport and the packet handlers, in the
// roles a machine takes toward node 1. First byte: bit 0 this machine is a
// client, bit 1 every packet gets a good checksum, bits 2-4 the stage (below).
// Then datagrams: u8 node (of 4), u16 length, the packet's bytes. Between
// datagrams the clock moves and the machine runs: a game's tic runner, or the
// connection loop of a client that is joining.
//
// Server stages: 0 a server with one client on node 1 (not running a game);
// any other a running server with that client, a node 2 that sent its keys
// and waits to answer the challenge, an administrator password and a script's
// file being handed to node 1.
// Client stages: 0 in the game of the server on node 1; 1 asking for the
// server's information; 2 asking for the rest of its add-on list; 3 waiting
// for the challenge; 4 waiting for the answer to its join; 5 downloading an
// add-on; 6 downloading the game state; 7 in the game, a script's file awaited.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/i_time.h"
#include "core/version.h"
#include "fixtures/archive_builder.h"
#include "fuzz_support.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netfil.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "net/d_serverinfo.h"
#include "net/fake_net_driver.h"
#include "net/k_eddsa.h"
#include "playsim/d_player.h"
#include "seed_main.h"
#include "state/g_state.h"

namespace
{
using yrvo::test::FakeNetDriver;

enum : uint8_t
{
	ROLE_CLIENT = 1,
	ROLE_SIGNED = 2,
	STAGE_SHIFT = 2,
	STAGE_MASK = 7,
};
enum : uint8_t
{
	STAGE_INGAME,
	STAGE_SEARCHING,
	STAGE_LISTINGFILES,
	STAGE_WAITINGCHALLENGE,
	STAGE_WAITINGJOINANSWER,
	STAGE_DOWNLOADINGFILES,
	STAGE_DOWNLOADINGGAMESTATE,
	STAGE_AWAITINGSCRIPTFILE,
	STAGE_RUNNING = 1, // any server stage but 0
};

// The join's clock stands still, so that a challenge in an input is in time on every run.
int64_t FixedClock()
{
	return 1'800'000'000;
}

constexpr char PASSWORD[] = "lanterns";
constexpr char ADDON[] = "fuzz.pk3";
constexpr uint32_t ADDONSIZE = 48;
constexpr uint8_t PLAYERKEYSEED = 7;

// Player 1's profile key on the running server, made from a fixed seed.
void PlayerKey(uint8_t secret[64], uint8_t pub[PUBKEYLENGTH])
{
	uint8_t seed[32];
	std::memset(seed, PLAYERKEYSEED, sizeof seed);
	crypto_eddsa_key_pair(secret, pub, seed);
}

// One needed-file record of an add-on list: what it sends, its size, its name, its digest (zero: any).
std::vector<uint8_t> FileEntry(const char *name, uint32_t size)
{
	std::vector<uint8_t> entry = {0x11};
	for (int32_t i = 0; i < 4; i++)
		entry.push_back(static_cast<uint8_t>(size >> (8 * i)));
	entry.insert(entry.end(), name, name + std::strlen(name) + 1);
	entry.insert(entry.end(), 16, 0);
	return entry;
}

// The server's configuration that accepts a join, as the client reads it.
std::vector<uint8_t> ServerConfig()
{
	std::vector<uint8_t> config(SERVERCFG_LENGTH, 0);
	ByteWriter out(config.data(), config.size());
	out.u8(NETVERSION);
	out.u8(NETSUBVERSION);
	out.u8(1);    // the server's player
	out.u8(2);    // slots
	out.u32(100); // its game tic
	out.u8(3);    // this client's node
	return config;
}
} // namespace

#ifndef YRVO_FUZZ_SEEDS

namespace
{
constexpr char SCRIPTFILE[] = "fuzz.txt";

bool Joining(bool client, uint8_t stage)
{
	return client && stage != STAGE_INGAME && stage != STAGE_AWAITINGSCRIPTFILE;
}

// What the connection loop does between its steps: the packets, the downloads' acknowledgements, the resends.
void RunConnectionLoop()
{
	GetPackets();
	FileReceiveTicker();
	Net_AckTicker();
}

void Receive(FakeNetDriver &wire, int32_t node, uint8_t type, const std::vector<uint8_t> &payload)
{
	wire.Deliver(node, type, 0, 0, payload);
	RunConnectionLoop();
	wire.sent.clear();
}

void AddScriptFileTransfer()
{
	uint32_t id = 0;
	AddLuaFileTransfer(SCRIPTFILE, "r", &id);
}

void StartRunningServer(FakeNetDriver &wire)
{
	static const bool written = [] {
		std::filesystem::create_directories(fuzz_home() + "/luafiles");
		const uint8_t text[] = "a script's file";
		fuzz_write_file((std::string("luafiles/") + SCRIPTFILE).c_str(), text, sizeof text - 1);
		return true;
	}();
	(void)written;
	serverrunning = true;
	D_SetPassword(PASSWORD);
	uint8_t secret[64];
	PlayerKey(secret, players[1].public_key);
	AddScriptFileTransfer();
	Receive(wire, 2, PT_CLIENTKEY, std::vector<uint8_t>(4 * PUBKEYLENGTH));
}

void StartServer(FakeNetDriver &wire, uint8_t stage)
{
	playeringame[0] = playeringame[1] = true;
	nodeingame[1] = true;
	nodetoplayer[0][1] = 1;
	playernode[1] = 1;
	freezetimeout[1] = 1000 + connectiontimeout;
	if (stage != STAGE_INGAME)
		StartRunningServer(wire);
}

void StartClientInGame()
{
	playeringame[0] = playeringame[1] = true;
	nodeingame[1] = true;
	consoleplayer = g_localplayers[0] = 1;
	addedtogame = true;
	cl_mode = CL_CONNECTED;
}

// Waiting for the challenge, then answered with one in time: the join goes out.
void SendJoin(FakeNetDriver &wire)
{
	cl_mode = CL_WAITCHALLENGE;
	uint8_t challenge[CHALLENGELENGTH];
	GenerateChallenge(challenge);
	Receive(wire, 1, PT_SERVERCHALLENGE, std::vector<uint8_t>(challenge, challenge + CHALLENGELENGTH));
	CL_ConnectionStep();
	wire.sent.clear();
}

// The server's list names one add-on this machine lacks, and it is asked for.
void RequestAddon()
{
	const std::vector<uint8_t> entry = FileEntry(ADDON, ADDONSIZE);
	D_ParseFileneeded(1, entry.data(), entry.size(), 0);
	fileneeded[0].status = FS_NOTFOUND;
	if (CL_SendFileRequest())
		cl_mode = CL_DOWNLOADFILES;
}

void StartJoiningClient(FakeNetDriver &wire, uint8_t stage)
{
	gamestate = GS_WAITINGPLAYERS;
	switch (stage)
	{
	case STAGE_SEARCHING: cl_mode = CL_SEARCHING; break;
	case STAGE_LISTINGFILES: cl_mode = CL_ASKFULLFILELIST; break;
	case STAGE_WAITINGCHALLENGE: cl_mode = CL_WAITCHALLENGE; break;
	case STAGE_WAITINGJOINANSWER: SendJoin(wire); break;
	case STAGE_DOWNLOADINGFILES: RequestAddon(); break;
	case STAGE_DOWNLOADINGGAMESTATE:
		SendJoin(wire);
		Receive(wire, 1, PT_SERVERCFG, ServerConfig());
		break;
	default: break;
	}
	wire.sent.clear();
}

void StartRole(FakeNetDriver &wire, bool client, uint8_t stage)
{
	gamestate = GS_DEDICATEDSERVER;
	g_time.time = 1000;
	joinclock = FixedClock;
	if (!client)
	{
		StartServer(wire, stage);
		return;
	}
	server = false;
	servernode = 1;
	if (Joining(client, stage))
	{
		StartJoiningClient(wire, stage);
		return;
	}
	StartClientInGame();
	if (stage == STAGE_AWAITINGSCRIPTFILE)
		AddScriptFileTransfer();
}

void EndRole()
{
	gamestate = GS_NULL;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		playeringame[i] = false;
		CL_ClearPlayer(i);
	}
	D_ResetNet();
	D_ResetTicRunner();
	D_ResetNetState();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 1)
		return 0;
	fuzz_start_console();
	fuzz_use_instant_clock();
	// The first input starts from the state every later one starts from: the roles' resets done, the game clock
	// read once (its first reading moves it by the whole time since start-up).
	static const bool reset = (I_UpdateTime(), EndRole(), true);
	(void)reset;
	{
		FakeNetDriver wire;
		const bool client = (data[0] & ROLE_CLIENT) != 0, sign = (data[0] & ROLE_SIGNED) != 0;
		const uint8_t stage = (data[0] >> STAGE_SHIFT) & STAGE_MASK;
		const bool joining = Joining(client, stage);
		StartRole(wire, client, stage);
		ByteReader in(data + 1, size - 1);
		while (in.left() >= 3)
		{
			const int32_t node = in.u8() % 4;
			const uint16_t length = static_cast<uint16_t>(in.u16() % (MAXPACKETLENGTH + 1));
			const uint8_t *bytes = in.take(length);
			if (!bytes)
				break;
			std::vector<uint8_t> packet(bytes, bytes + length);
			if (sign && packet.size() >= PACKETHEADERLENGTH)
				FakeNetDriver::Sign(packet);
			wire.Deliver(node, std::move(packet));
			FakeNetDriver::Advance(1);
			if (joining)
				RunConnectionLoop();
			else
				TryRunTics(1);
			wire.sent.clear();
		}
	}
	EndRole();
	return 0;
}

#else

namespace
{
// The first byte of an input: the role, every packet signed.
uint8_t Role(bool client, uint8_t stage)
{
	return static_cast<uint8_t>((client ? ROLE_CLIENT : 0) | ROLE_SIGNED | stage << STAGE_SHIFT);
}

// One datagram of the input: node, length, packet.
void Append(std::vector<uint8_t> &out, int32_t node, const std::vector<uint8_t> &packet)
{
	out.push_back(static_cast<uint8_t>(node));
	out.push_back(static_cast<uint8_t>(packet.size()));
	out.push_back(static_cast<uint8_t>(packet.size() >> 8));
	out.insert(out.end(), packet.begin(), packet.end());
}

std::vector<uint8_t> Encoded(uint8_t type, const std::vector<uint8_t> &payload, uint8_t ack = 0)
{
	return FakeNetDriver::Packet(type, ack, 0, payload);
}

std::vector<uint8_t> ClientCommand()
{
	clientcmd_t cmd{};
	cmd.cmds[0].forwardmove = 20;
	std::vector<uint8_t> payload(20);
	EncodeClientCmd(PT_CLIENTCMD, cmd, payload.data(), payload.size());
	return Encoded(PT_CLIENTCMD, payload);
}

std::vector<uint8_t> ServerTics()
{
	std::vector<uint8_t> payload(MAXPACKETPAYLOAD);
	ByteWriter out(payload.data(), payload.size());
	out.u8(0);
	out.u8(2);
	out.u8(2);
	for (int32_t i = 0; i < 4; i++)
		WriteTiccmd(out, ticcmd_t{});
	out.u8(1);
	out.u8(0);
	out.u16(2);
	out.u8(XD_KICK);
	out.u8(1);
	out.u8(0);
	payload.resize(out.pos());
	return Encoded(PT_SERVERTICS, payload);
}

std::vector<uint8_t> TextCommand()
{
	const uint8_t bytes[3] = {XD_KICK, 1, 9};
	std::vector<uint8_t> payload(5);
	EncodeTextCmd(bytes, 3, payload.data(), payload.size());
	return Encoded(PT_TEXTCMD, payload, 1);
}

std::vector<uint8_t> PingTable()
{
	std::vector<uint8_t> payload(PINGTABLE_SIZE);
	EncodePingTable(pingtable_t{}, payload.data(), payload.size());
	return Encoded(PT_PING, payload, 1);
}

std::vector<uint8_t> Say()
{
	saypacket_t say{};
	std::snprintf(say.text, sizeof say.text, "good race");
	say.target = 0;
	say.source = 1;
	std::vector<uint8_t> payload(SAYPACKET_SIZE);
	EncodeSay(say, payload.data(), payload.size());
	return Encoded(PT_SAY, payload);
}

std::vector<uint8_t> Login(const char *password)
{
	std::vector<uint8_t> payload(LOGIN_LENGTH);
	D_EncodeLogin(password, 1, payload.data());
	return Encoded(PT_LOGIN, payload);
}

// A player's signatures of the running server's challenge (all zeros before its first).
std::vector<uint8_t> Signatures(bool good)
{
	std::vector<uint8_t> payload(MAXSPLITSCREEN * SIGNATURELENGTH);
	uint8_t secret[64], pub[PUBKEYLENGTH];
	PlayerKey(secret, pub);
	const uint8_t challenge[CHALLENGELENGTH] = {};
	crypto_eddsa_sign(payload.data(), secret, challenge, CHALLENGELENGTH);
	if (!good)
		payload[5] ^= 0x10;
	return Encoded(PT_RESPONSEALL, payload);
}

std::vector<uint8_t> Challenge(uint8_t type)
{
	uint8_t challenge[CHALLENGELENGTH];
	GenerateChallenge(challenge);
	return Encoded(type, std::vector<uint8_t>(challenge, challenge + CHALLENGELENGTH));
}

std::vector<uint8_t> AskInfo()
{
	std::vector<uint8_t> payload(5);
	ByteWriter out(payload.data(), payload.size());
	out.u8(NETVERSION);
	out.u32(1000);
	return Encoded(PT_ASKINFO, payload);
}

// A join request of one guest, who signs nothing.
std::vector<uint8_t> GuestJoin()
{
	std::vector<uint8_t> payload(CLIENTJOIN_LENGTH);
	ByteWriter out(payload.data(), payload.size());
	out.u8(255);
	out.u8(0);
	uint8_t application[16] = {};
	std::memcpy(application, APPLICATION, std::strlen(APPLICATION));
	out.bytes(application, sizeof application);
	out.u8(NETVERSION);
	out.u8(NETSUBVERSION);
	out.u8(1);
	out.u8(0);
	uint8_t name[21] = "Guest";
	out.bytes(name, sizeof name);
	return Encoded(PT_CLIENTJOIN, payload);
}

std::vector<uint8_t> RequestFile(const char *name)
{
	std::vector<uint8_t> payload = {0};
	payload.insert(payload.end(), name, name + std::strlen(name) + 1);
	payload.push_back(0xFF);
	return Encoded(PT_REQUESTFILE, payload);
}

std::vector<uint8_t> AskFileList()
{
	return Encoded(PT_ASKFILELIST, {0, 0, 0, 0});
}

// The server's information of a game that names one add-on; with lots set, its list goes on in file-list answers.
std::vector<uint8_t> ServerInfo(bool lots)
{
	constexpr std::size_t FLAGSAT = 53, FILECOUNTAT = 54;
	std::vector<uint8_t> info(SERVERINFO_FIXEDLENGTH, 0);
	info[0] = 255;
	std::memcpy(info.data() + 2, APPLICATION, std::strlen(APPLICATION));
	info[18] = NETVERSION;
	info[19] = NETSUBVERSION;
	info[FLAGSAT] = lots ? SV_LOTSOFADDONS : 0;
	info[FILECOUNTAT] = 1;
	const std::vector<uint8_t> entry = FileEntry(ADDON, ADDONSIZE);
	info.insert(info.end(), entry.begin(), entry.end());
	return Encoded(PT_SERVERINFO, info);
}

std::vector<uint8_t> FileList()
{
	std::vector<uint8_t> answer = {0, 0, 0, 0, 1, 0};
	const std::vector<uint8_t> entry = FileEntry(ADDON, ADDONSIZE);
	answer.insert(answer.end(), entry.begin(), entry.end());
	return Encoded(PT_FILELIST, answer);
}

std::vector<uint8_t> Refusal(const char *text)
{
	return Encoded(PT_SERVERREFUSE, std::vector<uint8_t>(text, text + std::strlen(text) + 1));
}

// A whole file in one fragment: id, size, iteration, position, fragment size, the bytes.
std::vector<uint8_t> Fragment(uint8_t fileid, const std::vector<uint8_t> &bytes)
{
	std::vector<uint8_t> payload(12);
	ByteWriter out(payload.data(), payload.size());
	out.u8(fileid);
	out.u32(static_cast<uint32_t>(bytes.size()));
	out.u8(0);
	out.u32(0);
	out.u16(static_cast<uint16_t>(std::max<std::size_t>(bytes.size(), 1)));
	payload.insert(payload.end(), bytes.begin(), bytes.end());
	return Encoded(PT_FILEFRAGMENT, payload);
}

std::vector<uint8_t> GameState()
{
	const std::vector<uint8_t> body(64, 0x2A);
	return Fragment(0, SV_PackSaveGame(body.data(), body.size()));
}

struct seed_t
{
	const char *name;
	uint8_t role;
	std::vector<std::pair<int32_t, std::vector<uint8_t>>> datagrams;
};

std::vector<seed_t> Seeds()
{
	const uint8_t server = Role(false, STAGE_INGAME), running = Role(false, STAGE_RUNNING);
	const uint8_t ingame = Role(true, STAGE_INGAME), searching = Role(true, STAGE_SEARCHING);
	const uint8_t listing = Role(true, STAGE_LISTINGFILES), challenged = Role(true, STAGE_WAITINGCHALLENGE);
	const uint8_t joined = Role(true, STAGE_WAITINGJOINANSWER), addon = Role(true, STAGE_DOWNLOADINGFILES);
	const uint8_t state = Role(true, STAGE_DOWNLOADINGGAMESTATE), script = Role(true, STAGE_AWAITINGSCRIPTFILE);
	return {
		{"server", server,
			{{1, ClientCommand()}, {1, TextCommand()}, {1, Encoded(PT_NOTHING, std::vector<uint8_t>(MAXACKTOSEND))},
				{1, Encoded(PT_CLIENTQUIT, {}, 2)}, {2, Encoded(PT_BASICKEEPALIVE, {})}}},
		{"client", ingame, {{1, ServerTics()}, {1, PingTable()}, {1, Encoded(PT_SERVERSHUTDOWN, {}, 2)}}},
		{"running-clientcmd", running, {{1, ClientCommand()}}},
		{"running-textcmd", running, {{1, TextCommand()}}},
		{"running-login", running, {{1, Login("wrong")}, {1, Login(PASSWORD)}}},
		{"running-login-lockout", running, {{1, Login("a")}, {1, Login("b")}, {1, Login("c")}, {1, Login(PASSWORD)}}},
		{"running-say", running, {{1, Say()}}},
		{"running-responseall", running, {{1, Signatures(true)}}},
		{"running-responseall-bad", running, {{1, Signatures(false)}}},
		{"running-askinfo", running, {{3, AskInfo()}}},
		{"running-clientkey", running, {{3, Encoded(PT_CLIENTKEY, std::vector<uint8_t>(4 * PUBKEYLENGTH))}}},
		{"running-clientjoin", running, {{2, GuestJoin()}}},
		{"running-requestfile", running, {{3, RequestFile(ADDON)}}},
		{"running-askfilelist", running, {{3, AskFileList()}}},
		{"running-luafile", running, {{1, Encoded(PT_ASKLUAFILE, {})}, {1, Encoded(PT_HASLUAFILE, {})}}},
		{"running-cangamestate", running, {{1, Encoded(PT_CANRECEIVEGAMESTATE, {})}}},
		{"running-receivedgamestate", running, {{1, Encoded(PT_RECEIVEDGAMESTATE, {})}}},
		{"running-refuse", running, {{3, Refusal("no")}}},
		{"running-nodetimeout", running, {{2, Encoded(PT_NODETIMEOUT, {})}}},
		{"client-challengeall", ingame, {{1, Challenge(PT_CHALLENGEALL)}}},
		{"client-resultsall", ingame,
			{{1, Encoded(PT_RESULTSALL, std::vector<uint8_t>(MAXPLAYERS * SIGNATURELENGTH))}}},
		{"client-willresend", ingame, {{1, Encoded(PT_WILLRESENDGAMESTATE, {})}, {1, GameState()}}},
		{"client-servertics-nonhost", ingame, {{2, ServerTics()}}},
		{"searching-serverinfo", searching, {{1, ServerInfo(false)}}},
		{"searching-serverinfo-lots", searching, {{1, ServerInfo(true)}}},
		{"searching-serverinfo-other", searching, {{2, ServerInfo(false)}}},
		{"listing-filelist", listing, {{1, FileList()}}},
		{"challenge-serverchallenge", challenged, {{1, Challenge(PT_SERVERCHALLENGE)}}},
		{"join-servercfg", joined, {{1, Encoded(PT_SERVERCFG, ServerConfig())}}},
		{"join-full", joined, {{1, Refusal("Maximum players reached: 4")}}},
		{"join-banned", joined, {{1, Refusal("B|cheating")}}},
		{"join-gamestate-first", joined, {{1, GameState()}, {1, Encoded(PT_SERVERCFG, ServerConfig())}}},
		{"addon-fragment", addon, {{1, Fragment(0, std::vector<uint8_t>(ADDONSIZE, 0x33))}}},
		{"gamestate-fragment", state, {{1, GameState()}}},
		{"gamestate-servertics", state, {{1, ServerTics()}}},
		{"script-sendingluafile", script,
			{{1, Encoded(PT_SENDINGLUAFILE, {})}, {1, Fragment(0, std::vector<uint8_t>(16, 0x41))}}},
	};
}

void WriteSeeds(const std::filesystem::path &folder)
{
	joinclock = FixedClock;
	for (const seed_t &seed : Seeds())
	{
		std::vector<uint8_t> input = {seed.role};
		for (const auto &[node, packet] : seed.datagrams)
			Append(input, node, packet);
		yrvo::fixtures::WriteBytes((folder / seed.name).string(), input);
	}
}
} // namespace

int main(int argc, char **argv)
{
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
