// Level specials.
#include "world/p_specials.h"

// Stand-in: no ANIMDEFS lump is read yet, so no level flat animates; the real
// one gives each level flat in an animation's range its base texture, its
// place in the run, the run's length and its speed.
void P_SetupLevelFlatAnims() {}
