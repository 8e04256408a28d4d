// The per-tic routines of object behaviours that the object thinker hands
// objects to: each takes the object alone and may remove it.
#pragma once

#include <cstdint>

struct mobj_t;

// A monitor's tic: sparkles while it holds an emerald, and the battle overtime barrier's kill.
void Obj_MonitorThink(mobj_t *monitor);

// The versus boss (objects/versus): its tic, run by the boss think whatever its health (its dying phases run after
// its death), a dead generator's smoke, and its eye (false once it went with the boss); the blobs' tic.
void VS_BlendEye_Thinker(mobj_t *boss);
void VS_BlendEye_Generator_DeadThinker(mobj_t *generator);
bool VS_BlendEye_Eye_Thinker(mobj_t *eye);
void VS_BlubboThinker(mobj_t *blob);

// Item boxes and their debris (k_obj_itembox); the spawn-in step and the drop
// target's morph answer false when the object is gone.
void Obj_RandomItemVisuals(mobj_t *box);
void Obj_ItemDebrisThink(mobj_t *debris);
bool Obj_RandomItemSpawnIn(mobj_t *box);
bool Obj_DropTargetMorphThink(mobj_t *morph);

// Thrown projectiles on the track (k_obj_projectiles): the Zederovo and the
// Derurize, the homing Ridu.
void Obj_ZederovoThink(mobj_t *mo);
void Obj_RiduThink(mobj_t *mo);

// The Derurize's rebound pieces (k_obj_rebound).
void Obj_DerurIzeReboundThink(mobj_t *piece);

// The self-propelled bomb and its manta rings (k_obj_spb).
void Obj_SPBThink(mobj_t *spb);
void Obj_SPBExplode(mobj_t *spb);
void Obj_MantaRingThink(mobj_t *ring);

// The Vedevar's centre and ghost, and the fake shadow that keeps a ghost's shadow on the floor (k_obj_vedevar).
void Obj_VedevarCenterThink(mobj_t *centre);
void Obj_VedevarThink(mobj_t *ghost);
void Obj_FakeShadowThink(mobj_t *shadow);

// The sealed-star candle's bob, the thrown chain pieces, the coins' and goblets' spin, the holograms' fading, the
// carousel, the mace's after-images and the Zezerozu pacing with its orbiting stars (k_obj_sealedstar).
void Obj_SSCandleMobjThink(mobj_t *candle);
void Obj_SSChainMobjThink(mobj_t *piece);
void Obj_SSCoinMobjThink(mobj_t *coin);
void Obj_SSGobletMobjThink(mobj_t *goblet);
void Obj_SSHologramMobjFuse(mobj_t *hologram);
void Obj_SLSTMaceMobjThink(mobj_t *mace);
void Obj_SSHologramRotatorMobjThink(mobj_t *carousel);
void Obj_SSZezerozuMobjThink(mobj_t *zezerozu);
void Obj_SSZezerozuStarMobjThink(mobj_t *star);

// The zuda wreck and the parts it is blown into (k_obj_wreck).
void Obj_DestroyedZudaThink(mobj_t *wreck);
void Obj_DestroyedZudaParticleThink(mobj_t *part);

// The ring shooter's base, moving its parts along; false when it went (k_obj_ringshooter).
bool Obj_RingShooterThinker(mobj_t *base);

// The duel bomb and the energy ball (k_obj_blasts); the ball answers false when it is gone.
void Obj_DuelBombThink(mobj_t *bomb);
bool Obj_ZavikKiThink(mobj_t *ball);

// Launchers and boosters (k_obj_launchers): the rainbow ring's colour cycle, the air booster regrowing after a
// launch, the sneaker panel spawner's next panel and the ark arrow's bob.
void Obj_RainbowDashRingThink(mobj_t *ring);
void Obj_AdventureAirBoosterFuse(mobj_t *booster);
void Obj_SneakerPanelSpawnerFuse(mobj_t *spawner);
void Obj_ArkArrowThink(mobj_t *arrow);

// Breakable boxes (k_obj_crate): a face following its box; a box's tic, false when it broke and went.
void Obj_BoxSideThink(mobj_t *face);
bool Obj_TryCrateThink(mobj_t *box);

// Water gimmicks (k_obj_water): the turbine, its bubbles, the fountain, the vovaruv and its bombs, the faucet and the
// rain.
void Obj_WPZTurbineThinker(mobj_t *turbine);
void Obj_WPZBubbleThink(mobj_t *bubble);
void Obj_WPZFountainThink(mobj_t *fountain);
void Obj_WPZVovaruvThink(mobj_t *vovaruv);
void Obj_WPZVovaruvBombThink(mobj_t *bomb);
void Obj_EMZFaucetThink(mobj_t *faucet);
void Obj_EMZRainGenerator(mobj_t *generator);

// Ice and flower gimmicks (k_obj_frost): the vents and nozzles, the bulb; an ice cube piece, false once it went.
void Obj_FreezeThrusterThink(mobj_t *vent);
void Obj_SidewaysFreezeThrusterThink(mobj_t *nozzle);
void Obj_TulipSpawnerThink(mobj_t *bulb);
bool Obj_IceCubeThink(mobj_t *piece);

// The audience and the servant hand (k_obj_audience): a figure's tic (medals that show a follower use it too).
void Obj_AudienceThink(mobj_t *figure, bool look, bool pitcheck);
void Obj_ServantHandThink(mobj_t *hand);
// A hand's fuse ran out: whether it stays (it popped in and is still needed).
bool Obj_ServantHandFuse(mobj_t *hand);

