/*
 * Expands the built-in list into table rows, so row order equals action number.
 */
#include "objects/p_actions.h"

#include "objects/p_enemy.h"

#define YRVO_ACTION_ROW(routine, name) {A_##routine, name},
const actionpointer_t actionpointers[NUMACTIONS + 2] = {
	YRVO_BUILTIN_ACTIONS(YRVO_ACTION_ROW){nullptr, "NONE"},
	{nullptr, nullptr},
};
#undef YRVO_ACTION_ROW
