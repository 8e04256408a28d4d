#include "objects/p_enemy.h"

int32_t var1 = 0;
int32_t var2 = 0;

// Stand-in (objects): every action does nothing (each is still a routine of its own, so a state's action is
// found by its address); each action's behaviour comes with the object behaviours.
#define YRVO_DEFINE_ACTION(routine, name) \
	void A_##routine(mobj_t *) {}
YRVO_BUILTIN_ACTIONS(YRVO_DEFINE_ACTION)
#undef YRVO_DEFINE_ACTION

void A_BlendEyeBlubboHack(mobj_t *) {}
