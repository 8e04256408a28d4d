// Random numbers: the synchronised gameplay streams and the local generator.
#pragma once

#include <cstdint>

// Local generator for presentation, menus and console commands.
uint32_t M_Random();
int32_t M_RandomKey(int32_t n);
int32_t M_RandomRange(int32_t a, int32_t b);
