// Control bindings of the local players.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int32_t MAXSPLITSCREENPLAYERS = 4;
constexpr int32_t num_gamecontrols = 25;
constexpr int32_t MAXINPUTMAPPING = 4;

// For each local player and control, up to four key codes (0 = no key).
extern int32_t gamecontrol[MAXSPLITSCREENPLAYERS][num_gamecontrols][MAXINPUTMAPPING];
extern int32_t gamecontroldefault[num_gamecontrols][MAXINPUTMAPPING];
// Control names as the configuration file writes them; control 0 is "null".
extern const char *const gamecontrolname[num_gamecontrols];

void G_DefineDefaultControls();
void G_ClearAllControlKeys();
void G_ApplyControlScheme(int32_t player, const int32_t (*scheme)[MAXINPUTMAPPING]);
const char *G_KeynumToString(int32_t keynum);
int32_t G_KeyStringToNum(const char *text);
// Writes the "setcontrol" lines of the four local players; false on a write error.
bool G_SaveKeySetting(std::FILE *f);
// Registers "setcontrol" to "setcontrol4".
void G_RegisterControlCommands();
