/*
 * Stores followers and their categories in fixed arrays, with counts marking the rows in use.
 */
#include "info/info_followers.h"

#include <strings.h>

#include <algorithm>
#include <iterator>

followerdef_t followers[MAXFOLLOWERS];
int32_t numfollowers = 0;
followergroup_t followercategories[MAXFOLLOWERCATEGORIES];
int32_t numfollowercategories = 0;

int32_t K_FollowerAvailable(const char *name)
{
	// The bound of 17 takes in the terminator, so a longer name sharing a stored name's 16 letters
	// does not match.
	for (int32_t i = 0; i < numfollowers; i++)
		if (!strncasecmp(followers[i].name, name, sizeof followers[i].name))
			return i;
	return -1;
}

void K_ResetFollowers()
{
	std::fill(std::begin(followers), std::end(followers), followerdef_t{});
	std::fill(std::begin(followercategories), std::end(followercategories), followergroup_t{});
	numfollowers = numfollowercategories = 0;
}
