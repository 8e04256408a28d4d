// Frame pacing and view interpolation.
#pragma once

#include <cstdint>

// The frame-rate cap in frames per second; 0 means uncapped.
int32_t R_GetFramerateCap();

struct thinker_t;
// Stand-in: the real one destroys the level interpolators owned by the thinker;
// level interpolators do not exist yet.
inline void R_DestroyLevelInterpolators(thinker_t *) {}
// Empties the level's interpolators.
void R_InitializeLevelInterpolators();
// Empties the object interpolators.
void R_InitMobjInterpolators();
// Starts the view interpolation afresh (0: every view).
void R_ResetViewInterpolation(uint8_t view);
// Takes the objects' positions as the interpolation base.
void R_UpdateMobjInterpolators();
