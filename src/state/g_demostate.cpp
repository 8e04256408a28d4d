#include "state/g_demostate.h"

demovars_t demo;

uint8_t demo_extradata[16];
