#include "kart/k_follower.h"

// Stand-in: the real lookup searches the follower table that FOLLOWER blocks
// fill; until that table exists no follower is defined.
int32_t K_FollowerAvailable(const char *)
{
	return -1;
}
