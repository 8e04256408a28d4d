// The tic exchange's costs beside plain references: a packet sent to node 0
// and read back against a memcpy of the same bytes (target: within 4 times);
// the commands and blocks of 32 tics for 16 slots written field by field
// against a flat copy of the same bytes (target: within 3 times); and one
// single-player tic of the base data's MAP01 through the tic runner against the
// game tic alone (target: within 1.05 times).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "net/base_race.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_packet.h"
#include "sdl/i_video.h"
#include "state/g_state.h"

namespace
{
constexpr int kPacketPayload = 96;

void BM_LoopbackReference(benchmark::State &state)
{
	std::vector<uint8_t> from(PACKETHEADERLENGTH + kPacketPayload, 7), ring(from.size()), to(from.size());
	for (auto _ : state)
	{
		std::memcpy(ring.data(), from.data(), from.size());
		benchmark::ClobberMemory();
		std::memcpy(to.data(), ring.data(), ring.size());
		benchmark::DoNotOptimize(to.data());
	}
}
BENCHMARK(BM_LoopbackReference)->Name("Loopback/reference_memcpy");

void BM_LoopbackSendGet(benchmark::State &state)
{
	D_ResetNet();
	std::memset(netbuffer->payload, 7, kPacketPayload);
	for (auto _ : state)
	{
		netbuffer->packettype = PT_TEXTCMD;
		HSendPacket(0, true, 0, kPacketPayload);
		benchmark::DoNotOptimize(HGetPacket());
	}
}
BENCHMARK(BM_LoopbackSendGet)->Name("Loopback/hsend_hget");

constexpr int kSlots = 16;
constexpr int kTics = 32;

// 32 tics of 16 commands and one 20-byte command block each.
std::size_t TicsSize()
{
	return 3 + kTics * (kSlots * TICCMD_WIRE_SIZE + 1 + 3 + 20);
}

void BM_ServerTicsReference(benchmark::State &state)
{
	std::vector<ticcmd_t> cmds(kTics * kSlots);
	std::vector<uint8_t> block(20, 3), out(TicsSize());
	for (auto _ : state)
	{
		uint8_t *p = out.data() + 3;
		std::memcpy(p, cmds.data(), cmds.size() * sizeof(ticcmd_t));
		p += cmds.size() * sizeof(ticcmd_t);
		for (int t = 0; t < kTics; t++)
		{
			*p++ = 1;
			*p++ = 0;
			*p++ = 20;
			*p++ = 0;
			std::memcpy(p, block.data(), block.size());
			p += block.size();
		}
		benchmark::DoNotOptimize(out.data());
	}
}
BENCHMARK(BM_ServerTicsReference)->Name("ServerTics/reference_flat");

void BM_ServerTicsAssemble(benchmark::State &state)
{
	std::vector<ticcmd_t> cmds(kTics * kSlots);
	std::vector<uint8_t> block(20, 3), out(TicsSize());
	for (auto _ : state)
	{
		ByteWriter w(out.data(), out.size());
		w.u8(0);
		w.u8(kTics);
		w.u8(kSlots);
		for (int t = 0; t < kTics; t++)
			WriteTiccmds(w, &cmds[static_cast<std::size_t>(t) * kSlots], kSlots);
		for (int t = 0; t < kTics; t++)
		{
			w.u8(1);
			w.u8(0);
			w.u16(static_cast<uint16_t>(block.size()));
			w.bytes(block.data(), block.size());
		}
		benchmark::DoNotOptimize(out.data());
	}
}
BENCHMARK(BM_ServerTicsAssemble)->Name("ServerTics/assemble");

std::string Scratch()
{
	return BenchScratch().string();
}

// The engine, the base data's MAP01 for Race and one player, in the level; once.
void StartOnce()
{
	static const bool started = [] {
		StartEngineQuietly();
		std::snprintf(yrvohome, sizeof yrvohome, "%s", Scratch().c_str());
		D_ResetNet();
		return StartBaseRace(1);
	}();
	(void)started;
}

void BM_GameTicAlone(benchmark::State &state)
{
	StartOnce();
	for (auto _ : state)
	{
		G_Ticker(true);
		gametic++;
		maketic = neededtic = gametic;
	}
}
BENCHMARK(BM_GameTicAlone)->Name("SinglePlayerTic/g_ticker")->Iterations(20000);

void BM_GameTicThroughRunner(benchmark::State &state)
{
	StartOnce();
	for (auto _ : state)
	{
		g_time.time++;
		TryRunTics(1);
	}
	if (gamestate != GS_LEVEL)
		state.SkipWithError("the level ended");
}
BENCHMARK(BM_GameTicThroughRunner)->Name("SinglePlayerTic/try_run_tics")->Iterations(20000);
} // namespace
