#include "race/k_specialstage.h"
#include "core/calltrace.h"

specialstageinfo_t specialstageinfo;
bool k_emptyhandedinspecial;

// Stand-in (race): answers what tests set; the real one asks whether the player holds the stage's emerald or prize.
bool K_PlayerIsEmptyHandedInSpecial(const player_t *)
{
	return k_emptyhandedinspecial;
}

// Stand-in (race): there is none to smash; the real one looks at the stage's catcher.
bool K_SpecialStageUFOSmashed()
{
	return false;
}

// Stand-in (race): clears what exists and notes the call; the real one also resets the catcher and the prize,
// which come with special stages.
void K_ResetSpecialStage()
{
	specialstageinfo = {};
	k_emptyhandedinspecial = false;
	CallTrace_Note("K_ResetSpecialStage");
}
