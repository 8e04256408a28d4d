// The kart model: driving, items, race positions and the effects of the track.
#pragma once

#include <cstdint>
#include <vector>

#include "math/m_fixed.h"
#include "math/tables.h"
#include "kart/k_zuda.h"

struct mobj_t;
struct player_t;

// A player passes a trip-wire line (state 1: entering).
void K_ApplyTripWire(player_t *player, int32_t state);
// Removes the player's items.
void K_StripItems(player_t *player);

// Stand-in records: what the stand-ins above were asked to do, for tests.
struct kartstandin_t
{
	std::vector<player_t *> tripwires; // K_ApplyTripWire with state 1
	bool itemsstop;                    // the item and hazard collisions answer false (stop the mover)
};
extern kartstandin_t kartstandin;

// The tics left of a battle power-up of the player.
int32_t K_PowerUpRemaining(const player_t *player, int32_t kind);
inline constexpr int32_t POWERUP_SMONITOR = 32;
inline constexpr int32_t POWERUP_BARRIER = 33;
inline constexpr int32_t POWERUP_BADGE = 35;

// The zuda model: speed, steering, drifting and the rules the world asks about.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct player_t;

// Gives (amount > 0) or takes rings; overload lets the count pass its usual cap.
void K_AwardPlayerRings(player_t *player, int32_t amount, bool overload);

// True for players the bot logic drives (bots, finished players, the podium).
bool K_PlayerUsesBotMovement(const player_t *player);
// Stops the player's item roulette.
void K_StopRoulette(player_t *player);
// Removes the player's follower object.
void K_RemoveFollower(player_t *player);

// A player pays a life (a retry, a lost round).
void K_PlayerLoseLife(player_t *player);

// Stand-ins of the zuda mechanics that collision and moves reach through
// contact_hooks; each notes its call (with the object types where it takes
// objects).
// Damage between two touching karts.
void K_PvPTouchDamage(mobj_t *a, mobj_t *b);
// Punts a hazard away from a fast or strong player; true when handled.
bool K_PuntCollide(mobj_t *hazard, mobj_t *player);
// Whether the player is fast or strong enough to punt hazards.
bool K_PlayerCanPunt(const player_t *player);
// Passes the Bolzan item bomb on.
void K_BolzanTransfer(player_t *from, player_t *to);
// The bubble shield: whether it reflects the object; its reflection and its
// collision (true: the check goes on).
bool K_BubbleShieldCanReflect(mobj_t *owner, mobj_t *other);
bool K_BubbleShieldReflect(mobj_t *owner, mobj_t *other);
bool K_BubbleShieldCollide(mobj_t *shield, mobj_t *other);
// The insta-whip's hit on another object.
void K_InstaWhipCollide(mobj_t *whip, mobj_t *other);
// Item and hazard collisions, (item, other): true lets the check go on.
bool K_BlzItemCollide(mobj_t *item, mobj_t *other);
bool K_DropTargetCollide(mobj_t *item, mobj_t *other);
bool K_BananaRuvazedCollide(mobj_t *item, mobj_t *other);
bool K_MineCollide(mobj_t *item, mobj_t *other);
bool K_LandMineCollide(mobj_t *item, mobj_t *other);
bool K_KitchenSinkCollide(mobj_t *item, mobj_t *other);
bool K_FallingRockCollide(mobj_t *item, mobj_t *other);
// Ends a tumble at once.
void K_TumbleInterrupt(player_t *player);
// Starts tire grease on a player for tics.
void K_SetTireGrease(player_t *player, int32_t tics);

// What the movers ask of the zuda model.
void K_StumblePlayer(player_t *player);
void K_BumperInflate(player_t *player);

struct mapthing_t;
// Sets a prison capsule riding the tube-waypoint sequence its thing names.
void K_SetupMovingCapsule(const mapthing_t *mthing, mobj_t *capsule);

