// The race HUD, its messages and the spectator director.
#pragma once

#include <cstdint>

// Clears the persistent HUD messages.
void K_ClearPersistentMessages();
// Closes the dialogue box.
void K_UnsetDialogue();
// Starts the spectator camera director.
void K_InitDirector();
// Whether the round-win camera freezes play.
bool K_EndCameraIsFreezing();
