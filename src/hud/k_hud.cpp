#include "hud/k_hud.h"

#include "core/calltrace.h"

// Stand-in: the real one clears the persistent HUD messages; this one only notes the call.
void K_ClearPersistentMessages()
{
	CallTrace_Note("K_ClearPersistentMessages");
}

// Stand-in: the real one closes the dialogue box; this one only notes the call.
void K_UnsetDialogue()
{
	CallTrace_Note("K_UnsetDialogue");
}

// Stand-in: the real one eases the dialogue box in and out; no dialogue is shown yet.
fixed16_t K_GetDialogueSlide(fixed16_t)
{
	return 0;
}

// Stand-in: the real one starts the spectator camera director; this one only notes the call.
void K_InitDirector()
{
	CallTrace_Note("K_InitDirector");
}

// Stand-in: the real one starts the round-end tally; this one only notes the call.
void K_InitPlayerTally(player_t *)
{
	CallTrace_Note("K_InitPlayerTally");
}

// Stand-in: the tally is not built; it has counted nothing and shows no grade.
tallyprogress_t K_PlayerTallyProgress(const player_t *)
{
	return {};
}

// Stand-in: the round-win camera belongs to the round end; until it exists it
// never freezes play.
bool K_EndCameraIsFreezing()
{
	return false;
}

// Stand-in: the real director decides from the players it can show; until it exists it never drives a view.
bool K_DirectorIsAvailable(uint8_t)
{
	return false;
}

// Stand-in: the real one switches the view's director; this one only notes the call.
void K_ToggleDirector(uint8_t view, bool on)
{
	CallTrace_Note("K_ToggleDirector", "%d %d", view, on ? 1 : 0);
}
