// The race HUD, its messages and the spectator director.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

// Clears the persistent HUD messages.
void K_ClearPersistentMessages();
// Closes the dialogue box.
void K_UnsetDialogue();
// Starts the spectator camera director.
void K_InitDirector();
// How far the dialogue box has slid in: 0 hidden, max fully shown.
fixed16_t K_GetDialogueSlide(fixed16_t max);
