// The status display.
#pragma once

#include <cstdint>

// Reloads the status display's pictures.
void ST_LoadGraphics();
// Reloads every character's face pictures.
void ST_ReloadSkinFaceGraphics();
// Restarts the status display.
void ST_Start();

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
