// The boss health bar.
#pragma once

#include <cstdint>

// Resets the boss health bar's state.
void K_ResetBossInfo();
