// The wipe kinds of the game-state changes, which definition files may change.
#pragma once

#include <cstdint>

// Wipe slots: slot s is used when leaving game state s, slot s + 13 when entering it.
constexpr int32_t NUMWIPEDEFS = 27;
// A wipe kind of 100 or more plays no wipe; definition files write 255.
constexpr uint8_t WIPE_NONE = 255;
// The kind that stands for the default wipe.
constexpr uint8_t WIPE_DEFAULT = 99;

// The wipe kind (fade-mask set 0..99) each slot plays.
extern uint8_t wipedefs[NUMWIPEDEFS];
// The built-in kinds of every slot.
extern const uint8_t wipedefaults[NUMWIPEDEFS];
// Every wipe slot back to its built-in kind.
void F_ResetWipeDefs();