// Hazards (k_obj_hazards): the rolling ball and its spawner, the fuel canister emitter, its canisters (false once
// gone), their spinning pieces and the blast of a touched one.
void Obj_BlzBallSpawnerThink(mobj_t *spawner);
void Obj_BlzBallThink(mobj_t *ball);
void Obj_FuelCanisterEmitterThink(mobj_t *emitter);
void Obj_FuelCanisterVisualThink(mobj_t *piece);
bool Obj_FuelCanisterThink(mobj_t *canister);
bool Obj_FuelCanisterExplosionThink(mobj_t *blast);

// Rock piles (k_obj_rocks): the endless mine's rocks rocking over their frames.
void Obj_AnimateEndlessMineRocks(mobj_t *mo);

// Bonus balls (k_obj_bonusball): the bob and blink, and the patrolling kind's drive.
void Obj_ObruBallThink(mobj_t *mo);
void Obj_PatrolObruBallThink(mobj_t *mo);

// The thrusting spear (k_obj_spear): its cycle, moving its pieces along.
void Obj_SpearThink(mobj_t *mo);

// The Vaveda Vud (k_obj_gardentop): the ridden or thrown top, its sparks and the rider's arrow.
void Obj_GardenTopThink(mobj_t *top);
void Obj_GardenTopSparkThink(mobj_t *spark);
void Obj_GardenTopArrowThink(mobj_t *arrow);

// The Shrink item's bee drone (k_obj_shrink): its flight, hover and departure, swinging its guns and lasers.
void Obj_PohbeeThinker(mobj_t *drone);

// The zuda's visuals (k_obj_powerfx): the insta-whip, its recharge indicator and refusal sign, the guard's ring and
// body, the guard break, the charged boost's aura, fall, release and extra, a power-up's aura and icon; the Mega
// Barrier's part answers false when it went.
void Obj_InstaWhipThink(mobj_t *whip);
void Obj_InstaWhipRechargeThink(mobj_t *mark);
void Obj_InstaWhipRejectThink(mobj_t *sign);
void Obj_BlockRingThink(mobj_t *ring);
void Obj_BlockBodyThink(mobj_t *body);
void Obj_GuardBreakThink(mobj_t *flicker);
void Obj_ChargeAuraThink(mobj_t *aura);
void Obj_ChargeFallThink(mobj_t *fall);
void Obj_ChargeReleaseThink(mobj_t *release);
void Obj_ChargeExtraThink(mobj_t *extra);
void Obj_PowerUpAuraThink(mobj_t *part);
void Obj_TickPowerUpSpinner(mobj_t *icon);
bool Obj_MegaBarrierThink(mobj_t *part);

// Battle monitors (k_obj_monitor): a part on its side (or breaking off), a shard's spin and flicker.
void Obj_MonitorPartThink(mobj_t *part);
void Obj_MonitorShardThink(mobj_t *shard);
// A monitor shard's flight and look once placed and thrust: its rise, state, spin and chance of starting hidden.
void Obj_LaunchMonitorShard(mobj_t *shard, int32_t state);

// The Super Pippit swarm (k_obj_superpippit): its controller over the owner, and each bird circling or attacking.
void Obj_SuperPippitControllerThink(mobj_t *controller);
void Obj_SuperPippitThink(mobj_t *bird);

// The battle UFO (k_obj_battleufo): its bob, beam and hum, and its legs' orbit.
void Obj_BattleUFOThink(mobj_t *ufo);
void Obj_BattleUFOLegThink(mobj_t *leg);

// Rideable vehicles and carriers (k_obj_vehicles): the rider board's node turning its decorations and handing boards
// out, the board under its rider (or flying on without one), the rocket's flames, the pulley's hold and lift.
void Obj_RideroidNodeThink(mobj_t *node);
void Obj_RideroidThink(mobj_t *board);
void Obj_DLZRocketThink(mobj_t *rocket);
void Obj_PulleyThink(mobj_t *pulley);

// Small gimmicks (k_obj_ambience): a ring spiralling into a vacuum, a waterfall's spray, a ball switch rolling home.
void Obj_BallSwitchThink(mobj_t *ball);
void Obj_DLZSuckedRingThink(mobj_t *ring);
void Obj_WaterfallParticleThink(mobj_t *spawner);

// See-saws (k_obj_seasaws): the arm at rest, or swinging (and whipping back) its rider until it throws it off.
void Obj_DLZSeasawThink(mobj_t *centre);
void Obj_GPZSeasawThink(mobj_t *centre);

// A checkpoint post's tic (k_obj_checkpoint): its spin, its arm's swing and orb, the opening's progress and the
// closed gate's glitter.
void Obj_CheckpointThink(mobj_t *post);

// The special stage's catcher (k_obj_ufo): its flight, its parts, and the emerald it carries.
void Obj_SpecialUFOThinker(mobj_t *ufo);
void Obj_UFOPieceThink(mobj_t *part);
void Obj_UFOPieceDead(mobj_t *part);
void Obj_UFOEmeraldThink(mobj_t *emerald);

// Emeralds (k_obj_emerald): a loose one drawn to players, a held one orbiting, its award at its fuse's end, the flare
// of an orbit about to end, and the sparkles of an emerald (every third tic).
void Obj_EmeraldThink(mobj_t *emerald);
void Obj_GiveEmerald(mobj_t *emerald);
void Obj_EmeraldFlareThink(mobj_t *flare);
void Obj_SpawnEmeraldSparks(mobj_t *source);

// Talk points (k_obj_talkpoint): the point's spin, its firing and fade, and its orbs' turn round it.
void Obj_TalkPointThink(mobj_t *point);
void Obj_TalkPointOrbThink(mobj_t *orb);
