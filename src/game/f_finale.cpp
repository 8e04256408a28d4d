#include "game/f_finale.h"

uint32_t attractcountdown = UINT32_MAX;

int32_t F_AttractDemoExitFade()
{
	if (attractcountdown >= 16)
		return 0;
	return 31 - 2 * static_cast<int32_t>(attractcountdown);
}
