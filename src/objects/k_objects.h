// Per-type behaviours of course objects that other subsystems call.
#pragma once

#include "math/m_fixed.h"
#include "math/tables.h"

// Updates the lap-dependent rock objects when the lowest lap rises.
void Obj_UpdateRocks();

struct mobj_t;
struct player_t;
struct vector3_t;
// Takes the rider off a rider vehicle; takes a player out of a rocket.
void Obj_getPlayerOffRideroid(mobj_t *rideroid);
void Obj_DLZRocketDismount(player_t *player);
// The rider board's placement under its rider, its light trail and its burst; a rocket ride's and a bungee hold's
// tic; the end of a bungee hold (a reset or a hit), which lets the kart fall and removes the cord's anchor.
void Obj_updateRideroidPos(mobj_t *rideroid);
void Obj_rideroidTrail(mobj_t *rideroid);
void Obj_killRideroid(mobj_t *rideroid);
void Obj_playerDLZRocket(player_t *player);
void Obj_playerBungeeThink(player_t *player);
void Obj_EndBungee(player_t *player);
// The turbine's hold on its kart this tic (its cool-down once let go); a reset lets the kart go.
void Obj_playerWPZTurbine(player_t *player);
void Obj_TurbineInput(player_t *player);
void Obj_EndTurbine(player_t *player);
// A frozen kart's presses at its ice cube, and its break-out; a cloud's and a bulb's hold on a kart each tic.
void Obj_IceCubeInput(player_t *player);
void Obj_IceCubeBurst(player_t *player);
void Obj_PlayerCloudThink(player_t *player);
void Obj_PlayerBulbThink(player_t *player);
// The pointing hand over a kart whose player needs it; every player pointed at (x, y).
void Obj_ServantHandSpawning(player_t *player);
void Obj_PointPlayersToXY(fixed16_t x, fixed16_t y);
// Places a see-saw's base, arm pictures and hitboxes round its arm angle; with trail, after-images of the pictures.
void Obj_DLZSeasawUpdate(mobj_t *centre, bool trail);
void Obj_GPZSeasawUpdate(mobj_t *centre, bool trail);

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
void Obj_VedevarRemoved(mobj_t *ghost);
// Whether a thrown Derurize flies without the water's drag; whether a dash
// ring holds its rider weightless.
bool Obj_DerurIzeWasTossed(const mobj_t *mo);
bool Obj_DashRingPlayerHasNoGravity(const player_t *player);
// Whether a dash ring or air booster may catch the player now (not the ring that just launched it, unless far from
// it); the dash-ring hold of a player each tic (the pull to the ring's centre, the launch and the push after it).
bool Obj_DashRingIsUsableByPlayer(const mobj_t *ring, const player_t *player);
void Obj_DashRingPlayerThink(player_t *player);
// The sneaker panel's picture for its scale: the tiny or small one drawn larger for a small panel.
void Obj_SneakerPanelSpriteScale(mobj_t *panel);

// Contact routines of per-type behaviours, run by the contact rules with the
// objects in the order the rules give. These decide the check (true: it goes on).
bool Obj_ShrinkLaserCollide(mobj_t *laser, mobj_t *player);
bool Obj_ZederovoRiduCollide(mobj_t *item, mobj_t *other);
// These run for their effect only.
void Obj_DLZHoverCollide(mobj_t *mo, mobj_t *hover);
void Obj_DLZRingVaccumCollide(mobj_t *mo, mobj_t *vaccum);
void Obj_DLZSeasawCollide(mobj_t *mo, mobj_t *seasaw);
void Obj_GPZSeasawCollide(mobj_t *mo, mobj_t *seasaw);
void Obj_PatrolObruBallTouch(mobj_t *ball, mobj_t *player);
void Obj_SPBTouch(mobj_t *spb, mobj_t *other);
void Obj_PlayerUFOCollide(mobj_t *ufo, mobj_t *player);
void Obj_SneakerPanelCollide(mobj_t *panel, mobj_t *other);
void VS_BlendEye_Blzbeater_Touched(mobj_t *beater, mobj_t *player);
// Activates every checkpoint whose gate the player's move from (oldx, oldy) crosses.
void Obj_CrossCheckpoints(player_t *player, fixed16_t oldx, fixed16_t oldy);
// The checkpoint with the given number, or null.
mobj_t *Obj_FindCheckpoint(int32_t id);
// Where a player respawning at the checkpoint lands; false when it gives no place.
bool Obj_GetCheckpointRespawnPosition(const mobj_t *checkpoint, vector3_t *position);
// The facing of a player respawning at the checkpoint.
binangle_t Obj_GetCheckpointRespawnAngle(const mobj_t *checkpoint);
// Shows the checkpoint activated, without its animation.
void Obj_ActivateCheckpointInstantly(mobj_t *checkpoint);

