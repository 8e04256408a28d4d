// Fuzz target: a "credits_def" lump read into the credits' slides, then every
// slide paged and measured as the credits would.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "hud/f_credits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	std::string error;
	std::vector<credits_slide_s> slides;
	if (F_ParseCreditsDefinitions(reinterpret_cast<const char *>(data), size, slides, error))
		for (const credits_slide_s &slide : slides)
		{
			(void)F_CreditsPages(slide.strings);
			(void)F_CreditsScrollMax(slide.height);
		}
	F_ResetCreditsDefinitions();
	return 0;
}
