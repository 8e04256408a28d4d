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

// A controller button's released and pressed pictures.
struct buttonpair_t
{
	int32_t button;  // as yrvo::Draw::Button
	int32_t version; // 0 or 1 for the face buttons
};
// The picture pair of a button kind (0-13) and version (clamped to 0-1); false outside the kinds.
bool K_ButtonPair(int32_t button, int32_t version, buttonpair_t *pair);
// Draws the released or the pressed picture of the pair.
void K_drawButton(fixed16_t x, fixed16_t y, uint32_t flags, const buttonpair_t &pair, bool pressed);
// Draws the pair pressing and releasing with time.
void K_drawButtonAnim(fixed16_t x, fixed16_t y, uint32_t flags, const buttonpair_t &pair, uint32_t tics);
// Draws the level's thumbnail scaled to width.
void K_DrawMapThumbnail(fixed16_t x, fixed16_t y, fixed16_t width, uint32_t flags, uint16_t map,
	const uint8_t *colormap);
// Queues a HUD message for the player.
void K_AddMessageForPlayer(player_t *player, const char *text);
