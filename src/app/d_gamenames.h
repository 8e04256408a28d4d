// The game's own console names, known before any add-on loads.
#pragma once

#include <span>

#include "console/con_hooks.h"

// Whether the game registers the name for itself at start-up, as a command or as a setting declared outside the
// console's lists, registered yet or not (a dedicated server never registers some of them, yet they stay the
// game's there too: every machine refuses a script the same names).
congamename_t D_GameName(const char *name);
// Every command name the game registers on some machine.
std::span<const char *const> D_GameCommands();
