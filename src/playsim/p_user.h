// Players' per-tic logic.
#pragma once

#include <cstdint>

// Clears every player's cheat states.
void P_ResetPlayerCheats();

// Places each local view's chase camera at its player or the first start.
void P_PlaceChaseCameras();
