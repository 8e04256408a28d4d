// Player identity: names, colours, characters, followers and driving preferences agreed on every machine.
#pragma once

#include <cstdint>

#include "game/g_input.h"

// Each local view's last colour the colour setting accepted; a refused colour puts the setting back to it.
extern uint16_t lastgoodcolor[MAXSPLITSCREENPLAYERS];

// Checks a name of at most 21 characters (not starting with a blank, digit, '@' or '~', printable, no quotes or
// semicolons), trims its trailing blanks and, where another present player (any but playernum; -1 excludes none)
// holds it in any case, shortens it or gives a one-letter name the first free capital letter. The buffer holds 22
// bytes. False for a bad name.
bool EnsurePlayerNameIsGood(char *name, int32_t playernum);
// Cleans a typed name into the name setting of the view that controls the player (0-15), or of view playernum - 16
// (16-19, no clash test); a name that cannot be used writes the current one back.
void CleanupPlayerName(int32_t playernum, const char *newname);
// Queues NAMEANDCOLOR for the view's player when its checked settings differ from the player record: the name (at
// most 21 bytes, a 0 after a shorter one), colour u16, skin u8, follower i16, follower colour u16.
void SendNameAndColor(int32_t view);
void Got_NameAndColor(const uint8_t **p, const uint8_t *end, int32_t playernum);
// WEAPONPREF: the preference byte (WeaponPref_Save) and the minimum input delay.
void Got_WeaponPref(const uint8_t **p, const uint8_t *end, int32_t playernum);
// The view's name, colours, character and preferences, sent when its player joins the game.
void D_SendPlayerConfig(int32_t view);
// False while the server makes every player drive one character.
bool CanChangeSkin(int32_t playernum);
void ForceSkin_OnChange();
void Mute_OnChange();
// Hands the name, skin, colour, follower, forced-character and mute settings their change handlers.
void D_InstallIdentityHandlers();
// Registers the NAMEANDCOLOR and WEAPONPREF receivers.
void D_RegisterIdentityCommands();
// The last good colours as at start-up.
void D_ResetIdentity();
