// The action table: every built-in action's routine under the name that
// definition files and scripts give it.
#pragma once

#include "resources/deh_tables.h"

// The built-in actions by action number, then "NONE" without a routine, then an empty end row.
extern const actionpointer_t actionpointers[NUMACTIONS + 2];
