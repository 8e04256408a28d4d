// Reading a 1 MB definition file of FRAME and THING blocks whose values are
// name and flag expressions, against a bare tokenizer pass over the same bytes;
// and the same for a progression-heavy file: 1,024 condition sets of eight
// lines, 4,096 medals and 128 prompts of eight pages.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_setup.h"
#include "core/m_tokenizer.h"
#include "game/f_finale.h"
#include "game/m_cond.h"

namespace
{
const std::string &Text()
{
	static const std::string text = [] {
		// The same 1,024 bounds the counter below, so the names run from MT_BENCH0 to MT_BENCH1023
		// and then repeat.
		PrepareDefinitions(1024);
		std::string s;
		// The size is tested before a whole THING and FRAME pair is added, so the text ends on a
		// complete block, a little past 1,048,576 bytes. Reaching that size takes more than one
		// round of the names, so later blocks define the same things again.
		for (int n = 0; s.size() < (1u << 20); n = (n + 1) % 1024)
		{
			const std::string i = std::to_string(n);
			s += "THING MT_BENCH" + i +
				"\nSPEED = 8*FRACUNIT\nFLAGS = MF_SOLID|MF_SHOOTABLE|MF_NOGRAVITY\nSPAWNSTATE = S_BENCH" + i +
				"\nRADIUS = 16*FRACUNIT\nHEIGHT = 32*FRACUNIT\nDOOMEDNUM " + i + "\n\nFRAME S_BENCH" + i +
				"\nSPRITENAME = THOK\nSPRITEFRAME = B|FF_FULLBRIGHT|FF_ANIMATE\nDURATION = 2*TICRATE\nNEXT = S_BENCH" +
				i + "\nVAR1 = MT_BENCH" + i + "\nVAR2 = (1<<4)-1\n\n";
		}
		return s;
	}();
	return text;
}

void BM_VdlLoad(benchmark::State &state)
{
	const std::string &text = Text();
	// Nothing is reset between passes. Each one writes the same values to the same names, so the
	// passes after the first are redefinitions.
	for (auto _ : state)
		DEH_LoadDehackedText(text.data(), text.size(), 1, false);
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_VdlLoad)->Unit(benchmark::kMillisecond);

// Shared by both reference benchmarks, so they differ only in the text. The bytes counted are
// those of the whole text, as in the loading benchmarks, which makes the rates directly
// comparable.
void TokenizerPass(benchmark::State &state, const std::string &text)
{
	for (auto _ : state)
	{
		M_TokenizerOpen(text.data(), text.size());
		while (const char *token = M_TokenizerRead(0))
			benchmark::DoNotOptimize(token);
		M_TokenizerClose();
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_TokenizerPass(benchmark::State &state)
{
	TokenizerPass(state, Text());
}
BENCHMARK(BM_TokenizerPass)->Unit(benchmark::kMillisecond);

const std::string &ProgressText()
{
	static const std::string text = [] {
		PrepareDefinitions(16);
		// MAP01 is defined first because the condition sets and medals below refer to it by name.
		std::string s = "LEVEL MAP01\nLEVELNAME = Bench\n\n";
		// Sets count from 1 to MAXCONDITIONSETS inclusive. The eight lines make five conditions,
		// since the first three numbers are each given twice.
		for (int set = 1; set <= MAXCONDITIONSETS; set++)
			s += "CONDITIONSET " + std::to_string(set) +
				"\nCONDITION1 = MAPBEATEN MAP01\nCondition1 = ISDIFFICULTY HARD\nCONDITION2 = PLAYTIME 35*60*60"
				"\nCONDITION2 = TOTALRINGS 500\nCONDITION3 = FINISHTIME 2*60*TICRATE\nCONDITION3 = RINGS 10"
				"\nCONDITION4 = UNLOCKPERCENT 50 SKIN\nCONDITION5 = DESCRIPTIONOVERRIDE Beat it fast\n\n";
		for (int medal = 1; medal <= MAXEMBLEMS; medal++)
			s += "EMBLEM " + std::to_string(medal) +
				"\nTYPE = TIME\nTAG = AUTOMEDAL_GOLD\nMAPNAME = MAP01\nSPRITE = B\nCOLOR = 12\nVAR = 35*90\n\n";
		// 128 prompts of eight pages make 1,024 pages. NUMPAGES has to agree with the inner loop.
		// Each PAGETEXT runs over two lines and closes with a #, and the blank line comes only
		// after the last page.
		for (int prompt = 1; prompt <= 128; prompt++)
		{
			s += "PROMPT " + std::to_string(prompt) + "\nNUMPAGES 8\n";
			for (int page = 1; page <= 8; page++)
				s += "PAGE " + std::to_string(page) +
					"\nNAME = Bench_Speaker\nICON = BENCHICO\nLINES = 3\nBACKCOLOR = BLUE\nTEXTSPEED = 2\n"
					"TIMETONEXT = 3*TICRATE\nPIC1NAME = BENCHPIC\nPAGETEXT = The first line of the page.\n"
					"And a second one.#\n";
			s += "\n";
		}
		return s;
	}();
	return text;
}

void BM_VdlProgress(benchmark::State &state)
{
	const std::string &text = ProgressText();
	// As in BM_VdlLoad, every pass after the first loads over what the previous one left.
	for (auto _ : state)
		Quietly([&] { DEH_LoadDehackedText(text.data(), text.size(), 1, true); });
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_VdlProgress)->Unit(benchmark::kMillisecond);

void BM_TokenizerPassProgress(benchmark::State &state)
{
	TokenizerPass(state, ProgressText());
}
BENCHMARK(BM_TokenizerPassProgress)->Unit(benchmark::kMillisecond);
} // namespace
