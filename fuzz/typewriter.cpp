// Fuzzes the typewriter on definition-file text: the input is a prompt page's
// text, wrapped and prepared as a page's, then typed tic by tic, at its own
// pace and with the boost, until it ends or the display buffer is full.
#include <cstdint>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "core/i_time.h"
#include "fixtures/archive_builder.h"
#include "game/f_finale.h"
#include "info/info_maincfg.h"
#include "seed_main.h"

#ifndef YRVO_FUZZ_SEEDS

namespace
{
// Types the prepared text; the boost on every other tic when asked.
void TypeAll(bool boost)
{
	for (int32_t tic = 0; tic < 20000; tic++)
	{
		g_time.time++;
		F_SetTypingBoost(boost && (tic & 1));
		if (!F_WriteText())
			return;
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	const std::string text(reinterpret_cast<const char *>(data), size);
	F_PreparePageText(text.c_str());
	TypeAll(false);
	if (std::string(F_TypedText()).size() > 1023)
		__builtin_trap();
	F_PreparePageText(text.c_str());
	TypeAll(true);
	F_StartTyping(text.c_str(), static_cast<uint8_t>(size % 16), static_cast<int32_t>(size % 40));
	TypeAll(size & 1);
	F_ResetFinale();
	G_ResetMainConfig();
	return 0;
}

#else

void WriteSeeds(const std::filesystem::path &folder)
{
	using namespace yrvo::fixtures;
	const std::vector<std::string> seeds = {
		"Hello there#",
		"\xA0"
		"Fast\xB5 then a pause\xA9 and slow.",
		"\x82Yellow\x80 words\nover two lines\xD2 and a long wait#after the end",
		std::string(3000, 'x') + "\xA8" + std::string(200, '\x83'),
		"",
	};
	for (std::size_t i = 0; i < seeds.size(); i++)
		WriteBytes((folder / "seed").string() + std::to_string(i), ToBytes(seeds[i]));
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
