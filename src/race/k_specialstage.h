// Special stages: the prize, the catcher and their rules.
#pragma once

#include <cstdint>

struct player_t;

struct specialstageinfo_t
{
	bool valid; // a special stage is running
};
extern specialstageinfo_t specialstageinfo;

// True when a player finishes a special stage without its prize.
bool K_PlayerIsEmptyHandedInSpecial(const player_t *player);
// Stand-in (race): sets what K_PlayerIsEmptyHandedInSpecial answers; special stages bring the real answer.
extern bool k_emptyhandedinspecial;

// The stage's UFO Catcher is gone or has less than 2 health.
bool K_SpecialStageUFOSmashed();

// Resets the special stage's state.
void K_ResetSpecialStage();
