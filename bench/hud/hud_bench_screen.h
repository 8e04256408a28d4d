// The HUD benchmarks' screen: 1280 x 800 in software, with the base archives'
// pictures and fonts loaded as start-up loads them.
#pragma once

#include "bench_pictures.h"
#include "hud/hu_stuff.h"
#include "hud/st_stuff.h"

// False when the base archives are missing.
inline bool LoadHudScreen()
{
	if (!BenchScreenWithBasePictures())
		return false;
	HU_LoadGraphics();
	ST_LoadGraphics();
	return true;
}
