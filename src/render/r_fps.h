// Frame pacing and view interpolation.
#pragma once

#include <cstdint>

// The frame-rate cap in frames per second; 0 means uncapped.
int32_t R_GetFramerateCap();

struct thinker_t;
// Stand-in: the real one destroys the level interpolators owned by the thinker;
// level interpolators do not exist yet.
inline void R_DestroyLevelInterpolators(thinker_t *) {}

struct polyobj_t;
struct sector_t;

// View interpolators owned by a thinker, smoothing a moving polyobject or a
// sector plane between tics; they go when the thinker is freed.
void R_CreateInterpolator_Polyobj(thinker_t *thinker, polyobj_t *polyobj);
void R_CreateInterpolator_SectorPlane(thinker_t *thinker, sector_t *sector, bool ceiling);
