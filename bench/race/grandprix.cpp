// The capsule count of a level's map text against one bare tokenizer pass
// over the same text: a generated map of about 2 MB, its things a mix of
// capsules, UFOs and other types between sectors and lines (target: within 2x).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/m_tokenizer.h"
#include "info/info.h"
#include "race/k_rank.h"

namespace
{

const std::string &GeneratedTextmap()
{
	static const std::string text = [] {
		std::string out = "namespace = \"quelvarine\";\n";
		const int32_t types[] = {1, mobjinfo[MT_BATTLECAPSULE].doomednum, 2010, mobjinfo[MT_CDUFO].doomednum};
		for (uint32_t i = 0; out.size() < 2u * 1024 * 1024; i++)
		{
			out += "thing // " + std::to_string(i) + "\n{\nx = " + std::to_string(i % 4096) +
				".0;\ny = " + std::to_string(i / 4096) + ".0;\ntype = " + std::to_string(types[i % 4]) +
				";\nangle = 90;\n}\n\n";
			out += "linedef\n{\nv1 = " + std::to_string(i) + ";\nv2 = " + std::to_string(i + 1) +
				";\nsidefront = 0;\nblocking = true;\n}\n\n";
		}
		return out;
	}();
	return text;
}

void BM_CapsuleCount(benchmark::State &state)
{
	const std::string &text = GeneratedTextmap();
	for (auto _ : state)
		benchmark::DoNotOptimize(K_CountCapsulesInTextmap(text.data(), text.size()));
	state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CapsuleCount);

void BM_BareTokenPass(benchmark::State &state)
{
	const std::string &text = GeneratedTextmap();
	for (auto _ : state)
	{
		uint32_t tokens = 0;
		for (M_Token token(M_GetToken(text.c_str())); token; token.reset(M_GetToken(nullptr)))
			tokens++;
		benchmark::DoNotOptimize(tokens);
	}
	state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BareTokenPass);

} // namespace
