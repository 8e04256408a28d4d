// The map scripts' saved state through the save buffer: saving and loading
// back (into the reset environment, modules read again) 100 delayed threads
// of 20 locals each and a map array of 1,000 elements, beside writing and
// reading as many 32-bit words through savebuffer_t (the reference, in this
// file). Target: within 4 times the reference.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "acs/acs_save.h"
#include "acs/vm/environment.h"
#include "acs/vm/serial.h"
#include "acsasm/acsasm.h"
#include "core/savebuffer.h"

namespace
{
namespace vm = yrvo::acs::vm;

constexpr int kThreads = 100, kLocals = 20, kElements = 1000;

struct Machine
{
	Machine()
	{
		env.files["MAP"] = yrvo::acsasm::Assemble("mapvar 0\narray 1 " + std::to_string(kElements) +
			"\nscript 1 locals " + std::to_string(kLocals) + "\n delaydirect 1000000\n terminate\n");
		vm::Module *module = env.get("MAP");
		vm::GlobalScope &global = env.getGlobalScope(0);
		vm::HubScope &hub = global.getHubScope(0);
		vm::MapScope &scope = hub.getMapScope(0);
		global.active = hub.active = scope.active = true;
		scope.addModules({&module, 1});
		for (int i = 0; i < kThreads; i++)
			scope.scriptStartForced(scope.findScriptRef(1), nullptr, nullptr, 0);
		env.exec();
		for (const auto &thread : scope.threads())
			for (int j = 0; j < kLocals; j++)
				thread->locals[j] = j * 977 - 4000;
		std::vector<int32_t> &array = const_cast<std::vector<int32_t> &>(scope.modules()[0].arrays[1]);
		for (int i = 0; i < kElements; i++)
			array[i] = i * 7919;
	}
	// The words the state holds: variables, the array, each thread's locals and fields.
	static std::size_t Words()
	{
		return vm::kGlobalVariables + vm::kHubVariables + 1 + kElements + kThreads * (kLocals + 10);
	}
	yrvo::acsasm::MemoryEnvironment env;
};

struct Buffer
{
	Buffer() : bytes(1 << 20) { P_SaveBufferFromExisting(&save, bytes.data(), bytes.size()); }
	std::vector<uint8_t> bytes;
	savebuffer_t save;
};

// A stream over the buffer from its start, handed to use.
template <typename F>
void FromTheStart(savebuffer_t &save, F &&use)
{
	save.p = save.buffer;
	yrvo::acs::SaveBuffer stream(&save);
	vm::Serial serial(stream);
	use(serial);
}

void BM_ScriptStateSavedAndLoaded(benchmark::State &state)
{
	Machine m;
	Buffer b;
	for (auto _ : state)
	{
		FromTheStart(b.save, [&](vm::Serial &serial) {
			serial.saveHead();
			m.env.saveState(serial);
			serial.saveTail();
		});
		FromTheStart(b.save, [&](vm::Serial &serial) {
			serial.loadHead();
			m.env.loadState(serial);
			serial.loadTail();
		});
		benchmark::DoNotOptimize(b.save.p);
	}
	state.counters["threads"] = static_cast<double>(
		m.env.getGlobalScope(0).getHubScope(0).getMapScope(0).threads().size());
}
BENCHMARK(BM_ScriptStateSavedAndLoaded)->Name("ScriptSave/100_threads_1000_elements")->Unit(benchmark::kMicrosecond);

void BM_WordsThroughSaveBuffer(benchmark::State &state)
{
	Buffer b;
	const std::size_t words = Machine::Words();
	for (auto _ : state)
	{
		b.save.p = b.save.buffer;
		for (std::size_t i = 0; i < words; i++)
			P_WriteU32(&b.save, static_cast<uint32_t>(i * 977));
		b.save.p = b.save.buffer;
		uint32_t sum = 0;
		for (std::size_t i = 0; i < words; i++)
			sum += P_ReadU32(&b.save);
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_WordsThroughSaveBuffer)->Name("ScriptSave/reference_words")->Unit(benchmark::kMicrosecond);

} // namespace