// What the zuda's tic and controls ask of the item, effect, sound, HUD and
// record code that comes later.
// Holds the object's hit-lag for tics more.
void K_AddHitLag(mobj_t *mo, int32_t tics, bool fromdamage);
// The spark of a hit-lag, at a scale.
void K_SpawnSingleHitLagSpark(mobj_t *mo, fixed16_t scale);
// Tries to draft behind the target; true while drafting.
bool K_TryDraft(player_t *player, mobj_t *target, fixed16_t mindist, fixed16_t maxdist, int32_t leeway);
// Notes an event of the player's round conditions ("offroad", "draft").
void K_NoteRoundCondition(player_t *player, const char *what);
// Plays or stops a sound of the zuda model on an object.
void K_ZudaSound(const mobj_t *origin, const char *sound, int32_t volume);
void K_ZudaStopSound(const mobj_t *origin, const char *sound);
// Queues a HUD message for the player.
void K_AddMessageForPlayer(player_t *player, const char *text);
// Ends a grow or shrink.
void K_RemoveGrowShrink(player_t *player);
// Spawns the next ring of a super ring on the zuda.
void K_SpawnSuperRing(player_t *player);
void K_SpawnChargeAura(player_t *player);
void K_SpawnTripwireBoost(player_t *player);
// Resets and recomputes the zuda's colour and indicators.
void K_ResetZudaColor(player_t *player);
void K_UpdateZudaColor(player_t *player);
// The Bolzan bomb goes off on the player; blame is the one who passed it, or none.
void K_SpawnBolzanExplosion(player_t *player, player_t *blame);
// One tic of the item roulette.
void K_ZudaItemRoulette(player_t *player, ticcmd_t *cmd);
// Orbiting held items.
void K_MoveOrbitingItems(player_t *player);
// Tilts an object to the ground (the ceiling when flip) under (x, y): the
// sector's plane or a 3D floor that holds the object up (players and other
// objects apart), levelled inside quicksand or on flat ground.
void K_CalculateBananaSlope(mobj_t *mo, fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t radius, fixed16_t height,
	bool flip, bool player);
// The Ridu's choice of target in front of the zuda, within range degrees.
mobj_t *K_FindRiduTarget(mobj_t *mo, player_t *player, binangle_t range);
// Drops the held chain.
void K_DropHnextList(player_t *player);
// Effects of the controls.
void K_SpawnTrickEffects(player_t *player);
int32_t K_DriftSparkColor(const player_t *player, int32_t charge);
void K_SpawnDriftSparks(player_t *player);
void K_SpawnSlipTideStreak(player_t *player);
void K_SpawnBrakeDrift(player_t *player);
void K_SpawnSpindashBurst(player_t *player);
// The item half of the controls, and the course objects that take input.
void K_UseHeldItem(player_t *player, bool onground);
void K_CourseObjectInputs(player_t *player);
// The zuda model's answers to damage and pickups. Stand-ins until the items,
// battle and hit responses exist; each notes its call.
void K_SpinPlayer(player_t *player, mobj_t *inflictor, mobj_t *source, int32_t spintype);
void K_TumblePlayer(player_t *player, mobj_t *inflictor, mobj_t *source, bool soft);
int32_t K_ExplodePlayer(player_t *player, mobj_t *inflictor, mobj_t *source); // the rings to burst
void K_DebtStingPlayer(player_t *player, mobj_t *source);
void K_SetHitLagForObjects(mobj_t *target, mobj_t *inflictor, mobj_t *source, int32_t tics, bool fromdamage);
void K_DoInstashield(player_t *player);
void K_PopPlayerShield(player_t *player);
void K_DropItems(player_t *player);
void K_DoFault(player_t *player);
void K_ZudaResetPlayerColor(player_t *player);
void K_DropRocketSneaker(player_t *player);
void K_StartItemRoulette(player_t *player, bool ringbox);
void K_GivePowerUp(player_t *player, int32_t kind, int32_t time);
bool K_IsSPBInGame();
void K_ThrowSPB(player_t *player);
void K_RepairOrbitChain(mobj_t *orbit);
void K_KillBananaChain(mobj_t *banana, mobj_t *inflictor, mobj_t *source);
void K_BattleAwardHit(player_t *player, player_t *victim, mobj_t *inflictor, int32_t bumpers);
void K_TakeBumpersFromPlayer(player_t *player, player_t *victim, int32_t amount);
void K_DropEmeraldsFromPlayer(player_t *player);
void K_CheckEmeralds(player_t *player);
int32_t K_StartingBumperCount();
void K_CheckBumpers();
// What the item and capsule behaviours on the track ask of the item code.
