#include "kart/k_color.h"

bool K_ColorUsable(uint16_t color, bool follower, bool)
{
	if (color == 0xFFFE || color == 0xFFFF)
		return follower;
	return color < numskincolors;
}
