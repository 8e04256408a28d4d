#include "kart/k_follower.h"

#include <strings.h>

followerdef_t followers[MAXFOLLOWERS];
int32_t numfollowers = 0;
followergroup_t followercategories[MAXFOLLOWERCATEGORIES];
int32_t numfollowercategories = 0;

int32_t K_FollowerAvailable(const char *name)
{
	for (int32_t i = 0; i < numfollowers; i++)
		if (!strncasecmp(followers[i].name, name, sizeof followers[i].name))
			return i;
	return -1;
}
