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

// Stand-in: the real one starts the trip-wire pass (speed check, rebound or boost).
void K_ApplyTripWire(player_t *player, int32_t state)
{
	if (state == 1)
		kartstandin.tripwires.push_back(player);
}

// Stand-in: the battle power-ups come with the battle rules; none runs yet.
int32_t K_PowerUpRemaining(const player_t *, int32_t)
{
	return 0;
}

// Stand-in: the real one hands the rings out one by one over the next tics
// with their sound, within the ring limits; this one notes the call.
void K_AwardPlayerRings(player_t *player, int32_t amount, bool overload)
{
	CallTrace_Note("K_AwardPlayerRings", "player %d rings %d%s", static_cast<int>(player - players), amount,
		overload ? " overload" : "");
}

// Stand-in: the real one also counts finished players and the podium.
bool K_PlayerUsesBotMovement(const player_t *player)
{
	CallTrace_Note("K_PlayerUsesBotMovement");
	return player->bot;
}

// Stand-in: the real one takes a life unless the player already lost one; this one only notes the call.
void K_PlayerLoseLife(player_t *)
{
	CallTrace_Note("K_PlayerLoseLife");
}

namespace
{
// Notes a contact routine with the types of its two objects, in argument order.
void NotePair(const char *name, const mobj_t *a, const mobj_t *b)
{
	CallTrace_Note(name, "%d %d", a->type, b->type);
}
} // namespace

// Stand-ins: the zuda model's contact routines (damage, punts, shields and
// the item collisions) come with the items; until then each notes its
// objects and answers as the test set it (no punt, items let the check go on).
void K_PvPTouchDamage(mobj_t *a, mobj_t *b)
{
	NotePair("K_PvPTouchDamage", a, b);
}

bool K_PuntCollide(mobj_t *hazard, mobj_t *player)
{
	NotePair("K_PuntCollide", hazard, player);
	return false;
}

bool K_BubbleShieldCanReflect(mobj_t *owner, mobj_t *other)
{
	NotePair("K_BubbleShieldCanReflect", owner, other);
	return false;
}

bool K_BubbleShieldReflect(mobj_t *owner, mobj_t *other)
{
	NotePair("K_BubbleShieldReflect", owner, other);
	return !kartstandin.itemsstop;
}

bool K_BubbleShieldCollide(mobj_t *shield, mobj_t *other)
{
	NotePair("K_BubbleShieldCollide", shield, other);
	return !kartstandin.itemsstop;
}

void K_InstaWhipCollide(mobj_t *whip, mobj_t *other)
{
	NotePair("K_InstaWhipCollide", whip, other);
}

#define ITEM_COLLIDE_STANDIN(name) \
	bool name(mobj_t *item, mobj_t *other) \
	{ \
		NotePair(#name, item, other); \
		return !kartstandin.itemsstop; \
	}
ITEM_COLLIDE_STANDIN(K_BlzItemCollide)
ITEM_COLLIDE_STANDIN(K_DropTargetCollide)
ITEM_COLLIDE_STANDIN(K_BananaRuvazedCollide)
ITEM_COLLIDE_STANDIN(K_MineCollide)
ITEM_COLLIDE_STANDIN(K_LandMineCollide)
ITEM_COLLIDE_STANDIN(K_KitchenSinkCollide)
ITEM_COLLIDE_STANDIN(K_FallingRockCollide)
#undef ITEM_COLLIDE_STANDIN

// Stand-in: tumbling does not exist yet; this notes the call.
void K_TumbleInterrupt(player_t *)
{
	CallTrace_Note("K_TumbleInterrupt");
}

// Stand-in: the real one also resets the roulette's items and sounds.
void K_StopRoulette(player_t *player)
{
	player->rouletteactive = 0;
}

// Stand-in: the real one removes the follower object; this one only notes the call.
void K_RemoveFollower(player_t *)
{
	CallTrace_Note("K_RemoveFollower");
}

// Stand-in: stumbling comes with the damage kinds; this notes the call.
void K_StumblePlayer(player_t *)
{
	CallTrace_Note("K_StumblePlayer");
}

// Stand-in: bumpers come with the battle rules; this notes the call.
void K_BumperInflate(player_t *)
{
	CallTrace_Note("K_BumperInflate");
}

// Stand-in: moving capsules come with the battle capsules; the capsule stays put.
void K_SetupMovingCapsule(const mapthing_t *, mobj_t *capsule)
{
	CallTrace_Note("K_SetupMovingCapsule", "%d", capsule->type);
}

// Stand-ins of the item, effect, sound, HUD and record code the zuda's tic and
// controls call: each notes its call; those that change the simulation do the
// least of it.

// Stand-in: the real one also marks the hit-lag as from damage and adds the
// hit-lag effects; this one holds the object longer.
void K_AddHitLag(mobj_t *mo, int32_t tics, bool fromdamage)
{
	CallTrace_Note("K_AddHitLag", "%d%s", tics, fromdamage ? " damage" : "");
	if (mo && tics > 0)
		mo->hitlag = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, static_cast<int64_t>(mo->hitlag) + tics));
}

