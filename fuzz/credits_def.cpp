// Fuzz target: a "credits_def" lump of an archive added while the game runs,
// read into the credits' slides (refused with a warning when bad), then every
// slide paged and measured as the credits would.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "hud/f_credits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	if (F_TakeRuntimeCreditsDefinitions(reinterpret_cast<const char *>(data), size))
		for (const credits_slide_s &slide : g_credits_slides)
		{
			(void)F_CreditsPages(slide.strings);
			(void)F_CreditsScrollMax(slide.height);
		}
	F_ResetCreditsDefinitions();
	return 0;
}
