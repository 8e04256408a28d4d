// Game start-up and the main loop.
#pragma once

void D_YRVOMain();
[[noreturn]] void D_YRVOLoop();

// Non-zero on a dedicated server (no window, no local players).
extern bool dedicated;
