// Frame pacing and view interpolation.
#pragma once

#include <cstdint>

// The frame-rate cap in frames per second; 0 means uncapped.
int32_t R_GetFramerateCap();

struct thinker_t;
// Stand-in: the real one destroys the level interpolators owned by the thinker;
// level interpolators do not exist yet.
inline void R_DestroyLevelInterpolators(thinker_t *) {}

struct sector_t;
// Stand-in: the real one registers an interpolator owned by the thinker so the
// sector's floor (or ceiling) is drawn moving smoothly between tics.
inline void R_CreateInterpolator_SectorPlane(thinker_t *, sector_t *, bool) {}
