// The game's side of the map scripts: script starts on game events.
#pragma once

#include <utility>
#include <vector>

struct mobj_t;
struct line_t;

// Starts the map's lap scripts for an object that crossed the finish line.
void ACS_RunLapScript(mobj_t *mo, line_t *line);
// Stand-in record: the (object, line) of each ACS_RunLapScript call.
extern std::vector<std::pair<mobj_t *, line_t *>> acs_runlapscript_calls;
