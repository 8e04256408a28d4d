#include "kart/k_kart.h"

// Stand-in: the built-in object types are not numbered yet; the real one
// answers true for the Bolzan item box, banana, mine, land mine, drop target,
// Vedevar centre, duel bomb and pogo spring types.
bool K_IsDuelItem(int32_t)
{
	return false;
}
