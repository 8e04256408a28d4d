// Reading a 1 MB definition file of FRAME and THING blocks whose values are
// name and flag expressions, against a bare tokenizer pass over the same bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_setup.h"
#include "core/m_tokenizer.h"

namespace
{
const std::string &Text()
{
	static const std::string text = [] {
		PrepareDefinitions(1024);
		std::string s;
		for (int n = 0; s.size() < (1u << 20); n = (n + 1) % 1024)
		{
			const std::string i = std::to_string(n);
			s += "THING MT_BENCH" + i +
				"\nSPEED = 8*FRACUNIT\nFLAGS = MF_SOLID|MF_SHOOTABLE|MF_NOGRAVITY\nSPAWNSTATE = S_BENCH" + i +
				"\nRADIUS = 16*FRACUNIT\nHEIGHT = 32*FRACUNIT\nDOOMEDNUM " + i + "\n\nFRAME S_BENCH" + i +
				"\nSPRITENAME = THOK\nSPRITEFRAME = B|FF_FULLBRIGHT|FF_ANIMATE\nDURATION = 2*TICRATE\nNEXT = S_BENCH" + i +
				"\nVAR1 = MT_BENCH" + i + "\nVAR2 = (1<<4)-1\n\n";
		}
		return s;
	}();
	return text;
}

void BM_VdlLoad(benchmark::State &state)
{
	const std::string &text = Text();
	for (auto _ : state)
		DEH_LoadDehackedText(text.data(), text.size(), 1, false);
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_VdlLoad)->Unit(benchmark::kMillisecond);

void BM_TokenizerPass(benchmark::State &state)
{
	const std::string &text = Text();
	for (auto _ : state)
	{
		M_TokenizerOpen(text.data(), text.size());
		while (const char *token = M_TokenizerRead(0))
			benchmark::DoNotOptimize(token);
		M_TokenizerClose();
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TokenizerPass)->Unit(benchmark::kMillisecond);
} // namespace
