// Game start-up and the main loop.
#pragma once

#include <cstdint>

// The home folder of the game's files ("<home>/quelvarine") and the data folder.
extern char yrvohome[256];
extern char yrvopath[256];

// Gives the foundation (zone, clock, random streams, console) its answers
// from the modules above it; the first step of D_YRVOMain.
void D_InstallFoundationHooks();

// The number of music archives loaded after the base archives (0 to 3). The
// index of the last checked base archive, mainwads, is the archive layer's.
extern int32_t musicwads;

void D_YRVOMain();
[[noreturn]] void D_YRVOLoop();

// Non-zero on a dedicated server (no window, no local players).
extern bool dedicated;
// Developer mode ("-debug"): extra counters and messages; definition-file
// warnings are fatal.
extern bool devparm;

// The "-home" folder, else $HOME; nullptr when there is neither.
const char *D_Home();

// The map the game starts on instead of the title screen, and the version text
// an add-on shows; set by definition files.
extern char *bootmap;
extern char customversionstring[32];
// As at start-up, the home and data folders aside: no dedicated server or
// developer mode, no start map or version text, no queued events.
void D_ResetMain();
