// Frame pacing and view interpolation.
#pragma once

#include <cstdint>

// The frame-rate cap in frames per second; 0 means uncapped.
int32_t R_GetFramerateCap();
