// Applying skins to players: a player's own skin by name or number, and the
// disguises of the skin-changing character.
#pragma once

#include <cstdint>

struct mobj_t;
struct player_t;

// What a skin change does to a player's objects, filled by the layers that own them (installed at start-up).
struct skin_object_hooks_t
{
	// Removes the player's follow item object and clears the reference.
	void (*remove_follow_item)(player_t *player);
	// Sets the object's scale to its destination scale again and re-enters its state.
	void (*redraw_object)(mobj_t *mo);
	// The magician box around the object, turned from the base angle in degrees; a fast one lasts less.
	void (*magician_box)(mobj_t *mo, int32_t base_degrees, bool fast);
	// A burst of magician particles around the object.
	void (*magician_particles)(mobj_t *mo, int32_t count);
	// After a player's skin changed (the network layer refreshes the console player's presence); null: nothing.
	void (*skin_changed)(int32_t playernum);
};
extern skin_object_hooks_t skin_object_hooks;

void SetPlayerSkin(int32_t playernum, const char *skinname);
void SetPlayerSkinByNum(int32_t playernum, int32_t skinnum);
void SetSkin(player_t *player, int32_t skinnum);
void SetFakePlayerSkin(player_t *player, int32_t skinnum);
void SetRandomFakePlayerSkin(player_t *player, bool fast, bool instant);
void ClearFakePlayerSkin(player_t *player);
// Whether the player's own character (the replay's during playback) is the
// skin-changing one, that wears the disguises.
bool R_PlayerChangesSkins(const player_t *player);
