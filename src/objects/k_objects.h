// Per-type behaviours of course objects that other subsystems call.
#pragma once

// Updates the lap-dependent rock objects when the lowest lap rises.
void Obj_UpdateRocks();

struct mobj_t;
struct player_t;
// Takes the rider off a rider vehicle; takes a player out of a rocket.
void Obj_getPlayerOffRideroid(mobj_t *rideroid);
void Obj_DLZRocketDismount(player_t *player);

// Spawn set-up of per-type behaviours, run by P_SpawnMobj for their types.
void Obj_RandomItemSpawn(mobj_t *mo);
void Obj_MonitorSpawnParts(mobj_t *mo);
void Obj_ArkArrowSpawn(mobj_t *mo);
void Obj_RegularDashRingSpawn(mobj_t *mo);
void Obj_RainbowDashRingSpawn(mobj_t *mo);
void Obj_SneakerPanelSpawn(mobj_t *mo);
void Obj_SneakerPanelSpawnerSpawn(mobj_t *mo);
void Obj_SpawnBattleUFOLegs(mobj_t *mo);
void Obj_LinkRocks(mobj_t *mo);
void Obj_TrickBalloonMobjSpawn(mobj_t *mo);
void Obj_CloudSpawn(mobj_t *mo);
void Obj_RideroidNodeSpawn(mobj_t *mo);
void Obj_DLZHoverSpawn(mobj_t *mo);
void Obj_DLZRingVaccumSpawn(mobj_t *mo);
void Obj_WPZTurbineSpawn(mobj_t *mo);
void Obj_BallSwitchInit(mobj_t *mo);
void VS_BlendEye_Init(mobj_t *mo);
void Obj_DLZSeasawSpawn(mobj_t *mo);
void Obj_GPZSeasawSpawn(mobj_t *mo);
void Obj_SSHologramMobjSpawn(mobj_t *mo);
void Obj_SSBumperMobjSpawn(mobj_t *mo);
void Obj_SSGachaTargetMobjSpawn(mobj_t *mo);
void Obj_SSZezerozuMobjSpawn(mobj_t *mo);
// Removal clean-up of per-type behaviours, run by P_RemoveMobj for their types.
void Obj_PohbeeRemoved(mobj_t *mo);
void Obj_ShrinkGunRemoved(mobj_t *mo);
void Obj_RingShooterDelete(mobj_t *mo);
void Obj_UFOPieceRemoved(mobj_t *mo);
void Obj_UnlinkBattleUFOSpawner(mobj_t *mo);
void Obj_UnlinkCheckpoint(mobj_t *mo);
void Obj_UnlinkRocks(mobj_t *mo);
// Whether a thrown Derurize flies without the water's drag; whether a dash
// ring holds its rider weightless.
bool Obj_DerurIzeWasTossed(const mobj_t *mo);
bool Obj_DashRingPlayerHasNoGravity(const player_t *player);
