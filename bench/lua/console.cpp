// What script commands cost: one run through the command buffer against a
// built-in command with the same arguments plus a protected call of the same
// function, and reading net command 19 against copying its bytes with the
// project's byte reader.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "blua/lauxlib.h"
#include "console/command.h"
#include "io/bytereader.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "net/d_netxcmd.h"

namespace
{
// Times script commands at two points: issued as console text and received as net command bytes.
// The console pair handles 10,000 commands per iteration, the receive pair one payload. Benchmarks
// that need scripts start them before the timed loop and shut them down after it, so neither step
// is measured.
constexpr int kRuns = 10000;

void Silent() {}

void StartScripts()
{
	LUA_RunScriptText("COM_AddCommand('bench_cmd', function(p, a, b) end) "
					  "rawset(_G, 'bench_fn', function(p, a, b) end)",
		"bench.lua");
}

void BM_ScriptCommand(benchmark::State &state)
{
	StartScripts();
	for (auto _ : state)
		for (int i = 0; i < kRuns; i++)
			COM_BufInsertText("bench_cmd one two\n");
	LUA_Shutdown();
}
BENCHMARK(BM_ScriptCommand);

void BM_BuiltinCommandAndCall(benchmark::State &state)
{
	// The library may call this function several times; the static keeps the command from being
	// added again.
	static const bool added = [] {
		COM_AddCommand("bench_builtin", Silent);
		return true;
	}();
	(void)added;
	StartScripts();
	for (auto _ : state)
		for (int i = 0; i < kRuns; i++)
		{
			COM_BufInsertText("bench_builtin one two\n");
			// Nil fills the player parameter, and the three pushed values match the 3 given to
			// lua_pcall, which pops them along with the function.
			lua_getglobal(gL, "bench_fn");
			lua_pushnil(gL);
			lua_pushstring(gL, "one");
			lua_pushstring(gL, "two");
			lua_pcall(gL, 3, 0, 0);
		}
	LUA_Shutdown();
}
BENCHMARK(BM_BuiltinCommandAndCall);

// A count of 2, the zero-terminated name and 255 bytes of text without a terminator: 1 + 10 + 255
// = 266 bytes.
std::vector<uint8_t> LongPayload()
{
	std::vector<uint8_t> payload = {2, 'b', 'e', 'n', 'c', 'h', '_', 'c', 'm', 'd', 0};
	payload.insert(payload.end(), 255, 'x');
	return payload;
}

void BM_ReceiveCommand(benchmark::State &state)
{
	StartScripts();
	const std::vector<uint8_t> payload = LongPayload();
	for (auto _ : state)
	{
		// The cursor is passed by address, so each iteration makes a new one at the first byte.
		const uint8_t *p = payload.data();
		Got_Luacmd(&p, payload.data() + payload.size(), 0);
	}
	LUA_Shutdown();
}
BENCHMARK(BM_ReceiveCommand);

void BM_ReceiveReference(benchmark::State &state)
{
	const std::vector<uint8_t> payload = LongPayload();
	for (auto _ : state)
	{
		ByteReader in(payload.data(), payload.size());
		const uint8_t count = in.u8();
		std::string name = in.ztext(255);
		std::string text(reinterpret_cast<const char *>(in.take(255)), 255);
		benchmark::DoNotOptimize(count);
		benchmark::DoNotOptimize(name);
		benchmark::DoNotOptimize(text);
	}
}
BENCHMARK(BM_ReceiveReference);
} // namespace
