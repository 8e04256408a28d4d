// The race HUD, its messages and the spectator director.
#pragma once

#include <cstdint>

struct player_t;

// Clears the persistent HUD messages.
void K_ClearPersistentMessages();
// Closes the dialogue box.
void K_UnsetDialogue();
// Starts the spectator camera director.
void K_InitDirector();

// Starts the player's tally of the round.
void K_InitPlayerTally(player_t *player);

// Whether the round-win camera freezes play.
bool K_EndCameraIsFreezing();
