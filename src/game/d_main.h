// Game start-up and the main loop.
#pragma once

// The home folder of the game's files ("<home>/quelvarine") and the data folder.
extern char yrvohome[256];
extern char yrvopath[256];

void D_YRVOMain();
[[noreturn]] void D_YRVOLoop();

// Non-zero on a dedicated server (no window, no local players).
extern bool dedicated;

// The "-home" folder, else $HOME; nullptr when there is neither.
const char *D_Home();
// Developer mode ("-debug"): definition-file warnings are fatal.
extern bool devparm;

// The map the game starts on instead of the title screen, and the version text
// an add-on shows; set by definition files.
extern char *bootmap;
extern char customversionstring[32];
