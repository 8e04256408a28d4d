// Reading a map's script module: a 64 KiB ACSE module of 300 scripts and 2,000
// strings, against a reference in the same file that copies the lump and
// inserts the same 2,000 texts into a std::unordered_map. The reader should
// stay within twice the reference.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "acs/vm/environment.h"
#include "acs/vm/error.h"
#include "acsasm/acsasm.h"

namespace
{
namespace vm = yrvo::acs::vm;

constexpr std::size_t kModuleSize = 64 * 1024;
constexpr int kScripts = 300, kStrings = 2000;

std::string Text(int i)
{
	return "the module's text " + std::to_string(i);
}

std::string Source(std::size_t padding)
{
	std::string source = "format acse\n";
	for (int i = 0; i < kStrings; i++)
		source += "string \"" + Text(i) + "\"\n";
	for (int i = 0; i < kScripts; i++)
		source += "script " + std::to_string(i + 1) + " type " + std::to_string(i % 12) +
			"\n pushnumber 5\n pushnumber " + std::to_string(i % kStrings) +
			"\n printstring\n delaydirect 1\n terminate\n";
	if (padding)
	{
		source += "script 999\n bytes";
		for (std::size_t i = 0; i < padding; i++)
			source += " 00";
		source += "\n";
	}
	return source;
}

// The module, padded with code to 64 KiB.
const std::vector<uint8_t> &Module()
{
	static const std::vector<uint8_t> bytes = [] {
		const std::size_t bare = yrvo::acsasm::Assemble(Source(0)).size();
		// A padding script takes 8 bytes of SPTR besides its code.
		if (bare + 8 >= kModuleSize)
			return yrvo::acsasm::Assemble(Source(0));
		return yrvo::acsasm::Assemble(Source(kModuleSize - bare - 8));
	}();
	return bytes;
}

class OneModule : public vm::Environment
{
public:
	const std::vector<uint8_t> *bytes = nullptr;
	void loadModule(vm::Module &module) override { module.readBytecode(bytes->data(), bytes->size()); }
};

void BM_ReadModule(benchmark::State &state)
{
	const std::vector<uint8_t> &bytes = Module();
	for (auto _ : state)
	{
		OneModule env;
		env.bytes = &bytes;
		const vm::Module *module = env.getModule({env.strings.intern("MAP01"), 1});
		benchmark::DoNotOptimize(module->strings.data());
		if (module->scripts.size() != kScripts + 1 || module->strings.size() != kStrings)
			state.SkipWithError("the module did not read");
	}
	state.counters["bytes"] = static_cast<double>(bytes.size());
	state.counters["scripts"] = kScripts + 1;
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadModule);

// The reference: the lump copied and the same texts entered in a standard map.
void BM_ReferenceCopyAndMap(benchmark::State &state)
{
	const std::vector<uint8_t> &bytes = Module();
	std::vector<std::string> texts;
	for (int i = 0; i < kStrings; i++)
		texts.push_back(Text(i));
	for (auto _ : state)
	{
		std::vector<uint8_t> copy(bytes.begin(), bytes.end());
		std::unordered_map<std::string, uint32_t> table;
		for (const std::string &text : texts)
			table.emplace(text, static_cast<uint32_t>(table.size()));
		benchmark::DoNotOptimize(copy.data());
		benchmark::DoNotOptimize(table.size());
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReferenceCopyAndMap);

} // namespace
