// The status display.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

// Reloads the status display's pictures.
void ST_LoadGraphics();
// Reloads every character's face pictures.
void ST_ReloadSkinFaceGraphics();
// Restarts the status display.
void ST_Start();

// The HUD-wide opacity 0-10 of this frame, and the fade-in (0 to FRACUNIT)
// of the view whose HUD is being drawn.
extern int32_t st_translucency;
extern fixed16_t st_fadein;
// Stand-in: sets both, as the HUD drawer will each frame; the reset puts
// back a fully shown HUD.
void ST_SetFadeStandIn(int32_t translucency, fixed16_t fadein);
