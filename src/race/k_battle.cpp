#include "race/k_battle.h"

#include <bit>

#include "core/calltrace.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"

bool battleprisons = false;

namespace
{
int32_t Num(const player_t *player)
{
	return player ? static_cast<int32_t>(player - players) : -1;
}
} // namespace

int32_t K_NumEmeralds(const player_t *player)
{
	return std::popcount(static_cast<unsigned>(player->emeralds));
}

// Stand-in (battle): nobody has any; bumpers come with the battle rules.
int32_t K_Bumpers(const player_t *)
{
	return 0;
}

// Stand-ins (battle): each notes its call (with the player's number) and does nothing; the battle rules bring the
// emerald and bumper rules.
void K_DropEmeraldsFromPlayer(player_t *player)
{
	CallTrace_Note("K_DropEmeraldsFromPlayer", "%d", Num(player));
}

// Stand-in (battle): as above.
void K_CheckEmeralds(player_t *player)
{
	CallTrace_Note("K_CheckEmeralds", "%d", Num(player));
}

// Stand-in (battle): answers the usual three; the battle rules set the starting bumpers.
int32_t K_StartingBumperCount()
{
	return 3;
}

// Stand-in (battle): notes the call; the bumper check comes with the battle rules.
void K_CheckBumpers()
{
	CallTrace_Note("K_CheckBumpers");
}

// Stand-in (battle): the capsule stays put; moving capsules come with the battle capsules.
void K_SetupMovingCapsule(const mapthing_t *, mobj_t *capsule)
{
	CallTrace_Note("K_SetupMovingCapsule", "%d", capsule->type);
}
