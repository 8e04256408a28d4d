// The frame timer: frames counted at the frame-rate cap since it started
// (the game clock starts it through platform_hooks.start_frame_timer).
#pragma once

#include <cstdint>

void I_StartupTimer();
double I_GetFrameTime();
void I_WaitVBL(int32_t count);
