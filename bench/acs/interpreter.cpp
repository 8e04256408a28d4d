// The script interpreter against a bare switch-dispatch loop over the same
// instructions (the reference, in this file): a counting loop of 1,000,000
// rounds and a runaway script to its kill should stay within 1.6 times the
// reference; a tic of 200 threads of 20 instructions within 1.5 times one
// thread running those 4,000 instructions. The game's Lua machine counts the
// same loop for comparison.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "acs/vm/environment.h"
#include "acsasm/acsasm.h"
#include "blua/lauxlib.h"
#include "blua/lua.h"

namespace
{
namespace vm = yrvo::acs::vm;

constexpr int kRounds = 1000000;

// A local counted down to 0: DECSCRIPTVAR, PUSHSCRIPTVAR, IFGOTO each round.
const std::string kCounting = "script 1 locals 1\n pushnumber " + std::to_string(kRounds) +
	"\n assignscriptvar 0\nloop:\n decscriptvar 0\n pushscriptvar 0\n ifgoto loop\n terminate\n";
const char *const kRunaway = "script 1\nloop:\n goto loop\n";

struct Machine
{
	explicit Machine(const std::string &source)
	{
		env.files["MAP"] = yrvo::acsasm::Assemble(source);
		vm::Module *module = env.get("MAP");
		vm::GlobalScope &global = env.getGlobalScope(0);
		vm::HubScope &hub = global.getHubScope(0);
		scope = &hub.getMapScope(0);
		global.active = hub.active = scope->active = true;
		scope->addModules({&module, 1});
	}
	yrvo::acsasm::MemoryEnvironment env;
	vm::MapScope *scope;
};

void RunScript(benchmark::State &state, const std::string &source)
{
	Machine m(source);
	const vm::ScriptRef script = m.scope->findScriptRef(1);
	for (auto _ : state)
	{
		m.scope->scriptStartForced(script, nullptr, nullptr, 0);
		m.env.exec();
		benchmark::DoNotOptimize(m.scope->threads().size());
	}
}

void BM_CountingLoop(benchmark::State &state)
{
	RunScript(state, kCounting);
}
BENCHMARK(BM_CountingLoop);

void BM_RunawayToItsKill(benchmark::State &state)
{
	RunScript(state, kRunaway);
}
BENCHMARK(BM_RunawayToItsKill);

uint32_t Word(const uint8_t *at)
{
	uint32_t value;
	std::memcpy(&value, at, 4);
	return value;
}

// The reference: the same module's plain instructions dispatched by a switch,
// with a jump count but without the interpreter's checks.
int64_t SwitchLoop(const std::vector<uint8_t> &bytes, uint32_t start, uint32_t jumpLimit)
{
	int32_t stack[16], local = 0;
	uint32_t sp = 0, pc = start, jumps = 0;
	for (;;)
	{
		const uint32_t op = Word(&bytes[pc]);
		pc += 4;
		switch (op)
		{
		case 3: stack[sp++] = static_cast<int32_t>(Word(&bytes[pc])), pc += 4; break; // PUSHNUMBER
		case 25: local = stack[--sp], pc += 4; break;                                 // ASSIGNSCRIPTVAR
		case 28: stack[sp++] = local, pc += 4; break;                                 // PUSHSCRIPTVAR
		case 49: local--, pc += 4; break;                                             // DECSCRIPTVAR
		case 52:                                                                      // GOTO
			if (++jumps > jumpLimit)
				return jumps;
			pc = Word(&bytes[pc]);
			break;
		case 53: // IFGOTO
			if (stack[--sp] && ++jumps <= jumpLimit)
				pc = Word(&bytes[pc]);
			else
				pc += 4;
			break;
		default: return jumps + local; // TERMINATE
		}
	}
}

void Reference(benchmark::State &state, const std::string &source)
{
	const std::vector<uint8_t> bytes = yrvo::acsasm::Assemble(source);
	Machine m(source);
	const uint32_t start = m.scope->findScriptRef(1).script->offset;
	for (auto _ : state)
		benchmark::DoNotOptimize(SwitchLoop(bytes, start, vm::kBranchLimit));
}

void BM_ReferenceCountingLoop(benchmark::State &state)
{
	Reference(state, kCounting);
}
BENCHMARK(BM_ReferenceCountingLoop);

void BM_ReferenceRunaway(benchmark::State &state)
{
	Reference(state, kRunaway);
}
BENCHMARK(BM_ReferenceRunaway);

// The same counting loop in the game's Lua machine.
void BM_LuaCountingLoop(benchmark::State &state)
{
	lua_State *L = luaL_newstate();
	const std::string loop = "local i = " + std::to_string(kRounds) + " while i > 0 do i = i - 1 end";
	if (luaL_loadstring(L, loop.c_str()) != 0)
		state.SkipWithError("the loop did not compile");
	for (auto _ : state)
	{
		lua_pushvalue(L, 1);
		if (lua_pcall(L, 0, 0, 0) != 0)
			state.SkipWithError("the loop did not run");
	}
	lua_close(L);
}
BENCHMARK(BM_LuaCountingLoop);

// A script of 20 instructions a tic: 18 pushes and drops, a delay and the jump back.
std::string TicScript(int rounds)
{
	std::string source = "script 1\nloop:\n";
	for (int r = 0; r < rounds; r++)
		source += " pushnumber 1\n drop\n";
	for (int i = 0; i < 9; i++)
		source += " pushnumber 1\n drop\n";
	return source + " delaydirect 1\n goto loop\n";
}

void Tics(benchmark::State &state, int threads, int rounds)
{
	Machine m(TicScript(rounds));
	const vm::ScriptRef script = m.scope->findScriptRef(1);
	for (int i = 0; i < threads; i++)
		m.scope->scriptStartForced(script, nullptr, nullptr, 0);
	m.env.exec(); // every thread at its first delay
	for (auto _ : state)
		m.env.exec(); // a delay of 1 runs the thread again next tic
}

void BM_TicOf200ThreadsOf20(benchmark::State &state)
{
	Tics(state, 200, 0);
}
BENCHMARK(BM_TicOf200ThreadsOf20);

void BM_TicOfOneThreadOf4000(benchmark::State &state)
{
	Tics(state, 1, 1990); // 1,990 rounds more: 4,000 instructions with the 9 rounds, the delay and the jump
}
BENCHMARK(BM_TicOfOneThreadOf4000);

} // namespace
