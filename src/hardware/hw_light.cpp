#include "hardware/hw_light.h"

#include <algorithm>
#include <iterator>

// Stand-in (legacy renderer): every row is dark; the built-in light rows come with the legacy renderer's lights.
light_t lspr[NUMLIGHTS];

void HWR_ResetLights()
{
	std::fill(std::begin(lspr), std::end(lspr), light_t{});
}
