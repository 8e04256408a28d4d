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

// Stand-in: bumpers come with the battle rules; nobody has any.
int32_t K_Bumpers(const player_t *)
{
	return 0;
}

// Stand-ins: the emerald and bumper rules come later; each notes its call
// (with the player's number) and does nothing.
void K_DropEmeraldsFromPlayer(player_t *player)
{
	CallTrace_Note("K_DropEmeraldsFromPlayer", "%d", Num(player));
}

void K_CheckEmeralds(player_t *player)
{
	CallTrace_Note("K_CheckEmeralds", "%d", Num(player));
}

// Stand-in: the battle rules set the starting bumpers; this one answers the usual three.
int32_t K_StartingBumperCount()
{
	return 3;
}

// Stand-in (battle rules): the bumper check comes with the battle rules; notes the call.
void K_CheckBumpers()
{
	CallTrace_Note("K_CheckBumpers");
}

// Stand-in: moving capsules come with the battle capsules; the capsule stays put.
void K_SetupMovingCapsule(const mapthing_t *, mobj_t *capsule)
{
	CallTrace_Note("K_SetupMovingCapsule", "%d", capsule->type);
}
