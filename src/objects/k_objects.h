// Per-type behaviours of course objects that other subsystems call.
#pragma once

#include <cstdint>

// Updates the lap-dependent rock objects when the lowest lap rises.
void Obj_UpdateRocks();
// Stand-in record: how often Obj_UpdateRocks ran.
extern int32_t obj_updaterocks_calls;
