// Tokens per second of both tokenizers over a 1 MB definition text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/m_tokenizer.h"
#include "core/z_zone.h"

namespace
{

// Feeds one generated definition text, with comments, numbers and quoted strings, to both
// tokenizers and reports tokens and bytes per second. The text is built once and shared.
const std::string &text()
{
	static const std::string t = [] {
		std::string s;
		uint32_t n = 0;
		// The size is checked between records, so the text ends on a whole one, slightly past 1
		// MiB. Record 3 holds x = 192 and y = -3.
		while (s.size() < (1u << 20))
		{
			s += "thing // spawn point\n{\n  x = " + std::to_string(n * 64) + ";\n  y = -" + std::to_string(n) +
				";\n  type = 1;\n  comment = \"start " + std::to_string(n) + "\";\n}\n/* block */\n";
			n++;
		}
		return s;
	}();
	return t;
}

void BM_GetToken(benchmark::State &state)
{
	const std::string &t = text();
	int64_t tokens = 0;
	for (auto _ : state)
	{
		// The first call passes the text; nullptr continues in it until no token is left.
		for (char *tok = M_GetToken(t.c_str()); tok; tok = M_GetToken(nullptr))
		{
			tokens++;
			// Each token is a zone block the caller must free.
			Z_Free(tok);
		}
	}
	// The count spans all passes, and kIsRate divides it by the elapsed time.
	state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}

void BM_TokenizerRead(benchmark::State &state)
{
	const std::string &t = text();
	int64_t tokens = 0;
	for (auto _ : state)
	{
		M_TokenizerOpen(t.data(), t.size());
		while (const char *tok = M_TokenizerRead(0))
		{
			benchmark::DoNotOptimize(tok);
			tokens++;
		}
		M_TokenizerClose();
	}
	state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}

} // namespace

BENCHMARK(BM_GetToken)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenizerRead)->Unit(benchmark::kMillisecond);
