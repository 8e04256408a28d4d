// Announcer messages from map scripts: a tic of 64 threads, each started with
// a number's text made at run time (entering the script string table as a
// started script's text argument does) and handing it to AddMessage, against
// a reference in the same file that builds the same 64 texts with std::string
// and calls K_AddMessage directly. The scripts should stay within twice the
// reference: the string table's cost for run-time texts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "acs/acs_environment.h"
#include "acs/acs_interface.h"
#include "acs/bench_map_scripts.h"
#include "hud/k_hud.h"

namespace
{
namespace vm = yrvo::acs::vm;

constexpr int kThreads = 64;
// The texts repeat after this many tics, so the string table stays bounded.
constexpr int kDistinctTics = 1000;

const char *const kScript = "script \"Announce\" args 1\n pushscriptvar 0\n pushnumber 0\n pushnumber 0\n"
							" callfunc 3 700\n terminate\n";

std::string NumberText(int tic, int thread)
{
	return "Lap " + std::to_string((tic % kDistinctTics) * kThreads + thread);
}

void BM_ScriptsAddMessages(benchmark::State &state)
{
	const BenchMapScripts scripts(kScript);
	int tic = 0;
	for (auto _ : state)
	{
		for (int i = 0; i < kThreads; i++)
		{
			const std::string text = NumberText(tic, i);
			const char *const texts[] = {text.c_str()};
			ACS_ExecuteAlways("Announce", nullptr, 0, texts, 1, nullptr);
		}
		ACS_Tick();
		benchmark::DoNotOptimize(K_MessageState(0).queue.size());
		K_ResetMessages();
		tic++;
	}
}
BENCHMARK(BM_ScriptsAddMessages);

void BM_ReferenceAddMessages(benchmark::State &state)
{
	int tic = 0;
	for (auto _ : state)
	{
		for (int i = 0; i < kThreads; i++)
			K_AddMessage(NumberText(tic, i).c_str(), false, false);
		benchmark::DoNotOptimize(K_MessageState(0).queue.size());
		K_ResetMessages();
		tic++;
	}
}
BENCHMARK(BM_ReferenceAddMessages);

} // namespace
