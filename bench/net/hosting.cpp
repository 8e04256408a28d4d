// Hosting's costs beside plain references: both answers to an information
// request with 16 players and 40 add-ons built and encoded against a memcpy
// of the same bytes (target: within 3 times), and four waiting local players
// added through node 0 against four direct G_AddPlayer calls (target: within
// 2 times).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/d_startup_settings.h"
#include "console/command.h"
#include "game/g_game.h"
#include "info/info.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "net/d_serverinfo.h"
#include "playsim/d_player.h"
#include "render/r_main.h"
#include "resources/w_wad.h"
#include "state/g_state.h"

namespace
{
constexpr int kAddons = 40;

// The engine once, with 16 players and 40 add-on archives in the tables.
void StartOnce()
{
	static const bool started = [] {
		std::FILE *quiet = std::freopen("/dev/null", "w", stderr);
		(void)quiet;
		COM_Init();
		D_RegisterBuiltinSettings();
		P_PatchInfoTables();
		P_BackupTables();
		R_RegisterEngineStuff();
		D_SetDoomcom();
		addedtogame = true; // this machine shows its players, as a host does
		static std::vector<std::unique_ptr<resourcefile_t>> addons;
		mainwads = 0;
		numwadfiles = 1;
		for (int i = 0; i < kAddons; i++)
		{
			auto file = std::make_unique<resourcefile_t>();
			file->filename = "addons/racer_pack_" + std::to_string(i) + ".pk3";
			file->filesize = 100000u + static_cast<uint32_t>(i);
			file->gameplay = true;
			wadfiles[numwadfiles++] = file.get();
			addons.push_back(std::move(file));
		}
		for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		{
			G_AddPlayer(slot, slot);
			std::snprintf(player_names[slot], sizeof player_names[slot], "Racer number %d", slot);
		}
		return true;
	}();
	(void)started;
}

std::size_t InfoLength()
{
	StartOnce();
	static uint8_t scratch[SERVERINFO_MAXLENGTH];
	return SV_WriteServerInfo(scratch, sizeof scratch, 1, 0) + PLAYERINFO_LENGTH;
}

void BM_InfoReference(benchmark::State &state)
{
	std::vector<uint8_t> from(InfoLength(), 7), to(from.size());
	for (auto _ : state)
	{
		std::memcpy(to.data(), from.data(), from.size());
		benchmark::DoNotOptimize(to.data());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_InfoReference)->Name("InfoAnswer/reference_memcpy");

void BM_InfoBuild(benchmark::State &state)
{
	StartOnce();
	std::vector<uint8_t> server(SERVERINFO_MAXLENGTH), playersinfo(PLAYERINFO_LENGTH);
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(SV_WriteServerInfo(server.data(), server.size(), 1, 0));
		benchmark::DoNotOptimize(SV_WritePlayerInfo(playersinfo.data(), playersinfo.size()));
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_InfoBuild)->Name("InfoAnswer/build_and_encode");

// The slots emptied again between passes, the same for both variants.
void EmptySlots()
{
	for (int32_t slot = 0; slot < 4; slot++)
	{
		playeringame[slot] = 0;
		playernode[slot] = 255;
		nodetoplayer[slot][0] = -1;
	}
	playerpernode[0] = 0;
}

void BM_AddPlayersReference(benchmark::State &state)
{
	StartOnce();
	for (auto _ : state)
	{
		EmptySlots();
		for (int32_t slot = 0; slot < 4; slot++)
			G_AddPlayer(slot, 0);
		benchmark::DoNotOptimize(playeringame);
	}
}
BENCHMARK(BM_AddPlayersReference)->Name("AddWaitingPlayers/reference_g_addplayer");

void BM_AddWaitingPlayers(benchmark::State &state)
{
	StartOnce();
	const joiningplayer_t local[4] = {{"One", nullptr, {1000, 1000}}, {"Two", nullptr, {1000, 1000}},
		{"Three", nullptr, {1000, 1000}}, {"Four", nullptr, {1000, 1000}}};
	netgame = false;
	for (auto _ : state)
	{
		EmptySlots();
		nodewaiting[0] = 4;
		benchmark::DoNotOptimize(SV_AddWaitingPlayers(0, nullptr, local));
	}
}
BENCHMARK(BM_AddWaitingPlayers)->Name("AddWaitingPlayers/node_zero");
} // namespace
