// The halves of the zuda item and effect behaviours: items on the track
// (p_mobj_items.cpp) and the companions riding on a zuda (p_mobj_companion.cpp).
#pragma once

struct mobj_t;

// Whether the object thinker goes on with the tic.
bool P_ThrownItemThink(mobj_t *mo);
bool P_CompanionThink(mobj_t *mo);
