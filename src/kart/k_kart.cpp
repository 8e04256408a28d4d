#include "kart/k_kart.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"

#include <algorithm>

#include "core/calltrace.h"
#include "game/g_game.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "world/r_defs.h"

kartstandin_t kartstandin;

// Stand-in: the real one spawns the boost explosion of the drift stage.
void K_SpawnDriftBoostExplosion(player_t *player, int32_t)
{
	kartstandin.startboosts.push_back(player);
}

// Stand-in: notes the call.
void K_PlayPainSound(mobj_t *, mobj_t *)
{
	CallTrace_Note("K_PlayPainSound");
}

// Stand-in: notes the call.
void K_SpawnDriftBoostClipSpark(mobj_t *)
{
	CallTrace_Note("K_SpawnDriftBoostClipSpark");
}

// Stand-in: tops come with the top shield's objects; no player rides one.
mobj_t *K_GetGardenTop(const player_t *player)
{
	CallTrace_Note("K_GetGardenTop", "%p", static_cast<const void *>(player));
	return nullptr;
}
// Stand-ins of the item, effect, sound, HUD and record code the zuda's tic and
// controls call: each notes its call; those that change the simulation do the
// least of it.

// Stand-in: the draft link's sparkles come with the effects; notes the call.
void K_DrawDraftCombiring(player_t *, const mobj_t *, fixed16_t, fixed16_t, bool leewayonly)
{
	CallTrace_Note("K_DrawDraftCombiring", "%d", leewayonly);
}

// Stand-in: notes the call.
void K_UpdateEngineSounds(player_t *)
{
	CallTrace_Note("K_UpdateEngineSounds");
}

// Stand-in: the after-images, speed lines and dust come with the effects; notes the call.
void K_SpawnZudaEffects(player_t *)
{
	CallTrace_Note("K_SpawnZudaEffects");
}

// Stand-in: ring objects come with the items; notes the call.
void K_SpawnSuperRing(player_t *)
{
	CallTrace_Note("K_SpawnSuperRing");
}

// Stand-in: notes the call.
void K_SpawnChargeAura(player_t *)
{
	CallTrace_Note("K_SpawnChargeAura");
}

// Stand-in: notes the call.
void K_SpawnTripwireBoost(player_t *)
{
	CallTrace_Note("K_SpawnTripwireBoost");
}

// Stand-in: notes the call.
void K_SpawnTrickEffects(player_t *player)
{
	CallTrace_Note("K_SpawnTrickEffects", "%d", player->trickpanel);
}

// Stand-in: notes the call.
void K_SpawnDashDustRelease(player_t *)
{
	CallTrace_Note("K_SpawnDashDustRelease");
}

// Stand-in: notes the call.
void K_SpawnDriftSparks(player_t *)
{
	CallTrace_Note("K_SpawnDriftSparks");
}

// Stand-in: notes the call.
void K_SpawnSlipTideStreak(player_t *)
{
	CallTrace_Note("K_SpawnSlipTideStreak");
}

// Stand-in: notes the call.
void K_SpawnBrakeDrift(player_t *)
{
	CallTrace_Note("K_SpawnBrakeDrift");
}

// Stand-in: notes the call.
void K_SpawnSpindashBurst(player_t *)
{
	CallTrace_Note("K_SpawnSpindashBurst");
}

// Stand-ins: the zuda model's answers to damage and pickups come with the
// items, battle and hit responses; each notes its call (with the player's
// number, or the object's type).
namespace
{
int32_t Num(const player_t *player)
{
	return player ? static_cast<int32_t>(player - players) : -1;
}
} // namespace

void K_TryHurtSoundExchange(mobj_t *victim, mobj_t *)
{
	CallTrace_Note("K_TryHurtSoundExchange", "%d", victim->type);
}

// Stand-ins of the object behaviours, effects, voices, roulette and power
// items the held items call: each notes its call (with the player's number,
// the object's type or its numbers) and changes nothing else.
void K_PlayOvertakeSound(mobj_t *)
{
	CallTrace_Note("K_PlayOvertakeSound");
}

void K_PlayAttackTaunt(mobj_t *)
{
	CallTrace_Note("K_PlayAttackTaunt");
}

void K_PlayBoostTaunt(mobj_t *)
{
	CallTrace_Note("K_PlayBoostTaunt");
}

void K_PlayPowerGloatSound(mobj_t *)
{
	CallTrace_Note("K_PlayPowerGloatSound");
}

// Stand-ins: the effects the behaviours on the track ask of the item code; each notes its call.
void K_SpawnDriftBoostClip(player_t *player)
{
	CallTrace_Note("K_SpawnDriftBoostClip", "%d", Num(player));
}

void K_SpawnMagicianParticles(mobj_t *mo, int32_t count)
{
	CallTrace_Note("K_SpawnMagicianParticles", "%d %d", mo->type, count);
}
