// The podium ceremony.
#pragma once

#include <cstdint>

// Tells whether the podium ceremony runs.
bool K_PodiumSequence();
// Starts the podium ceremony; false when it cannot start.
bool K_StartCeremony();
// Tells whether the podium ceremony shows an emerald.
bool K_PodiumHasEmerald();
// The grade of the cup the podium shows, 0 (E) to 5 (S); valid in the ceremony.
uint8_t K_PodiumGrade();
struct player_t;
// The player's place on the podium, 1 first.
uint8_t K_GetPodiumPosition(const player_t *player);

// Advances the podium ceremony by one tic.
void K_CeremonyTicker(bool run);
// Draws the podium ceremony's overlay.
void K_CeremonyDrawer();
// Moves the player's waypoints along the podium's route.
void K_UpdatePodiumWaypoints(player_t *player);
