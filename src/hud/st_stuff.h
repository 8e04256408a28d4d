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
// Points the status bar at the replay's new view.
void ST_changeDemoView();

// Advances the status display by one tic.
void ST_Ticker(bool run);
// Draws the status display.
void ST_Drawer();
// Advances the title card by one tic.
void ST_runTitleCard();
// Draws the title card.
void ST_drawTitleCard();

// The level title's fade-in step: below 16 the level is drawn faded.
extern int32_t lt_fade;
// The HUD-wide opacity 0-10 of this frame, and the fade-in (0 to FRACUNIT)
// of the view whose HUD is being drawn.
extern int32_t st_translucency;
extern fixed16_t st_fadein;
// Puts back a fully shown HUD.
void ST_ResetFade();

// Starts the status bar.
void ST_Init();
