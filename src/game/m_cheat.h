// The cheat console commands for testing a level.
#pragma once

// Registers the cheat commands as debug commands.
void M_RegisterCheatCommands();
