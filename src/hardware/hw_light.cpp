#include "hardware/hw_light.h"

#include <algorithm>
#include <iterator>

// Stand-in: the built-in light rows come with the legacy renderer's lights;
// until then every row is dark.
light_t lspr[NUMLIGHTS];

void HWR_ResetLights()
{
	std::fill(std::begin(lspr), std::end(lspr), light_t{});
}
