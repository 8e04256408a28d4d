// Typing a 4,000-character page: the typewriter, eight characters a tic until
// its display buffer is full, beside a loop copying the same characters eight
// at a time with memcpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/i_time.h"
#include "game/f_finale.h"

namespace
{
constexpr std::size_t kPage = 4000;
constexpr std::size_t kShown = 1023; // the display buffer's room

const std::string &Page()
{
	static const std::string page = [] {
		std::string text;
		while (text.size() < kPage)
			text += "The quick kart passes the slow one on the inside line. ";
		text.resize(kPage);
		return text;
	}();
	return page;
}

// Reference: the typed characters copied eight per step into a buffer of the same size.
void BM_TypePageReference(benchmark::State &state)
{
	const std::string &page = Page();
	char shown[kShown + 1];
	for (auto _ : state)
	{
		std::memset(shown, 0, sizeof shown);
		for (std::size_t at = 0; at < kShown; at += 8)
		{
			std::memcpy(shown + at, page.data() + at, std::min<std::size_t>(8, kShown - at));
			benchmark::ClobberMemory();
		}
		benchmark::DoNotOptimize(shown);
	}
}
BENCHMARK(BM_TypePageReference);

void BM_TypePage(benchmark::State &state)
{
	const std::string &page = Page();
	for (auto _ : state)
	{
		F_StartTyping(page.c_str(), 0, 0);
		F_SetTypingBoost(true);
		do
			g_time.time++;
		while (F_WriteText());
		benchmark::DoNotOptimize(F_TypedText());
	}
}
BENCHMARK(BM_TypePage);
} // namespace
