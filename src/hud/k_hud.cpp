#include "hud/k_hud.h"

#include <algorithm>

#include "core/calltrace.h"
#include "playsim/d_player.h"

// Stand-in (hud): notes the call; the real one clears the persistent HUD messages.
void K_ClearPersistentMessages()
{
	CallTrace_Note("K_ClearPersistentMessages");
}

// Stand-in (hud): notes the call; the real one closes the dialogue box.
void K_UnsetDialogue()
{
	CallTrace_Note("K_UnsetDialogue");
}

// Stand-in (hud): no dialogue is shown yet; the real one eases the dialogue box in and out.
fixed16_t K_GetDialogueSlide(fixed16_t)
{
	return 0;
}

// Stand-in (hud): notes the call; the real one starts the spectator camera director.
void K_InitDirector()
{
	CallTrace_Note("K_InitDirector");
}

// Stand-in (intermission): notes the call; the real one starts the round-end tally.
void K_InitPlayerTally(player_t *)
{
	CallTrace_Note("K_InitPlayerTally");
}

// Stand-in (intermission): counts nothing and shows no grade; the real tally counts the round up and grades it.
tallyprogress_t K_PlayerTallyProgress(const player_t *)
{
	return {};
}

// Stand-in (intermission): never freezes play; the round-win camera of the round end freezes it.
bool K_EndCameraIsFreezing()
{
	return false;
}

// Stand-in (hud): it never drives a view; the real director decides from the players it can show.
bool K_DirectorIsAvailable(uint8_t)
{
	return false;
}

// Stand-in (hud): notes the call; the real one switches the view's director.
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

// Stand-in (hud): notes the button, version and picture it would draw; the button pictures (kp_button_*) come with the
// race HUD's pictures.
void K_drawButton(fixed16_t x, fixed16_t y, uint32_t flags, const buttonpair_t &pair, bool pressed)
{
	CallTrace_Note("K_drawButton", "%d %d %d %d %x %s", x, y, pair.button, pair.version, flags,
		pressed ? "pressed" : "released");
}

// Stand-in (hud): notes the animated button, as K_drawButton does; the real one draws its frames.
void K_drawButtonAnim(fixed16_t x, fixed16_t y, uint32_t flags, const buttonpair_t &pair, uint32_t)
{
	CallTrace_Note("K_drawButtonAnim", "%d %d %d %d %x", x, y, pair.button, pair.version, flags);
}

// Stand-in (hud): notes the call; map thumbnails come with the level select's pictures.
void K_DrawMapThumbnail(fixed16_t x, fixed16_t y, fixed16_t width, uint32_t flags, uint16_t map, const uint8_t *)
{
	CallTrace_Note("K_DrawMapThumbnail", "%d %d %d %x %u", x, y, width, flags, map);
}

// Stand-in (hud): notes the text; the HUD's message queue comes with the HUD.
void K_AddMessageForPlayer(player_t *player, const char *text)
{
	CallTrace_Note("K_AddMessageForPlayer", "%d %s", static_cast<int>(player - players), text);
}
