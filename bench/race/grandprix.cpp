// The Grand Prix: a five-round cup played through racesim's cup library, slot
// 0 driven by the bot builder beside a field of seven bots, from its start to
// the podium level, against five single races of the same levels (each a cup
// of one round) in the same run (target: within 1.1x). The levels are copies
// of the base data's circuit in an add-on made at start. Then the capsule
// count of a level's map text against one bare tokenizer pass over the same
// text: a generated map of about 2 MB, its things a mix of capsules, UFOs and
// other types between sectors and lines (target: within 2x).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "core/m_tokenizer.h"
#include "fixtures/cup_builder.h"
#include "info/info.h"
#include "race/k_rank.h"
#include "racesim_cup.h"
#include "rendershot_setup.h"

namespace
{

namespace shot = yrvo::rendershot;
using yrvo::fixtures::CupPk3;

constexpr int32_t kRounds = 5;
constexpr int32_t kTicLimit = 35 * 60 * 10 * kRounds;

// The game as racesim starts it for a cup, with the add-on of the generated levels, once per program.
void StartGameOnce()
{
	static bool started = false;
	if (started)
		return;
	started = true;
	const std::string addon = (BenchScratch() / "cup.pk3").string();
	yrvo::fixtures::WriteBytes(addon,
		yrvo::fixtures::BaseMapCup(YRVO_DATA_SOURCES, YRVO_NODEBUILDER, BenchScratch().string(), kRounds).Build());
	static std::vector<std::string> words = {"grandprix", "-home", BenchScratch().string(), "+holepunchserver", "",
		"+stunserver", "", "-nolog", "-noaudio", "-noconsole", "-singlethreaded", "-file", addon};
	shot::UseArguments(words);
	setenv("QUELVARINEWADDIR", YRVO_DATA_DIR, 0);
	shot::UseSteppedClock();
	shot::StartGame(shot::Options{}, false);
}

// Plays a cup to its podium level, quietly; the rounds and tics join the counters.
void PlayCup(benchmark::State &state, const std::string &cup, int32_t &rounds, int32_t &tics)
{
	const yrvo::racesim::CupResult result = yrvo::racesim::RunCup(
		{.cup = cup, .tics = kTicLimit, .podium = false, .out = nullptr});
	if (result.status != 0)
		state.SkipWithError(("the cup " + cup + " did not reach its podium").c_str());
	rounds += result.rounds;
	tics += result.tics;
}

void BM_FiveRoundGrandPrix(benchmark::State &state)
{
	StartGameOnce();
	for (auto _ : state)
	{
		int32_t rounds = 0, tics = 0;
		PlayCup(state, CupPk3().cup, rounds, tics);
		state.counters["rounds"] = rounds;
		state.counters["tics"] = tics;
	}
}
BENCHMARK(BM_FiveRoundGrandPrix)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FiveSingleRaces(benchmark::State &state)
{
	StartGameOnce();
	for (auto _ : state)
	{
		int32_t rounds = 0, tics = 0;
		for (int32_t round = 1; round <= kRounds; round++)
			PlayCup(state, CupPk3::SingleCupName(round), rounds, tics);
		state.counters["rounds"] = rounds;
		state.counters["tics"] = tics;
	}
}
BENCHMARK(BM_FiveSingleRaces)->Iterations(1)->Unit(benchmark::kMillisecond);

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
