// Random numbers: the synchronised gameplay streams and the local generator.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

// Synchronised stream numbers. Streams 0 to 28 drive gameplay and travel in
// the network save and replays; stream 29 serves interpolated HUD effects.
typedef uint8_t randclass_t;

inline constexpr randclass_t PR_UNDEFINED = 0;
inline constexpr randclass_t PR_MUSICSELECT = 12; // the level's tune
inline constexpr randclass_t PR_INTERPHUDRANDOM = 29;
inline constexpr int PRNUMSYNCED = 29;
inline constexpr int PRNUMCLASS = 30;

// A stream never holds 0: this replaces any zero seed.
inline constexpr uint32_t RNG_ZERO_SEED_REPLACEMENT = 0xBADE4404;

// Draws from a synchronised stream. Range, threshold and modulo arithmetic is
// unsigned 32-bit; P_RandomKey needs n >= 1 and P_RandomRange b - a + 1 != 0.
uint32_t P_Random(randclass_t c);
fixed16_t P_RandomFixed(randclass_t c);
uint8_t P_RandomByte(randclass_t c);
int32_t P_RandomKey(randclass_t c, int32_t n);
int32_t P_RandomRange(randclass_t c, int32_t a, int32_t b);
// The value the next P_Random(c) returns; the state is left alone.
uint32_t P_RandomPeek(randclass_t c);

uint32_t P_GetRandSeed(randclass_t c);
uint32_t P_GetInitSeed(randclass_t c);
void P_SetRandSeed(randclass_t c, uint32_t seed);
void P_SetRandSeedNet(randclass_t c, uint32_t init, uint32_t seed);
// Seeds the gameplay streams 0 to 28 from one seed; stream 29 is untouched.
void P_ClearRandom(uint32_t seed);
// newtic 1: a tic is about to run, keep the HUD stream's state; otherwise
// rewind it, so interpolated frames between two tics draw the same numbers.
void P_ResetInterpHudRandSeed(int32_t newtic);

// Local generator for presentation, menus and console commands.
uint32_t M_Random();
fixed16_t M_RandomFixed();
uint8_t M_RandomByte();
int32_t M_RandomKey(int32_t n);
int32_t M_RandomRange(int32_t a, int32_t b);
// A fresh seed for a new game or map.
uint32_t M_RandomizedSeed();
// Every stream from one seed: the gameplay streams as P_ClearRandom seeds
// them, the HUD stream, and the local generator.
void M_ResetRandom(uint32_t seed);
// The total tics played over all runs, which M_RandomizedSeed mixes in;
// installed by the game data, null (counted as 0) until then.
extern uint32_t (*M_PlayTimeHook)();
