// Special stages.
#pragma once

#include <cstdint>

// Resets the special stage's state.
void K_ResetSpecialStage();
