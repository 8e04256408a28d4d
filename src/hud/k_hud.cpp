#include "hud/k_hud.h"

#include <algorithm>

#include "core/calltrace.h"
#include "core/savebuffer.h"
#include "hud/hu_stuff.h"
#include "playsim/d_player.h"
#include "screen/v_video.h"
#include "game/g_game.h"
#include "world/p_mapheader.h"

// Stand-in (hud): notes the call; the real one clears the persistent HUD messages.
void K_ClearPersistentMessages()
{
	CallTrace_Note("K_ClearPersistentMessages");
}

// Stand-in (hud): notes the call; the real one starts the spectator camera director.
void K_InitDirector()
{
	CallTrace_Note("K_InitDirector");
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

void K_drawButton(fixed16_t x, fixed16_t y, uint32_t flags, const buttonpair_t &pair, bool pressed)
{
	patch_t *const *patches = K_ButtonPatches(pair);
	if (patches)
		V_DrawStretchyFixedPatch(x, y, FRACUNIT, FRACUNIT, flags, patches[pressed ? 1 : 0], nullptr);
}

// Pressed for 16 tics, then at rest for 16.
void K_drawButtonAnim(fixed16_t x, fixed16_t y, uint32_t flags, const buttonpair_t &pair, uint32_t tics)
{
	patch_t *const *patches = K_ButtonPatches(pair);
	if (patches)
		V_DrawStretchyFixedPatch(x, y, FRACUNIT, FRACUNIT, flags, patches[(tics & 16) ? 0 : 1], nullptr);
}

void K_DrawLikeMapThumbnail(fixed16_t x, fixed16_t y, fixed16_t width, uint32_t flags, patch_t *patch,
	const uint8_t *colormap)
{
	// Thumbnails are 320 pixels wide; a mirrored one covers the same box.
	const fixed16_t scale = width / 320;
	if (flags & V_FLIP)
		x += width;
	V_DrawStretchyFixedPatch(x, y, scale, scale, flags, patch, colormap);
}

void K_DrawMapThumbnail(fixed16_t x, fixed16_t y, fixed16_t width, uint32_t flags, uint16_t map,
	const uint8_t *colormap)
{
	patch_t *patch = HU_NoLevelPatch();
	if (map < nummapheaders && mapheaderinfo[map])
		patch = mapheaderinfo[map]->picture ? mapheaderinfo[map]->picture : HU_BlankLevelPatch();
	K_DrawLikeMapThumbnail(x, y, width, flags, patch, colormap);
}

// Stand-in (hud): notes the text; the HUD's message queue comes with the HUD.
void K_AddMessageForPlayer(player_t *player, const char *text)
{
	CallTrace_Note("K_AddMessageForPlayer", "%d %s", static_cast<int>(player - players), text);
}

// Stand-in (hud): notes the text and its flags; the HUD's message queue comes with the HUD.
void K_AddMessage(const char *text, bool interrupt, bool persistent)
{
	CallTrace_Note("K_AddMessage", "%s %d %d", text, interrupt, persistent);
}

// Stand-in (hud): notes the player, the text and its flags; the HUD's message queue comes with the HUD.
void K_AddMessageForPlayer(player_t *player, const char *text, bool interrupt, bool persistent)
{
	CallTrace_Note("K_AddMessageForPlayer", "%d %s %d %d", static_cast<int>(player - players), text, interrupt,
		persistent);
}

// Stand-in (hud): notes the player; the HUD's message queue comes with the HUD.
void K_ClearPersistentMessageForPlayer(player_t *player)
{
	CallTrace_Note("K_ClearPersistentMessageForPlayer", "%d", static_cast<int>(player - players));
}