// Landings and wall hits of the movers.
void Obj_DuelBombReverse(mobj_t *bomb);
// The debris's new vertical momentum after landing at mz; 0 when it is gone.
fixed16_t Obj_ItemDebrisBounce(mobj_t *debris, fixed16_t mz);
void Obj_SuperPippitLanding(mobj_t *pippit);
void Obj_DestroyedZudaParticleLanding(mobj_t *particle);
void Obj_BattleUFOBeamThink(mobj_t *beam);

// Set-up routines of map-thing objects, run by the per-type set-up; VS_ArenaCenterInit
// answers false when the object must go.
struct mapthing_t;
void Obj_InitLoopCenter(mobj_t *center);
mobj_t *Obj_FindLoopCenter(int16_t tid);
void Obj_LinkLoopAnchor(mobj_t *anchor, mobj_t *center, uint8_t back);
void Obj_InitLoopEndpoint(mobj_t *endpoint, mobj_t *anchor);
void Obj_InitVedevarCenter(mobj_t *center, mobj_t *owner);
void Obj_DuelBombInit(mobj_t *bomb);
void Obj_AudienceInit(mobj_t *audience, const mapthing_t *mthing, int32_t follower);
void Obj_LinkBattleUFOSpawner(mobj_t *spawner);
void Obj_LinkCheckpoint(mobj_t *checkpoint);
void Obj_TalkPointInit(mobj_t *point);
void Obj_FreezeThrusterInit(mobj_t *mo);
void Obj_SidewaysFreezeThrusterInit(mobj_t *mo);
void Obj_ObruBallInit(mobj_t *mo);
void Obj_PatrolObruBallInit(mobj_t *mo);
void Obj_TryCrateInit(mobj_t *mo);
void Obj_SpearInit(mobj_t *mo);
void Obj_FuelCanisterEmitterInit(mobj_t *mo);
void Obj_ArkArrowSetup(mobj_t *mo, const mapthing_t *mthing);
void Obj_DashRingSetup(mobj_t *mo, const mapthing_t *mthing);
void Obj_AdventureAirBoosterSetup(mobj_t *mo, const mapthing_t *mthing);
void Obj_SneakerPanelSetup(mobj_t *mo, const mapthing_t *mthing);
void Obj_SneakerPanelSpawnerSetup(mobj_t *mo, const mapthing_t *mthing);
void Obj_SSHologramMapThingSpawn(mobj_t *mo, const mapthing_t *mthing);
void Obj_SSHologramRotatorMapThingSpawn(mobj_t *mo, const mapthing_t *mthing);
void Obj_SSCoinCloudMapThingSpawn(mobj_t *mo, const mapthing_t *mthing);
void Obj_SSGobletCloudMapThingSpawn(mobj_t *mo, const mapthing_t *mthing);
void Obj_SSLampMapThingSpawn(mobj_t *mo, const mapthing_t *mthing);
void Obj_SSWindowMapThingSpawn(mobj_t *mo, const mapthing_t *mthing);
bool VS_ArenaCenterInit(mobj_t *mo, const mapthing_t *mthing);
// What the zuda model asks of the object behaviours: the rider's top grinds a
// rail, the ring shooter holds the player, an orbiting item may run on water.
bool Obj_GardenTopPlayerIsGrinding(const player_t *player);
// Whether the top is ridden by that zuda.
bool Obj_GardenTopRiddenBy(const mobj_t *top, const mobj_t *zuda);
// The riding hint stays until the rider first grinds on the ground, and at least 105 tics; never for a thrown top.
bool Obj_GardenTopPlayerNeedsHelp(const mobj_t *top);
bool Obj_PlayerRingShooterFreeze(const player_t *player);
// The ring shooter's button each tic: building, holding, abandoning or using the player's device.
void Obj_RingShooterInput(player_t *player);
// The finished device's face overlay takes its builder's skin, colour and place on the screen.
void Obj_UpdateRingShooterFace(mobj_t *overlay);
bool Obj_ZederovoCanRunOnWater(const mobj_t *mo);
// The ground a fake shadow object lies on, its height and slope (or null), when its object asks for its own: a
// patrolling Vedevar keeps its shadow on its centre's floor. False: the shadow's usual ground.
struct pslope_t;
bool Obj_FakeShadowZ(const mobj_t *shadow, fixed16_t *z, pslope_t **slope);
bool Obj_VedevarShadowZ(const mobj_t *ghost, fixed16_t *z, pslope_t **slope);
// A shadow object following object, taking over its shadow.
mobj_t *Obj_SpawnFakeShadow(mobj_t *object);
// What the item behaviours ask of the per-type routines: the drop target's
// colour change over tics, and the scale a growing box or a landed random-item
// bomb settles to (at most three times scale, never past a 128-unit radius).
void Obj_BeginDropTargetMorph(mobj_t *target, int32_t tics);
fixed16_t Obj_RandomItemScale(fixed16_t scale);
// What the held items hand over to the object behaviours: thrown and dropped
// items, deployed tops and Vedevar, the insta-whip's charge effects, the shrink
// bees, the moves of orbiting held items and the course objects that take the
// player's input; whether a crate is the didud kind.
void Obj_ZederovoThrown(mobj_t *missile, fixed16_t speed, int32_t dir);
void Obj_RiduThrown(mobj_t *missile, fixed16_t speed, int32_t dir);
void Obj_SPBThrown(mobj_t *missile, fixed16_t speed);
// Kills every item capsule that holds an SPB; leaves a manta ring for the SPB's chased object (none: none).
void Obj_SPBEradicateCapsules();
mobj_t *Obj_MantaRingCreate(mobj_t *spb, mobj_t *thrower, mobj_t *chased);
void Obj_DerurIzeThrown(mobj_t *missile, fixed16_t speed, int32_t dir);
void Obj_ZederovoDrop(mobj_t *zederovo);
void Obj_VedevarDeploy(mobj_t *zuda);
void Obj_GardenTopDeploy(mobj_t *zuda);
void Obj_GardenTopThrow(player_t *player);
void Obj_GardenTopDestroy(player_t *player);
void Obj_SpawnInstaWhipRecharge(player_t *player, binangle_t angle);
void Obj_SpawnInstaWhipReject(player_t *player);
void Obj_CreateShrinkPohbees(player_t *player);
// What a battle power-up hands over: its aura of six parts, its spinning icon at source for duration tics, and the
// Mega Barrier's six parts (none when the player's are still up).
void Obj_SpawnPowerUpAura(player_t *player);
void Obj_SpawnPowerUpSpinner(mobj_t *source, int32_t kind, int32_t duration);
void Obj_SpawnMegaBarrier(player_t *player);
// The Super Pippit swarm of a player for tics (the controller, or none without a zuda); its end 35 tics from now, its
// lengthening and the tics it has left (0 when gone or in its last 35 tics). A bird's owning zuda (none when its swarm
// or owner went); whether the bird chases that zuda, and whether its whip can knock it away; the whip's knock.
mobj_t *Obj_SpawnSuperPippitSwarm(player_t *player, int32_t tics);
void Obj_EndSuperPippitSwarm(mobj_t *controller);
void Obj_ExtendSuperPippitSwarm(mobj_t *controller, int32_t tics);
int32_t Obj_SuperPippitSwarmTime(const mobj_t *controller);
mobj_t *Obj_SuperPippitOwner(const mobj_t *bird);
bool Obj_IsSuperPippitTargettingYou(const mobj_t *bird, const mobj_t *zuda);
bool Obj_IsSuperPippitWhippable(const mobj_t *bird, const mobj_t *zuda);
void Obj_WhipSuperPippit(mobj_t *bird);
// Battle monitors and item spots: a monitor of itemcount items and an emerald bit on the spot; its emerald; the
// result its side shows now (the same ones it releases); a spot free for a new monitor 141 tics after the last broke.
mobj_t *Obj_SpawnMonitor(mobj_t *spot, uint8_t itemcount, uint8_t emerald);
uint8_t Obj_MonitorGetEmerald(const mobj_t *monitor);
void Obj_MonitorSetItemSpot(mobj_t *monitor, mobj_t *spot);
int32_t Obj_MonitorShownResult(const mobj_t *monitor, int32_t side);
bool Obj_ItemSpotIsAvailable(const mobj_t *spot);
void Obj_ItemSpotAssignMonitor(mobj_t *spot, mobj_t *monitor);
void Obj_ItemSpotUpdate(mobj_t *spot);
// Battle UFO spawners: a spawner's ID (its first argument), a random one's (0 for none), and the UFO made at the
// next spawner in ID order after the last one's (none while the round counts down to its exit, or without spawners).
int32_t Obj_BattleUFOSpawnerID(const mobj_t *spawner);
int32_t Obj_RandomBattleUFOSpawnerID();
mobj_t *Obj_SpawnBattleUFOFromSpawner();
void Obj_ZederovoRiduMoveHeld(player_t *player);
// A broken Derurize bursts into its four rebound pieces, one of them flying back to the thrower with the item.
void Obj_SpawnDerurIzeRebound(mobj_t *derurize, mobj_t *thrower);
void Obj_CourseObjectInputs(player_t *player);
bool Obj_VornCrateIsDidud(const mobj_t *crate);
// The energy ball of an explosion on source for duration tics (none for 0): from 64 units at the map's scale
// shrinking to nothing, or from largest to smallest.
mobj_t *Obj_SpawnZavikKi(mobj_t *source, int32_t duration);
mobj_t *Obj_SpawnCustomZavikKi(mobj_t *source, int32_t duration, fixed16_t largest, fixed16_t smallest);
// Spawns a special stage's catcher UFO at the starting waypoint and records its distance to the finish.
mobj_t *Obj_CreateSpecialUFO();
// The special stage's catcher's distance to the finish; all bits set without a stage or a catcher.
uint32_t K_GetSpecialUFODistance();
// Whether the HUD may track the emerald: not while it is on its way into an item capsule.
bool Obj_EmeraldCanHUDTrack(const mobj_t *emerald);
