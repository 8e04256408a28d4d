// A 1280 x 800 software screen with the pictures of the base archives the
// build made (bios.pk3 and gfx.pk3), for the benchmarks that draw; their
// targets define YRVO_DATA_DIR. False when an archive cannot be loaded.
#pragma once

#include <cstdint>

#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"

inline bool BenchScreenWithBasePictures()
{
	rendermode = render_soft;
	vid.width = 1280;
	vid.height = 800;
	V_Recalc();
	for (const char *archive : {YRVO_DATA_DIR "/bios.pk3", YRVO_DATA_DIR "/gfx.pk3"})
		if (W_InitFile(archive, true, true) == INT16_MAX)
			return false;
	W_LoadMissingPatch();
	return true;
}
