// The HUD benchmarks' screen: 1280 x 800 in software, with the base archives'
// pictures and fonts loaded as start-up loads them.
#pragma once

#include <cstdint>

#include "hud/hu_stuff.h"
#include "hud/st_stuff.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"

// False when the base archives are missing.
inline bool LoadHudScreen()
{
	rendermode = render_soft;
	vid.width = 1280;
	vid.height = 800;
	V_Recalc();
	for (const char *archive : {YRVO_DATA_DIR "/bios.pk3", YRVO_DATA_DIR "/gfx.pk3"})
		if (W_InitFile(archive, true, true) == INT16_MAX)
			return false;
	W_LoadMissingPatch();
	HU_LoadGraphics();
	ST_LoadGraphics();
	return true;
}
