#include "kart/k_battle.h"

#include "core/calltrace.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"

// Stand-ins: the battle rules come later; each notes its call (with the
// player's number) and answers the least.
namespace
{
int32_t Num(const player_t *player)
{
	return player ? static_cast<int32_t>(player - players) : -1;
}
} // namespace

// Stand-in: the battle power-ups come with the battle rules; none runs yet.
int32_t K_PowerUpRemaining(const player_t *, int32_t)
{
	return 0;
}

void K_GivePowerUp(player_t *player, int32_t kind, int32_t time)
{
	CallTrace_Note("K_GivePowerUp", "%d %d %d", Num(player), kind, time);
}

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

void K_CheckBumpers()
{
	CallTrace_Note("K_CheckBumpers");
}

// Stand-in: moving capsules come with the battle capsules; the capsule stays put.
void K_SetupMovingCapsule(const mapthing_t *, mobj_t *capsule)
{
	CallTrace_Note("K_SetupMovingCapsule", "%d", capsule->type);
}
