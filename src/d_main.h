// Game start-up and the main loop.
#pragma once

// The home folder of the game's files ("<home>/quelvarine").
extern char yrvohome[256];

void D_YRVOMain();
[[noreturn]] void D_YRVOLoop();

// Non-zero on a dedicated server (no window, no local players).
extern bool dedicated;
