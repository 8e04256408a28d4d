// The frame timer: frames counted at the frame-rate cap since it started
// (the game clock starts it through platform_hooks.start_frame_timer).
#pragma once

#include <cstdint>

// What the frame timer asks of the game above it; the start-up installs the
// answer (D_InstallHooks in app/).
struct timerhooks_t
{
	// The frame-rate cap in frames per second, 0 for none. Default: the tic rate.
	int32_t (*framerate_cap)();
};
extern timerhooks_t timer_hooks;

void I_StartupTimer();
// The frame timer as before its start: no frames counted, no cap read.
void I_ResetFrameTimer();
double I_GetFrameTime();
void I_WaitVBL(int32_t count);
