// The boss health bar.
#pragma once

#include <cstdint>

// Resets the boss health bar's state.
void K_ResetBossInfo();
// A boss fight runs.
bool K_BossActive();
// The boss's title card replaces the level's.
bool K_CheckBossIntro();
