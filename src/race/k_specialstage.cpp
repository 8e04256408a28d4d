#include "race/k_specialstage.h"
#include "core/calltrace.h"

specialstageinfo_t specialstageinfo;
bool k_emptyhandedinspecial;

// Stand-in: the real one asks whether the player holds the stage's emerald or prize.
bool K_PlayerIsEmptyHandedInSpecial(const player_t *)
{
	return k_emptyhandedinspecial;
}

// Stand-in: the real one looks at the stage's catcher; until it exists there is none to smash.
bool K_SpecialStageUFOSmashed()
{
	return false;
}

// Stand-in: the real one resets the special stage's state; this one only notes the call.
void K_ResetSpecialStage()
{
	CallTrace_Note("K_ResetSpecialStage");
}
