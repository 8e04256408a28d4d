#include "info/info_lights.h"

#include <algorithm>
#include <iterator>

// The light rows definition LIGHT blocks write. Nothing of the renderer draws
// coronas or dynamic lights, so the table starts dark and only keeps them.
light_t lspr[NUMLIGHTS];

void HWR_ResetLights()
{
	std::fill(std::begin(lspr), std::end(lspr), light_t{});
}
