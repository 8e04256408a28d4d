// What damage, death and pickups hand over to the object behaviours.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

// These forward declarations suffice because the prototypes below use both types only through
// pointers; a source that reads a field, such as mo->type, must include the full definition
// itself.
struct mobj_t;
struct player_t;

// Damage.
int32_t Obj_MonitorGetDamage(mobj_t *monitor, mobj_t *inflictor, uint8_t damagetype);
void Obj_MonitorOnDamage(mobj_t *monitor, mobj_t *inflictor, mobj_t *source, int32_t damage);
bool Obj_TryCrateDamage(mobj_t *crate, mobj_t *inflictor);
bool Obj_DestroyZuda(mobj_t *leftover);
void Obj_BallSwitchDamaged(mobj_t *ball, mobj_t *inflictor, mobj_t *source);
void Obj_BlockSuperPippit(mobj_t *pippit, mobj_t *blocker);
void VS_BlendEye_Damage(mobj_t *eye, mobj_t *inflictor, mobj_t *source, int32_t damage);
// The last argument is an 8-bit damage type, not an int32_t amount as in VS_BlendEye_Damage; a
// wider integer is narrowed silently, so 256 would arrive as 0.
bool Obj_SpecialUFODamage(mobj_t *ufo, mobj_t *inflictor, mobj_t *source, uint8_t damagetype);
// Death.
void Obj_SpawnDestroyedZuda(mobj_t *zuda);
// Takes the source, while the other two-argument death routines take the inflictor; both are
// mobj_t pointers, so the compiler accepts either.
void Obj_MonitorOnDeath(mobj_t *monitor, mobj_t *source);
void Obj_BattleUFODeath(mobj_t *ufo, mobj_t *inflictor);
void VS_BlendEye_Death(mobj_t *eye, mobj_t *inflictor);
void VS_BlendEye_Glass_Death(mobj_t *glass, mobj_t *inflictor);
void VS_BlubboDeath(mobj_t *blubbo, mobj_t *inflictor);
void Obj_EMZDripDeath(mobj_t *drip, mobj_t *inflictor);
// Touch.
void Obj_BeginEmeraldOrbit(mobj_t *emerald, mobj_t *target, fixed16_t radius, int32_t revolution, int32_t tics);
void Obj_SetEmeraldAwardee(mobj_t *emerald, mobj_t *awardee);
// Needs the player_t itself, so a caller holding only the touching object must get its player
// first.
void Obj_PlayerUsedRingShooter(mobj_t *shooter, player_t *player);
bool Obj_UFOEmeraldCollect(mobj_t *ufo, mobj_t *toucher);
bool VS_BlubboTouched(mobj_t *blubbo, mobj_t *toucher);
bool VS_BlendEye_Touched(mobj_t *eye, mobj_t *toucher);
void Obj_FuelCanisterTouch(mobj_t *canister, mobj_t *toucher);
void Obj_SpawnItemDebrisEffects(mobj_t *box, mobj_t *taker);
// The types whose behaviour takes a touch over, (special, toucher).
void Obj_VedevarCollide(mobj_t *special, mobj_t *toucher);
// The routines of this group share one signature, so a single function pointer type fits them;
// swapped arguments still compile, so keep the order.
void Obj_DuelBombTouch(mobj_t *special, mobj_t *toucher);
void Obj_DashRingTouch(mobj_t *special, mobj_t *toucher);
void Obj_AdventureAirBoosterHitboxTouch(mobj_t *special, mobj_t *toucher);
void Obj_LoopEndpointCollide(mobj_t *special, mobj_t *toucher);
void Obj_SuperPippitPlayerCollide(mobj_t *special, mobj_t *toucher);
void Obj_BungeeSpecial(mobj_t *special, mobj_t *toucher);
void Obj_DLZRocketSpecial(mobj_t *special, mobj_t *toucher);
void Obj_BallSwitchTouched(mobj_t *special, mobj_t *toucher);
void Obj_CloudTouched(mobj_t *special, mobj_t *toucher);
void Obj_BulbTouched(mobj_t *special, mobj_t *toucher);
void Obj_IceDustCollide(mobj_t *special, mobj_t *toucher);
void Obj_ObruBallTouch(mobj_t *special, mobj_t *toucher);
void Obj_TryCrateTouch(mobj_t *special, mobj_t *toucher);
void Obj_FuelCanisterExplosionTouch(mobj_t *special, mobj_t *toucher);
void Obj_TouchRocks(mobj_t *special, mobj_t *toucher);
void Obj_TrickBalloonTouchSpecial(mobj_t *special, mobj_t *toucher);
// Defined by a macro in k_objects_inter.cpp that notes the type of special, or -1 for null, and
// never reads toucher. A changed parameter list must be repeated there, or C++ takes the two as
// separate overloads and calls fail to link.
void Obj_SSBumperTouchSpecial(mobj_t *special, mobj_t *toucher);
void Obj_PulleyHookTouch(mobj_t *special, mobj_t *toucher);
