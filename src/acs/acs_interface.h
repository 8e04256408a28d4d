// Map scripts: the game's side of the ACS interpreter.
#pragma once

#include <cstdint>

// Loads the map's script module.
void ACS_LoadLevelScripts(uint16_t map);
// Runs the level-start scripts.
void ACS_RunLevelStartScripts();
// Runs the player-enter script.
void ACS_RunPlayerEnterScript(int32_t playernum);
// Drops the map's script scope.
void ACS_InvalidateMapScope();
