#include "race/k_pwrlv.h"

// Stand-in: the real one books the power-level loss of a departure more than
// 700 tics into a race or battle of a network game.
void K_PlayerForfeit(int, bool) {}
