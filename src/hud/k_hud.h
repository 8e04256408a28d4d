// The race HUD, its messages and the spectator director.
#pragma once

#include <cstdint>

struct player_t;
#include "math/m_fixed.h"

// Clears the persistent HUD messages.
void K_ClearPersistentMessages();
// Closes the dialogue box.
void K_UnsetDialogue();
// Starts the spectator camera director.
void K_InitDirector();
// Whether the spectator director can drive view 0 to 3; switches it on or off.
bool K_DirectorIsAvailable(uint8_t view);
void K_ToggleDirector(uint8_t view, bool on);

// Starts the player's tally of the round.
void K_InitPlayerTally(player_t *player);
// How far the player's tally has come: laps counted of the lap total, its
// state (6 to 8: the grade is shown) and the grade, 0 (E) to 4 (A).
struct tallyprogress_t
{
	uint8_t laps, totallaps, state, grade;
};
tallyprogress_t K_PlayerTallyProgress(const player_t *player);

// Whether the round-win camera freezes play.
bool K_EndCameraIsFreezing();
// How far the dialogue box has slid in: 0 hidden, max fully shown.
fixed16_t K_GetDialogueSlide(fixed16_t max);
