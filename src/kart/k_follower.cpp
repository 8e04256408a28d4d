#include "kart/k_follower.h"

#include <strings.h>

#include <algorithm>
#include <iterator>

#include "core/calltrace.h"
#include "playsim/d_player.h"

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

// Stand-in (collisions): until the follower menu's locks exist every follower is usable; the real one asks the
// follower's unlockable.
bool K_FollowerUsable(int32_t followernum)
{
	return followernum >= 0 && followernum < numfollowers;
}

void K_ResetFollowers()
{
	std::fill(std::begin(followers), std::end(followers), followerdef_t{});
	std::fill(std::begin(followercategories), std::end(followercategories), followergroup_t{});
	numfollowers = numfollowercategories = 0;
}

// Stand-in (collisions): no follower is spawned and the call is noted; the follower's choice, movement,
// colours and states come with the followers' behaviour.
void K_HandleFollower(player_t *player)
{
	CallTrace_Note("K_HandleFollower", "player %d", static_cast<int>(player - players));
}

// Stand-in (collisions): notes the call; the real one removes the follower object.
void K_RemoveFollower(player_t *)
{
	CallTrace_Note("K_RemoveFollower");
}

// Stand-in (collisions): notes the two players, as no follower is spawned; the followers' behaviour brings the honk.
void K_FollowerHornTaunt(player_t *taunter, player_t *victim)
{
	CallTrace_Note("K_FollowerHornTaunt", "%d %d", static_cast<int>(taunter - players),
		static_cast<int>(victim - players));
}

// Stand-in (collisions): notes the player, as no follower is spawned; the followers' behaviour brings the reaction.
void K_FollowerHitReaction(player_t *player)
{
	CallTrace_Note("K_FollowerHitReaction", "%d", static_cast<int>(player - players));
}
