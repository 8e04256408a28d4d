// The podium ceremony.
#pragma once

#include <cstdint>

// Tells whether the podium ceremony runs.
bool K_PodiumSequence();
// Tells whether the podium ceremony shows an emerald.
bool K_PodiumHasEmerald();
