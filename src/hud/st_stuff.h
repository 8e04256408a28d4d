// The status display.
#pragma once

#include <cstdint>

// Reloads the status display's pictures.
void ST_LoadGraphics();
// Reloads every character's face pictures.
void ST_ReloadSkinFaceGraphics();
// Restarts the status display.
void ST_Start();