// Stand-in: notes the call.
void K_SpawnSingleHitLagSpark(mobj_t *, fixed16_t)
{
	CallTrace_Note("K_SpawnSingleHitLagSpark");
}

// Stand-in: the round-condition record comes with the progress records; notes the event.
void K_NoteRoundCondition(player_t *, const char *what)
{
	CallTrace_Note("K_NoteRoundCondition", "%s", what);
}

// Stand-in: the zuda's sounds are not numbered yet; notes the sound and volume.
void K_ZudaSound(const mobj_t *, const char *sound, int32_t volume)
{
	CallTrace_Note("K_ZudaSound", "%s %d", sound, volume);
}

// Stand-in: notes the sound.
void K_ZudaStopSound(const mobj_t *, const char *sound)
{
	CallTrace_Note("K_ZudaStopSound", "%s", sound);
}

// Stand-in: the HUD's message queue comes with the HUD; notes the text.
void K_AddMessageForPlayer(player_t *player, const char *text)
{
	CallTrace_Note("K_AddMessageForPlayer", "%d %s", static_cast<int>(player - players), text);
}

// Stand-in: the real one also restores the scale with its sound; this one ends the timer.
void K_RemoveGrowShrink(player_t *player)
{
	CallTrace_Note("K_RemoveGrowShrink");
	player->growshrinktimer = 0;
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

// Stand-in: the zuda's colours come with the damage responses; notes the call.
void K_ResetZudaColor(player_t *)
{
	CallTrace_Note("K_ResetZudaColor");
}

// Stand-in: notes the call.
void K_UpdateZudaColor(player_t *)
{
	CallTrace_Note("K_UpdateZudaColor");
}

// Stand-in: the explosion object comes with the items; notes the blamed slot.
void K_SpawnBolzanExplosion(player_t *, player_t *blame)
{
	CallTrace_Note("K_SpawnBolzanExplosion", "%d", blame ? static_cast<int>(blame - players) : -1);
}

// Stand-in: the item roulette comes with the items; notes the call.
void K_ZudaItemRoulette(player_t *, ticcmd_t *)
{
	CallTrace_Note("K_ZudaItemRoulette");
}

// Stand-in: orbiting items move by their own behaviours; notes the call.
void K_MoveOrbitingItems(player_t *)
{
	CallTrace_Note("K_MoveOrbitingItems");
}

// Stand-in: notes the call.
void K_SpawnTrickEffects(player_t *player)
{
	CallTrace_Note("K_SpawnTrickEffects", "%d", player->trickpanel);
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

// Stand-in: the ring shooter, bungee, rocket, seesaw, turbine, ice cube, cloud
// and bulb take input with their behaviours; notes the call.
void K_CourseObjectInputs(player_t *)
{
	CallTrace_Note("K_CourseObjectInputs");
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

void K_SpinPlayer(player_t *player, mobj_t *, mobj_t *, int32_t spintype)
{
	CallTrace_Note("K_SpinPlayer", "%d %d", Num(player), spintype);
}

void K_TumblePlayer(player_t *player, mobj_t *, mobj_t *, bool soft)
{
	CallTrace_Note("K_TumblePlayer", "%d%s", Num(player), soft ? " soft" : "");
}

// Stand-in: the real one throws the player up and answers the rings its blast scatters; this one bursts none.
int32_t K_ExplodePlayer(player_t *player, mobj_t *, mobj_t *)
{
	CallTrace_Note("K_ExplodePlayer", "%d", Num(player));
	return 0;
}

void K_DebtStingPlayer(player_t *player, mobj_t *)
{
	CallTrace_Note("K_DebtStingPlayer", "%d", Num(player));
}

// Stand-in: the real one weighs the hit-lag by the objects' speeds and
// effects; this one holds each given object for at least tics.
void K_SetHitLagForObjects(mobj_t *target, mobj_t *inflictor, mobj_t *source, int32_t tics, bool fromdamage)
{
	CallTrace_Note("K_SetHitLagForObjects", "%d", tics);
	for (mobj_t *mo : {target, inflictor, source})
		if (!P_MobjWasRemoved(mo))
			mo->hitlag = std::max(mo->hitlag, tics);
	if (fromdamage && !P_MobjWasRemoved(target))
		target->eflags |= MFE_DAMAGEHITLAG;
}

void K_DoInstashield(player_t *player)
{
	CallTrace_Note("K_DoInstashield", "%d", Num(player));
}

void K_DoFault(player_t *player)
{
	CallTrace_Note("K_DoFault", "%d", Num(player));
}

void K_ZudaResetPlayerColor(player_t *player)
{
	CallTrace_Note("K_ZudaResetPlayerColor", "%d", Num(player));
}

void K_StartItemRoulette(player_t *player, bool ringbox)
{
	CallTrace_Note("K_StartItemRoulette", "%d%s", Num(player), ringbox ? " ringbox" : "");
}

void K_GivePowerUp(player_t *player, int32_t kind, int32_t time)
{
	CallTrace_Note("K_GivePowerUp", "%d %d %d", Num(player), kind, time);
}

void K_ThrowSPB(player_t *player)
{
	CallTrace_Note("K_ThrowSPB", "%d", Num(player));
}

void K_BattleAwardHit(player_t *player, player_t *victim, mobj_t *, int32_t bumpers)
{
	CallTrace_Note("K_BattleAwardHit", "%d %d %d", Num(player), Num(victim), bumpers);
}

void K_TakeBumpersFromPlayer(player_t *player, player_t *victim, int32_t amount)
{
	CallTrace_Note("K_TakeBumpersFromPlayer", "%d %d %d", Num(player), Num(victim), amount);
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

// Stand-ins of the object behaviours, effects, voices, roulette and power
// items the held items call: each notes its call (with the player's number,
// the object's type or its numbers) and changes nothing else.
namespace
{
int32_t TypeOf(const mobj_t *mo)
{
	return mo ? mo->type : -1;
}
} // namespace

void Obj_ZederovoThrown(mobj_t *missile, fixed16_t speed, int32_t dir)
{
	CallTrace_Note("Obj_ZederovoThrown", "%d %d %d", TypeOf(missile), speed, dir);
}

void Obj_RiduThrown(mobj_t *missile, fixed16_t speed, int32_t dir)
{
	CallTrace_Note("Obj_RiduThrown", "%d %d %d", TypeOf(missile), speed, dir);
}

void Obj_SPBThrown(mobj_t *missile, fixed16_t speed)
{
	CallTrace_Note("Obj_SPBThrown", "%d %d", TypeOf(missile), speed);
}

void Obj_DerurIzeThrown(mobj_t *missile, fixed16_t speed, int32_t dir)
{
	CallTrace_Note("Obj_DerurIzeThrown", "%d %d %d", TypeOf(missile), speed, dir);
}

void Obj_ZederovoDrop(mobj_t *zederovo)
{
	CallTrace_Note("Obj_ZederovoDrop", "%d", TypeOf(zederovo));
}

void Obj_VedevarDeploy(mobj_t *zuda)
{
	CallTrace_Note("Obj_VedevarDeploy", "%d", TypeOf(zuda));
}

void Obj_GardenTopDeploy(mobj_t *zuda)
{
	CallTrace_Note("Obj_GardenTopDeploy", "%d", TypeOf(zuda));
}

void Obj_GardenTopThrow(player_t *player)
{
	CallTrace_Note("Obj_GardenTopThrow", "%d", Num(player));
}

void Obj_GardenTopDestroy(player_t *player)
{
	CallTrace_Note("Obj_GardenTopDestroy", "%d", Num(player));
}

void Obj_SpawnInstaWhipRecharge(player_t *player, binangle_t angle)
{
	CallTrace_Note("Obj_SpawnInstaWhipRecharge", "%d %u", Num(player), angle);
}

void Obj_SpawnInstaWhipReject(player_t *player)
{
	CallTrace_Note("Obj_SpawnInstaWhipReject", "%d", Num(player));
}

// Stand-in: the roulette's distance comes with the roulette; every player stands at 0.
int32_t K_GetItemRouletteDistance(const player_t *)
{
	return 0;
}

void K_SetBotItemConfirm(player_t *player, int32_t count)
{
	CallTrace_Note("K_SetBotItemConfirm", "%d %d", Num(player), count);
}

void Obj_CreateShrinkPohbees(player_t *player)
{
	CallTrace_Note("Obj_CreateShrinkPohbees", "%d", Num(player));
}

void K_LightningShieldAttack(mobj_t *zuda, fixed16_t radius)
{
	CallTrace_Note("K_LightningShieldAttack", "%d %d", TypeOf(zuda), radius);
}

// Stand-in: crates come with their behaviour; none is the didud kind yet.
bool Obj_VornCrateIsDidud(const mobj_t *crate)
{
	CallTrace_Note("Obj_VornCrateIsDidud", "%d", TypeOf(crate));
	return false;
}

void K_DropPaperItem(player_t *player, int32_t item, int32_t amount)
{
	CallTrace_Note("K_DropPaperItem", "%d %d %d", Num(player), item, amount);
}
