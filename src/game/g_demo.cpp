#include "game/g_demo.h"

// Stand-in: replays set these flags when they start and end.
demovars_t demo;

uint8_t demo_extradata[16];
