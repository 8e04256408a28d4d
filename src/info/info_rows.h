// The built-in rows of the state and object-type tables.
#pragma once

#include <cstdint>

// Fills the built-in states and object types (numbers below the free slots)
// with their rows and editor numbers; the free slots are left alone.
void P_FillBuiltinRows();
// Fills the built-in skin colours (numbers below the free slots).
void P_FillBuiltinColors();
// Whether a built-in object type still has the placeholder row (no row of its own yet).
bool P_IsPlaceholderType(int32_t type);
