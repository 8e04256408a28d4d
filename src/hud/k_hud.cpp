#include "hud/k_hud.h"

#include <algorithm>

#include "core/calltrace.h"
#include "playsim/d_player.h"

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

bool K_ButtonPair(int32_t button, int32_t version, buttonpair_t *pair)
{
	if (button < 0 || button > 13)
		return false;
	// Only the face buttons (a to z) have versions; a version outside 0-1 is clamped.
	*pair = {button, button <= 5 ? std::clamp(version, 0, 1) : 0};
	return true;
}

// Stand-in: the button pictures (kp_button_*) come with the race HUD's
// pictures; this one notes the button, version and picture it would draw.
void K_drawButton(fixed16_t x, fixed16_t y, uint32_t flags, const buttonpair_t &pair, bool pressed)
{
	CallTrace_Note("K_drawButton", "%d %d %d %d %x %s", x, y, pair.button, pair.version, flags,
		pressed ? "pressed" : "released");
}

// Stand-in: as K_drawButton; notes the animated button.
void K_drawButtonAnim(fixed16_t x, fixed16_t y, uint32_t flags, const buttonpair_t &pair, uint32_t)
{
	CallTrace_Note("K_drawButtonAnim", "%d %d %d %d %x", x, y, pair.button, pair.version, flags);
}

// Stand-in: map thumbnails come with the level select's pictures; this one notes the call.
void K_DrawMapThumbnail(fixed16_t x, fixed16_t y, fixed16_t width, uint32_t flags, uint16_t map, const uint8_t *)
{
	CallTrace_Note("K_DrawMapThumbnail", "%d %d %d %x %u", x, y, width, flags, map);
}

// Stand-in: the HUD's message queue comes with the HUD; notes the text.
void K_AddMessageForPlayer(player_t *player, const char *text)
{
	CallTrace_Note("K_AddMessageForPlayer", "%d %s", static_cast<int>(player - players), text);
}
