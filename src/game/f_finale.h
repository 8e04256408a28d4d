// Title screen, attract replays, cutscenes and text prompts.
#pragma once

#include <cstdint>

// Tics left of an attract replay; all ones when it is not cut short.
extern uint32_t attractcountdown;

// The fade strength (0 to 31) of an attract replay's end.
int32_t F_AttractDemoExitFade();
