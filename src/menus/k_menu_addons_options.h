// The pause menu's cheat list and add-on option list, built from the
// console's registries while they are open.
#pragma once

#include <cstdint>
#include <vector>

#include "menus/k_menu.h"

// Page 0 "Options", 1 "Commands" (param1).
extern menudef_t PAUSE_CheatsDef;
// Page 0 "User Settings", 1 "Host Settings" (param1); only the host or an administrator reaches the second.
extern menudef_t PAUSE_AddonOptionsDef;

// Each row's vertical offset: the heights of the rows above it.
const std::vector<int32_t> &M_OptionListOffsets(const menudef_t *def);
void M_ResetOptionLists();
