// Map scripts: the game's side of the ACS interpreter (script starts on game events).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct mobj_t;
struct line_t;

// Starts the map's lap scripts for an object that crossed the finish line.
void ACS_RunLapScript(mobj_t *mo, line_t *line);
// Stand-in record: the (object, line) of each ACS_RunLapScript call.
extern std::vector<std::pair<mobj_t *, line_t *>> acs_runlapscript_calls;

// Loads the map's script module.
void ACS_LoadLevelScripts(uint16_t map);
// Runs the level-start scripts.
void ACS_RunLevelStartScripts();
// Runs the player-enter script.
void ACS_RunPlayerEnterScript(int32_t playernum);
// Drops the map's script scope.
void ACS_InvalidateMapScope();
