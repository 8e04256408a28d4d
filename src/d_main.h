// Game start-up and the main loop.
#pragma once

void D_YRVOMain();
[[noreturn]] void D_YRVOLoop();

// Non-zero on a dedicated server (no window, no local players).
extern bool dedicated;

// The home folder of the game's files and the data folder of the base archives
// (at most 255 characters each); "." until start-up sets them.
extern char yrvohome[256];
extern char yrvopath[256];
